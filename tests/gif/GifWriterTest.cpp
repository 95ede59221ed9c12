// The file layout written by SaveToStream, checked byte by byte and, for every
// file, by giflib as an independent reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "GifTestSupport.h"
#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifMessages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame of the given size with `colors` table entries (grey ramp) and pixels i mod colors.
TGIFFrame& AddIndexedFrame(TGIFImage& image, int width, int height, int colors)
{
    // Entry i is (i, 255−i, i/2), so entry 0 is (0, 255, 0). Pixel k gets k mod colors, so a 3×2
    // frame with 2 colours holds 0,1,0,1,0,1.
    TGIFFrame& frame = TGIFFrame::Create(image);
    for (int i = 0; i < colors; ++i)
        frame.LocalTable.AppendColor(MakeTColor(i, 255 - i, i / 2));
    frame.SetBounds(0, 0, width, height);
    for (int k = 0; k < width * height; ++k)
        frame.IndexData()[k] = static_cast<std::uint8_t>(k % colors);
    return frame;
}

// Frames with no pixels write no image, so each non-empty frame is paired in order with the next
// decoded image. The final count check catches decoded images that have no frame.
void ExpectDecodesLike(TGIFImage& image, const Bytes& bytes)
{
    const DecodedGif decoded = DecodeWithGiflib(bytes);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    int pictureFrames = 0;
    for (int i = 0; i < image.Frames.Count(); ++i) {
        TGIFFrame& frame = image.Frames[i];
        if (frame.IsEmpty())
            continue;
        ASSERT_LT(pictureFrames, static_cast<int>(decoded.Frames.size()));
        const DecodedFrame& d = decoded.Frames[static_cast<std::size_t>(pictureFrames++)];
        EXPECT_EQ(d.Width, frame.ImageWidth());
        EXPECT_EQ(d.Height, frame.ImageHeight());
        EXPECT_EQ(d.Pixels, Bytes(frame.IndexData(), frame.IndexData() + frame.IndexDataSize()));
        Bytes table = frame.LocalTable.TableBytes();
        EXPECT_EQ(d.ColorTable, table);
    }
    EXPECT_EQ(pictureFrames, static_cast<int>(decoded.Frames.size()));
}

TEST(GifWriter, FramesWithoutExtensionsAreVersion87aWithPackedBytes0x77And0x80)
{
    TGIFImage image;
    TGIFFrame& frame = AddIndexedFrame(image, 3, 2, 2);
    const Bytes bytes = Save(image);
    // The 13 bytes of header and screen descriptor, the 10-byte image descriptor, the 6-byte
    // 2-entry table and the 1-byte minimum code size.
    ASSERT_GE(bytes.size(), 13u + 10 + 6 + 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
    // Bytes 6–7 and 8–9 are the screen width and height, low byte first.
    EXPECT_EQ(bytes[6], 3);
    EXPECT_EQ(bytes[8], 2);
    EXPECT_EQ(bytes[10], 0x77);  // no global table, yet both 3-bit fields are 7
    EXPECT_EQ(bytes[11], 0);
    EXPECT_EQ(bytes[12], 0);
    // Without a global table or extensions, the image separator follows the screen descriptor
    // directly.
    EXPECT_EQ(bytes[13], 0x2C);
    EXPECT_EQ(bytes[22], 0x80);          // local table of 2^1 entries
    EXPECT_EQ(bytes[23], 0);             // entry 0 red
    EXPECT_EQ(bytes[24], 255);           // entry 0 green
    EXPECT_EQ(bytes[29], 2);             // minimum code size 2, not 1
    EXPECT_EQ(bytes.back(), 0x3B);
    // With no extension blocks anywhere, the frame needs only the 87a version.
    EXPECT_EQ(frame.FrameVersion(), Version87a);
    ExpectDecodesLike(image, bytes);
}

TEST(GifWriter, ColorTableIsPaddedWithBlackToAPowerOfTwo)
{
    struct Case {
        int Colors;
        int Entries;
        std::uint8_t Packed;
    };
    // Entries is the smallest power of two that holds the colours, and Packed is 0x80 |
    // (log2(Entries) − 1). For example, 5 colours gives 8 entries and 0x82, and 129 colours gives
    // 256 and 0x87.
    for (const Case c : {Case{3, 4, 0x81}, Case{129, 256, 0x87}, Case{256, 256, 0x87}, Case{5, 8, 0x82}}) {
        TGIFImage image;
        AddIndexedFrame(image, 4, 4, c.Colors);
        const Bytes bytes = Save(image);
        EXPECT_EQ(bytes[22], c.Packed) << c.Colors;
        // For 3 colours the table takes bytes 23–34: padding bytes 32–34 must be 0, and the
        // minimum code size sits at 35.
        const std::size_t tableEnd = 23 + 3 * static_cast<std::size_t>(c.Entries);
        // The minimum code size is the frame's index bits, but never less than 2.
        EXPECT_EQ(bytes[tableEnd], std::max(2, image.Frames[0].IndexBits())) << c.Colors;
        for (std::size_t k = 23 + 3 * static_cast<std::size_t>(c.Colors); k < tableEnd; ++k)
            EXPECT_EQ(bytes[k], 0) << c.Colors;
        ExpectDecodesLike(image, bytes);
    }
}

TEST(GifWriter, ExtensionBlocksHaveTheirByteLayout)
{
    TGIFImage image;
    TGIFFrame& frame = AddIndexedFrame(image, 2, 2, 2);
    TGIFAppExtNSLoop::Create(frame);
    TGIFGraphicControlExtension& gce = TGIFGraphicControlExtension::Create(frame);
    gce.SetDelayTime(0x1234);
    TGIFCommentExtension& comment = TGIFCommentExtension::Create(frame);
    comment.CommentLines.push_back("abc");
    const Bytes bytes = Save(image);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    // The loop block for the default loop count 0: sub-block 1 with count 0x0000, then the
    // terminator.
    const Bytes loop = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(bytes.begin() + 13, bytes.begin() + 32), loop);
    // Graphic control block with 4 data bytes: packed 0, delay 0x1234 written low byte first,
    // transparent index 0, then the terminator.
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 40), (Bytes{0x21, 0xF9, 0x04, 0x00, 0x34, 0x12, 0x00, 0x00}));
    // Each comment line is written with CR LF appended, so "abc" becomes a 5-byte sub-block.
    EXPECT_EQ(Bytes(bytes.begin() + 40, bytes.begin() + 49), (Bytes{0x21, 0xFE, 0x05, 'a', 'b', 'c', 0x0D, 0x0A, 0x00}));
    EXPECT_EQ(bytes[49], 0x2C);
    const DecodedGif decoded = DecodeWithGiflib(bytes);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    // giflib sees the same values, read back through DecodeWithGiflib's parsing of the NETSCAPE
    // block and the control block.
    EXPECT_EQ(decoded.Frames[0].LoopCount, 0);
    EXPECT_EQ(decoded.Frames[0].Delay, 0x1234);
    ASSERT_EQ(decoded.Frames[0].Comments.size(), 1u);
    EXPECT_EQ(decoded.Frames[0].Comments[0], "abc\r\n");
}

TEST(GifWriter, LoopExtensionWritesBufferSubBlockOnlyWhenSet)
{
    TGIFImage image;
    TGIFFrame& frame = AddIndexedFrame(image, 1, 1, 2);
    TGIFAppExtNSLoop& loop = TGIFAppExtNSLoop::Create(frame);
    loop.LoopCount = 2;
    loop.BufferBytes = 0x01020304;
    const Bytes bytes = Save(image);
    // The application header takes bytes 13–26. Then come sub-block 1 holding loop count 2,
    // sub-block 2 holding BufferBytes 0x01020304 low byte first, and the terminator.
    EXPECT_EQ(Bytes(bytes.begin() + 27, bytes.begin() + 38),
              (Bytes{0x03, 0x01, 0x02, 0x00, 0x05, 0x02, 0x04, 0x03, 0x02, 0x01, 0x00}));
}

TEST(GifWriter, PlainTextAndUnknownApplicationBlocks)
{
    TGIFImage image;
    TGIFFrame& frame = AddIndexedFrame(image, 1, 1, 2);
    TGIFTextExtension& text = TGIFTextExtension::Create(frame);
    text.Record.TextGridLeft = 0x0102;
    text.Record.CellWidth = 8;
    text.TextLines = {"hi"};
    TGIFUnknownAppExtension& unknown = TGIFUnknownAppExtension::Create(frame);
    unknown.Ident = MakeApplicationRec("ABCDEFGH123");
    unknown.RawBlocks.push_back(std::make_unique<TGIFBlock>(TGIFBlock{{7, 8}}));
    const Bytes bytes = Save(image);
    // A 12-byte plain-text header with TextGridLeft 0x0102 low byte first and cell width 8, then
    // "hi" plus CR LF as a 4-byte sub-block. That makes 21 bytes, from offset 13 to 33.
    const Bytes expectedText = {0x21, 0x01, 12, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 4, 'h', 'i', 0x0D, 0x0A, 0};
    EXPECT_EQ(Bytes(bytes.begin() + 13, bytes.begin() + 13 + 21), expectedText);
    // The unknown block comes right after the text block. Its 11-byte ident is followed by each
    // raw block as a length-prefixed sub-block.
    const Bytes expectedApp = {0x21, 0xFF, 11, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', '3', 2, 7, 8, 0};
    EXPECT_EQ(Bytes(bytes.begin() + 34, bytes.begin() + 34 + 18), expectedApp);
    ExpectDecodesLike(image, bytes);
}

TEST(GifWriter, FrameWithoutPixelsWritesOnlyItsExtensionsAndTwoControlBlocksBoth)
{
    TGIFImage image;
    AddIndexedFrame(image, 2, 2, 2);
    TGIFFrame& onlyExtensions = TGIFFrame::Create(image);
    // This frame has extensions but no bounds, so no image descriptor is expected for it.
    TGIFCommentExtension::Create(onlyExtensions).CommentLines = {"x"};
    TGIFFrame& twoBlocks = AddIndexedFrame(image, 2, 2, 2);
    TGIFGraphicControlExtension::Create(twoBlocks).SetDelayTime(1);
    TGIFGraphicControlExtension::Create(twoBlocks).SetDelayTime(2);
    const Bytes bytes = Save(image);
    // The pixel-less frame's comment is followed by the next frame's two control blocks, in
    // creation order, and only then by that frame's image separator.
    const Bytes commentThenControls = {0x21, 0xFE, 3, 'x', 0x0D, 0x0A, 0, 0x21, 0xF9, 4, 0, 1, 0, 0, 0,
                                       0x21, 0xF9, 4, 0, 2, 0, 0, 0, 0x2C};
    const auto found = std::search(bytes.begin(), bytes.end(), commentThenControls.begin(), commentThenControls.end());
    EXPECT_NE(found, bytes.end());
    const DecodedGif decoded = DecodeWithGiflib(bytes);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    // Only the two frames with pixels become images.
    EXPECT_EQ(decoded.Frames.size(), 2u);
}

TEST(GifWriter, GlobalTableSetsScreenPackedByteAndFramesWithoutLocalTableUseIt)
{
    TGIFImage image;
    // Four global entries give a 2-bit table, 12 bytes after the screen descriptor.
    for (int i = 0; i < 4; ++i)
        image.LogicalScreen.GlobalTable.AppendColor(MakeTColor(60 * i, 0, 0));
    TGIFFrame& frame = TGIFFrame::Create(image);
    frame.SetBounds(0, 0, 4, 1);
    for (int x = 0; x < 4; ++x)
        frame.IndexAt(x, 0) = static_cast<std::uint8_t>(3 - x);
    const Bytes bytes = Save(image);
    EXPECT_EQ(bytes[10], 0x91);  // table present, resolution 2 bits, size 2 bits
    EXPECT_EQ(bytes[13 + 12 + 9], 0x00);  // descriptor without a local table
    const DecodedGif decoded = DecodeWithGiflib(bytes);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(decoded.GlobalTable, image.LogicalScreen.GlobalTable.TableBytes());
    // The frame has no local table, so giflib resolves these indices through the global table.
    EXPECT_EQ(decoded.Frames[0].Pixels, (Bytes{3, 2, 1, 0}));
}

TEST(GifWriter, EmptyImageRaisesAndWritesNothing)
{
    TGIFImage image;
    TMemoryStream stream;
    // The empty check comes before any byte is written.
    try {
        image.SaveToStream(stream);
        FAIL() << "no exception";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Cannot save empty GIF");
    }
    EXPECT_EQ(stream.Size(), 0);

    // mkstemp reserves a unique name, and close plus remove free it, so the later check proves
    // that SaveToFile created no file.
    char name[] = "/tmp/vortiq-gif-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    std::remove(name);
    EXPECT_THROW(image.SaveToFile(name), GIFException);
    EXPECT_FALSE(std::ifstream(name).good());

    // The clipboard path does not throw; it returns an empty format name and empty data.
    const TClipboardData clip = image.SaveToClipboardFormat();
    EXPECT_TRUE(clip.FormatName.empty());
    EXPECT_TRUE(clip.Data.empty());
}

TEST(GifWriter, FailedWriteToAFullDiskRaises)
{
    // /dev/full accepts opens but fails every write with "No space left on device".
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not available";
    TGIFImage image;
    AddIndexedFrame(image, 64, 64, 256);
    // The write failure must surface as EInOutError carrying the system message, not pass
    // silently.
    try {
        image.SaveToFile("/dev/full");
        FAIL() << "a write to a full device was reported as a success";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
}

TEST(GifWriter, SaveToFileWritesTheStreamBytes)
{
    TGIFImage image;
    AddIndexedFrame(image, 40, 30, 7);
    char name[] = "/tmp/vortiq-gif-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    image.SaveToFile(name);
    std::ifstream in(name, std::ios::binary);
    const Bytes onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name);
    // The file holds exactly what SaveToStream produces.
    EXPECT_EQ(onDisk, Save(image));
}

TEST(GifWriter, PixelOutsideTheTableRaisesDuringImageData)
{
    TGIFImage image;
    TGIFFrame& frame = AddIndexedFrame(image, 4, 4, 3);
    // Index 3 fits the table padded to 4 entries, but it is beyond the 3 real colours, so the
    // writer rejects it.
    frame.IndexAt(2, 2) = 3;
    TMemoryStream stream;
    try {
        image.SaveToStream(stream);
        FAIL() << "no exception";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color not in color table");
    }
    EXPECT_GT(stream.Size(), 13);  // what was written stays
}

TEST(GifWriter, ClipboardFormatHoldsTheFileBytes)
{
    TGIFImage image;
    AddIndexedFrame(image, 5, 5, 4);
    const TClipboardData clip = image.SaveToClipboardFormat();
    // The clipboard data is the full file, the same bytes that Save returns.
    EXPECT_EQ(clip.FormatName, "GIF Image");
    EXPECT_EQ(clip.Data, Save(image));
}

// The recording's file: frames reduced from rendered pictures, a loop block,
// a control block with the delay on every frame and a comment on the first.
TEST(GifWriter, RecordingShapedImageHasTheDocumentedLayoutAndDecodes)
{
    TGIFImage image;
    const char* files[] = {"frame000.png", "frame020.png", "frame040.png"};
    int index = 0;
    for (const char* file : files) {
        std::unique_ptr<TBitmap> bitmap = LoadPngBitmap(TestDataFile(file));
        TGIFFrame* frame = image.AppendFrame(*bitmap);
        ASSERT_NE(frame, nullptr);
        if (index == 0)
            TGIFAppExtNSLoop::Create(*frame).LoopCount = 0;
        TGIFGraphicControlExtension::Create(*frame).SetDelayTime(3 + index);
        ++index;
    }
    // The comment is created after the loop and control blocks, so it is written after them.
    TGIFCommentExtension::Create(image.Frames[0]).CommentLines.push_back("Made with Numira components.");

    const Bytes bytes = Save(image);
    const int w = image.Frames[0].ImageWidth();
    const int h = image.Frames[0].ImageHeight();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    EXPECT_EQ(bytes[6] | (bytes[7] << 8), w);
    EXPECT_EQ(bytes[8] | (bytes[9] << 8), h);
    EXPECT_EQ(bytes[10], 0x77);
    EXPECT_EQ(bytes[13], 0x21);
    EXPECT_EQ(bytes[14], 0xFF);
    // The loop block fills bytes 13–31, so the first control block starts at 32, holding delay 3.
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 40), (Bytes{0x21, 0xF9, 0x04, 0x00, 3, 0, 0x00, 0x00}));
    const std::string comment = "Made with Numira components.\r\n";
    EXPECT_EQ(bytes[40], 0x21);
    EXPECT_EQ(bytes[41], 0xFE);
    EXPECT_EQ(bytes[42], comment.size());
    EXPECT_EQ(std::string(bytes.begin() + 43, bytes.begin() + 43 + static_cast<long>(comment.size())), comment);
    // The comment text is 30 bytes, so the descriptor starts at 43 + 30 + 1 = 74, after the
    // sub-block terminator.
    const std::size_t descriptor = 43 + comment.size() + 1;
    EXPECT_EQ(bytes[descriptor], 0x2C);
    EXPECT_EQ(bytes[descriptor + 9], 0x87);
    // Packed 0x87 marks a 256-entry local table of 768 bytes, which comes before the code size.
    EXPECT_EQ(bytes[descriptor + 10 + 768], 8);  // minimum code size after the 256-entry table

    const DecodedGif decoded = DecodeWithGiflib(bytes);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    ASSERT_EQ(decoded.Frames.size(), 3u);
    EXPECT_EQ(decoded.Width, w);
    EXPECT_EQ(decoded.Height, h);
    for (int i = 0; i < 3; ++i) {
        TGIFFrame& frame = image.Frames[i];
        const DecodedFrame& d = decoded.Frames[static_cast<std::size_t>(i)];
        EXPECT_EQ(frame.LocalTable.ColorCount(), 256);
        EXPECT_EQ(d.Pixels, Bytes(frame.IndexData(), frame.IndexData() + frame.IndexDataSize())) << i;
        EXPECT_EQ(d.ColorTable, frame.LocalTable.TableBytes()) << i;
        EXPECT_EQ(d.Delay, 3 + i);
    }
    EXPECT_EQ(decoded.Frames[0].LoopCount, 0);
    ASSERT_EQ(decoded.Frames[0].Comments.size(), 1u);
    EXPECT_EQ(decoded.Frames[0].Comments[0], comment);
    EXPECT_TRUE(decoded.Frames[1].Comments.empty());
    EXPECT_EQ(bytes.back(), 0x3B);
}

}  // namespace
