// --render density run as the program: 16-bit pictures read back by
// ImageMagick, the same bytes whatever --threads, the same framing as the
// curve's picture, and bad input refused with nothing written.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ProgramRun.h"

namespace {

// ImageMagick's words on a picture, or "" when it cannot read it.
std::string Identify(const std::string& file, const std::string& format)
{
    // The report goes to a file beside the picture so that identify's exit status can choose
    // between that text and "", and the file is removed either way, leaving the directory as it
    // was.
    const std::string out = file + ".identify";
    const std::string command = "identify -format '" + format + "' '" + file + "' >'" + out + "' 2>/dev/null";
    // Any nonzero status, whether identify cannot read the picture or the command fails, gives "",
    // so a failed check shows an empty string rather than stale text.
    const std::string text = std::system(command.c_str()) == 0 ? ReadWholeFile(out) : "";
    std::filesystem::remove(out);
    return text;
}

// The channel values as ImageMagick decodes them, 16 bits each, big-endian.
std::vector<int> Samples16(const std::string& file)
{
    const std::string out = file + ".rgb";
    // With -depth 16, an 8-bit picture also comes back as 16-bit samples, each value v widened to
    // v*257 (255 becomes 65535), so both pictures can be compared on one scale.
    const std::string command = "convert '" + file + "' -depth 16 -endian MSB 'rgb:" + out + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = ReadWholeFile(out);
    std::filesystem::remove(out);
    std::vector<int> samples;
    // The bound i + 1 < size drops an odd trailing byte; each pair is read high byte first, so the
    // bytes 0x01, 0x02 give 258.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<unsigned char>(bytes[i]) * 256 + static_cast<unsigned char>(bytes[i + 1]));
    return samples;
}

// Shared by the tests below: a 160x90 picture from 1 500 000 points, with a trailing space so that
// more options can be appended.
const std::string kSmall = "--render density --size 160x90 --points 1500000 ";

TEST(DensityCommands, SixteenBitPictureIsReadBackWithItsDepthAndFinerThanTheEightBitOne)
{
    const TempDir dir;
    const TRun sixteen = RunProgram(dir, kSmall + "--depth 16 --export d16.png");
    ASSERT_EQ(sixteen.Status, 0) << sixteen.Err;
    ASSERT_EQ(RunProgram(dir, kSmall + "--export d8.png").Status, 0);
    EXPECT_EQ(Identify(dir.File("d16.png"), "%m %z %w %h"), "PNG 16 160 90");
    EXPECT_EQ(Identify(dir.File("d8.png"), "%m %z %w %h"), "PNG 8 160 90");
    // The same picture in both, 16 bits carrying values between the 8-bit steps.
    const std::vector<int> fine = Samples16(dir.File("d16.png")), coarse = Samples16(dir.File("d8.png"));
    // 160 × 90 pixels with three channels each gives 43 200 samples; another size or an extra
    // alpha channel would change the count.
    ASSERT_EQ(fine.size(), 160u * 90 * 3);
    ASSERT_EQ(coarse.size(), fine.size());
    int between = 0, lit = 0;
    for (std::size_t i = 0; i < fine.size(); ++i) {
        // Dividing by 257 puts both on the 8-bit scale; the 8-bit picture may be at most half a
        // step from the 16-bit one, and 1e-9 absorbs floating error at exactly half.
        EXPECT_NEAR(fine[i] / 257.0, coarse[i] / 257.0, 0.5 + 1e-9);
        // A multiple of 257 is a widened 8-bit value; counting the other samples shows that the 16
        // bits hold values the 8-bit picture cannot.
        between += fine[i] % 257 != 0 ? 1 : 0;
        lit += fine[i] > 0 ? 1 : 0;
    }
    // Over 2000 nonzero samples keeps a nearly black picture from passing, and more than half of
    // those must lie between 8-bit steps.
    EXPECT_GT(lit, 2000);
    EXPECT_GT(between, lit / 2);
    // Nothing on the terminal-less standard error but what went wrong: here nothing.
    EXPECT_EQ(sixteen.Err, "");
}

TEST(DensityCommands, SameBytesWhateverTheThreadsAndTheSeedMatters)
{
    const TempDir dir;
    // Two runs differ only in --threads for each colouring, and one differs only in --seed, so
    // each comparison below isolates one option.
    for (const char* run : {"--threads 1 --export t1.png", "--threads 2 --export t2.png", "--threads 2 --seed 9 --export s9.png",
                            "--colour-by speed --threads 1 --export v1.png", "--colour-by speed --threads 2 --export v2.png"})
        ASSERT_EQ(RunProgram(dir, kSmall + run).Status, 0) << run;
    const std::string one = ReadWholeFile(dir.File("t1.png"));
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(ReadWholeFile(dir.File("t2.png")), one);
    EXPECT_NE(ReadWholeFile(dir.File("s9.png")), one);
    const std::string speed = ReadWholeFile(dir.File("v1.png"));
    EXPECT_FALSE(speed.empty());
    EXPECT_EQ(ReadWholeFile(dir.File("v2.png")), speed);
    // Colouring by speed must change the bytes, or the option would have no effect.
    EXPECT_NE(speed, one);
}

TEST(DensityCommands, ColouredBySpeedEveryPixelIsASpeedColourOverBlack)
{
    // The curve's speed colours are hues at full saturation: over black, a
    // pixel keeps one channel at 0. Lorenz's points run from slow (blue, hue
    // 240) to fast (towards green at its 0 … 500 scale).
    const TempDir dir;
    const TRun run = RunProgram(dir, kSmall + "--colour-by speed --export v.png");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const QImage picture(QString::fromStdString(dir.File("v.png")));
    ASSERT_FALSE(picture.isNull());
    int lit = 0, blueMost = 0, greenMost = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            // The minimum channel may be 1 rather than 0, which allows for rounding of the speed
            // colour when it is stored in 8 bits.
            EXPECT_LE(std::min({r, g, b}), 1) << x << "," << y;
            // Dim pixels whose brightest channel is below 32 count as background, so they count
            // toward neither hue.
            if (std::max({r, g, b}) < 32)
                continue;
            ++lit;
            blueMost += b > g && b > r ? 1 : 0;
            greenMost += g > b && g > r ? 1 : 0;
        }
    EXPECT_GT(lit, 1000);
    // Each of the blue-led and green-led pixels must be over 5% of the lit ones, showing both ends
    // of the speed scale.
    EXPECT_GT(blueMost, lit / 20);
    EXPECT_GT(greenMost, lit / 20);
}

// The box of the pixels brighter than the background's black.
QRect LitBox(const std::string& file)
{
    const QImage image(QString::fromStdString(file));
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 8)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(DensityCommands, FramesTheAttractorAsTheCurvesPictureDoes)
{
    const TempDir dir;
    // A starting point on the attractor, so that the curve shows no run-in.
    ASSERT_EQ(RunProgram(dir, "--steps 30000 --save-data run-in.csv").Status, 0);
    std::istringstream rows(ReadWholeFile(dir.File("run-in.csv")));
    std::string row, last;
    // The last nonempty row of the saved data becomes the start, so a trailing empty line does not
    // leave it blank.
    while (std::getline(rows, row))
        if (!row.empty())
            last = row;
    std::stringstream fields(last);
    std::string t, x, y, z;
    // The first field, t, is read only to be skipped; x, y and z pass on as text, unchanged, to
    // --initial.
    std::getline(fields, t, ',');
    std::getline(fields, x, ',');
    std::getline(fields, y, ',');
    std::getline(fields, z, ',');
    // Both runs share the start point and the 320x180 size, so their framing can differ only by
    // the way each is rendered.
    const std::string initial = "--initial " + x + "," + y + "," + z + " --size 320x180 ";
    const TRun curve = RunProgram(dir, initial + "--steps 100000 --no-axes --export curve.png");
    ASSERT_EQ(curve.Status, 0) << curve.Err;
    ASSERT_EQ(RunProgram(dir, initial + "--render density --points 2000000 --export density.png").Status, 0);
    const QRect a = LitBox(dir.File("curve.png")), b = LitBox(dir.File("density.png"));
    // A box wider than 100 pixels shows that the curve drew something before its edges are
    // compared.
    ASSERT_GT(a.width(), 100);
    // The curve is drawn one pixel wide; the density spreads each point over
    // two pixels a side. Below, the density also shows the rare passes near
    // the origin that 100 000 steps of the curve need not make.
    for (const auto& [name, edge, other] : {std::tuple{"left", a.left(), b.left()}, {"right", a.right(), b.right()},
                                            {"top", a.top(), b.top()}}) {
        SCOPED_TRACE(name);
        // Four pixels allow for the width of a curve line against the spread of the density.
        EXPECT_NEAR(edge, other, 4);
    }
    // The density may reach lower than the curve, but its bottom edge may not be more than 4
    // pixels above the curve's.
    EXPECT_GE(b.bottom(), a.bottom() - 4);
}

std::optional<std::uint64_t> FreeMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key, unit;
    std::uint64_t kilobytes = 0;
    // The file is read as triples of key, number and unit until MemAvailable is found, and its
    // kilobytes are returned as bytes. When the key is not reached, the result is nullopt and the
    // large-size case below is not added.
    while (meminfo >> key >> kilobytes >> unit)
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    return std::nullopt;
}

TEST(DensityCommands, BadInputIsRefusedBeforeAnyWorkAndWritesNothing)
{
    const TempDir dir;
    struct TCase {
        std::string Arguments;
        int Status;
        std::string Message;
    };
    // 1e11 points would take an hour: a refusal after the work would time out.
    const std::string many = "--render density --points 1e11 ";
    // Status 2 marks refused usage and 1 a failure at the output path. Messages are matched as
    // substrings, so some cases give only the start of theirs.
    std::vector<TCase> cases = {
        {"--render density --points 0 --export x.png", 2, "--points: expected a number of points from 1 to 100000000000, got 0"},
        {"--render density --points 100000000001 --export x.png", 2, "--points: expected a number of points from 1"},
        {"--render density --points 2.5 --export x.png", 2, "--points: \"2.5\" is not a whole number"},
        {"--render density --points 2.5e0 --export x.png", 2, "--points: expected a number of points"},
        {"--render density --points lots --export x.png", 2, "--points: \"lots\" is not a whole number"},
        {"--render density --colormap jet --export x.png", 2,
         "--colormap: unknown colour map \"jet\"; expected one of inferno, magma, viridis, greys"},
        {"--render density --exposure 0 --export x.png", 2, "--exposure: expected a number from 0.01 to 100"},
        {"--render density --exposure 101 --export x.png", 2, "--exposure: expected a number from 0.01 to 100"},
        {"--render density --gamma 0.05 --export x.png", 2, "--gamma: expected a number from 0.1 to 10"},
        {"--render density --gamma nan --export x.png", 2, "--gamma: \"nan\" is not a number"},
        {"--render density --depth 12 --export x.png", 2, "--depth: expected 8 or 16"},
        {"--render density --depth 16 --export x.bmp", 2, "--depth: 16 bits per channel need a PNG picture"},
        {"--render density --tone linear --export x.png", 2, "--tone: unknown curve \"linear\"; expected log or asinh"},
        {"--render density --colour-by hue --export x.png", 2,
         "--colour-by: unknown colouring \"hue\"; expected density or speed"},
        {"--render density --background grey --export x.png", 2, "expected black or white"},
        {"--render density --seed -1 --export x.png", 2, "--seed: expected a whole number from 0"},
        {"--render density --threads 0 --export x.png", 2, "--threads: expected a whole number from 1 to 1024"},
        {"--render density --size 65536x10 --export x.png", 2, "--size: expected a whole number from 1 to 65535"},
        {"--render sparkles --export x.png", 2, "--render: unknown mode \"sparkles\"; expected curve or density"},
        {"--render density --points 100", 2, "add --export FILE.png"},
        {"--render density --export x.png --record x.gif --auto-rotate", 2,
         "--render density makes either the picture of --export or the frames of --record"},
        {"--points 100 --export x.png", 2, "--points: applies only with --render density"},
        {"--colormap magma", 2, "--colormap: applies only with --render density"},
        {"--colour-by speed --export x.png", 2, "--colour-by: applies only with --render density"},
        {many + "--export no-such-folder/x.png", 1, "no-such-folder/x.png"},
    };
    // A size whose histogram and picture cannot be held, where they cannot.
    if (const auto free = FreeMemory(); free && *free < 60'000'000'000ull)
        cases.push_back({many + "--size 65535x65535 --export x.png", 2,
                         "--size 65535x65535: a density picture of that size needs"});
    // All cases share one directory, so an x.png written by any case would also fail every later
    // case's check.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const TRun run = RunProgram(dir, c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("x.png")));
    }
}

TEST(DensityCommands, AnInterruptedRenderingWritesNothing)
{
    const TempDir dir;
    // The program runs under the shell with no DISPLAY and its settings kept inside the temporary
    // directory, and timeout sends SIGINT after 2 seconds.
    const std::string command = "cd '" + dir.Path().string() + "' && env -u DISPLAY XDG_CONFIG_HOME='" +
                                dir.File(".config") + "' timeout -s INT 2 '" VORTIQ_EXECUTABLE
                                "' --render density --points 1e11 --export x.png 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // Exit status 124 means timeout had to stop the program; had the program finished on its own,
    // the status would not be 124 and the check would fail.
    EXPECT_EQ(WEXITSTATUS(status), 124);  // timeout's: the run was still going
    // The directory may hold nothing or the settings folder, but never the picture.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()) ||
                (std::filesystem::exists(dir.File(".config")) && !std::filesystem::exists(dir.File("x.png"))));
    // This also rejects any name that merely contains x.png, such as a partly written file beside
    // it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find("x.png"), std::string::npos) << entry.path();
}

}  // namespace
