/*
 * Checks the bytes SavePointSetFile writes: a 20-byte header of "POINTSET" and three 4-byte
 * integers, then each component in the requested width. Further tests cover its behaviour on mixed
 * dimensions, write failures and an existing file. Files are read back whole with ReadWholeFile
 * and decoded at fixed offsets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "PointSetBuilder.h"
#include "TempDir.h"
#include "common/Exceptions.h"
#include "common/PointSet.h"
#include "common/PointSetFile.h"
#include "common/Vectors.h"

namespace {

// memcpy reads a value at any offset, whether or not it is aligned for T.
template <typename T>
T At(const std::string& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(PointSetFile, SizesForEveryRealWidth)
{
    TempDir dir;
    const TNuSet three = MakeSet({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    // Size is 20 + 3 points · 4 components · width: 140 for 10, 68 for 4, 116 for 8. Widths 5 and
    // 0 write the header, with that width in it, and no points.
    const std::pair<int, std::size_t> cases[] = {{10, 140}, {4, 68}, {8, 116}, {5, 20}, {0, 20}};
    for (auto [realSize, bytes] : cases) {
        SavePointSetFile(three, dir.File("p.nrd"), static_cast<std::uint8_t>(realSize));
        const std::string file = ReadWholeFile(dir.File("p.nrd"));
        ASSERT_EQ(file.size(), bytes) << realSize;
        EXPECT_EQ(file.substr(0, 8), "POINTSET");
        EXPECT_EQ(At<std::int32_t>(file, 8), 3);
        EXPECT_EQ(At<std::int32_t>(file, 12), 4);
        EXPECT_EQ(At<std::int32_t>(file, 16), realSize);
    }
    // An empty set gives only the 8 magic bytes, without count, components or width.
    SavePointSetFile(TNuSet{}, dir.File("empty.nrd"), 10);
    EXPECT_EQ(ReadWholeFile(dir.File("empty.nrd")), "POINTSET");
}

TEST(PointSetFile, ComponentsAreStoredInTheirWidth)
{
    TempDir dir;
    const TNuR third = 1.0L / 3;
    const TNuSet set = MakeSet({{1, 2, 3, 16777215}, {third, -third, 1e300L, 1e-320L}});
    SavePointSetFile(set, dir.File("d.nrd"), 8);
    std::string file = ReadWholeFile(dir.File("d.nrd"));
    EXPECT_EQ(At<double>(file, 20), 1.0);
    EXPECT_EQ(At<double>(file, 28), 2.0);
    EXPECT_EQ(At<double>(file, 36), 3.0);
    EXPECT_EQ(At<double>(file, 44), 16777215.0);
    // Doubles start at offset 20 and take 8 bytes each, so offset 52 is component 0 of the second
    // point.
    EXPECT_EQ(At<double>(file, 52), static_cast<double>(third));

    SavePointSetFile(set, dir.File("s.nrd"), 4);
    file = ReadWholeFile(dir.File("s.nrd"));
    // With 4-byte floats, index 4 is the second point's first component, 6 its third and 7 its
    // fourth. In that fourth slot 1e-320 is below the smallest float and becomes 0.
    EXPECT_EQ(At<float>(file, 20 + 4 * 4), static_cast<float>(third));
    EXPECT_TRUE(std::isinf(At<float>(file, 20 + 6 * 4)));  // 1e300 is beyond a single
    EXPECT_EQ(At<float>(file, 20 + 7 * 4), 0.0f);

    SavePointSetFile(set, dir.File("x.nrd"), 10);
    file = ReadWholeFile(dir.File("x.nrd"));
    TNuR stored = 0;
    std::memcpy(&stored, file.data() + 20 + 4 * 10, 10);
    EXPECT_EQ(stored, third);  // all 64 significand bits kept
}

TEST(PointSetFile, APointOfAnotherDimensionStopsTheFileAfterTheGoodPoints)
{
    TempDir dir;
    const TNuSet set = MakeSet({{1, 2, 3, 4}, {1, 2, 3}, {1, 2, 3, 4}});
    try {
        SavePointSetFile(set, dir.File("bad.nrd"), 10);
        FAIL() << "no error";
    } catch (const EIncompatibleVectorDimensions& e) {
        EXPECT_STREQ(e.what(), "All position vectors have to have the same dimension.");
    }
    // 60 bytes are the 20-byte header and one 40-byte point: the first point is written before the
    // second's dimension throws, and the file is left in place.
    EXPECT_EQ(ReadWholeFile(dir.File("bad.nrd")).size(), 60u);
}

TEST(PointSetFile, FailuresRaiseTheSystemsMessage)
{
    TempDir dir;
    const TNuSet set = MakeSet({{1, 2, 3, 4}});
    try {
        SavePointSetFile(set, dir.File("missing-folder/p.nrd"), 10);
        FAIL() << "no error for a file that cannot be created";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    try {
        // /dev/full accepts the open but fails writes with ENOSPC, so the write error has to reach
        // the caller.
        SavePointSetFile(set, "/dev/full", 10);
        FAIL() << "a full disk reported as success";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
}

TEST(PointSetFile, ReplacesAnExistingFile)
{
    TempDir dir;
    SavePointSetFile(MakeSet({{1, 2, 3, 4}, {1, 2, 3, 4}}), dir.File("p.nrd"), 10);
    SavePointSetFile(TNuSet{}, dir.File("p.nrd"), 10);
    EXPECT_EQ(ReadWholeFile(dir.File("p.nrd")), "POINTSET");
}

}  // namespace
