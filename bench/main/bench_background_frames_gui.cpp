// The window while it computes a long trajectory in the background: frames
// shown per second with the ball playing while 10 000 000 forward Euler steps
// are computed, against the same animation while nothing is computed, in the
// same run, and the longest wait between two frames meanwhile. A ratio near 1
// means the computation does not hold the window up. The wait from the last
// of those frames to the first showing the new curve (taking over 10 000 000
// points and drawing them once) is printed on its own, and so are the frames
// that follow with the new curve.
// Run it on a display (scripts/run-benchmarks.sh gives it its own Xvfb).

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchEvents.h"
#include "common/FloatingPoint.h"
#include "main/MainComputation.h"
#include "main/MainWindow.h"
#include "view3d/VisualizationControl3D.h"

namespace {

constexpr std::int64_t kLongSteps = 10'000'000;
constexpr int kIdleSeconds = 5;
constexpr int kLongCurveSeconds = 8;

struct TFrames {
    double PerSecond = 0;
    double LongestGapMs = 0;
    double LastMs = 0;  // when the last frame counted was shown
};

// Frames shown with the curve of `points` points, from the first to the last
// one, until `done` holds; the frame times (ms) after those go to `later`.
TFrames CountFrames(TmainFrm& window, std::size_t points, const std::function<bool()>& done,
                    std::vector<double>* later = nullptr)
{
    std::vector<double> times;
    QElapsedTimer clock;
    clock.start();
    const auto connection = QObject::connect(&window.View(), &TVisualizationControl3D::frameSwapped, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        if (window.Model().Points.Vectors.size() == points)
            times.push_back(now);
        else if (later)
            later->push_back(now);
    });
    WaitUntil(done);
    QObject::disconnect(connection);
    TFrames frames;
    if (times.size() < 2)
        return frames;
    for (std::size_t i = 1; i < times.size(); ++i)
        frames.LongestGapMs = std::max(frames.LongestGapMs, times[i] - times[i - 1]);
    frames.PerSecond = (times.size() - 1) / ((times.back() - times.front()) / 1e3);
    frames.LastMs = times.back();
    return frames;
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
    const std::size_t shortCurve = window.Model().Points.Vectors.size();

    QElapsedTimer idleClock;
    idleClock.start();
    const TFrames idle = CountFrames(window, shortCurve, [&] { return idleClock.elapsed() >= kIdleSeconds * 1000; });

    TExploration longer = window.Exploration();
    longer.Trajectory.Steps = kLongSteps;
    window.SetExploration(longer);
    if (!window.Parts().Computation->Computing()) {
        std::fprintf(stderr, "the long computation did not run in the background\n");
        return 1;
    }
    std::vector<double> newCurveFrames;
    const TFrames busy = CountFrames(
        window, shortCurve, [&] { return !window.Parts().Computation->Computing() && !newCurveFrames.empty(); },
        &newCurveFrames);

    QElapsedTimer longCurveClock;
    longCurveClock.start();
    const TFrames longCurve = CountFrames(window, window.Model().Points.Vectors.size(),
                                          [&] { return longCurveClock.elapsed() >= kLongCurveSeconds * 1000; });

    std::printf("frames per second, ball playing, nothing computed: %.1f (longest gap %.0f ms)\n", idle.PerSecond,
                idle.LongestGapMs);
    std::printf("frames per second while %lld steps are computed (%.1f s): %.1f (longest gap %.0f ms)\n",
                static_cast<long long>(kLongSteps), busy.LastMs / 1e3, busy.PerSecond, busy.LongestGapMs);
    std::printf("ratio computing/idle: %.2f\n", busy.PerSecond / idle.PerSecond);
    std::printf("from the last of those frames to the first with the new curve: %.0f ms\n",
                newCurveFrames.front() - busy.LastMs);
    std::printf("then frames per second with the new curve, ball playing: %.2f (longest gap %.0f ms)\n",
                longCurve.PerSecond, longCurve.LongestGapMs);
    return 0;
}
