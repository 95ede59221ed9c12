#include "program/DensityPicture.h"

#include <unistd.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "common/Exceptions.h"
#include "main/ExportFiles.h"
#include "program/HeadlessPictures.h"
#include "recording/DensityFrame.h"
#include "recording/DensityRecording.h"
#include "recording/GifRecording.h"
#include "recording/RecordingOutputs.h"
#include "render/DensityRenderer.h"

namespace {

// MemAvailable of /proc/meminfo in bytes, none when it cannot be read.
std::optional<std::uint64_t> AvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit)
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    return std::nullopt;
}

// The size of the picture or of each recorded frame.
std::pair<int, int> DensitySize(const TCommandLine& line)
{
    if (!line.RecordingFile.empty())
        return {line.Recording.Width, line.Recording.Height};
    return {line.PictureWidth, line.PictureHeight};
}

std::uint64_t PictureBytes(const TCommandLine& line)
{
    // RGBX64 (8 bytes a pixel) for 16 bits, RGB32 for 8.
    const std::uint64_t perPixel = line.Density.Tone.Depth == 16 ? 8 : 4;
    const auto [w, h] = DensitySize(line);
    return std::uint64_t(w) * std::uint64_t(h) * perPixel;
}

std::string Gigabytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    return text;
}

}  // namespace

std::optional<std::string> DensityMemoryRefusal(const TCommandLine& line)
{
    const std::optional<std::uint64_t> available = AvailableMemory();
    const auto [w, h] = DensitySize(line);
    const bool speeds = line.Density.Tone.ColourBy == TDensityColouring::Speed;
    const std::uint64_t needed = TDensityHistogram::BytesFor(w, h, speeds) + PictureBytes(line);
    if (!available || needed <= *available)
        return std::nullopt;
    const std::string option = line.RecordingFile.empty() ? "--size " : "--width and --height of ";
    return option + std::to_string(w) + "x" + std::to_string(h) +
           ": a density picture of that size needs " + Gigabytes(needed) + " of memory (its histogram and the " +
           "picture) and " + Gigabytes(*available) + " is free; give a smaller size";
}

namespace {

// The density of line.Density.Points points seen from the scene's eye, tone
// mapped into a picture of W × H. `progressText` leads the progress shown on
// a terminal.
QImage DensityImage(const TCommandLine& line, const TTrajectoryResult& trajectories, const TSceneView3D& scene, int W,
                    int H, const std::string& progressText)
{
    TDensityFrameSettings frame;
    frame.Accumulation.Points = line.Density.Points;
    frame.Accumulation.Seed = line.Density.Seed;
    frame.Accumulation.Threads = line.Density.Threads;
    frame.ColorMap = line.Density.ColorMap;
    frame.Tone = line.Density.Tone;
    const bool terminal = isatty(STDERR_FILENO) == 1;
    TDensityControl control;
    if (terminal)
        control.Progress = [&progressText](std::int64_t done, std::int64_t total) {
            std::fprintf(stderr, "\r%s: %lld of %lld points (%d%%)", progressText.c_str(),
                         static_cast<long long>(done), static_cast<long long>(total),
                         static_cast<int>(done * 100 / total));
        };
    TDensityFrame made;
    try {
        made = MakeDensityFrame(trajectories.System, frame, scene, W, H, control);
    } catch (...) {
        if (terminal)
            std::fputc('\n', stderr);  // the message on a line of its own
        throw;
    }
    if (terminal)
        std::fputc('\n', stderr);
    if (made.Run.EscapedUnits > 0)
        std::fprintf(stderr, "vortiq: %lld of the density's trajectories left every bound and end there\n",
                     static_cast<long long>(made.Run.EscapedUnits));
    return std::move(made.Picture);
}

}  // namespace

void MakeDensityPicture(const TCommandLine& line, const TTrajectoryResult& trajectories)
{
    const QImage picture = DensityImage(line, trajectories, HeadlessView(line, trajectories).Scene, line.PictureWidth,
                                        line.PictureHeight, "Accumulating the density");
    const QString fileName = QString::fromStdString(line.PictureFile);
    SavePictureFile(picture, fileName, PictureFormatFor(fileName));
}

void MakeDensityRecording(const TCommandLine& line, const TTrajectoryResult& trajectories)
{
    const QString name = QString::fromStdString(line.RecordingFile);
    const TRecordingOutput output = RecordingOutputByName(name).value_or(TRecordingOutput::Gif);
    const THeadlessView view = HeadlessView(line, trajectories);
    const TGIFRecordingPlan plan = PlanGIFRecording(line.Recording);
    TDensityRecordingCamera cameras(view.Scene, view.Camera.Distance, view.Camera.Polar, view.Camera.Azimuth,
                                    plan.Settings.Scene);
    TGIFRecording recording(plan);
    const TRecordingWatchdog watchdog(RecordingMemoryLimit());
    while (!recording.Complete()) {
        const TSceneView3D& seen = cameras.Next();
        const std::string frameText = GIFRecordingFrameText(recording.FrameCount() + 1, recording.FrameTotal())
                                          .toStdString();
        recording.AppendImage(DensityImage(line, trajectories, seen, recording.Width(), recording.Height(),
                                           frameText));
        watchdog.Check(recording.FrameCount(), recording.FrameTotal());
    }
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const int total = recording.FrameCount();
    SaveRecording(recording, RecordingTargetName(name), output, [terminal, total](int done) {
        if (terminal)
            std::fprintf(stderr, "\r%s", GIFSavingFrameText(done, total).toLocal8Bit().constData());
    });
    if (terminal)
        std::fputc('\n', stderr);
}
