#include "analysis/PoincareSection.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/StepWalk.h"

namespace {

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool ParseReal(const std::string& text, TNuR& value)
{
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos) {
        TNuR numerator = 0, denominator = 0;
        if (!ParseReal(text.substr(0, slash), numerator) || !ParseReal(text.substr(slash + 1), denominator))
            return false;
        value = numerator / denominator;
        return std::isfinite(value);
    }
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    // strtold reads the C locale's '.' only after the program set its own;
    // from_chars is locale-free but takes no '+'.
    const char* begin = t.data();
    const char* end = begin + t.size();
    if (*begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    return begin != end && result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

[[noreturn]] void BadPlane(const std::string& text)
{
    throw EAnalysisError("expected a plane as x=VALUE, y=VALUE, z=VALUE or A,B,C,D for A*x + B*y + C*z = D "
                         "(A, B, C not all 0), got \"" + text + "\"");
}

}  // namespace

TPlane ParsePlane(const std::string& text)
{
    TPlane plane;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) {
        const std::string axis = Trim(text.substr(0, equals));
        if (axis.size() != 1 || axis[0] < 'x' || axis[0] > 'z' || !ParseReal(text.substr(equals + 1), plane.Offset))
            BadPlane(text);
        plane.Normal = {0, 0, 0};
        plane.Normal[static_cast<std::size_t>(axis[0] - 'x')] = 1;
        return plane;
    }
    TNuR v[4];
    std::size_t begin = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? text.find(',', begin) : text.size();
        if (comma == std::string::npos || !ParseReal(text.substr(begin, comma - begin), v[i]))
            BadPlane(text);
        begin = comma + 1;
    }
    if (v[0] == 0 && v[1] == 0 && v[2] == 0)
        BadPlane(text);
    plane.Normal = {v[0], v[1], v[2]};
    plane.Offset = v[3];
    return plane;
}

TNuR PlaneValue(const TPlane& plane, const TState& s)
{
    return plane.Normal[0] * s[0] + plane.Normal[1] * s[1] + plane.Normal[2] * s[2] - plane.Offset;
}

TCrossing LocateCrossing(const TDynamicalSystem& f, TIntegrator method, const TPlane& plane, const TStepSpan& span)
{
    const auto& n = plane.Normal;
    const auto along = [&n](const TState& v) { return n[0] * v[0] + n[1] * v[1] + n[2] * v[2]; };
    const TNuR h = span.T1 - span.T0;
    const THermite g{PlaneValue(plane, span.S0), h * along(span.F0), PlaneValue(plane, span.S1), h * along(span.F1)};
    if (g.P1 == 0)
        return {span.T1, span.S1};
    TNuR tau = h * BisectRoot([&g](TNuR theta) { return g.Value(theta); });

    // Newton on g(Φ(τ)), Φ the integrator's step of length τ from S0, with
    // dg/dτ = n·f(Φ(τ)); τ stays inside the step.
    const TNuR scale = std::fabs(plane.Offset) + std::fabs(n[0] * span.S0[0]) + std::fabs(n[1] * span.S0[1]) +
                       std::fabs(n[2] * span.S0[2]);
    TState point = SingleStep(f, method, span.T0, span.S0, tau);
    for (int i = 0; i < 8; ++i) {
        const TNuR residual = PlaneValue(plane, point);
        if (std::fabs(residual) <= 1e-17L * scale)
            break;
        TState d;
        f.Derivative(span.T0 + tau, point, d);
        const TNuR slope = along(d);
        if (slope == 0 || !std::isfinite(slope))
            break;
        const TNuR next = std::clamp(tau - residual / slope, TNuR(0), h);
        if (next == tau)
            break;
        tau = next;
        point = SingleStep(f, method, span.T0, span.S0, tau);
    }
    return {span.T0 + tau, point};
}

TSectionResult ComputeSection(const TAnalysisSystem& system, const TState& start, const TSectionSettings& settings,
                              const std::atomic<bool>* cancel, const std::function<void(double)>& progress)
{
    const TIntegrationSettings& integration = system.Resolved.Integration;
    const std::int64_t transient = StepsFor(settings.Transient, integration.Step, "the transient");
    const std::int64_t recorded = StepsFor(settings.Time, integration.Step, "the record time");
    const TDynamicalSystem& f = *system.Resolved.Function;

    TSectionResult result;
    TNuR time = 0;
    TState state = start;
    const TNuR total = settings.Transient + settings.Time;
    std::int64_t spans = 0;
    const auto report = [&](const TStepSpan& span) {
        if (progress && total > 0 && ++spans % 4096 == 0)
            progress(static_cast<double>(std::min<TNuR>(span.T1 / total, 1)));
    };
    result.End = WalkSteps(f, integration, time, state, transient, cancel, report);
    if (result.End != TWalkEnd::Done)
        return result;
    const bool up = settings.Direction != TCrossingDirection::Down;
    const bool down = settings.Direction != TCrossingDirection::Up;
    result.End = WalkSteps(f, integration, time, state, recorded, cancel, [&](const TStepSpan& span) {
        report(span);
        const TNuR g0 = PlaneValue(settings.Plane, span.S0);
        const TNuR g1 = PlaneValue(settings.Plane, span.S1);
        // A crossing that ends exactly on the plane belongs to this step, not the next.
        if ((up && g0 < 0 && g1 >= 0) || (down && g0 > 0 && g1 <= 0))
            result.Crossings.push_back(LocateCrossing(f, integration.Method, settings.Plane, span));
    });
    return result;
}
