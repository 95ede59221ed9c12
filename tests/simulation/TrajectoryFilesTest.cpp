#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "Sha256.h"
#include "TempDir.h"
#include "common/Exceptions.h"
#include "simulation/TrajectoryFiles.h"

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

TNuR Read(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

// The default run saved under any name but .csv is the program's point-set data file.
TEST(TrajectoryFiles, DefaultRunWritesTheKnownDataFile)
{
    TempDir dir;
    SaveTrajectoryData(ComputeTrajectories({}), dir.File("default.nrd"));
    EXPECT_EQ(Sha256Hex(ReadWholeFile(dir.File("default.nrd"))),
              "373557a521736c0db4fedf53c2a96abbb1591fd2ad317e3014fe6fd299eb3cf5");
}

// Every value reads back to the same 80-bit number; t is the grid time and
// speed |f| at the row's point.
TEST(TrajectoryFiles, CsvRowsReadBackExactly)
{
    TempDir dir;
    TTrajectoryRequest request;
    request.Steps = 1500;
    request.SkipInitial = true;
    const TTrajectoryResult result = ComputeTrajectories(request);
    SaveTrajectoryData(result, dir.File("lorenz.CSV"));
    const std::vector<std::string> lines = Lines(ReadWholeFile(dir.File("lorenz.CSV")));
    const TNuSet& points = result.Trajectories[0].Points;
    ASSERT_EQ(lines.size(), points.Vectors.size() + 1);
    EXPECT_EQ(lines[0], "t,x,y,z,speed");
    TNuR t = 0;
    for (int k = 0; k < 999; ++k)
        t = t + 0.001L;
    for (std::size_t i = 0; i < points.Vectors.size(); ++i) {
        t = t + 0.001L;
        const std::vector<std::string> f = Fields(lines[i + 1]);
        ASSERT_EQ(f.size(), 5u) << lines[i + 1];
        const auto p = points.Vectors[i];
        const TNuR x = p[0], y = p[1], z = p[2];
        const TNuR expected[5] = {t, x, y, z,
                                  std::sqrt(std::pow(10 * (y - x), 2) + std::pow(x * (28 - z) - y, 2) +
                                            std::pow(x * y - 8.0L / 3 * z, 2))};
        for (int c = 0; c < 4; ++c) {
            const TNuR back = Read(f[c]);
            ASSERT_EQ(std::memcmp(&back, &expected[c], 10), 0) << i << " " << f[c];
        }
        ASSERT_NEAR(Read(f[4]), expected[4], 1e-15L * expected[4]) << i;
    }
    EXPECT_NEAR(Read(Fields(lines[1])[0]), 1, 1e-15L);
}

TEST(TrajectoryFiles, CsvNumbersNearbyTrajectories)
{
    TempDir dir;
    TTrajectoryRequest request;
    request.Steps = 10;
    request.Trajectories = 3;
    const TTrajectoryResult result = ComputeTrajectories(request);
    SaveTrajectoryData(result, dir.File("t.csv"));
    const std::vector<std::string> lines = Lines(ReadWholeFile(dir.File("t.csv")));
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0], "trajectory,t,x,y,z,speed");
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 10; ++i) {
            const std::vector<std::string> f = Fields(lines[1 + 10 * k + i]);
            ASSERT_EQ(f.size(), 6u);
            EXPECT_EQ(f[0], std::to_string(k));
            const TNuR x = Read(f[2]);
            EXPECT_EQ(std::memcmp(&x, &result.Trajectories[k].Points.Vectors[i][0], 10), 0);
        }
    // The data file keeps the first trajectory.
    SaveTrajectoryData(result, dir.File("t.nrd"));
    EXPECT_EQ(ReadWholeFile(dir.File("t.nrd")).size(), 20u + 40 * 10);
}

// A failed write reports the file and leaves what was there.
TEST(TrajectoryFiles, FailedWriteLeavesNothingBehind)
{
    TempDir dir;
    TTrajectoryRequest request;
    request.Steps = 10;
    const TTrajectoryResult result = ComputeTrajectories(request);
    EXPECT_THROW(SaveTrajectoryData(result, dir.File("missing/t.csv")), EInOutError);
    try {
        SaveTrajectoryData(result, "/dev/full");
        ADD_FAILURE() << "wrote to /dev/full";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
