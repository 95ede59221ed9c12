// Packed frames: the compressed pixels stand in for the index buffer, the save
// writes the bytes an unpacked frame would, and every change or read of the
// pixels after packing sees them as they were.

#include <gtest/gtest.h>

#include <functional>

#include "GifTestSupport.h"
#include "gif/GifExtensions.h"
#include "gif/GifModel.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two frames of a recorded picture, the first with the loop extension.
void AddRecordedFrames(TGIFImage& image)
{
    for (const char* file : {"frame000.png", "frame020.png"}) {
        std::unique_ptr<TBitmap> bitmap = LoadPngBitmap(TestDataFile(file));
        TGIFFrame* frame = image.AppendFrame(*bitmap);
        if (image.Frames.Count() == 1)
            TGIFAppExtNSLoop::Create(*frame).LoopCount = 0;
        TGIFGraphicControlExtension::Create(*frame).SetDelayTime(3);
    }
}

TEST(GifPack, PackedFramesSaveTheSameBytesAndGiveBackTheirPixels)
{
    TGIFImage plain, packed;
    AddRecordedFrames(plain);
    AddRecordedFrames(packed);
    for (int i = 0; i < packed.Frames.Count(); ++i) {
        TGIFFrame& frame = packed.Frames[i];
        const std::size_t raw = static_cast<std::size_t>(frame.IndexDataSize());
        frame.FreeBitmapAndMask();
        frame.PackIndexData();
        EXPECT_TRUE(frame.IndexDataPacked());
        EXPECT_FALSE(frame.IsEmpty());
        EXPECT_LT(frame.IndexDataBytes() * 2, raw) << "a recorded frame compresses well";
    }
    const Bytes expected = Save(plain);
    EXPECT_EQ(Save(packed), expected);
    // A copy shares the packed data and saves the same.
    TGIFImage copy;
    copy.LogicalScreen.Assign(&packed.LogicalScreen);
    for (int i = 0; i < packed.Frames.Count(); ++i)
        copy.AppendFrame(packed.Frames[i]);
    EXPECT_TRUE(copy.Frames[1].IndexDataPacked());
    EXPECT_EQ(Save(copy), expected);
    // Reading the pixels unpacks them; the file stays the same.
    for (int i = 0; i < packed.Frames.Count(); ++i) {
        const TGIFFrame& frame = packed.Frames[i];
        EXPECT_EQ(Bytes(frame.IndexData(), frame.IndexData() + frame.IndexDataSize()),
                  Bytes(plain.Frames[i].IndexData(), plain.Frames[i].IndexData() + plain.Frames[i].IndexDataSize()));
        EXPECT_FALSE(frame.IndexDataPacked());
    }
    EXPECT_EQ(Save(packed), expected);
}

TEST(GifPack, ChangesAfterPackingAreSavedAsOnAFrameNeverPacked)
{
    struct Case {
        const char* Name;
        std::function<void(TGIFFrame&)> Change;
    };
    const Case cases[] = {
        {"interlaced after packing", [](TGIFFrame& f) { f.SetInterlaced(true); }},
        {"a pixel written", [](TGIFFrame& f) { f.IndexAt(5, 7) = 200; }},
        {"pixels cleared", [](TGIFFrame& f) { f.ClearPixels(); }},
        // 128 colours: the code size changes from 8 to 7 bits.
        {"table shrunk", [](TGIFFrame& f) {
             for (int y = 0; y < f.ImageHeight(); ++y)
                 for (int x = 0; x < f.ImageWidth(); ++x)
                     f.IndexAt(x, y) &= 0x7F;
             while (f.LocalTable.ColorCount() > 128)
                 f.LocalTable.RemoveColor(f.LocalTable.ColorCount() - 1);
         }},
        {"packed again after a change", [](TGIFFrame& f) {
             const bool wasPacked = f.IndexDataPacked();
             f.IndexAt(0, 0) = 1;
             if (wasPacked)
                 f.PackIndexData();
             f.SetInterlaced(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGIFImage plain, packed;
        AddRecordedFrames(plain);
        AddRecordedFrames(packed);
        packed.Frames[1].PackIndexData();
        c.Change(plain.Frames[1]);
        c.Change(packed.Frames[1]);
        const Bytes bytes = Save(plain);
        EXPECT_EQ(Save(packed), bytes);
        const DecodedGif decoded = DecodeWithGiflib(bytes);
        ASSERT_TRUE(decoded.Ok) << decoded.Error;
    }
}

}  // namespace
