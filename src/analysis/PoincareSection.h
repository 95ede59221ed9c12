#pragma once

// A Poincaré section: where a trajectory crosses the plane a·x + b·y + c·z = d.
// Each crossing is located on the integrator's step that contains it: a
// cubic Hermite interpolant of the step gives a first estimate, then Newton's
// method on the integrator's own single step from the step's start point puts
// it on the plane to rounding.
//
//   TSectionSettings settings;
//   settings.Plane = ParsePlane("z=27");
//   settings.Direction = TCrossingDirection::Up;
//   TSectionResult r = ComputeSection(MakeAnalysisSystem(request), start, settings);

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "analysis/AnalysisSystem.h"

struct TStepSpan;

struct TPlane {
    TState Normal{0, 0, 1};  // (a, b, c), not zero
    TNuR Offset = 0;         // d
};

// "x=V", "y=V", "z=V" (spaces allowed) or "a,b,c,d"; numbers may be
// fractions such as 8/3. Raises EAnalysisError naming what is accepted.
TPlane ParsePlane(const std::string& text);

enum class TCrossingDirection {
    Up,    // a·x + b·y + c·z − d goes from negative to positive
    Down,  // from positive to negative
    Both,
};

struct TSectionSettings {
    TPlane Plane;
    TCrossingDirection Direction = TCrossingDirection::Both;
    TNuR Transient = 0;  // time integrated before crossings count
    TNuR Time = 100;     // time during which crossings are recorded
};

struct TCrossing {
    TNuR Time = 0;
    TState Point{};
};

struct TSectionResult {
    std::vector<TCrossing> Crossings;  // in time order
    TWalkEnd End = TWalkEnd::Done;
};

// From `start` at time 0 with the system's accurate integration; `progress`
// is told the fraction of the time (transient and recorded) done, now and
// then. Raises EAnalysisError for a negative or excessive time.
TSectionResult ComputeSection(const TAnalysisSystem& system, const TState& start, const TSectionSettings& settings,
                              const std::atomic<bool>* cancel = nullptr,
                              const std::function<void(double)>& progress = {});

// Locates a crossing of the plane inside a step whose ends lie on opposite
// sides (g(S0) and g(S1) of opposite signs, or g(S1) = 0).
TCrossing LocateCrossing(const TDynamicalSystem& f, TIntegrator method, const TPlane& plane, const TStepSpan& span);

// a·x + b·y + c·z − d.
TNuR PlaneValue(const TPlane& plane, const TState& s);
