#include <gtest/gtest.h>

#include "common/Colors.h"

namespace {

TEST(Colors, HsvToTColorTable)
{
    struct Case {
        THSV hsv;
        TColor expected;
    };
    const Case cases[] = {
        {{240, 1, 1}, 0xFF0000}, {{0, 1, 1}, 0x0000FF},  {{120, 1, 1}, 0x00FF00},
        {{60, 1, 1}, 0x00FFFF},  {{360, 1, 1}, 0x0000FF}, {{30, 1, 1}, 0x0080FF},  // G = Round(127.5) = 128
        {{0, 0, 1}, 0xFFFFFF},   {{200, 0.5, 0}, 0x000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HSVToTColor(c.hsv), c.expected) << "H " << c.hsv.H << " S " << c.hsv.S << " V " << c.hsv.V;
}

TEST(Colors, RoundingIsHalfToEvenAndChannelsKeepTheirLowByte)
{
    EXPECT_EQ(RGBToTColor(MakeRGB(0.5, 0, 0)), 128u);       // 127.5 → 128
    EXPECT_EQ(RGBToTColor(MakeRGB(1.5, 0, 0)), 382u - 256); // 382.5 → 382, not 383
    EXPECT_EQ(RGBToTColor(MakeRGB(1.2, 0, 0)), 50u);        // Round(306) = 306, low byte 50
    EXPECT_EQ(RGBToHex24(MakeRGB(1, 0.5, 0)), 0xFF8000u);   // red first
    EXPECT_EQ(RGBToTColor(MakeRGB(1, 0.5, 0)), 0x0080FFu);  // red in the low byte
}

TEST(Colors, EveryTColorSurvivesTheRoundTripThroughRgb)
{
    for (TColor c = 0; c <= 0xFFFFFF; c += 0x010101 * 3 + 0x000700)
        ASSERT_EQ(RGBToTColor(TColorToRGB(c)), c);
    for (int byte = 0; byte < 256; ++byte) {
        const TColor c = static_cast<TColor>(byte | (255 - byte) << 8 | (byte ^ 0x5A) << 16);
        ASSERT_EQ(RGBToTColor(TColorToRGB(c)), c);
    }
}

TEST(Colors, RgbToHsvAndHsl)
{
    struct Case {
        TRGB rgb;
        THSV hsv;
        THSL hsl;
    };
    const Case cases[] = {
        {{1, 1, 1}, {0, 0, 1}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 1, 1}, {0, 1, 0.5}},
        {{0.5, 0.5, 0.5}, {0, 0, 0.5}, {0, 0, 0.5}},
        {{0, 0, 1}, {240, 1, 1}, {240, 1, 0.5}},
        {{1, 1, 0}, {60, 1, 1}, {60, 1, 0.5}},  // red and green tie: the red branch
        {{1, 0, 1}, {300, 1, 1}, {300, 1, 0.5}},
    };
    for (const Case& c : cases) {
        const THSV hsv = RGBToHSV(c.rgb);
        EXPECT_DOUBLE_EQ(hsv.H, c.hsv.H);
        EXPECT_DOUBLE_EQ(hsv.S, c.hsv.S);
        EXPECT_DOUBLE_EQ(hsv.V, c.hsv.V);
        const THSL hsl = RGBToHSL(c.rgb);
        EXPECT_DOUBLE_EQ(hsl.H, c.hsl.H);
        EXPECT_DOUBLE_EQ(hsl.S, c.hsl.S);
        EXPECT_DOUBLE_EQ(hsl.L, c.hsl.L);
    }
}

TEST(Colors, HslRoundTripsThroughRgb)
{
    for (TColor c : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x336699u, 0x808080u, 0xF0F8FFu, 0x123456u}) {
        EXPECT_EQ(HSLToTColor(RGBToHSL(TColorToRGB(c))), c) << std::hex << c;
        EXPECT_EQ(HSVToTColor(RGBToHSV(TColorToRGB(c))), c) << std::hex << c;
    }
}

TEST(Colors, NormalizeHue)
{
    const std::pair<double, double> cases[] = {{-30, 330}, {725, 5}, {360, 360}, {720, 360}, {0, 0},
                                               {-360, 0},  {359.5, 359.5}, {1e10 + 30, 310}, {-1e10 - 30, 50},
                                               {1e300, 360}, {-1e300, 0}};
    for (auto [in, out] : cases)
        EXPECT_NEAR(NormalizeHue(in), out, 1e-9) << in;
    // Infinite hues would never finish the repeated subtraction.
    EXPECT_EQ(NormalizeHue(std::numeric_limits<double>::infinity()), 0);
}

TEST(Colors, IsDarkColor)
{
    EXPECT_TRUE(IsDarkColor(0x7F7F7F));
    EXPECT_FALSE(IsDarkColor(0x808080));
    EXPECT_TRUE(IsDarkColor(0xFF0000));   // (0 + 0 + 255) div 3 = 85
    EXPECT_FALSE(IsDarkColor(0xFFFF00));  // 170
}

}  // namespace
