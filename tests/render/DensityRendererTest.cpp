// Density histograms: accumulation against a plain loop of our own, the
// camera against the perspective's definition, bilinear splatting at the
// picture's edges, the threads' queues against the histogram's own adds, the
// same bins and speed sums whatever the threads, cancel and progress.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

#include "render/DensityRenderer.h"
#include "render/DensitySplatQueue.h"

namespace {

TResolvedSystem Resolve(const std::string& equations, TIntegrator method, TNuR step, TState start)
{
    TTrajectoryRequest request;
    request.Equations = equations;
    request.Integrator = method;
    request.Step = step;
    request.InitialPoint = start;
    return ResolveSystem(request);
}

std::uint64_t Total(const TDensityHistogram& histogram)
{
    return std::accumulate(histogram.Bins().begin(), histogram.Bins().end(), std::uint64_t{0});
}

TEST(DensityRenderer, AccumulatesACircleAsAPlainBilinearLoopDoes)
{
    // x' = −y, y' = x from (1, 0, 0): the unit circle, (cos t, sin t) at t = k·h.
    const TResolvedSystem circle = Resolve("dx = -y; dy = x; dz = 0", TIntegrator::RungeKutta4, 0.01L, {1, 0, 0});
    TDensitySettings settings;
    settings.Points = 3000;
    settings.UnitPoints = 3000;
    settings.Transient = 0;
    settings.CloudRadius = 0;
    settings.Threads = 1;
    // x and y scaled by 0.8 into the clip square, z dropped.
    TDensityCamera camera;
    camera.ClipFromWorld = {0.8, 0, 0, 0, 0, 0.8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    constexpr int W = 40, H = 30;
    TDensityHistogram histogram(W, H);
    const TDensityRun run = AccumulateDensity(circle, settings, camera, histogram, {});
    EXPECT_EQ(run.Integrated, 3000);
    EXPECT_EQ(run.Accumulated, 3000);
    EXPECT_EQ(Total(histogram), 3000 * kDensityPointWeight);

    // The same points splatted with real weights, and how many points touch each pixel.
    std::vector<double> expected(W * H, 0);
    std::vector<int> touches(W * H, 0);
    for (int k = 1; k <= 3000; ++k) {
        const double t = 0.01 * k;
        const double px = (0.8 * std::cos(t) + 1) / 2 * W - 0.5, py = (1 - 0.8 * std::sin(t)) / 2 * H - 0.5;
        const int x = static_cast<int>(std::floor(px)), y = static_cast<int>(std::floor(py));
        const double ax = px - x, ay = py - y;
        const double w[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
        for (int c = 0; c < 4; ++c) {
            const int i = (y + c / 2) * W + x + c % 2;
            expected[i] += w[c];
            touches[i] += 1;
        }
    }
    int lit = 0;
    for (int i = 0; i < W * H; ++i) {
        SCOPED_TRACE("pixel " + std::to_string(i % W) + "," + std::to_string(i / W));
        const double got = static_cast<double>(histogram.Bins()[i]) / kDensityPointWeight;
        // Each weight is rounded to 1/256 along each axis.
        EXPECT_NEAR(got, expected[i], touches[i] / 256.0 + 1e-9);
        lit += expected[i] > 1 ? 1 : 0;
    }
    EXPECT_GT(lit, 50);
}

TEST(DensityRenderer, PerspectiveCameraPlacesPointsAsTheFieldOfViewSays)
{
    // Eye 10 before the origin on −y, looking at it with z up, a picture twice as wide as high.
    constexpr int W = 200, H = 100;
    const double t = std::tan(22.5 * std::numbers::pi / 180);  // half the 45° field of view
    struct TCase {
        const char* Name;
        double PushBack;
        std::array<double, 3> Point;
        bool Shown;
        double Px, Py;
    };
    const TCase cases[] = {
        {"the look-at point in the middle", 0, {0, 0, 0}, true, 100, 50},
        {"up by the half field at depth 10 on the top edge", 0, {0, 0, 10 * t}, true, 100, 0},
        {"down half of that", 0, {0, 0, -5 * t}, true, 100, 75},
        {"right on the right edge (x is to the right)", 0, {20 * t, 0, 0}, true, 200, 50},
        {"the push moves the point deeper", 5, {0, 0, 15 * t}, true, 100, 0},
        {"behind the eye", 0, {0, -20, 0}, false, 0, 0},
        {"nearer than the near plane", 0, {0, -9.5, 0}, false, 0, 0},
        {"beyond the far plane", 0, {0, 495, 0}, false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDensityCamera camera = PerspectiveLookAt({{0, -10, 0}, {0, 0, 0}, {0, 0, 1}, c.PushBack}, 2.0);
        double px = -1, py = -1;
        ASSERT_EQ(TDensityHistogram::Project(camera, W, H, c.Point.data(), px, py), c.Shown);
        if (c.Shown) {
            EXPECT_NEAR(px, c.Px, 1e-9);
            EXPECT_NEAR(py, c.Py, 1e-9);
        }
    }
}

TEST(DensityRenderer, SplatsBilinearlyAndDropsWhatFallsOutside)
{
    struct TCase {
        const char* Name;
        double Px, Py;
        bool Landed;
        std::vector<std::pair<int, std::uint64_t>> Bins;  // index y·W + x, weight
    };
    constexpr int W = 8;
    const TCase cases[] = {
        {"on a pixel centre: all in that pixel", 3.5, 2.5, true, {{2 * W + 3, 65536}}},
        {"on a pixel corner: a quarter in each", 3, 2, true, {{W + 2, 16384}, {W + 3, 16384}, {2 * W + 2, 16384}, {2 * W + 3, 16384}}},
        {"a quarter pixel right of a centre", 3.75, 2.5, true, {{2 * W + 3, 49152}, {2 * W + 4, 16384}}},
        {"half outside the left edge: only the inside half", 0, 2.5, true, {{2 * W, 32768}}},
        {"a quarter inside the bottom-right corner", 8, 6, true, {{5 * W + 7, 16384}}},
        {"wholly outside", -0.6, 2.5, false, {}},
        {"not a number", std::nan(""), 2.5, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDensityHistogram histogram(W, 6);
        EXPECT_EQ(histogram.Splat(c.Px, c.Py), c.Landed);
        std::vector<std::uint64_t> expected(W * 6, 0);
        for (const auto& [index, weight] : c.Bins)
            expected[index] = weight;
        EXPECT_EQ(histogram.Bins(), expected);
    }
}

TDensityCamera LorenzCamera(int W, int H)
{
    return PerspectiveLookAt({{50, -60, 40}, {0, 0, 25}, {0, 0, 1}, 0}, static_cast<double>(W) / H);
}

TEST(DensityRenderer, SameBinsWhateverTheThreadsAndADifferentSeedChangesThem)
{
    // One thread adds into the bins itself, several through their queues: the
    // same bins prove that no queued splat was lost or added twice.
    const TResolvedSystem lorenz = ResolveSystem(TTrajectoryRequest{});
    struct TCase {
        const char* Name;
        int W, H;
        std::int64_t Points, UnitPoints;
        std::array<double, 3> Eye;
        bool Cut;  // a good part of the points falls outside
    };
    const TCase cases[] = {
        {"bands of one row: every footprint crosses a band", 64, 48, 40'000, 5'000, {50, -60, 40}, false},
        {"bands of eight rows, each queue filled many times", 400, 300, 600'000, 50'000, {50, -60, 40}, false},
        {"the attractor cut by the picture's edges", 120, 200, 200'000, 30'000, {20, -25, 30}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDensityCamera camera = PerspectiveLookAt({c.Eye, {0, 0, 25}, {0, 0, 1}, 0}, double(c.W) / c.H);
        const auto bins = [&](int threads, std::uint64_t seed, bool speeds = false) {
            TDensitySettings s;
            s.Points = c.Points;
            s.UnitPoints = c.UnitPoints;
            s.Transient = 2;
            s.Threads = threads;
            s.Seed = seed;
            TDensityHistogram histogram(c.W, c.H, speeds ? std::optional(TSpeedRange{0, 500}) : std::nullopt);
            const TDensityRun run = AccumulateDensity(lorenz, s, camera, histogram, {});
            EXPECT_EQ(run.Integrated, c.Points);
            if (c.Cut) {
                EXPECT_GT(run.Accumulated, c.Points / 4);
                EXPECT_LT(run.Accumulated, c.Points * 9 / 10);
            } else {
                EXPECT_GT(run.Accumulated, c.Points * 97 / 100);
            }
            std::vector<std::uint64_t> all = histogram.Bins();
            all.insert(all.end(), histogram.SpeedSums().begin(), histogram.SpeedSums().end());
            return all;
        };
        const std::vector<std::uint64_t> one = bins(1, 7);
        EXPECT_EQ(bins(2, 7), one);
        EXPECT_EQ(bins(3, 7), one);
        EXPECT_NE(bins(2, 8), one);
        // The speed sums too; the bins are the same as without them.
        const std::vector<std::uint64_t> withSpeeds = bins(1, 7, true);
        EXPECT_TRUE(std::equal(one.begin(), one.end(), withSpeeds.begin()));
        EXPECT_EQ(bins(2, 7, true), withSpeeds);
        EXPECT_EQ(bins(3, 7, true), withSpeeds);
    }
}

TEST(DensitySplatQueue, AddsWhatTheHistogramAddsOnceWhateverTheFlushes)
{
    // 37 × 200: bands of four rows; points over the whole picture, its edges,
    // beyond them and on the bands' seams, from two queues in turn.
    constexpr int W = 37, H = 200;
    std::uint64_t state = 12345;
    const auto uniform = [&](double low, double high) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return low + (high - low) * static_cast<double>(state >> 11) * 0x1p-53;
    };
    struct TPoint {
        double Px, Py;
        std::uint32_t SpeedLevel;
    };
    std::vector<TPoint> points;
    for (int k = 0; k < 100'000; ++k)
        points.push_back({uniform(-1.5, W + 1.5), uniform(-1.5, H + 1.5), static_cast<std::uint32_t>(uniform(0, 1024))});
    for (int seam = 4; seam < H; seam += 4)
        points.push_back({uniform(0, W), static_cast<double>(seam), kSpeedLevels});
    for (const bool speeds : {false, true}) {
        SCOPED_TRACE(speeds ? "with speed sums" : "density alone");
        const std::optional<TSpeedRange> scale = speeds ? std::optional<TSpeedRange>(TSpeedRange{0, 1}) : std::nullopt;
        TDensityHistogram direct(W, H, scale), queued(W, H, scale);
        TDensityBands bands(queued);
        TSplatQueue first(bands), second(bands);
        int landed = 0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const TPoint& p = points[k];
            TSplatQueue& queue = k % 2 ? first : second;
            const bool was = speeds ? direct.Splat(p.Px, p.Py, p.SpeedLevel) : direct.Splat(p.Px, p.Py);
            EXPECT_EQ(speeds ? queue.Splat(p.Px, p.Py, p.SpeedLevel) : queue.Splat(p.Px, p.Py), was);
            landed += was ? 1 : 0;
        }
        EXPECT_GT(landed, 90'000);
        first.Flush();
        second.Flush();
        EXPECT_EQ(queued.Bins(), direct.Bins());
        EXPECT_EQ(queued.SpeedSums(), direct.SpeedSums());
        EXPECT_EQ(queued.SpeedSums().size(), speeds ? queued.Bins().size() : 0u);
        first.Flush();  // nothing left to add
        EXPECT_EQ(queued.Bins(), direct.Bins());
    }
}

TEST(DensityRenderer, SpeedSumsCarryEachPointsSpeedLevelWithItsWeights)
{
    // The circle x' = −y, y' = x at radius 1 has speed 1 everywhere: on a
    // scale 0 … 4 every point is at level round(1023 / 4) = 256, so each lit
    // pixel's sum is 256 times its bin, on one thread or three.
    const TResolvedSystem circle = Resolve("dx = -y; dy = x; dz = 0", TIntegrator::RungeKutta4, 0.01L, {1, 0, 0});
    // Typed equations: each thread needs its own parser, or the threads
    // overwrite each other's state and both the bins and the sums go wrong.
    TDensityCamera camera;
    camera.ClipFromWorld = {0.8, 0, 0, 0, 0, 0.8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::vector<std::uint64_t> oneThread;
    for (const int threads : {1, 2, 3}) {
        SCOPED_TRACE(threads);
        TDensitySettings settings;
        settings.Points = 30'000;
        settings.UnitPoints = 1'000;
        settings.Transient = 0;
        settings.CloudRadius = 0;
        settings.Threads = threads;
        TDensityHistogram histogram(200, 150, TSpeedRange{0, 4});
        AccumulateDensity(circle, settings, camera, histogram, {});
        int lit = 0;
        for (std::size_t i = 0; i < histogram.Bins().size(); ++i) {
            EXPECT_EQ(histogram.SpeedSums()[i], 256 * histogram.Bins()[i]);
            lit += histogram.Bins()[i] > 0 ? 1 : 0;
        }
        EXPECT_GT(lit, 500);
        if (threads == 1)
            oneThread = histogram.Bins();
        EXPECT_EQ(histogram.Bins(), oneThread);
    }
    // Its speed scale, from the curve's own range: 1 … 1.
    const TSpeedRange scale = DensitySpeedScale(circle);
    EXPECT_NEAR(static_cast<double>(scale.AtBlue), 1, 1e-6);
    EXPECT_NEAR(static_cast<double>(scale.AtRed), 1, 1e-6);
    const TSpeedRange lorenz = DensitySpeedScale(ResolveSystem(TTrajectoryRequest{}));
    EXPECT_EQ(lorenz.AtBlue, 0);
    EXPECT_EQ(lorenz.AtRed, 500);
}

TEST(DensityRenderer, SpeedLevelsSpanTheScaleAndClampBeyondIt)
{
    const TSpeedLeveller leveller(TSpeedRange{100, 600});
    struct TCase {
        double Speed;
        std::uint32_t Level;
    };
    for (const TCase c : {TCase{100, 0}, TCase{600, 1023}, TCase{351, 514}, TCase{150, 102}, TCase{50, 0},
                          TCase{1e9, 1023}, TCase{std::nan(""), 1023}}) {
        SCOPED_TRACE(c.Speed);
        EXPECT_EQ(leveller.Level(c.Speed), c.Level);
    }
    // A scale of one speed puts every speed at the blue end, as the curve does.
    EXPECT_EQ(TSpeedLeveller(TSpeedRange{3, 3}).Level(7), 0u);
}

TEST(DensityRenderer, UnitsStartInTheCloudAroundTheInitialPoint)
{
    const TState initial{1, 2, 3};
    double farthest = 0;
    for (std::int64_t u = 0; u < 200; ++u) {
        const TState start = DensityUnitStart(initial, 0.5L, 42, u);
        const double d = std::hypot(static_cast<double>(start[0] - 1), static_cast<double>(start[1] - 2),
                                    static_cast<double>(start[2] - 3));
        EXPECT_LE(d, 0.5);
        farthest = std::max(farthest, d);
        if (u > 0) {
            EXPECT_NE(start, DensityUnitStart(initial, 0.5L, 42, u - 1));
        }
    }
    // Uniform in the ball: 200 draws all inside 0.4 would happen with probability 0.512^200.
    EXPECT_GT(farthest, 0.4);
    EXPECT_EQ(DensityUnitStart(initial, 0.5L, 42, 17), DensityUnitStart(initial, 0.5L, 42, 17));
}

TEST(DensityRenderer, ProgressReachesTheTotalAndCancelStopsTheRun)
{
    const TResolvedSystem lorenz = ResolveSystem(TTrajectoryRequest{});
    TDensitySettings settings;
    settings.Points = 20'000;
    settings.UnitPoints = 5'000;
    settings.Transient = 0;
    settings.Threads = 2;
    std::vector<std::int64_t> reported;
    TDensityHistogram histogram(32, 32);
    AccumulateDensity(lorenz, settings, LorenzCamera(32, 32), histogram,
                      {nullptr, [&](std::int64_t done, std::int64_t total) {
                           EXPECT_EQ(total, 20'000);
                           reported.push_back(done);
                       }});
    EXPECT_EQ(reported, (std::vector<std::int64_t>{5'000, 10'000, 15'000, 20'000}));

    std::atomic<bool> cancel{true};
    histogram.Clear();
    const TDensityRun run = AccumulateDensity(lorenz, settings, LorenzCamera(32, 32), histogram, {&cancel, {}});
    EXPECT_TRUE(run.Cancelled);
    EXPECT_EQ(run.Integrated, 0);
    EXPECT_EQ(Total(histogram), 0u);
}

TEST(DensityRenderer, AUnitThatBlowsUpEndsThere)
{
    // x' = x² from x = 1 leaves every bound at t = 1, after some 100 steps of 0.01.
    const TResolvedSystem blowUp = Resolve("dx = x*x; dy = 0; dz = 0", TIntegrator::RungeKutta4, 0.01L, {1, 0, 0});
    TDensitySettings settings;
    settings.Points = 1000;
    settings.Transient = 0;
    settings.CloudRadius = 0;
    TDensityCamera camera;  // x and y over 100, z dropped
    camera.ClipFromWorld = {0.01, 0, 0, 0, 0, 0.01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    TDensityHistogram histogram(16, 16);
    const TDensityRun run = AccumulateDensity(blowUp, settings, camera, histogram, {});
    EXPECT_EQ(run.EscapedUnits, 1);
    EXPECT_GT(run.Accumulated, 10);
    EXPECT_LT(run.Accumulated, 110);
}

}  // namespace
