#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/Exceptions.h"
#include "common/Vectors.h"
#include "view3d/GlyphMetrics.h"
#include "view3d/SceneMath.h"

TEST(Camera, EyeFromAngles)
{
    // r = √2, θ = φ = 45°: the view's camera right after creation.
    const TGLVector3f start = EyeFromAngles(std::sqrt(2.0L), 45, 45);
    EXPECT_EQ(start[0], 0.70710677f);
    EXPECT_EQ(start[1], 0.70710677f);
    EXPECT_EQ(start[2], 1.0f);

    // The main window's preset view: r·sin60°·cos(−45°) = 50·(√3/2)·(√2/2) ≈ 30.6186.
    const TGLVector3f preset = EyeFromAngles(50, 60, -45);
    EXPECT_NEAR(preset[0], 30.618621784789726, 1e-5);
    EXPECT_NEAR(preset[1], -30.618621784789726, 1e-5);
    EXPECT_NEAR(preset[2], 25.0, 1e-5);

    // Angles are not wrapped: a full turn more gives the same eye.
    const TGLVector3f turned = EyeFromAngles(50, 60, 315);
    EXPECT_NEAR(turned[0], preset[0], 1e-5);
    EXPECT_NEAR(turned[1], preset[1], 1e-5);
}

TEST(SplitIndices, Pieces)
{
    const struct {
        const char* text;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"0;3;3;5", {0, 3, 3, 5}},
        {"", {0}},
        {"7", {7}},
        {"a;;-2; 4;+6", {0, 0, -2, 4, 6}},
        {"$10;0x1F", {16, 31}},
        {"4 ;99999999999;2.5", {0, 0, 0}},  // trailing blank, overflow, not whole
        {";", {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitIndices(c.text, ';'), c.expected) << c.text;
}

TEST(SplitIndices, ArcsStayInsideTheSet)
{
    const struct {
        const char* name;
        std::size_t points;
        std::vector<TArcRange> expected;
    } cases[] = {
        {"0;3;3;5", 10, {{0, 3}, {3, 0}, {3, 2}}},
        {"", 10, {}},
        {"5", 10, {}},
        {"2;100", 5, {{2, 3}}},
        {"-3;2", 5, {{0, 2}}},
        {"4;1", 5, {{4, 0}}},
        {"7;9", 5, {{5, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArcRanges(c.name, c.points), c.expected) << c.name;
}

TEST(TriangleNormal, RightHandRule)
{
    const TNuRArray a = MakeVector3(0, 0, 0), b = MakeVector3(2, 0, 0), c = MakeVector3(0, 3, 0);
    const std::array<double, 3> up = TriangleNormal(a, b, c);
    EXPECT_EQ(up, (std::array<double, 3>{0, 0, 1}));
    const std::array<double, 3> down = TriangleNormal(a, c, b);
    EXPECT_EQ(down, (std::array<double, 3>{0, 0, -1}));

    const std::array<double, 3> tilted = TriangleNormal(MakeVector3(1, 0, 0), MakeVector3(0, 1, 0), MakeVector3(0, 0, 1));
    for (const double component : tilted)
        EXPECT_NEAR(component, 1 / std::sqrt(3.0), 1e-15);

    // Collinear points span no area and have no direction.
    const std::array<double, 3> none = TriangleNormal(a, b, MakeVector3(4, 0, 0));
    EXPECT_TRUE(std::isnan(none[0]));

    EXPECT_THROW(TriangleNormal(MakeVector2(0, 0), MakeVector2(1, 0), MakeVector2(0, 1)), ECrossProductNotInR3);
}

TEST(ArrowRotation, TurnsZOntoTheDirection)
{
    const TNuRArray directions[] = {
        MakeVector3(1, 0, 0), MakeVector3(0, 1, 0), MakeVector3(-3, 4, 0), MakeVector3(1, 2, 3),
        MakeVector3(-1, -1, -5), MakeVector3(1e-3, 0, 1), MakeVector3(0, -2, -1e-6),
    };
    for (const TNuRArray& d : directions) {
        const TNuRMatrix r = ArrowRotation(d[0], d[1], d[2]);
        const TNuR norm = VectorNorm(d);
        for (int row = 0; row < 3; ++row) {
            // Column 2 is the image of +z.
            EXPECT_NEAR(static_cast<double>(r[row][2]), static_cast<double>(d[row] / norm), 1e-15);
            // Rows are orthonormal: R·Rᵀ = I.
            for (int other = 0; other < 3; ++other)
                EXPECT_NEAR(static_cast<double>(DotProduct(r[row], r[other])), row == other ? 1.0 : 0.0, 1e-15);
        }
        const TNuR det = DotProduct(r[0], CrossProduct(r[1], r[2]));
        EXPECT_NEAR(static_cast<double>(det), 1.0, 1e-15) << "a rotation, not a mirror";
    }
}

TEST(PointColor, NearestWholeNumberTiesToEven)
{
    const struct {
        TNuR value;
        TColor expected;
    } cases[] = {
        {255, 0x0000FF},        {255.5L, 0x000100},  {256.5L, 0x000100},  {16777215, 0xFFFFFF},
        {65280.4L, 0x00FF00},   {0, 0},              {NAN, 0},            {INFINITY, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointColor(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(GlyphText, WidthAddsAdvancesHeightIsTheCapitalA)
{
    TGlyphMetricsArray metrics{};
    metrics['1'].CellIncX = 0.5f;
    metrics['0'].CellIncX = 0.25f;
    metrics['-'].CellIncX = 0.125f;
    metrics['A'].BlackBoxY = 0.75f;
    metrics['x'].BlackBoxY = 0.5f;
    EXPECT_EQ(GlyphTextWidth(metrics, ""), 0.0);
    EXPECT_EQ(GlyphTextWidth(metrics, "10"), 0.75);
    EXPECT_EQ(GlyphTextWidth(metrics, "-100"), 1.125);
    EXPECT_EQ(GlyphTextHeight(metrics, ""), 0.0);
    for (const char* text : {"x", "10", "-20"})
        EXPECT_EQ(GlyphTextHeight(metrics, text), 0.75) << text;
}

TEST(SphereSlices, OutlineStaysWithinTheTolerance)
{
    const struct {
        double Radius, Tolerance;
        int Slices;
    } cases[] = {
        {20, 1.0 / 16, 64},    // π/acos(1 − 1/320) ≈ 39.7, rounded up to a power of two
        {2, 1.0 / 16, 16},     // ≈ 12.6
        {0.01, 1.0 / 16, 8},   // a speck: the fewest
        {1000, 1.0 / 16, 512}, // ≈ 281
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Radius);
        const int n = SphereSlicesFor(c.Radius, c.Tolerance);
        EXPECT_EQ(n, c.Slices);
        EXPECT_LE(c.Radius * (1 - std::cos(M_PI / n)), c.Tolerance);
    }
    for (const double radius : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(SphereSlicesFor(radius, 1.0 / 16), std::numeric_limits<int>::max()) << radius;
}
