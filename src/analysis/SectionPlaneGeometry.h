#pragma once

// Where a section's plane lies, for drawing it: two coordinates in the plane
// for the section plot, and the polygon the plane cuts out of a box for the
// 3-D view.
//
//   const TPlaneFrame frame = PlaneFrameOf(ParsePlane("z=27"));   // across x, up y
//   const auto [u, v] = frame.Coordinates(crossing.Point);
//   const auto corners = PlaneInBox(plane, {-50, 50, -50, 50, 0, 50});

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "analysis/PoincareSection.h"

// Orthonormal axes in the plane through its point nearest the origin. A
// plane x, y or z = value keeps the other two coordinates as they are
// (x = v: y across, z up; y = v: x, z; z = v: x, y), so the plot reads in the
// system's own units; any other plane gets u = n × eₖ / |n × eₖ| (eₖ the axis
// least aligned with the normal n) and w = n × u / |n|.
struct TPlaneFrame {
    std::string AcrossName, UpName;
    TState Origin{}, Across{}, Up{};
    std::pair<TNuR, TNuR> Coordinates(const TState& point) const;
};
TPlaneFrame PlaneFrameOf(const TPlane& plane);

// The corners of the plane's cut through the box [low, high] in order round
// it; empty when the plane misses the box.
std::vector<std::array<double, 3>> PlaneInBox(const TPlane& plane, const TState& low, const TState& high);
