#include "simulation/Integrators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// s + h·k, component by component.
TState Plus(const TState& s, TNuR h, const TState& k)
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

}  // namespace

const char* IntegratorName(TIntegrator integrator)
{
    switch (integrator) {
    case TIntegrator::Euler: return "euler";
    case TIntegrator::RungeKutta4: return "rk4";
    case TIntegrator::DormandPrince54: return "dopri5";
    }
    return "";
}

std::optional<TIntegrator> FindIntegrator(std::string_view name)
{
    for (TIntegrator i : {TIntegrator::Euler, TIntegrator::RungeKutta4, TIntegrator::DormandPrince54})
        if (name == IntegratorName(i))
            return i;
    return std::nullopt;
}

TIntegration::TIntegration(const TDynamicalSystem& f, const TIntegrationSettings& settings, const TState& start,
                           TNuR startTime)
    : m_f(f), m_settings(settings), m_state(start), m_time(startTime)
{
    Restart(start);
}

void TIntegration::Restart(const TState& state)
{
    m_state = state;
    if (m_settings.Method == TIntegrator::DormandPrince54) {
        m_tau0 = m_tau1 = m_time;
        m_y1 = state;
        m_f.Derivative(m_time, state, m_k1);
        m_internalStep = m_settings.Step;
    }
}

void TIntegration::Next()
{
    const TNuR h = m_settings.Step;
    const TNuR t = m_time;
    TState& s = m_state;
    switch (m_settings.Method) {
    case TIntegrator::Euler: {
        // s' = s + h·f(t, s), each component as x + a·h (the Lorenz generator's order).
        TState& d = m_stepDerivative;
        m_f.Derivative(t, s, d);
        s = {s[0] + d[0] * h, s[1] + d[1] * h, s[2] + d[2] * h};
        break;
    }
    case TIntegrator::RungeKutta4: {
        // k₁ = f(t, s), k₂ = f(t + h/2, s + h/2·k₁), k₃ = f(t + h/2, s + h/2·k₂),
        // k₄ = f(t + h, s + h·k₃); s' = s + h/6·(k₁ + 2k₂ + 2k₃ + k₄).
        // Locals rather than members, so the compiler need not assume that
        // the stages alias the state.
        const TState y = s;
        TState k1, k2, k3, k4;
        const TNuR half = h / 2;
        m_f.Derivative(t, y, k1);
        m_f.Derivative(t + half, Plus(y, half, k1), k2);
        m_f.Derivative(t + half, Plus(y, half, k2), k3);
        m_f.Derivative(t + h, Plus(y, h, k3), k4);
        const TNuR sixth = h / 6;
        s = {y[0] + sixth * (k1[0] + 2 * k2[0] + 2 * k3[0] + k4[0]),
             y[1] + sixth * (k1[1] + 2 * k2[1] + 2 * k3[1] + k4[1]),
             y[2] + sixth * (k1[2] + 2 * k2[2] + 2 * k3[2] + k4[2])};
        m_stepDerivative = k1;
        break;
    }
    case TIntegrator::DormandPrince54:
        m_f.Derivative(t, s, m_stepDerivative);
        DormandPrinceNext(t + h);
        break;
    }
    m_time = t + h;
}

void TIntegration::DormandPrinceNext(TNuR target)
{
    while (m_tau1 < target)
        DormandPrinceStep();
    const TNuR span = m_tau1 - m_tau0;
    const TNuR theta = span > 0 ? (target - m_tau0) / span : 1;
    const TNuR rest = 1 - theta;
    const auto& r = m_dense;
    for (int i = 0; i < 3; ++i)
        m_state[i] = r[0][i] + theta * (r[1][i] + rest * (r[2][i] + theta * (r[3][i] + rest * r[4][i])));
}

// One accepted internal step from τ₁, with the step size control of Hairer et
// al. (error norm: root mean square of e/(tol·(1 + max(|y₀|, |y₁|))), new step
// h·min(5, max(0.2, 0.9·err^(−1/5)))).
void TIntegration::DormandPrinceStep()
{
    const TNuR tol = m_settings.Tolerance;
    const TNuR smallest = m_settings.Step * kSmallestStepFraction;
    const TState& y0 = m_y1;
    const TState& k1 = m_k1;
    const TNuR t0 = m_tau1;
    for (;;) {
        const TNuR h = std::max(m_internalStep, smallest);
        TState k2, k3, k4, k5, k6, k7, y1;
        m_f.Derivative(t0 + c2 * h, Plus(y0, h * a21, k1), k2);
        TState s;
        for (int i = 0; i < 3; ++i)
            s[i] = y0[i] + h * (a31 * k1[i] + a32 * k2[i]);
        m_f.Derivative(t0 + c3 * h, s, k3);
        for (int i = 0; i < 3; ++i)
            s[i] = y0[i] + h * (a41 * k1[i] + a42 * k2[i] + a43 * k3[i]);
        m_f.Derivative(t0 + c4 * h, s, k4);
        for (int i = 0; i < 3; ++i)
            s[i] = y0[i] + h * (a51 * k1[i] + a52 * k2[i] + a53 * k3[i] + a54 * k4[i]);
        m_f.Derivative(t0 + c5 * h, s, k5);
        for (int i = 0; i < 3; ++i)
            s[i] = y0[i] + h * (a61 * k1[i] + a62 * k2[i] + a63 * k3[i] + a64 * k4[i] + a65 * k5[i]);
        m_f.Derivative(t0 + h, s, k6);
        for (int i = 0; i < 3; ++i)
            y1[i] = y0[i] + h * (b1 * k1[i] + b3 * k3[i] + b4 * k4[i] + b5 * k5[i] + b6 * k6[i]);
        m_f.Derivative(t0 + h, y1, k7);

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
                m_internalStep = h * factor;
                continue;
            }
            y1.fill(std::numeric_limits<TNuR>::quiet_NaN());
            k7 = y1;
        }
        for (int i = 0; i < 3; ++i) {
            const TNuR r1 = y1[i] - y0[i];
            const TNuR r2 = h * k1[i] - r1;
            m_dense[0][i] = y0[i];
            m_dense[1][i] = r1;
            m_dense[2][i] = r2;
            m_dense[3][i] = r1 - h * k7[i] - r2;
            m_dense[4][i] = h * (d1 * k1[i] + d3 * k3[i] + d4 * k4[i] + d5 * k5[i] + d6 * k6[i] + d7 * k7[i]);
        }
        m_tau0 = t0;
        m_tau1 = t0 + h;
        m_y1 = y1;
        m_k1 = k7;
        // A non-finite error (a run that diverged) goes on at the output step.
        m_internalStep = std::isfinite(err) ? h * factor : std::max(h, m_settings.Step);
        return;
    }
}
