#include "simulation/Trajectory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>

#include "common/Colors.h"
#include "common/PointSet.h"
#include "simulation/CustomSystem.h"
#include "simulation/LorenzSystem.h"
#include "simulation/RequestLimits.h"
#include "simulation/SystemGallery.h"

namespace {

[[noreturn]] void Refuse(TRequestSetting setting, const std::string& message)
{
    throw ETrajectoryRequestError(setting, message);
}

std::string Text(TNuR value)
{
    if (std::isnan(value))
        return "NaN (not a number)";  // rather than the "-nan" 0/0 prints as
    char buffer[64];  // the shortest text that reads back as the value, whatever the locale
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void RequireFinite(TNuR value, TRequestSetting setting, const std::string& what)
{
    if (!std::isfinite(value))
        Refuse(setting, what + " must be a finite number, not " + Text(value));
}

std::string KnownSystems()
{
    std::string names;
    for (const TSystemDescriptor& system : BuiltInSystems())
        names += (names.empty() ? "" : ", ") + system.Name;
    return names;
}

std::string ParameterNames(const TSystemDescriptor& system)
{
    std::string names;
    for (const TSystemParameter& p : system.Parameters)
        names += (names.empty() ? "" : ", ") + p.Name;
    return names;
}

void ResolveBuiltIn(const TTrajectoryRequest& request, TResolvedSystem& resolved)
{
    const TSystemDescriptor* system = FindBuiltInSystem(request.System);
    if (!system)
        Refuse(TRequestSetting::System, "Unknown system \"" + request.System + "\"; the systems are " + KnownSystems());
    resolved.Descriptor = *system;
    for (const auto& [name, value] : request.Parameters) {
        TSystemParameter* match = nullptr;
        for (TSystemParameter& p : resolved.Descriptor.Parameters)
            if (p.Name == name || p.DisplayName == name)
                match = &p;
        if (!match)
            Refuse(TRequestSetting::Parameters, "Unknown parameter \"" + name + "\" of the " + system->DisplayName + " system; its parameters are " +
                   ParameterNames(*system));
        RequireFinite(value, TRequestSetting::Parameters, "Parameter " + match->Name);
        match->Value = value;
    }
    std::vector<TNuR> values;
    for (const TSystemParameter& p : resolved.Descriptor.Parameters)
        values.push_back(p.Value);
    resolved.Function = MakeBuiltInSystem(resolved.Descriptor, values);
}

void ResolveCustom(const TTrajectoryRequest& request, TResolvedSystem& resolved)
{
    // A name given twice keeps its last value.
    std::vector<std::pair<std::string, TNuR>> parameters;
    for (const auto& [name, value] : request.Parameters) {
        if (name == "x" || name == "y" || name == "z" || name == "t")
            Refuse(TRequestSetting::Parameters, "Parameter name \"" + name + "\" is taken: x, y, z and t are the state and the time");
        RequireFinite(value, TRequestSetting::Parameters, "Parameter " + name);
        bool replaced = false;
        for (auto& p : parameters)
            if (p.first == name) {
                p.second = value;
                replaced = true;
            }
        if (!replaced)
            parameters.emplace_back(name, value);
    }
    try {
        auto custom = std::make_shared<TCustomSystem>(ParseEquations(request.Equations), parameters);
        resolved.Descriptor = custom->Descriptor();
        resolved.Function = std::move(custom);
    } catch (const EEquationError& e) {
        throw ETrajectoryRequestError(TRequestSetting::Equations, e.what(), e.UnknownName());
    }
}

}  // namespace

TResolvedSystem ResolveSystem(const TTrajectoryRequest& request)
{
    TResolvedSystem resolved;
    CheckParameterLimits(request);
    if (request.Equations.empty())
        ResolveBuiltIn(request, resolved);
    else
        ResolveCustom(request, resolved);

    if (request.FittedSpeedScale)
        resolved.Descriptor.SpeedScale = TSpeedScale::Trajectory;
    resolved.InitialPoint = request.InitialPoint.value_or(resolved.Descriptor.InitialPoint);
    for (TNuR c : resolved.InitialPoint)
        RequireFinite(c, TRequestSetting::InitialPoint, "Each coordinate of the initial point");
    resolved.Integration.Method = request.Integrator.value_or(resolved.Descriptor.Integrator);
    resolved.Integration.Step = request.Step.value_or(resolved.Descriptor.Step);
    resolved.Integration.Tolerance = request.Tolerance;
    if (!(resolved.Integration.Step > 0) || !std::isfinite(resolved.Integration.Step))
        Refuse(TRequestSetting::Step, "The step must be a positive finite number, not " + Text(resolved.Integration.Step));
    if (!(request.Tolerance > 0) || !std::isfinite(request.Tolerance))
        Refuse(TRequestSetting::Tolerance, "The tolerance must be a positive finite number, not " + Text(request.Tolerance));
    if (request.Steps < 1 || request.Steps > kMaxSteps)
        Refuse(TRequestSetting::Steps, "The number of steps must be from 1 to " + std::to_string(kMaxSteps) + ", not " +
               std::to_string(request.Steps));
    if (request.Trajectories < 1 || request.Trajectories > kMaxTrajectories)
        Refuse(TRequestSetting::Trajectories, "The number of trajectories must be from 1 to " + std::to_string(kMaxTrajectories) + ", not " +
               std::to_string(request.Trajectories));
    RequireFinite(request.Perturbation, TRequestSetting::Perturbation, "The perturbation");
    CheckRequestLimits(request, resolved);
    return resolved;
}

std::uint32_t ScaledSpeedColour(TNuR speed, const TSpeedRange& range)
{
    const TNuR width = range.AtRed - range.AtBlue;
    TNuR hue = width > 0 ? 240 - ((speed - range.AtBlue) * 240) / width : 240;
    if (std::isnan(speed) || !(hue > 0))
        hue = 0;
    if (hue > 240)
        hue = 240;
    return RGBToTColor(HSVToRGB(MakeHSV(static_cast<double>(hue), 1, 1)));
}

namespace {

// Counts the steps of every walk of a computation against their total, for
// its control: reports progress and stops on the cancel flag.
class TStepMeter {
public:
    TStepMeter(const TWorkControl* control, std::int64_t totalSteps) : m_control(control), m_total(totalSteps) {}

    // After `count` more steps: raises EWorkCancelled when asked to stop.
    void Advanced(std::int64_t count)
    {
        if (!m_control)
            return;
        m_done += count;
        if (m_done - m_reported < kReportEvery && m_done < m_total)
            return;
        m_reported = m_done;
        if (m_control->Cancelled())
            throw EWorkCancelled{};
        if (m_control->Progress && m_total > 0)
            m_control->Progress(std::min(1.0, static_cast<double>(m_done) / static_cast<double>(m_total)));
    }

private:
    static constexpr std::int64_t kReportEvery = 16384;
    const TWorkControl* m_control;
    std::int64_t m_total;
    std::int64_t m_done = 0;
    std::int64_t m_reported = 0;
};

// Walks the steps of one trajectory and hands each stored one to visit(state, speed).
template <typename Visit>
void Walk(const TResolvedSystem& system, const TState& start, std::int64_t steps, bool skipInitial, bool needSpeed,
          Visit visit, TStepMeter* meter = nullptr)
{
    TIntegration walk(*system.Function, system.Integration, start);
    const TNuR skipUntil = 1000 * system.Integration.Step;
    // In batches, so that one call to the system's stepping loop takes many steps.
    std::array<TGridStep, 128> batch;
    for (std::int64_t done = 0; done < steps;) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(batch.size(), steps - done));
        walk.Advance(batch.data(), count);
        done += static_cast<std::int64_t>(count);
        if (meter)
            meter->Advanced(static_cast<std::int64_t>(count));
        for (std::size_t k = 0; k < count; ++k) {
            const TGridStep& step = batch[k];
            if (skipInitial && !(step.Time > skipUntil))
                continue;
            TNuR speed = 0;
            if (needSpeed) {
                // DotProduct order: partial sums in index order, as the Lorenz generator.
                const TState& d = step.StartDerivative;
                TNuR squares = 0;
                squares += d[0] * d[0];
                squares += d[1] * d[1];
                squares += d[2] * d[2];
                speed = std::sqrt(squares);
            }
            visit(step.State, speed);
        }
    }
}

}  // namespace

namespace {

// Walks a colouring of a system without a fixed scale makes: one for the
// speed range first, one storing the points.
int WalksPerTrajectory(const TResolvedSystem& system, bool coloured)
{
    return coloured && system.Descriptor.SpeedScale != TSpeedScale::Fixed ? 2 : 1;
}

TTrajectory ComputeMeteredTrajectory(const TResolvedSystem& system, const TState& start, std::int64_t steps,
                                     bool coloured, bool skipInitial, TStepMeter* meter)
{
    TTrajectory trajectory;
    trajectory.InitialPoint = start;
    const bool fixedScale = system.Descriptor.SpeedScale == TSpeedScale::Fixed;
    TSpeedRange& range = trajectory.SpeedRange;
    bool first = true;
    const auto track = [&](TNuR speed) {
        if (std::isnan(speed))
            return;
        if (first || speed < range.AtBlue)
            range.AtBlue = speed;
        if (first || speed > range.AtRed)
            range.AtRed = speed;
        first = false;
    };
    if (fixedScale)
        range = {0, Lorenz::kSpeedForRed};
    else if (coloured)
        // The colours need the whole range first: a walk of its own. The walk
        // is deterministic, so the storing walk sees the same speeds.
        Walk(system, start, steps, skipInitial, true, [&](const TState&, TNuR speed) { track(speed); }, meter);
    const bool trackWhileStoring = !fixedScale && !coloured;

    TNuSet& set = trajectory.Points;
    InitPointSet(set);
    SetPointSetCapacity(set, static_cast<int>(steps));
    Walk(system, start, steps, skipInitial, coloured || trackWhileStoring, [&](const TState& s, TNuR speed) {
        if (trackWhileStoring)
            track(speed);
        std::uint32_t colour = Lorenz::kPlainColour;
        if (coloured)
            colour = fixedScale ? Lorenz::SpeedColour(speed) : ScaledSpeedColour(speed, trajectory.SpeedRange);
        const std::array<TNuR, 4> point = {s[0], s[1], s[2], static_cast<TNuR>(colour)};
        AppendPoint(set, point);
    }, meter);
    FinishPointSet(set);
    return trajectory;
}

}  // namespace

TTrajectory ComputeTrajectory(const TResolvedSystem& system, const TState& start, std::int64_t steps,
                              bool coloured, bool skipInitial)
{
    return ComputeMeteredTrajectory(system, start, steps, coloured, skipInitial, nullptr);
}

TTrajectoryResult ComputeTrajectories(const TTrajectoryRequest& request, const TWorkControl& control)
{
    TTrajectoryResult result;
    result.System = ResolveSystem(request);
    const TState start = result.System.InitialPoint;
    TStepMeter meter(control.Watched() ? &control : nullptr,
                     request.Steps * request.Trajectories * WalksPerTrajectory(result.System, request.Coloured));
    for (int k = 0; k < request.Trajectories; ++k) {
        TState from = start;
        from[0] = start[0] + static_cast<TNuR>(k) * request.Perturbation;
        result.Trajectories.push_back(ComputeMeteredTrajectory(result.System, from, request.Steps, request.Coloured,
                                                               request.SkipInitial, &meter));
    }
    if (!result.Trajectories.empty())
        result.SkippedSteps = request.Steps - static_cast<std::int64_t>(result.Trajectories[0].Points.Vectors.size());
    return result;
}

std::optional<std::size_t> FirstNonFinitePoint(const TNuSet& points)
{
    for (std::size_t i = 0; i < points.Vectors.size(); ++i) {
        const std::span<const TNuR> p = points.Vectors[i];
        for (std::size_t axis = 0; axis < 3 && axis < p.size(); ++axis)
            if (!std::isfinite(p[axis]))
                return i;
    }
    return std::nullopt;
}

TNuR PointTime(std::int64_t skipped, std::size_t index, TNuR step)
{
    return static_cast<TNuR>(skipped + static_cast<std::int64_t>(index) + 1) * step;
}

std::optional<std::size_t> FirstOverflowedPoint(const TTrajectoryResult& result, std::size_t k)
{
    const TNuSet& points = result.Trajectories[k].Points;
    const std::size_t end = FirstNonFinitePoint(points).value_or(points.Vectors.size());
    const TDynamicalSystem& f = *result.System.Function;
    for (std::size_t i = 0; i < end; ++i) {
        const std::span<const TNuR> p = points.Vectors[i];
        TState d;
        f.Derivative(PointTime(result.SkippedSteps, i, result.System.Integration.Step), {p[0], p[1], p[2]}, d);
        // Typed equations compute f in double, which overflows long before 80-bit coordinates.
        if (!std::isfinite(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]))
            return i;
    }
    if (end < points.Vectors.size())
        return end;
    return std::nullopt;
}

std::optional<TNuR> CutAtBlowUp(TTrajectoryResult& result)
{
    std::optional<TNuR> earliest;
    for (std::size_t k = 0; k < result.Trajectories.size(); ++k) {
        const std::optional<std::size_t> at = FirstOverflowedPoint(result, k);
        if (!at)
            continue;
        const TNuR time = PointTime(result.SkippedSteps, *at, result.System.Integration.Step);
        if (!earliest || time < *earliest)
            earliest = time;
        TNuSet& points = result.Trajectories[k].Points;
        points.Count = static_cast<int>(*at);
        FinishPointSet(points);
    }
    return earliest;
}
