/*
 * Tests the fill protocol of a point set. InitPointSet clears the lists, SetPointSetCapacity sizes
 * Vectors with empty entries, and AppendPoint writes the next point. FinishPointSet then cuts
 * Vectors back to the appended points.
 */
#include <gtest/gtest.h>

#include "common/PointSet.h"
#include "common/Vectors.h"

namespace {

// Copies each stored vector into a TNuRArray so whole sets compare with one EXPECT_EQ.
std::vector<TNuRArray> Points(const TNuSet& set)
{
    std::vector<TNuRArray> points;
    for (auto v : set.Vectors)
        points.emplace_back(v.begin(), v.end());
    return points;
}

TEST(PointSet, FillProtocolKeepsExactlyTheAppendedPointsInOrder)
{
    TNuSet set;
    InitPointSet(set);
    SetPointSetCapacity(set, 5);
    EXPECT_EQ(set.Vectors.size(), 5u);
    EXPECT_TRUE(set.Vectors[4].empty());
    AppendPoint(set, MakeVector4(1, 2, 3, 4));
    // Points of different dimensions may share a set.
    AppendPoint(set, MakeVector3(5, 6, 7));
    AppendPoint(set, MakeVector4(8, 9, 10, 11));
    // While filling, the list is as long as its capacity and the tail is empty.
    EXPECT_EQ(set.Count, 3);
    EXPECT_EQ(set.Vectors.size(), 5u);
    EXPECT_TRUE(set.Vectors[3].empty());
    FinishPointSet(set);
    EXPECT_EQ(Points(set), (std::vector<TNuRArray>{{1, 2, 3, 4}, {5, 6, 7}, {8, 9, 10, 11}}));
}

TEST(PointSet, CapacityWithoutPointsLeavesNothing)
{
    TNuSet set;
    SetPointSetCapacity(set, 10);
    FinishPointSet(set);
    EXPECT_TRUE(set.Vectors.empty());
}

TEST(PointSet, InitEmptiesListsButKeepsNameAndCount)
{
    TNuSet set;
    set.Name = "lorenz";
    set.Reals = {1, 2};
    set.Strings = {"a"};
    SetPointSetCapacity(set, 2);
    AppendPoint(set, MakeVector2(1, 2));
    AppendPoint(set, MakeVector2(3, 4));
    FinishPointSet(set);
    InitPointSet(set);
    EXPECT_TRUE(set.Vectors.empty());
    EXPECT_TRUE(set.Reals.empty());
    EXPECT_TRUE(set.Strings.empty());
    EXPECT_EQ(set.Name, "lorenz");
    EXPECT_EQ(set.Count, 2);
}

TEST(PointSet, SecondFillReplacesTheFirst)
{
    TNuSet set;
    for (int fill = 0; fill < 2; ++fill) {
        InitPointSet(set);
        SetPointSetCapacity(set, 4);
        for (int i = 0; i < 3 - fill; ++i)
            AppendPoint(set, MakeVector3(fill, i, 0));
        FinishPointSet(set);
    }
    // InitPointSet leaves Count at 3 from the first fill, yet only the two new points remain. So
    // the capacity call or the appends start the second fill at the front.
    EXPECT_EQ(Points(set), (std::vector<TNuRArray>{{1, 0, 0}, {1, 1, 0}}));
}

TEST(PointSet, AppendingBeyondTheCapacityKeepsThePoint)
{
    TNuSet set;
    SetPointSetCapacity(set, 1);
    AppendPoint(set, MakeVector2(1, 1));
    AppendPoint(set, MakeVector2(2, 2));
    FinishPointSet(set);
    // Two points with a capacity of one: the list grows rather than dropping or overwriting a
    // point.
    EXPECT_EQ(Points(set), (std::vector<TNuRArray>{{1, 1}, {2, 2}}));
}

}  // namespace
