#include "render/DensityRenderer.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>

#include "render/DensitySplatQueue.h"
#include "simulation/CustomSystem.h"
#include "simulation/Integrators.h"
#include "simulation/LorenzSystem.h"

namespace {

using TVec = std::array<double, 3>;

TVec Minus(const TVec& a, const TVec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const TVec& a, const TVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
TVec Cross(const TVec& a, const TVec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
TVec Unit(const TVec& a)
{
    const double length = std::sqrt(Dot(a, a));
    return length > 0 ? TVec{a[0] / length, a[1] / length, a[2] / length} : a;
}

using TMatrix = std::array<double, 16>;

TMatrix Times(const TMatrix& a, const TMatrix& b)
{
    TMatrix c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                c[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return c;
}

// SplitMix64 (Steele, Lea & Flood, "Fast splittable pseudorandom number
// generators", OOPSLA 2014): a small generator whose output is fixed by its
// definition, on every platform and library.
struct TSplitMix64 {
    std::uint64_t State;
    std::uint64_t Next()
    {
        std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [−1, 1) with 53 random bits.
    double Symmetric() { return static_cast<double>(Next() >> 11) * 0x1p-52 - 1; }
};

bool Escaped(const TState& s)
{
    constexpr TNuR kEscape = 1e15L;
    for (const TNuR c : s)
        if (!(std::fabs(c) <= kEscape))
            return true;
    return false;
}

// Grid steps taken at once: 64 (7 KB) stay in the first-level cache between
// the integrator writing them and the splatting reading them.
constexpr std::size_t kBatch = 64;

struct TUnitResult {
    std::int64_t Accumulated = 0;
    bool Escaped = false;
    bool Cancelled = false;
};

// Splatter: the histogram itself for its only writer, or a thread's TSplatQueue.
// With a leveller, each point's speed goes with it.
template <typename Splatter>
TUnitResult RunUnit(const TResolvedSystem& system, const TState& start, std::int64_t transientSteps,
                    std::int64_t points, const TDensityCamera& camera, int width, int height, Splatter& splatter,
                    const TSpeedLeveller* leveller, const std::atomic<bool>* cancel)
{
    TUnitResult result;
    TIntegration walk(*system.Function, system.Integration, start);
    std::array<TGridStep, kBatch> batch;
    std::array<std::array<double, 2>, kBatch> pixels;
    std::array<std::uint32_t, kBatch> speedLevels;
    for (std::int64_t done = 0; done < transientSteps;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.Cancelled = true;
            return result;
        }
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(kBatch, transientSteps - done));
        walk.Advance(batch.data(), count);
        if (Escaped(batch[count - 1].State)) {
            result.Escaped = true;
            return result;
        }
        done += static_cast<std::int64_t>(count);
    }
    for (std::int64_t done = 0; done < points;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.Cancelled = true;
            return result;
        }
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(kBatch, points - done));
        walk.Advance(batch.data(), count);
        // A blown-up run ends in NaN or far out: testing the batch's last
        // state spares a test per point; then the first escaped point ends it.
        std::size_t usable = count;
        if (Escaped(batch[count - 1].State)) {
            usable = 0;
            while (!Escaped(batch[usable].State))
                ++usable;
            result.Escaped = true;
        }
        // Projected first, splatted after: the splatting's rare calls (a full
        // queue, an edge) then sit in a loop without the 80-bit states, which
        // a call would push out of the registers.
        std::size_t shown = 0;
        for (std::size_t k = 0; k < usable; ++k) {
            const TState& s = batch[k].State;
            const double p[3] = {static_cast<double>(s[0]), static_cast<double>(s[1]), static_cast<double>(s[2])};
            if (!TDensityHistogram::Project(camera, width, height, p, pixels[shown][0], pixels[shown][1]))
                continue;
            if (leveller) {
                // The speed the curve colours this point with: |f| where the
                // step that reached it began (in double: the level is coarser).
                const TState& d = batch[k].StartDerivative;
                const double dx = static_cast<double>(d[0]), dy = static_cast<double>(d[1]),
                             dz = static_cast<double>(d[2]);
                speedLevels[shown] = leveller->Level(std::sqrt(dx * dx + dy * dy + dz * dz));
            }
            ++shown;
        }
        for (std::size_t k = 0; k < shown; ++k)
            if (leveller ? splatter.Splat(pixels[k][0], pixels[k][1], speedLevels[k])
                         : splatter.Splat(pixels[k][0], pixels[k][1]))
                ++result.Accumulated;
        if (result.Escaped)
            return result;
        done += static_cast<std::int64_t>(count);
    }
    return result;
}

// Typed equations are evaluated by parsers that write the state into
// variables of their own, so one such system cannot serve two threads at
// once: each thread gets its own, compiled from the same text. The built-in
// systems hold no state and are shared.
std::vector<TResolvedSystem> SystemPerThread(const TResolvedSystem& system, int threads)
{
    std::vector<TResolvedSystem> systems(static_cast<std::size_t>(threads), system);
    if (system.Descriptor.Kind != TSystemKind::Typed)
        return systems;
    std::vector<std::pair<std::string, TNuR>> parameters;
    for (const TSystemParameter& p : system.Descriptor.Parameters)
        parameters.emplace_back(p.Name, p.Value);
    for (std::size_t t = 1; t < systems.size(); ++t)
        systems[t].Function = std::make_shared<TCustomSystem>(system.Descriptor.TypedEquations, parameters);
    return systems;
}

}  // namespace

TDensityCamera PerspectiveLookAt(const TLookAt& view, double aspect, double fovYDegrees, double nearPlane,
                                 double farPlane)
{
    // gluLookAt: f = (Centre − Eye)/|…|, s = f × Up normalised, u = s × f; the
    // rows s, u, −f turn the world after a move by −Eye.
    const TVec f = Unit(Minus(view.Centre, view.Eye));
    const TVec s = Unit(Cross(f, view.Up));
    const TVec u = Cross(s, f);
    const TMatrix lookAt{s[0],  s[1],  s[2],  -Dot(s, view.Eye),  //
                         u[0],  u[1],  u[2],  -Dot(u, view.Eye),  //
                         -f[0], -f[1], -f[2], Dot(f, view.Eye),   //
                         0,     0,     0,     1};
    const TMatrix push{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -view.PushBack, 0, 0, 0, 1};
    // gluPerspective: c = cot(fovY/2), x scaled by c/aspect, y by c, and z
    // mapped so that −near → −1 and −far → +1.
    const double c = 1 / std::tan(fovYDegrees / 2 * std::numbers::pi / 180);
    const TMatrix projection{c / aspect, 0, 0, 0,  //
                             0, c, 0, 0,           //
                             0, 0, (farPlane + nearPlane) / (nearPlane - farPlane),
                             2 * farPlane * nearPlane / (nearPlane - farPlane),  //
                             0, 0, -1, 0};
    return {Times(projection, Times(push, lookAt))};
}

TSpeedRange DensitySpeedScale(const TResolvedSystem& system)
{
    if (system.Descriptor.SpeedScale == TSpeedScale::Fixed)
        return {0, Lorenz::kSpeedForRed};
    return ComputeTrajectory(system, system.InitialPoint, kSpeedScaleSteps, true, false).SpeedRange;
}

TSpeedLeveller::TSpeedLeveller(const TSpeedRange& scale)
    : m_atBlue(static_cast<double>(scale.AtBlue)),
      // A scale of one speed: every speed at the blue end, as the curve colours it.
      m_levelsPerSpeed(scale.AtRed > scale.AtBlue ? kSpeedLevels / static_cast<double>(scale.AtRed - scale.AtBlue)
                                                  : 0)
{
}

TDensityHistogram::TDensityHistogram(int width, int height, std::optional<TSpeedRange> speedScale)
    : m_width(width),
      m_height(height),
      m_bins(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0),
      m_speedScale(speedScale)
{
    if (m_speedScale)
        m_speedSums.assign(m_bins.size(), 0);
}

void TDensityHistogram::Clear()
{
    std::fill(m_bins.begin(), m_bins.end(), 0);
    std::fill(m_speedSums.begin(), m_speedSums.end(), 0);
}

bool TDensityHistogram::Project(const TDensityCamera& camera, int width, int height, const double point[3],
                                double& px, double& py)
{
    const auto& m = camera.ClipFromWorld;
    const double x = m[0] * point[0] + m[1] * point[1] + m[2] * point[2] + m[3];
    const double y = m[4] * point[0] + m[5] * point[1] + m[6] * point[2] + m[7];
    const double z = m[8] * point[0] + m[9] * point[1] + m[10] * point[2] + m[11];
    const double w = m[12] * point[0] + m[13] * point[1] + m[14] * point[2] + m[15];
    if (!(w > 0) || z < -w || z > w)
        return false;
    // NDC −1 … 1 spans the picture's edges; rows count downwards.
    px = (x / w + 1) * 0.5 * width;
    py = (1 - y / w) * 0.5 * height;
    return true;
}


TState DensityUnitStart(const TState& initial, TNuR radius, std::uint64_t seed, std::int64_t unit)
{
    // Each unit its own stream: the seed and the unit index mixed through
    // one step of the generator, then uniform points of the cube until one
    // falls inside the ball.
    TSplitMix64 mixer{seed};
    TSplitMix64 generator{mixer.Next() ^ (static_cast<std::uint64_t>(unit) * 0xD1B54A32D192ED03ull)};
    double d[3];
    do {
        for (double& c : d)
            c = generator.Symmetric();
    } while (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 1);
    return {initial[0] + radius * d[0], initial[1] + radius * d[1], initial[2] + radius * d[2]};
}

TDensityRun AccumulateDensity(const TResolvedSystem& system, const TDensitySettings& settings,
                              const TDensityCamera& camera, TDensityHistogram& histogram,
                              const TDensityControl& control)
{
    TDensityRun run;
    if (settings.Points <= 0)
        return run;
    const std::int64_t unitPoints = std::max<std::int64_t>(1, settings.UnitPoints);
    const std::int64_t units = (settings.Points + unitPoints - 1) / unitPoints;
    const TNuR step = system.Integration.Step;
    const auto transientSteps =
        settings.Transient > 0 ? static_cast<std::int64_t>(std::ceil(settings.Transient / step)) : std::int64_t{0};
    const int threads = settings.Threads > 0 ? settings.Threads : omp_get_num_procs();

    // Several threads share the bins through queues of their own; a picture
    // too large for the queues' indices (2³² pixels, a 32 GB histogram) is
    // filled by one thread.
    const bool shared = threads > 1 && TDensityBands::Fits(histogram);
    std::optional<TDensityBands> bands;
    std::vector<std::unique_ptr<TSplatQueue>> queues;
    if (shared) {
        bands.emplace(histogram);
        for (int t = 0; t < threads; ++t)
            queues.push_back(std::make_unique<TSplatQueue>(*bands));
    }

    const std::vector<TResolvedSystem> systems = SystemPerThread(system, shared ? threads : 1);
    std::optional<TSpeedLeveller> leveller;
    if (histogram.SpeedScale())
        leveller.emplace(*histogram.SpeedScale());

    std::atomic<std::int64_t> accumulated{0}, integrated{0}, escaped{0};
    std::atomic<bool> cancelled{false};
    std::mutex progressLock;
#pragma omp parallel num_threads(shared ? threads : 1)
    {
        const auto thread = static_cast<std::size_t>(omp_get_thread_num());
        TSplatQueue* queue = shared ? queues[thread].get() : nullptr;
        const TResolvedSystem& own = systems[thread];
#pragma omp for schedule(dynamic, 1)
        for (std::int64_t u = 0; u < units; ++u) {
            if (cancelled.load(std::memory_order_relaxed))
                continue;
            const std::int64_t points = std::min(unitPoints, settings.Points - u * unitPoints);
            const TState start = DensityUnitStart(system.InitialPoint, settings.CloudRadius, settings.Seed, u);
            const int W = histogram.Width(), H = histogram.Height();
            const TSpeedLeveller* speeds = leveller ? &*leveller : nullptr;
            const TUnitResult result =
                queue ? RunUnit(own, start, transientSteps, points, camera, W, H, *queue, speeds, control.Cancel)
                      : RunUnit(own, start, transientSteps, points, camera, W, H, histogram, speeds, control.Cancel);
            accumulated += result.Accumulated;
            escaped += result.Escaped ? 1 : 0;
            if (result.Cancelled) {
                cancelled = true;
                continue;
            }
            const std::int64_t done = integrated += points;
            if (control.Progress) {
                const std::lock_guard lock(progressLock);
                control.Progress(done, settings.Points);
            }
        }
        // Also after a cancel: the points queued so far are in the picture.
        if (queue)
            queue->Flush();
    }
    run.Cancelled = cancelled.load();
    run.Integrated = integrated.load();
    run.Accumulated = accumulated.load();
    run.EscapedUnits = escaped.load();
    return run;
}
