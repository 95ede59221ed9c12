#include "program/HeadlessPictures.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "common/FileWriter.h"
#include "common/Vectors.h"
#include "recording/AnimationStep.h"
#include "main/ExportFiles.h"
#include "main/MemoryUsage.h"
#include "recording/GifRecording.h"
#include "recording/RecordingOutputs.h"
#include "recording/MainScene.h"
#include "view3d/HeadlessRenderer.h"
#include "view3d/SceneMath.h"

namespace {

// The most a recording's process grew per pixel of a frame while it recorded
// and saved, measured at 16384 × 16384 (7 GB for four frames): the tiled
// picture, its RGB copy, the frames being packed and the save's work.
constexpr std::uint64_t kRecordingBytesPerPixel = 26;

// Whole megabytes, rounded up, so that a sum just above a limit reads above it.
std::string Megabytes(std::uint64_t bytes)
{
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

std::string SizeText(int w, int h)
{
    return std::to_string(w) + " × " + std::to_string(h) + " pixels";
}

void PlaceBall(TSceneView3D& scene, const TNuSet& points, int frameIndex)
{
    if (points.Vectors.empty())
        return;
    const std::span<const TNuR> point = points.Vectors[static_cast<std::size_t>(frameIndex)];
    TMainSceneJobs(scene.DrawJobs).Ball().Vector1 = MakeVector3(point[0], point[1], point[2]);
}

// One animation tick after another, as the window's recording takes them:
// the camera turns, the ball moves, the frame is drawn and appended; the
// output the name asks for is made from the frames at the end.
void Record(const TCommandLine& line, THeadlessRenderer& renderer, TSceneView3D& scene,
            const TExplorationCamera& camera, const TNuSet& points)
{
    const QString name = QString::fromStdString(line.RecordingFile);
    const TRecordingOutput output = RecordingOutputByName(name).value_or(TRecordingOutput::Gif);
    const QString fileName = RecordingTargetName(name);
    const TGIFRecordingPlan plan = PlanGIFRecording(line.Recording);
    TSceneState state = plan.Settings.Scene;
    int direction = 1;
    TAnimationState step{state, direction, camera.Azimuth};
    TGIFRecording recording(plan);
    const TRecordingWatchdog watchdog(RecordingMemoryLimit());
    const bool progress = isatty(STDERR_FILENO) == 1;
    const int n = static_cast<int>(points.Vectors.size());
    while (!recording.Complete()) {
        AnimationStep(step, n);
        if (state.AutoRotate)
            scene.Eye = EyeFromAngles(camera.Distance, camera.Polar, step.Azimuth);
        if (n > 0)
            PlaceBall(scene, points, state.FrameIndex);
        recording.AppendImage(renderer.Render(scene, recording.Width(), recording.Height(), line.AntiAliasing));
        watchdog.Check(recording.FrameCount(), recording.FrameTotal());
        if (progress)
            std::fprintf(stderr, "\r%s (%d%%)",
                         GIFRecordingFrameText(recording.FrameCount(), recording.FrameTotal()).toLocal8Bit().constData(),
                         recording.Percent());
    }
    if (progress)
        std::fputc('\n', stderr);
    // The output is made from the kept frames now.
    const int total = recording.FrameCount();
    SaveRecording(recording, fileName, output, [progress, total](int done) {
        if (progress)
            std::fprintf(stderr, "\r%s", GIFSavingFrameText(done, total).toLocal8Bit().constData());
    });
    if (progress)
        std::fputc('\n', stderr);
}

}  // namespace

std::uint64_t RecordingMemoryLimit()
{
    if (const char* text = std::getenv("VORTIQ_RECORDING_MEMORY_MB")) {
        char* end = nullptr;
        const unsigned long long megabytes = std::strtoull(text, &end, 10);
        if (end != text && *end == 0 && megabytes > 0)
            return static_cast<std::uint64_t>(megabytes) << 20;
    }
    return AvailableMemory() / 10 * 9;
}

TRecordingWatchdog::TRecordingWatchdog(std::uint64_t limit) : m_limit(limit), m_start(GetMemoryUsage()) {}

void TRecordingWatchdog::Check(int frames, int total) const
{
    const std::uint64_t now = GetMemoryUsage();
    const std::uint64_t held = now > m_start ? now - m_start : 0;
    if (m_limit > 0 && held > m_limit)
        throw std::runtime_error("--record: out of memory: the recording held " + Megabytes(held) + " after " +
                                 std::to_string(frames) + " of " + std::to_string(total) +
                                 " frames, more than the " + Megabytes(m_limit) +
                                 " it may hold; the recording was not written. Record fewer frames (--turns) or a "
                                 "smaller picture (--width, --height)");
}

THeadlessView HeadlessView(const TCommandLine& line, const TTrajectoryResult& trajectories)
{
    const TNuSet& points = trajectories.Trajectories.front().Points;
    // Framed as the window frames the system when it first shows it.
    const TSystemFraming framing = SystemFraming(trajectories.System.Descriptor, points);
    THeadlessView view{StartScene(line.Recording.Scene, framing), {}};
    // A document's camera, else the framing's at the window's start angles.
    view.Camera = line.Camera.value_or(TExplorationCamera{framing.Distance, kStartPolar, kStartAzimuth});
    view.Scene.Eye = EyeFromAngles(view.Camera.Distance, view.Camera.Polar, view.Camera.Azimuth);
    return view;
}

void CheckRecordingTarget(const std::string& recordingFile)
{
    const QString name = QString::fromStdString(recordingFile);
    if (RecordingOutputByName(name) == TRecordingOutput::PngFrames)
        CheckNewFramesFolder(RecordingTargetName(name));
    else
        TReplacingFile::CheckCanReplace(recordingFile);
}

void CheckHeadlessPictures(const TCommandLine& line, THeadlessRenderer& renderer)
{
    const int largest = renderer.LargestSide();
    const auto checkSize = [largest](const char* option, int w, int h) {
        if (w > largest || h > largest)
            throw EPictureSizeError(std::string(option) + ": a picture of " + SizeText(w, h) +
                                    " is larger than OpenGL renders on this machine (at most " +
                                    std::to_string(largest) + " pixels a side)");
    };
    if (!line.PictureFile.empty())
        checkSize("--export", line.PictureWidth, line.PictureHeight);
    if (line.RecordingFile.empty())
        return;
    const int w = line.Recording.Width, h = line.Recording.Height;
    checkSize("--record", w, h);
    const std::uint64_t limit = RecordingMemoryLimit();
    const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (limit > 0 && pixels * kRecordingBytesPerPixel > limit)
        throw std::runtime_error("--record: each frame of " + SizeText(w, h) + " needs about " +
                                 Megabytes(pixels * kRecordingBytesPerPixel) + " while it is made, more than the " +
                                 Megabytes(limit) + " a recording may hold here; record a smaller --width and --height");
    const std::uint64_t frames = static_cast<std::uint64_t>(PlanGIFRecording(line.Recording).FrameTotal);
    if (limit > 0 && frames * pixels * 3 > limit)
        std::fprintf(stderr,
                     "vortiq: --record: %llu frames of %s are %s before compression; the recording stops with a "
                     "message if it holds more than %s\n",
                     static_cast<unsigned long long>(frames), SizeText(w, h).c_str(),
                     Megabytes(frames * pixels * 3).c_str(), Megabytes(limit).c_str());
}

void MakeHeadlessPictures(const TCommandLine& line, TTrajectoryResult& trajectories, THeadlessRenderer& renderer)
{
    TNuSet& points = trajectories.Trajectories.front().Points;
    THeadlessView view = HeadlessView(line, trajectories);
    TSceneView3D& scene = view.Scene;
    const TExplorationCamera& camera = view.Camera;
    scene.OnPointSetRequest = [&points](const std::string&, PNuSet& set) { set = &points; };
    PlaceBall(scene, points, line.Recording.Scene.FrameIndex);
    if (!line.PictureFile.empty()) {
        const QString fileName = QString::fromStdString(line.PictureFile);
        // Tile by tile, with the progress on a terminal as the recording shows it.
        bool shown = false;
        const auto progress = [&shown](int done, int total) {
            shown = total > 1;
            if (shown)
                std::fprintf(stderr, "\rRendering the picture: tile %d of %d (%d%%)", done, total, done * 100 / total);
        };
        const QImage picture = renderer.Render(scene, line.PictureWidth, line.PictureHeight, line.AntiAliasing,
                                               isatty(STDERR_FILENO) == 1 ? TTileProgress(progress) : TTileProgress());
        if (shown)
            std::fputc('\n', stderr);
        SavePictureFile(picture, fileName, PictureFormatFor(fileName));
    }
    if (!line.RecordingFile.empty())
        Record(line, renderer, scene, camera, points);
}
