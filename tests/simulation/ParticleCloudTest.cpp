#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "simulation/ParticleCloud.h"

namespace {

// Lorenz with the classic parameters, written out here as the reference.
TState Lorenz(const TState& s)
{
    const TNuR sigma = 10, rho = 28, beta = 8.0L / 3;
    return {sigma * (s[1] - s[0]), s[0] * (rho - s[2]) - s[1], s[0] * s[1] - beta * s[2]};
}

TState Plus(const TState& a, TNuR h, const TState& k) { return {a[0] + h * k[0], a[1] + h * k[1], a[2] + h * k[2]}; }

TState PlainStep(TIntegrator method, const TState& s, TNuR h)
{
    const TState k1 = Lorenz(s);
    if (method == TIntegrator::Euler)
        return Plus(s, h, k1);
    const TState k2 = Lorenz(Plus(s, h / 2, k1));
    const TState k3 = Lorenz(Plus(s, h / 2, k2));
    const TState k4 = Lorenz(Plus(s, h, k3));
    TState next;
    for (int c = 0; c < 3; ++c)
        next[c] = s[c] + h / 6 * (k1[c] + 2 * k2[c] + 2 * k3[c] + k4[c]);
    return next;
}

TTrajectoryRequest LorenzRequest(TIntegrator method, TNuR step)
{
    TTrajectoryRequest request;
    request.Integrator = method;
    request.Step = step;
    return request;
}

void ExpectClose(const TState& got, const TState& want)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(static_cast<double>(got[c]), static_cast<double>(want[c]), 1e-9 * (1 + std::fabs(static_cast<double>(want[c]))));
}

}  // namespace

// Every particle follows the plain loop's steps from its own seed, frame after
// frame; Dormand–Prince is advanced as RK4 at the output step.
TEST(ParticleCloud, ParticlesFollowAPlainLoopOfTheIntegrator)
{
    struct TCase {
        TIntegrator Method, Reference;
        TNuR Step;
    };
    for (const TCase& c : {TCase{TIntegrator::RungeKutta4, TIntegrator::RungeKutta4, 0.01L},
                           TCase{TIntegrator::Euler, TIntegrator::Euler, 0.001L},
                           TCase{TIntegrator::DormandPrince54, TIntegrator::RungeKutta4, 0.01L}}) {
        SCOPED_TRACE(IntegratorName(c.Method));
        TParticleCloudSettings settings;
        settings.Count = 5;
        settings.Threads = 1;
        TParticleCloud cloud(LorenzRequest(c.Method, c.Step), settings);
        std::vector<TState> plain;
        for (int i = 0; i < 5; ++i)
            plain.push_back(cloud.State(i));
        const int stepsPerFrame = 7;
        for (int frame = 0; frame < 4; ++frame) {
            cloud.Advance(stepsPerFrame);
            for (TState& s : plain)
                for (int k = 0; k < stepsPerFrame; ++k)
                    s = PlainStep(c.Reference, s, c.Step);
            for (int i = 0; i < 5; ++i) {
                ExpectClose(cloud.State(i), plain[static_cast<std::size_t>(i)]);
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_FLOAT_EQ(cloud.Positions(0)[3 * i + axis], static_cast<float>(plain[static_cast<std::size_t>(i)][axis]));
            }
        }
        EXPECT_NEAR(static_cast<double>(cloud.Time()), static_cast<double>(4 * stepsPerFrame * c.Step), 1e-12);
        EXPECT_EQ(cloud.TrailFilled(), 5);
    }
}

// Seeds lie in the ball around the initial point and fill it (not a point, not
// a shell); the same seed gives the same cloud, another seed another one.
TEST(ParticleCloud, BallSeedingFillsTheBallDeterministically)
{
    TParticleCloudSettings settings;
    settings.Count = 4000;
    settings.Radius = 0.5L;
    settings.Seed = 7;
    const TTrajectoryRequest request;  // Lorenz from its classic initial point
    const TParticleCloud cloud(request, settings);
    const TState centre = ResolveSystem(request).InitialPoint;
    int inner = 0;
    TNuR farthest = 0;
    for (std::int64_t i = 0; i < cloud.Count(); ++i) {
        const TState& s = cloud.State(i);
        const TNuR r = std::sqrt((s[0] - centre[0]) * (s[0] - centre[0]) + (s[1] - centre[1]) * (s[1] - centre[1]) +
                                 (s[2] - centre[2]) * (s[2] - centre[2]));
        EXPECT_LE(r, settings.Radius);
        farthest = std::max(farthest, r);
        inner += r < settings.Radius / 2;
    }
    EXPECT_GT(farthest, 0.95L * settings.Radius);
    // Uniform in volume: 1/8 of the points within half the radius.
    EXPECT_NEAR(inner / 4000.0, 0.125, 0.03);

    const TParticleCloud same(request, settings);
    settings.Seed = 8;
    const TParticleCloud other(request, settings);
    EXPECT_EQ(std::memcmp(cloud.Positions(0), same.Positions(0), 3 * 4000 * sizeof(float)), 0);
    EXPECT_NE(std::memcmp(cloud.Positions(0), other.Positions(0), 3 * 4000 * sizeof(float)), 0);
}

// Spread over the attractor: particle i is the trajectory's point after the
// transient and i spacings.
TEST(ParticleCloud, AttractorSeedingTakesPointsAlongTheTrajectory)
{
    TParticleCloudSettings settings;
    settings.Seeding = TParticleSeeding::Attractor;
    settings.Count = 4;
    settings.TransientSteps = 100;
    settings.Spacing = 3;
    const TTrajectoryRequest request = LorenzRequest(TIntegrator::RungeKutta4, 0.01L);
    const TParticleCloud cloud(request, settings);
    TState s = ResolveSystem(request).InitialPoint;
    for (int k = 0; k < 100; ++k)
        s = PlainStep(TIntegrator::RungeKutta4, s, 0.01L);
    for (int i = 0; i < 4; ++i) {
        ExpectClose(cloud.State(i), s);
        for (int k = 0; k < 3; ++k)
            s = PlainStep(TIntegrator::RungeKutta4, s, 0.01L);
    }
}

// The same bits on one thread and on two, for a built-in system and for typed
// equations (whose evaluator each thread needs its own copy of).
TEST(ParticleCloud, ResultsDoNotDependOnTheNumberOfThreads)
{
    TTrajectoryRequest typed;
    typed.Equations = "dx = a*(y-x); dy = x*(28-z)-y; dz = x*y-8/3*z";
    typed.Parameters = {{"a", 10}};
    for (const TTrajectoryRequest& request : {LorenzRequest(TIntegrator::RungeKutta4, 0.005L), typed}) {
        SCOPED_TRACE(request.Equations);
        TParticleCloudSettings settings;
        settings.Count = 3001;
        settings.Radius = 2;
        settings.Threads = 1;
        TParticleCloud one(request, settings);
        settings.Threads = 2;
        TParticleCloud two(request, settings);
        for (int frame = 0; frame < 5; ++frame) {
            one.Advance(20);
            two.Advance(20);
        }
        for (int age = 0; age < one.TrailFilled(); ++age)
            EXPECT_EQ(std::memcmp(one.Positions(age), two.Positions(age), 3 * 3001 * sizeof(float)), 0) << age;
        EXPECT_EQ(std::memcmp(one.Colours(), two.Colours(), 3001 * sizeof(std::uint32_t)), 0);
        // The 80-bit values' 10 significant bytes (the rest is padding).
        for (std::int64_t i = 0; i < 3001; ++i)
            for (int axis = 0; axis < 3; ++axis)
                ASSERT_EQ(std::memcmp(&one.State(i)[axis], &two.State(i)[axis], 10), 0) << i;
    }
}

// The trail holds the positions of the last frames, newest first.
TEST(ParticleCloud, TrailKeepsTheLastPositions)
{
    TParticleCloudSettings settings;
    settings.Count = 3;
    TParticleCloud cloud(LorenzRequest(TIntegrator::RungeKutta4, 0.01L), settings);
    std::vector<std::vector<float>> history;
    for (int frame = 0; frame < kTrailLength + 3; ++frame) {
        history.emplace_back(cloud.Positions(0), cloud.Positions(0) + 9);
        cloud.Advance(5);
    }
    history.emplace_back(cloud.Positions(0), cloud.Positions(0) + 9);
    EXPECT_EQ(cloud.TrailFilled(), kTrailLength);
    for (int age = 0; age < kTrailLength; ++age)
        EXPECT_EQ(std::vector<float>(cloud.Positions(age), cloud.Positions(age) + 9),
                  history[history.size() - 1 - static_cast<std::size_t>(age)])
            << age;
}

// A particle that blows up is frozen at its last finite position and made
// transparent; the others go on.
TEST(ParticleCloud, EscapingParticlesAreFrozenNotDrawnAsNaN)
{
    TTrajectoryRequest request;
    // x' = x² blows up at t = 1/x₀ for x₀ > 0; particles with x₀ < 0 decay towards 0.
    request.Equations = "dx = x*x; dy = 0; dz = 0";
    request.InitialPoint = TState{0, 0, 0};
    request.Step = 0.01L;
    TParticleCloudSettings settings;
    settings.Count = 200;
    settings.Radius = 2;
    settings.Bound = 1e6L;
    TParticleCloud cloud(request, settings);
    std::vector<TNuR> start;
    for (std::int64_t i = 0; i < cloud.Count(); ++i)
        start.push_back(cloud.State(i)[0]);
    for (int frame = 0; frame < 30; ++frame)
        cloud.Advance(50);
    EXPECT_GT(cloud.Frozen(), 20);
    EXPECT_LT(cloud.Frozen(), 180);
    for (std::int64_t i = 0; i < cloud.Count(); ++i) {
        const bool escaped = cloud.Colours()[i] >> 24 == 0;
        // x = x₀ / (1 − x₀t) passes 10⁶ before t = 15 from x₀ > 1/15.
        const TNuR x0 = start[static_cast<std::size_t>(i)];
        if (std::fabs(x0 - 1.0L / 15) > 0.01L) {
            EXPECT_EQ(escaped, x0 > 1.0L / 15) << i;
        }
        for (int age = 0; age < cloud.TrailFilled(); ++age)
            for (int axis = 0; axis < 3; ++axis)
                ASSERT_TRUE(std::isfinite(cloud.Positions(age)[3 * i + axis])) << i;
    }
}

TEST(ParticleCloud, RefusesCountsOutsideTheAcceptedRange)
{
    for (const std::int64_t count : {std::int64_t{0}, std::int64_t{-3}, kMaxParticles + 1}) {
        TParticleCloudSettings settings;
        settings.Count = count;
        try {
            TParticleCloud cloud({}, settings);
            ADD_FAILURE() << count;
        } catch (const EInvalidArgument& e) {
            EXPECT_NE(std::string(e.what()).find("from 1 to 10000000"), std::string::npos) << e.what();
        }
    }
}
