#pragma once

// A cloud of particles carried by a system's flow, for watching the flow
// stretch and fold a small blob of starting points.
//
//   TTrajectoryRequest request;                 // Lorenz
//   TParticleCloudSettings settings;            // 10 000 particles in a ball of radius 0.5
//   TParticleCloud cloud(request, settings);
//   cloud.Advance(10);                          // 10 steps of the system's integrator
//   cloud.Positions(0);                         // x, y, z (float) of each particle now
//
// Every particle takes the same steps as a trajectory started at its point
// would (forward Euler or RK4 at the request's step; Dormand–Prince, whose
// adaptive steps would differ per particle, is replaced by RK4 at the output
// step). The particles are independent, so the results are the same bits for
// any number of threads.
//
// A particle whose state stops being a finite number or leaves the ball of
// radius Settings.Bound around the origin is frozen: it is no longer advanced,
// its trail keeps its last finite positions and its colour is fully
// transparent (alpha 0), so it is never drawn.
//
// Memory per particle: the state in 80-bit arithmetic (48 bytes), the trail of
// kTrailLength positions in float (96 bytes), the colour (4 bytes) and the
// frozen flag (1 byte): about 150 bytes, 150 MB for a million particles.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/Trajectory.h"

enum class TParticleSeeding {
    Ball,       // uniform in the ball of Settings.Radius around the initial point
    Attractor,  // points along the trajectory from the initial point, after a transient
};

struct TParticleCloudSettings {
    std::int64_t Count = 10'000;
    TParticleSeeding Seeding = TParticleSeeding::Ball;
    TNuR Radius = 0.5L;
    std::uint64_t Seed = 1;
    // Attractor seeding: steps left out before the first particle, and steps
    // between successive particles along the trajectory.
    std::int64_t TransientSteps = 10'000;
    std::int64_t Spacing = 10;
    TNuR Bound = 1e15L;
    int Threads = 0;  // 0: every core
};

inline constexpr std::int64_t kMaxParticles = 10'000'000;
inline constexpr int kTrailLength = 8;

// Seeds for a ball are drawn from a counter-based generator: particle i's
// point depends only on (seed, i). Raises ETrajectoryRequestError for a bad
// request, and EInvalidArgument (see common/Exceptions.h) for a count outside
// 1…kMaxParticles or a radius that is negative or not finite.
class TParticleCloud {
public:
    TParticleCloud(const TTrajectoryRequest& request, const TParticleCloudSettings& settings);
    ~TParticleCloud();

    // Every particle takes `steps` steps; the trail moves on by one position.
    void Advance(int steps);

    std::int64_t Count() const { return m_count; }
    std::int64_t Frozen() const;
    TNuR Time() const { return m_time; }
    // How many trail positions hold positions so far (1 … kTrailLength).
    int TrailFilled() const { return m_filled; }
    // x, y, z of every particle `age` advances ago (0: now), 3·Count() floats.
    const float* Positions(int age) const;
    // The particle's colour by its speed as the curve colours it, with alpha
    // 255 (0 when frozen): bytes R, G, B, A in memory.
    const std::uint32_t* Colours() const { return m_colours.data(); }
    // The full state of particle i, for checks.
    const TState& State(std::int64_t i) const { return m_states[static_cast<std::size_t>(i)]; }
    const TParticleCloudSettings& Settings() const { return m_settings; }

private:
    void Seed(const TResolvedSystem& system);
    void Store(std::int64_t i, const TState& s, TNuR speed);
    std::uint32_t ColourOf(TNuR speed) const;

    TParticleCloudSettings m_settings;
    std::int64_t m_count = 0;
    int m_threads = 1;
    // One resolved system per thread: a typed system's evaluator is not
    // reentrant.
    std::vector<TResolvedSystem> m_systems;
    TIntegrationSettings m_integration;
    bool m_fixedScale = false;
    TSpeedRange m_speedRange;
    TNuR m_time = 0;
    std::vector<TState> m_states;
    std::vector<std::uint8_t> m_frozen;
    std::vector<std::uint32_t> m_colours;
    // kTrailLength rings of 3·Count() floats; m_head is the newest.
    std::array<std::vector<float>, kTrailLength> m_trail;
    int m_head = 0;
    int m_filled = 1;
};
