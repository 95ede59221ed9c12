#include <gtest/gtest.h>

#include <cmath>

#include "view3d/OutlineFont.h"

namespace {

const TOutlineFont& Font()
{
    static const TOutlineFont font = LoadOutlineFont(ResolveFontFile("Arial"));
    return font;
}

double SignedArea(const std::vector<TPoint2f>& contour)
{
    double twice = 0;
    for (std::size_t i = 0; i < contour.size(); ++i) {
        const TPoint2f& p = contour[i];
        const TPoint2f& q = contour[(i + 1) % contour.size()];
        twice += static_cast<double>(p[0]) * q[1] - static_cast<double>(q[0]) * p[1];
    }
    return twice / 2;
}

}  // namespace

TEST(OutlineFont, ArialResolvesToAnOutlineFont)
{
    const TFontFile file = ResolveFontFile("Arial");
    EXPECT_NE(file.Path.find("LiberationSans"), std::string::npos) << file.Path;
}

TEST(OutlineFont, MetricsInEmUnits)
{
    const TGlyphMetricsArray& m = Font().Metrics;
    // A font metric-compatible with Arial advances every digit by 1139/2048 em.
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_FLOAT_EQ(m[static_cast<unsigned char>(digit)].CellIncX, 1139.0f / 2048) << digit;
    EXPECT_DOUBLE_EQ(GlyphTextWidth(m, "10"), static_cast<double>(m['1'].CellIncX) + m['0'].CellIncX);

    // The capital A stands on the baseline and reaches the cap height, below 1 em.
    const TGlyphMetricsFloat& a = m['A'];
    EXPECT_GT(a.BlackBoxY, 0.6f);
    EXPECT_LT(a.BlackBoxY, 0.8f);
    EXPECT_FLOAT_EQ(a.GlyphOriginY, a.BlackBoxY);
    for (const char* text : {"x", "10", "-20", "Wg"})
        EXPECT_EQ(GlyphTextHeight(m, text), static_cast<double>(a.BlackBoxY)) << text;

    EXPECT_EQ(m[255].CellIncX, 0.0f) << "code 255 has no glyph";
    EXPECT_TRUE(Font().Glyphs[' '].Triangles.empty());
    EXPECT_GT(m[' '].CellIncX, 0.0f);
}

TEST(OutlineFont, TrianglesFillExactlyTheOutline)
{
    // Outer contours and holes run in opposite directions, so the signed
    // areas of a glyph's contours add up to its filled area.
    for (const unsigned char code : {0x30, 0x38, 0x41, 0x42, 0x6F, 0x78, 0x7A, 0x2D, 0x40, 0xE9 /* 0 8 A B o x z - @ é */}) {
        const TGlyphOutline& glyph = Font().Glyphs[code];
        double outline = 0;
        for (const auto& contour : glyph.Contours)
            outline += SignedArea(contour);
        double triangles = 0;
        ASSERT_EQ(glyph.Triangles.size() % 3, 0u);
        ASSERT_FALSE(glyph.Triangles.empty()) << code;
        for (std::size_t i = 0; i < glyph.Triangles.size(); i += 3) {
            const double area = SignedArea({glyph.Triangles[i], glyph.Triangles[i + 1], glyph.Triangles[i + 2]});
            EXPECT_GT(area, 0) << "counter-clockwise, glyph " << code;
            triangles += area;
        }
        EXPECT_NEAR(triangles, std::fabs(outline), 1e-4) << code;
        EXPECT_GT(triangles, 0.005) << code;
    }
}

TEST(OutlineFont, MissingFontFileIsReported)
{
    try {
        LoadOutlineFont({"no/such/font.ttf", 0});
        FAIL() << "no error";
    } catch (const EOutlineFont& error) {
        EXPECT_NE(std::string(error.what()).find("no/such/font.ttf"), std::string::npos) << error.what();
    }
}
