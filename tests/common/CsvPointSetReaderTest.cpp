#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>

#include "TempDir.h"
#include "common/CsvPointSetReader.h"
#include "common/Exceptions.h"

namespace {

// A real as the program's CSV writer puts it: 21 significant digits, '.'.
std::string CsvText(TNuR x)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 21);
    return std::string(buffer, result.ptr);
}

bool SameBits(TNuR a, TNuR b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

TCsvPointSets Read(const std::string& text, const TSpeedColour& colour = {})
{
    TMemoryBytes source({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "p.csv");
    return ReadCsvPointSets(source, colour);
}

std::string ReadError(const std::string& text)
{
    try {
        Read(text);
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "no error";
}

TNuRArray Point(const TNuSet& set, std::size_t i)
{
    return {set.Vectors[i].begin(), set.Vectors[i].end()};
}

// Any finite 80-bit value: a random significand with its integer bit set and
// a random exponent over the whole range, subnormals included.
std::vector<TNuR> TestValues()
{
    std::vector<TNuR> values = {0.001L, 1.0L / 3, -0.0L, 0, 8.0L / 3, 16777215,
                                std::numeric_limits<TNuR>::denorm_min(), std::numeric_limits<TNuR>::min(),
                                std::numeric_limits<TNuR>::max(), -std::numeric_limits<TNuR>::max(),
                                std::numeric_limits<TNuR>::infinity(), -std::numeric_limits<TNuR>::infinity()};
    std::mt19937_64 random(42);
    for (int i = 0; i < 3000; ++i) {
        const TNuR significand = std::ldexp(static_cast<TNuR>(random() | (1ULL << 63)), -63);
        const int exponent = static_cast<int>(random() % 32830) - 16445;
        values.push_back((random() & 1 ? -1 : 1) * std::ldexp(significand, exponent));
    }
    return values;
}

TEST(CsvPointSetReader, TheWritersDigitsReadBackAsTheSame80BitValues)
{
    const std::vector<TNuR> values = TestValues();
    std::string text = "t,x,y,z,speed\n";
    for (std::size_t i = 0; i + 4 < values.size(); i += 5)
        text += CsvText(values[i]) + "," + CsvText(values[i + 1]) + "," + CsvText(values[i + 2]) + "," +
                CsvText(values[i + 3]) + "," + CsvText(values[i + 4]) + "\n";
    TempDir dir;
    std::ofstream(dir.File("p.csv"), std::ios::binary) << text;

    std::vector<TNuR> speeds;
    const TCsvPointSets read = LoadCsvPointSets(dir.File("p.csv"), [&](TNuR speed) {
        speeds.push_back(speed);
        return 0x123456u;
    });
    EXPECT_TRUE(read.HasTime);
    EXPECT_TRUE(read.HasSpeed);
    ASSERT_EQ(read.Trajectories.size(), 1u);
    const TNuSet& points = read.Trajectories[0].Points;
    ASSERT_EQ(points.Vectors.size(), values.size() / 5);
    ASSERT_EQ(speeds.size(), values.size() / 5);
    std::size_t differing = 0;
    for (std::size_t p = 0; p < points.Vectors.size(); ++p) {
        for (std::size_t c = 0; c < 3; ++c)
            differing += !SameBits(points.Vectors[p][c], values[5 * p + 1 + c]);
        differing += !SameBits(speeds[p], values[5 * p + 4]);
        EXPECT_EQ(points.Vectors[p][3], 0x123456);
    }
    EXPECT_EQ(differing, 0u);
}

TEST(CsvPointSetReader, TrajectoriesAreGroupedInAscendingOrderKeepingTheirRows)
{
    const TCsvPointSets read = Read(
        "trajectory,t,x,y,z,speed\n"
        "2,0.1,20,0,0,1\n"
        "0,0.1,1,0,0,1\n"
        "0,0.2,2,0,0,1\n"
        "2,0.2,21,0,0,1\n"
        "1,0.1,10,0,0,1\n");
    ASSERT_EQ(read.Trajectories.size(), 3u);
    EXPECT_EQ(read.PointCount(), 5);
    const std::vector<std::vector<TNuR>> expectedX = {{1, 2}, {10}, {20, 21}};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(read.Trajectories[k].Number, static_cast<std::int64_t>(k));
        const TNuSet& points = read.Trajectories[k].Points;
        ASSERT_EQ(points.Vectors.size(), expectedX[k].size());
        for (std::size_t i = 0; i < expectedX[k].size(); ++i)
            EXPECT_EQ(points.Vectors[i][0], expectedX[k][i]);
    }
}

TEST(CsvPointSetReader, AcceptsColumnsInAnyOrderAndCaseWithCommonLineConventions)
{
    // Byte order mark, CRLF, spaces around fields, an unknown column, blank lines, no final newline.
    const TCsvPointSets read = Read("\xEF\xBB\xBF Z ,note,x,Y\r\n\r\n3,first,1,2\r\n  \n-6e-1, ,4,5.5");
    EXPECT_FALSE(read.HasTime);
    EXPECT_FALSE(read.HasSpeed);
    EXPECT_EQ(read.Columns, (std::vector<std::string>{"Z", "note", "x", "Y"}));
    ASSERT_EQ(read.Trajectories.size(), 1u);
    const TNuSet& points = read.Trajectories[0].Points;
    ASSERT_EQ(points.Count, 2);
    EXPECT_EQ(Point(points, 0), (TNuRArray{1, 2, 3, 0xFFFFFF}));
    EXPECT_EQ(Point(points, 1), (TNuRArray{4, 5.5L, -0.6L, 0xFFFFFF}));
}

TEST(CsvPointSetReader, ColoursComeFromTheSpeedOnlyWhenThereIsASpeedAndAColouring)
{
    const auto colour = [](TNuR speed) { return static_cast<std::uint32_t>(speed) * 2; };
    EXPECT_EQ(Point(Read("x,y,z,speed\n1,2,3,100\n", colour).Trajectories[0].Points, 0), (TNuRArray{1, 2, 3, 200}));
    EXPECT_EQ(Point(Read("x,y,z,speed\n1,2,3,100\n").Trajectories[0].Points, 0), (TNuRArray{1, 2, 3, 0xFFFFFF}));
    EXPECT_EQ(Point(Read("x,y,z\n1,2,3\n", colour).Trajectories[0].Points, 0), (TNuRArray{1, 2, 3, 0xFFFFFF}));
}

// Switches LC_NUMERIC to a locale whose decimal separator is a comma: an
// installed one, or else one compiled into a scratch folder (glibc reads
// LOCPATH on every setlocale call). Restores "C" and LOCPATH afterwards.
class TCommaLocale {
public:
    TCommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (std::setlocale(LC_NUMERIC, name))
                return;
        const std::string sources = "/usr/share/i18n/locales/de_DE";
        if (!std::filesystem::exists(sources) || !std::filesystem::exists("/usr/bin/localedef"))
            return;
        const std::string command = "/usr/bin/localedef -i de_DE -f UTF-8 '" + m_dir.File("de_DE.UTF-8") + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return;
        const char* old = std::getenv("LOCPATH");
        m_oldPath = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("LOCPATH", m_dir.Path().c_str(), 1);
        m_changedPath = true;
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~TCommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        if (m_changedPath && m_oldPath)
            ::setenv("LOCPATH", m_oldPath->c_str(), 1);
        else if (m_changedPath)
            ::unsetenv("LOCPATH");
    }
    bool Active() const { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

private:
    TempDir m_dir;
    std::optional<std::string> m_oldPath;
    bool m_changedPath = false;
};

TEST(CsvPointSetReader, DecimalPointsDoNotDependOnTheLocale)
{
    const TCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma is installed, and none could be compiled";
    EXPECT_EQ(Point(Read("x,y,z\n1.5,-2.25,3e-1\n").Trajectories[0].Points, 0), (TNuRArray{1.5L, -2.25L, 0.3L, 0xFFFFFF}));
    // A subnormal takes the other way through the parser.
    const TNuR tiny = std::numeric_limits<TNuR>::denorm_min() * 12345;
    EXPECT_TRUE(SameBits(Read("x,y,z\n" + CsvText(tiny) + ",0,0\n").Trajectories[0].Points.Vectors[0][0], tiny));
    EXPECT_EQ(ReadError("x,y,z\n1,5,2,3\n"), "Cannot open \"p.csv\": line 2 has 4 fields; the header names 3");
}

TEST(CsvPointSetReader, ErrorsNameTheLineAndColumn)
{
    const struct {
        std::string Text;
        std::string Message;
    } cases[] = {
        {"", "the file has no header line; it must name the columns x, y and z (t, speed and trajectory are "
             "optional), separated by commas"},
        {"t,x,y\n1,2,3\n", "the header line \"t,x,y\" has no column \"z\"; it must name x, y and z (t, speed and "
                           "trajectory are optional)"},
        {"x;y;z\n1;2;3\n", "the header line \"x;y;z\" has no column \"x\"; it must name x, y and z (t, speed and "
                           "trajectory are optional)"},
        {"x,y,z,X\n", "the header names column \"x\" twice (columns 1 and 4)"},
        {"x,y,z\n", "the file holds no points"},
        {"x,y,z\n1,2,3\n\n1,2\n", "line 4 has 2 fields; the header names 3"},
        {"x,y,z\n1,2,3,\n", "line 2 has 4 fields; the header names 3"},
        {"x,y,z\n1,2,3\n1,abc,3\n", "line 3, column 2 (y): \"abc\" is not a number (\".\" separates the decimals)"},
        {"t,x,y,z\n0,1,2,\n", "line 2, column 4 (z): \"\" is not a number (\".\" separates the decimals)"},
        {"x,y,z\n1,\"2\",3\n", "line 2, column 2 (y): \"\"2\"\" is not a number (\".\" separates the decimals)"},
        {"x,y,z\n0x1p3,2,3\n", "line 2, column 1 (x): \"0x1p3\" is not a number (\".\" separates the decimals)"},
        {"x,y,z\n1,2,3\x01\xFF\n", "line 2, column 3 (z): \"3??\" is not a number (\".\" separates the decimals)"},
        {"x,y,z\n1,2,1e5000\n", "line 2, column 3 (z): \"1e5000\" is beyond the range of an 80-bit real (about "
                                "±1.19e4932)"},
        {"trajectory,x,y,z\n-1,1,2,3\n", "line 2, column 1 (trajectory): \"-1\" is not a trajectory number (a whole "
                                         "number from 0)"},
        {"trajectory,x,y,z\n1.0,1,2,3\n", "line 2, column 1 (trajectory): \"1.0\" is not a trajectory number (a "
                                          "whole number from 0)"},
        {"x,y,z\n" + std::string(70000, '1') + ",2,3\n", "line 2 is longer than 65536 bytes"},
        {"x,y,z\n" + std::string(60, '7') + "z,2,3\n",
         "line 2, column 1 (x): \"" + std::string(40, '7') + "…\" is not a number (\".\" separates the decimals)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(ReadError(c.Text), "Cannot open \"p.csv\": " + c.Message);
    }
}

TEST(CsvPointSetReader, TheNumberOfTrajectoriesIsBounded)
{
    std::string text = "trajectory,x,y,z\n";
    for (int k = 0; k <= kMaxCsvTrajectories; ++k)
        text += std::to_string(k * 1000) + ",1,2,3\n";
    EXPECT_EQ(ReadError(text), "Cannot open \"p.csv\": line 1026 starts trajectory number 1024000; at most 1024 "
                               "trajectories are opened");
}

}  // namespace
