// The growth-phase fit of the separation between nearby trajectories, and
// which points of a long run a series keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "analysis/SeparationGrowth.h"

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

// Which points a separation series keeps: all of the first steps, never more
// than asked, the last one always; however long the run, the growth phase
// keeps enough of them to be fitted and the time axis ends soon after it.
TEST(SeparationFit, ALongRunKeepsItsGrowthPhaseInViewAndFitted)
{
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(4000),
                                    std::size_t(4001), std::size_t(100'000), std::size_t(10'000'000)}) {
        SCOPED_TRACE(count);
        const std::vector<std::size_t> kept = SeparationSampleIndices(count, 4000);
        ASSERT_EQ(kept.empty(), count == 0);
        if (count == 0)
            continue;
        EXPECT_LE(kept.size(), 4000u);
        EXPECT_EQ(kept.front(), 0u);
        EXPECT_EQ(kept.back(), count - 1);
        EXPECT_TRUE(std::adjacent_find(kept.begin(), kept.end(), std::greater_equal<>()) == kept.end());
        for (std::size_t i = 0; i < std::min<std::size_t>(count, 100); ++i)
            EXPECT_EQ(kept[i], i);
    }

    // 10 000 000 steps of 0.001: 0.39 decades per unit time from t = 1 to 19,
    // then a wobbling plateau for the other 9 980 time units.
    const auto separation = [](std::size_t i) {
        const double t = static_cast<double>(i + 1) * 0.001;
        return t < 1 ? -6 - 0.3 * t : t < 19 ? -6.3 + 0.39 * (t - 1) : 0.72 + (i % 2 ? 0.3 : -0.3);
    };
    TSeparationSeries series;
    for (const std::size_t i : SeparationSampleIndices(10'000'000, 4000)) {
        series.Time.push_back(static_cast<double>(i + 1) * 0.001);
        series.Log10Distance.push_back(separation(i));
    }
    const std::optional<TGrowthFit> fit = FitGrowthPhase(series.Time, series.Log10Distance);
    ASSERT_TRUE(fit.has_value());
    EXPECT_NEAR(fit->Slope, 0.39, 0.39 * 0.01);
    const auto [from, to] = SeparationTimeSpan({series}, {fit});
    EXPECT_EQ(from, 0.001);
    EXPECT_GT(to, fit->End);
    EXPECT_LT(to, 3 * fit->End);
    // Without a fit there is nothing to zoom to: the whole run.
    EXPECT_EQ(SeparationTimeSpan({series}, {std::nullopt}).second, 10'000);
}

}  // namespace
