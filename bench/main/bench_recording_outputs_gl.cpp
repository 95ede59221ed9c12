// The outputs of one recording, measured in the same run:
//
// 1. A default-sized recording (512 × 512, the camera turning) from its first
//    frame to the finished file, rendering included, saved as GIF and as MP4:
//    the frames are kept compressed while recording, the GIF begun in the
//    background, the view drawn at a recording's pace (TRecordingViewPace)
//    and the output made at the save (today's road), against the road of
//    before, which drew the view for every frame and reduced and packed every
//    frame for the GIF while recording (TGIFEncoding::WhileRecording).
//    Reported: video / GIF and new / old.
// 2. The engine alone on pictures rendered beforehand (rendering, the same
//    for every path, left out), GIF, MP4 and WebM, camera still and turning.
// 3. The size of "Store changed areas only" against the plain GIF and
//    against gifsicle -O3 run on the plain GIF, with their times.
//
// The variants alternate round by round so that drift hits them alike;
// medians are reported.
//
// Usage: bench_recording_outputs_gl [frames] [rounds]   (default 90 frames, 5 rounds)

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "RecordingBenchScene.h"
#include "common/FloatingPoint.h"
#include "recording/GifRecording.h"
#include "recording/RecordingOutputs.h"
#include "recording/RecordingViewPace.h"

namespace {

constexpr int kSize = 512;
constexpr int kDelay = 4;

std::vector<QImage> Render(Scene& scene, int frames)
{
    std::vector<QImage> pictures;
    for (int i = 0; i < frames; ++i) {
        scene.Tick();
        pictures.push_back(scene.view.RenderToBitmap(kSize, kSize));
    }
    return pictures;
}

// Records `frames` pictures from `next` and saves them as `output`; returns the file's size.
std::uintmax_t RecordAndSave(const std::function<QImage(int)>& next, int frames, const QString& file,
                             TRecordingOutput output, TGIFEncoding encoding, bool changedAreasOnly = false)
{
    TGIFRecordingPlan plan;
    plan.Settings.Width = kSize;
    plan.Settings.Height = kSize;
    plan.Settings.Delay = kDelay;
    plan.Settings.ChangedAreasOnly = changedAreasOnly;
    plan.FrameTotal = frames;
    TGIFRecording recording(plan, encoding);
    for (int i = 0; i < frames; ++i)
        recording.AppendImage(next(i));
    SaveRecording(recording, file, output);
    return std::filesystem::file_size(QFile::encodeName(file).toStdString());
}

std::uintmax_t RecordAndSave(const std::vector<QImage>& pictures, const QString& file, TRecordingOutput output,
                             TGIFEncoding encoding = TGIFEncoding::AtSave, bool changedAreasOnly = false)
{
    return RecordAndSave([&](int i) { return pictures[static_cast<std::size_t>(i)]; },
                         static_cast<int>(pictures.size()), file, output, encoding, changedAreasOnly);
}

}  // namespace

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 90;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    Scene scene;
    if (!scene.view.IsGLReady()) {
        std::fprintf(stderr, "no OpenGL context: run through scripts/with-xvfb.sh\n");
        return 1;
    }
    QTemporaryDir folder;
    const auto file = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };

    // 1. Rendering included: every variant records the same ticks from the start.
    {
        scene.rotate = true;
        TRecordingViewPace pace;
        QElapsedTimer clock;
        const auto rendered = [&](TGIFEncoding road) {
            return [&, road](int i) {
                if (i == 0) {
                    scene.frameIndex = 0;
                    scene.view.Azimuth = kStartAzimuth;
                    scene.view.UpdateEye();
                    pace = TRecordingViewPace(road == TGIFEncoding::WhileRecording);
                    clock.start();
                }
                // The view is not shown on a screen here: its drawing ends the cost.
                const bool draw = pace.Due(clock.elapsed());
                if (draw)
                    pace.Started(clock.elapsed());
                scene.Tick(draw);
                if (draw)
                    pace.Shown(clock.elapsed());
                return scene.view.RenderToBitmap(kSize, kSize);
            };
        };
        constexpr auto atSave = TGIFEncoding::AtSave;
        constexpr auto before = TGIFEncoding::WhileRecording;
        std::uintmax_t sizes[4] = {};
        std::vector<Variant> variants = {
            {"GIF", [&] { sizes[0] = RecordAndSave(rendered(atSave), frames, file("r.gif"), TRecordingOutput::Gif, atSave); }, {}},
            {"MP4", [&] { sizes[1] = RecordAndSave(rendered(atSave), frames, file("r.mp4"), TRecordingOutput::Mp4, atSave); }, {}},
            {"GIF, before", [&] { sizes[2] = RecordAndSave(rendered(before), frames, file("o.gif"), TRecordingOutput::Gif, before); }, {}},
            {"MP4, before", [&] { sizes[3] = RecordAndSave(rendered(before), frames, file("o.mp4"), TRecordingOutput::Mp4, before); }, {}},
        };
        RunInterleaved(variants, rounds);
        std::printf("%d frames of %d x %d, camera turning, rendering included, %d round(s), medians from the first "
                    "frame to the finished file:\n",
                    frames, kSize, kSize, rounds);
        for (std::size_t i = 0; i < variants.size(); ++i)
            std::printf("  %-12s %7.1f frames/s  %9ju bytes\n", variants[i].Name, frames / variants[i].Median(), sizes[i]);
        const auto rate = [&](std::size_t i) { return frames / variants[i].Median(); };
        std::printf("  video / GIF %.2f (target >= 1: %s); new / old: GIF %.2f, MP4 %.2f; video / GIF before %.2f\n",
                    rate(1) / rate(0), rate(1) >= rate(0) ? "met" : "NOT met", rate(0) / rate(2), rate(1) / rate(3),
                    rate(3) / rate(2));
        const auto bytes = [&](const char* name) {
            QFile gif(file(name));
            return gif.open(QIODevice::ReadOnly) ? gif.readAll() : QByteArray();
        };
        std::printf("  the GIFs of both roads are %s\n", bytes("r.gif") == bytes("o.gif") ? "identical" : "NOT identical");
    }

    // 2. The engine alone.
    for (const bool rotate : {false, true}) {
        scene.rotate = rotate;
        const std::vector<QImage> pictures = Render(scene, frames);
        std::uintmax_t sizes[4] = {};
        std::vector<Variant> variants = {
            {"GIF", [&] { sizes[0] = RecordAndSave(pictures, file("a.gif"), TRecordingOutput::Gif); }, {}},
            {"MP4 (H.264)", [&] { sizes[1] = RecordAndSave(pictures, file("a.mp4"), TRecordingOutput::Mp4); }, {}},
            {"WebM (VP9)", [&] { sizes[2] = RecordAndSave(pictures, file("a.webm"), TRecordingOutput::WebM); }, {}},
            {"GIF, before",
             [&] { sizes[3] = RecordAndSave(pictures, file("b.gif"), TRecordingOutput::Gif, TGIFEncoding::WhileRecording); },
             {}},
        };
        RunInterleaved(variants, rounds);
        std::printf("%d frames of %d x %d, camera %s, engine alone (rendered beforehand), %d round(s), medians from "
                    "the first frame to the finished file:\n",
                    frames, kSize, kSize, rotate ? "turning" : "still", rounds);
        const double gif = variants[0].Median();
        for (std::size_t i = 0; i < variants.size(); ++i)
            std::printf("  %-12s %7.1f frames/s  %9ju bytes  rate vs GIF %.2f\n", variants[i].Name,
                        frames / variants[i].Median(), sizes[i], gif / variants[i].Median());

        if (rotate)
            continue;
        // Sizes: ours with changed areas only, and gifsicle -O3 on the plain file.
        std::uintmax_t changed = 0;
        std::vector<Variant> optimisers = {
            {"changed areas only",
             [&] {
                 changed = RecordAndSave(pictures, file("changed.gif"), TRecordingOutput::Gif, TGIFEncoding::AtSave, true);
             },
             {}},
            {"plain + gifsicle -O3",
             [&] {
                 RecordAndSave(pictures, file("plain.gif"), TRecordingOutput::Gif);
                 QProcess gifsicle;
                 gifsicle.start(QStringLiteral("gifsicle"),
                                {QStringLiteral("-O3"), file("plain.gif"), QStringLiteral("-o"), file("gifsicle.gif")});
                 if (!gifsicle.waitForFinished(600000) || gifsicle.exitCode() != 0)
                     std::fprintf(stderr, "gifsicle failed (is it installed?)\n");
             },
             {}},
        };
        RunInterleaved(optimisers, rounds);
        const auto plain = std::filesystem::file_size(QFile::encodeName(file("plain.gif")).toStdString());
        const auto gifsicle = std::filesystem::file_size(QFile::encodeName(file("gifsicle.gif")).toStdString());
        std::printf("  GIF sizes: plain %ju, changed areas only %ju (%.3f of plain), gifsicle -O3 %ju (%.3f of plain);"
                    " ours / gifsicle %.2f\n",
                    plain, changed, double(changed) / plain, gifsicle, double(gifsicle) / plain,
                    double(changed) / gifsicle);
        std::printf("  times (median): record + changed areas + save %.2f s, record + save + gifsicle -O3 %.2f s\n",
                    optimisers[0].Median(), optimisers[1].Median());
    }
    return 0;
}
