#pragma once

// The integrators' stepping loop, templated on the right-hand side
// f(t, state, derivative) so that a system whose equations are known at
// compile time has them inlined into the loop. One instantiation calls f
// through TDynamicalSystem::Derivative; each built-in system has its own.
// Every instantiation does the same arithmetic in the same order, so all give
// the same bits.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "simulation/Integrators.h"

namespace IntegrationLoop {

// s + h·k, component by component.
inline TState Plus(const TState& s, TNuR h, const TState& k)
{
    return {s[0] + h * k[0], s[1] + h * k[1], s[2] + h * k[2]};
}

// Dormand & Prince, "A family of embedded Runge–Kutta formulae", Journal of
// Computational and Applied Mathematics 6 (1980) 19–26: nodes c, stages a,
// fifth-order weights b (the seventh stage is f at the new point), and the
// difference e between the fifth- and fourth-order weights.
constexpr TNuR c2 = 1.0L / 5, c3 = 3.0L / 10, c4 = 4.0L / 5, c5 = 8.0L / 9;
constexpr TNuR a21 = 1.0L / 5;
constexpr TNuR a31 = 3.0L / 40, a32 = 9.0L / 40;
constexpr TNuR a41 = 44.0L / 45, a42 = -56.0L / 15, a43 = 32.0L / 9;
constexpr TNuR a51 = 19372.0L / 6561, a52 = -25360.0L / 2187, a53 = 64448.0L / 6561, a54 = -212.0L / 729;
constexpr TNuR a61 = 9017.0L / 3168, a62 = -355.0L / 33, a63 = 46732.0L / 5247, a64 = 49.0L / 176,
               a65 = -5103.0L / 18656;
constexpr TNuR b1 = 35.0L / 384, b3 = 500.0L / 1113, b4 = 125.0L / 192, b5 = -2187.0L / 6784, b6 = 11.0L / 84;
constexpr TNuR e1 = 71.0L / 57600, e3 = -71.0L / 16695, e4 = 71.0L / 1920, e5 = -17253.0L / 339200,
               e6 = 22.0L / 525, e7 = -1.0L / 40;
// The fourth-order continuous extension of Hairer, Nørsett & Wanner, "Solving
// Ordinary Differential Equations I" (2nd ed., Springer 1993), section II.6:
//   y(τ₀ + θh) = r₀ + θ(r₁ + (1−θ)(r₂ + θ(r₃ + (1−θ)r₄)))
// with r₀ = y₀, r₁ = y₁ − y₀, r₂ = hk₁ − r₁, r₃ = r₁ − hk₇ − r₂, r₄ = hΣdᵢkᵢ.
constexpr TNuR d1 = -12715105075.0L / 11282082432, d3 = 87487479700.0L / 32700410799,
               d4 = -10690763975.0L / 1880347072, d5 = 701980252875.0L / 199316789632,
               d6 = -1453857185.0L / 822651844, d7 = 69997945.0L / 29380423;

// Steps shrink to no less than this fraction of the output step. When even a
// step of that size misses the tolerance, the solution is taken to have left
// what 80-bit arithmetic can follow (a blow-up): the state becomes NaN and the
// run goes on at the output step, so it still ends soon.
constexpr TNuR kSmallestStepFraction = 1e-6L;

// One accepted internal Dormand–Prince step from τ₁, with the step size
// control of Hairer et al. (error norm: root mean square of
// e/(tol·(1 + max(|y₀|, |y₁|))), new step h·min(5, max(0.2, 0.9·err^(−1/5)))).
template <typename F>
void DormandPrinceStep(const F& f, TIntegrationState& w)
{
    const TNuR tol = w.Settings.Tolerance;
    const TNuR smallest = w.Settings.Step * kSmallestStepFraction;
    const TState& y0 = w.Y1;
    const TState& k1 = w.K1;
    const TNuR t0 = w.Tau1;
    for (;;) {
        const TNuR h = std::max(w.InternalStep, smallest);
        TState k2, k3, k4, k5, k6, k7, y1;
        f(t0 + c2 * h, Plus(y0, h * a21, k1), k2);
        TState s;
        for (int i = 0; i < 3; ++i)
            s[i] = y0[i] + h * (a31 * k1[i] + a32 * k2[i]);
        f(t0 + c3 * h, s, k3);
        for (int i = 0; i < 3; ++i)
            s[i] = y0[i] + h * (a41 * k1[i] + a42 * k2[i] + a43 * k3[i]);
        f(t0 + c4 * h, s, k4);
        for (int i = 0; i < 3; ++i)
            s[i] = y0[i] + h * (a51 * k1[i] + a52 * k2[i] + a53 * k3[i] + a54 * k4[i]);
        f(t0 + c5 * h, s, k5);
        for (int i = 0; i < 3; ++i)
            s[i] = y0[i] + h * (a61 * k1[i] + a62 * k2[i] + a63 * k3[i] + a64 * k4[i] + a65 * k5[i]);
        f(t0 + h, s, k6);
        for (int i = 0; i < 3; ++i)
            y1[i] = y0[i] + h * (b1 * k1[i] + b3 * k3[i] + b4 * k4[i] + b5 * k5[i] + b6 * k6[i]);
        f(t0 + h, y1, k7);

        TNuR sum = 0;
        for (int i = 0; i < 3; ++i) {
            const TNuR e = h * (e1 * k1[i] + e3 * k3[i] + e4 * k4[i] + e5 * k5[i] + e6 * k6[i] + e7 * k7[i]);
            const TNuR scale = tol * (1 + std::max(std::fabs(y0[i]), std::fabs(y1[i])));
            sum += (e / scale) * (e / scale);
        }
        const TNuR err = std::sqrt(sum / 3);
        const TNuR factor = std::min<TNuR>(5, std::max<TNuR>(0.2L, 0.9L * std::pow(err, -0.2L)));
        if (err > 1 && std::isfinite(err)) {
            if (h > smallest) {
                w.InternalStep = h * factor;
                continue;
            }
            y1.fill(std::numeric_limits<TNuR>::quiet_NaN());
            k7 = y1;
        }
        for (int i = 0; i < 3; ++i) {
            const TNuR r1 = y1[i] - y0[i];
            const TNuR r2 = h * k1[i] - r1;
            w.Dense[0][i] = y0[i];
            w.Dense[1][i] = r1;
            w.Dense[2][i] = r2;
            w.Dense[3][i] = r1 - h * k7[i] - r2;
            w.Dense[4][i] = h * (d1 * k1[i] + d3 * k3[i] + d4 * k4[i] + d5 * k5[i] + d6 * k6[i] + d7 * k7[i]);
        }
        w.Tau0 = t0;
        w.Tau1 = t0 + h;
        w.Y1 = y1;
        w.K1 = k7;
        // A non-finite error (a run that diverged) goes on at the output step.
        w.InternalStep = std::isfinite(err) ? h * factor : std::max(h, w.Settings.Step);
        return;
    }
}

// Dormand–Prince: the state at the target time, from the interpolant of the
// internal step that reaches past it.
template <typename F>
TState DormandPrinceAt(const F& f, TIntegrationState& w, TNuR target)
{
    while (w.Tau1 < target)
        DormandPrinceStep(f, w);
    const TNuR span = w.Tau1 - w.Tau0;
    const TNuR theta = span > 0 ? (target - w.Tau0) / span : 1;
    const TNuR rest = 1 - theta;
    const auto& r = w.Dense;
    TState s;
    for (int i = 0; i < 3; ++i)
        s[i] = r[0][i] + theta * (r[1][i] + rest * (r[2][i] + theta * (r[3][i] + rest * r[4][i])));
    return s;
}

// The grid walk shared by the methods: t → t + h summed in 80-bit arithmetic
// step by step, k₁ = f(t, s) at each grid point, and move(t, s, k₁) taking s
// to the next grid point.
template <typename F, typename Move>
void Repeat(const F& f, TIntegrationState& w, TGridStep* steps, std::size_t count, const Move& move)
{
    const TNuR h = w.Settings.Step;
    TNuR t = w.Time;
    TState s = w.State;
    for (std::size_t n = 0; n < count; ++n) {
        TGridStep& step = steps[n];
        f(t, s, step.StartDerivative);
        move(t, s, step.StartDerivative);
        t = t + h;
        step.Time = t;
        step.State = s;
    }
    w.Time = t;
    w.State = s;
}

}  // namespace IntegrationLoop

// Takes `count` grid steps, filling steps[0…count).
template <typename F>
void AdvanceIntegration(const F& f, TIntegrationState& w, TGridStep* steps, std::size_t count)
{
    using IntegrationLoop::Plus;
    using IntegrationLoop::Repeat;
    const TNuR h = w.Settings.Step;
    // The method is chosen once per call, outside the loops.
    switch (w.Settings.Method) {
    case TIntegrator::Euler:
        // s' = s + h·f(t, s), each component as x + a·h (the Lorenz generator's order).
        Repeat(f, w, steps, count, [h](TNuR, TState& s, const TState& k1) {
            for (int i = 0; i < 3; ++i)
                s[i] = s[i] + k1[i] * h;
        });
        break;
    case TIntegrator::RungeKutta4:
        // k₂ = f(t + h/2, s + h/2·k₁), k₃ = f(t + h/2, s + h/2·k₂), k₄ = f(t + h, s + h·k₃);
        // s' = s + h/6·(k₁ + 2k₂ + 2k₃ + k₄).
        // h/2 and h/6 once per batch: a division costs as much as the rest of a step's sums.
        Repeat(f, w, steps, count, [&f, h, half = h / 2, sixth = h / 6](TNuR t, TState& s, const TState& k1) {
            TState k2, k3, k4;
            f(t + half, Plus(s, half, k1), k2);
            f(t + half, Plus(s, half, k2), k3);
            f(t + h, Plus(s, h, k3), k4);
            for (int i = 0; i < 3; ++i)
                s[i] = s[i] + sixth * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
        });
        break;
    case TIntegrator::DormandPrince54:
        Repeat(f, w, steps, count, [&f, &w, h](TNuR t, TState& s, const TState&) {
            s = IntegrationLoop::DormandPrinceAt(f, w, t + h);
        });
        break;
    }
}
