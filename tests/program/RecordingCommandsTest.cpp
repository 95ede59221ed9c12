// --record run as the program: the output chosen by the name (a GIF, an MP4
// or WebM video read back by ffprobe and ffmpeg, a folder of PNG frames read
// back by Qt), and names of no output refused before any work.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "GiflibReader.h"
#include "MediaReaders.h"
#include "ProgramRun.h"

namespace {

// 6 frames of an odd size: one turn at 60 degrees a frame, the ball 200 points a frame.
const std::string kSixFrames =
    "--steps 20000 --width 81 --height 61 --delay 4 --turns 1 --rotation-speed 600 --auto-rotate --ball "
    "--ball-speed 200 --record ";

// The names in a folder, the hidden ones too but the test's settings folder.
std::vector<std::string> Entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != ".config")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The same frames as a GIF, as PNG frames and as both videos: the GIF and the
// PNG frames hold the same pictures, the videos decode close to them.
TEST(RecordingCommands, TheNameChoosesTheOutputOfTheSameFrames)
{
    TempDir dir;
    for (const char* name : {"r.gif", "frames/", "clip.mp4", "clip.WEBM"}) {
        SCOPED_TRACE(name);
        const TRun run = RunProgram(dir, kSixFrames + name);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
    }
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"clip.WEBM", "clip.mp4",
                                                             "frames", "r.gif"}));
    EXPECT_EQ(Entries(dir.File("frames")),
              (std::vector<std::string>{"frame0001.png", "frame0002.png", "frame0003.png", "frame0004.png",
                                        "frame0005.png", "frame0006.png"}));
    std::vector<QImage> frames;
    for (int i = 1; i <= 6; ++i) {
        frames.emplace_back(QString::fromStdString(dir.File("frames/frame000" + std::to_string(i) + ".png")));
        ASSERT_EQ(frames.back().size(), QSize(81, 61)) << "frame " << i;
    }
    EXPECT_NE(frames[0], frames[1]) << "the camera turns and the ball moves";

    // The GIF's first frame holds the PNG frame's colours (the first frame's
    // palette fits a scene of few colours exactly).
    const ReadGif gif = ReadWithGiflib(dir.File("r.gif"));
    ASSERT_EQ(gif.Frames.size(), 6u);
    const QImage first = frames[0].convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 81; ++x) {
            const ReadFrame& f = gif.Frames[0];
            const GifColorType& c = f.Colours.at(f.Pixels[static_cast<std::size_t>(y * 81 + x)]);
            differing += (first.pixel(x, y) & 0xFFFFFF) != static_cast<QRgb>(c.Red << 16 | c.Green << 8 | c.Blue);
        }
    EXPECT_LT(differing, 81 * 61 / 20) << "the GIF shows the PNG frame";

    for (const auto& [name, codec] : {std::pair{"clip.mp4", "h264"}, std::pair{"clip.WEBM", "vp9"}}) {
        SCOPED_TRACE(name);
        const QString file = QString::fromStdString(dir.File(name));
        const QString probe = ProbeVideo(file);
        for (const QString& expected :
             {QStringLiteral("codec_name=") + QString::fromLatin1(codec), QStringLiteral("width=82"),
              QStringLiteral("height=62"), QStringLiteral("nb_read_frames=6"), QStringLiteral("r_frame_rate=25/1")})
            EXPECT_TRUE(probe.contains(expected)) << expected.toStdString() << " in\n" << probe.toStdString();
        for (const int n : {0, 5})
            EXPECT_GE(Psnr(frames[static_cast<std::size_t>(n)], DecodedVideoFrame(file, n), 82), 30) << "frame " << n;
    }
}

// A name of no output is refused before any work, naming the accepted ones;
// a folder of PNG frames is never written into an existing one.
TEST(RecordingCommands, NamesOfNoOutputAndExistingFoldersAreRefused)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("taken"));
    const struct {
        const char* Arguments;
        int Status;
        const char* Err;
    } cases[] = {
        {"--record r.png --ball", 2,
         "vortiq: --record: \"r.png\" names no recording output; give a name ending in .gif, .mp4, .webm or a folder "
         "name ending in \"/\" (PNG frames)\n"},
        {"--record frames --ball", 2, "\"frames\" names no recording output"},
        {"--record r.avi --ball --save-data d.csv", 2, "\"r.avi\" names no recording output"},
        {"--record r.mp4 --ball --refine-palette", 2,
         "--refine-palette: fits the palettes of a GIF; it applies only to a --record FILE.gif"},
        {"--record taken/ --ball --turns 0.01 --save-data d.csv", 1, "taken: it exists already"},
        {"--render density --record r.mp4 --ball", 2, "--record: --render density --record shows the density while "
                                                       "the camera turns; add --auto-rotate"},
        {"--render density --record r.mp4 --auto-rotate --ball", 2, "--ball: the density view has no ball"},
        {"--render density --record r.mp4 --auto-rotate --depth 16", 2,
         "--depth: 16 bits per channel apply to a PNG picture of --export"},
        {"--render density --record r.mp4 --auto-rotate --export p.png", 2,
         "--render density makes either the picture of --export or the frames of --record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const TRun run = RunProgram(dir, c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("taken")));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("d.csv")));
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"taken"}));
}

// The density while the camera turns: each frame accumulates its own points
// from the camera of its tick; the same bytes whatever the threads.
TEST(RecordingCommands, DensityWhileTheCameraTurns)
{
    TempDir dir;
    // 0.1 turn at 10 degrees a frame: 4 frames.
    const std::string density = "--render density --auto-rotate --width 64 --height 48 --turns 0.1 "
                                "--rotation-speed 100 --points 200000 ";
    for (const char* run : {"--threads 1 --record one/", "--threads 2 --record two/", "--record clip.mp4"}) {
        SCOPED_TRACE(run);
        const TRun made = RunProgram(dir, density + run);
        ASSERT_EQ(made.Status, 0) << made.Err;
    }
    const QString probe = ProbeVideo(QString::fromStdString(dir.File("clip.mp4")));
    for (const char* expected : {"codec_name=h264", "width=64", "height=48", "nb_read_frames=4"})
        EXPECT_TRUE(probe.contains(QLatin1String(expected))) << expected << " in\n" << probe.toStdString();

    ASSERT_EQ(Entries(dir.File("one")).size(), 4u);
    std::vector<QImage> frames;
    for (const std::string& name : Entries(dir.File("one"))) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadWholeFile(dir.File("one/" + name)), ReadWholeFile(dir.File("two/" + name)));
        frames.emplace_back(QString::fromStdString(dir.File("one/" + name)));
        ASSERT_EQ(frames.back().size(), QSize(64, 48));
    }
    // The attractor glows in every frame, and it is seen from another side each time.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        int lit = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                lit += (frames[i].pixel(x, y) & 0xFFFFFF) != 0;
        EXPECT_GT(lit, 64 * 48 / 10) << "frame " << i;
        if (i > 0) {
            EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i;
        }
    }
    // A recording that outgrows the memory it may hold stops with a message
    // and writes nothing (180 frames of 640 × 480 hold far more than 5 MB).
    setenv("VORTIQ_RECORDING_MEMORY_MB", "5", 1);
    const TRun outgrown = RunProgram(dir, "--render density --auto-rotate --width 640 --height 480 --turns 0.5 "
                                          "--points 100000 --record big.mp4");
    unsetenv("VORTIQ_RECORDING_MEMORY_MB");
    EXPECT_EQ(outgrown.Status, 1);
    EXPECT_NE(outgrown.Err.find("--record: out of memory: the recording held"), std::string::npos) << outgrown.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("big.mp4")));

    // The first frame is seen by the camera turned once, not by the start camera.
    const TRun picture = RunProgram(dir, "--render density --size 64x48 --points 200000 --export p.png");
    ASSERT_EQ(picture.Status, 0) << picture.Err;
    EXPECT_NE(QImage(QString::fromStdString(dir.File("p.png"))).convertToFormat(QImage::Format_RGB32),
              frames[0].convertToFormat(QImage::Format_RGB32));
}

}  // namespace
