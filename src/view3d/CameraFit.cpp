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
TVec Plus(const TVec& a, const TVec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
TVec Scaled(const TVec& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
double Dot(const TVec& a, const TVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
TVec Cross(const TVec& a, const TVec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
TVec Unit(const TVec& a)
{
    const double length = std::sqrt(Dot(a, a));
    return length > 0 ? Scaled(a, 1 / length) : a;
}
TVec FromFloats(const TGLVector3f& v) { return {v[0], v[1], v[2]}; }

// The picture keeps this share of its half width and height for the points.
constexpr double kBorder = 0.95;

constexpr double kDegree = std::numbers::pi / 180;

// The camera frame as the look-at transform builds it.
struct TFrame {
    TVec Eye, Forward, Side, Up;
    double TanX = 1, TanY = 1;
};

TFrame FrameOf(const TCameraPose& pose)
{
    TFrame frame;
    frame.Eye = FromFloats(EyeFromAngles(pose.Distance, pose.Polar, pose.Azimuth));
    frame.Forward = Unit(Minus(FromFloats(pose.Center), frame.Eye));
    frame.Side = Unit(Cross(frame.Forward, FromFloats(pose.Up)));
    frame.Up = Cross(frame.Side, frame.Forward);
    frame.TanY = std::tan(kViewFieldOfView / 2 * kDegree);
    frame.TanX = frame.TanY * pose.Aspect;
    return frame;
}

// Calls visit(p) for every point whose first three components are finite.
template <typename TVisit>
void ForEachFinitePoint(const TNuSet& points, TVisit visit)
{
    for (std::size_t i = 0; i < points.Vectors.size(); ++i) {
        const auto p = points.Vectors[i];
        if (p.size() >= 3 && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
            visit(TVec{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])});
    }
}

std::vector<TVec> FinitePoints(const TNuSet& points)
{
    std::vector<TVec> finite;
    finite.reserve(points.Vectors.size());
    ForEachFinitePoint(points, [&finite](const TVec& p) { finite.push_back(p); });
    return finite;
}

// The angle a equal to `angle` modulo 360° that lies nearest `near`.
TNuR NearestTurn(TNuR angle, TNuR near) { return angle + 360 * std::round((near - angle) / 360); }

}  // namespace

std::optional<TCameraPose> FramedCamera(const TCameraPose& pose, const TNuSet& points)
{
    const std::vector<TVec> finite = FinitePoints(points);
    if (finite.empty())
        return std::nullopt;
    const TFrame frame = FrameOf(pose);
    if (Dot(frame.Forward, frame.Forward) == 0 || Dot(frame.Side, frame.Side) == 0)
        return std::nullopt;

    TVec low = finite.front(), high = finite.front();
    for (const TVec& p : finite)
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
        }
    const TVec middle = Scaled({low[0] + high[0], low[1] + high[1], low[2] + high[2]}, 0.5);
    const TGLVector3f centre = {static_cast<float>(middle[0]), static_cast<float>(middle[1]), static_cast<float>(middle[2])};
    const TVec target = FromFloats(centre);

    // With the eye at target − k·Forward a point p lies at depth
    //   d = Forward·(p − target) + k + ExtraDepth
    // and across the line of sight at Side·(p − target), Up·(p − target),
    // which k does not change. It shows when d ≥ its across distances over
    // the border's tangents and d ≥ the near plane: the smallest such k shows
    // the points largest.
    double k = -std::numeric_limits<double>::infinity();
    for (const TVec& p : finite) {
        const TVec v = Minus(p, target);
        const double needed = std::max({std::fabs(Dot(frame.Side, v)) / (kBorder * frame.TanX),
                                        std::fabs(Dot(frame.Up, v)) / (kBorder * frame.TanY), kViewNear * 1.01});
        k = std::max(k, needed - Dot(frame.Forward, v) - pose.ExtraDepth);
    }
    const TVec eye = Minus(target, Scaled(frame.Forward, k));

    TCameraPose framed = pose;
    // The push beyond the look-at point may bring the points near enough with
    // the eye past their middle: the look-at point then lies a little ahead
    // of the eye on the same line, so the direction stays all the same.
    const double size = std::sqrt(Dot(Minus(high, low), Minus(high, low)));
    const double ahead = std::max(size, 1.0);
    if (k >= 0.1 * ahead) {
        framed.Center = centre;
    } else {
        const TVec look = Plus(eye, Scaled(frame.Forward, ahead));
        framed.Center = {static_cast<float>(look[0]), static_cast<float>(look[1]), static_cast<float>(look[2])};
    }
    const double r = std::sqrt(Dot(eye, eye));
    framed.Distance = static_cast<TNuR>(r);
    TNuR polar = r > 0 ? static_cast<TNuR>(std::acos(std::clamp(eye[2] / r, -1.0, 1.0)) / kDegree) : 0;
    TNuR azimuth = static_cast<TNuR>(std::atan2(eye[1], eye[0]) / kDegree);
    // θ and φ + 180° with −θ name the same eye: keep the side the old polar angle was on.
    if (std::sin(static_cast<double>(pose.Polar) * kDegree) < 0) {
        polar = -polar;
        azimuth += 180;
    }
    framed.Polar = NearestTurn(polar, pose.Polar);
    framed.Azimuth = NearestTurn(azimuth, pose.Azimuth);
    return framed;
}

double ViewFarPlane(const TViewBox3D& box, const TGLVector3f& eye, double extraDepth)
{
    double farthest = 0;
    for (const TNuR x : {box.XMin, box.XMax})
        for (const TNuR y : {box.YMin, box.YMax})
            for (const TNuR z : {box.ZMin, box.ZMax}) {
                const TVec v = Minus({static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)},
                                     FromFloats(eye));
                farthest = std::max(farthest, std::sqrt(Dot(v, v)));
            }
    const double reach = (farthest + extraDepth) * 1.1;
    return std::isfinite(reach) ? std::max(kViewFar, reach) : kViewFar;
}

double ShareOutOfView(const TCameraPose& pose, const TNuSet& points)
{
    // One pass without a copy: the window asks this of every new curve on
    // its own thread, and a copy of 10 000 000 points took half a second.
    const TFrame frame = FrameOf(pose);
    std::size_t finite = 0, outside = 0;
    ForEachFinitePoint(points, [&](const TVec& p) {
        const TVec v = Minus(p, frame.Eye);
        const double depth = Dot(frame.Forward, v) + pose.ExtraDepth;
        const bool shown = depth >= kViewNear && depth <= pose.Far &&
                           std::fabs(Dot(frame.Side, v)) <= depth * frame.TanX &&
                           std::fabs(Dot(frame.Up, v)) <= depth * frame.TanY;
        ++finite;
        outside += shown ? 0 : 1;
    });
    return finite == 0 ? 0 : static_cast<double>(outside) / static_cast<double>(finite);
}
