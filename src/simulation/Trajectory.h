#pragma once

// What the window and the command line ask for, and what they get back.
//
//   TTrajectoryRequest request;            // Lorenz, forward Euler, 100 000 steps
//   request.System = "rossler";
//   request.Integrator = TIntegrator::RungeKutta4;
//   TTrajectoryResult result = ComputeTrajectories(request);
//   const TNuSet& points = result.Trajectories[0].Points;   // (x, y, z, colour) per step
//
// With the defaults the points are bit-identical to ComputeLorenzTrajectory's.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Exceptions.h"
#include "common/WorkControl.h"
#include "simulation/DynamicalSystem.h"
#include "simulation/Integrators.h"

// A request that cannot be computed: an unknown system or parameter, a value
// that is not finite, a step or count out of range, a bad equation. The
// message names the setting and what is accepted.
enum class TRequestSetting { System, Equations, Parameters, InitialPoint, Step, Steps, Tolerance, Trajectories,
                             Perturbation };
class ETrajectoryRequestError : public Exception {
public:
    ETrajectoryRequestError(TRequestSetting setting, const std::string& message, std::string unknownParameter = {})
        : Exception(message), m_setting(setting), m_unknownParameter(std::move(unknownParameter))
    {
    }
    // The setting at fault, so that a caller can name its own field or option.
    TRequestSetting Setting() const { return m_setting; }
    // A name the equations use that has no value, when that is the fault, so
    // that a caller can say how to give it one.
    const std::string& UnknownParameter() const { return m_unknownParameter; }

private:
    TRequestSetting m_setting;
    std::string m_unknownParameter;
};

inline constexpr std::int64_t kMaxSteps = 10'000'000;  // 680 MB of points per trajectory
inline constexpr int kMaxTrajectories = 16;

struct TTrajectoryRequest {
    std::string System = "lorenz";  // a built-in system's name; not used when Equations is set
    std::string Equations;          // a custom system: "dx = …; dy = …; dz = …"
    // Built-in: parameter values that replace the classic ones, by name.
    // Custom: the parameters the equations use.
    std::vector<std::pair<std::string, TNuR>> Parameters;
    std::optional<TState> InitialPoint;  // default: the system's classic initial point
    std::optional<TIntegrator> Integrator;  // default: the system's own (Lorenz: forward Euler)
    std::optional<TNuR> Step;               // default: the system's step
    std::int64_t Steps = 100'000;
    TNuR Tolerance = 1e-9L;  // Dormand–Prince only
    bool Coloured = false;
    // Colours every system on its trajectory's own speeds, also one whose
    // descriptor fixes the scale (Lorenz's 0…500).
    bool FittedSpeedScale = false;
    bool SkipInitial = false;  // leave out the points up to time 1000·step
    // Trajectory k (0 < k < Trajectories) starts at the initial point + k·Perturbation on x.
    int Trajectories = 1;
    TNuR Perturbation = 1e-6L;
};

// The system a request names, with its parameter values in place.
struct TResolvedSystem {
    TSystemDescriptor Descriptor;  // Parameters hold the values in use
    std::shared_ptr<const TDynamicalSystem> Function;
    TIntegrationSettings Integration;
    TState InitialPoint{};
};
// Raises ETrajectoryRequestError (EEquationError's message for bad equations),
// also for values beyond the arithmetic used (see RequestLimits.h).
TResolvedSystem ResolveSystem(const TTrajectoryRequest& request);

// The speeds that colouring maps to hue 240 (blue) and hue 0 (red).
struct TSpeedRange {
    TNuR AtBlue = 0;
    TNuR AtRed = 0;
};

struct TTrajectory {
    TState InitialPoint{};
    TNuSet Points;  // one (x, y, z, colour) per stored step
    // The hue scale of the colouring: Lorenz's fixed 0…500, otherwise the
    // lowest and highest speed among the stored points.
    TSpeedRange SpeedRange;
};

struct TTrajectoryResult {
    TResolvedSystem System;
    std::int64_t SkippedSteps = 0;  // steps whose points were left out at the start
    std::vector<TTrajectory> Trajectories;
};

// Each trajectory is computed exactly as a single run from its own initial
// point. Raises ETrajectoryRequestError before computing anything, and
// EWorkCancelled when `control` stops it (looked at every few thousand steps).
TTrajectoryResult ComputeTrajectories(const TTrajectoryRequest& request, const TWorkControl& control = {});

// One trajectory of a resolved system. Each point carries the position after
// a step and the colour of the speed |f| at the grid point the step started
// from; with SkipInitial the steps that end at t ≤ 1000·step are left out.
TTrajectory ComputeTrajectory(const TResolvedSystem& system, const TState& start, std::int64_t steps,
                              bool coloured, bool skipInitial);

// Where a trajectory overflowed: the first of `points` with a coordinate that
// is not a finite number, none when every point is finite.
std::optional<std::size_t> FirstNonFinitePoint(const TNuSet& points);
// The grid time of point `index` of a trajectory whose first `skipped` steps
// of `step` were left out (point i lies at step skipped + i + 1).
TNuR PointTime(std::int64_t skipped, std::size_t index, TNuR step);
// The first point of trajectory k of `result` where it has overflowed: a
// coordinate, or f there (the speed a data file gives), is not finite.
std::optional<std::size_t> FirstOverflowedPoint(const TTrajectoryResult& result, std::size_t k);
// Ends every trajectory of `result` before its first overflowed point and
// returns the grid time of the earliest such point, none when there is none.
std::optional<TNuR> CutAtBlowUp(TTrajectoryResult& result);

// The colour for speed v on a trajectory's own scale: hue 240 at AtBlue
// falling linearly to 0 at AtRed, clamped; a NaN speed is red.
std::uint32_t ScaledSpeedColour(TNuR speed, const TSpeedRange& range);
