// Density accumulation against its floors, Lorenz (forward Euler at 0.001 in
// 80 bits, as the program draws it) into a 1920 × 1080 histogram:
//  - one thread against a plain loop doing the same integration, projection
//    and bilinear integer splatting with ordinary adds into its own bins
//    (target: at least 0.7 of its points per second);
//  - two threads against one (target at least 1.8x as fast), the threads
//    adding through their queues, one thread straight into the bins; beside
//    it what the machine gives two threads on work that shares nothing (the
//    plain loop's two halves, each into bins of its own), and the processor
//    time of both (the second thread's extra work, if any);
//  - colouring by speed (the speed sums beside the bins) against density alone, on two threads;
//  - 10^8 points on every core, with the time.
// Settings go to a folder of the benchmark's own; nothing is read from the user's.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <thread>
#include <vector>

#include "BenchTiming.h"
#include "common/FloatingPoint.h"
#include "render/DensityRenderer.h"

namespace {

constexpr int W = 1920, H = 1080;
constexpr std::int64_t kPoints = 8 << 20;  // eight of the renderer's units
constexpr TNuR kStep = 0.001L;

// One trajectory: the renderer's transient of 20 time units once, then the
// points, each projected and spread over four bins with weights in 1/256².
std::uint64_t PlainLoop(const TDensityCamera& camera, std::vector<std::uint64_t>& bins, std::int64_t points = kPoints)
{
    const TNuR sigma = 10, rho = 28, beta = 8.0L / 3;
    TNuR x = 1, y = 1, z = 1;
    const auto transient = static_cast<std::int64_t>(std::ceil(static_cast<double>(20 / kStep)));
    const auto& m = camera.ClipFromWorld;
    std::uint64_t landed = 0;
    for (std::int64_t n = 0; n < transient + points; ++n) {
        const TNuR dx = (y - x) * sigma, dy = (rho - z) * x - y, dz = x * y - beta * z;
        x = x + dx * kStep;
        y = y + dy * kStep;
        z = z + dz * kStep;
        if (n < transient)
            continue;
        const double p[3] = {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
        const double cx = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3];
        const double cy = m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7];
        const double cz = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11];
        const double cw = m[12] * p[0] + m[13] * p[1] + m[14] * p[2] + m[15];
        if (!(cw > 0) || cz < -cw || cz > cw)
            continue;
        const double fx = (cx / cw + 1) * 0.5 * W - 0.5, fy = (1 - cy / cw) * 0.5 * H - 0.5;
        if (!(fx >= 0 && fy >= 0 && fx < W - 1 && fy < H - 1))
            continue;
        const auto x0 = static_cast<std::size_t>(fx), y0 = static_cast<std::size_t>(fy);
        const auto qx = static_cast<std::uint64_t>(std::lround((fx - static_cast<double>(x0)) * 256));
        const auto qy = static_cast<std::uint64_t>(std::lround((fy - static_cast<double>(y0)) * 256));
        std::uint64_t* b = &bins[y0 * W + x0];
        b[0] += (256 - qx) * (256 - qy);
        b[1] += qx * (256 - qy);
        b[W] += (256 - qx) * qy;
        b[W + 1] += qx * qy;
        ++landed;
    }
    return landed;
}

// The machine's own ceiling for two threads: the plain loop split in two
// halves, each thread into bins of its own (nothing shared, no locks).
void PlainLoopOnTwoThreads(const TDensityCamera& camera, std::vector<std::uint64_t>& first,
                           std::vector<std::uint64_t>& second)
{
    std::thread other([&] { PlainLoop(camera, second, kPoints / 2); });
    PlainLoop(camera, first, kPoints / 2);
    other.join();
}

}  // namespace

int main()
{
    setenv("XDG_CONFIG_HOME", "/tmp/vortiq-bench-config", 1);
    SetFloatingPointEnvironment();
    const TResolvedSystem lorenz = ResolveSystem(TTrajectoryRequest{});
    // A camera 150 before the attractor's middle (0, 0, 25), pushed back by
    // 50 as the view pushes its box: the attractor fills a third of the picture.
    const TDensityCamera camera = PerspectiveLookAt({{0, -150, 25}, {0, 0, 25}, {0, 0, 1}, 50}, double(W) / H);

    std::vector<std::uint64_t> plainBins(std::size_t(W) * H), firstHalf(plainBins.size()), secondHalf(plainBins.size());
    TDensityHistogram one(W, H), two(W, H), withSpeeds(W, H, DensitySpeedScale(lorenz));
    TDensitySettings settings;
    settings.Points = kPoints;
    settings.Threads = 1;
    TDensitySettings twoThreads = settings;
    twoThreads.Threads = 2;
    std::uint64_t plainLanded = 0;
    TDensityRun oneRun, twoRun;
    std::clock_t plainOneCpu = 0, plainTwoCpu = 0, oneCpu = 0, twoCpu = 0, speedCpu = 0;
    std::vector<Variant> variants = {
        {"plain loop, 1 thread", [&] { AddProcessorTime(plainOneCpu, [&] { plainLanded = PlainLoop(camera, plainBins); }); }, {}},
        {"plain loop, 2 threads",
         [&] { AddProcessorTime(plainTwoCpu, [&] { PlainLoopOnTwoThreads(camera, firstHalf, secondHalf); }); }, {}},
        {"density, 1 thread", [&] { AddProcessorTime(oneCpu, [&] { oneRun = AccumulateDensity(lorenz, settings, camera, one, {}); }); }, {}},
        {"density, 2 threads", [&] { AddProcessorTime(twoCpu, [&] { twoRun = AccumulateDensity(lorenz, twoThreads, camera, two, {}); }); }, {}},
        {"by speed, 2 threads", [&] { AddProcessorTime(speedCpu, [&] { AccumulateDensity(lorenz, twoThreads, camera, withSpeeds, {}); }); }, {}},
    };
    RunInterleaved(variants, 11);
    if (one.Bins() != two.Bins()) {
        std::printf("FAIL: 1 and 2 threads accumulated different histograms\n");
        return 1;
    }
    for (const Variant& v : variants)
        std::printf("%-22s %8.1f ms  %6.1f M points/s\n", v.Name, v.Median() * 1e3, kPoints / v.Median() / 1e6);
    std::printf("points in the picture: plain loop %llu, density %lld of %lld\n",
                static_cast<unsigned long long>(plainLanded), static_cast<long long>(oneRun.Accumulated),
                static_cast<long long>(kPoints));
    std::printf("density (1 thread) / plain loop, points per second per core: %.2f (target at least 0.7)\n",
                variants[0].Median() / variants[2].Median());
    std::printf("2 threads against 1: %.2fx as fast (target at least 1.8x); the plain loop split over 2 threads "
                "with bins of their own: %.2fx (what this machine gives two threads)\n",
                variants[2].Median() / variants[3].Median(), variants[0].Median() / variants[1].Median());
    std::printf("processor time, 2 threads against 1: %.2fx (1x: no work added by splitting); the plain loop's: %.2fx\n",
                static_cast<double>(twoCpu) / static_cast<double>(oneCpu),
                static_cast<double>(plainTwoCpu) / static_cast<double>(plainOneCpu));
    std::printf("coloured by speed against density alone, 2 threads: %.2fx the time, %.2fx the processor time\n",
                variants[4].Median() / variants[3].Median(), static_cast<double>(speedCpu) / static_cast<double>(twoCpu));

    TDensitySettings large;
    large.Points = 100'000'000;
    TDensityHistogram picture(W, H);
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    const TDensityRun run = AccumulateDensity(lorenz, large, camera, picture, {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("1e8 Lorenz points into %dx%d on every core: %.2f s (%.1f s of processor time, %.1f M points/s; "
                "%lld in the picture)\n",
                W, H, seconds, cpu, 1e8 / seconds / 1e6, static_cast<long long>(run.Accumulated));
    return 0;
}
