#include "analysis/ParameterMap.h"

#include <omp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

#include "analysis/LyapunovSpectrum.h"
#include "analysis/OrbitDiagram.h"

namespace {

TTrajectoryRequest WithParameters(const TTrajectoryRequest& request, const TMapAxis& across, TNuR a,
                                  const TMapAxis& up, TNuR b)
{
    TTrajectoryRequest r = request;
    const auto named = [&](const auto& p) { return p.first == across.Parameter || p.first == up.Parameter; };
    r.Parameters.erase(std::remove_if(r.Parameters.begin(), r.Parameters.end(), named), r.Parameters.end());
    r.Parameters.emplace_back(across.Parameter, a);
    r.Parameters.emplace_back(up.Parameter, b);
    return r;
}

void CheckAxis(const char* which, const TMapAxis& axis, const TAnalysisSystem& system, const TTrajectoryRequest& request)
{
    std::string names;
    bool found = false;
    for (const TSystemParameter& p : system.Resolved.Descriptor.Parameters) {
        names += (names.empty() ? "" : ", ") + p.Name;
        found = found || p.Name == axis.Parameter;
    }
    const std::string where = std::string("the ") + which + " axis: ";
    if (!found)
        throw EAnalysisError(where + "no parameter \"" + axis.Parameter + "\" in " +
                             (request.Equations.empty() ? "the system " + request.System : "the typed equations") +
                             "; expected one of: " + (names.empty() ? std::string("(none)") : names));
    if (!std::isfinite(axis.From) || !std::isfinite(axis.To) || !(axis.From < axis.To))
        throw EAnalysisError(where + "expected FROM below TO, got " + ShortNumber(axis.From) + ":" +
                             ShortNumber(axis.To));
    if (axis.Count < 1 || axis.Count > kMaxMapSide)
        throw EAnalysisError(where + "expected a count of values from 1 to " + std::to_string(kMaxMapSide) +
                             ", got " + std::to_string(axis.Count));
}

std::string Exact(TNuR value)
{
    // The shortest text that reads back as the same 80-bit value.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

bool TParameterMap::Complete() const
{
    return std::all_of(Done.begin(), Done.end(), [](char d) { return d != 0; });
}

TNuR MapAxisValue(const TMapAxis& axis, int k)
{
    if (axis.Count <= 1)
        return axis.From;
    if (k == axis.Count - 1)
        return axis.To;
    return axis.From + (axis.To - axis.From) * k / (axis.Count - 1);
}

TParameterMap MakeParameterMap(const TTrajectoryRequest& request, const TParameterMapSettings& settings)
{
    const TAnalysisSystem system = MakeAnalysisSystem(request);
    CheckAxis("first", settings.Across, system, request);
    CheckAxis("second", settings.Up, system, request);
    if (settings.Across.Parameter == settings.Up.Parameter)
        throw EAnalysisError("the two axes name the same parameter \"" + settings.Up.Parameter +
                             "\"; expected two different ones");
    const std::int64_t cells = static_cast<std::int64_t>(settings.Across.Count) * settings.Up.Count;
    if (cells > kMaxMapCells)
        throw EAnalysisError(std::to_string(settings.Across.Count) + " x " + std::to_string(settings.Up.Count) +
                             " cells are more than the " + std::to_string(kMaxMapCells) + " a map may hold");
    if (settings.Coordinate < -1 || settings.Coordinate > 2)
        throw EAnalysisError("expected the coordinate x, y or z");
    // The four corners resolve, so every cell between does (the checks are on finiteness).
    for (const TNuR a : {settings.Across.From, settings.Across.To})
        for (const TNuR b : {settings.Up.From, settings.Up.To})
            MakeAnalysisSystem(WithParameters(request, settings.Across, a, settings.Up, b));

    TParameterMap map;
    map.Request = request;
    map.Settings = settings;
    if (map.Settings.Coordinate < 0)
        map.Settings.Coordinate = NaturalCoordinate(system.Resolved.Descriptor);
    const TNuR step = system.Resolved.Integration.Step;
    map.TransientSteps = StepsFor(settings.Transient, step, "the transient");
    map.RecordSteps = StepsFor(settings.RecordTime, step, "the record time");
    if (map.RecordSteps == 0)
        throw EAnalysisError("expected a record time above 0");
    map.Values.assign(static_cast<std::size_t>(cells * map.ValuesPerCell()), std::numeric_limits<double>::quiet_NaN());
    map.Done.assign(static_cast<std::size_t>(cells), 0);
    return map;
}

int CountDistinctMaxima(std::vector<TNuR> maxima, bool atRest)
{
    if (maxima.empty())
        return 0;
    std::sort(maxima.begin(), maxima.end());
    int groups = 0;
    TNuR groupStart = 0;
    for (std::size_t k = 0; k < maxima.size() && groups < kMaxPeriod; ++k)
        if (k == 0 || maxima[k] - groupStart > kPeriodTolerance * (1 + std::fabs(groupStart))) {
            ++groups;
            groupStart = maxima[k];
        }
    return groups == 1 && atRest ? 0 : groups;
}

bool ComputeMapCell(const TParameterMap& map, int i, int j, TState& state, double* values,
                    const std::atomic<bool>* cancel)
{
    const TParameterMapSettings& s = map.Settings;
    const TAnalysisSystem system = MakeAnalysisSystem(
        WithParameters(map.Request, s.Across, MapAxisValue(s.Across, i), s.Up, MapAxisValue(s.Up, j)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (s.Measure == TMapMeasure::Period) {
        TOrbitDiagramSettings orbit;  // local maxima of the coordinate, as the orbit diagram records them
        const TOrbitRecordJob job{orbit, s.Coordinate, map.TransientSteps, map.RecordSteps, cancel};
        TOrbitColumn column;
        const TWalkEnd end = RecordOrbit(system, job, state, column);
        if (end == TWalkEnd::Cancelled)
            return false;
        if (end == TWalkEnd::BlowUp) {
            values[0] = nan;
            return true;
        }
        TState rate;
        system.Resolved.Function->Derivative(0, state, rate);
        const TNuR speed = std::sqrt(rate[0] * rate[0] + rate[1] * rate[1] + rate[2] * rate[2]);
        const TNuR size = std::sqrt(state[0] * state[0] + state[1] * state[1] + state[2] * state[2]);
        values[0] = CountDistinctMaxima(std::move(column.Values), speed <= kPeriodTolerance * (1 + size));
        return true;
    }
    TSpectrumSettings spectrum;
    spectrum.Transient = s.Transient;
    spectrum.Time = s.RecordTime;
    spectrum.Samples = 0;  // a cell keeps only its exponents
    const TLyapunovSpectrum result = ComputeLyapunovSpectrum(system, state, spectrum, cancel);
    state = result.Final;
    if (result.End == TWalkEnd::Cancelled)
        return false;
    const int count = map.ValuesPerCell();
    for (int k = 0; k < count; ++k)
        values[k] = result.End == TWalkEnd::Done ? static_cast<double>(result.Exponents[static_cast<std::size_t>(k)]) : nan;
    return true;
}

void ComputeParameterMap(TParameterMap& map, const std::vector<int>& rows, const std::atomic<bool>* cancel,
                         const TMapProgress& progress)
{
    std::vector<int> todo = rows;
    if (todo.empty())
        for (int j = 0; j < map.Height(); ++j)
            todo.push_back(j);
    const int width = map.Width();
    const int perCell = map.ValuesPerCell();
    const TState initial = MakeAnalysisSystem(map.Request).Resolved.InitialPoint;
    // The units of work: single cells, or whole rows when a cell continues
    // from its neighbour. Only units with a cell still to do.
    const bool byRow = map.Settings.ContinueFromNeighbour;
    std::vector<std::int64_t> units;
    for (const int j : todo)
        for (int i = 0; i < width; i += byRow ? width : 1) {
            const std::int64_t first = static_cast<std::int64_t>(j) * width + i;
            bool open = false;
            for (int k = 0; k < (byRow ? width : 1); ++k)
                open = open || !map.Done[static_cast<std::size_t>(first + k)];
            if (open)
                units.push_back(first);
        }
    std::int64_t done = std::count(map.Done.begin(), map.Done.end(), 1);
    const std::int64_t total = map.Cells();
    const int threads = map.Settings.Threads > 0 ? map.Settings.Threads : omp_get_max_threads();
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    const std::int64_t unitCount = static_cast<std::int64_t>(units.size());
    // One unit per task: cells that blow up end early, so hand them out one at a time.
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (std::int64_t u = 0; u < unitCount; ++u) {
        if ((cancel && cancel->load(std::memory_order_relaxed)) || failed.load(std::memory_order_relaxed))
            continue;
        const std::int64_t first = units[static_cast<std::size_t>(u)];
        const int count = byRow ? width : 1;
        try {
            // A row recomputes all its cells: each one's start is its neighbour's end.
            std::vector<double> values(static_cast<std::size_t>(count * perCell));
            TState state = initial;
            bool finished = true;
            for (int k = 0; k < count && finished; ++k) {
                const std::int64_t cell = first + k;
                finished = ComputeMapCell(map, static_cast<int>(cell % width), static_cast<int>(cell / width), state,
                                          &values[static_cast<std::size_t>(k * perCell)], cancel);
                // A branch that blew up cannot be followed: the next cell starts afresh.
                if (!std::isfinite(values[static_cast<std::size_t>(k * perCell)]))
                    state = initial;
            }
            if (!finished)
                continue;
            // One lock for the results, the progress and the first failure; a
            // failing progress call (a checkpoint that cannot be written) is
            // kept, not thrown out of the lock.
#pragma omp critical(vortiq_map)
            {
                for (int k = 0; k < count; ++k) {
                    const std::size_t cell = static_cast<std::size_t>(first + k);
                    if (!map.Done[cell])
                        ++done;
                    map.Done[cell] = 1;
                    std::copy_n(&values[static_cast<std::size_t>(k * perCell)], perCell,
                                &map.Values[cell * static_cast<std::size_t>(perCell)]);
                }
                try {
                    if (progress)
                        progress(done, total, first, count);
                } catch (...) {
                    if (!failure)
                        failure = std::current_exception();
                    failed = true;
                }
            }
        } catch (...) {
#pragma omp critical(vortiq_map)
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

std::vector<std::pair<std::string, std::string>> MapIdentity(const TParameterMap& map)
{
    const TAnalysisSystem system = MakeAnalysisSystem(map.Request);
    const TResolvedSystem& r = system.Resolved;
    const TParameterMapSettings& s = map.Settings;
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.emplace_back("system", map.Request.Equations.empty() ? map.Request.System : "typed");
    if (!map.Request.Equations.empty())
        pairs.emplace_back("equations", map.Request.Equations);
    for (const TSystemParameter& p : r.Descriptor.Parameters)
        if (p.Name != s.Across.Parameter && p.Name != s.Up.Parameter)
            pairs.emplace_back("parameter " + p.Name, Exact(p.Value));
    pairs.emplace_back("initial point",
                       Exact(r.InitialPoint[0]) + " " + Exact(r.InitialPoint[1]) + " " + Exact(r.InitialPoint[2]));
    pairs.emplace_back("integrator", IntegratorName(r.Integration.Method));
    pairs.emplace_back("step", Exact(r.Integration.Step));
    if (r.Integration.Method == TIntegrator::DormandPrince54)
        pairs.emplace_back("tolerance", Exact(r.Integration.Tolerance));
    for (const auto* axis : {&s.Across, &s.Up})
        pairs.emplace_back(axis == &s.Across ? "first axis" : "second axis",
                           axis->Parameter + "=" + Exact(axis->From) + ":" + Exact(axis->To) + ":" +
                               std::to_string(axis->Count));
    pairs.emplace_back("measure", MapMeasureName(s.Measure));
    if (s.Measure == TMapMeasure::Period)
        pairs.emplace_back("coordinate", std::string(1, static_cast<char>('x' + s.Coordinate)));
    pairs.emplace_back("transient", Exact(s.Transient));
    pairs.emplace_back("record time", Exact(s.RecordTime));
    pairs.emplace_back("continue from neighbour", s.ContinueFromNeighbour ? "yes" : "no");
    return pairs;
}

const char* MapMeasureName(TMapMeasure measure)
{
    switch (measure) {
    case TMapMeasure::Lyapunov: return "lyapunov";
    case TMapMeasure::Period: return "period";
    case TMapMeasure::Spectrum: return "spectrum";
    }
    return "";
}

std::vector<std::string> MapValueNames(TMapMeasure measure)
{
    if (measure == TMapMeasure::Spectrum)
        return {"lambda1", "lambda2", "lambda3"};
    return {MapMeasureName(measure)};
}
