// The main window's speed on this machine, each figure against a baseline
// measured in the same run:
//  - start-up to the first drawn curve (window created, shown, activated, the
//    start-up timer's computation and redraw done), against the same window
//    steps for an empty OpenGL window with the same 100 ms start-up delay;
//  - animation ticks per second over 10 s of playing with automatic rotation,
//    against a bare 30 ms timer in the same event loop (ratio 1 = the tick
//    holds its 30 ms).
// Run it on a display (scripts/run-benchmarks.sh gives it its own Xvfb).

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QTimer>
#include <cstdio>

#include "BenchEvents.h"
#include "common/FloatingPoint.h"
#include "main/MainWindow.h"
#include "main/WindowScene.h"

namespace {

constexpr int kPlaySeconds = 10;

// Milliseconds from creating the main window to the end of its first redraw
// with the computed curve.
double StartUpToFirstCurve()
{
    QElapsedTimer clock;
    clock.start();
    TmainFrm window;
    bool drawn = false;
    auto* initTimer = window.findChild<QTimer*>(QStringLiteral("InitTimer"));
    // Connected after the window's own handler: runs once the curve is computed and drawn.
    QObject::connect(initTimer, &QTimer::timeout, [&] { drawn = !window.Model().Points.Vectors.empty(); });
    window.show();
    window.activateWindow();
    WaitUntil([&] { return drawn; });
    return clock.nsecsElapsed() / 1e6;
}

double EmptyWindowWithTheSameDelay()
{
    QElapsedTimer clock;
    clock.start();
    QMainWindow window;
    auto* view = new QOpenGLWidget(&window);
    window.setCentralWidget(view);
    window.resize(1008, 710);
    window.show();
    window.activateWindow();
    bool done = false;
    QTimer::singleShot(100, [&] {
        view->update();
        done = true;
    });
    WaitUntil([&] { return done; });
    return clock.nsecsElapsed() / 1e6;
}

double TicksPerSecond(QTimer& timer, const std::function<void()>& start, const std::function<void()>& stop)
{
    int ticks = 0;
    const auto connection = QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    QElapsedTimer clock;
    start();
    clock.start();
    WaitUntil([&] { return clock.elapsed() >= kPlaySeconds * 1000; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    stop();
    QObject::disconnect(connection);
    return ticks / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);

    // Start-up: the first run pays for loading the font and the GL driver; the
    // median of the rounds after it is reported, baseline interleaved.
    std::vector<double> startUp, baseline;
    StartUpToFirstCurve();
    for (int round = 0; round < 5; ++round) {
        startUp.push_back(StartUpToFirstCurve());
        baseline.push_back(EmptyWindowWithTheSameDelay());
    }
    std::sort(startUp.begin(), startUp.end());
    std::sort(baseline.begin(), baseline.end());
    const double startMs = startUp[startUp.size() / 2], baseMs = baseline[baseline.size() / 2];
    std::printf("start-up to first drawn curve: %.0f ms (empty GL window with the same 100 ms delay: %.0f ms, "
                "ratio %.2f)\n",
                startMs, baseMs, startMs / baseMs);

    QTimer bare;
    bare.setTimerType(Qt::PreciseTimer);
    bare.setInterval(30);
    const double bareRate = TicksPerSecond(bare, [&] { bare.start(); }, [&] { bare.stop(); });

    TmainFrm window;
    window.show();
    window.activateWindow();
    WaitUntil([&] { return !window.Model().Points.Vectors.empty(); });
    auto* animation = window.findChild<QTimer*>(QStringLiteral("AnimationTimer"));
    window.findChild<QAction*>(QStringLiteral("aAutoRotate"))->trigger();
    const double playRate = TicksPerSecond(
        *animation, [&] { window.findChild<QAction*>(QStringLiteral("aPlay"))->trigger(); },
        [&] { window.findChild<QAction*>(QStringLiteral("aStop"))->trigger(); });
    // Where a tick's time goes: the redraw of the scene alone.
    QElapsedTimer redrawClock;
    redrawClock.start();
    constexpr int kRedraws = 20;
    for (int i = 0; i < kRedraws; ++i)
        window.Parts().Scene->Redraw();
    std::printf("one Redraw (DrawScene + SwapFrame) of the %zu-point curve: %.1f ms; the tick's budget is 30 ms\n",
                window.Model().Points.Vectors.size(), redrawClock.nsecsElapsed() / 1e6 / kRedraws);
    std::printf("animation with automatic rotation, %zu points, %dx%d view: %.1f ticks/s over %d s "
                "(bare 30 ms timer: %.1f ticks/s, ratio %.2f)\n",
                window.Model().Points.Vectors.size(), window.centralWidget()->width(), window.centralWidget()->height(),
                playRate, kPlaySeconds, bareRate, playRate / bareRate);
    return 0;
}
