#include "analysis/LyapunovSpectrum.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "analysis/StepWalk.h"

namespace {

// The state and the tangent frame as one vector: x, then Q column by column
// (Q[c] is tangent vector c). No initialisers: the RK4 step's five
// temporaries are written before they are read, and zeroing them cost a
// tenth of the step.
struct TTangent {
    TState X;
    TTangentFrame Q;
};

void Rate(const TDynamicalSystem& f, const TJacobian& jacobian, TNuR t, const TTangent& v, TTangent& rate)
{
    f.Derivative(t, v.X, rate.X);
    jacobian.Apply(t, v.X, v.Q, rate.Q);
}

// out = v + a·k over all twelve components.
void Plus(const TTangent& v, TNuR a, const TTangent& k, TTangent& out)
{
    for (int i = 0; i < 3; ++i)
        out.X[i] = v.X[i] + a * k.X[i];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i)
            out.Q[c][i] = v.Q[c][i] + a * k.Q[c][i];
}

// One RK4 step of length h (half = h/2 and sixth = h/6 computed once for the run).
void RungeKutta4(const TDynamicalSystem& f, const TJacobian& jacobian, TNuR t, TNuR h, TNuR half, TNuR sixth,
                 TTangent& v)
{
    TTangent k1, k2, k3, k4, u;
    Rate(f, jacobian, t, v, k1);
    Plus(v, half, k1, u);
    Rate(f, jacobian, t + half, u, k2);
    Plus(v, half, k2, u);
    Rate(f, jacobian, t + half, u, k3);
    Plus(v, h, k3, u);
    Rate(f, jacobian, t + h, u, k4);
    for (int i = 0; i < 3; ++i)
        v.X[i] += sixth * (k1.X[i] + 2 * (k2.X[i] + k3.X[i]) + k4.X[i]);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i)
            v.Q[c][i] += sixth * (k1.Q[c][i] + 2 * (k2.Q[c][i] + k3.Q[c][i]) + k4.Q[c][i]);
}

TNuR Dot(const TState& a, const TState& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Modified Gram–Schmidt: orthonormalises Q in place and returns the norms Rᵢᵢ.
std::array<TNuR, 3> Orthonormalise(std::array<TState, 3>& q)
{
    std::array<TNuR, 3> norms{};
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < c; ++p) {
            const TNuR projection = Dot(q[c], q[p]);
            for (int i = 0; i < 3; ++i)
                q[c][i] -= projection * q[p][i];
        }
        norms[c] = std::sqrt(Dot(q[c], q[c]));
        for (int i = 0; i < 3; ++i)
            q[c][i] /= norms[c];
    }
    return norms;
}

// λᵢ = sumᵢ / time, largest first.
std::array<TNuR, 3> Estimates(const std::array<TNuR, 3>& sums, TNuR time)
{
    std::array<TNuR, 3> exponents{};
    for (int i = 0; i < 3; ++i)
        exponents[i] = sums[i] / time;
    std::sort(exponents.begin(), exponents.end(), std::greater<TNuR>());
    return exponents;
}

}  // namespace

TLyapunovSpectrum ComputeLyapunovSpectrum(const TAnalysisSystem& system, const TState& start,
                                          const TSpectrumSettings& settings, const std::atomic<bool>* cancel)
{
    if (settings.RenormaliseEvery < 1)
        throw EAnalysisError("expected a renormalisation every 1 or more steps, got " +
                             std::to_string(settings.RenormaliseEvery));
    const TNuR h = settings.Step > 0 ? settings.Step : system.Resolved.Integration.Step;
    if (!std::isfinite(h))
        throw EAnalysisError("expected a positive finite step");
    const std::int64_t transient = StepsFor(settings.Transient, h, "the transient");
    const std::int64_t measured = StepsFor(settings.Time, h, "the measured time");
    if (measured == 0)
        throw EAnalysisError("expected a measured time above 0");
    if (settings.Samples < 0)
        throw EAnalysisError("expected 0 or more running estimates, got " + std::to_string(settings.Samples));
    const TDynamicalSystem& f = *system.Resolved.Function;

    TLyapunovSpectrum spectrum;
    TIntegrationSettings integration{TIntegrator::RungeKutta4, h, system.Resolved.Integration.Tolerance};
    TNuR t = 0;
    TTangent v;
    v.X = start;
    v.Q = {};
    spectrum.End = WalkSteps(f, integration, t, v.X, transient, cancel, [](const TStepSpan&) {});
    spectrum.Final = v.X;
    if (spectrum.End != TWalkEnd::Done)
        return spectrum;

    v.Q = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::array<TNuR, 3> sums{};
    const TNuR half = h / 2, sixth = h / 6;
    int untilRenormalised = settings.RenormaliseEvery;
    // Sample s (1…Samples) is due at step measured·s/Samples; the
    // renormalisation at or after it takes it, and the last at the end.
    const std::int64_t samples = std::min<std::int64_t>(settings.Samples, measured);
    std::int64_t nextSample = 1;
    const auto due = [&](std::int64_t s) { return s <= samples ? measured * s / samples : measured + 1; };
    std::int64_t nextDue = due(1);
    spectrum.Convergence.reserve(static_cast<std::size_t>(samples));
    for (std::int64_t n = 1; n <= measured; ++n) {
        RungeKutta4(f, *system.Jacobian, t, h, half, sixth, v);
        t += h;
        if (--untilRenormalised > 0 && n != measured)
            continue;
        untilRenormalised = settings.RenormaliseEvery;
        spectrum.Final = v.X;
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            spectrum.End = TWalkEnd::Cancelled;
            return spectrum;
        }
        const std::array<TNuR, 3> norms = Orthonormalise(v.Q);
        for (int i = 0; i < 3; ++i)
            sums[i] += std::log(norms[i]);
        if (Escaped(v.X) || !std::isfinite(sums[0] + sums[1] + sums[2])) {
            spectrum.End = TWalkEnd::BlowUp;
            return spectrum;
        }
        if (n >= nextDue) {
            const TNuR time = static_cast<TNuR>(n) * h;
            spectrum.Convergence.push_back({time, Estimates(sums, time)});
            while (n >= due(nextSample))
                ++nextSample;
            nextDue = due(nextSample);
        }
    }
    spectrum.Exponents = Estimates(sums, static_cast<TNuR>(measured) * h);
    spectrum.KaplanYorke = KaplanYorkeDimension(spectrum.Exponents);
    return spectrum;
}

TNuR KaplanYorkeDimension(const std::array<TNuR, 3>& exponents)
{
    TNuR sum = 0;
    for (int j = 0; j < 3; ++j) {
        if (sum + exponents[j] < 0)
            return j + sum / std::fabs(exponents[j]);
        sum += exponents[j];
    }
    return 3;
}
