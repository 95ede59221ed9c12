// The Qt side: QImageReader reads GIFs through our handler (also a stream
// behind a 4-byte size, which only our reader accepts), animations come frame
// by frame, and image/gif clipboard data goes both ways.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeData>

#include "GifReaderSupport.h"
#include "GifTestSupport.h"
#include "gif/GifModel.h"
#include "gif/GifMessages.h"
#include "gif/qt/GifImageFormat.h"

namespace {

// Uses EXPECT rather than ASSERT, so a missing file yields an empty array and the test goes on to
// fail on the decode.
QByteArray CorpusFile(const char* name)
{
    QFile file(QString::fromStdString(TestDataFile(std::string("corpus/") + name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(GifImageFormat, QImageReaderUsesOurDecoder)
{
    RegisterGifImageFormat();
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("gif"));
    QByteArray bytes = CorpusFile("im-interlaced.gif");
    // Four bytes are put in front of the GIF signature, and the format is named explicitly,
    // because content-based detection cannot find the signature at offset 0.
    QByteArray behindASize = QByteArray("\x10\x20\x30\x40", 4) + bytes;
    QBuffer buffer(&behindASize);
    QImageReader reader(&buffer, "gif");
    QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();

    TGIFImage ours;
    // The same bytes, decoded by the project's own loader, serve as the reference for the picture
    // Qt returns.
    LoadImage(ours, Bytes(bytes.begin(), bytes.end()));
    ASSERT_EQ(picture.width(), ours.Width());
    TGIFFrame& frame = ours.Frames[0];
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {30, 17}, {60, 36}}) {
        // TColor keeps red in its low byte, blue in the third byte.
        const TColor c = frame.EffectiveTable().ColorAt(frame.IndexAt(x, y));
        EXPECT_EQ(picture.pixel(x, y), qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)) << x << "," << y;
    }
}

TEST(GifImageFormat, AnimationsComeFrameByFrame)
{
    RegisterGifImageFormat();
    QByteArray bytes = CorpusFile("im-dispose.gif");
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // No format is given here, so the handler must recognise the bytes itself.
    EXPECT_EQ(reader.format(), "gif");
    EXPECT_EQ(reader.imageCount(), 4);
    EXPECT_EQ(reader.loopCount(), 0) << "LoopCount 1 in the file: played once, not repeated";
    std::vector<QImage> frames;
    std::vector<int> delays;
    // canRead turns false after the last frame. nextImageDelay, queried after read, belongs to the
    // frame just read.
    while (reader.canRead()) {
        frames.push_back(reader.read());
        delays.push_back(reader.nextImageDelay());
    }
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(delays, (std::vector<int>{120, 84, 36, 300}));  // 0 → 10, 7, 1 → 3, 25 hundredths at 12 ms
    // Frame 1 (red, disposed to the background) is gone in frame 2, frame 2
    // (lime, restored to the previous state) is gone in frame 3.
    EXPECT_EQ(frames[1].pixel(5, 4), qRgb(255, 0, 0));
    EXPECT_EQ(frames[2].pixel(13, 9), qRgb(0, 255, 0));
    EXPECT_NE(frames[3].pixel(5, 4), qRgb(255, 0, 0));
    EXPECT_NE(frames[3].pixel(13, 9), qRgb(0, 255, 0));
    EXPECT_EQ(frames[3].pixel(2, 2), qRgb(255, 255, 0));
}

TEST(GifImageFormat, ClipboardCarriesImageGifBothWays)
{
    QByteArray bytes = CorpusFile("gb-extensions.gif");
    TGIFImage source;
    LoadImage(source, Bytes(bytes.begin(), bytes.end()));
    // The mime data carries the saved file under image/gif and, as hasImage checks, a picture as
    // well.
    std::unique_ptr<QMimeData> data = GifMimeData(source);
    ASSERT_TRUE(data->hasFormat(kGifMimeType));
    const QByteArray gif = data->data(kGifMimeType);
    EXPECT_EQ(Bytes(gif.begin(), gif.end()), SaveImage(source));
    EXPECT_TRUE(data->hasImage());

    TGIFImage pasted;
    // Pasting the image/gif data must rebuild an image equal to the source.
    LoadGifFromMimeData(*data, pasted);
    ExpectSameImage(source, pasted);

    // Without GIF data, plain image data is turned into a single frame of the same size and
    // colour.
    QMimeData plain;
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    plain.setImageData(picture);
    TGIFImage fromBitmap;
    LoadGifFromMimeData(plain, fromBitmap);
    ASSERT_EQ(fromBitmap.Frames.Count(), 1);
    EXPECT_EQ(fromBitmap.Width(), 5);
    TGIFFrame& frame = fromBitmap.Frames[0];
    EXPECT_EQ(frame.EffectiveTable().ColorAt(frame.IndexAt(4, 2)), MakeTColor(10, 20, 30));

    // Text alone is neither GIF nor image data, so loading raises the unsupported-format message.
    QMimeData text;
    text.setText("not a picture");
    try {
        LoadGifFromMimeData(text, fromBitmap);
        FAIL() << "no exception";
    } catch (const GIFException& error) {
        EXPECT_STREQ(error.what(), GifMessages::sUnsupportedClipboardFormat);
    }
}

}  // namespace
