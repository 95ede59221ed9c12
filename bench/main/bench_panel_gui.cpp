// The parameter panel's latency in the real window (1008×710 view, 100 000
// forward Euler steps): from a slider change to the new frame on screen,
// against one paint of the same scene shown on screen, interleaved in the
// same run; medians. Run it on a display (scripts/run-benchmarks.sh gives it
// its own Xvfb).

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTimer>
#include <cstdio>

#include "BenchTiming.h"
#include "BenchEvents.h"
#include "common/FloatingPoint.h"
#include "dialogs/ParameterPanel.h"
#include "main/MainWindow.h"
#include "main/WindowScene.h"
#include "view3d/VisualizationControl3D.h"

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);
    TmainFrm window;
    window.show();
    window.activateWindow();
    WaitUntil([&] { return !window.Model().Points.Vectors.empty(); });
    window.findChild<QAction*>(QStringLiteral("aParameterPanel"))->trigger();
    TParameterPanel& panel = *window.Parts().ParameterPanel;
    // Floating beside the window, so the view keeps its size.
    panel.setFloating(true);
    WaitUntil([&] { return panel.isVisible(); });

    TVisualizationControl3D& view = window.View();
    int swaps = 0;
    QObject::connect(&view, &QOpenGLWidget::frameSwapped, [&] { ++swaps; });
    auto* recompute = window.findChild<QTimer*>(QStringLiteral("PanelRecomputeTimer"));
    // Connected after the window's own handler, so this runs once the
    // recompute has asked for its frame and before that frame can be shown:
    // the frame may be shown in the same turn of the event loop, before the
    // wait for it begins, and waiting for a later one then never ends.
    int recomputes = 0, swapsAtRecompute = 0;
    QObject::connect(recompute, &QTimer::timeout, [&] {
        ++recomputes;
        swapsAtRecompute = swaps;
    });
    QSlider& rho = panel.Slider(1);
    int position = rho.value();

    std::vector<Variant> variants = {
        {"slider change to the new frame shown",
         [&] {
             const int before = recomputes;
             position = position == 333 ? 334 : 333;
             rho.setValue(position);
             WaitUntil([&] { return recomputes > before && swaps > swapsAtRecompute; });
         },
         {}},
        {"one paint of the same scene shown",
         [&] {
             const int swapped = swaps;
             window.Parts().Scene->Redraw();
             WaitUntil([&] { return swaps > swapped; });
         },
         {}},
    };
    RunInterleaved(variants, 3);  // warm-up
    for (Variant& v : variants)
        v.Seconds.clear();
    RunInterleaved(variants, 21);
    const double change = variants[0].Median() * 1e3, paint = variants[1].Median() * 1e3;
    std::printf("parameter panel, %zu points, %dx%d view: slider change to new frame %.1f ms, one paint %.1f ms "
                "(medians of 21), ratio %.2f\n",
                window.Model().Points.Vectors.size(), view.width(), view.height(), change, paint, change / paint);
    return 0;
}
