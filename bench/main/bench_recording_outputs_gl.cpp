// The outputs of one recording, measured in the same run:
//
// 1. Frame rate of each output path from the first frame to the finished
//    file: the recording engine takes the rendered pictures (colour reduction
//    and the kept pictures), then the end step writes the GIF, the MP4 or the
//    WebM. The pictures are rendered once beforehand, so that every path
//    gets the same ones and rendering (the same for all) is left out.
// 2. The size of "Store changed areas only" against the plain GIF and
//    against gifsicle -O3 run on the plain GIF, with their times.
//
// The scene is the main window's at 512 × 512 with the ball moving and the
// camera still (the case the changed-areas option is for), and, for the
// frame rates, also with the camera turning.
//
// Usage: bench_recording_outputs_gl [frames] [rounds]   (default 90 frames, 3 rounds)

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "RecordingBenchScene.h"
#include "common/FloatingPoint.h"
#include "recording/GifRecording.h"
#include "recording/RecordingOutputs.h"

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

// Records the pictures and saves them as `output`; returns the file's size.
std::uintmax_t RecordAndSave(const std::vector<QImage>& pictures, const QString& file, TRecordingOutput output,
                             bool changedAreasOnly = false)
{
    TGIFRecordingPlan plan;
    plan.Settings.Width = kSize;
    plan.Settings.Height = kSize;
    plan.Settings.Delay = kDelay;
    plan.Settings.ChangedAreasOnly = changedAreasOnly;
    plan.FrameTotal = static_cast<int>(pictures.size());
    TGIFRecording recording(plan);
    for (const QImage& picture : pictures)
        recording.AppendImage(picture);
    SaveRecording(recording, file, output);
    return std::filesystem::file_size(QFile::encodeName(file).toStdString());
}

}  // namespace

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 90;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    Scene scene;
    if (!scene.view.IsGLReady()) {
        std::fprintf(stderr, "no OpenGL context: run through scripts/with-xvfb.sh\n");
        return 1;
    }
    QTemporaryDir folder;
    const auto file = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };

    for (const bool rotate : {false, true}) {
        scene.rotate = rotate;
        const std::vector<QImage> pictures = Render(scene, frames);
        std::uintmax_t sizes[3] = {};
        std::vector<Variant> variants = {
            {"GIF", [&] { sizes[0] = RecordAndSave(pictures, file("a.gif"), TRecordingOutput::Gif); }, {}},
            {"MP4 (H.264)", [&] { sizes[1] = RecordAndSave(pictures, file("a.mp4"), TRecordingOutput::Mp4); }, {}},
            {"WebM (VP9)", [&] { sizes[2] = RecordAndSave(pictures, file("a.webm"), TRecordingOutput::WebM); }, {}},
        };
        RunInterleaved(variants, rounds);
        std::printf("%d frames of %d x %d, camera %s, %d round(s), medians from first frame to finished file:\n",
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
             [&] { changed = RecordAndSave(pictures, file("changed.gif"), TRecordingOutput::Gif, true); }, {}},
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
