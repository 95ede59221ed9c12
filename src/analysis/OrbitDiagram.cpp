#include "analysis/OrbitDiagram.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "analysis/LyapunovSpectrum.h"
#include "analysis/StepWalk.h"

namespace {

// The maximum of coordinate c inside a step where its derivative goes from
// positive to zero or negative: the zero of the Hermite interpolant's slope,
// then the integrator's step to that time. An error δτ in the time changes
// the value only by O(δτ²), so no further refinement is needed.
TNuR LocateMaximum(const TDynamicalSystem& f, TIntegrator method, const TStepSpan& span, int c)
{
    if (span.F1[c] == 0)
        return span.S1[c];
    const TNuR h = span.T1 - span.T0;
    const THermite p{span.S0[c], h * span.F0[c], span.S1[c], h * span.F1[c]};
    const TNuR theta = p.MaximumAt();
    return std::max({SingleStep(f, method, span.T0, span.S0, theta * h)[c], span.S0[c], span.S1[c]});
}

}  // namespace

TWalkEnd RecordOrbit(const TAnalysisSystem& system, const TOrbitRecordJob& job, TState& state, TOrbitColumn& column)
{
    const TDynamicalSystem& f = *system.Resolved.Function;
    const TIntegrationSettings& integration = system.Resolved.Integration;
    const TOrbitDiagramSettings& s = job.Settings;
    const int c = job.Coordinate;
    TNuR time = 0;
    TWalkEnd end = WalkSteps(f, integration, time, state, job.TransientSteps, job.Cancel, [](const TStepSpan&) {});
    if (end == TWalkEnd::Done) {
        const bool up = s.Direction != TCrossingDirection::Down;
        const bool down = s.Direction != TCrossingDirection::Up;
        end = WalkSteps(f, integration, time, state, job.RecordSteps, job.Cancel, [&](const TStepSpan& span) {
            if (s.Record == TOrbitRecord::Maxima) {
                if (span.F0[c] > 0 && span.F1[c] <= 0)
                    column.Values.push_back(LocateMaximum(f, integration.Method, span, c));
                return;
            }
            const TNuR g0 = PlaneValue(s.Section, span.S0);
            const TNuR g1 = PlaneValue(s.Section, span.S1);
            if ((up && g0 < 0 && g1 >= 0) || (down && g0 > 0 && g1 <= 0))
                column.Values.push_back(LocateCrossing(f, integration.Method, s.Section, span).Point[c]);
        });
    }
    column.BlewUp = end == TWalkEnd::BlowUp;
    return end;
}

namespace {

TTrajectoryRequest WithParameter(const TTrajectoryRequest& request, const std::string& name, TNuR value)
{
    TTrajectoryRequest r = request;
    const auto same = [&name](const auto& p) { return p.first == name; };
    r.Parameters.erase(std::remove_if(r.Parameters.begin(), r.Parameters.end(), same), r.Parameters.end());
    r.Parameters.emplace_back(name, value);
    return r;
}

void CheckSettings(const TTrajectoryRequest& request, const TOrbitDiagramSettings& s, const TAnalysisSystem& system)
{
    std::string names;
    bool found = false;
    for (const TSystemParameter& p : system.Resolved.Descriptor.Parameters) {
        names += (names.empty() ? "" : ", ") + p.Name;
        found = found || p.Name == s.Parameter;
    }
    if (!found)
        throw EAnalysisError("the system " + (request.Equations.empty() ? request.System : std::string("typed")) +
                             " has no parameter \"" + s.Parameter + "\"; its parameters: " +
                             (names.empty() ? std::string("none") : names));
    if (!std::isfinite(s.From) || !std::isfinite(s.To) || !(s.From < s.To))
        throw EAnalysisError("expected a range FROM:TO with FROM below TO, got " + ShortNumber(s.From) + ":" +
                             ShortNumber(s.To));
    if (s.Count < 2 || s.Count > kMaxOrbitValues)
        throw EAnalysisError("expected a count of values from 2 to " + std::to_string(kMaxOrbitValues) + ", got " +
                             std::to_string(s.Count));
    if (s.Coordinate < -1 || s.Coordinate > 2)
        throw EAnalysisError("expected the coordinate x, y or z");
    if (s.LargestExponent && !(std::isfinite(s.ExponentTime) && s.ExponentTime > 0))
        throw EAnalysisError("expected a time above 0 to measure the largest exponent over, got " +
                             ShortNumber(s.ExponentTime));
}

// One value: its orbit from `state` (left where the orbit ended) and, when
// asked, the largest exponent from the same start.
TWalkEnd RecordValue(const TAnalysisSystem& system, const TOrbitRecordJob& job, TState& state, TOrbitColumn& column)
{
    const TState start = state;
    const TWalkEnd end = RecordOrbit(system, job, state, column);
    if (end == TWalkEnd::Cancelled || !job.Settings.LargestExponent)
        return end;
    TSpectrumSettings spectrum;
    spectrum.Transient = job.Settings.Transient;
    spectrum.Time = job.Settings.ExponentTime;
    spectrum.Samples = 0;
    const TLyapunovSpectrum s = ComputeLyapunovSpectrum(system, start, spectrum, job.Cancel);
    if (s.End == TWalkEnd::Cancelled)
        return s.End;
    if (s.End == TWalkEnd::Done)
        column.LargestExponent = s.Exponents[0];
    return end;
}

}  // namespace

int NaturalCoordinate(const TSystemDescriptor& system)
{
    return system.Name == "rossler" ? 0 : 2;
}

TNuR OrbitParameterValue(const TOrbitDiagramSettings& settings, int k)
{
    if (k == settings.Count - 1)
        return settings.To;
    return settings.From + (settings.To - settings.From) * k / (settings.Count - 1);
}

TOrbitDiagram ComputeOrbitDiagram(const TTrajectoryRequest& request, const TOrbitDiagramSettings& settings,
                                  const std::atomic<bool>* cancel, const TOrbitProgress& progress,
                                  const TOrbitColumnDone& columnDone)
{
    const TAnalysisSystem first = MakeAnalysisSystem(request);
    CheckSettings(request, settings, first);
    // Both ends resolve, so every value between does (the checks are on finiteness).
    MakeAnalysisSystem(WithParameter(request, settings.Parameter, settings.From));
    MakeAnalysisSystem(WithParameter(request, settings.Parameter, settings.To));
    const TNuR step = first.Resolved.Integration.Step;
    TOrbitDiagram diagram;
    diagram.Coordinate = settings.Coordinate >= 0 ? settings.Coordinate : NaturalCoordinate(first.Resolved.Descriptor);
    const TOrbitRecordJob job{settings, diagram.Coordinate, StepsFor(settings.Transient, step, "the transient"),
                         StepsFor(settings.RecordTime, step, "the record time"), cancel};

    const int count = settings.Count;
    std::vector<TOrbitColumn> columns(static_cast<std::size_t>(count));
    std::vector<char> finished(static_cast<std::size_t>(count), 0);
    const auto column = [&](int k) -> TOrbitColumn& { return columns[static_cast<std::size_t>(k)]; };
    for (int k = 0; k < count; ++k)
        column(k).Parameter = OrbitParameterValue(settings, k);

    if (settings.Continue) {
        TState state = first.Resolved.InitialPoint;
        for (int k = 0; k < count; ++k) {
            const TAnalysisSystem system =
                MakeAnalysisSystem(WithParameter(request, settings.Parameter, column(k).Parameter));
            const TWalkEnd end = RecordValue(system, job, state, column(k));
            if (end == TWalkEnd::Cancelled)
                break;
            finished[static_cast<std::size_t>(k)] = 1;
            // A branch that blew up cannot be followed: the next value starts afresh.
            if (end == TWalkEnd::BlowUp)
                state = first.Resolved.InitialPoint;
            if (columnDone)
                columnDone(k, column(k));
            if (progress)
                progress(k + 1, count);
        }
    } else {
        std::exception_ptr failure;
        int done = 0;
        const int threads = settings.Threads > 0 ? settings.Threads : omp_get_max_threads();
        // One value per task: values near a bifurcation cost the same as the
        // others, but blow-ups end early, so hand them out one at a time.
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
        for (int k = 0; k < count; ++k) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                continue;
            try {
                const TAnalysisSystem system =
                    MakeAnalysisSystem(WithParameter(request, settings.Parameter, column(k).Parameter));
                TState state = system.Resolved.InitialPoint;
                if (RecordValue(system, job, state, column(k)) == TWalkEnd::Cancelled)
                    continue;
                finished[static_cast<std::size_t>(k)] = 1;
            } catch (...) {
#pragma omp critical(vortiq_orbit_failure)
                if (!failure)
                    failure = std::current_exception();
                continue;
            }
#pragma omp critical(vortiq_orbit_progress)
            {
                ++done;
                if (columnDone)
                    columnDone(k, column(k));
                if (progress)
                    progress(done, count);
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    for (int k = 0; k < count; ++k)
        if (finished[static_cast<std::size_t>(k)])
            diagram.Columns.push_back(std::move(column(k)));
    diagram.Cancelled = static_cast<int>(diagram.Columns.size()) < count;
    return diagram;
}
