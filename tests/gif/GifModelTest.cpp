// The image model: ownership, logical screen, versions, colour tables,
// warnings and errors, assignment, and the optimizer's table and frame steps.

#include <gtest/gtest.h>

#include "GifTestSupport.h"
#include "gif/GifModel.h"

namespace {

// One report passed to OnGIFWarning, as the tests record it.
struct Warning {
    TGIFSeverity Severity;
    std::string Message;
};

// Fills a 24-bit bitmap with one colour, writing blue, green, red per pixel in scan-line order.
std::unique_ptr<TBitmap> SolidBitmap(int w, int h, TColor c)
{
    auto b = std::make_unique<TBitmap>(w, h, TPixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            b->ScanLine(y)[3 * x] = BlueOf(c);
            b->ScanLine(y)[3 * x + 1] = GreenOf(c);
            b->ScanLine(y)[3 * x + 2] = RedOf(c);
        }
    return b;
}

// The defaults: no frames, zero size, no version, Transparent true, reduction crQuantize and
// dither dkFloydSteinberg.
TEST(GifModel, NewImageIsEmpty)
{
    TGIFImage image;
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.ImageVersion(), NoVersion);
    EXPECT_EQ(image.IndexBits(), 0);
    EXPECT_TRUE(image.Transparent());
    EXPECT_EQ(image.ReductionMethod, crQuantize);
    EXPECT_EQ(image.DitherKind, dkFloydSteinberg);
}

TEST(GifModel, FramesSetAndGrowTheLogicalScreenWithAWarning)
{
    TGIFImage image;
    std::vector<Warning> warnings;
    // The handler records each report instead of acting on it.
    image.OnGIFWarning = [&](TPersistent*, TGIFSeverity s, const std::string& m) { warnings.push_back({s, m}); };
    auto first = SolidBitmap(320, 240, MakeTColor(10, 20, 30));
    // The first frame sets the logical screen to 320x240 without a warning and sits at the left
    // edge.
    TGIFFrame* frame = image.AppendFrame(*first);
    EXPECT_EQ(frame->ImageLeft(), 0);
    EXPECT_EQ(image.Width(), 320);
    EXPECT_EQ(image.Height(), 240);
    EXPECT_TRUE(warnings.empty());
    auto wider = SolidBitmap(400, 240, MakeTColor(10, 20, 30));
    // A wider frame grows the screen to 400 and reports exactly one wsWarning.
    image.AppendFrame(*wider);
    EXPECT_EQ(image.Width(), 400);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].Message, "Image exceeds Logical Screen size");
    EXPECT_EQ(warnings[0].Severity, wsWarning);
    EXPECT_EQ(image.Frames.Count(), 2);
}

TEST(GifModel, WarningsWithoutHandlerAreSilentButErrorsRaise)
{
    TGIFImage image;
    // Without a handler, warning and info reports are ignored, but an error report throws.
    EXPECT_NO_THROW(image.ReportWarning(&image, wsWarning, "x"));
    EXPECT_NO_THROW(image.ReportWarning(&image, wsInfo, "x"));
    EXPECT_THROW(image.ReportWarning(&image, wsError, "boom"), GIFException);
}

TEST(GifModel, VersionFollowsExtensionsAndSortedTables)
{
    TGIFImage image;
    TGIFFrame& frame = TGIFFrame::Create(image);
    frame.LocalTable.AppendColor(0);
    frame.SetBounds(0, 0, 1, 1);
    // One frame with one colour and no extensions is 87a. A usage-sorted table, or a graphic
    // control extension, each make it 89a.
    EXPECT_EQ(image.ImageVersion(), Version87a);
    frame.LocalTable.SetSortedByUsage(true);
    EXPECT_EQ(image.ImageVersion(), Version89a);
    frame.LocalTable.SetSortedByUsage(false);
    TGIFGraphicControlExtension::Create(frame);
    EXPECT_EQ(image.ImageVersion(), Version89a);
}

TEST(GifModel, OwnershipSurvivesFreeingDirectlyOrThroughTheList)
{
    TGIFImage image;
    TGIFFrame& a = TGIFFrame::Create(image);
    TGIFFrame& b = TGIFFrame::Create(image);
    TGIFFrame::Create(image);
    EXPECT_EQ(image.Frames.Count(), 3);
    // Freeing a frame removes it from its image's list.
    b.Free();
    EXPECT_EQ(image.Frames.Count(), 2);
    EXPECT_EQ(image.Frames.IndexOf(&a), 0);
    // Deleting index 0 through the list removes frame a, leaving only the third frame created.
    image.Frames.Delete(0);
    EXPECT_EQ(image.Frames.Count(), 1);

    TGIFFrame& f = image.Frames[0];
    std::vector<Warning> warnings;
    image.OnGIFWarning = [&](TPersistent*, TGIFSeverity s, const std::string& m) { warnings.push_back({s, m}); };
    // A second control extension is kept but warned about, and ControlBlock reports the first.
    TGIFGraphicControlExtension& first = TGIFGraphicControlExtension::Create(f);
    TGIFGraphicControlExtension& second = TGIFGraphicControlExtension::Create(f);
    EXPECT_EQ(f.ExtensionBlocks.Count(), 2);
    EXPECT_EQ(f.ControlBlock(), &first);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].Message, "Frame contains multiple Graphic Control Extension blocks");
    // Freeing the first leaves ControlBlock null even though the second stays in the list.
    first.Free();
    EXPECT_EQ(f.ControlBlock(), nullptr);
    EXPECT_EQ(f.ExtensionBlocks.Count(), 1);
    EXPECT_EQ(&f.ExtensionBlocks[0], &second);
    f.ExtensionBlocks.Clear();
    EXPECT_EQ(f.ExtensionBlocks.Count(), 0);
}

TEST(GifModel, ColorTableRules)
{
    TGIFImage image;
    TGIFFrame& frame = TGIFFrame::Create(image);
    TGIFColorMap& table = frame.LocalTable;
    // Pairs of colour count and expected index bits: 0 for an empty table, at least 1 bit for 1 or
    // 2 colours, and 8 for 129 to 256.
    const std::pair<int, int> bits[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {129, 8}, {256, 8}};
    for (const auto& [count, expected] : bits) {
        table.Clear();
        for (int i = 0; i < count; ++i)
            table.AppendColor(MakeTColor(i % 256, 0, 0));
        EXPECT_EQ(table.IndexBits(), expected) << count;
    }
    // The table holds 256 colours at this point, so one more overflows.
    try {
        table.AppendColor(0);
        FAIL() << "no overflow";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table overflow");
    }
    table.Clear();
    table.AppendColor(MakeTColor(1, 2, 3));
    table.AppendColor(MakeTColor(9, 9, 9));
    table.AppendColor(MakeTColor(1, 2, 3));
    // With a duplicate colour, the unsorted lookup reports index 2 and the sorted one index 0.
    EXPECT_EQ(table.FindColor(MakeTColor(1, 2, 3)), 2);
    table.SetSortedByUsage(true);
    EXPECT_EQ(table.FindColor(MakeTColor(1, 2, 3)), 0);
    EXPECT_EQ(table.FindColor(MakeTColor(7, 7, 7)), -1);
    // Index 3 is past the three entries and -1 is negative; both throw.
    EXPECT_THROW(table.RemoveColor(3), GIFException);
    EXPECT_THROW(table.SetColorAt(-1, 0), GIFException);
    // Removing a colour also clears the sorted flag.
    table.RemoveColor(0);
    EXPECT_EQ(table.ColorCount(), 2);
    EXPECT_FALSE(table.SortedByUsage());
    EXPECT_EQ(table.ColorAt(7), MakeTColor(9, 9, 9));  // warns, then reads entry 0
    table.Clear();
    try {
        table.ColorAt(0);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table is empty");
    }
}

TEST(GifModel, TransparentIndexOnePastTheTableExpandsIt)
{
    TGIFImage image;
    TGIFFrame& frame = TGIFFrame::Create(image);
    for (int i = 0; i < 5; ++i)
        frame.LocalTable.AppendColor(MakeTColor(50 * i, 1, 1));
    std::vector<Warning> warnings;
    image.OnGIFWarning = [&](TPersistent*, TGIFSeverity s, const std::string& m) { warnings.push_back({s, m}); };
    TGIFGraphicControlExtension& gce = TGIFGraphicControlExtension::Create(frame);
    // Index 5 equals the count of 5, so the table is expanded with a zero colour and a warning.
    gce.SetTransparentColorIndex(5);
    EXPECT_EQ(gce.TransparentColorIndex(), 5);
    EXPECT_EQ(frame.LocalTable.ColorCount(), 6);
    EXPECT_EQ(frame.LocalTable.ColorAt(5), 0u);
    // Index 9 lies further out: it warns, and the index reads back as 0.
    gce.SetTransparentColorIndex(9);
    EXPECT_EQ(gce.TransparentColorIndex(), 0);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].Message, "Invalid color index - color map expanded");
    EXPECT_EQ(warnings[1].Message, "Invalid color index");
    // Disposal method 3 sits in bits 2 to 4 of the packed byte: 3 << 2 = 0x0C.
    gce.SetDisposalMethod(3);
    EXPECT_EQ(gce.PackedFields(), 0x0C);
}

TEST(GifModel, BoundsAndPixelAccessErrors)
{
    TGIFImage image;
    TGIFFrame& frame = TGIFFrame::Create(image);
    try {
        // Left 65000 with width 600 ends past 65535, beyond what a 16-bit GIF field holds.
        frame.SetBounds(65000, 0, 600, 1);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Invalid image size");
    }
    // The logical screen grows to cover the frame: 2 + 4 = 6 wide and 3 + 5 = 8 high.
    frame.SetBounds(2, 3, 4, 5);
    EXPECT_EQ(image.Width(), 6);
    EXPECT_EQ(image.Height(), 8);
    // Rows run from 0 to 4 and columns from 0 to 3, so row 5 and column 4 are out of range.
    EXPECT_THROW(frame.IndexRow(5), GIFException);
    EXPECT_THROW(frame.IndexAt(4, 0), GIFException);
    frame.IndexAt(3, 4) = 1;
    // Rows are stored with a stride equal to the width, so pixel (3, 4) is at 4 * 4 + 3 = 19.
    EXPECT_EQ(frame.IndexData()[4 * 4 + 3], 1);
}

TEST(GifModel, PixelFormatConversionsKeepTheColours)
{
    // Every pixel different, the unused fourth byte of 32-bit pixels set, and
    // widths whose rows are padded in 24 bits.
    for (int width : {1, 3, 5, 16}) {
        SCOPED_TRACE(width);
        TBitmap source(width, 3, TPixelFormat::pf32bit);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 4; ++k)
                    source.ScanLine(y)[4 * x + k] = static_cast<std::uint8_t>(37 * (y * width + x) + 61 * k + 5);
        const struct {
            TPixelFormat Format;
            TColor Mask;  // the bits a format keeps of each channel
        } cases[] = {{TPixelFormat::pf24bit, 0xFFFFFF}, {TPixelFormat::pf16bit, 0xF8FCF8}, {TPixelFormat::pf15bit, 0xF8F8F8}};
        for (const auto& c : cases) {
            SCOPED_TRACE(BitsPerPixel(c.Format));
            // Converts a copy down and back to 32 bits, leaving the source intact for comparison.
            std::unique_ptr<TBitmap> there = source.Clone();
            there->SetPixelFormat(c.Format);
            there->SetPixelFormat(TPixelFormat::pf32bit);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) {
                    EXPECT_EQ(there->PixelColor(x, y) & c.Mask, source.PixelColor(x, y) & c.Mask) << x << "," << y;
                    EXPECT_EQ(there->ScanLine(y)[4 * x + 3], 0);
                }
        }
    }
}

TEST(GifModel, AppendFrameRejectsUnsupportedObjectsAndFailedImportsLeaveNoFrame)
{
    TGIFImage image;
    TGIFColorMap& unsupported = image.LogicalScreen.GlobalTable;
    try {
        // A colour map is not an object AppendFrame accepts.
        image.AppendFrame(unsupported);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Object type not supported for operation");
    }
    EXPECT_EQ(image.Frames.Count(), 0);
    // A custom-palette reduction with no palette fails the import, and no partly built frame is
    // left behind.
    image.ReductionMethod = crCustomPalette;
    auto bitmap = SolidBitmap(4, 4, 0);
    try {
        image.AppendFrame(*bitmap);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Missing, invalid or empty palette");
    }
    EXPECT_EQ(image.Frames.Count(), 0);
}

TEST(GifModel, AssigningAnImageCopiesFramesTablesAndExtensions)
{
    TGIFImage source;
    for (int i = 0; i < 3; ++i) {
        TGIFFrame& frame = TGIFFrame::Create(source);
        frame.LocalTable.AppendColor(MakeTColor(i, 0, 0));
        frame.LocalTable.AppendColor(MakeTColor(0, i, 0));
        frame.SetBounds(0, 0, 2, 2);
        frame.IndexAt(1, 1) = 1;
        // Delays 10, 11 and 12 tell the copied frames apart.
        TGIFGraphicControlExtension::Create(frame).SetDelayTime(10 + i);
        if (i == 0) {
            // Only the first frame gets loop and comment extensions, created after its control
            // extension, so the comment is its third extension block.
            TGIFAppExtNSLoop::Create(frame).LoopCount = 4;
            TGIFCommentExtension::Create(frame).CommentLines = {"one", "two"};
        }
    }
    TGIFImage copy;
    copy.Assign(&source);
    ASSERT_EQ(copy.Frames.Count(), 3);
    TMemoryStream a, b;
    source.SaveToStream(a);
    copy.SaveToStream(b);
    // Identical saved bytes show that the copy carries every frame, table and extension.
    EXPECT_EQ(a.Data(), b.Data());
    EXPECT_EQ(copy.Frames[2].ControlBlock()->DelayTime(), 12);
    auto* comment = dynamic_cast<TGIFCommentExtension*>(&copy.Frames[0].ExtensionBlocks[2]);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->CommentLines, (std::vector<std::string>{"one", "two"}));

    // Passing an image appends each of its three frames.
    copy.AppendFrame(source);  // an image appends all its frames
    EXPECT_EQ(copy.Frames.Count(), 6);
}

TEST(GifModel, SortByUsageOrdersByCountAndDropsUnusedColours)
{
    TGIFImage image;
    TGIFFrame& frame = TGIFFrame::Create(image);
    for (int i = 0; i < 4; ++i)
        frame.LocalTable.AppendColor(MakeTColor(10 * i, 0, 0));
    frame.SetBounds(0, 0, 6, 1);
    // Usage counts: colour 2 three times, colour 0 twice, colour 3 once, colour 1 never.
    const std::uint8_t pixels[6] = {2, 2, 2, 0, 0, 3};
    std::copy(pixels, pixels + 6, frame.IndexData());
    EXPECT_TRUE(frame.LocalTable.SortByUsage());
    EXPECT_TRUE(frame.LocalTable.SortedByUsage());
    EXPECT_EQ(frame.LocalTable.ColorCount(), 3);  // colour 1 was never used
    // The new order is 2, 0, 3 by falling count, and the pixels are remapped to the new indices.
    EXPECT_EQ(frame.LocalTable.ColorAt(0), MakeTColor(20, 0, 0));
    EXPECT_EQ(frame.LocalTable.ColorAt(1), MakeTColor(0, 0, 0));
    EXPECT_EQ(frame.LocalTable.ColorAt(2), MakeTColor(30, 0, 0));
    EXPECT_EQ(std::vector<std::uint8_t>(frame.IndexData(), frame.IndexData() + 6),
              (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 2}));
    // Already in order: only the flag is set.
    const std::vector<std::uint8_t> before(frame.IndexData(), frame.IndexData() + 6);
    // A second sort still returns true and leaves the pixels as they are.
    EXPECT_TRUE(frame.LocalTable.SortByUsage());
    EXPECT_EQ(std::vector<std::uint8_t>(frame.IndexData(), frame.IndexData() + 6), before);
}

TEST(GifModel, CropToContentKeepsTheOpaqueRectangle)
{
    TGIFImage image;
    TGIFFrame& frame = TGIFFrame::Create(image);
    frame.LocalTable.AppendColor(0);
    frame.LocalTable.AppendColor(MakeTColor(255, 255, 255));
    frame.SetBounds(10, 20, 8, 8);
    TGIFGraphicControlExtension& gce = TGIFGraphicControlExtension::Create(frame);
    // Index 0 is transparent, so the single index-1 pixel at (3, 5) is the only content.
    gce.SetTransparentColorFlag(true);
    gce.SetTransparentColorIndex(0);
    frame.IndexAt(3, 5) = 1;
    EXPECT_TRUE(frame.CropToContent());
    // The crop moves the origin by that pixel's place: 10 + 3 = 13 and 20 + 5 = 25.
    EXPECT_EQ(frame.ImageLeft(), 13);
    EXPECT_EQ(frame.ImageTop(), 25);
    EXPECT_EQ(frame.ImageWidth(), 1);
    EXPECT_EQ(frame.ImageHeight(), 1);
    EXPECT_EQ(frame.IndexData()[0], 1);
}

TEST(GifModel, OptimizeMergesRepeatedPixelsIntoTransparencyAndTheFileStillDecodes)
{
    // Two 4x4 frames of colour 0 with the same delay.
    TGIFImage image;
    for (int i = 0; i < 2; ++i) {
        TGIFFrame& frame = TGIFFrame::Create(image);
        frame.LocalTable.AppendColor(MakeTColor(255, 0, 0));
        frame.LocalTable.AppendColor(MakeTColor(0, 0, 255));
        frame.SetBounds(0, 0, 4, 4);
        TGIFGraphicControlExtension::Create(frame).SetDelayTime(5);
    }
    image.Frames[1].IndexAt(2, 2) = 1;  // the only change between the frames
    // Merge, crop and cleanup together: the second frame becomes transparent and is cut down to
    // the one changed pixel at (2, 2).
    image.OptimizeImage(optMerge | optCrop | optCleanup);
    ASSERT_EQ(image.Frames.Count(), 2);
    TGIFFrame& second = image.Frames[1];
    ASSERT_TRUE(second.IsTransparent());
    EXPECT_EQ(second.ImageLeft(), 2);
    EXPECT_EQ(second.ImageTop(), 2);
    EXPECT_EQ(second.ImageWidth(), 1);
    EXPECT_EQ(second.IndexData()[0], 1);
    TMemoryStream stream;
    image.SaveToStream(stream);
    const DecodedGif decoded = DecodeWithGiflib(stream.Data());
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    // giflib reads back the cropped position and the transparent index that the control block
    // holds.
    EXPECT_EQ(decoded.Frames[1].Left, 2);
    EXPECT_EQ(decoded.Frames[1].TransparentIndex, second.ControlBlock()->TransparentColorIndex());
}

}  // namespace
