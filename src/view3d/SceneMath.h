#pragma once

// The arithmetic of the 3-D view that needs no OpenGL: camera, normals, arrow
// rotations, arc indices and point colours. All in extended precision.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/Colors.h"
#include "common/NuTypes.h"
#include "view3d/Scene3D.h"

// The eye on the sphere of radius Distance around the origin:
//   θ = Polar·π/180, φ = Azimuth·π/180,
//   Eye = (r·sin θ·cos φ, r·sin θ·sin φ, r·cos θ), each rounded to single.
TGLVector3f EyeFromAngles(TNuR Distance, TNuR Polar, TNuR Azimuth);

// The unit normal of the triangle P0 P1 P2 by the right-hand rule
// (counter-clockwise vertices face the viewer). Raises the vector errors for
// points of other than three components; a zero-area triangle has no normal
// and gives NaN components.
std::array<double, 3> TriangleNormal(std::span<const TNuR> P0, std::span<const TNuR> P1, std::span<const TNuR> P2);

// The 3 × 3 rotation by the angle between +z and d about the axis (−dy, dx, 0)/h,
// h = √(dx² + dy²): it turns +z onto the direction of d. Needs h > 0.
TNuRMatrix ArrowRotation(TNuR dx, TNuR dy, TNuR dz);

// Splits "0;3;3;5" at the separator into integers; a piece that is not a valid
// integer (also an empty piece) gives 0. n separators give n + 1 numbers; an
// empty text gives (0).
std::vector<std::int32_t> SplitIndices(std::string_view text, char separator);

// The colour of a coloured point: component 3 rounded to the nearest integer
// (ties to even) and read as a TColor. Values that are not finite give black.
TColor PointColor(TNuR c);

// One arc of a di3Sparcs job: vectors First … First + Count − 1.
struct TArcRange {
    std::size_t First = 0;
    std::size_t Count = 0;
    bool operator==(const TArcRange&) const = default;
};
// The arcs named by a set name "A0;A1;…;An": arc i runs from Ai to Ai+1 − 1.
// Indices are clamped into 0 … pointCount, so no arc reaches outside the set;
// a reversed pair gives an empty arc.
std::vector<TArcRange> ArcRanges(std::string_view setName, std::size_t pointCount);

// How finely a sphere that shows radiusPixels pixels wide on screen must be
// divided around its axis so that its outline strays from the true circle by
// at most tolerancePixels: the chord error of n slices is R·(1 − cos(π/n)).
// The count is rounded up to a power of two, so a ball moving nearer and
// farther needs only a few compiled versions; it is at least 8. A radius that
// is not finite or not positive gives INT_MAX (divide as finely as asked).
int SphereSlicesFor(double radiusPixels, double tolerancePixels);
