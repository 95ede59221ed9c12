#pragma once

// The orbit (bifurcation) diagram: for each of Count parameter values evenly
// spaced from From to To (both included), what a trajectory visits after a
// transient: the local maxima of one coordinate, or one coordinate of its
// crossings of a plane. Both are located inside the integrator's step, as the
// section's crossings are.
//
// By default every value starts from the initial point, so the values are
// independent and are computed on all cores in any order with the same
// result. With Continue each value starts where the previous one ended
// (following a branch through hysteresis), one after another.
//
// With LargestExponent each value also measures the largest Lyapunov
// exponent (the spectrum's, after the same transient, over ExponentTime)
// from the same start as its orbit: above 0 where the motion is chaotic,
// about 0 on a periodic orbit. It costs about ExponentTime / RecordTime
// times the diagram's own work again, so it is off by default.
//
//   TOrbitDiagramSettings settings;
//   settings.Parameter = "rho";  settings.From = 20;  settings.To = 200;
//   TOrbitDiagram diagram = ComputeOrbitDiagram(request, settings);

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/PoincareSection.h"

inline constexpr int kMaxOrbitValues = 20'000;  // ten times the widest screen's columns

enum class TOrbitRecord {
    Maxima,    // local maxima of Coordinate
    Crossings, // Coordinate at the crossings of Section
};

struct TOrbitDiagramSettings {
    std::string Parameter;
    TNuR From = 0, To = 0;
    int Count = 800;
    TNuR Transient = 100;
    TNuR RecordTime = 100;
    TOrbitRecord Record = TOrbitRecord::Maxima;
    int Coordinate = -1;  // 0, 1, 2 for x, y, z; −1: the system's natural one
    TPlane Section;
    TCrossingDirection Direction = TCrossingDirection::Up;
    bool Continue = false;
    bool LargestExponent = false;
    TNuR ExponentTime = 500;
    int Threads = 0;  // 0: all cores
};

struct TOrbitColumn {
    TNuR Parameter = 0;
    std::vector<TNuR> Values;  // in time order
    bool BlewUp = false;       // the trajectory left the finite numbers; Values holds what came before
    // With LargestExponent: λ₁ at this value; NaN when not asked or where
    // the tangent run blew up.
    TNuR LargestExponent = std::numeric_limits<TNuR>::quiet_NaN();
};

struct TOrbitDiagram {
    int Coordinate = 2;
    std::vector<TOrbitColumn> Columns;  // in parameter order; fewer when cancelled
    bool Cancelled = false;
};

// Called after each value with the number done and the total, from the
// worker threads one at a time.
using TOrbitProgress = std::function<void(int done, int total)>;
// Called with value k's column as soon as it is finished (the same column the
// result holds), from the worker threads one at a time: for drawing the
// diagram while it is computed.
using TOrbitColumnDone = std::function<void(int k, const TOrbitColumn& column)>;

// Raises EAnalysisError (a parameter the system does not have, an empty or
// reversed range, a count out of 2…kMaxOrbitValues, a bad time, an
// exponent time not above 0 when the exponent is asked for) and
// ETrajectoryRequestError before computing anything. A set cancel flag ends
// the computation soon, with the columns finished so far.
TOrbitDiagram ComputeOrbitDiagram(const TTrajectoryRequest& request, const TOrbitDiagramSettings& settings,
                                  const std::atomic<bool>* cancel = nullptr, const TOrbitProgress& progress = {},
                                  const TOrbitColumnDone& columnDone = {});

// The coordinate whose maxima show a system's period doublings best: x for
// Rössler, z otherwise.
int NaturalCoordinate(const TSystemDescriptor& system);

// The parameter values of the diagram: From + (To − From)·k/(Count − 1).
TNuR OrbitParameterValue(const TOrbitDiagramSettings& settings, int k);

// What one value of the diagram records, the step counts resolved; the
// parameter map's period measure records the same way.
struct TOrbitRecordJob {
    const TOrbitDiagramSettings& Settings;  // Record, Section, Direction
    int Coordinate;                         // 0, 1, 2
    std::int64_t TransientSteps, RecordSteps;
    const std::atomic<bool>* Cancel;
};

// One value from `state` (left where the run ended) into column.Values and
// column.BlewUp; Cancelled when the flag stopped it.
TWalkEnd RecordOrbit(const TAnalysisSystem& system, const TOrbitRecordJob& job, TState& state, TOrbitColumn& column);
