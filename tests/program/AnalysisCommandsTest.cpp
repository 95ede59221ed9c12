// The analysis commands run as the real program: their output is what the
// library computes, and bad input exits 2 with a message and no file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "ProgramRun.h"
#include "TempDir.h"
#include "analysis/FixedPoints.h"
#include "analysis/LyapunovSpectrum.h"
#include "analysis/OrbitDiagram.h"

namespace {

// Splits text into lines, then each line into fields at the separator, and drops empty fields, so
// runs of spaces count as one. For example, "1  2" with ' ' gives {"1","2"}. An empty line still
// adds a row, with no fields.
std::vector<std::vector<std::string>> Rows(const std::string& text, char separator)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        rows.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, separator);)
            if (!field.empty())
                rows.back().push_back(field);
    }
    return rows;
}

// Compares the first 10 bytes, the 80-bit value the CSV digits must read back to, so any padding
// is ignored. Unlike ==, two NaNs with the same bits match, while +0 and -0 do not.
bool SameBits(TNuR a, TNuR b) { return std::memcmp(&a, &b, 10) == 0; }
// There is no error check: text strtold cannot parse becomes 0, and "nan" becomes a NaN.
TNuR Number(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

TEST(AnalysisCommands, OutputsAreWhatTheLibraryComputes)
{
    TempDir dir;
    // Built from a default request. Each comparison below holds only if this matches what the
    // program runs when given no system options.
    const TAnalysisSystem lorenz = MakeAnalysisSystem(TTrajectoryRequest{});

    // Crossings: 21 digits read back to the same 80-bit values.
    TRun run = RunProgram(dir, "--poincare 0.2,0,1,25 --direction both --record-time 5 --save-data p.csv");
    ASSERT_EQ(run.Status, 0) << run.Err;
    TSectionSettings section;
    // The four numbers are the plane's A, B, C and D. The settings leave the direction at its
    // default, so the match with "--direction both" relies on that default.
    section.Plane = ParsePlane("0.2,0,1,25");
    section.Time = 5;
    const TSectionResult crossings = ComputeSection(lorenz, lorenz.Resolved.InitialPoint, section);
    auto rows = Rows(ReadWholeFile(dir.File("p.csv")), ',');
    // One header row plus one row per crossing. Requiring at least three rows means the loop
    // checks at least two crossings.
    ASSERT_EQ(rows.size(), 1 + crossings.Crossings.size());
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"t", "x", "y", "z"}));
    for (std::size_t k = 0; k < crossings.Crossings.size(); ++k) {
        const TCrossing& c = crossings.Crossings[k];
        ASSERT_EQ(rows[k + 1].size(), 4u);
        EXPECT_TRUE(SameBits(Number(rows[k + 1][0]), c.Time)) << k;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(SameBits(Number(rows[k + 1][1 + i]), c.Point[i])) << k << " " << i;
    }

    // The orbit diagram: parameter,value rows value by value.
    run = RunProgram(dir, "--orbit-diagram rho=20:60:3 --of x --transient 5 --record-time 5 --save-data o.csv");
    ASSERT_EQ(run.Status, 0) << run.Err;
    TOrbitDiagramSettings orbit;
    orbit.Parameter = "rho";
    orbit.From = 20;
    orbit.To = 60;
    orbit.Count = 3;
    orbit.Coordinate = 0;
    // The chained assignment sets both times to 5.
    orbit.Transient = orbit.RecordTime = 5;
    const TOrbitDiagram diagram = ComputeOrbitDiagram(TTrajectoryRequest{}, orbit);
    rows = Rows(ReadWholeFile(dir.File("o.csv")), ',');
    EXPECT_EQ(rows[0], (std::vector<std::string>{"rho", "x"}));
    // Starts at 1 to skip the header. The file is flat, column after column, with the parameter
    // repeated on each of its column's rows.
    std::size_t r = 1;
    for (const TOrbitColumn& column : diagram.Columns)
        for (TNuR v : column.Values) {
            ASSERT_LT(r, rows.size());
            EXPECT_TRUE(SameBits(Number(rows[r][0]), column.Parameter) && SameBits(Number(rows[r][1]), v)) << r;
            ++r;
        }
    // Every data row was matched, so the file has no extra rows beyond the diagram's values.
    EXPECT_EQ(r, rows.size());
    // More than nine values across the three parameter values, so the check did not pass on a
    // near-empty file.
    EXPECT_GT(r, 10u);

    // With the largest exponent: λ₁ of each value as a third column, its bits.
    run = RunProgram(dir, "--orbit-diagram rho=20:60:3 --of x --transient 5 --record-time 5 --largest-exponent 20 "
                          "--save-data l.csv");
    ASSERT_EQ(run.Status, 0) << run.Err;
    orbit.LargestExponent = true;
    orbit.ExponentTime = 20;
    const TOrbitDiagram withExponent = ComputeOrbitDiagram(TTrajectoryRequest{}, orbit);
    rows = Rows(ReadWholeFile(dir.File("l.csv")), ',');
    EXPECT_EQ(rows[0], (std::vector<std::string>{"rho", "x", "lambda1"}));
    r = 1;
    for (const TOrbitColumn& column : withExponent.Columns)
        for (TNuR v : column.Values) {
            ASSERT_LT(r, rows.size());
            ASSERT_EQ(rows[r].size(), 3u);
            // The column's single exponent is repeated on every row of that column.
            EXPECT_TRUE(SameBits(Number(rows[r][1]), v) && SameBits(Number(rows[r][2]), column.LargestExponent)) << r;
            ++r;
        }
    EXPECT_EQ(r, rows.size());

    // The spectrum: three exponents on one line, the dimension on the next;
    // the running estimates as t,l1,l2,l3 rows, the last the exponents' bits.
    run = RunProgram(dir, "--lyapunov-spectrum --step 0.01 --transient 10 --record-time 100 --save-data s.csv");
    ASSERT_EQ(run.Status, 0) << run.Err;
    TSpectrumSettings spectrum;
    spectrum.Step = 0.01L;
    spectrum.Transient = 10;
    spectrum.Time = 100;
    const TLyapunovSpectrum s = ComputeLyapunovSpectrum(lorenz, lorenz.Resolved.InitialPoint, spectrum);
    // Standard output is split on spaces. The first line holds the three exponents and the second
    // the Kaplan-Yorke dimension.
    rows = Rows(run.Out, ' ');
    ASSERT_EQ(rows.size(), 2u) << run.Out;
    ASSERT_EQ(rows[0].size(), 3u);
    ASSERT_EQ(rows[1].size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Number(rows[0][i]), s.Exponents[i], 1e-9L * (1 + std::fabs(s.Exponents[i])));
    EXPECT_NEAR(Number(rows[1][0]), s.KaplanYorke, 1e-9L);
    rows = Rows(ReadWholeFile(dir.File("s.csv")), ',');
    ASSERT_EQ(rows.size(), 1 + s.Convergence.size());
    // The test pins the running estimates at 200 entries for this step and record time.
    ASSERT_EQ(s.Convergence.size(), 200u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"t", "l1", "l2", "l3"}));
    for (std::size_t k = 0; k < s.Convergence.size(); ++k) {
        ASSERT_EQ(rows[k + 1].size(), 4u);
        EXPECT_TRUE(SameBits(Number(rows[k + 1][0]), s.Convergence[k].Time)) << k;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(SameBits(Number(rows[k + 1][1 + i]), s.Convergence[k].Exponents[i])) << k << " " << i;
    }
    // The last convergence row must carry exactly the final exponents.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameBits(Number(rows.back()[1 + i]), s.Exponents[i])) << i;

    // Fixed points: x y z, three eigenvalues as real and imaginary parts, the type.
    run = RunProgram(dir, "--fixed-points");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TFixedPoint> points = FindFixedPoints(lorenz);
    rows = Rows(run.Out, ' ');
    ASSERT_EQ(rows.size(), points.size()) << run.Out;
    ASSERT_EQ(points.size(), 3u);
    for (std::size_t k = 0; k < points.size(); ++k) {
        // Each line has three coordinates, then six eigenvalue parts, then the type as its last
        // field. Any extra fields only come before back().
        ASSERT_GE(rows[k].size(), 10u) << run.Out;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Number(rows[k][i]), points[k].Point[i], 1e-8L);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Number(rows[k][3 + 2 * i]), points[k].Eigenvalues[i].real(), 1e-8L);
            EXPECT_NEAR(Number(rows[k][4 + 2 * i]), points[k].Eigenvalues[i].imag(), 1e-8L);
        }
    }
    // The order is fixed: the first point printed is a saddle-focus and the second a saddle.
    EXPECT_EQ(rows[1].back(), "saddle");
    EXPECT_EQ(rows[0].back(), "saddle-focus");
}

// Each case must exit with status 2, put the message (a substring) on standard error, print
// nothing to standard output and create none of the three output names.
TEST(AnalysisCommands, BadInputIsRefusedAndNothingWritten)
{
    TempDir dir;
    struct Case {
        const char* Arguments;
        const char* Message;
    };
    // Range limits are checked at both ends: COUNT 0 and 20001 fail, and an image one pixel short
    // of the stated minimum fails.
    const Case cases[] = {
        {"--orbit-diagram r=1:2", "no parameter \"r\" in the system lorenz; expected one of: sigma, rho, beta"},
        {"--orbit-diagram rho=30:20", "expected FROM below TO"},
        {"--orbit-diagram rho=20:20", "expected FROM below TO"},
        {"--orbit-diagram rho=20:30:0", "expected a COUNT of values from 2 to 20000, got \"0\""},
        {"--orbit-diagram rho=20:30:20001", "got \"20001\""},
        {"--orbit-diagram rho=20", "expected NAME=FROM:TO[:COUNT]"},
        {"--orbit-diagram rho=20:30 --of w", "--of: expected x, y or z"},
        {"--orbit-diagram rho=20:30 --transient -1", "--transient: expected a time of 0 or more"},
        {"--orbit-diagram rho=20:30 --record-time 1e9", "the record time: "},
        {"--orbit-diagram rho=20:30 --export out.png --size 300x200", "needs at least 320x200 pixels"},
        {"--poincare w=3", "--poincare: expected a plane as x=VALUE"},
        {"--poincare 0,0,0,1", "A, B, C not all 0"},
        {"--poincare z=27 --direction sideways", "--direction: expected up, down or both"},
        {"--poincare z=27 --save-data out.nrd", "expected a name ending in .csv"},
        {"--direction up --save-data out.csv", "--direction: applies only with --poincare"},
        {"--of x --fixed-points", "--of: applies only with --orbit-diagram"},
        {"--fixed-points --lyapunov-spectrum", "give one of --poincare"},
        {"--fixed-points --export out.png", "nor with --export but for --orbit-diagram's or --map's picture"},
        {"--poincare z=27 --record out.gif --ball", "does not combine with --record"},
        {"--lyapunov-spectrum --record-time 0", "expected a time above 0"},
        {"--lyapunov-spectrum --largest-exponent 100", "--largest-exponent: applies only with --orbit-diagram"},
        {"--orbit-diagram rho=20:30 --largest-exponent 0", "--largest-exponent: expected a time above 0"},
        {"--orbit-diagram rho=20:30 --largest-exponent -5", "--largest-exponent: expected a time of 0 or more"},
        {"--orbit-diagram rho=20:30 --largest-exponent 100 --export out.png --size 400x399",
         "needs at least 320x400 pixels for its axes and colour bar and the exponent's plot"},
        {"--lyapunov-spectrum --save-data out.nrd", "--lyapunov-spectrum and --map write CSV"},
        {"--fixed-points --save-data out.csv", "--fixed-points prints its results; --save-data does not apply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const TRun run = RunProgram(dir, c.Arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        // All three names are checked after every case, so a file left by any case fails the
        // checks of that case and of each later one.
        for (const char* file : {"out.csv", "out.nrd", "out.png"})
            EXPECT_FALSE(std::filesystem::exists(dir.File(file))) << file;
    }

    // A plane never crossed: a message and a valid file with only the header.
    TRun run = RunProgram(dir, "--poincare z=1000 --record-time 10 --save-data none.csv");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "vortiq: --poincare: no crossing in 10 time units\n");
    EXPECT_EQ(ReadWholeFile(dir.File("none.csv")), "t,x,y,z\n");

    // A value that blows up is marked; the others are computed.
    run = RunProgram(dir, "--equations 'dx = p*x*x - x; dy = -y; dz = cos(t)' --param p=1/2 --initial 1,1,1 "
                          "--orbit-diagram p=0.5:2:4 --transient 0 --record-time 20 --save-data sweep.csv");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("blew up at 2 values of p (1.5, 2); marked nan"), std::string::npos) << run.Err;
    const auto rows = Rows(ReadWholeFile(dir.File("sweep.csv")), ',');
    ASSERT_EQ(rows.size(), 1u + 3 + 3 + 2);  // header, three maxima of z at p = 0.5 and 1, two marks
    // Marked values come last, one row each, after the six computed rows.
    EXPECT_EQ(rows[7], (std::vector<std::string>{"1.5", "nan"}));
    EXPECT_EQ(rows[8], (std::vector<std::string>{"2", "nan"}));
}

TEST(AnalysisCommands, HelpListsTheCommands)
{
    TempDir dir;
    const TRun help = RunProgram(dir, "--help");
    ASSERT_EQ(help.Status, 0);
    // Each option's usage text, placeholder included, must appear verbatim in the help output.
    for (const char* option : {"--poincare <PLANE>", "--direction <DIR>", "--orbit-diagram <NAME=FROM:TO[:COUNT]>",
                               "--of <x|y|z>", "--continue", "--transient <T>", "--record-time <T>",
                               "--lyapunov-spectrum", "--fixed-points", "--largest-exponent <T>"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
}

}  // namespace
