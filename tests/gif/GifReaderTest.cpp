// Reading GIF streams: every file our writer makes reads back into the same
// model, and hand-made streams exercise the reader's warnings, errors and
// edge cases (offset retry, truncated frames, hostile LZW data, size claims).

#include <gtest/gtest.h>

#include <random>

#include "GifReaderSupport.h"
#include "GifTestSupport.h"
#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifEncoder.h"
#include "gif/GifMessages.h"

using namespace GifMessages;

namespace {

// Creates a frame with a local table of colors entries and writes width * height indices, each
// below colors. Seed 0 gives the repeating cycle k % colors, and any other seed gives mt19937
// draws, so different seeds give different frames.
TGIFFrame& AddFrame(TGIFImage& image, int left, int top, int width, int height, int colors, bool interlaced = false,
                    unsigned seed = 1)
{
    TGIFFrame& frame = TGIFFrame::Create(image);
    for (int i = 0; i < colors; ++i)
        frame.LocalTable.AppendColor(MakeTColor(i, 255 - i, (i * 7) & 255));
    // The bounds are set before the loop below writes width * height bytes through IndexData().
    frame.SetBounds(left, top, width, height);
    frame.SetInterlaced(interlaced);
    std::mt19937 random(seed);
    for (int k = 0; k < width * height; ++k)
        frame.IndexData()[k] = static_cast<std::uint8_t>(seed == 0 ? k % colors : random() % colors);
    return frame;
}

// Each case builds an image, saves it, loads it while collecting warnings, compares it item by
// item, and saves it again. The second save must equal the first byte for byte.
TEST(GifReader, EveryImageOurWriterMakesReadsBackUnchanged)
{
    struct Case {
        const char* Name;
        void (*Build)(TGIFImage&);
        // Most cases expect a load with no warnings at all.
        std::vector<std::string> Warnings = {};
    };
    const Case cases[] = {
        {"one pixel, two colours", [](TGIFImage& image) { AddFrame(image, 0, 0, 1, 1, 2); }},
        {"3 colours padded to 4", [](TGIFImage& image) { AddFrame(image, 0, 0, 7, 5, 3); }},
        {"noisy 8-bit frame with 12-bit clears", [](TGIFImage& image) { AddFrame(image, 0, 0, 211, 97, 256); }},
        {"long runs of one colour", [](TGIFImage& image) { AddFrame(image, 0, 0, 300, 200, 2, false, 0); }},
        {"interlaced, every small height",
         [](TGIFImage& image) {
             // Heights 1 to 9 include frames where some interlace passes have no rows.
             for (int h = 1; h <= 9; ++h)
                 AddFrame(image, 0, 0, 13, h, 16, true, static_cast<unsigned>(h));
             AddFrame(image, 2, 3, 64, 61, 256, true);
         }},
        {"global table only",
         [](TGIFImage& image) {
             // Five colours go in the global table, and the frame has no local table.
             for (int i = 0; i < 5; ++i)
                 image.LogicalScreen.GlobalTable.AppendColor(MakeTColor(10 * i, 0, 0));
             TGIFFrame& frame = TGIFFrame::Create(image);
             frame.SetBounds(0, 0, 9, 4);
             for (int k = 0; k < 36; ++k)
                 frame.IndexData()[k] = static_cast<std::uint8_t>(k % 5);
         }},
        {"extensions of every kind, in order",
         [](TGIFImage& image) {
             TGIFFrame& first = AddFrame(image, 0, 0, 20, 10, 4);
             TGIFAppExtNSLoop& loop = TGIFAppExtNSLoop::Create(first);
             loop.LoopCount = 3;
             // A buffer size is set alongside the loop count, so both loop fields are written and
             // must read back.
             loop.BufferBytes = 0x01020304;
             TGIFGraphicControlExtension& gce = TGIFGraphicControlExtension::Create(first);
             gce.SetDelayTime(7);
             gce.SetDisposalMethod(2);
             gce.SetTransparentColorFlag(true);
             gce.SetTransparentColorIndex(3);
             // The empty middle comment line must survive the round trip.
             TGIFCommentExtension::Create(first).CommentLines = {"first line", "", "third"};
             TGIFTextExtension& text = TGIFTextExtension::Create(first);
             text.Record.TextGridLeft = 1;
             text.Record.TextGridWidth = 300;
             text.Record.CellWidth = 8;
             text.Record.TextForegroundIndex = 2;
             // 600 characters are more than one 255-byte sub-block holds, so the text has to span
             // several sub-blocks.
             text.TextLines = {std::string(600, 'x')};
             TGIFUnknownAppExtension& unknown = TGIFUnknownAppExtension::Create(first);
             unknown.Ident = MakeApplicationRec("VORTIQTE1.0");
             unknown.RawBlocks.push_back(std::make_unique<TGIFBlock>(TGIFBlock{{1, 2, 3}}));
             unknown.RawBlocks.push_back(std::make_unique<TGIFBlock>(TGIFBlock{std::vector<std::uint8_t>(255, 9)}));
             TGIFGraphicControlExtension::Create(first).SetDelayTime(99);  // a second block stays second
             TGIFFrame& last = AddFrame(image, 5, 6, 30, 12, 256, true);
             TGIFGraphicControlExtension::Create(last).SetDisposalMethod(3);
             // Before the trailer a frame of extensions only keeps its place.
             TGIFFrame& onlyExtensions = TGIFFrame::Create(image);
             TGIFCommentExtension::Create(onlyExtensions).CommentLines = {"no pixels"};
         },
         {sMultipleGCE}},
        {"sorted local table",
         [](TGIFImage& image) {
             TGIFFrame& frame = AddFrame(image, 0, 0, 16, 16, 8);
             frame.LocalTable.SortByUsage();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGIFImage original;
        c.Build(original);
        const Bytes bytes = SaveImage(original);
        TGIFImage loaded;
        std::vector<std::string> warnings;
        // Warnings are collected instead of ignored, so a case's expected warnings are checked
        // exactly, in order.
        loaded.OnGIFWarning = [&](TPersistent*, TGIFSeverity, const std::string& text) { warnings.push_back(text); };
        LoadImage(loaded, bytes);
        EXPECT_EQ(warnings, c.Warnings);
        ExpectSameImage(original, loaded);
        // Saving the loaded image must give the same bytes, which shows nothing read was lost or
        // reordered.
        EXPECT_EQ(SaveImage(loaded), bytes);
    }
}

TEST(GifReader, ARecordedFrameReadsBack)
{
    TGIFImage original;
    auto bitmap = LoadPngBitmap(TestDataFile("frame020.png"));
    TGIFFrame* frame = original.AppendFrame(*bitmap);
    TGIFGraphicControlExtension::Create(*frame).SetDelayTime(4);
    TGIFImage loaded;
    LoadImage(loaded, SaveImage(original));
    ExpectSameImage(original, loaded);
}

TEST(GifReader, SignatureAndHeaderCases)
{
    TGIFImage source;
    AddFrame(source, 0, 0, 4, 3, 4);
    const Bytes plain = SaveImage(source);
    Bytes version91a = plain;
    // Bytes 3 and 4 hold the version digits, and a version other than 87a or 89a is still expected
    // to load.
    version91a[3] = '9';
    version91a[4] = '1';
    Bytes lowerCase = plain;
    lowerCase[0] = 'g';
    // The reader is expected to find the signature four bytes in, while five bytes in (below) is a
    // signature error.
    Bytes behindASize = {0x10, 0x20, 0x30, 0x40};
    behindASize.insert(behindASize.end(), plain.begin(), plain.end());
    for (const Bytes& bytes : {version91a, lowerCase, behindASize}) {
        TGIFImage image;
        LoadImage(image, bytes);
        ExpectSameImage(source, image);
    }

    struct Bad {
        Bytes Data;
        const char* Message;
    };
    Bytes fiveBytesIn = {1, 2, 3, 4, 5};
    fiveBytesIn.insert(fiveBytesIn.end(), plain.begin(), plain.end());
    const Bad bad[] = {
        {fiveBytesIn, sBadSignature},
        {Bytes{'P', 'N', 'G', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0}, sBadSignature},
        {Bytes{'G', 'I', 'F'}, sOutOfData},
        {Bytes(plain.begin(), plain.begin() + 10), sOutOfData},  // short screen descriptor
        {Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0, 1, 2, 3}, sOutOfData},  // short global table
        {Bytes(plain.begin(), plain.end() - 1), sOutOfData},  // no trailer: the frame list has no end
    };
    for (const Bad& b : bad) {
        TMemoryStream stream;
        // Two bytes come before the image, so the check below shows the stream goes back to where
        // reading began, not to 0.
        stream.Write("xy", 2);
        stream.Write(b.Data.data(), b.Data.size());
        stream.SetPosition(2);
        TGIFImage image;
        EXPECT_EQ(LoadError(image, stream), b.Message);
        EXPECT_EQ(stream.Position(), 2) << "the stream goes back to where the image started";
    }
}

TEST(GifReader, AnErrorKeepsTheFramesReadSoFar)
{
    TGIFImage source;
    AddFrame(source, 0, 0, 8, 8, 4);
    AddFrame(source, 0, 0, 8, 8, 4, false, 2);
    Bytes bytes = SaveImage(source);
    // After the cut, loading is expected to fail with sOutOfData while keeping the first frame
    // whole.
    bytes.erase(bytes.end() - 6, bytes.end());  // the second frame loses its end
    bytes.push_back(0);
    TGIFImage image;
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.SetPosition(0);
    EXPECT_EQ(LoadError(image, stream), sOutOfData);
    // The second frame may or may not be kept, so only the first frame is checked.
    ASSERT_GE(image.Frames.Count(), 1);
    EXPECT_EQ(FramePixels(image.Frames[0]), FramePixels(source.Frames[0]));
}

// A truncated interlaced frame keeps the rows it decoded, the rest keeps the
// cleared (here: transparent) index, and the next frame is read from the
// right place.
TEST(GifReader, TruncatedInterlacedFrameKeepsItsRowsAndTheNextFrameReads)
{
    const int width = 40, height = 30;
    std::vector<std::uint8_t> pixels(width * height);
    std::mt19937 random(5);
    for (std::uint8_t& pixel : pixels)
        pixel = static_cast<std::uint8_t>(random() % 15);  // never 15, the transparent index
    TMemoryStream lzw;
    TLZWEncoder encoder;
    encoder.EncodeFrame(lzw, 4, width, height, true, pixels.data(), 16);
    const Bytes full = lzw.Data();
    // The encoded data is well over 120 bytes, so cutting it at 120 leaves the frame truly short.
    ASSERT_GT(full.size(), 200u);

    GifBuilder gif;
    gif.Header(width, height);
    gif.Extension(0xF9, {{0x01, 0, 0, 15}});  // transparent index 15
    // 0x40 marks the frame interlaced, 0x80 gives it a local table, and size bits 3 give 2^(3 + 1)
    // = 16 entries, matching Table(16).
    gif.Descriptor(0, 0, width, height, 0x40 | 0x83);
    gif.Table(16);
    // The code size byte is written by hand because the data below is re-blocked without a
    // terminator until the 0 after it.
    gif.Raw({4});
    gif.SubBlocks(Bytes(full.begin() + 2, full.begin() + 2 + 120));  // 120 of the data bytes
    gif.Raw({0});
    // The second frame is 2 by 1 with a two-entry local table. Its 3-bit codes are clear 4, pixel
    // 1, pixel 0 and end 5.
    gif.Descriptor(0, 0, 2, 1, 0x80);
    gif.Table(2);
    gif.Image(2, PackCodes(3, {4, 1, 0, 5}));  // clear, 1, 0, end
    gif.Trailer();

    TGIFImage image;
    std::vector<std::string> warnings;
    image.OnGIFWarning = [&](TPersistent*, TGIFSeverity, const std::string& text) { warnings.push_back(text); };
    LoadImage(image, gif.Data);
    EXPECT_EQ(warnings, std::vector<std::string>{sDecodeTooFewBits});
    ASSERT_EQ(image.Frames.Count(), 2);
    const Bytes decoded = FramePixels(image.Frames[0]);
    // Walk the rows in interlace order: a decoded prefix, then only index 15.
    std::vector<int> order;
    // Interlace passes: rows 0, 8, 16, 24, then 4, 12, 20, 28, then every 4th row from 2, then
    // every 2nd row from 1.
    for (int start : {0, 4, 2, 1})
        for (int row = start; row < height; row += start == 0 ? 8 : start * 2)
            order.push_back(row);
    std::size_t done = 0;
    bool cleared = false;
    for (int row : order)
        for (int x = 0; x < width; ++x) {
            const std::size_t k = static_cast<std::size_t>(row) * width + x;
            // Pixels match as long as they were decoded. After the first mismatch, every later
            // pixel in interlace order must be 15, an index the source never uses.
            if (!cleared && decoded[k] == pixels[k]) {
                ++done;
                continue;
            }
            cleared = true;
            ASSERT_EQ(decoded[k], 15) << "row " << row << " column " << x;
        }
    // The first pass holds rows 0, 8, 16 and 24, which is 4 * 40 = 160 pixels, and more than that
    // must have been kept.
    EXPECT_GT(done, static_cast<std::size_t>(4 * width)) << "the first pass's rows are kept";
    EXPECT_LT(done, pixels.size());
    EXPECT_EQ(FramePixels(image.Frames[1]), (Bytes{1, 0}));
}

// Streams that end their LZW data in unusual ways, and hostile code sequences.
TEST(GifReader, LzwDataCases)
{
    struct Case {
        const char* Name;
        int CodeSize;
        std::vector<std::pair<int, int>> Codes;  // (code, width)
        Bytes Expected;                          // the frame's pixels; empty: an error, on 64 pixels
        const char* Message;                     // warning or error text, or nullptr
    };
    // With code size 2, clear is 4, end is 5 and the first free entry is 6. In the first case: 1,
    // then 2 (adding 6 = [1, 2]), then 6 gives 1, 2. In the second: 6 is still being defined when
    // read, so it gives 3, 3. In the fifth: after 3 adds entry 7, the width grows to 4 and 3 * 4 +
    // 4 = 16 bits end exactly on a byte. At size 12 the expected 44 is the low byte of 300.
    const Case cases[] = {
        {"no leading clear code", 2, {{1, 3}, {2, 3}, {6, 3}, {5, 3}}, {1, 2, 1, 2}, nullptr},
        {"code that is being defined", 2, {{4, 3}, {3, 3}, {6, 3}, {5, 3}}, {3, 3, 3, 0}, nullptr},
        {"end code early", 2, {{4, 3}, {1, 3}, {5, 3}}, {1, 0, 0, 0}, nullptr},
        {"data ends without end code", 2, {{4, 3}, {2, 3}}, {2, 0, 0, 0}, sDecodeTooFewBits},
        {"last code ends exactly with the data", 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}}, {1, 2, 3, 1}, nullptr},
        {"clear codes in a row", 2, {{4, 3}, {4, 3}, {4, 3}, {2, 3}, {5, 3}}, {2, 0}, nullptr},
        {"code size 0", 0, {{1, 1}, {0, 1}, {0, 1}, {0, 2}, {0, 3}}, {0, 0, 0, 0}, nullptr},
        {"code size 12", 12, {{4096, 13}, {300, 13}, {4098, 13}, {4097, 13}}, {44, 44, 44, 0}, nullptr},
        {"entry that is its own prefix", 3, {{8, 4}, {1, 4}, {11, 4}, {1, 4}, {11, 4}}, {}, sDecodeCircular},
        {"cycle of two entries overflows the stack", 3, {{8, 4}, {1, 4}, {12, 4}, {11, 4}, {1, 4}, {11, 4}}, {},
         sInvalidData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Error cases use a 64-pixel row. Otherwise the width is the number of expected pixels, so
        // any pixel the codes leave out reads as 0.
        const int width = c.Expected.empty() ? 64 : static_cast<int>(c.Expected.size());
        GifBuilder gif;
        gif.Header(width, 1);
        // 0x87 gives the frame a 256-entry local table, so every 8-bit index is valid.
        gif.Descriptor(0, 0, width, 1, 0x87);
        gif.Table(256);
        gif.Image(c.CodeSize, PackCodes(c.Codes));
        gif.Trailer();
        TGIFImage image;
        std::vector<std::string> warnings;
        image.OnGIFWarning = [&](TPersistent*, TGIFSeverity, const std::string& text) { warnings.push_back(text); };
        // In error cases only the message is checked, and a fresh stream is needed to call
        // LoadError.
        if (c.Expected.empty()) {
            TMemoryStream stream;
            stream.Write(gif.Data.data(), gif.Data.size());
            stream.SetPosition(0);
            EXPECT_EQ(LoadError(image, stream), c.Message);
            continue;
        }
        LoadImage(image, gif.Data);
        ASSERT_EQ(image.Frames.Count(), 1);
        EXPECT_EQ(FramePixels(image.Frames[0]), c.Expected);
        EXPECT_EQ(warnings, c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
    }
}

void OnePixelFrame(GifBuilder& gif)
{
    // A 1 by 1 frame with a two-entry table. The 3-bit codes clear 4, pixel 1 and end 5 give the
    // single pixel 1.
    gif.Descriptor(0, 0, 1, 1, 0x80);
    gif.Table(2);
    gif.Image(2, PackCodes(3, {4, 1, 5}));
}

// Hand-made streams: what the reader mends with a warning, what it refuses.
TEST(GifReader, HandMadeStreamCases)
{
    struct Case {
        const char* Name;
        void (*Build)(GifBuilder&);
        std::vector<std::string> Warnings;
        const char* Error;  // nullptr: loads
        int Frames;         // frames kept; the one that raised is not among them
    };
    const Case cases[] = {
        {"unknown block type ends the list",
         [](GifBuilder& gif) {
             OnePixelFrame(gif);
             // A byte that starts no known block ends the frame list with two warnings, and the
             // frame before it is kept.
             gif.Raw({'X'});
         },
         {sUnknownBlockType, sBadTrailer}, nullptr, 1},
        {"zero bytes between blocks",
         [](GifBuilder& gif) {
             // Zero bytes before and between blocks are skipped silently, so both frames load.
             gif.Raw({0, 0});
             OnePixelFrame(gif);
             gif.Raw({0, 0, 0});
             OnePixelFrame(gif);
             gif.Trailer();
         },
         {}, nullptr, 2},
        {"code size 13 or more",
         [](GifBuilder& gif) {
             gif.Descriptor(0, 0, 1, 1, 0x80);
             gif.Table(2);
             // A code size byte of 13 draws sInvalidData as a warning, not an error, and one frame
             // remains.
             gif.Image(13, {0x44, 0x55});
             OnePixelFrame(gif);
             gif.Trailer();
         },
         {sInvalidData}, nullptr, 1},
        {"frame beyond 65535 wraps",
         [](GifBuilder& gif) {
             gif.Descriptor(65534, 0, 3, 1, 0x80);  // width becomes (65534 + 3) mod 65536 = 1
             gif.Table(2);
             gif.Image(2, PackCodes(3, {4, 1, 5}));
             gif.Trailer();
         },
         {sBadScreenSize, sScreenSizeExceeded}, nullptr, 1},
        {"zero width takes the screen's",
         [](GifBuilder& gif) {
             // A width of 0 is expected to take the screen's width of 3, so the three codes of 1
             // fill the row.
             gif.Descriptor(0, 0, 0, 1, 0x80);
             gif.Table(2);
             gif.Image(2, PackCodes(3, {4, 1, 1, 1, 5}));
             gif.Trailer();
         },
         {sScreenSizeExceeded}, nullptr, 1},
        {"stray byte before a descriptor",
         [](GifBuilder& gif) {
             gif.Extension(0xFE, {{'h', 'i'}});
             gif.Raw({'Z'});
             OnePixelFrame(gif);
             gif.Trailer();
         },
         {sBadExtensionLabel}, nullptr, 1},
        {"short graphic control block at the end", [](GifBuilder& gif) { gif.Raw({0x21, 0xF9, 4, 0}); },
         {sOutOfData}, sOutOfData, 1},
        {"sub-block longer than the data",
         [](GifBuilder& gif) {
             gif.Descriptor(0, 0, 1, 1, 0x80);
             gif.Table(2);
             gif.Raw({2, 200, 0x0C});  // codes clear, 1
         },
         {sOutOfData}, sOutOfData, 1},
        {"unknown extension label", [](GifBuilder& gif) { gif.Extension(0x77, {{1}}); }, {}, sUnknownExtension, 0},
        {"application block of size 5", [](GifBuilder& gif) { gif.Raw({0x21, 0xFF, 5, 1, 2, 3, 4, 5, 0}); }, {},
         sBadBlockSize, 0},
        {"loop sub-block too short",
         [](GifBuilder& gif) {
             // The loop sub-block is 2 bytes long, kind 1 and one more byte, and the reader is
             // expected to reject it with sInvalidData.
             gif.Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 2, 1, 0, 0});
         },
         {}, sInvalidData, 0},
        {"descriptor without its separator",
         [](GifBuilder& gif) {
             gif.Extension(0xFE, {{'a'}});
             // After a comment, the bytes Y and Z stand where a separator should be. A warning
             // comes first, then the load fails.
             gif.Raw({'Y', 'Z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         {sBadExtensionLabel}, sInvalidData, 0},
        {"short plain text record", [](GifBuilder& gif) { gif.Raw({0x21, 0x01, 12, 0, 0}); }, {}, sOutOfData, 0},
        {"short comment sub-block", [](GifBuilder& gif) { gif.Raw({0x21, 0xFE, 9, 'a'}); }, {}, sOutOfData, 0},
        {"a huge frame on a few bytes",
         [](GifBuilder& gif) {
             OnePixelFrame(gif);
             // A 65535 by 65535 frame with only a few bytes of data fails with sBadScreenSize, and
             // the frame before it is kept.
             gif.Descriptor(0, 0, 65535, 65535, 0x80);
             gif.Table(2);
             gif.Image(2, PackCodes(3, {4, 1, 5}));
             gif.Trailer();
         },
         {}, sBadScreenSize, 1},
        {"frame beyond 65535 even after wrapping",
         [](GifBuilder& gif) {
             gif.Descriptor(65500, 0, 100, 1, 0x80);  // width 64 at 65500
             gif.Table(2);
             gif.Image(2, PackCodes(3, {4, 1, 5}));
             gif.Trailer();
         },
         {sBadScreenSize}, sBadScreenSize, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        GifBuilder gif;
        gif.Header(3, 1);
        c.Build(gif);
        TMemoryStream stream;
        stream.Write(gif.Data.data(), gif.Data.size());
        stream.SetPosition(0);
        TGIFImage image;
        std::vector<std::string> warnings;
        image.OnGIFWarning = [&](TPersistent*, TGIFSeverity, const std::string& text) { warnings.push_back(text); };
        // An empty string is what LoadError gives for a load without an exception.
        EXPECT_EQ(LoadError(image, stream), c.Error ? c.Error : "");
        EXPECT_EQ(warnings, c.Warnings);
        EXPECT_EQ(image.Frames.Count(), c.Frames);
    }
}

// The application block's identifier picks its class; the loop data of both
// known identifiers is read, unknown blocks keep their raw sub-blocks.
TEST(GifReader, ApplicationBlocksResolveTheirClass)
{
    GifBuilder gif;
    gif.Header(1, 1);
    // The ANIMEXTS1.0 sub-block is 3 bytes: kind 1, then a little-endian count of 5.
    gif.Raw({0x21, 0xFF, 11, 'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0', 3, 1, 5, 0, 0});
    // The NETSCAPE2.0 sub-blocks are kind 2 with a little-endian 32-bit buffer size of 1, then a
    // 4-byte block of kind 9 that is skipped.
    gif.Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 5, 2, 1, 0, 0, 0,
               4, 0x09, 7, 1, 9, 0});  // buffer size, then an unknown kind that is passed over
    // An identifier the reader does not know keeps its sub-block {8, 9} as raw data.
    gif.Raw({0x21, 0xFF, 11, 'X', 'Y', 'Z', 'Z', 'Y', 'X', '0', '0', '1', '2', '3', 2, 8, 9, 0});
    // A 10-byte block: its 11th byte is the next block's length and is read again.
    gif.Raw({0x21, 0xFF, 10, 'S', 'H', 'O', 'R', 'T', 'A', 'P', 'P', '1', '.', 1, 42, 0});
    gif.Descriptor(0, 0, 1, 1, 0x80);
    gif.Table(2);
    gif.Image(2, PackCodes(3, {4, 1, 5}));
    gif.Trailer();
    TGIFImage image;
    LoadImage(image, gif.Data);
    ASSERT_EQ(image.Frames.Count(), 1);
    TGIFExtensionList& list = image.Frames[0].ExtensionBlocks;
    ASSERT_EQ(list.Count(), 4);
    // The four blocks stay in file order, and both loop identifiers produce the same class.
    auto* animExts = dynamic_cast<TGIFAppExtNSLoop*>(&list[0]);
    ASSERT_NE(animExts, nullptr);
    EXPECT_EQ(animExts->LoopCount, 5);
    EXPECT_EQ(animExts->ApplicationIdentifier(), "ANIMEXTS");
    auto* netscape = dynamic_cast<TGIFAppExtNSLoop*>(&list[1]);
    ASSERT_NE(netscape, nullptr);
    EXPECT_EQ(netscape->BufferBytes, 1u);
    auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(&list[2]);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->ApplicationIdentifier(), "XYZZYX00");
    ASSERT_EQ(unknown->RawBlocks.size(), 1u);
    EXPECT_EQ(unknown->RawBlocks[0]->Data, (Bytes{8, 9}));
    auto* shortBlock = dynamic_cast<TGIFUnknownAppExtension*>(&list[3]);
    ASSERT_NE(shortBlock, nullptr);
    ASSERT_EQ(shortBlock->RawBlocks.size(), 1u);
    EXPECT_EQ(shortBlock->RawBlocks[0]->Data, (Bytes{42}));
    // The pixel still decodes after all four blocks, so each block's end was found correctly.
    EXPECT_EQ(image.Frames[0].IndexAt(0, 0), 1);
}

TEST(GifReader, ProgressRunsFromStartToEndWhileLoading)
{
    TGIFImage source;
    AddFrame(source, 0, 0, 200, 120, 256);
    AddFrame(source, 0, 0, 200, 120, 256, false, 3);
    const Bytes bytes = SaveImage(source);
    TGIFImage image;
    std::vector<std::pair<TProgressStage, int>> reports;
    image.OnProgress = [&](TPersistent*, TProgressStage stage, int percent, bool, const std::string& text) {
        EXPECT_EQ(text, sProgressLoading);
        reports.emplace_back(stage, percent);
    };
    LoadImage(image, bytes);
    // At least one starting report, three running reports per frame checked below, and one ending
    // report.
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports.front(), std::make_pair(TProgressStage::psStarting, 0));
    EXPECT_EQ(reports.back(), std::make_pair(TProgressStage::psEnding, 100));
    // 24000 pixels per frame: two reports from inside each frame, one after it.
    const auto running = std::count_if(reports.begin(), reports.end(),
                                       [](const auto& r) { return r.first == TProgressStage::psRunning; });
    // Three running reports for each of the two frames.
    EXPECT_EQ(running, 6);
}

}  // namespace
