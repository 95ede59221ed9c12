#pragma once

// Density renderings: many points of a system's attractor, each projected
// with the view's camera and splatted into a histogram at the picture's
// resolution. The points are never stored: memory is the histogram's.
//
//   TResolvedSystem system = ResolveSystem(request);
//   TDensityHistogram histogram(1920, 1080);
//   TDensitySettings settings;  settings.Points = 100'000'000;
//   const TDensityCamera camera = PerspectiveLookAt({eye, centre, up}, 1920.0 / 1080);
//   TDensityRun run = AccumulateDensity(system, settings, camera, histogram, {});
//   // then ToneMapDensity(histogram, …) makes the picture; a histogram made
//   // with DensitySpeedScale(system) also sums the points' speeds, for a
//   // picture coloured by speed
//
// Contract:
// - The work is cut into units fixed by the settings alone: unit u integrates
//   its own trajectory, from the initial point moved by a random offset in a
//   ball of CloudRadius (drawn from Seed and u), through Transient time steps
//   that are not counted, then UnitPoints points (the last unit the rest).
//   Units are handed to the threads as they come free.
// - Splatting is bilinear with integer weights: a point at pixel position
//   (px, py) (pixel i covers [i, i + 1)) spreads over the four pixels whose
//   centres surround it, with its fractional offsets ax, ay from the upper-left
//   centre rounded to 1/256; the weights (256 − qx)(256 − qy), qx(256 − qy),
//   (256 − qx)qy and qx·qy add up to exactly kDensityPointWeight. Bins are
//   64-bit integers. One thread adds into them directly; several threads
//   queue their splats and add them band by band of rows, each band under a
//   lock of its own (DensitySplatQueue.h). Integer sums do not depend on
//   their order, so the histogram is the same bits whatever the number of
//   threads and the order the units ran and the queues were flushed in.
// - A unit whose trajectory leaves the finite numbers (or goes beyond 1e15
//   from the origin) ends there; its other points are not accumulated.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "render/SplatFootprint.h"
#include "simulation/Trajectory.h"

// The weight one point adds to the histogram: 256 × 256.
inline constexpr std::uint64_t kDensityPointWeight = 65536;

// The camera as a 4 × 4 matrix, row-major, from world (x, y, z, 1) to clip
// coordinates as OpenGL takes them: a point shows when w > 0 and
// −w ≤ x, y, z ≤ w, at NDC (x/w, y/w), +y upwards.
struct TDensityCamera {
    std::array<double, 16> ClipFromWorld{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The view's perspective camera: the projection of gluPerspective(fovY,
// aspect, near, far) times a push of PushBack along −z times gluLookAt(Eye,
// Centre, Up), the product the curve's painter loads.
struct TLookAt {
    std::array<double, 3> Eye{};
    std::array<double, 3> Centre{};
    std::array<double, 3> Up{0, 0, 1};
    double PushBack = 0;
};
TDensityCamera PerspectiveLookAt(const TLookAt& view, double aspect, double fovYDegrees = 45, double nearPlane = 1,
                                 double farPlane = 500);

// How the speeds of the points are kept beside their density, for pictures
// coloured by speed: each point's speed v becomes a level
//   ℓ = round(kSpeedLevels · clamp((v − AtBlue)/(AtRed − AtBlue), 0, 1))
// (a NaN speed ℓ = kSpeedLevels), the hue the curve gives that speed being
// 240 · (1 − ℓ/kSpeedLevels); the levels are summed per pixel with the point's
// weights, as integers, so the sums are the same bits whatever the threads.
// A pixel's mean level is its speed sum over its bin. A point adds at most
// 2^16 · 1023 < 2^26 to a sum: 2^38 points in one pixel before it could wrap,
// above the command line's cap of 10^11 points.
inline constexpr std::uint32_t kSpeedLevels = 1023;

// The scale of a system's speed colours: its fixed one (Lorenz 0 … 500), or
// else the lowest and highest speed of the first kSpeedScaleSteps steps from
// its initial point, the scale a curve of that many steps is coloured on.
inline constexpr std::int64_t kSpeedScaleSteps = 100'000;
TSpeedRange DensitySpeedScale(const TResolvedSystem& system);

// A speed's level on a scale, as above.
class TSpeedLeveller {
public:
    explicit TSpeedLeveller(const TSpeedRange& scale);
    std::uint32_t Level(double speed) const
    {
        const double level = (speed - m_atBlue) * m_levelsPerSpeed + 0.5;
        if (std::isnan(level))
            return kSpeedLevels;
        return static_cast<std::uint32_t>(std::clamp(level, 0.0, static_cast<double>(kSpeedLevels)));
    }

private:
    double m_atBlue, m_levelsPerSpeed;
};

class TDensityHistogram {
public:
    // With a speed scale the histogram also keeps the speed sums (as much
    // memory again); without one it has none. Raises std::bad_alloc when the
    // bins do not fit in memory.
    TDensityHistogram(int width, int height, std::optional<TSpeedRange> speedScale = std::nullopt);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Row-major, row 0 at the top; in units of 1/kDensityPointWeight point.
    const std::vector<std::uint64_t>& Bins() const { return m_bins; }
    std::uint64_t Bin(int x, int y) const { return m_bins[static_cast<std::size_t>(y) * m_width + x]; }
    bool HasSpeeds() const { return m_speedScale.has_value(); }
    const std::optional<TSpeedRange>& SpeedScale() const { return m_speedScale; }
    // The sums of weight × speed level, laid out as the bins; empty without a speed scale.
    const std::vector<std::uint64_t>& SpeedSums() const { return m_speedSums; }
    std::uint64_t SpeedSum(int x, int y) const { return m_speedSums[static_cast<std::size_t>(y) * m_width + x]; }
    void Clear();

    // The pixel position of a world point, false when the camera does not
    // show it (behind the eye, before the near or beyond the far plane).
    static bool Project(const TDensityCamera& camera, int width, int height, const double point[3], double& px,
                        double& py);
    // Adds one point at pixel position (px, py) as the contract says; the
    // parts of its footprint outside the picture are dropped. For the only
    // writer: threads that share a histogram splat through a TSplatQueue.
    // True when any of it landed.
    bool Splat(double px, double py) { return SplatPoint<false>(px, py, 0); }
    // The same, adding the point's speed level to the speed sums (which the
    // histogram must have).
    bool Splat(double px, double py, std::uint32_t speedLevel) { return SplatPoint<true>(px, py, speedLevel); }

    // Bytes the bins of a width × height histogram take, with or without speed sums.
    static std::uint64_t BytesFor(int width, int height, bool withSpeeds = false)
    {
        return std::uint64_t(width) * std::uint64_t(height) * (withSpeeds ? 16 : 8);
    }

private:
    friend class TSplatQueue;

    template <bool WithSpeed>
    void Add(std::size_t index, std::uint64_t weight, std::uint32_t speedLevel)
    {
        m_bins[index] += weight;
        if constexpr (WithSpeed)
            m_speedSums[index] += weight * speedLevel;
    }
    template <bool WithSpeed>
    bool SplatPoint(double px, double py, std::uint32_t speedLevel)
    {
        TSplatFootprint f;
        if (!FootprintOf(px, py, m_width, m_height, f))
            return false;
        // Wholly inside: all four corners, a zero weight adding nothing; over
        // an edge, the corners inside with a weight.
        const bool inside = f.WhollyInside(m_width, m_height);
        bool landed = false;
        for (int corner = 0; corner < 4; ++corner) {
            const int x = f.X0 + (corner & 1), y = f.Y0 + (corner >> 1);
            if (!inside && (f.Weight(corner) == 0 || x < 0 || y < 0 || x >= m_width || y >= m_height))
                continue;
            Add<WithSpeed>(static_cast<std::size_t>(y) * m_width + x, f.Weight(corner), speedLevel);
            landed = true;
        }
        return landed;
    }

    int m_width, m_height;
    std::vector<std::uint64_t> m_bins;
    std::optional<TSpeedRange> m_speedScale;
    std::vector<std::uint64_t> m_speedSums;
};

struct TDensitySettings {
    std::int64_t Points = 10'000'000;
    std::int64_t UnitPoints = 1 << 20;
    TNuR Transient = 20;      // time integrated by each unit before it counts points
    TNuR CloudRadius = 1e-3L;  // radius of the ball the units start in around the initial point
    std::uint64_t Seed = 0;
    int Threads = 0;  // 0: one per core
};

struct TDensityControl {
    // Read between batches of points; a set flag ends the run soon.
    const std::atomic<bool>* Cancel = nullptr;
    // Called with the points integrated so far and the total, after each
    // unit, from the worker threads but never from two at once.
    std::function<void(std::int64_t done, std::int64_t total)> Progress;
};

struct TDensityRun {
    bool Cancelled = false;
    std::int64_t Integrated = 0;   // the points of the units that ran to their end (or blew up)
    std::int64_t Accumulated = 0;  // of them, the points that landed in the picture
    std::int64_t EscapedUnits = 0;  // units whose trajectory left the finite numbers
};

// The starting point of unit u: the initial point plus an offset uniform in
// the ball of `radius`, from a generator seeded with (seed, u).
TState DensityUnitStart(const TState& initial, TNuR radius, std::uint64_t seed, std::int64_t unit);

TDensityRun AccumulateDensity(const TResolvedSystem& system, const TDensitySettings& settings,
                              const TDensityCamera& camera, TDensityHistogram& histogram,
                              const TDensityControl& control);
