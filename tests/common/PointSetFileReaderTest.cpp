/*
 * Exercises the point-set file reader against the writer and against malformed input. Round trips
 * save a set with SavePointSetFile, load it again and compare components by their bytes. Malformed
 * files are built as byte strings and read from memory through TMemoryBytes. Size and file-type
 * limits use real files in a temporary folder. Each error case compares the full exception text,
 * which starts with the quoted source name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include "PointSetBuilder.h"
#include "TempDir.h"
#include "common/Exceptions.h"
#include "common/PointSet.h"
#include "common/PointSetFile.h"
#include "common/PointSetFileReader.h"
#include "simulation/LorenzSystem.h"

namespace {

// Bytes are compared instead of values so that -0.0 differs from 0 and a NaN or infinity can match
// itself. Only the first 10 bytes, the width of the largest real size, take part.
bool SameBits(TNuR a, TNuR b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

// Gives the value a file of that real size holds, by a round trip through float or double. So
// 1e300 becomes infinity at size 4, and 1/3 loses its lower bits.
TNuR Narrowed(TNuR x, int realSize)
{
    if (realSize == 4)
        return static_cast<float>(x);
    if (realSize == 8)
        return static_cast<double>(x);
    return x;
}

// Eight magic bytes, then count, components and real size as 4-byte integers in the machine's byte
// order, 20 bytes in all.
std::string Header(std::int32_t count, std::int32_t components, std::int32_t realSize)
{
    std::string bytes = "POINTSET";
    for (std::int32_t v : {count, components, realSize})
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}

// Returns the error text, or "no error", so a whole table of cases can be checked with one string
// comparison.
std::string ReadError(const std::string& bytes)
{
    TMemoryBytes source({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "p.nrd");
    try {
        ReadPointSetFile(source);
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "no error";
}

std::string LoadError(const std::string& fileName)
{
    try {
        LoadPointSetFile(fileName);
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "no error";
}

TEST(PointSetFileReader, ReadsBackWhatTheWriterWroteForEveryRealSize)
{
    TempDir dir;
    const TNuR inf = std::numeric_limits<TNuR>::infinity();
    // The rows mix a third, negative zero, a denormal, both infinities and the largest value, so
    // each real size must narrow them exactly as a cast would.
    const TNuSet written = MakeSet({{1.0L / 3, -0.0L, 1e300L, 16777215},
                                    {std::numeric_limits<TNuR>::denorm_min(), -inf, 0.1L, 255},
                                    {-2.5L, 1e4000L, std::numeric_limits<TNuR>::max(), 0}});
    for (int realSize : {4, 8, 10}) {
        SCOPED_TRACE(realSize);
        SavePointSetFile(written, dir.File("p.nrd"), static_cast<std::uint8_t>(realSize));
        const TPointSetFileContents read = LoadPointSetFile(dir.File("p.nrd"));
        EXPECT_EQ(read.Components, 4);
        EXPECT_EQ(read.RealSize, realSize);
        ASSERT_EQ(read.Set.Count, 3);
        ASSERT_EQ(read.Set.Vectors.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t c = 0; c < 4; ++c)
                EXPECT_TRUE(SameBits(read.Set.Vectors[i][c], Narrowed(written.Vectors[i][c], realSize)))
                    << i << "," << c << ": " << read.Set.Vectors[i][c];
    }
}

TEST(PointSetFileReader, ThreeComponentsGiveWhitePointsAndComponentsAfterTheFourthAreReadOver)
{
    TempDir dir;
    SavePointSetFile(MakeSet({{1, 2, 3}, {4, 5, 6}}), dir.File("3.nrd"), 8);
    TPointSetFileContents read = LoadPointSetFile(dir.File("3.nrd"));
    EXPECT_EQ(read.Components, 3);
    ASSERT_EQ(read.Set.Vectors.size(), 2u);
    // The missing fourth component is filled in as 0xFFFFFF, while Components still reports the 3
    // the file holds.
    EXPECT_EQ(TNuRArray(read.Set.Vectors[1].begin(), read.Set.Vectors[1].end()), (TNuRArray{4, 5, 6, 0xFFFFFF}));

    SavePointSetFile(MakeSet({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}), dir.File("6.nrd"), 4);
    read = LoadPointSetFile(dir.File("6.nrd"));
    EXPECT_EQ(read.Components, 6);
    ASSERT_EQ(read.Set.Vectors.size(), 2u);
    // The fifth and sixth components are read over and dropped, though Components reports 6.
    EXPECT_EQ(TNuRArray(read.Set.Vectors[0].begin(), read.Set.Vectors[0].end()), (TNuRArray{1, 2, 3, 4}));
    EXPECT_EQ(TNuRArray(read.Set.Vectors[1].begin(), read.Set.Vectors[1].end()), (TNuRArray{7, 8, 9, 10}));
}

TEST(PointSetFileReader, TheDefaultTrajectoryComesBackBitForBit)
{
    TNuSet computed;
    ComputeLorenzTrajectory({1, 1, 1}, &computed, true, 10, 28, 8.0L / 3, false);
    TempDir dir;
    SavePointSetFile(computed, dir.File("default.nrd"), 10);
    const TPointSetFileContents read = LoadPointSetFile(dir.File("default.nrd"));
    ASSERT_EQ(read.Set.Count, 100000);
    ASSERT_EQ(read.Set.Vectors.size(), computed.Vectors.size());
    // Differences are counted rather than asserted one by one, so a failure gives one number
    // instead of up to 400000 messages.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < computed.Vectors.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c)
            differing += !SameBits(read.Set.Vectors[i][c], computed.Vectors[i][c]);
    EXPECT_EQ(differing, 0u);
}

TEST(PointSetFileReader, DamagedTruncatedAndHostileFilesAreRefusedWithWhatIsWrong)
{
    const std::string twoPoints(2 * 4 * 10, '\0');
    // Header fields are judged before the body length: Header(3, 4, 5) and Header(-1, 4, 10) have
    // no body, yet their messages name the field. An 83-byte body at 40 bytes per point holds 2
    // whole points. With 0x7FFFFFFF components one point needs over 21 billion bytes, so 80 bytes
    // hold 0. With 3 components of 4 bytes, 80 bytes hold 6. An empty set is written as just
    // "POINTSET", which reads as holding no points.
    const struct {
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"", "not a Vortiq point-set file (it does not start with \"POINTSET\")"},
        {"GIF89a" + std::string(14, '\0'), "not a Vortiq point-set file (it does not start with \"POINTSET\")"},
        {"POINTSET", "the file holds no points"},
        {std::string("POINTSET\3\0\0\0\4", 13), "truncated: the header ends after 13 of its 20 bytes"},
        {Header(3, 2, 10) + twoPoints, "component count 2 is below 3 (x, y and z are needed)"},
        {Header(3, 4, 5), "real size 5 is not 4, 8 or 10 bytes"},
        {Header(-1, 4, 10), "the point count -1 is negative"},
        {Header(0, 4, 10), "the file holds no points"},
        {Header(3, 4, 10) + twoPoints + "abc", "truncated: the header announces 3 points but the file holds 2"},
        // Counts near 2³¹ must neither overflow nor be allocated.
        {Header(0x7FFFFFFF, 0x7FFFFFFF, 10) + twoPoints, "truncated: the header announces 2147483647 points but the file holds 0"},
        {Header(0x7FFFFFFF, 3, 4) + twoPoints, "truncated: the header announces 2147483647 points but the file holds 6"},
        {Header(2, 4, 10) + twoPoints + "abc", "damaged: 3 bytes follow the 2 points the header announces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        // Every message is prefixed with the source name that ReadError gives.
        EXPECT_EQ(ReadError(c.Bytes), "Cannot open \"p.nrd\": " + c.Message);
    }
}

TEST(PointSetFileReader, FilesBeyondTheLimitsAndThingsThatAreNotFilesAreRefusedBeforeReading)
{
    TempDir dir;
    // Sparse files: the size is checked before anything is read or allocated.
    const auto sparse = [&](const std::string& name, const std::string& header, off_t size) {
        // ftruncate extends the file past the header to the given length without writing the rest,
        // so the size can exceed what is actually stored.
        const int fd = ::open(dir.File(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(::write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return dir.File(name);
    };
    const std::int32_t tooMany = kMaxPointsOpened + 1;
    // The length is exactly 20 plus 12 bytes (3 components of 4 bytes) per announced point, so
    // only the point limit is broken.
    EXPECT_EQ(LoadError(sparse("many.nrd", Header(tooMany, 3, 4), 20 + off_t{tooMany} * 12)),
              "Cannot open \"" + dir.File("many.nrd") + "\": the file holds 10000001 points; at most 10000000 are opened");
    // 3 << 30 is 3221225472 bytes, above the 2 GiB limit, while the header announces only 100
    // points; the size is what gets refused.
    EXPECT_EQ(LoadError(sparse("huge.nrd", Header(100, 4, 10), off_t{3} << 30)),
              "Cannot open \"" + dir.File("huge.nrd") +
                  "\": the file holds 3221225472 bytes; files of at most 2147483648 bytes (2 GiB) are opened");
    EXPECT_EQ(LoadError(dir.File("missing.nrd")),
              "Cannot open \"" + dir.File("missing.nrd") + "\": No such file or directory");
    EXPECT_EQ(LoadError(dir.Path().string()),
              "Cannot open \"" + dir.Path().string() + "\": it is a folder, not a file");
    // /dev/zero exists and can be read, but it is a character device.
    EXPECT_EQ(LoadError("/dev/zero"), "Cannot open \"/dev/zero\": it is not a regular file");
}

}  // namespace
