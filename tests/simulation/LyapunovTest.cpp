#include <gtest/gtest.h>

#include "simulation/Lyapunov.h"

namespace {

TNuR Estimate(const char* system, TIntegrator method, TNuR step, const TLyapunovSettings& settings)
{
    TTrajectoryRequest request;
    request.System = system;
    request.Integrator = method;
    request.Step = step;
    return LargestLyapunovExponent(ResolveSystem(request), settings);
}

// Literature: 0.9056 for Lorenz (σ = 10, ρ = 28, β = 8/3), 0.0714 for Rössler
// (a = b = 0.2, c = 5.7). A finite run's estimate wanders about the limit:
// with the settings below, runs from eight initial points (x₀ from −8 to 10)
// gave 0.893…0.914 for Lorenz (both integrators) and 0.070…0.076 for Rössler.
// The bounds allow about three times the Lorenz spread and twice the Rössler
// one, and still catch a wrong renormalisation or time base (a factor off).
//   Lorenz: RK4 and Dormand–Prince (tolerance 1e-9), step 0.01, transient
//     t = 10, T = 1000 measured, d₀ = 1e-8, renormalised every 0.1.
//   Rössler: RK4, step 0.01, transient t = 100, T = 5000, d₀ = 1e-8,
//     renormalised every 0.1.
TEST(Lyapunov, ClassicSystemsGiveTheLiteratureValues)
{
    TLyapunovSettings lorenz;
    lorenz.TransientSteps = 1000;
    lorenz.MeasuredSteps = 100'000;
    lorenz.RenormaliseEvery = 10;
    lorenz.Separation = 1e-8L;
    EXPECT_NEAR(Estimate("lorenz", TIntegrator::RungeKutta4, 0.01L, lorenz), 0.906L, 0.04L);
    EXPECT_NEAR(Estimate("lorenz", TIntegrator::DormandPrince54, 0.01L, lorenz), 0.906L, 0.04L);

    TLyapunovSettings rossler = lorenz;
    rossler.TransientSteps = 10'000;
    rossler.MeasuredSteps = 500'000;
    EXPECT_NEAR(Estimate("rossler", TIntegrator::RungeKutta4, 0.01L, rossler), 0.0714L, 0.008L);
}

// A stable system has a negative exponent: ρ = 10 settles on a fixed point.
TEST(Lyapunov, StableSystemIsNegative)
{
    TTrajectoryRequest request;
    request.Parameters = {{"rho", 10}};
    request.Integrator = TIntegrator::RungeKutta4;
    request.Step = 0.01L;
    TLyapunovSettings settings;
    settings.TransientSteps = 5000;
    settings.MeasuredSteps = 20'000;
    EXPECT_LT(LargestLyapunovExponent(ResolveSystem(request), settings), -0.1L);
}

}  // namespace
