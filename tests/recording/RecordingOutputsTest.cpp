// A recording's other outputs: video read back by ffprobe and ffmpeg, PNG
// frames read back by ImageMagick, the changed-areas GIF by giflib, the
// choice of output, and the failures that must leave nothing behind.

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <gtest/gtest.h>
#include <set>

#include "GiflibReader.h"
#include "MediaReaders.h"
#include "TempDir.h"
#include "common/Exceptions.h"
#include "recording/GifRecording.h"
#include "recording/RecordingOutputs.h"
#include "recording/RenderedFrames.h"

namespace fs = std::filesystem;

namespace {

// What a recording shows, in small: thin coloured lines on black and a
// shaded ball that moves.
QImage Picture(int width, int height, int index)
{
    // Draws one recording frame: two fixed polylines, a grey border and a ball that moves 3 pixels
    // right for each step of index, so consecutive frames differ only around the ball.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(QColor(255, 120, 0));
    painter.drawPolyline(QPolygonF({{2, height - 3.0}, {width * 0.3, 4}, {width * 0.6, height * 0.6}, {width - 2.0, 3}}));
    painter.setPen(QColor(0, 200, 255));
    painter.drawPolyline(QPolygonF({{3, 3}, {width * 0.4, height - 4.0}, {width - 3.0, height * 0.5}}));
    // The gradient's centre sits 2 pixels up and left of the ball's centre, and its radius of
    // 0.15·height covers the ball's 0.12·height; at height 64 the ball's radius is 7.68 and the
    // shade's 9.6.
    QRadialGradient shade(QPointF(width * 0.2 + index * 3 - 2, height * 0.5 - 2), height * 0.15);
    shade.setColorAt(0, QColor(140, 160, 255));
    shade.setColorAt(1, QColor(0, 0, 160));
    // A grey border of 3 pixels on the right and at the bottom.
    painter.fillRect(width - 3, 0, 3, height, QColor(128, 128, 128));
    painter.fillRect(0, height - 3, width, 3, QColor(128, 128, 128));
    // With no pen the ellipse is only its shaded fill; it is painted after the borders, so it
    // would cover them wherever they meet.
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(QPointF(width * 0.2 + index * 3, height * 0.5), height * 0.12, height * 0.12);
    return image;
}

// Returns a finished recording of frames Picture(width, height, i); the video test expects 25
// frames per second from the default delay of 4, that is 100 / 4.
std::unique_ptr<TGIFRecording> Recorded(int width, int height, int frames, int delay = 4)
{
    auto recording = std::make_unique<TGIFRecording>(width, height, delay, frames);
    for (int i = 0; i < frames; ++i)
        recording->AppendImage(Picture(width, height, i));
    recording->Finish();
    return recording;
}

// Lists only the direct children's names, as an ordered set, so two listings taken before and
// after a save compare regardless of directory order.
std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The extension decides when it is known, regardless of case ("a.gif" with the MP4 filter stays
// GIF, "a.MP4" with the GIF filter is MP4); only names without a known extension ("clip",
// "clip.v1", "frames") take the filter's output.
TEST(RecordingOutputs, OutputIsChosenByExtensionElseByFilter)
{
    const QStringList filters = RecordingSaveFilters();
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters[0], QStringLiteral("GIF animation (*.gif)"));
    const struct {
        const char* name;
        int filter;
        TRecordingOutput output;
    } cases[] = {
        {"a.gif", 1, TRecordingOutput::Gif},      {"a.MP4", 0, TRecordingOutput::Mp4},
        {"a.webm", 3, TRecordingOutput::WebM},    {"frames", 3, TRecordingOutput::PngFrames},
        {"clip", 1, TRecordingOutput::Mp4},       {"clip.v1", 2, TRecordingOutput::WebM},
        {"frames.png", 3, TRecordingOutput::PngFrames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter text itself is passed, so each case's index must follow the order
        // RecordingSaveFilters returns: GIF, MP4, WebM, PNG frames.
        EXPECT_EQ(RecordingOutputFor(QString::fromLatin1(c.name), filters[c.filter]), c.output);
    }
}

TEST(RecordingOutputs, VideosHoldEveryFrameAtTheDelaysRateAndOddSizesArePaddedByTheirEdge)
{
    TempDir folder;
    const struct {
        const char* name;
        TRecordingOutput output;
        const char* codec;
        int width, height;
    } cases[] = {
        {"even.mp4", TRecordingOutput::Mp4, "h264", 96, 64},
        {"odd.mp4", TRecordingOutput::Mp4, "h264", 97, 63},
        {"even.webm", TRecordingOutput::WebM, "vp9", 96, 64},
        {"odd.webm", TRecordingOutput::WebM, "vp9", 97, 63},
    };
    constexpr int kFrames = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto recording = Recorded(c.width, c.height, kFrames);
        const QString file = QString::fromStdString(folder.File(c.name));
        SaveRecording(*recording, file, c.output);
        // yuv420p halves the chroma in both directions, and each odd side is expected one pixel
        // larger: 97 × 63 becomes 98 × 64, while 96 × 64 stays as it is.
        const int width = c.width + c.width % 2, height = c.height + c.height % 2;
        const QString probe = ProbeVideo(file);
        for (const QString& expected :
             {QStringLiteral("codec_name=%1").arg(c.codec), QStringLiteral("width=%1").arg(width),
              QStringLiteral("height=%1").arg(height), QStringLiteral("pix_fmt=yuv420p"),
              QStringLiteral("nb_read_frames=%1").arg(kFrames), QStringLiteral("r_frame_rate=25/1")})
            EXPECT_TRUE(probe.contains(expected)) << expected.toStdString() << " in\n" << probe.toStdString();
        // Only the first and the last frame are decoded, which checks that the ball's movement
        // survives to the end.
        for (const int n : {0, kFrames - 1}) {
            const QByteArray decoded = DecodedVideoFrame(file, n);
            // The decoded frame is packed RGB at the padded size, 3 bytes per pixel with no row
            // padding.
            ASSERT_EQ(decoded.size(), width * height * 3) << "frame " << n;
            const QImage picture = Picture(c.width, c.height, n);
            // The unpadded picture is compared with the padded decode using width as its row
            // length; the last argument false switches the second figure from luma to RGB.
            EXPECT_GE(Psnr(picture, decoded, width), 35) << "frame " << n;
            std::cout << c.name << " frame " << n << ": PSNR " << Psnr(picture, decoded, width) << " dB (luma), "
                      << Psnr(picture, decoded, width, false) << " dB (RGB)\n";
            // The padding repeats the grey edge; black there would mean a plain pad.
            double column = 0, row = 0;
            // Adds the green byte of the last column; for 97-wide input that is padded column 97
            // of 98, and for even input the picture's own grey border. The tolerance of 12 allows
            // for lossy coding.
            for (int y = 0; y < height; ++y)
                column += std::uint8_t(decoded[(y * width + width - 1) * 3 + 1]);
            for (int x = 0; x < width; ++x)
                row += std::uint8_t(decoded[((height - 1) * width + x) * 3 + 1]);
            EXPECT_NEAR(column / height, 128, 12) << "frame " << n;
            EXPECT_NEAR(row / width, 128, 12) << "frame " << n;
        }
    }
}

// The target names a folder that the save creates, with one PNG per frame and nothing else added
// beside it.
TEST(RecordingOutputs, PngFramesAreTheRenderedPicturesExactly)
{
    TempDir folder;
    const auto recording = Recorded(33, 21, 3);
    const QString target = QString::fromStdString(folder.File("frames"));
    SaveRecording(*recording, target, TRecordingOutput::PngFrames);
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"frames"}));
    EXPECT_EQ(Entries(folder.Path() / "frames"),
              (std::set<std::string>{"frame0001.png", "frame0002.png", "frame0003.png"}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // convert writes the PNG as raw 8-bit RGB to standard output, so the bytes compare
        // directly with the rendered picture.
        const QByteArray read = RunTool(QStringLiteral("convert"),
                                    {target + QStringLiteral("/frame000%1.png").arg(i + 1), "-depth", "8", "rgb:-"});
        const QImage expected = Picture(33, 21, i).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(read.size(), 33 * 21 * 3);
        // Rows are compared one by one because QImage aligns scanlines to 4 bytes: a 33-pixel
        // RGB888 row holds 99 bytes of pixels in a 100-byte line.
        for (int y = 0; y < 21; ++y)
            ASSERT_EQ(std::memcmp(read.constData() + y * 33 * 3, expected.constScanLine(y), 33 * 3), 0) << "row " << y;
    }
}

TEST(RecordingOutputs, KeptFramesHoldOnlyTheirCompressedBytesAndComeBackExactly)
{
    // A recording keeps every frame until the save: a mostly black 512 x 512
    // picture must not hold the compressor's raw-sized buffer (512 kB each
    // with Qt 6.4, which made recordings cost 20 times their frames).
    constexpr int kSide = 512;
    constexpr int kFrames = 6;
    TRenderedFrames frames;
    for (int i = 0; i < kFrames; ++i)
        frames.Append(Picture(kSide, kSide, i));
    // Complete comes after the last Append and before Count or Frame are read.
    frames.Complete();
    ASSERT_EQ(frames.Count(), kFrames);
    // 512 · 512 · 3 · 6 = 4,718,592 bytes raw, so the stored frames must stay under 235,929 bytes.
    const std::size_t raw = std::size_t{kSide} * kSide * 3 * kFrames;
    EXPECT_LT(frames.StoredBytes(), raw / 20) << "raw " << raw;
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(frames.Frame(i), Picture(kSide, kSide, i).convertToFormat(QImage::Format_RGB888)) << "frame " << i;
}

TEST(RecordingOutputs, FailedWritesLeaveNothingBehindAndKeepTheFrames)
{
    TempDir folder;
    const auto recording = Recorded(16, 12, 4);
    const fs::path notAFolder = folder.Path() / "plain";
    // A plain file named "plain" makes any path beneath it fail with ENOTDIR.
    std::ofstream(notAFolder) << "x";
    // An existing folder is refused as a PNG target with "exists already".
    fs::create_directory(folder.Path() / "taken");
    // Writes to /dev/full fail with ENOSPC; the cases that use it are skipped where the device is
    // absent.
    const bool full = fs::exists("/dev/full");
    const struct {
        std::string target;
        TRecordingOutput output;
        fs::path watched;
        std::string reason;
    } cases[] = {
        {(folder.Path() / "missing" / "a.mp4").string(), TRecordingOutput::Mp4, folder.Path(), std::strerror(ENOENT)},
        {(notAFolder / "a.webm").string(), TRecordingOutput::WebM, folder.Path(), std::strerror(ENOTDIR)},
        {(folder.Path() / "missing" / "frames").string(), TRecordingOutput::PngFrames, folder.Path(),
         std::strerror(ENOENT)},
        {(folder.Path() / "taken").string(), TRecordingOutput::PngFrames, folder.Path(), "exists already"},
        {"/dev/full", TRecordingOutput::Mp4, "/dev", std::strerror(ENOSPC)},
        {"/dev/full", TRecordingOutput::WebM, "/dev", std::strerror(ENOSPC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        if (c.target == "/dev/full" && !full)
            continue;
        const std::set<std::string> before = Entries(c.watched);
        try {
            SaveRecording(*recording, QString::fromStdString(c.target), c.output);
            ADD_FAILURE() << "the save succeeded";
        } catch (const EInOutError& error) {
            // The error message must name both the target path and the system's reason text.
            EXPECT_NE(std::string(error.what()).find(c.target), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        // A failed save must leave the watched folder's entries exactly as they were, including no
        // partial output file.
        EXPECT_EQ(Entries(c.watched), before);
        // The recording still holds all 4 frames after each failure, so it can be saved again.
        EXPECT_EQ(recording->Rendered().Count(), 4);
    }
    // The frames kept make a complete file afterwards.
    SaveRecording(*recording, QString::fromStdString(folder.File("after.mp4")), TRecordingOutput::Mp4);
    EXPECT_GT(fs::file_size(folder.File("after.mp4")), 0u);
}

TEST(RecordingOutputs, ChangedAreasOnlyComposesToTheSameFramesInAFractionOfTheFile)
{
    TempDir folder;
    TGIFRecordingPlan plan;
    plan.Settings.Width = 120;
    plan.Settings.Height = 90;
    plan.Settings.Delay = 4;
    plan.FrameTotal = 10;
    // Records the same ten frames once for each setting; plan is captured by reference, so each
    // call overwrites ChangedAreasOnly before building its recording.
    const auto record = [&](bool changedAreasOnly, const char* name) {
        plan.Settings.ChangedAreasOnly = changedAreasOnly;
        TGIFRecording recording(plan);
        // A still scene with one small moving square.
        for (int i = 0; i < plan.FrameTotal; ++i) {
            QImage image(120, 90, QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            painter.setPen(Qt::white);
            painter.drawLine(0, 80, 119, 10);
            // The 6 × 6 square moves 8 pixels right per frame, so between frames the change spans
            // the old and new squares: 8 + 6 = 14 pixels wide and 6 high, within the limits
            // checked below.
            painter.fillRect(10 + 8 * i, 40, 6, 6, QColor(40, 80, 250));
            painter.end();
            recording.AppendImage(image);
        }
        SaveRecording(recording, QString::fromStdString(folder.File(name)), TRecordingOutput::Gif);
        return ReadWithGiflib(folder.File(name));
    };
    const ReadGif plain = record(false, "plain.gif");
    const ReadGif changed = record(true, "changed.gif");
    ASSERT_EQ(changed.Frames.size(), plain.Frames.size());
    // The composited frames are what a viewer shows after applying each partial frame to the
    // canvas, so they must match the full-frame GIF.
    EXPECT_EQ(CompositedFrames(changed), CompositedFrames(plain));
    // Frame 0 is skipped because the first frame covers the whole picture.
    for (std::size_t i = 1; i < changed.Frames.size(); ++i) {
        EXPECT_LE(changed.Frames[i].Width, 16) << "frame " << i;
        EXPECT_LE(changed.Frames[i].Height, 6) << "frame " << i;
    }
    EXPECT_LT(fs::file_size(folder.File("changed.gif")) * 3, fs::file_size(folder.File("plain.gif")));
    // A second, independent reader must also see ten frames in each file and no difference between
    // them.
    EXPECT_EQ(PillowCompareGifs(QString::fromStdString(folder.File("plain.gif")),
                                QString::fromStdString(folder.File("changed.gif"))),
              QStringLiteral("frames 10 10 differing 0"));
}

}  // namespace
