/*
 * Tests that run the built program as a child in a temporary directory and check its exit status,
 * standard output, standard error and written files. Most expectations are computed by calling the
 * simulation library directly with the same settings, then compared byte for byte, bit for bit or
 * within a tolerance. The error tables check three things after every refused run: no output was
 * produced, a prepared out.nrd still reads "old", and no other file appeared apart from .config.
 * Picture and recording outputs are decoded here, BMP by header offsets and GIF through giflib.
 * Memory use is measured from the peak resident size of the finished child.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "GiflibReader.h"
#include "Sha256.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "common/PointSetFile.h"
#include "common/Vectors.h"
#include "simulation/Lyapunov.h"
#include "simulation/LorenzSystem.h"
#include "simulation/Trajectory.h"
#include "simulation/TrajectoryFiles.h"

namespace {

// Compares only the first 10 bytes, the width of the 80-bit values this file checks. Any bytes
// stored after them in the object are ignored, so two equal numbers cannot differ through padding.
bool SameBits(TNuR a, TNuR b) { return std::memcmp(&a, &b, 10) == 0; }

// Help must exit 0, start with the usage line and mention every listed option and the
// rabinovich-fabrikant system. Version must print exactly the program name and the build's
// version.
TEST(CommandLine, HelpAndVersion)
{
    TempDir dir;
    const TRun help = RunProgram(dir, "--help");
    EXPECT_EQ(help.Status, 0);
    // rfind with start position 0 can only match at index 0, so this is a prefix test on the whole
    // help text.
    EXPECT_EQ(help.Out.rfind("Usage: vortiq [options]\n", 0), 0u) << help.Out;
    // "--step " keeps its trailing space so that the text "--steps" alone cannot satisfy it.
    for (const char* option : {"--system", "--equations", "--param", "--initial", "--integrator", "--step ",
                               "--steps", "--tolerance", "--coloured", "--skip-initial", "--save-data",
                               "--trajectories", "--perturb", "--lyapunov", "rabinovich-fabrikant"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    const TRun version = RunProgram(dir, "--version");
    EXPECT_EQ(version.Status, 0);
    // The expected text is built by literal concatenation, so VORTIQ_PROJECT_VERSION must expand
    // to a string literal.
    EXPECT_EQ(version.Out, "vortiq " VORTIQ_PROJECT_VERSION "\n");
}

// With no display at all, the default run writes the data file the window
// saves at start; typing the default values, 8/3 as a fraction, changes nothing.
TEST(CommandLine, DefaultDataFileWithoutADisplay)
{
    TempDir dir;
    // The second spelling types sigma, beta and the initial point explicitly and uses the
    // --save-data=FILE form. Each run overwrites out.nrd, and both must give the same digest.
    for (const char* arguments : {"--save-data out.nrd", "--param sigma=10 --param beta=8/3 --initial 1,1,1 --save-data=out.nrd"}) {
        SCOPED_TRACE(arguments);
        const TRun run = RunProgram(dir, arguments);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        // Only the digest of the file is compared, so any change to the default trajectory or the
        // file format changes it.
        EXPECT_EQ(Sha256Hex(ReadWholeFile(dir.File("out.nrd"))),
                  "373557a521736c0db4fedf53c2a96abbb1591fd2ad317e3014fe6fd299eb3cf5");
    }
}

TEST(CommandLine, SettingsGiveWhatTheLibraryComputes)
{
    TempDir dir;
    // Every setting is non-default so that a parameter dropped on the way from the command line to
    // the library shows up as different bytes.
    const TRun run = RunProgram(dir, "--param sigma=12 --param rho=30 --param beta=3 --initial 2,3,4 --coloured --save-data p.nrd");
    ASSERT_EQ(run.Status, 0) << run.Err;
    TNuSet expected;
    // Initial point 2,3,4 and the parameters 12, 30, 3 mirror the command line above; the
    // remaining arguments are passed as they stand.
    ComputeLorenzTrajectory(MakeVector3(2, 3, 4), &expected, true, 12, 30, 3, false);
    SavePointSetFile(expected, dir.File("expected.nrd"), 10);
    // EXPECT_TRUE on == rather than EXPECT_EQ keeps a failure from printing both binary files.
    EXPECT_TRUE(ReadWholeFile(dir.File("p.nrd")) == ReadWholeFile(dir.File("expected.nrd")));
}

// CSV rows read back to the library's 80-bit points, nearby trajectories numbered.
TEST(CommandLine, CsvOfNearbyTrajectories)
{
    TempDir dir;
    // Three Rössler trajectories of 200 RK4 steps each. The request below sets no perturbation, so
    // it must agree with --perturb 1e-6 through its own defaults.
    const TRun run = RunProgram(dir, "--system rossler --integrator rk4 --steps 200 --trajectories 3 --perturb 1e-6 --save-data t.csv");
    ASSERT_EQ(run.Status, 0) << run.Err;
    TTrajectoryRequest request;
    request.System = "rossler";
    request.Integrator = TIntegrator::RungeKutta4;
    request.Steps = 200;
    request.Trajectories = 3;
    const TTrajectoryResult result = ComputeTrajectories(request);
    const auto rows = CsvRows(ReadWholeFile(dir.File("t.csv")));
    // 601 rows are one header plus 3 trajectories × 200 points.
    ASSERT_EQ(rows.size(), 601u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"trajectory", "t", "x", "y", "z", "speed"}));
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Data row r belongs to trajectory k = (r-1)/200 at point i = (r-1)%200. For example r =
        // 201 gives k = 1, i = 0, the first point of the second trajectory.
        const std::size_t k = (r - 1) / 200, i = (r - 1) % 200;
        ASSERT_EQ(rows[r].size(), 6u);
        ASSERT_EQ(rows[r][0], std::to_string(k));
        // Only x, y and z are compared, and bit for bit. The CSV text must therefore carry enough
        // digits for strtold to give back the exact 80-bit value; the t and speed columns are not
        // checked.
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(SameBits(std::strtold(rows[r][2 + c].c_str(), nullptr), result.Trajectories[k].Points.Vectors[i][c]))
                << r << " " << rows[r][2 + c];
    }
}

TEST(CommandLine, LyapunovPrintsTheEstimate)
{
    TempDir dir;
    // --lyapunov prints the estimate to standard output, which strtold reads from the start.
    const TRun run = RunProgram(dir, "--lyapunov --integrator rk4 --step 0.01");
    ASSERT_EQ(run.Status, 0) << run.Err;
    TTrajectoryRequest request;
    request.Integrator = TIntegrator::RungeKutta4;
    request.Step = 0.01L;
    // The same request resolved to a system, with default Lyapunov settings, gives the value the
    // program should print.
    const TNuR expected = LargestLyapunovExponent(ResolveSystem(request), TLyapunovSettings{});
    // The 1e-5 slack allows for the digits lost when the estimate is printed.
    EXPECT_NEAR(std::strtold(run.Out.c_str(), nullptr), expected, 1e-5L) << run.Out;
    // The largest Lyapunov exponent of the Lorenz system at its classic parameters is about 0.906,
    // so this also checks the default system is that one.
    EXPECT_NEAR(static_cast<double>(expected), 0.906, 0.05);

    // With a data file, the nearby trajectories go into the file and the
    // estimate is the same.
    const TRun both = RunProgram(dir, "--lyapunov --integrator rk4 --step 0.01 --trajectories 2 --save-data out.csv");
    ASSERT_EQ(both.Status, 0) << both.Err;
    EXPECT_EQ(both.Out, run.Out);
    // 1 header plus 2 trajectories × 100'000 rows. That is the step count used when --steps is
    // absent, the same figure the --step error messages give.
    EXPECT_EQ(CsvRows(ReadWholeFile(dir.File("out.csv"))).size(), 1u + 2 * 100'000);
}

// Only an explicit --integrator euler estimates the Euler map, and says so;
// otherwise a system drawn with Euler is followed with RK4 at its step.
TEST(CommandLine, LyapunovOfTheEulerMapIsNamed)
{
    TempDir dir;
    // Rössler with an explicit rk4 is the reference flow estimate.
    const TRun flow = RunProgram(dir, "--system rossler --integrator rk4 --lyapunov --steps 20000");
    // No --integrator here, only a step of 0.01. Equal output shows the exponent is still that of
    // the RK4 flow at that step.
    const TRun drawnWithEuler = RunProgram(dir, "--system rossler --step 0.01 --lyapunov --steps 20000");
    ASSERT_EQ(flow.Status, 0) << flow.Err;
    EXPECT_EQ(flow.Err, "");
    EXPECT_EQ(drawnWithEuler.Out, flow.Out);
    const TRun map = RunProgram(dir, "--system rossler --integrator euler --lyapunov --steps 20000");
    ASSERT_EQ(map.Status, 0) << map.Err;
    // The Euler map's exponent must differ from the flow's. The note that follows goes to standard
    // error, so stdout holds only the number.
    EXPECT_NE(map.Out, flow.Out);
    EXPECT_EQ(map.Err, "vortiq: --lyapunov: the exponent of the forward-Euler map at step 0.01, not of the flow; "
                       "without --integrator euler the flow is followed with RK4\n");
}

// dx/dt = x² from x = 1 overflows just after t = 1: the file keeps the rows
// before it, and the run says when and fails.
TEST(CommandLine, SaveDataOfAnOverflowKeepsTheRowsBeforeIt)
{
    TempDir dir;
    // The exact solution 1/(1-t) blows up at t = 1. Forward Euler lags behind it, so the overflow
    // comes a little later, which is why the checks below accept 1 < t < 1.1.
    const TRun run = RunProgram(dir, "--equations 'dx = x*x; dy = 0; dz = 0' --initial 1,0,0 --integrator euler "
                                     "--step 0.002 --steps 1000 --save-data out.csv");
    EXPECT_EQ(run.Status, 1);
    const std::string prefix = "vortiq: the trajectory leaves every bound at t = ";
    ASSERT_EQ(run.Err.rfind(prefix, 0), 0u) << run.Err;
    // strtod starts right after the fixed prefix, where the failing time is printed.
    const double time = std::strtod(run.Err.c_str() + prefix.size(), nullptr);
    EXPECT_GT(time, 1.0);
    EXPECT_LT(time, 1.1);
    EXPECT_NE(run.Err.find("; out.csv holds its points up to there\n"), std::string::npos) << run.Err;
    const auto rows = CsvRows(ReadWholeFile(dir.File("out.csv")));
    ASSERT_GT(rows.size(), 2u);
    // Rows kept are the steps before the one that overflowed. For example, time = 1.05 gives
    // lround(525) − 1 = 524 data rows, the last at t = 1.048.
    EXPECT_EQ(rows.size() - 1, static_cast<std::size_t>(std::lround(time / 0.002)) - 1);
    // Column 0 is skipped because with a single trajectory it holds t, as the final check reads
    // it. Every other value in every row must be finite.
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 1; c < rows[r].size(); ++c)
            ASSERT_TRUE(std::isfinite(std::strtold(rows[r][c].c_str(), nullptr))) << r << " " << rows[r][c];
    EXPECT_NEAR(std::strtod(rows.back()[0].c_str(), nullptr), time - 0.002, 1e-9);
}

// Every error names the option and what is accepted, exits 2 (1 for a file
// that cannot be written) and writes nothing: an existing file stays as it was.
TEST(CommandLine, ErrorsWriteNothing)
{
    // Messages quote what was typed, cut when it is long.
    const std::string hugeEquation = "--equations 'dx = " + std::string(100'000, 'x') + "; dy = 1; dz = 1'";
    // 100'000 ones plus "x" make 100001 characters, the count the message must report while
    // quoting only the start.
    const std::string hugeNumber = "--param rho=" + std::string(100'000, '1') + "x";
    // Status is the expected exit code; Message is a text that must appear somewhere in standard
    // error, so it may be only a prefix of the full message.
    const struct {
        const char* Arguments;
        int Status;
        const char* Message;
    } cases[] = {
        {"--system duffing", 2, "--system: Unknown system \"duffing\"; the systems are lorenz, rossler, chen"},
        {"--steps 10 --save-data \"$(printf 'bad\\377name.csv')\"", 2,
         "the argument \"bad\\xFFname.csv\" is not valid UTF-8 text"},
        {"--param k=1", 2, "--param: Unknown parameter \"k\" of the Lorenz system; its parameters are sigma, rho, beta"},
        {"--param rho", 2, "--param: \"rho\" is not NAME=VALUE"},
        {"--param rho=abc", 2, "--param: \"abc\" is not a number; expected a number or a fraction"},
        {"--param rho=nan", 2, "--param: \"nan\" is not a number; expected a number or a fraction"},
        {"--param rho=0/0", 2, "--param: \"0/0\" is not a number"},
        {"--param sigma=8/3/2", 2, "--param: \"8/3/2\" is not a number; expected a number or a fraction such as 8/3"},
        {"--param rho=1e5000", 2, "--param: \"1e5000\" is too large: numbers go up to about ±1.18973e+4932"},
        {"--param rho=1e-5000", 2, "--param: \"1e-5000\" is too close to 0"},
        {"--param rho=1/1e5000", 2, "--param: \"1/1e5000\" is too large"},
        {"--param beta=1/0", 2, "--param: Parameter beta must be a finite number, not inf"},
        {"--step 0", 2, "--step: The step must be a positive finite number, not 0"},
        {"--step -1e-3", 2, "--step: The step must be a positive finite number, not -0.001"},
        {"--steps 0", 2, "--steps: The number of steps must be from 1 to 10000000, not 0"},
        {"--steps -5", 2, "--steps: The number of steps must be from 1 to 10000000, not -5"},
        {"--steps 1e5", 2, "--steps: \"1e5\" is not a whole number"},
        {"--steps 9223372036854775808", 2,
         "--steps: \"9223372036854775808\" is too large; expected a number of steps from 1 to 10000000"},
        {"--steps 10 --steps 20", 2, "--steps is given more than once; give each option once (only --param and --map repeat)"},
        {"--system lorenz --system rossler", 2, "--system is given more than once"},
        {"--coloured --coloured", 2, "--coloured is given more than once"},
        {"--skip-initial --steps 500", 2,
         "--skip-initial: leaves out the points up to t = 1 (1000 steps of 0.001), and the 500 steps end at t = 0.5: "
         "no point would be left; give --steps more than 1000"},
        {"--skip-initial --steps 999 --system rossler", 2,
         "--skip-initial: leaves out the points up to t = 10 (1000 steps of 0.01), and the 999 steps end at t = 9.99: "
         "no point"},
        {"--tolerance 0 --integrator dopri5", 2, "--tolerance: The tolerance must be a positive finite number"},
        {"--integrator dopri5 --tolerance 1e-25", 2,
         "--tolerance: The tolerance must be at least 1e-18, the smallest relative error 80-bit arithmetic can meet, "
         "not 1e-25"},
        {"--tolerance 1e-6", 2, "--tolerance: applies only with --integrator dopri5; euler and rk4 take the fixed steps"},
        {"--integrator rk4 --tolerance 1e-6", 2, "--tolerance: applies only with --integrator dopri5"},
        {"--step 1e4930", 2, "--step: The step 1e+4930 takes the time to inf after 100000 steps, which does not fit"},
        {"--perturb 1e4932 --trajectories 3", 2,
         "--perturb: The perturbation 1e+4932 starts trajectory 2 at x = inf, which does not fit the arithmetic used"},
        {"--integrator rk5", 2, "--integrator: unknown integrator \"rk5\"; expected euler, rk4 or dopri5"},
        {"--initial 1,2", 2, "--initial: expected three numbers X,Y,Z"},
        {"--initial 1,inf,2", 2, "--initial: Each coordinate of the initial point must be a finite number, not inf"},
        {"--trajectories 17", 2, "--trajectories: expected a number from 1 to 16, got 17"},
        {"--perturb x", 2, "--perturb: \"x\" is not a number"},
        {"--equations 'dx = y; dy = x*(28 - z; dz = 1'", 2, "--equations: Error in dy/dt = x*(28 - z at position"},
        {"--equations 'dx = y; dy = x'", 2, "--equations: dz/dt is missing"},
        {hugeEquation.c_str(), 2,
         "--equations: dx/dt = xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx… is 100000 characters long; "
         "at most 10000 are accepted"},
        {hugeNumber.c_str(), 2,
         "--param: \"111111111111111111111111111111111111111111111111111111111111…\" (100001 characters) is not a number"},
        {"--equations 'dx = s*y; dy = 1; dz = 1'", 2,
         "--equations: Error in dx/dt = s*y at position 0: unknown parameter \"s\"; add --param s=VALUE"},
        {"--equations 'dx = pow(x, 2); dy = 1; dz = 1'", 2,
         "--equations: Error in dx/dt = pow(x, 2) at position 0: unknown function \"pow\"; the functions are abs, "},
        {"--equations 'dx = x = 3; dy = 1; dz = 1'", 2, "--equations: Error in dx/dt = x = 3 at position 2: \"=\" would "
                                                         "assign"},
        {"--equations 'dx = a*y; dy = 1; dz = 1' --param a=1e400", 2,
         "--param: Parameter a = 1e+400 does not fit the arithmetic used (the typed equations compute in double "
         "precision"},
        {"--equations 'dx = y; dy = 1; dz = 1' --initial 1e-400,1,1", 2,
         "--initial: The initial point's coordinate 1e-400 does not fit the arithmetic used"},
        {"--equations 'dx = y; dy = 1; dz = 1' --step 1e305", 2,
         "--step: The step 1e+305 takes the time to 1e+310 after 100000 steps, which does not fit the arithmetic used"},
        {"--equations 'dx = y; dy = 1/0; dz = 1'", 2,
         "--equations: dy/dt = 1/0 gives inf at the start 1,1,1 (t = 0); the equations must give finite numbers"},
        {"--equations 'dx = y; dy = 1; dz = sqrt(z-2)'", 2, "--equations: dz/dt = sqrt(z-2) gives NaN at the start 1,1,1"},
        {"--equations 'dx = y; dy = 1; dz = 1/(x-2)' --trajectories 2 --perturb 1", 2,
         "--equations: dz/dt = 1/(x-2) gives inf at the start 2,1,1 (t = 0)"},
        {"--system lorenz --equations 'dx=1;dy=1;dz=1'", 2, "give either --system or --equations"},
        {"--no-such-option", 2, "Unknown option 'no-such-option'"},
        {"extra", 2, "unexpected argument \"extra\""},
        {"--save-data ''", 2, "--save-data: expected a file name"},
        {"--light", 2, "--light applies only with --export or --record"},
        {"--export out.jpg", 2, "--export: \"out.jpg\" does not end in .png or .bmp"},
        {"--export p.png --size 640", 2, "--size: expected WIDTHxHEIGHT such as 1920x1080, got \"640\""},
        {"--export p.png --size 0x10", 2, "--size: expected a whole number from 1 to 16384, got 0"},
        {"--export p.png --axes --no-axes", 2, "--no-axes: give either --axes or --no-axes, not both"},
        {"--record r.png", 2, "--record: \"r.png\" names no recording output"},
        {"--record r.gif --width 70000", 2, "--width: expected a whole number from 1 to 65535, got 70000"},
        {"--record r.gif --delay -1", 2, "--delay: expected a whole number from 0 to 65535, got -1"},
        {"--record r.gif --turns 0", 2, "--turns: The number of rotations gives no recording at this rotation speed"},
        {"--record r.gif --rotation-speed 0", 2, "--rotation-speed: expected a whole number from 1 to 1000, got 0"},
        {"--record r.gif --turns 0.01", 2, "--record: with neither --ball nor --auto-rotate nothing moves, and every "
                                           "frame would be the same picture; add --ball, --auto-rotate or both"},
        {"--record r.gif --record s.gif --ball", 2, "--record is given more than once"},
        {"--export p.png --refine-palette", 2, "--refine-palette: applies only with --record"},
        {"--lyapunov --trajectories 2", 2,
         "--trajectories applies only with --save-data; --lyapunov follows the one trajectory from the initial point"},
        {"--lyapunov --perturb 1e-3", 2, "--perturb applies only with --save-data"},
        {"--save-data missing/out.csv", 1, "Cannot create file \"missing/out.csv\": No such file or directory"},
        {"--save-data a.csv --save-data b.csv", 2, "--save-data is given more than once"},
    };
    // out.nrd is created with "old" beforehand so that any run that opens or replaces it before
    // failing is caught by the content check. The fopen result is used unchecked.
    TempDir dir;
    std::FILE* kept = std::fopen(dir.File("out.nrd").c_str(), "w");
    std::fputs("old", kept);
    std::fclose(kept);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        std::string arguments = c.Arguments;
        // A case with neither --save-data nor --lyapunov is first run as it stands, which would
        // open the window, and must exit 2. It is then rerun with --save-data out.nrd aimed at the
        // prepared file. The one case expecting status 1 carries its own --save-data, so it never
        // takes this branch.
        if (arguments.find("--save-data") == std::string::npos && arguments.find("--lyapunov") == std::string::npos) {
            // Without a data option the same settings are for the window:
            // refused alike, before any window opens.
            const TRun windowRun = RunProgram(dir, arguments);
            EXPECT_EQ(windowRun.Status, 2);
            EXPECT_NE(windowRun.Err.find(c.Message), std::string::npos) << windowRun.Err;
            arguments += " --save-data out.nrd";
        }
        // Every case, with or without the appended option, must fail with its status and message,
        // print nothing on stdout and leave out.nrd as it was.
        const TRun run = RunProgram(dir, arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        // Stays under 600 bytes even for the 100'000-character inputs, which is why messages quote
        // a cut text.
        EXPECT_LT(run.Err.size(), 600u);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(ReadWholeFile(dir.File("out.nrd")), "old");
        // Apart from .config, only the prepared out.nrd may be in the directory, so a partial or
        // temporary file from any case fails the count.
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            files += entry.path().filename() != ".config" ? 1 : 0;
        EXPECT_EQ(files, 1u);
    }
}

// Without a display the window cannot open: the program says so and names
// what works without one, instead of aborting in the window system.
TEST(CommandLine, WindowWithoutADisplay)
{
    TempDir dir;
    // "--" and no arguments at all also mean the window, and must give the same refusal as a named
    // system.
    for (const char* arguments : {"--system rossler", "--", ""}) {
        SCOPED_TRACE(arguments);
        const TRun run = RunProgram(dir, arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, "vortiq: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot "
                           "open; without a display use --save-data, --lyapunov, --export, --record or --save-exploration\n");
        EXPECT_EQ(run.Out, "");
    }
    // A display named but not there (a stopped X server) is said so too.
    const TRun gone = RunProgram(dir, "--system rossler", "DISPLAY=:64999");
    EXPECT_EQ(gone.Status, 1);
    EXPECT_EQ(gone.Err, "vortiq: the display :64999 cannot be reached (no X server answers at /tmp/.X11-unix/X64999), "
                        "so the window cannot open; without a display use --save-data, --lyapunov, --export, --record "
                        "or --save-exploration\n");
}

// Spellings that are accepted and what they give: -h is --help, names of
// systems and integrators in any case, a data file name of any ending (said
// on the standard error unless .nrd or .csv) and of nearly the longest length
// a name may have, and the smallest tolerance.
TEST(CommandLine, AcceptedSpellings)
{
    TempDir dir;
    const TRun help = RunProgram(dir, "-h");
    EXPECT_EQ(help.Status, 0) << help.Err;
    // -h must print exactly the text of --help.
    EXPECT_EQ(help.Out, RunProgram(dir, "--help").Out);

    // What each spelling must give, from the library.
    TTrajectoryRequest rossler;
    rossler.System = "rossler";
    rossler.Integrator = TIntegrator::RungeKutta4;
    rossler.Steps = 50;
    // The same request is saved under a .csv and a .nrd name, so the two expected byte strings
    // differ only by the format chosen from the ending.
    SaveTrajectoryData(ComputeTrajectories(rossler), dir.File("expected.csv"));
    SaveTrajectoryData(ComputeTrajectories(rossler), dir.File("expected.nrd"));
    // 1e-18 is the smallest tolerance the error table accepts, so this exercises the boundary from
    // the accepted side.
    TTrajectoryRequest tight;  // the smallest tolerance accepted
    tight.Integrator = TIntegrator::DormandPrince54;
    tight.Tolerance = 1e-18L;
    tight.Steps = 200;
    SaveTrajectoryData(ComputeTrajectories(tight), dir.File("tight.expected"));
    const std::string csv = ReadWholeFile(dir.File("expected.csv")), nrd = ReadWholeFile(dir.File("expected.nrd"));

    // 246 + 4 = 250 bytes, just under the 255-byte limit on a file name common to Linux file
    // systems.
    const std::string longName = std::string(246, 'n') + ".nrd";  // 250 bytes, within the 255 a name may have
    const std::string longNameRun = "--system rossler --integrator rk4 --steps 50 --save-data " + longName;
    const struct {
        const char* Arguments;
        const char* File;
        std::string Bytes;
        const char* Err;
    } cases[] = {
        {"--system Rossler --integrator RK4 --steps 50 --save-data r.csv", "r.csv", csv, ""},
        {"--system ROSSLER --integrator rk4 --steps 50 --save-data r.CSV", "r.CSV", csv, ""},
        {"--system rossler --integrator rk4 --steps 50 --save-data out.txt", "out.txt", nrd,
         "vortiq: --save-data: \"out.txt\" ends in neither .nrd nor .csv; it is written as the binary .nrd data file "
         "(a .csv name gives comma-separated text)\n"},
        {longNameRun.c_str(), longName.c_str(), nrd, ""},
        {"--integrator dopri5 --tolerance 1e-18 --steps 200 --save-data tight.nrd", "tight.nrd",
         ReadWholeFile(dir.File("tight.expected")), ""},
    };
    // Case-insensitive names must give the CSV bytes. out.txt must give the .nrd bytes with a note
    // on stderr. The long name and the tight tolerance must match their library files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const TRun run = RunProgram(dir, c.Arguments);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_TRUE(ReadWholeFile(dir.File(c.File)) == c.Bytes);
    }
    // Counts dot-files other than .config; any left after the runs would be a temporary file that
    // was never removed.
    std::size_t hidden = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        hidden += entry.path().filename().string().starts_with(".") && entry.path().filename() != ".config" ? 1 : 0;
    EXPECT_EQ(hidden, 0u) << "no temporary file is left";
}

// Reads four bytes from position at as a little-endian unsigned value. The loop starts at the
// highest byte and shifts left, so bytes 40 00 00 00 give 0x40 = 64. The cast to uint8_t stops a
// negative char from sign-extending. The caller must ensure at + 3 is inside bytes.
std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Both outputs from one run without a display; giflib reads the recording.
TEST(CommandLine, PictureAndRecordingWithoutADisplay)
{
    TempDir dir;
    // One run asks for both a 64×48 BMP and a 40×30 GIF, so both outputs must come from a single
    // run without a display.
    const TRun run = RunProgram(dir, "--steps 20000 --coloured --export p.bmp --size 64x48 --record r.gif --width 40 "
                                     "--height 30 --delay 5 --turns 0.05 --auto-rotate --ball --ball-speed 100");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "") << "no progress unless stderr is a terminal";

    const std::string bitmap = ReadWholeFile(dir.File("p.bmp"));
    // A 54-byte header plus 4 bytes per pixel: 54 + 4 × 64 × 48 = 12342 bytes.
    ASSERT_EQ(bitmap.size(), 54u + 4 * 64 * 48);
    EXPECT_EQ(bitmap.substr(0, 2), "BM");
    // Offsets 18 and 22 are the width and height fields of the standard BMP info header.
    EXPECT_EQ(LittleEndian32(bitmap, 18), 64u);
    EXPECT_EQ(LittleEndian32(bitmap, 22), 48u);

    const ReadGif gif = ReadWithGiflib(dir.File("r.gif"));
    EXPECT_EQ(gif.Width, 40);
    EXPECT_EQ(gif.Height, 30);
    // 0.05 turns is 18 degrees, so at 1 degree a frame the recording has 18 frames.
    ASSERT_EQ(gif.Frames.size(), 18u) << "0.05 turns at 1 degree a frame";
    // Maps each pixel's palette index to one 0xRRGGBB integer. Colours.at throws if an index lies
    // outside the frame's palette.
    const auto colours = [](const ReadFrame& frame) {
        std::vector<int> rgb;
        for (const std::uint8_t index : frame.Pixels) {
            const GifColorType& c = frame.Colours.at(index);
            rgb.push_back(c.Red << 16 | c.Green << 8 | c.Blue);
        }
        return rgb;
    };
    const std::vector<int> first = colours(gif.Frames.front()), last = colours(gif.Frames.back());
    // More than 20 non-black pixels in the first frame shows something was rendered.
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](int c) { return c != 0; }), 20) << "the scene is drawn";
    EXPECT_NE(first, last) << "the camera turns and the ball moves";
    EXPECT_EQ(gif.Frames.front().Delay, 5);
    // A loop count of 0 in a GIF's looping extension means repeat forever.
    EXPECT_EQ(gif.Frames.front().LoopCount, 0);

    // The same recording with its palettes fitted to each frame's colours.
    const TRun refined = RunProgram(dir, "--steps 20000 --coloured --record f.gif --width 40 --height 30 --delay 5 "
                                         "--turns 0.05 --auto-rotate --ball --ball-speed 100 --refine-palette");
    ASSERT_EQ(refined.Status, 0) << refined.Err;
    const ReadGif fitted = ReadWithGiflib(dir.File("f.gif"));
    ASSERT_EQ(fitted.Frames.size(), gif.Frames.size());
    // Same settings but --refine-palette. A different first frame in RGB shows the option changed
    // the palettes, not only the file bytes.
    EXPECT_NE(colours(fitted.Frames.front()), first) << "the option reaches the palettes";
}

// A typed system a thousand units across is framed and drawn, not cut off
// behind the view's far plane.
TEST(CommandLine, ALargeTypedSystemIsDrawn)
{
    TempDir dir;
    // r = 500 drives the Lorenz-form equations far beyond their usual size, so the framing must
    // adapt to a large attractor.
    const TRun run = RunProgram(dir, "--equations 'dx = 10*(y-x); dy = x*(r-z)-y; dz = x*y-8/3*z' --param r=500 "
                                     "--export p.bmp --size 64x48");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string bitmap = ReadWholeFile(dir.File("p.bmp"));
    ASSERT_EQ(bitmap.size(), 54u + 4 * 64 * 48);
    // Counts non-zero bytes after the 54-byte header, that is, pixel bytes that are not black.
    const auto lit = std::count_if(bitmap.begin() + 54, bitmap.end(), [](char c) { return c != 0; });
    EXPECT_GT(lit, 100) << "the curve and the axes are drawn";
}

// An output that cannot be written stops the run before anything is computed
// or written: no other output appears, and a recording fails at once.
TEST(CommandLine, AnOutputThatCannotBeWrittenStopsTheRunFirst)
{
    TempDir dir;
    // A directory named folder.csv makes writing that name as a file fail.
    std::filesystem::create_directory(dir.File("folder.csv"));
    const struct {
        const char* Arguments;
        const char* Named;
    } cases[] = {
        {"--save-data ok.csv --export missing/x.png", "missing/x.png"},
        {"--save-data missing/x.csv --export ok.png --size 8x8", "missing/x.csv"},
        {"--save-data ok.csv --record missing/r.gif --ball --turns 1000", "missing/r.gif"},
        {"--export ok.png --size 8x8 --save-data folder.csv", "folder.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const TRun run = RunProgram(dir, c.Arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(c.Named), std::string::npos) << run.Err;
        // Neither valid output may exist, even when it is named before the failing one, so every
        // output is checked before anything is written.
        EXPECT_FALSE(std::filesystem::exists(dir.File("ok.csv")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("ok.png")));
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_TRUE(entry.path().filename() == "folder.csv" || entry.path().filename() == ".config")
                << entry.path();
    }
}

// The peak resident size in MB of the program run with `arguments` in dir,
// as the kernel counts it for a finished child.
long PeakMegabytes(const TempDir& dir, const std::string& arguments)
{
    // The child's result is written to a dot-file so it is not confused with the program's
    // outputs.
    const std::string out = dir.File(".peak");
    // python3 runs the program as its child with DISPLAY removed and XDG_CONFIG_HOME set inside
    // dir. It then prints the children's peak resident size; on Linux ru_maxrss is in kilobytes,
    // so // 1024 gives megabytes. The arguments are pasted into the shell line unquoted.
    const std::string command =
        "cd '" + dir.Path().string() + "' && env -u DISPLAY XDG_CONFIG_HOME='" + dir.File(".config") +
        "' python3 -c 'import resource, subprocess, sys; subprocess.run(sys.argv[1:], check=True); "
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' '" VORTIQ_EXECUTABLE "' " +
        arguments + " >'" + out + "'";
    // check=True makes python exit non-zero if the program fails, which makes std::system non-zero
    // too, and the function returns -1.
    if (std::system(command.c_str()) != 0)
        return -1;
    // std::stol skips the leading number and ignores the newline python prints after it.
    return std::stol(ReadWholeFile(out));
}

// Only a CSV file holds the nearby trajectories: a Numira set or a picture of
// sixteen costs the memory of one.
TEST(CommandLine, OutputsOfTheFirstTrajectoryComputeOnlyIt)
{
    TempDir dir;
    const long one = PeakMegabytes(dir, "--steps 300000 --save-data one.nrd");
    const long sixteen = PeakMegabytes(dir, "--steps 300000 --trajectories 16 --save-data sixteen.nrd");
    ASSERT_GT(one, 0);
    ASSERT_GT(sixteen, 0);
    // 100 MB of slack is a third of what 15 more trajectories would take, so computing them would
    // fail this check.
    EXPECT_LT(sixteen, one + 100) << "15 more trajectories of 300 000 points are about 300 MB";
    // Identical files show the .nrd output holds only the first trajectory even when 16 are
    // requested.
    EXPECT_EQ(ReadWholeFile(dir.File("one.nrd")), ReadWholeFile(dir.File("sixteen.nrd")));
}

// A picture larger than OpenGL renders here, or a recording that cannot fit
// in the memory it may hold, is refused before any work; a recording that
// outgrows it stops with a message. Nothing is written in every case.
TEST(CommandLine, RecordingsAreBoundByWhatTheMachineHolds)
{
    TempDir dir;
    const struct {
        // Set in this process's environment only for one case and unset right after the run, so
        // later cases and tests run without it.
        const char* MemoryLimitMB;  // VORTIQ_RECORDING_MEMORY_MB, or none
        const char* Arguments;
        int Status;
        const char* Message;
    } cases[] = {
        {nullptr, "--save-data ok.csv --record r.gif --width 60000 --height 10 --auto-rotate", 2, "at most"},
        {"5", "--save-data ok.csv --record r.gif --auto-rotate", 1, "needs about 7 MB while it is made"},
        {"40", "--record r.gif --turns 1000 --auto-rotate", 1,
         "out of memory: the recording held"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        if (c.MemoryLimitMB)
            setenv("VORTIQ_RECORDING_MEMORY_MB", c.MemoryLimitMB, 1);
        const TRun run = RunProgram(dir, c.Arguments);
        unsetenv("VORTIQ_RECORDING_MEMORY_MB");
        EXPECT_EQ(run.Status, c.Status);
        // The cases cover refusal by the size limit (exit 2), refusal by the memory estimate
        // before work (exit 1), and running out of memory while recording (exit 1).
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().filename(), ".config") << "nothing written";
    }
}

}  // namespace
