#include "program/WindowlessRun.h"

#include <QCoreApplication>
#include <memory>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>

#include "common/FileWriter.h"
#include "main/MemoryUsage.h"
#include "program/DensityPicture.h"
#include "program/ExplorationOptions.h"
#include "program/HeadlessPictures.h"
#include "session/ExplorationFile.h"
#include "simulation/Lyapunov.h"
#include "simulation/TrajectoryFiles.h"
#include "view3d/HeadlessRenderer.h"

namespace {

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "vortiq: %s\nTry 'vortiq --help' for more information.\n", message.c_str());
    return 2;
}

int Error(const std::string& message)
{
    std::fprintf(stderr, "vortiq: %s\n", message.c_str());
    return 1;
}

// Six significant digits with '.', whatever the locale the application set.
std::string Estimate(TNuR value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr);
}

// A trajectory that overflows keeps its points up to there in the data file;
// the run then fails, so that a script notices.
int SaveData(const TCommandLine& line, const TTrajectoryResult& trajectories)
{
    bool overflows = false;
    for (std::size_t k = 0; k < trajectories.Trajectories.size() && !overflows; ++k)
        overflows = FirstOverflowedPoint(trajectories, k).has_value();
    if (!overflows) {
        SaveTrajectoryData(trajectories, line.DataFile);
        return 0;
    }
    TTrajectoryResult kept = trajectories;
    const TNuR time = *CutAtBlowUp(kept);
    SaveTrajectoryData(kept, line.DataFile);
    return Error("the trajectory leaves every bound at t = " + Estimate(time) + "; " + line.DataFile +
                 " holds its points up to there");
}

// About what a computed point holds in memory (x, y, z and colour in
// extended precision, and its vector): 680 MB for kMaxSteps points.
constexpr std::uint64_t kBytesPerPoint = 68;

// What the outputs need: a CSV data file holds every trajectory; a picture,
// a recording and a Numira set take the first alone, so only it is computed
// for them. Refuses up front what would not fit in the memory available.
TTrajectoryRequest RequestForOutputs(const TCommandLine& line)
{
    TTrajectoryRequest request = line.Request;
    if (line.DataFile.empty() || !IsCsvFileName(line.DataFile))
        request.Trajectories = 1;
    const std::uint64_t points =
        static_cast<std::uint64_t>(request.Trajectories) * static_cast<std::uint64_t>(request.Steps + 1);
    const std::uint64_t available = AvailableMemory();
    if (available > 0 && points * kBytesPerPoint > available)
        throw std::runtime_error(std::to_string(request.Trajectories) + " trajector" +
                                 (request.Trajectories == 1 ? "y" : "ies") + " of " + std::to_string(request.Steps) +
                                 " steps need about " + std::to_string(points * kBytesPerPoint >> 20) +
                                 " MB, more than the " + std::to_string(available >> 20) +
                                 " MB available; try fewer --steps or --trajectories");
    return request;
}

int Compute(const TCommandLine& line)
{
    // Every output can be made before anything is computed: a file that
    // cannot be written fails now, with nothing written, not after the work.
    for (const std::string* file : {&line.DataFile, &line.PictureFile, &line.SaveExplorationFile})
        if (!file->empty())
            TReplacingFile::CheckCanReplace(*file);
    if (!line.RecordingFile.empty())
        CheckRecordingTarget(line.RecordingFile);
    if (line.Analysis.Kind != TAnalysisKind::None)
        return RunAnalysisCommand(line);
    const bool density = line.Density.Render == TRenderMode::Density;
    if (density)
        if (const std::optional<std::string> refusal = DensityMemoryRefusal(line))
            return UsageError(*refusal);
    int status = 0;
    std::optional<THeadlessRenderer> renderer;
    // A density picture is computed without OpenGL; its size was checked against the memory.
    if (!density && (!line.PictureFile.empty() || !line.RecordingFile.empty())) {
        renderer.emplace();
        CheckHeadlessPictures(line, *renderer);
    }
    if (!line.DataFile.empty() || renderer || density) {
        TTrajectoryResult trajectories = ComputeTrajectories(RequestForOutputs(line));
        if (!line.DataFile.empty())
            status = SaveData(line, trajectories);
        if (density && !line.RecordingFile.empty())
            MakeDensityRecording(line, trajectories);
        else if (density)
            MakeDensityPicture(line, trajectories);
        else if (renderer)
            MakeHeadlessPictures(line, trajectories, *renderer);
    }
    if (line.Lyapunov) {
        // From the initial point: a transient of 10 000 steps, then --steps
        // steps measured (the default 100 000 Lorenz steps measure t = 100).
        TLyapunovSettings settings;
        settings.MeasuredSteps = line.Request.Steps;
        // Only an explicit --integrator euler asks for the Euler map's exponent.
        settings.EulerMap = line.Request.Integrator == TIntegrator::Euler;
        const TResolvedSystem system = ResolveSystem(line.Request);
        const TNuR estimate = LargestLyapunovExponent(system, settings);
        if (!std::isfinite(estimate))
            return Error("--lyapunov: no estimate: the trajectory left the finite numbers or the two runs met");
        std::printf("%s\n", Estimate(estimate).c_str());
        if (settings.EulerMap)
            std::fprintf(stderr,
                         "vortiq: --lyapunov: the exponent of the forward-Euler map at step %s, not of the flow; "
                         "without --integrator euler the flow is followed with RK4\n",
                         Estimate(system.Integration.Step).c_str());
    }
    // Last, and only when everything else was written.
    if (status == 0 && !line.SaveExplorationFile.empty())
        SaveExplorationFile(ExplorationOfLine(line), QString::fromStdString(line.SaveExplorationFile));
    return status;
}

}  // namespace

int RunWithoutWindow(int& argc, char** argv, const TCommandLine& line)
{
    // The map's and the orbit diagram's pictures have text, which needs a QGuiApplication.
    const bool analysisPicture = (line.Analysis.Kind == TAnalysisKind::ParameterMap ||
                                  line.Analysis.Kind == TAnalysisKind::OrbitDiagram) &&
                                 !line.PictureFile.empty();
    const std::unique_ptr<QCoreApplication> app = MakeMapApplication(argc, argv, analysisPicture);
    if (!line.Error.empty())
        return UsageError(line.Error);
    switch (line.Action) {
    case TProgramAction::Help:
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    case TProgramAction::Version:
        std::printf("%s\n", VersionText().toLocal8Bit().constData());
        return 0;
    case TProgramAction::Window:
    case TProgramAction::Compute:
        break;
    }
    for (const std::string& note : line.Notes)
        std::fprintf(stderr, "vortiq: %s\n", note.c_str());
    try {
        return Compute(line);
    } catch (const ETrajectoryRequestError& e) {
        return UsageError(e.what());
    } catch (const EPictureSizeError& e) {
        return UsageError(e.what());
    } catch (const std::bad_alloc&) {
        return Error("not enough memory for " + std::to_string(line.Request.Steps) + " steps; try fewer --steps");
    } catch (const std::exception& e) {
        return Error(e.what());
    }
}
