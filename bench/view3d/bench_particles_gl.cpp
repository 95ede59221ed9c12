// The particle cloud's frame against the curve's frame, in the same run.
//
//   curve:     paint of the axes and the 100 000-point coloured Lorenz curve
//              at 1008 × 710 (the window's picture without the cloud).
//   N cloud:   one animation tick of View → Particle cloud with N particles:
//              Advance by the ball's default speed (10 forward-Euler steps of
//              0.001, the window's Lorenz) on every core, then the paint of the
//              same scene with the cloud and its trails over it.
//
// Wall-clock medians of interleaved rounds (bench/support/BenchTiming.h); the
// trails are full (kTrailLength positions) before timing. The animation's
// frame interval is 30 ms.

#include <GL/gl.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "../support/BenchTiming.h"
#include "common/FloatingPoint.h"
#include "common/Vectors.h"
#include "simulation/LorenzSystem.h"
#include "simulation/ParticleCloud.h"
#include "view3d/VisualizationControl3D.h"

namespace {

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return one.empty() ? "?" : one;
}

void ShowCloud(TVisualizationControl3D& view, const TParticleCloud* cloud)
{
    if (!cloud) {
        view.Layers.erase("particles");
        return;
    }
    TSceneLayer layer;
    layer.Cloud.Count = static_cast<std::size_t>(cloud->Count());
    for (int age = 0; age < cloud->TrailFilled(); ++age)
        layer.Cloud.Positions.push_back(cloud->Positions(age));
    layer.Cloud.Colours = cloud->Colours();
    view.Layers["particles"] = std::move(layer);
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
        std::fprintf(stderr, "bench_particles_gl: the window was not shown\n");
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
    view.DrawJobs = {axes, curve};
    view.View = {-50, 50, -50, 50, 0, 50};
    view.Distance = 50;
    view.Polar = 60;
    view.Azimuth = -45;
    view.UpdateEye();
    const auto paint = [&view] {
        view.DrawScene();
        view.makeCurrent();
        glFinish();
    };

    TTrajectoryRequest request;  // Lorenz as the window computes it: forward Euler, 0.001
    request.Integrator = TIntegrator::Euler;
    request.Step = 0.001L;
    constexpr int kStepsPerTick = 10;
    const std::int64_t counts[] = {10'000, 100'000, 1'000'000};
    std::vector<std::unique_ptr<TParticleCloud>> clouds;
    for (const std::int64_t n : counts) {
        TParticleCloudSettings settings;
        settings.Count = n;
        settings.Radius = 1;
        clouds.push_back(std::make_unique<TParticleCloud>(request, settings));
        // A cloud spread along the first loop with full trails, as after a
        // few seconds of playing.
        clouds.back()->Advance(3'000);
        for (int k = 0; k < kTrailLength; ++k)
            clouds.back()->Advance(kStepsPerTick);
    }

    // Advance and paint timed apart too, to show where a tick's time goes.
    std::vector<Variant> variants{{"curve", [&] { ShowCloud(view, nullptr); paint(); }, {}}};
    std::vector<std::string> names;
    for (std::size_t k = 0; k < clouds.size(); ++k)
        names.push_back(std::to_string(counts[k]));
    for (std::size_t k = 0; k < clouds.size(); ++k) {
        TParticleCloud* cloud = clouds[k].get();
        variants.push_back({names[k].c_str(), [&view, cloud, paint] {
            cloud->Advance(kStepsPerTick);
            ShowCloud(view, cloud);
            paint();
        }, {}});
    }
    std::vector<Variant> advances, paints;
    for (std::size_t k = 0; k < clouds.size(); ++k) {
        TParticleCloud* cloud = clouds[k].get();
        advances.push_back({names[k].c_str(), [cloud] { cloud->Advance(kStepsPerTick); }, {}});
        paints.push_back({names[k].c_str(), [&view, cloud, paint] { ShowCloud(view, cloud); paint(); }, {}});
    }
    const std::string loadBefore = LoadAverage();
    constexpr int kRounds = 9;
    for (int round = 0; round < kRounds; ++round) {
        RunInterleaved(variants, 1);
        RunInterleaved(advances, 1);
        RunInterleaved(paints, 1);
    }
    std::printf("load average %s before, %s after the timed rounds (2 cores, the cloud on all of them)\n",
                loadBefore.c_str(), LoadAverage().c_str());
    std::printf("frame at 1008x710 (axes + 100000-point coloured curve), median of %d; tick = advance %d steps + paint:\n",
                kRounds, kStepsPerTick);
    const double curveMs = variants[0].Median() * 1000;
    std::printf("  %-18s %9.2f ms\n", "curve alone", curveMs);
    for (std::size_t k = 0; k < clouds.size(); ++k) {
        const double tick = variants[k + 1].Median() * 1000;
        std::printf("  %-9s particles %9.2f ms  (advance %8.2f ms, paint %8.2f ms)  tick/curve %6.2f  30 ms interval: %s\n",
                    names[k].c_str(), tick, advances[k].Median() * 1000, paints[k].Median() * 1000, tick / curveMs,
                    tick <= 30 ? "kept" : "missed");
    }
    return 0;
}
