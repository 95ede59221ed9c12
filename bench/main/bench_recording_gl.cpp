// A default recording (512 × 512, one turn at rotation speed 10: 360 frames)
// end to end — every tick redraws the window, renders the frame off screen and
// hands it to the recording; then the end step and the save — against the bare
// off-screen render rate of the same ticks measured in the same run. Timed are
// the engine on its own, keeping the frames and making the GIF at the save
// (today's road) and also reducing every frame for the GIF while recording
// (the road of before), and the main window itself: "Record GIF movie..." with its
// settings dialog answered, the frames taken by its 1 ms timer, the save
// dialog answered. The variants alternate round by round so drift hits them
// alike. Peak memory is the process's resident peak during each variant;
// the program's own peak is measured by bench_recording_program_gui.
//
// Usage: bench_recording_gl [rounds] [turns]
//   (default 2 rounds of 1 turn, 360 frames; run through scripts/with-xvfb.sh)

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <malloc.h>
#include <string>
#include <vector>

#include "RecordingBenchScene.h"
#include "common/FloatingPoint.h"
#include "common/Vectors.h"
#include "dialogs/GifSettingsDialog.h"
#include "recording/GifRecording.h"
#include "recording/MainScene.h"
#include "main/MainWindow.h"
#include "main/RecordingSession.h"
#include "simulation/LorenzSystem.h"
#include "view3d/VisualizationControl3D.h"

namespace {

constexpr int kSize = 512;

// Resident peak in MB since the last reset. Freed memory is handed back to the
// system first (every thread's heap), so that a variant's peak does not carry
// what an earlier one left cached; the kernel then counts the peak afresh from
// the current resident size.
void ResetPeakMemory()
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
double StatusMB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}
double PeakMemoryMB() { return StatusMB("VmHWM:"); }
double ResidentMB() { return StatusMB("VmRSS:"); }

// Answers the main window's modal dialogs as a user would: the settings
// dialog with the scene above (ball, rotation, coloured lines) and the
// number of turns, the save dialog with the file.
class DialogAnswers {
public:
    DialogAnswers(const QString& turns, const QString& file) : m_turns(turns), m_file(file)
    {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
    }
    // When "Create GIF" was pressed.
    std::chrono::steady_clock::time_point Started;
    bool Failed = false;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        if (auto* form = dynamic_cast<TGIFfrm*>(modal)) {
            form->cbBall.setChecked(true);
            form->cbAutoRotate.setChecked(true);
            form->cbColouredLines.setChecked(true);
            form->eNumRots.setText(m_turns);
            Started = std::chrono::steady_clock::now();
            form->btnOk.click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectFile(m_file);
            static_cast<QDialog*>(dialog)->accept();
        } else {
            std::fprintf(stderr, "unexpected window: %s\n", modal->metaObject()->className());
            Failed = true;
            modal->close();
        }
    }

    QString m_turns;
    QString m_file;
    QPointer<QWidget> m_last;
    QTimer m_poll;
};

struct Result {
    const char* name;
    std::vector<double> seconds;
    std::vector<double> peakMB;
    std::vector<double> startMB;
    std::uintmax_t fileBytes = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const double turns = argc > 2 ? std::atof(argv[2]) : 1;
    Scene scene;
    if (!scene.view.IsGLReady()) {
        std::fprintf(stderr, "no OpenGL context: run through scripts/with-xvfb.sh\n");
        return 1;
    }
    const std::optional<int> frameTotal = GIFFrameTotal(turns, kRotSpeed);
    if (!frameTotal) {
        std::fprintf(stderr, "%g turns make no recording\n", turns);
        return 1;
    }
    const int frames = *frameTotal;
    TmainFrm window;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitFor([&] { return !window.Model().Points.Vectors.empty(); }, 10000)) {
        std::fprintf(stderr, "the main window computed no curve\n");
        return 1;
    }
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vortiq-bench-recording.gif";

    Result bare{"bare off-screen render", {}, {}, {}};
    Result atSave{"recording, GIF at save", {}, {}, {}};
    Result whileRecording{"recording, GIF before", {}, {}, {}};
    Result windowed{"main window recording", {}, {}, {}};
    bool failed = false;
    const auto run = [&](Result& result, int mode) {
        ResetPeakMemory();
        result.startMB.push_back(ResidentMB());
        auto start = std::chrono::steady_clock::now();
        if (mode == 3) {
            DialogAnswers answers(QString::number(turns), QString::fromStdString(file.string()));
            window.findChild<QAction*>(QStringLiteral("aGIF"))->trigger();
            start = answers.Started;
            while (window.Parts().Recording->Recording())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            failed = failed || answers.Failed || !std::filesystem::exists(file);
            if (!failed)
                result.fileBytes = std::filesystem::file_size(file);
        } else if (mode == 0) {
            for (int i = 0; i < frames; ++i) {
                scene.Tick();
                const QImage picture = scene.view.RenderToBitmap(kSize, kSize);
                if (picture.width() != kSize)
                    std::abort();
            }
        } else {
            TGIFRecording recording(kSize, kSize, 3, frames,
                                    mode == 1 ? TGIFEncoding::AtSave : TGIFEncoding::WhileRecording);
            while (!recording.Complete()) {
                scene.Tick();
                recording.RecordFrame(scene.view);
            }
            recording.Finish();
            recording.SaveToFile(QString::fromStdString(file.string()));
            result.fileBytes = std::filesystem::file_size(file);
        }
        result.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        result.peakMB.push_back(PeakMemoryMB());
        std::filesystem::remove(file);
    };
    for (int round = 0; round < rounds; ++round) {
        run(bare, 0);
        run(atSave, 1);
        run(whileRecording, 2);
        run(windowed, 3);
    }
    if (failed) {
        std::fprintf(stderr, "the main window's recording did not save its file\n");
        return 1;
    }

    std::printf("Recording of %d frames at %d x %d, %d round(s), medians:\n", frames, kSize, kSize, rounds);
    const double bareFps = frames / Median(bare.seconds);
    for (const Result* r : {&bare, &atSave, &whileRecording, &windowed}) {
        const double fps = frames / Median(r->seconds);
        std::printf("  %-24s %7.2f s  %6.1f frames/s  ratio to bare %.2f  peak %6.1f MB (from %.1f MB)", r->name,
                    Median(r->seconds), fps, fps / bareFps, Max(r->peakMB), Max(r->startMB));
        if (r->fileBytes)
            std::printf("  file %.1f MB", static_cast<double>(r->fileBytes) / (1 << 20));
        std::printf("\n");
    }
    for (const Result* r : {&atSave, &windowed}) {
        const double ratio = frames / Median(r->seconds) / bareFps;
        std::printf("target, %s: >= 0.70 of bare (%.2f: %s); the recording added %.1f MB to the resident peak\n",
                    r->name, ratio, ratio >= 0.7 ? "met" : "NOT met", Max(r->peakMB) - Max(r->startMB));
    }
    // This process holds a second view and context of its own besides the
    // main window, so its peak is not the program's.
    std::printf("the program's own peak (target <= 300 MB): bench_recording_program_gui\n");
    return 0;
}
