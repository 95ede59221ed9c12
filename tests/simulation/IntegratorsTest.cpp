#include <gtest/gtest.h>

#include <cmath>

#include "simulation/Integrators.h"

namespace {

// x'' = −x (x = cos t, y = x' = −sin t) beside z' = −z/2 (z = e^(−t/2)).
struct OscillatorAndDecay final : TDynamicalSystem {
    void Derivative(TNuR, const TState& s, TState& d) const override { d = {s[1], -s[0], -s[2] / 2}; }
};

// The largest error against the exact solution over 0 < t ≤ 10.
TNuR WorstError(TIntegrator method, TNuR step, TNuR tolerance = 1e-9L)
{
    const OscillatorAndDecay f;
    TIntegration walk(f, {method, step, tolerance}, {1, 0, 1});
    TNuR worst = 0;
    const int steps = static_cast<int>(std::lround(10 / step));
    for (int k = 0; k < steps; ++k) {
        walk.Next();
        const TNuR t = walk.Time();
        const TState& s = walk.State();
        worst = std::max({worst, std::fabs(s[0] - std::cos(t)), std::fabs(s[1] + std::sin(t)),
                          std::fabs(s[2] - std::exp(-t / 2))});
    }
    return worst;
}

TEST(Integrators, NamesRoundTrip)
{
    for (TIntegrator i : {TIntegrator::Euler, TIntegrator::RungeKutta4, TIntegrator::DormandPrince54})
        EXPECT_EQ(FindIntegrator(IntegratorName(i)), i);
    EXPECT_FALSE(FindIntegrator("RK4").has_value());
}

// Halving the step divides the error by about 2^order.
TEST(Integrators, EulerAndRungeKuttaConvergeAtTheirOrder)
{
    const TNuR eulerRatio = WorstError(TIntegrator::Euler, 0.01L) / WorstError(TIntegrator::Euler, 0.005L);
    EXPECT_NEAR(eulerRatio, 2, 0.1);
    const TNuR rk4Ratio = WorstError(TIntegrator::RungeKutta4, 0.1L) / WorstError(TIntegrator::RungeKutta4, 0.05L);
    EXPECT_NEAR(rk4Ratio, 16, 1);
    EXPECT_LT(WorstError(TIntegrator::RungeKutta4, 0.01L), 2e-9L);
}

// The error follows the tolerance, also at output points between the internal
// steps (a coarse tolerance takes steps longer than the output step), and the
// output step does not change the accuracy.
TEST(Integrators, DormandPrinceMeetsItsToleranceAtEveryOutputPoint)
{
    for (TNuR tolerance : {1e-6L, 1e-9L, 1e-12L})
        for (TNuR step : {0.01L, 0.1L, 0.5L}) {
            SCOPED_TRACE(std::to_string(static_cast<double>(tolerance)) + " " + std::to_string(static_cast<double>(step)));
            const TNuR error = WorstError(TIntegrator::DormandPrince54, step, tolerance);
            EXPECT_LT(error, 20 * tolerance);
            EXPECT_GT(error, tolerance / 1000);  // it is adaptive, not exact
        }
}

// StepDerivative is f at the grid point the step started from.
TEST(Integrators, StepDerivativeIsTakenBeforeTheStep)
{
    const OscillatorAndDecay f;
    for (TIntegrator method : {TIntegrator::Euler, TIntegrator::RungeKutta4, TIntegrator::DormandPrince54}) {
        TIntegration walk(f, {method, 0.1L, 1e-9L}, {1, 0, 1});
        walk.Next();
        const TState before = walk.State();
        walk.Next();
        TState expected;
        f.Derivative(0, before, expected);
        EXPECT_EQ(walk.StepDerivative(), expected) << IntegratorName(method);
    }
}

// A run that blows up still ends, with non-finite points.
TEST(Integrators, DivergingRunsEnd)
{
    struct Blowup final : TDynamicalSystem {
        void Derivative(TNuR, const TState& s, TState& d) const override { d = {s[0] * s[0], 0, 0}; }
    } f;
    for (TIntegrator method : {TIntegrator::Euler, TIntegrator::RungeKutta4, TIntegrator::DormandPrince54}) {
        TIntegration walk(f, {method, 0.1L, 1e-9L}, {1, 0, 0});
        for (int k = 0; k < 100; ++k)
            walk.Next();
        EXPECT_FALSE(std::isfinite(walk.State()[0])) << IntegratorName(method);
    }
}

}  // namespace
