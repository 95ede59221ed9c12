#include "view3d/CameraFit.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "view3d/SceneMath.h"

namespace {

using TVec = std::array<double, 3>;

TVec Minus(const TVec& a, const TVec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const TVec& a, const TVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
TVec Cross(const TVec& a, const TVec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
TVec Unit(const TVec& a)
{
    const double length = std::sqrt(Dot(a, a));
    return length > 0 ? TVec{a[0] / length, a[1] / length, a[2] / length} : a;
}
TVec FromFloats(const TGLVector3f& v) { return {v[0], v[1], v[2]}; }

// The picture keeps this share of its half width and height for the points.
constexpr double kBorder = 0.95;
// Distances tried, spaced evenly on a log scale from the nearest to the farthest.
constexpr int kDistanceSteps = 400;

struct TFit {
    double Fill = 0;     // the largest share of the half picture a point reaches
    double Badness = 0;  // ≤ 1 when every point is in the picture and between the planes
};

TFit FitAt(const TCameraPose& pose, const std::vector<TVec>& points, TNuR distance)
{
    // The camera frame as the look-at transform builds it.
    const TVec eye = FromFloats(EyeFromAngles(distance, pose.Polar, pose.Azimuth));
    const TVec forward = Unit(Minus(FromFloats(pose.Center), eye));
    const TVec side = Unit(Cross(forward, FromFloats(pose.Up)));
    const TVec up = Cross(side, forward);
    const double tanY = std::tan(kViewFieldOfView / 2 * std::numbers::pi / 180);
    const double tanX = tanY * pose.Aspect;
    double fill = 0, nearest = kViewFar, farthest = 0;
    for (const TVec& p : points) {
        const TVec v = Minus(p, eye);
        const double depth = Dot(forward, v) + pose.ExtraDepth;
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
        if (depth > 0)
            fill = std::max({fill, std::fabs(Dot(side, v)) / (depth * tanX), std::fabs(Dot(up, v)) / (depth * tanY)});
    }
    const double beforeNear = nearest > 0 ? kViewNear / nearest : std::numeric_limits<double>::infinity();
    return {fill, std::max({fill / kBorder, farthest / kViewFar, beforeNear})};
}

}  // namespace

std::optional<TNuR> FitCameraDistance(const TCameraPose& pose, const TNuSet& points)
{
    std::vector<TVec> finite;
    finite.reserve(points.Vectors.size());
    for (std::size_t i = 0; i < points.Vectors.size(); ++i) {
        const auto p = points.Vectors[i];
        if (p.size() >= 3 && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
            finite.push_back({static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])});
    }
    if (finite.empty())
        return std::nullopt;
    // Nearer is not always larger: the scene sits beyond the look-at point.
    // Of the distances where every point shows, the one that shows them
    // largest; when none does, the one that leaves the least outside.
    TNuR best = kMaxCameraDistance;
    TFit bestFit = FitAt(pose, finite, best);
    for (int i = 0; i < kDistanceSteps; ++i) {
        const TNuR distance =
            kMinCameraDistance * std::pow(kMaxCameraDistance / kMinCameraDistance, static_cast<TNuR>(i) / (kDistanceSteps - 1));
        const TFit fit = FitAt(pose, finite, distance);
        const bool shows = fit.Badness <= 1, bestShows = bestFit.Badness <= 1;
        if ((shows && (!bestShows || fit.Fill > bestFit.Fill)) || (!shows && !bestShows && fit.Badness < bestFit.Badness)) {
            best = distance;
            bestFit = fit;
        }
    }
    return best;
}
