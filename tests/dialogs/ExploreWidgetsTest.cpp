// The pieces of the exploring panels that stand on their own: the growth-phase
// fit of the separation plot and the parameter list of the system dialog.

#include <gtest/gtest.h>

#include <cmath>

#include "common/Exceptions.h"
#include "dialogs/SeparationPlot.h"
#include "dialogs/SystemDialog.h"

namespace {

TEST(SeparationFit, FitsTheGrowthBeforeSaturation)
{
    // A dip to -7, straight growth of 0.4 decades per unit time, then a wobbling plateau.
    std::vector<double> t, y;
    for (int i = 0; i <= 400; ++i) {
        const double time = i * 0.1;
        double value = time < 1 ? -6 - time : time < 19.5 ? -7 + 0.4 * (time - 1) : 0.4;
        if (time >= 19.5)
            value += (i % 2 ? 0.3 : -0.3);
        t.push_back(time);
        y.push_back(value);
    }
    y[50] = -INFINITY;  // trajectories that meet at one point are left out
    const auto fit = FitGrowthPhase(t, y);
    ASSERT_TRUE(fit.has_value());
    EXPECT_NEAR(fit->Slope, 0.4, 1e-9);
    EXPECT_NEAR(fit->Start, 3.5, 1e-9);  // where it leaves the decade above its lowest, -7
    EXPECT_LT(fit->End, 19.5);
    EXPECT_GT(fit->End, 15);
}

TEST(SeparationFit, NothingToFit)
{
    EXPECT_FALSE(FitGrowthPhase({}, {}).has_value());
    EXPECT_FALSE(FitGrowthPhase({0, 1, 2}, {-INFINITY, -INFINITY, -INFINITY}).has_value());
    EXPECT_FALSE(FitGrowthPhase({0, 1, 2, 3}, {1, 2, 3, 4}).has_value());  // too few points
}

TEST(SystemParameters, TextRoundTripsAndErrorsNameTheItem)
{
    const auto values = TextToParameters(QStringLiteral(" σ = 10; ρ=28 ; β = 8/3;"));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], (std::pair<std::string, TNuR>{"σ", 10}));
    EXPECT_EQ(values[1].second, 28);
    EXPECT_EQ(values[2].second, 8.0L / 3.0L);
    EXPECT_EQ(TextToParameters(ParametersToText({{"a", 0.25L}, {"b", -3}})),
              (std::vector<std::pair<std::string, TNuR>>{{"a", 0.25L}, {"b", -3}}));
    for (const auto& [text, named] : std::vector<std::pair<const char*, const char*>>{
             {"a = 1; b = abc", "b"}, {"a = 1; c", "'c'"}, {"= 4", "'= 4'"}, {"k = 1/x", "k"}}) {
        try {
            TextToParameters(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

}  // namespace
