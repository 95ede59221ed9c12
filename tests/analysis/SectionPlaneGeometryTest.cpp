// Where a section's plane lies: the plot's axes in the plane and the
// polygon it cuts out of the view box.

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/SectionPlaneGeometry.h"

namespace {

long double Dot(const TState& a, const TState& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

TEST(SectionPlaneGeometry, AxesLieInThePlaneOrthonormalAndGiveBackTheirCoordinates)
{
    const struct {
        const char* Plane;
        const char* Across;
        const char* Up;
    } cases[] = {{"x=3", "y", "z"}, {"y=-2", "x", "z"}, {"z=27", "x", "y"},
                 {"1,0,-1,-10", "u", "w"}, {"2,3,6,7", "u", "w"}, {"0,0,-4,8", "x", "y"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Plane);
        const TPlane plane = ParsePlane(c.Plane);
        const TPlaneFrame frame = PlaneFrameOf(plane);
        EXPECT_EQ(frame.AcrossName, c.Across);
        EXPECT_EQ(frame.UpName, c.Up);
        EXPECT_NEAR(static_cast<double>(Dot(frame.Across, frame.Across)), 1, 1e-15);
        EXPECT_NEAR(static_cast<double>(Dot(frame.Up, frame.Up)), 1, 1e-15);
        EXPECT_NEAR(static_cast<double>(Dot(frame.Across, frame.Up)), 0, 1e-15);
        EXPECT_NEAR(static_cast<double>(Dot(frame.Across, plane.Normal)), 0, 1e-15);
        EXPECT_NEAR(static_cast<double>(Dot(frame.Up, plane.Normal)), 0, 1e-15);
        // A point a·across + b·up from a point on the plane reads back (a, b) up
        // to that point's own coordinates.
        TState onPlane = plane.Normal;
        const long double k = plane.Offset / Dot(plane.Normal, plane.Normal);
        for (auto& v : onPlane)
            v *= k;
        const auto [u0, w0] = frame.Coordinates(onPlane);
        TState p;
        for (std::size_t i = 0; i < 3; ++i)
            p[i] = onPlane[i] + 1.5L * frame.Across[i] - 4 * frame.Up[i];
        const auto [u, w] = frame.Coordinates(p);
        EXPECT_NEAR(static_cast<double>(u - u0), 1.5, 1e-12);
        EXPECT_NEAR(static_cast<double>(w - w0), -4, 1e-12);
    }
}

TEST(SectionPlaneGeometry, ThePlanesCutThroughABoxIsAConvexPolygonOnThePlane)
{
    const TState low{-50, -50, 0}, high{50, 50, 50};
    const struct {
        const char* Plane;
        std::size_t Corners;
    } cases[] = {{"z=27", 4}, {"x=0", 4}, {"1,0,-1,-10", 4}, {"1,1,1,40", 6}, {"1,1,1,-90", 3}, {"z=60", 0},
                 {"z=50", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Plane);
        const TPlane plane = ParsePlane(c.Plane);
        const auto corners = PlaneInBox(plane, low, high);
        ASSERT_EQ(corners.size(), c.Corners);
        for (const auto& p : corners) {
            EXPECT_NEAR(static_cast<double>(PlaneValue(plane, {p[0], p[1], p[2]})), 0, 1e-9);
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_GE(p[i], static_cast<double>(low[i]) - 1e-9);
                EXPECT_LE(p[i], static_cast<double>(high[i]) + 1e-9);
            }
        }
        // In order round it: every turn (the cross product of consecutive
        // edges along the normal) has the same sign.
        int positive = 0, negative = 0;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const auto& a = corners[k];
            const auto& b = corners[(k + 1) % corners.size()];
            const auto& d = corners[(k + 2) % corners.size()];
            const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {d[0] - b[0], d[1] - b[1], d[2] - b[2]};
            const double turn = static_cast<double>(plane.Normal[0]) * (e1[1] * e2[2] - e1[2] * e2[1]) +
                                static_cast<double>(plane.Normal[1]) * (e1[2] * e2[0] - e1[0] * e2[2]) +
                                static_cast<double>(plane.Normal[2]) * (e1[0] * e2[1] - e1[1] * e2[0]);
            (turn > 0 ? positive : negative) += 1;
        }
        EXPECT_TRUE(positive == 0 || negative == 0) << positive << " left turns, " << negative << " right";
    }
}
