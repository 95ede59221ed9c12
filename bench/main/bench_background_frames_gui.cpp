// The window while it computes a long trajectory in the background: frames
// shown per second with the ball playing during a computation of 10 000 000
// forward Euler steps, against the same animation while nothing is computed,
// in the same run, and the longest wait between two frames meanwhile. A ratio
// near 1 means the computation does not hold the window up.
// Run it on a display (scripts/run-benchmarks.sh gives it its own Xvfb).

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "common/FloatingPoint.h"
#include "main/MainComputation.h"
#include "main/MainWindow.h"
#include "view3d/VisualizationControl3D.h"

namespace {

constexpr std::int64_t kLongSteps = 10'000'000;
constexpr int kIdleSeconds = 5;

void WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

// Frames shown and the longest gap between two of them while `running` holds.
struct TFrames {
    double PerSecond = 0;
    double LongestGapMs = 0;
    double Seconds = 0;
};

TFrames CountFrames(TmainFrm& window, const std::function<bool(const QElapsedTimer&)>& running)
{
    int frames = 0;
    qint64 last = 0;
    qint64 longest = 0;
    QElapsedTimer clock;
    clock.start();
    const auto connection = QObject::connect(&window.View(), &TVisualizationControl3D::frameSwapped, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++frames;
    });
    WaitUntil([&] { return !running(clock); });
    const double seconds = clock.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    return {frames / seconds, longest / 1e6, seconds};
}

}  // namespace

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);
    TmainFrm window;
    window.show();
    window.activateWindow();
    WaitUntil([&] { return !window.Model().Points.Vectors.empty(); });
    window.findChild<QAction*>(QStringLiteral("aPlay"))->trigger();

    const TFrames idle =
        CountFrames(window, [](const QElapsedTimer& clock) { return clock.elapsed() < kIdleSeconds * 1000; });

    TExploration longer = window.Exploration();
    longer.Trajectory.Steps = kLongSteps;
    window.SetExploration(longer);
    if (!window.Parts().Computation->Computing()) {
        std::fprintf(stderr, "the long computation did not run in the background\n");
        return 1;
    }
    const TFrames busy = CountFrames(window, [&](const QElapsedTimer&) { return window.Parts().Computation->Computing(); });

    std::printf("frames per second, ball playing, nothing computed: %.1f (longest gap %.0f ms)\n", idle.PerSecond,
                idle.LongestGapMs);
    std::printf("frames per second while %lld steps are computed (%.1f s): %.1f (longest gap %.0f ms)\n",
                static_cast<long long>(kLongSteps), busy.Seconds, busy.PerSecond, busy.LongestGapMs);
    std::printf("ratio computing/idle: %.2f\n", busy.PerSecond / idle.PerSecond);
    return 0;
}
