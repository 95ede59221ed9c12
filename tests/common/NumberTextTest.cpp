/*
 * Checks the text FormatReal gives for reals and the brackets VectorToText puts around vectors.
 * The three forms tested are a general form with a significant-digit limit, a fixed form with a
 * set number of decimals, and output that ignores the C locale. Table-driven cases stream the
 * failing value as a double so the case can be found.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "common/NumberText.h"

namespace {

// With digits 0 and decimals 4 the general form shows 12 significant digits. So 1/3 gives twelve
// 3s, and 123456789012 stays plain while a thirteenth digit switches to n⋅10^(e). Magnitudes of
// 1e-16 and below print as 0, and 0.00005 already takes an exponent while 0.0001 does not.
TEST(FormatReal, GeneralFormatTable)
{
    const TNuR nan = std::numeric_limits<TNuR>::quiet_NaN();
    const TNuR inf = std::numeric_limits<TNuR>::infinity();
    const std::pair<TNuR, const char*> cases[] = {
        {1, "1"},
        {-2.25L, "-2.25"},
        {1.0L / 3, "0.333333333333"},
        {8.0L / 3, "2.66666666667"},
        {0.0001L, "0.0001"},
        {0.00005L, "5⋅10^(-5)"},
        {123456789012.0L, "123456789012"},
        {1234567890123.0L, "1.23456789012⋅10^(12)"},
        {1.5e20L, "1.5⋅10^(20)"},
        {1e-17L, "0"},
        {-1e-16L, "0"},
        {nan, "Undefined"},
        {inf, "∞"},
        {-inf, "-∞"},
        {999999999999.5L, "1⋅10^(12)"},  // rounding carries into a new digit
        {0.000123456L, "0.000123456"},
        {100, "100"},
        {-1e-5L, "-1⋅10^(-5)"},
        {1.026L, "1.026"},
    };
    for (auto [x, text] : cases)
        EXPECT_EQ(FormatReal(0, 0, 4, x), text) << static_cast<double>(x);
}

TEST(FormatReal, SignificantDigitsAreClampedAndRoundHalfUpInMagnitude)
{
    EXPECT_EQ(FormatReal(3, 0, 0, 2.345L), "2.35");
    EXPECT_EQ(FormatReal(3, 0, 0, -2.345L), "-2.35");
    EXPECT_EQ(FormatReal(1, 0, 0, 1.25L), "1.3");  // clamped to 2 digits
    EXPECT_EQ(FormatReal(30, 0, 0, 1.0L / 3), "0.333333333333333333");  // clamped to 18
    EXPECT_EQ(FormatReal(15, 0, 0, 8.0L / 3), "2.66666666666667");
}

// Fixed form keeps trailing zeros up to the decimals given. -0.004 rounds to "0.00" without a
// sign, 99.96 carries into "100.0", and 1e18 falls back to the exponent form.
TEST(FormatReal, FixedFormat)
{
    const std::tuple<int, TNuR, const char*> cases[] = {
        {4, 0, "0.0000"},       {4, 2.5L, "2.5000"},   {0, 0, "0"},         {2, 2.345L, "2.35"},
        {0, 2.5L, "3"},         {2, -0.004L, "0.00"},  {2, 0.006L, "0.01"}, {1, 99.96L, "100.0"},
        {3, -12.0625L, "-12.063"}, {0, 0.4L, "0"},     {2, 1e18L, "1⋅10^(18)"},
    };
    for (auto [decimals, x, text] : cases)
        EXPECT_EQ(FormatReal(0, 1, decimals, x), text) << decimals << " " << static_cast<double>(x);
}

TEST(FormatReal, DoesNotDependOnTheLocale)
{
    // The returned pointer may be overwritten by the next setlocale call, so its text is copied
    // before the locale changes.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(FormatReal(0, 0, 4, -2.25L), "-2.25");
    EXPECT_EQ(FormatReal(0, 1, 2, 2.5L), "2.50");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(VectorToText, BracketsAndSeparators)
{
    EXPECT_EQ(VectorToText(TNuRArray{1, 1.026L, 0.5L}, 0), "(1, 1.026, 0.5)");
    EXPECT_EQ(VectorToText(TNuRArray{1, 1.026L, 0.5L}, 1), "❨1, 1.026, 0.5❩");
    EXPECT_EQ(VectorToText(TNuRArray{}, 0), "()");
    EXPECT_EQ(VectorToText(TNuRArray{}, 1), "❨❩");
    EXPECT_EQ(VectorToText(TNuRArray{0, -1e30L}, 0), "(0, -1⋅10^(30))");
}

}  // namespace
