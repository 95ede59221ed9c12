#include "analysis/SectionPlaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

TNuR Dot(const TState& a, const TState& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TState Cross(const TState& a, const TState& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

TState Scaled(const TState& a, TNuR k) { return {a[0] * k, a[1] * k, a[2] * k}; }

// The axis a plane "x = v", "y = v" or "z = v" is perpendicular to, or -1.
int PerpendicularAxis(const TPlane& plane)
{
    const TState& n = plane.Normal;
    for (int k = 0; k < 3; ++k)
        if (n[k] != 0 && n[(k + 1) % 3] == 0 && n[(k + 2) % 3] == 0)
            return k;
    return -1;
}

}  // namespace

std::pair<TNuR, TNuR> TPlaneFrame::Coordinates(const TState& point) const
{
    const TState d{point[0] - Origin[0], point[1] - Origin[1], point[2] - Origin[2]};
    return {Dot(d, Across), Dot(d, Up)};
}

TPlaneFrame PlaneFrameOf(const TPlane& plane)
{
    static const char* const kAxisNames[] = {"x", "y", "z"};
    TPlaneFrame frame;
    const int axis = PerpendicularAxis(plane);
    if (axis >= 0) {
        const int across = axis == 0 ? 1 : 0, up = axis == 2 ? 1 : 2;
        frame.AcrossName = kAxisNames[across];
        frame.UpName = kAxisNames[up];
        frame.Across[static_cast<std::size_t>(across)] = 1;
        frame.Up[static_cast<std::size_t>(up)] = 1;
        return frame;
    }
    const TState& n = plane.Normal;
    const TNuR length = std::sqrt(Dot(n, n));
    frame.Origin = Scaled(n, plane.Offset / (length * length));
    std::size_t least = 0;
    for (std::size_t k = 1; k < 3; ++k)
        if (std::fabs(n[k]) < std::fabs(n[least]))
            least = k;
    TState e{};
    e[least] = 1;
    const TState u = Cross(n, e);
    frame.Across = Scaled(u, 1 / std::sqrt(Dot(u, u)));
    frame.Up = Scaled(Cross(n, frame.Across), 1 / length);
    frame.AcrossName = "u";
    frame.UpName = "w";
    return frame;
}

std::vector<std::array<double, 3>> PlaneInBox(const TPlane& plane, const TState& low, const TState& high)
{
    // The plane meets the box's twelve edges where g = n·p − d changes sign
    // along them; the convex cut is those points sorted by angle round their mean.
    std::vector<TState> points;
    for (int k = 0; k < 3; ++k)
        for (int corner = 0; corner < 4; ++corner) {
            TState a, b;
            const int i = (k + 1) % 3, j = (k + 2) % 3;
            a[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)] = (corner & 1) ? high[i] : low[i];
            a[static_cast<std::size_t>(j)] = b[static_cast<std::size_t>(j)] = (corner & 2) ? high[j] : low[j];
            a[static_cast<std::size_t>(k)] = low[k];
            b[static_cast<std::size_t>(k)] = high[k];
            const TNuR ga = PlaneValue(plane, a), gb = PlaneValue(plane, b);
            if ((ga < 0 && gb < 0) || (ga > 0 && gb > 0) || ga == gb)
                continue;
            const TNuR s = ga / (ga - gb);
            TState p = a;
            p[static_cast<std::size_t>(k)] = a[k] + s * (b[k] - a[k]);
            if (std::none_of(points.begin(), points.end(), [&p](const TState& q) {
                    return std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < 1e-12L;
                }))
                points.push_back(p);
        }
    std::vector<std::array<double, 3>> corners;
    if (points.size() < 3)
        return corners;
    TState mean{};
    for (const TState& p : points)
        for (std::size_t k = 0; k < 3; ++k)
            mean[k] += p[k] / static_cast<TNuR>(points.size());
    const TPlaneFrame frame = PlaneFrameOf({plane.Normal, 0});
    std::sort(points.begin(), points.end(), [&](const TState& a, const TState& b) {
        const TState da{a[0] - mean[0], a[1] - mean[1], a[2] - mean[2]};
        const TState db{b[0] - mean[0], b[1] - mean[1], b[2] - mean[2]};
        return std::atan2(Dot(da, frame.Up), Dot(da, frame.Across)) < std::atan2(Dot(db, frame.Up), Dot(db, frame.Across));
    });
    for (const TState& p : points)
        corners.push_back({static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])});
    return corners;
}
