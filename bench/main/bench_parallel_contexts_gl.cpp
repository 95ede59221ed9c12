// Whether several OpenGL contexts on several threads render the recording's
// frames faster than one: each thread makes its own surfaceless context and
// renders its share of `frames` frames of the main scene at 512 × 512 (the
// camera turning, the ball moving). Reports the rate and the process's CPU time per
// frame once every context is made and has drawn one frame for 1, 2, ... threads, interleaved, medians. Mesa's
// software renderer starts its own rasteriser threads per context
// (LP_NUM_THREADS sets their number): run it with several values.
//
// Usage: bench_parallel_contexts_gl [frames] [rounds] [max threads]

#include <sys/resource.h>

#include <QGuiApplication>
#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "BenchTiming.h"
#include "common/FloatingPoint.h"
#include "common/Vectors.h"
#include "recording/MainScene.h"
#include "simulation/LorenzSystem.h"
#include "view3d/HeadlessRenderer.h"
#include "view3d/SceneMath.h"

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Makes its context and renders one frame untimed, then waits at the barrier
// and renders its share.
void RenderShare(const TNuSet& points, int first, int step, int frames, std::barrier<>& ready)
{
    TSceneView3D scene = StartScene(TSceneState{});
    scene.OnPointSetRequest = [&points](const std::string&, PNuSet& set) { set = const_cast<PNuSet>(&points); };
    THeadlessRenderer renderer;
    renderer.Render(scene, 512, 512, false);
    ready.arrive_and_wait();
    for (int i = first; i < frames; i += step) {
        scene.Eye = EyeFromAngles(kStartDistance, kStartPolar, kStartAzimuth + i);
        const auto at = points.Vectors[static_cast<std::size_t>(i * 10) % points.Vectors.size()];
        TMainSceneJobs(scene.DrawJobs).Ball().Vector1 = MakeVector3(at[0], at[1], at[2]);
        const QImage picture = renderer.Render(scene, 512, 512, false);
        if (picture.isNull())
            std::abort();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 60;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int most = argc > 3 ? std::atoi(argv[3]) : 2;
    TNuSet points;
    ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &points, true, 10, 28, 8.0L / 3, false);
    std::vector<Variant> variants;
    std::vector<double> cpu(static_cast<std::size_t>(most) + 1);
    // Rendering only: from the barrier to the last frame.
    std::vector<std::vector<double>> seconds(static_cast<std::size_t>(most) + 1);
    static const char* names[] = {"", "1 thread", "2 threads", "3 threads", "4 threads"};
    for (int t = 1; t <= most && t <= 4; ++t)
        variants.push_back({names[t], [&, t] {
                                std::barrier<> ready(t + 1);
                                std::vector<std::thread> threads;
                                for (int k = 0; k < t; ++k)
                                    threads.emplace_back(RenderShare, std::cref(points), k, t, frames, std::ref(ready));
                                ready.arrive_and_wait();
                                const auto start = std::chrono::steady_clock::now();
                                const double before = CpuSeconds();
                                for (auto& thread : threads)
                                    thread.join();
                                cpu[static_cast<std::size_t>(t)] += CpuSeconds() - before;
                                seconds[static_cast<std::size_t>(t)].push_back(
                                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                            },
                            {}});
    RunInterleaved(variants, rounds);
    const char* lp = std::getenv("LP_NUM_THREADS");
    std::printf("%d frames of 512 x 512, LP_NUM_THREADS=%s, %d rounds (medians; rendering only, then with the set-up of the contexts):\n", frames,
                lp ? lp : "(unset)", rounds);
    for (std::size_t i = 0; i < variants.size(); ++i) {
        std::vector<double>& s = seconds[i + 1];
        std::sort(s.begin(), s.end());
        std::printf("  %-10s %6.1f frames/s (%.1f with set-up)  CPU %.1f ms a frame\n", variants[i].Name,
                    frames / s[s.size() / 2], frames / variants[i].Median(), cpu[i + 1] * 1000 / rounds / frames);
    }
    return 0;
}
