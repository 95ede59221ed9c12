// The parameter map run as the real program: the CSV is what the library
// computes whatever the threads, the picture reads back in ImageMagick with
// the chaotic cells warm and the stable ones cool, a run killed mid-way and
// started again writes the same bytes, and bad input changes no file.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ProgramRun.h"
#include "TempDir.h"
#include "analysis/ParameterMap.h"

namespace {

std::string Shell(const std::string& command)
{
    std::string out;
    // Only standard output is collected, in chunks of 4096 bytes until fread returns 0; when popen
    // fails, the result is "".
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The number of cells a checkpoint file says it holds, −1 without one.
long CheckpointCells(const std::string& file)
{
    const std::string text = ReadWholeFile(file);
    // The cells= key is sought after a newline, so it is never read from the first line; 7 is the
    // length of "\ncells=", and atol stops at the first character that is not a digit.
    const std::size_t at = text.find("\ncells=");
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 7);
}

TEST(MapCommands, CsvIsTheLibrarysMapOnAnyThreads)
{
    TempDir dir;
    // The map has 4 values of c by 3 of b, 12 cells in all, and the spectrum measure gives three
    // exponents in each.
    const std::string options = "--system rossler --map c=3:6:4 --map b=0.1:0.3:3 --measure spectrum --transient 20 "
                                "--record-time 50 ";
    TRun run = RunProgram(dir, options + "--threads 1 --save-data one.csv");
    ASSERT_EQ(run.Status, 0) << run.Err;
    run = RunProgram(dir, options + "--threads 2 --save-data two.csv");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string one = ReadWholeFile(dir.File("one.csv"));
    // The files must match byte for byte, not just in value.
    EXPECT_EQ(one, ReadWholeFile(dir.File("two.csv")));

    // The same map is computed in this process through the library, so the program's CSV can be
    // checked cell by cell.
    TTrajectoryRequest request;
    request.System = "rossler";
    TParameterMapSettings settings;
    settings.Across = {"c", 3, 6, 4};
    settings.Up = {"b", 0.1L, 0.3L, 3};
    settings.Measure = TMapMeasure::Spectrum;
    settings.Transient = 20;
    settings.RecordTime = 50;
    TParameterMap map = MakeParameterMap(request, settings);
    ComputeParameterMap(map);
    const auto rows = CsvRows(one);
    // One header row comes before the 12 cells.
    ASSERT_EQ(rows.size(), 1u + 12);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"c", "b", "lambda1", "lambda2", "lambda3"}));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            // Cell i = 1, j = 2 is row 1 + 2*4 + 1 = 10.
            const auto& row = rows[static_cast<std::size_t>(1 + j * 4 + i)];  // row-major, b slowest
            // The trace number i + 10*j names the cell, 21 for i = 1, j = 2.
            SCOPED_TRACE(i + 10 * j);
            ASSERT_EQ(row.size(), 5u);
            EXPECT_EQ(std::strtod(row[0].c_str(), nullptr), static_cast<double>(MapAxisValue(settings.Across, i)));
            EXPECT_EQ(std::strtod(row[1].c_str(), nullptr), static_cast<double>(MapAxisValue(settings.Up, j)));
            // The exact EXPECT_EQ on doubles holds only because the written text reads back to the
            // same double.
            for (int k = 0; k < 3; ++k)  // 17 digits read back as the same double
                EXPECT_EQ(std::strtod(row[static_cast<std::size_t>(2 + k)].c_str(), nullptr), map.Value(i, j, k));
        }
    // Row 2 is the second c value, 4, written with no trailing digits; row 5 is the second b
    // value, whose nearest double shows in 17 significant digits.
    EXPECT_EQ(rows[2][0], "4");
    EXPECT_EQ(rows[5][1], "0.20000000000000001");
}

TEST(MapCommands, PictureReadsBackWithChaosWarmAndStabilityCool)
{
    TempDir dir;
    // σ = 10, ρ from 16 (stable fixed points) to 40 (chaotic), ρ upwards.
    const TRun run = RunProgram(dir, "--step 0.01 --map sigma=9:11:3 --map rho=16:40:4 --transient 20 "
                                     "--record-time 100 --export m.png --size 400x300");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");  // no word from the offscreen platform either
    // Shell collects only standard output, so a failing identify gives "" and the check fails.
    EXPECT_EQ(Shell("identify -format '%m %w %h' '" + dir.File("m.png") + "'"), "PNG 400 300");
    // ImageMagick's pixels: "x,y: (r,g,b...)". Warm: red well above blue.
    std::istringstream pixels(Shell("convert '" + dir.File("m.png") + "' -depth 8 txt:- | tail -n +2"));
    double warmY = 0, coolY = 0;
    long warm = 0, cool = 0;
    for (std::string line; std::getline(pixels, line);) {
        int x = 0, y = 0, r = 0, g = 0, b = 0;
        // Lines that do not yield all five integers are skipped.
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5)
            continue;
        // A cool pixel also needs blue above green, so the thresholds leave out both greys and
        // greens.
        if (r > b + 80) {
            ++warm;
            warmY += y;
        } else if (b > r + 60 && b > g) {
            ++cool;
            coolY += y;
        }
    }
    ASSERT_GT(warm, 2000);
    ASSERT_GT(cool, 2000);
    // Picture y grows downward, so a smaller mean y puts the warm cells higher.
    EXPECT_LT(warmY / warm, coolY / cool);  // the chaotic cells (high ρ) above the stable ones
}

// Starts the program in dir without waiting; its pid.
pid_t StartProgram(const TempDir& dir, const std::vector<std::string>& arguments)
{
    // In the child, any failure ends with _exit(127), which skips the test's own cleanup and
    // destructors; the parent gets the pid, or −1 when fork fails, which the caller's ASSERT_GT
    // rejects.
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.Path().c_str()) != 0)
            _exit(127);
        setenv("XDG_CONFIG_HOME", dir.File(".config").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");  // a display-bound platform would find no display
        // Error output is discarded so that it does not mix into the test's own output.
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv{const_cast<char*>(VORTIQ_EXECUTABLE)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv returns only on failure; argv[0] is the executable's path and the list ends in
        // nullptr.
        execv(VORTIQ_EXECUTABLE, argv.data());
        _exit(127);
    }
    return pid;
}

TEST(MapCommands, KilledAndStartedAgainWritesTheSameBytes)
{
    TempDir dir;
    // The map has 12 values of c by 6 of b, 72 cells in all.
    const std::string options = "--system rossler --map c=3:6:12 --map b=0.1:0.3:6 --measure period --transient 50 "
                                "--record-time 200 ";
    // The uninterrupted run on one thread gives the bytes that the resumed run must reproduce.
    TRun run = RunProgram(dir, options + "--threads 1 --save-data whole.csv --export whole.png --size 400x300");
    ASSERT_EQ(run.Status, 0) << run.Err;

    const pid_t pid = StartProgram(dir, {"--system", "rossler", "--map", "c=3:6:12", "--map", "b=0.1:0.3:6",
                                         "--measure", "period", "--transient", "50", "--record-time", "200",
                                         "--threads", "1", "--checkpoint", "run.ckpt", "--checkpoint-every", "0",
                                         "--save-data", "resumed.csv", "--export", "resumed.png", "--size", "400x300"});
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The checkpoint is polled every 5 ms until it lists at least 5 cells, or until 120 seconds
    // have passed.
    while (CheckpointCells(dir.File("run.ckpt")) < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // SIGKILL cannot be caught, so the program gets no chance to finish or tidy up; WIFSIGNALED
    // then shows it did not finish first.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    const long kept = CheckpointCells(dir.File("run.ckpt"));
    ASSERT_GE(kept, 5);
    // Fewer than 72 kept cells leaves some for the second run to compute.
    ASSERT_LT(kept, 72);
    EXPECT_FALSE(std::filesystem::exists(dir.File("resumed.csv")));

    // Started again, on two threads: only the missing cells, the same bytes.
    run = RunProgram(dir, options + "--threads 2 --checkpoint run.ckpt --save-data resumed.csv --export resumed.png "
                                    "--size 400x300");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("--checkpoint: " + std::to_string(kept) + " of 72 cells from \"run.ckpt\""),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadWholeFile(dir.File("resumed.csv")), ReadWholeFile(dir.File("whole.csv")));
    EXPECT_EQ(ReadWholeFile(dir.File("resumed.png")), ReadWholeFile(dir.File("whole.png")));
    // Once resumed, the checkpoint lists every one of the 72 cells.
    EXPECT_EQ(CheckpointCells(dir.File("run.ckpt")), 72);

    // Other options: refused, naming what differs; nothing written.
    const std::string before = ReadWholeFile(dir.File("resumed.csv"));
    // Only --transient differs from the checkpoint's options.
    run = RunProgram(dir, "--system rossler --map c=3:6:12 --map b=0.1:0.3:6 --measure period --transient 60 "
                          "--record-time 200 --checkpoint run.ckpt --save-data resumed.csv");
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("other options: transient (checkpoint: 50, now: 60)"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadWholeFile(dir.File("resumed.csv")), before);

    // Damaged: a changed digit, a cut end, another file.
    const std::string good = ReadWholeFile(dir.File("run.ckpt"));
    std::string changed = good;
    // The byte three past the first newline followed by "0 " has its lowest bit flipped, which
    // turns a digit into its neighbour, '4' into '5', without changing the length.
    changed[changed.find("\n0 ") + 3] ^= 1;
    const struct {
        std::string Text;
        const char* Message;
    } damaged[] = {
        {changed, "its checksum does not match"},
        {good.substr(0, good.size() / 2), "was cut short or changed"},
        {"c,b,period\n", "does not begin with"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.Message);
        // Binary mode writes the damaged text exactly as given.
        std::ofstream(dir.File("run.ckpt"), std::ios::binary) << d.Text;
        run = RunProgram(dir, options + "--checkpoint run.ckpt --save-data resumed.csv");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("is damaged"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(d.Message), std::string::npos) << run.Err;
        EXPECT_EQ(ReadWholeFile(dir.File("resumed.csv")), before);
        // A damaged checkpoint is left as it is, not replaced.
        EXPECT_EQ(ReadWholeFile(dir.File("run.ckpt")), d.Text);
    }
}

TEST(MapCommands, BadInputChangesNoFile)
{
    TempDir dir;
    // out.csv starts with known content, so that any overwrite shows.
    std::ofstream(dir.File("out.csv")) << "kept\n";
    // This base is a valid 3 by 2 map of short runs, so each case's error comes from the option it
    // adds.
    const std::string map = "--map rho=20:30:3 --map sigma=9:11:2 --step 0.01 --transient 1 --record-time 2 ";
    const struct {
        std::string Arguments;
        int Status;
        const char* Message;
    } cases[] = {
        {"--map rho=20:30:3 --save-data out.csv", 2, "--map: expected it twice"},
        {"--map r=1:2:3 --map sigma=1:2:3 --save-data out.csv", 2,
         "no parameter \"r\" in the system lorenz; expected one of: sigma, rho, beta"},
        {"--map rho=1:2:3 --map rho=3:4:3 --save-data out.csv", 2, "both give the parameter \"rho\""},
        {"--map rho=2:1:3 --map sigma=1:2:3 --save-data out.csv", 2, "expected FROM below TO"},
        {"--map rho=1:1:3 --map sigma=1:2:3 --save-data out.csv", 2, "expected FROM below TO"},
        {"--map rho=1:2:0 --map sigma=1:2:3 --save-data out.csv", 2, "a COUNT of values from 1 to 8192, got \"0\""},
        {"--map rho=1:2:3 --map sigma=1:2:8193 --save-data out.csv", 2, "got \"8193\""},
        {"--map rho=1:2:4096 --map sigma=1:2:4096 --save-data out.csv", 2, "more than the 4194304 a map may hold"},
        {"--map rho=1:2 --map sigma=1:2:3 --save-data out.csv", 2, "expected NAME=FROM:TO:COUNT"},
        {map + "--measure entropy --save-data out.csv", 2, "--measure: expected lyapunov, period or spectrum"},
        {map + "--of x --save-data out.csv", 2, "--of: applies to --map only with --measure period"},
        {map + "--threads 0 --save-data out.csv", 2, "--threads: expected a number of threads from 1 to 1024"},
        {map + "--checkpoint-every 5 --save-data out.csv", 2, "--checkpoint-every: applies only with --checkpoint"},
        {"--measure period --save-data out.csv", 2, "--measure: applies only with --map"},
        {map + "--save-data out.nrd", 2, "expected a name ending in .csv"},
        {map + "--export out.png --size 100x100", 2, "--size: the map's picture needs at least 320x200"},
        {"--map rho=20:30:3 --map sigma=9:11:2 --record-time 0 --save-data out.csv", 2, "--record-time: expected a time above 0 for --map"},
        {map + "--orbit-diagram rho=1:2 --save-data out.csv", 2, "give one of"},
        {map + "--save-data missing/out.csv", 1, "missing/out.csv"},
        {map + "--save-data out.csv --export missing/out.png", 1, "missing/out.png"},
        {map + "--checkpoint missing/run.ckpt --save-data out.csv", 1, "missing/run.ckpt"},
        {"--step 0.01 --map sigma=-20:-10:2 --map rho=28:30:2 --transient 5 --record-time 20 --save-data out.csv",
         1, "blew up (left every bound) in every one of the 4 cells; nothing written"},
    };
    // Each case must leave out.csv as it was, print nothing on standard output and create none of
    // the other output files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const TRun run = RunProgram(dir, c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(ReadWholeFile(dir.File("out.csv")), "kept\n");
        for (const char* file : {"out.nrd", "out.png", "run.ckpt"})
            EXPECT_FALSE(std::filesystem::exists(dir.File(file))) << file;
    }
}

}  // namespace
