#pragma once

// The camera distance at which a set of points fills the view: the view's
// perspective projection and camera, without OpenGL.

#include <optional>

#include "common/NuTypes.h"
#include "view3d/Scene3D.h"

// The perspective projection of the view: vertical field of view in degrees,
// near and far planes.
inline constexpr double kViewFieldOfView = 45;
inline constexpr double kViewNear = 1;
inline constexpr double kViewFar = 500;

// How near and how far the camera may be from the origin.
inline constexpr TNuR kMinCameraDistance = 0.01L;
inline constexpr TNuR kMaxCameraDistance = 470;

struct TCameraPose {
    TNuR Polar = 0;
    TNuR Azimuth = 0;
    TGLVector3f Center{};
    TGLVector3f Up{0, 0, 1};
    double Aspect = 1;       // width / height
    double ExtraDepth = 0;   // the scene is pushed this far back beyond the look-at
};

// The distance within kMinCameraDistance … kMaxCameraDistance at which every
// finite point lies inside the picture (with a small border) and between the
// near and far planes, showing them as large as possible; where no distance
// does, the one that leaves the least outside. None when no point is finite.
std::optional<TNuR> FitCameraDistance(const TCameraPose& pose, const TNuSet& points);
