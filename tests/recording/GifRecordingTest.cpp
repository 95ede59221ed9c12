#include <QLocale>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "GiflibReader.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "common/Exceptions.h"
#include "common/Vectors.h"
#include "gif/GifExtensions.h"
#include "gif/GifMessages.h"
#include "recording/GifRecording.h"
#include "recording/ImageBitmap.h"
#include "recording/MainScene.h"
#include "simulation/LorenzSystem.h"
#include "view3d/VisualizationControl3D.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> FolderEntries(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

// The program's scene in a small window: axes, the coloured trajectory, the ball.
class RecordingScene : public testing::Test {
protected:
    void SetUp() override
    {
        ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &points, true, 10, 28, 8.0L / 3, false);
        view.resize(160, 120);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        if (!view.IsGLReady())
            view.InitGL();
        ASSERT_TRUE(view.IsGLReady());
        view.OnPointSetRequest = [this](const std::string&, PNuSet& set) { set = &points; };
        // The main window's scene with a larger, coarser ball that shows in
        // a small picture.
        view.DrawJobs = MainSceneJobs();
        TDrawJob3D& ball = TMainSceneJobs(view.DrawJobs).Ball();
        ball.Kind = di3Sphere;
        ball.Radius = 3;
        ball.Style.Size = 16;
        ball.Style.Size2 = 16;
        view.View = kMainSceneBox;
        LookAtMainScene(view);
        view.Distance = kStartDistance;
        view.Polar = kStartPolar;
        view.Azimuth = kStartAzimuth;
        view.UpdateEye();
        Step(0);
    }

    // One animation tick: the camera turns, the ball moves on.
    void Step(int tick)
    {
        view.Azimuth += 10;
        view.UpdateEye();
        const std::span<const TNuR> at = points.Vectors[static_cast<std::size_t>(700 + 400 * tick)];
        TMainSceneJobs(view.DrawJobs).Ball().Vector1 = MakeVector3(at[0], at[1], at[2]);
        view.DrawScene();
        view.SwapFrame();
    }

    TNuSet points;
    TVisualizationControl3D view;
};

TEST(GifRecordingTexts, PercentRoundsToEvenAndShowsInTheCaption)
{
    const struct {
        int count, total, percent;
    } cases[] = {{1, 8, 12}, {3, 8, 38}, {4, 8, 50}, {5, 8, 62}, {7, 8, 88}, {8, 8, 100},
                 {1, 3, 33}, {2, 3, 67}, {1, 200, 0},  {3, 200, 2}, {360, 360, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(GIFPercent(c.count, c.total), c.percent) << c.count << " of " << c.total;

    const QString title = QStringLiteral("Vortiq");
    EXPECT_EQ(GIFRecordingCaption(title), QStringLiteral("Vortiq [Recording GIF]"));
    EXPECT_EQ(GIFRecordingCaption(title, GIFPercent(1, 8)), QStringLiteral("Vortiq [Recording GIF (12%)]"));
    EXPECT_EQ(GIFRecordingCaption(title, GIFPercent(3, 8)), QStringLiteral("Vortiq [Recording GIF (38%)]"));
    EXPECT_EQ(GIFRecordingFrameText(3, 8), QStringLiteral("Recording frame 3 of 8..."));
    EXPECT_EQ(GIFAbortHint(QStringLiteral("Shift+Ctrl+A")), QStringLiteral("Press Shift+Ctrl+A to abort."));

    TGIFRecording recording(4, 4, 3, 8);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const int expected[] = {12, 25, 38};
    for (int percent : expected) {
        recording.AppendImage(picture);
        EXPECT_EQ(recording.Percent(), percent);
    }
    EXPECT_EQ(recording.FrameCount(), 3);
    EXPECT_FALSE(recording.Complete());
}

TEST(GifRecordingTexts, MemoryWatchdogActsFrom1401MB)
{
    const struct {
        std::uint64_t bytes;
        bool exceeded;
    } cases[] = {{0, false},
                 {1400ull << 20, false},
                 {(1401ull << 20) - 1, false},
                 {1401ull << 20, true},
                 {5000ull << 20, true}};
    for (const auto& c : cases)
        EXPECT_EQ(GIFMemoryExceeded(c.bytes), c.exceeded) << c.bytes;
}

TEST_F(RecordingScene, AbortedRecordingSavesItsFramesLoopingWithDelayAndComment)
{
    const int width = 48, height = 32, delay = 7;
    TGIFRecording recording(width, height, delay, 8);  // stopped after 5 of 8 frames
    std::vector<QImage> rendered;
    for (int tick = 1; tick <= 5; ++tick) {
        Step(tick);
        rendered.push_back(view.RenderToBitmap(width, height));
        recording.RecordFrame(view);
    }
    EXPECT_EQ(recording.FrameCount(), 5);
    EXPECT_EQ(recording.Percent(), 62);
    recording.Finish();
    ASSERT_TRUE(recording.HasFrames());

    TempDir folder;
    const std::string file = folder.File("movie.gif");
    recording.SaveToFile(QString::fromStdString(file));
    EXPECT_EQ(FolderEntries(folder.Path()), std::set<std::string>{"movie.gif"}) << "no temporary file is left";
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_read, fs::perms::owner_read);

    const ReadGif gif = ReadWithGiflib(file);
    EXPECT_EQ(gif.Width, width);
    EXPECT_EQ(gif.Height, height);
    ASSERT_EQ(gif.Frames.size(), 5u);
    for (std::size_t i = 0; i < gif.Frames.size(); ++i) {
        SCOPED_TRACE(i);
        const ReadFrame& frame = gif.Frames[i];
        EXPECT_EQ(frame.Delay, delay);
        EXPECT_EQ(frame.Width, width);
        EXPECT_EQ(frame.Height, height);
        if (i == 0) {
            EXPECT_EQ(frame.Extensions, (std::vector<int>{APPLICATION_EXT_FUNC_CODE, GRAPHICS_EXT_FUNC_CODE,
                                                          COMMENT_EXT_FUNC_CODE}));
            EXPECT_EQ(frame.LoopCount, 0);
            EXPECT_EQ(frame.Comment, "Made with Numira components.\r\n");
        } else {
            EXPECT_EQ(frame.Extensions, std::vector<int>{GRAPHICS_EXT_FUNC_CODE});
        }
        // The frame shows the picture rendered for it: reduced to 256 colours
        // with dithering, each pixel stays close to its source.
        const QImage& source = rendered[i];
        long long error = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb s = source.pixel(x, y);
                const GifColorType c = frame.Colours.at(frame.Pixels[static_cast<std::size_t>(y * width + x)]);
                error += std::abs(qRed(s) - c.Red) + std::abs(qGreen(s) - c.Green) + std::abs(qBlue(s) - c.Blue);
            }
        EXPECT_LT(static_cast<double>(error) / (width * height * 3), 6.0);
    }
}

TEST(GifRecording, ChannelsKeepTheirPlaceFromPictureToFile)
{
    // Four pure colours: the octree keeps each exactly and dithering has no error to spread.
    QImage picture(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, y < 4 ? (x < 4 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                         : (x < 4 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    TGIFRecording recording(8, 8, 0, 1);
    // Any picture format is taken; the codec's bitmap is always 32 bits.
    recording.AppendImage(picture.convertToFormat(QImage::Format_RGB888));
    EXPECT_TRUE(recording.Complete());
    TempDir folder;
    recording.SaveToFile(QString::fromStdString(folder.File("colours.gif")));
    const ReadGif gif = ReadWithGiflib(folder.File("colours.gif"));
    ASSERT_EQ(gif.Frames.size(), 1u);
    const ReadFrame& frame = gif.Frames[0];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const QRgb s = picture.pixel(x, y);
            const GifColorType c = frame.Colours.at(frame.Pixels[static_cast<std::size_t>(y * 8 + x)]);
            EXPECT_EQ((std::array<int, 3>{c.Red, c.Green, c.Blue}), (std::array<int, 3>{qRed(s), qGreen(s), qBlue(s)}))
                << x << "," << y;
        }
    const std::unique_ptr<TBitmap> bitmap = ImageToBitmap(picture);
    ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(bitmap->ScanLine(0)[3], 0) << "the fourth byte of a pixel is 0";
}

// The file as one thread makes it, frame by frame, without the engine: the
// reference every road of the engine must match byte for byte.
std::vector<std::uint8_t> OneThreadGIF(const std::vector<QImage>& pictures, int delay, int refinement,
                                       bool changedAreasOnly)
{
    TGIFImage image;
    image.PaletteRefinement = refinement;
    for (const QImage& picture : pictures) {
        const std::unique_ptr<TBitmap> bitmap = ImageToBitmap(picture);
        TGIFFrame* frame = image.AppendFrame(*bitmap);
        if (image.Frames.Count() == 1)
            TGIFAppExtNSLoop::Create(*frame).LoopCount = 0;
        TGIFGraphicControlExtension::Create(*frame).SetDelayTime(delay);
    }
    TGIFCommentExtension::Create(image.Frames[0]).CommentLines.push_back("Made with Numira components.");
    if (changedAreasOnly)
        image.OptimizeImage(static_cast<TGIFOptimizeOptions>(optColorTables | optMerge | optCrop));
    TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Data();
}

TEST_F(RecordingScene, GIFMadeAtTheSaveHasTheBytesOfOneThreadAndReportsItsProgress)
{
    view.Light = true;
    const int width = 64, height = 48, total = 12, delay = 3;
    std::vector<QImage> pictures;
    for (int tick = 1; tick <= total; ++tick) {
        Step(tick);
        pictures.push_back(view.RenderToBitmap(width, height));
    }
    const struct {
        int refinement;
        bool changedAreasOnly;
    } cases[] = {{0, false}, {kGIFRefinePasses, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "refinement " << c.refinement << ", changed areas " << c.changedAreasOnly);
        const std::vector<std::uint8_t> expected = OneThreadGIF(pictures, delay, c.refinement, c.changedAreasOnly);
        EXPECT_GT(expected.size(), std::size_t{total} * (8 + 10));
        TGIFRecordingPlan plan;
        plan.Settings.Width = width;
        plan.Settings.Height = height;
        plan.Settings.Delay = delay;
        plan.Settings.RefinePalette = c.refinement > 0;
        plan.Settings.ChangedAreasOnly = c.changedAreasOnly;
        plan.FrameTotal = total;
        // At the save, from the frames begun in the background while
        // recording or, when that GIF was dropped, from the first frame.
        const struct {
            const char* Name;
            TGIFEncoding Road;
            bool Drop;
        } roads[] = {{"at the save", TGIFEncoding::AtSave, false},
                     {"at the save, background GIF dropped", TGIFEncoding::AtSave, true},
                     {"while recording", TGIFEncoding::WhileRecording, false}};
        for (const auto& [name, road, drop] : roads) {
            SCOPED_TRACE(name);
            TGIFRecording recording(plan, road);
            for (const QImage& picture : pictures)
                recording.AppendImage(picture);
            EXPECT_TRUE(recording.Complete());
            if (drop)
                recording.DropEarlyGIF();
            // The first frame goes to the background GIF at once.
            const int early = recording.EarlyGIFFrames();
            EXPECT_EQ(early > 0, road == TGIFEncoding::AtSave && !drop) << early;
            std::vector<int> progress;
            TMemoryStream stream;
            recording.SaveToStream(stream, [&](int done) { progress.push_back(done); });
            EXPECT_TRUE(stream.Data() == expected) << stream.Data().size() << " and " << expected.size() << " bytes";
            // Never more than cores + 2 frames in flight.
            EXPECT_EQ(recording.FrameLimit(), TGIFParallelEncoder::DefaultThreads() + 2);
            EXPECT_GE(recording.PeakFramesInFlight(), 1);
            EXPECT_LE(recording.PeakFramesInFlight(), recording.FrameLimit());
            if (road == TGIFEncoding::AtSave) {
                // The frames done in the background at once, then every other once, in order.
                std::vector<int> counted(static_cast<std::size_t>(total - std::max(early, 1) + 1));
                std::iota(counted.begin(), counted.end(), std::max(early, 1));
                EXPECT_EQ(progress, counted);
            }
            // A second save writes the same file without encoding again.
            progress.clear();
            TMemoryStream again;
            recording.SaveToStream(again, [&](int done) { progress.push_back(done); });
            EXPECT_TRUE(again.Data() == expected);
            EXPECT_TRUE(progress.empty());
        }
    }
    EXPECT_NE(OneThreadGIF(pictures, delay, 0, false), OneThreadGIF(pictures, delay, kGIFRefinePasses, false))
        << "the refinement changes the palettes";
}

TEST(GifRecording, PictureOfAnotherSizeIsRefusedAndNotCounted)
{
    TGIFRecording recording(16, 16, 3, 4);
    const QImage pictures[] = {QImage(), QImage(16, 15, QImage::Format_RGB32), QImage(17, 16, QImage::Format_RGB32)};
    for (const QImage& picture : pictures)
        EXPECT_THROW(recording.AppendImage(picture), EInvalidArgument);
    EXPECT_EQ(recording.FrameCount(), 0);
    recording.Finish();
    EXPECT_FALSE(recording.HasFrames());
}

TEST(GifRecording, EndBeforeTheFirstFrameHasNothingToSaveAndWritesNothing)
{
    for (TGIFEncoding encoding : {TGIFEncoding::AtSave, TGIFEncoding::WhileRecording}) {
        TGIFRecording recording(32, 32, 3, 360, encoding);
        recording.Finish();
        EXPECT_FALSE(recording.HasFrames());
        TempDir folder;
        try {
            recording.SaveToFile(QString::fromStdString(folder.File("empty.gif")));
            ADD_FAILURE() << "an empty recording was saved";
        } catch (const GIFException& error) {
            EXPECT_STREQ(error.what(), GifMessages::sEmptyGIF);
        }
        EXPECT_TRUE(FolderEntries(folder.Path()).empty());
    }
}

TEST(GifRecording, FailedSaveLeavesNoFileKeepsTheFramesAndCanBeRetried)
{
    TGIFRecording recording(32, 32, 3, 3);
    QImage picture(32, 32, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i) {
        picture.fill(QColor::fromHsv(i * 100, 255, 255));
        recording.AppendImage(picture);
    }
    recording.Finish();

    TempDir folder;
    const fs::path plainFile = folder.Path() / "not a folder";
    std::ofstream(plainFile) << "x";
    const fs::path readOnly = folder.Path() / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;  // root writes into read-only folders all the same

    const struct {
        std::string target;
        fs::path watched;  // the folder that must stay as it was
        const char* reason;
    } cases[] = {
        {(folder.Path() / "missing" / "a.gif").string(), folder.Path(), std::strerror(ENOENT)},
        {(plainFile / "a.gif").string(), folder.Path(), std::strerror(ENOTDIR)},
        {"/dev/full", "/dev", std::strerror(ENOSPC)},
        {(readOnly / "a.gif").string(), readOnly, std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        if (root && c.watched == readOnly)
            continue;
        const std::set<std::string> before = FolderEntries(c.watched);
        try {
            recording.SaveToFile(QString::fromStdString(c.target));
            ADD_FAILURE() << "the save succeeded";
        } catch (const EInOutError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.target), std::string::npos) << error.what();
        }
        EXPECT_EQ(FolderEntries(c.watched), before);
        EXPECT_TRUE(recording.HasFrames());
    }
    fs::permissions(readOnly, fs::perms::owner_all);

    // A disk that fills up during the write: the file size limit cuts the
    // temporary file short. The file already in place keeps its content.
    const std::string existing = folder.File("kept.gif");
    std::ofstream(existing) << "old content";
    const std::set<std::string> before = FolderEntries(folder.Path());
    {
        const TFileSizeLimit full(100);
        EXPECT_THROW(recording.SaveToFile(QString::fromStdString(existing)), EInOutError);
    }
    EXPECT_EQ(FolderEntries(folder.Path()), before);
    EXPECT_EQ(ReadWholeFile(existing), "old content");

    // The frames are still there: the next save succeeds.
    recording.SaveToFile(QString::fromStdString(existing));
    const ReadGif gif = ReadWithGiflib(existing);
    EXPECT_EQ(gif.Frames.size(), 3u);
    EXPECT_EQ(gif.Frames.at(0).Comment, "Made with Numira components.\r\n");
    EXPECT_EQ(FolderEntries(folder.Path()), before);
}

}  // namespace
