#include <gtest/gtest.h>

#include <cmath>

#include "Sha256.h"
#include "TempDir.h"
#include "common/Exceptions.h"
#include "common/PointSetFile.h"
#include "common/Vectors.h"
#include "simulation/LorenzSystem.h"

namespace {

constexpr TNuR kBeta = 8.0L / 3;

TNuSet Trajectory(const TNuRArray& start, bool coloured, bool skip, TNuR sigma = 10, TNuR rho = 28,
                  TNuR beta = kBeta)
{
    TNuSet set;
    ComputeLorenzTrajectory(start, &set, coloured, sigma, rho, beta, skip);
    return set;
}

// The default trajectory written with 10-byte reals is a fixed file: any
// change of operation order, rounding or precision changes its digest.
TEST(LorenzSystem, DefaultTrajectoryIsBitExact)
{
    TempDir dir;
    const TNuSet set = Trajectory(MakeVector3(1, 1, 1), false, false);
    SavePointSetFile(set, dir.File("default.nrd"), 10);
    const std::string file = ReadWholeFile(dir.File("default.nrd"));
    EXPECT_EQ(file.size(), 4000020u);
    EXPECT_EQ(Sha256Hex(file), "373557a521736c0db4fedf53c2a96abbb1591fd2ad317e3014fe6fd299eb3cf5");
}

TEST(LorenzSystem, FirstPointAndItsColour)
{
    const TNuSet set = Trajectory(MakeVector3(1, 1, 1), true, false);
    ASSERT_EQ(set.Vectors.size(), 100000u);
    const auto first = set.Vectors[0];
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 1 + 26 * Lorenz::kTimeStep);
    EXPECT_EQ(first[2], 1 + (1 - kBeta) * Lorenz::kTimeStep);
    // Speed √(26² + (5/3)²) ≈ 26.053, hue ≈ 227.49.
    EXPECT_EQ(first[3], 16725248);  // $FF3500
}

TEST(LorenzSystem, ColouringOffIsWhite)
{
    const TNuSet set = Trajectory(MakeVector3(1, 1, 1), false, false);
    ASSERT_EQ(set.Vectors.size(), 100000u);
    for (auto p : set.Vectors)
        ASSERT_EQ(p[3], 16777215);
}

TEST(LorenzSystem, SkippingStartsAfterStep1000)
{
    const TNuSet all = Trajectory(MakeVector3(1, 1, 1), true, false);
    const TNuSet skipped = Trajectory(MakeVector3(1, 1, 1), true, true);
    ASSERT_EQ(skipped.Vectors.size(), 99001u);
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{99000}}) {
        const auto a = all.Vectors[i + 999];
        const auto b = skipped.Vectors[i];
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << i;
    }
}

TEST(LorenzSystem, ZeroInitialPointStaysAtRestAndBlue)
{
    const TNuSet set = Trajectory(MakeVector3(0, 0, 0), true, false);
    ASSERT_EQ(set.Vectors.size(), 100000u);
    for (auto p : set.Vectors) {
        ASSERT_EQ(p[0], 0);
        ASSERT_EQ(p[1], 0);
        ASSERT_EQ(p[2], 0);
        ASSERT_EQ(p[3], 16711680);  // $FF0000, pure blue
    }
}

TEST(LorenzSystem, SigmaZeroKeepsX)
{
    const TNuSet set = Trajectory(MakeVector3(2.5L, 1, 1), false, false, 0);
    for (auto p : set.Vectors)
        ASSERT_EQ(p[0], 2.5L);
}

TEST(LorenzSystem, SpeedMapsLinearlyToHue)
{
    const std::pair<TNuR, std::uint32_t> cases[] = {
        {0, 0xFF0000}, {125, 0xFFFF00}, {250, 0x00FF00}, {375, 0x00FFFF}, {500, 0x0000FF}, {1e9L, 0x0000FF},
        {std::numeric_limits<TNuR>::quiet_NaN(), 0x0000FF}, {std::numeric_limits<TNuR>::infinity(), 0x0000FF}};
    for (auto [speed, colour] : cases)
        EXPECT_EQ(Lorenz::SpeedColour(speed), colour) << static_cast<double>(speed);
}

TEST(LorenzSystem, DivergingParametersStillGiveAllStepsInRed)
{
    const TNuSet set = Trajectory(MakeVector3(1, 1, 1), true, false, 1e3000L / 1e2990L, 1e300L, 1e300L);
    ASSERT_EQ(set.Vectors.size(), 100000u);
    const auto last = set.Vectors[99999];
    EXPECT_FALSE(std::isfinite(last[0]) && std::isfinite(last[1]) && std::isfinite(last[2]));
    EXPECT_EQ(last[3], 0x0000FF);
}

TEST(LorenzSystem, InitialPointOfWrongDimensionLeavesNoPoints)
{
    for (const TNuRArray& start : {MakeVector2(1, 1), MakeVector4(1, 1, 1, 1), TNuRArray{}}) {
        TNuSet set = Trajectory(MakeVector3(1, 1, 1), true, false);
        try {
            ComputeLorenzTrajectory(start, &set, true, 10, 28, kBeta, false);
            ADD_FAILURE() << "accepted " << start.size() << " components";
        } catch (const EIncompatibleVectorDimensions& e) {
            EXPECT_STREQ(e.what(), "The two vectors must have the same dimension.");
        }
        EXPECT_TRUE(set.Vectors.empty());
    }
}

}  // namespace
