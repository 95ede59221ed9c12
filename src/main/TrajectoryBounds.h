#pragma once

// A trajectory whose numbers overflow (very large parameters) leaves the view
// empty; the window says so instead of showing nothing without a word.

#include <QString>
#include <optional>

#include "common/NuTypes.h"

// The time of the first point of `points` with a coordinate that is not a
// finite number, none when every point is finite. The points are the last
// of a run of `stepCount` steps of `timeStep` each (the run-in may be left
// out); point i of the full run lies at step i + 1.
std::optional<TNuR> TimeLeavingBounds(const TNuSet& points, int stepCount, TNuR timeStep);

// "The trajectory leaves every bound at t = 0.012" for a Lorenz trajectory
// that overflows, else empty.
QString TrajectoryBoundsText(const TNuSet& points);
