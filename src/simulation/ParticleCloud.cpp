#include "simulation/ParticleCloud.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "simulation/LorenzSystem.h"

namespace {

// splitmix64: a counter-based generator, so particle i's draws depend only on
// (seed, i, draw) and not on which thread seeds it or in what order.
std::uint64_t SplitMix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A uniform number in [−1, 1) from the top 53 bits of a draw.
TNuR Symmetric(std::uint64_t bits) { return static_cast<TNuR>(bits >> 11) * 0x1p-52L - 1; }

// Uniform in the unit ball: points of the cube [−1, 1)³ outside the ball are
// drawn again (about half of the draws are kept).
TState PointInUnitBall(std::uint64_t seed, std::uint64_t index)
{
    std::uint64_t counter = SplitMix(seed ^ SplitMix(index));
    for (;;) {
        TState p;
        for (TNuR& c : p)
            c = Symmetric(counter = SplitMix(counter));
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] <= 1)
            return p;
    }
}

bool Inside(const TState& s, TNuR bound)
{
    for (const TNuR c : s)
        if (!std::isfinite(c) || std::fabs(c) > bound)
            return false;
    return true;
}

TNuR Norm(const TState& d)
{
    TNuR squares = 0;
    squares += d[0] * d[0];
    squares += d[1] * d[1];
    squares += d[2] * d[2];
    return std::sqrt(squares);
}

}  // namespace

TParticleCloud::TParticleCloud(const TTrajectoryRequest& request, const TParticleCloudSettings& settings)
    : m_settings(settings)
{
    if (settings.Count < 1 || settings.Count > kMaxParticles)
        throw EInvalidArgument("The number of particles must be from 1 to " + std::to_string(kMaxParticles) +
                               ", not " + std::to_string(settings.Count));
    if (!std::isfinite(settings.Radius) || settings.Radius < 0)
        throw EInvalidArgument("The radius of the particles' ball must be a finite number of at least 0");
    m_count = settings.Count;
    m_threads = std::max(1, settings.Threads > 0 ? settings.Threads : omp_get_max_threads());
    for (int k = 0; k < m_threads; ++k)
        m_systems.push_back(ResolveSystem(request));
    const TResolvedSystem& system = m_systems.front();
    m_integration = system.Integration;
    if (m_integration.Method == TIntegrator::DormandPrince54)
        m_integration.Method = TIntegrator::RungeKutta4;
    m_fixedScale = system.Descriptor.SpeedScale == TSpeedScale::Fixed;
    m_speedRange = m_fixedScale ? TSpeedRange{0, Lorenz::kSpeedForRed}
                                : ComputeTrajectory(system, system.InitialPoint, 20'000, false, true).SpeedRange;

    const std::size_t n = static_cast<std::size_t>(m_count);
    m_states.resize(n);
    m_frozen.assign(n, 0);
    m_colours.resize(n);
    for (std::vector<float>& ring : m_trail)
        ring.resize(3 * n);
    Seed(system);
}

TParticleCloud::~TParticleCloud() = default;

void TParticleCloud::Seed(const TResolvedSystem& system)
{
    const TState centre = system.InitialPoint;
    if (m_settings.Seeding == TParticleSeeding::Ball) {
        for (std::int64_t i = 0; i < m_count; ++i) {
            const TState u = PointInUnitBall(m_settings.Seed, static_cast<std::uint64_t>(i));
            m_states[static_cast<std::size_t>(i)] = {centre[0] + m_settings.Radius * u[0],
                                                     centre[1] + m_settings.Radius * u[1],
                                                     centre[2] + m_settings.Radius * u[2]};
        }
    } else {
        TIntegration walk(*system.Function, m_integration, centre);
        for (std::int64_t k = 0; k < m_settings.TransientSteps; ++k)
            walk.Next();
        for (std::int64_t i = 0; i < m_count; ++i) {
            m_states[static_cast<std::size_t>(i)] = walk.State();
            for (std::int64_t k = 0; k < std::max<std::int64_t>(1, m_settings.Spacing); ++k)
                walk.Next();
        }
    }
    for (std::int64_t i = 0; i < m_count; ++i) {
        const TState& s = m_states[static_cast<std::size_t>(i)];
        TState d;
        system.Function->Derivative(0, s, d);
        Store(i, s, Norm(d));
    }
}

std::uint32_t TParticleCloud::ColourOf(TNuR speed) const
{
    const std::uint32_t rgb = m_fixedScale ? Lorenz::SpeedColour(speed) : ScaledSpeedColour(speed, m_speedRange);
    return rgb | 0xFF000000U;
}

void TParticleCloud::Store(std::int64_t i, const TState& s, TNuR speed)
{
    const std::size_t k = static_cast<std::size_t>(i);
    if (m_frozen[k] || !Inside(s, m_settings.Bound)) {
        // The trail keeps its last finite positions; the particle is not drawn.
        m_frozen[k] = 1;
        m_colours[k] = 0;
        const int previous = (m_head + kTrailLength - 1) % kTrailLength;
        if (previous != m_head)
            std::copy_n(&m_trail[static_cast<std::size_t>(previous)][3 * k], 3,
                        &m_trail[static_cast<std::size_t>(m_head)][3 * k]);
        return;
    }
    m_states[k] = s;
    m_colours[k] = ColourOf(speed);
    float* p = &m_trail[static_cast<std::size_t>(m_head)][3 * k];
    for (int c = 0; c < 3; ++c)
        p[c] = static_cast<float>(s[static_cast<std::size_t>(c)]);
}

void TParticleCloud::Advance(int steps)
{
    if (steps < 1)
        return;
    const TNuR start = m_time;
    for (int k = 0; k < steps; ++k)
        m_time += m_integration.Step;
    m_head = (m_head + 1) % kTrailLength;
    m_filled = std::min(kTrailLength, m_filled + 1);
    // Each particle walks on its own; the static schedule only splits the
    // work, never the order of any particle's arithmetic. A small cloud is
    // not worth waking the threads for.
#pragma omp parallel num_threads(m_threads) if (m_count >= 2048)
    {
        const TDynamicalSystem& f = *m_systems[static_cast<std::size_t>(omp_get_thread_num())].Function;
        std::array<TGridStep, 64> batch;
#pragma omp for schedule(static)
        for (std::int64_t i = 0; i < m_count; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            if (m_frozen[k]) {
                Store(i, m_states[k], 0);
                continue;
            }
            TIntegration walk(f, m_integration, m_states[k], start);
            TNuR speed = 0;
            TState s = m_states[k];
            for (int done = 0; done < steps && Inside(s, m_settings.Bound);) {
                const std::size_t count = static_cast<std::size_t>(std::min<int>(static_cast<int>(batch.size()), steps - done));
                walk.Advance(batch.data(), count);
                done += static_cast<int>(count);
                s = batch[count - 1].State;
                speed = Norm(batch[count - 1].StartDerivative);
            }
            Store(i, s, speed);
        }
    }
}

std::int64_t TParticleCloud::Frozen() const
{
    return std::count(m_frozen.begin(), m_frozen.end(), std::uint8_t{1});
}

const float* TParticleCloud::Positions(int age) const
{
    const int slot = ((m_head - age) % kTrailLength + kTrailLength) % kTrailLength;
    return m_trail[static_cast<std::size_t>(slot)].data();
}
