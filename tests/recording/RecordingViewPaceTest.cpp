#include <gtest/gtest.h>

#include "recording/RecordingViewPace.h"

namespace {

using Pace = TRecordingViewPace;

TEST(RecordingViewPace, NextDrawingWaitsSixTimesTheCostUntilOnScreenWithinItsBounds)
{
    // A drawing starts at 1000 and is on screen `cost` ms later.
    const struct {
        qint64 cost;
        qint64 interval;
    } cases[] = {
        {1, Pace::kShortest}, {10, 60}, {30, 180}, {41, 246}, {42, Pace::kLongest}, {500, Pace::kLongest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cost);
        Pace pace;
        EXPECT_TRUE(pace.Due(0));
        pace.Started(1000);
        pace.Shown(1000 + c.cost);
        // A later composition of the window (another widget repainted) is not this drawing's cost.
        pace.Shown(1000 + 10 * c.cost + 1000);
        EXPECT_FALSE(pace.Due(1000 + c.interval - 1));
        EXPECT_TRUE(pace.Due(1000 + c.interval));
    }
}

TEST(RecordingViewPace, DrawingThatNeverReachesTheScreenIsRepeatedAfterTheLongestInterval)
{
    Pace pace;
    pace.Started(0);
    pace.Shown(10);  // a cheap drawing: the next after 60 ms
    pace.Started(60);
    EXPECT_FALSE(pace.Due(60 + Pace::kLongest - 1));
    EXPECT_TRUE(pace.Due(60 + Pace::kLongest));
}

TEST(RecordingViewPace, RoadOfBeforeDrawsEveryFrame)
{
    Pace pace(true);
    pace.Started(0);
    EXPECT_TRUE(pace.Due(0));
    pace.Shown(100);
    EXPECT_TRUE(pace.Due(1));
}

}  // namespace
