// Paint time of the program's scene and the cost of an off-screen picture,
// each against the straightforward way measured in the same run.
//
//   paint:  axes, the 100 000-point coloured curve and the ball at 1008 × 710,
//           drawn with cached arrays and compiled quadrics, against one
//           glVertex3d and glColor3ub per point converted from the extended
//           reals on every paint (and the quadrics sent vertex by vertex).
//   render: RenderToBitmap at 512 × 512 (the first stage of every GIF frame),
//           against what a fresh context per picture costs: reading and
//           compiling the outline font again, drawing vertex by vertex, and
//           drawing the window's back frame again afterwards.

#include <GL/gl.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/FloatingPoint.h"
#include "common/Vectors.h"
#include "simulation/LorenzSystem.h"
#include "view3d/OutlineFont.h"
#include "view3d/VisualizationControl3D.h"

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double TimeMs(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);

    TNuSet points;
    ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &points, true, 10, 28, 8.0L / 3, false);

    TVisualizationControl3D view;
    view.resize(1008, 710);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "bench_view3d_gl: the window was not shown\n");
        return 1;
    }
    if (!view.IsGLReady())
        view.InitGL();
    view.OnPointSetRequest = [&points](const std::string&, PNuSet& set) { set = &points; };
    TDrawJob3D axes = DefaultDrawJob3D();
    axes.Kind = di3Axes;
    TDrawJob3D curve = DefaultDrawJob3D();
    curve.Kind = di3ColoredLineStrip;
    curve.Name = "lorenz";
    TDrawJob3D ball = DefaultDrawJob3D();
    ball.Kind = di3Sphere;
    ball.Style.Color = 255;
    ball.Vector1 = MakeVector3(points.Vectors[1000][0], points.Vectors[1000][1], points.Vectors[1000][2]);
    ball.Radius = 1;
    ball.Style.Size = 256;
    ball.Style.Size2 = 256;
    view.DrawJobs = {axes, curve, ball};
    view.View = {-50, 50, -50, 50, 0, 50};
    view.SetLookAt(1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 1, 0, 0, 20, 0, 0, 1);
    view.Distance = 50;
    view.Polar = 60;
    view.Azimuth = -45;
    view.UpdateEye();

    const auto paint = [&view] {
        view.DrawScene();
        view.makeCurrent();
        glFinish();
    };
    const auto measurePaint = [&](TGeometryDrawing drawing) {
        view.SetGeometryDrawing(drawing);
        return TimeMs(paint);
    };

    // Warm-up: the arrays and the compiled quadrics are built once, as for every trajectory.
    view.SetGeometryDrawing(TGeometryDrawing::Cached);
    const double firstCached = TimeMs(paint);
    paint();
    view.SetGeometryDrawing(TGeometryDrawing::Immediate);
    paint();

    constexpr int kRounds = 15;
    std::vector<double> cached, immediate;
    for (int i = 0; i < kRounds; ++i) {  // interleaved, so load changes hit both alike
        cached.push_back(measurePaint(TGeometryDrawing::Cached));
        immediate.push_back(measurePaint(TGeometryDrawing::Immediate));
    }
    const double cachedMs = Median(cached), immediateMs = Median(immediate);
    std::printf("paint 1008x710 (axes, 100000-point coloured curve, ball), median of %d:\n", kRounds);
    std::printf("  cached arrays        %8.2f ms  (min %.2f; first paint with conversion %.2f)\n", cachedMs,
                *std::min_element(cached.begin(), cached.end()), firstCached);
    std::printf("  per-vertex baseline  %8.2f ms  (min %.2f)\n", immediateMs,
                *std::min_element(immediate.begin(), immediate.end()));
    std::printf("  ratio baseline/cached %.2f; animation tick 30 ms: %s\n", immediateMs / cachedMs,
                cachedMs < 30 ? "under" : "OVER");

    constexpr int kPictures = 8;
    std::vector<double> render, renderBaseline;
    view.SetGeometryDrawing(TGeometryDrawing::Cached);
    view.RenderToBitmap(512, 512);
    for (int i = 0; i < kPictures; ++i) {
        view.SetGeometryDrawing(TGeometryDrawing::Cached);
        render.push_back(TimeMs([&] {
            if (view.RenderToBitmap(512, 512).size() != QSize(512, 512))
                std::fprintf(stderr, "bench_view3d_gl: wrong picture size\n");
        }));
        view.SetGeometryDrawing(TGeometryDrawing::Immediate);
        renderBaseline.push_back(TimeMs([&] {
            const TOutlineFont font = LoadOutlineFont(ResolveFontFile("Arial"));
            view.InitGL();  // compiles the 255 glyph lists anew
            view.RenderToBitmap(512, 512);
            view.DrawScene();
        }));
    }
    view.SetGeometryDrawing(TGeometryDrawing::Cached);
    const double renderMs = Median(render), baselineMs = Median(renderBaseline);
    std::printf("RenderToBitmap 512x512, median of %d:\n", kPictures);
    std::printf("  shared context       %8.2f ms per picture\n", renderMs);
    std::printf("  fresh-context way    %8.2f ms per picture\n", baselineMs);
    std::printf("  ratio fresh/shared   %.2f\n", baselineMs / renderMs);
    return 0;
}
