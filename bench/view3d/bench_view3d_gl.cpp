// Paint time of the program's scene and the cost of an off-screen picture,
// each against the earlier way measured in the same run, and where the time of
// a frame goes.
//
//   paint:  axes, the 100 000-point coloured curve and the ball (a sphere of
//           256 × 256 divisions) at 1008 × 710. Cached (the program's way:
//           cached arrays sent in flushed batches, compiled quadrics, the ball
//           divided as finely as its size on screen shows) against OneDraw
//           (each array in a single draw call), CachedAsAsked (the ball
//           divided as asked, one draw call: the way before both) and one
//           call per vertex (Immediate).
//   render: RenderToBitmap at 512 × 512, the first stage of every GIF frame,
//           Cached against OneDraw and CachedAsAsked.
//   parts:  the same frames with one job at a time, to show what costs.
//   picture: pixels that differ between Cached and OneDraw (none expected)
//           and between Cached and CachedAsAsked, with the PSNR of the
//           Cached frame against the other, unlit and lit.
//
// Wall-clock medians of interleaved rounds; the machine is shared, so the
// load average is printed alongside. `bench_view3d_gl DIR` also writes the
// compared frames to DIR as PNG files.

#include <GL/gl.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "../../tests/support/ImageDifference.h"
#include "../support/BenchTiming.h"
#include "common/FloatingPoint.h"
#include "common/Vectors.h"
#include "simulation/LorenzSystem.h"
#include "view3d/VisualizationControl3D.h"

namespace {

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return one.empty() ? "?" : one;
}


double Ms(const Variant& v) { return v.Median() * 1000; }

}  // namespace

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);
    const QString saveDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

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
    const TDrawJobs3D scene{axes, curve, ball};
    view.DrawJobs = scene;
    view.View = {-50, 50, -50, 50, 0, 50};
    view.SetLookAt(1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 1, 0, 0, 20, 0, 0, 1);
    view.Distance = 50;
    view.Polar = 60;
    view.Azimuth = -45;
    view.UpdateEye();

    // Cached draws in batches; the other ways send each array in one call.
    const auto use = [&view](TGeometryDrawing drawing, bool batches) {
        view.SetGeometryDrawing(drawing);
        view.SetDrawInBatches(batches && drawing == TGeometryDrawing::Cached);
        view.SetLargestCachedSet(kLargestCachedPointSet);
    };
    const auto paintWith = [&view, use](TGeometryDrawing drawing, bool batches = true, bool converted = false) {
        return [&view, use, drawing, batches, converted] {
            use(drawing, batches);
            // As a set too large to keep converted is drawn: converted batch by batch.
            if (converted)
                view.SetLargestCachedSet(0);
            view.DrawScene();
            view.makeCurrent();
            glFinish();
        };
    };
    const auto renderWith = [&view, use](TGeometryDrawing drawing, bool batches = true) {
        return [&view, use, drawing, batches] {
            use(drawing, batches);
            if (view.RenderToBitmap(512, 512).size() != QSize(512, 512))
                std::fprintf(stderr, "bench_view3d_gl: wrong picture size\n");
        };
    };

    // Warm-up: the arrays and the compiled quadrics are built once, as for every trajectory.
    for (const TGeometryDrawing drawing :
         {TGeometryDrawing::Cached, TGeometryDrawing::CachedAsAsked, TGeometryDrawing::Immediate}) {
        paintWith(drawing)();
        renderWith(drawing)();
    }

    const std::string loadBefore = LoadAverage();
    constexpr int kRounds = 15;
    std::vector<Variant> paint{{"Cached", paintWith(TGeometryDrawing::Cached), {}},
                               {"OneDraw", paintWith(TGeometryDrawing::Cached, false), {}},
                               {"CachedAsAsked", paintWith(TGeometryDrawing::CachedAsAsked), {}},
                               {"Immediate", paintWith(TGeometryDrawing::Immediate), {}},
                               {"Converted", paintWith(TGeometryDrawing::Cached, true, true), {}}};
    std::vector<Variant> render{{"Cached", renderWith(TGeometryDrawing::Cached), {}},
                                {"OneDraw", renderWith(TGeometryDrawing::Cached, false), {}},
                                {"CachedAsAsked", renderWith(TGeometryDrawing::CachedAsAsked), {}}};
    for (int round = 0; round < kRounds; ++round) {  // paints and pictures interleaved as well
        RunInterleaved(paint, 1);
        RunInterleaved(render, 1);
    }
    std::printf("load average %s before, %s after the timed rounds (2 cores)\n", loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf("paint 1008x710 (axes, 100000-point coloured curve, 256x256 ball), median of %d:\n", kRounds);
    for (const Variant& v : paint)
        std::printf("  %-14s %8.2f ms\n", v.Name, Ms(v));
    std::printf("  ratio OneDraw/Cached %.2f, CachedAsAsked/Cached %.2f, Immediate/Cached %.2f; animation tick 30 ms: %s\n",
                Ms(paint[1]) / Ms(paint[0]), Ms(paint[2]) / Ms(paint[0]), Ms(paint[3]) / Ms(paint[0]),
                Ms(paint[0]) < 30 ? "under" : "OVER");
    std::printf("  ratio Converted/Cached %.2f (how a set of more than %zu points is drawn: no converted copy kept)\n",
                Ms(paint[4]) / Ms(paint[0]), kLargestCachedPointSet);
    std::printf("RenderToBitmap 512x512, median of %d:\n", kRounds);
    for (const Variant& v : render)
        std::printf("  %-14s %8.2f ms\n", v.Name, Ms(v));
    std::printf("  ratio OneDraw/Cached %.2f, CachedAsAsked/Cached %.2f\n", Ms(render[1]) / Ms(render[0]),
                Ms(render[2]) / Ms(render[0]));

    // Where the time goes: each job alone (and none: clear, read-back).
    struct TPart {
        const char* Name;
        TDrawJobs3D Jobs;
    };
    const TPart parts[] = {{"clear only", {}}, {"axes", {axes}}, {"curve", {curve}}, {"ball", {ball}}};
    struct TWay {
        TGeometryDrawing Drawing;
        bool Batches;
    };
    constexpr TWay kWays[] = {{TGeometryDrawing::Cached, true},
                              {TGeometryDrawing::Cached, false},
                              {TGeometryDrawing::CachedAsAsked, false}};
    std::vector<Variant> partPaint, partRender;
    for (const TPart& part : parts)
        for (const TWay way : kWays) {
            const auto withJobs = [&view, jobs = part.Jobs](std::function<void()> work) {
                return [&view, jobs, work] {
                    view.DrawJobs = jobs;
                    work();
                };
            };
            partPaint.push_back({part.Name, withJobs(paintWith(way.Drawing, way.Batches)), {}});
            partRender.push_back({part.Name, withJobs(renderWith(way.Drawing, way.Batches)), {}});
        }
    constexpr int kPartRounds = 7;
    for (int round = 0; round < kPartRounds; ++round) {
        RunInterleaved(partPaint, 1);
        RunInterleaved(partRender, 1);
    }
    std::printf("parts, median of %d (ms)          paint 1008x710                 render 512x512\n", kPartRounds);
    std::printf("                       Cached  OneDraw  AsAsked      Cached  OneDraw  AsAsked\n");
    for (std::size_t i = 0; i < partPaint.size(); i += 3)
        std::printf("  %-16s %9.2f %8.2f %8.2f   %9.2f %8.2f %8.2f\n", partPaint[i].Name, Ms(partPaint[i]),
                    Ms(partPaint[i + 1]), Ms(partPaint[i + 2]), Ms(partRender[i]), Ms(partRender[i + 1]),
                    Ms(partRender[i + 2]));
    view.DrawJobs = scene;

    std::printf("picture, Cached against OneDraw and CachedAsAsked:\n");
    for (const bool light : {false, true}) {
        view.Light = light;
        for (const QSize size : {QSize(512, 512), QSize(1008, 710)}) {
            const auto picture = [&](TWay way) {
                use(way.Drawing, way.Batches);
                return view.RenderToBitmap(size.width(), size.height());
            };
            const QImage now = picture(kWays[0]);
            const QImage oneDraw = picture(kWays[1]);
            const QImage asAsked = picture(kWays[2]);
            for (const auto& [name, other] : {std::pair{"OneDraw", &oneDraw}, std::pair{"AsAsked", &asAsked}}) {
                const TImageDifference d = CompareImages(now, *other);
                std::printf("  %4dx%-4d %-5s %-8s %6d pixels differ, PSNR %s dB\n", size.width(), size.height(),
                            light ? "lit" : "unlit", name, d.Pixels,
                            std::isinf(d.Psnr) ? "inf" : std::to_string(d.Psnr).c_str());
            }
            if (!saveDir.isEmpty()) {
                const QString stem = QStringLiteral("%1/%2x%3-%4-").arg(saveDir).arg(size.width()).arg(size.height()).arg(light ? "lit" : "unlit");
                now.save(stem + QStringLiteral("cached.png"));
                asAsked.save(stem + QStringLiteral("asasked.png"));
            }
        }
    }
    view.Light = false;
    use(TGeometryDrawing::Cached, true);
    return 0;
}
