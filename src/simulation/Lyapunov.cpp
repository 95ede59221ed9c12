#include "simulation/Lyapunov.h"

#include <cmath>
#include <limits>

TNuR LargestLyapunovExponent(const TResolvedSystem& system, const TLyapunovSettings& settings)
{
    TIntegration reference(*system.Function, system.Integration, system.InitialPoint);
    for (std::int64_t k = 0; k < settings.TransientSteps; ++k)
        reference.Next();

    const TNuR d0 = settings.Separation;
    const TNuR offset = d0 / std::sqrt(TNuR{3});
    TState start = reference.State();
    for (TNuR& c : start)
        c += offset;
    TIntegration companion(*system.Function, system.Integration, start, reference.Time());

    TNuR sum = 0;
    TNuR measured = 0;
    const TNuR t0 = reference.Time();
    std::int64_t done = 0;
    while (done < settings.MeasuredSteps) {
        for (int k = 0; k < settings.RenormaliseEvery && done < settings.MeasuredSteps; ++k, ++done) {
            reference.Next();
            companion.Next();
        }
        const TState a = reference.State();
        const TState& b = companion.State();
        const TState delta = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const TNuR d = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
        if (!(d > 0) || !std::isfinite(d))
            return std::numeric_limits<TNuR>::quiet_NaN();
        sum += std::log(d / d0);
        measured = reference.Time() - t0;
        const TNuR pull = d0 / d;
        // Both restart, so that an adaptive integrator takes the same steps
        // for the two and its error does not pass for separation.
        reference.Restart(a);
        companion.Restart({a[0] + delta[0] * pull, a[1] + delta[1] * pull, a[2] + delta[2] * pull});
    }
    return measured > 0 ? sum / measured : std::numeric_limits<TNuR>::quiet_NaN();
}
