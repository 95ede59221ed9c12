// Drawing frames onto our bitmaps and the playback rules (delays, loops,
// disposal, clear-on-loop), driven by a clock and timer the test controls.

#include <gtest/gtest.h>

#include "GifReaderSupport.h"
#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifMessages.h"
#include "gif/GifRenderer.h"

using namespace GifMessages;

namespace {

// kGrey is both the see-through second entry of every SolidFrame and the players' background
// colour, so each test tells the two apart by which pixel it reads.
constexpr TColor kRed = MakeTColor(255, 0, 0);
constexpr TColor kGreen = MakeTColor(0, 255, 0);
constexpr TColor kBlue = MakeTColor(0, 0, 255);
constexpr TColor kGrey = MakeTColor(80, 80, 80);

// Time moves only when asked, by Step on every reading.
struct TestClock final : TGIFClock {
    std::int64_t Now = 1000;
    std::int64_t Step = 0;
    // Step is added before the value is returned, so with Step 7 successive readings are 1007,
    // 1014 and so on; with the default 0, time stands still.
    std::int64_t NowMilliseconds() override { return Now += Step; }
};

// A frame of one colour (index 0 of its own table) at the given place; a
// transparent frame's second entry is the see-through one.
TGIFFrame& SolidFrame(TGIFImage& image, int left, int top, int width, int height, TColor color, int disposal = 0,
                      int delay = 0, bool transparent = false)
{
    TGIFFrame& frame = TGIFFrame::Create(image);
    // Entry 0 is the frame's colour and entry 1 is grey; the tests rely on new index data being 0,
    // so every pixel shows the colour until a test sets its index to 1.
    frame.LocalTable.AppendColor(color);
    frame.LocalTable.AppendColor(kGrey);
    frame.SetBounds(left, top, width, height);
    // A control block is attached even for delay 0 and disposal 0, so every SolidFrame has a
    // ControlBlock() that a test can change later.
    TGIFGraphicControlExtension& gce = TGIFGraphicControlExtension::Create(frame);
    gce.SetDisposalMethod(disposal);
    gce.SetDelayTime(delay);
    if (transparent) {
        gce.SetTransparentColorFlag(true);
        // Only index 1, the grey entry, is see-through; pixels left at 0 stay opaque.
        gce.SetTransparentColorIndex(1);
    }
    return frame;
}

TColor At(const TBitmap& bitmap, int x, int y) { return bitmap.PixelColor(x, y); }

std::unique_ptr<TBitmap> Canvas(int width, int height, TColor color)
{
    // The canvas is returned as an owner; tests keep it alive and work through a reference.
    auto canvas = std::make_unique<TBitmap>(width, height, TPixelFormat::pf32bit);
    FillRect(*canvas, {0, 0, width, height}, color);
    return canvas;
}

TEST(GifRenderer, FrameDelaysAndTheirMilliseconds)
{
    struct Case {
        bool ControlBlock;
        int DelayTime;
        int Speed;
        int Milliseconds;
    };
    // At speed 100 each delay unit is 12 ms, so 50 gives 600. Zero, or no control block, counts as
    // 10 units (120 ms), and 1 is raised to 3 (36 ms). Speed 200 halves 600 to 300, and the
    // 5000-unit case, speed 0 and speed −5 all give 12000.
    for (const Case c : {Case{true, 0, 100, 120}, Case{false, 0, 100, 120}, Case{true, 1, 100, 36},
                         Case{true, 3, 100, 36}, Case{true, 50, 100, 600}, Case{true, 5000, 100, 12000},
                         Case{true, 50, 200, 300}, Case{true, 50, 0, 12000}, Case{true, 50, -5, 12000}}) {
        TGIFImage image;
        TGIFFrame& frame = TGIFFrame::Create(image);
        frame.SetBounds(0, 0, 1, 1);
        if (c.ControlBlock)
            TGIFGraphicControlExtension::Create(frame).SetDelayTime(c.DelayTime);
        EXPECT_EQ(DelayMilliseconds(FrameDelay(frame), c.Speed), c.Milliseconds) << c.DelayTime << " at " << c.Speed;
    }
}

TEST(GifRenderer, RenderBitmapGivesIndicesPaletteAndMask)
{
    TGIFImage image;
    TGIFFrame& frame = SolidFrame(image, 0, 0, 18, 2, kRed, 0, 0, true);
    // These three pixels take the transparent index, so they show up both as index 1 in the bitmap
    // and as set bits in the mask.
    frame.IndexAt(0, 0) = 1;
    frame.IndexAt(9, 0) = 1;
    frame.IndexAt(17, 1) = 1;
    TBitmap& bitmap = frame.RenderBitmap();
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(bitmap.ScanLine(0)[9], 1);
    EXPECT_EQ(At(bitmap, 3, 1), kRed);
    // Rows of 18 bits padded to 32: bits set for (0,0), (9,0) and (17,1).
    EXPECT_EQ(frame.CachedMask(), (Bytes{0x80, 0x40, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00}));
    EXPECT_EQ(&frame.RenderBitmap(), &bitmap) << "cached";

    // The cache is dropped so the next RenderBitmap rebuilds it with transparency off, which
    // leaves the mask empty.
    frame.FreeBitmapAndMask();
    frame.ControlBlock()->SetTransparentColorFlag(false);
    frame.RenderBitmap();
    EXPECT_TRUE(frame.CachedMask().empty());

    image.ScreenDithering = sdOn;  // drawn through the web cube: red is entry 36 × 5
    // Green 10 is not one of the web cube's steps of 51, so the drawn pixel still reads back as
    // pure red.
    frame.LocalTable.SetColorAt(0, MakeTColor(255, 10, 0));
    // Without dropping the cache, RenderBitmap would hand back the bitmap built before screen
    // dithering was switched on.
    frame.FreeBitmapAndMask();
    EXPECT_EQ(frame.RenderBitmap().ScanLine(1)[0], 180);
    EXPECT_EQ(At(frame.RenderBitmap(), 1, 1), kRed);
}

TEST(GifRenderer, FramesDrawScaledTiledAndTransparent)
{
    TGIFImage image;
    // This frame is never drawn; it only sets the 4 × 2 screen that the next frame's Draw scales
    // over.
    SolidFrame(image, 0, 0, 4, 2, kBlue);
    TGIFFrame& frame = SolidFrame(image, 1, 1, 2, 1, kRed, 0, 0, true);
    frame.IndexAt(1, 0) = 1;  // its right pixel is see-through

    auto canvasOwner = Canvas(10, 6, kGreen);
    TBitmap& canvas = *canvasOwner;
    // The 8 × 4 target over a 4 × 2 screen doubles everything. The frame's left pixel covers
    // canvas x 3–4, y 3–4, and its see-through right pixel covers x 5–6.
    frame.Draw(canvas, {1, 1, 9, 5}, true);  // screen 4 × 2 scaled by 2
    EXPECT_EQ(At(canvas, 2, 2), kGreen);
    EXPECT_EQ(At(canvas, 3, 3), kRed);
    EXPECT_EQ(At(canvas, 4, 4), kRed);
    EXPECT_EQ(At(canvas, 5, 3), kGreen) << "masked pixel left alone";
    frame.Draw(canvas, {1, 1, 9, 5}, false);
    EXPECT_EQ(At(canvas, 5, 3), kGrey) << "drawn opaque";

    auto tilesOwner = Canvas(9, 5, kGreen);
    TBitmap& tiles = *tilesOwner;
    frame.Draw(tiles, {0, 0, 9, 5}, true, true);  // copies at x 0, 4, 8 and y 0, 2, 4
    // Each copy's red pixel sits one right and one down from its tile origin. (2, 1) is the first
    // copy's see-through pixel, so it keeps the green.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {5, 1}, {1, 3}, {5, 3}})
        EXPECT_EQ(At(tiles, x, y), kRed) << x << "," << y;
    EXPECT_EQ(At(tiles, 2, 1), kGreen);
    EXPECT_EQ(At(tiles, 0, 0), kGreen);
}

TEST(GifRenderer, BackdropCompositeAndPalette)
{
    TGIFImage image;
    TGIFFrame& frame = SolidFrame(image, 0, 0, 3, 3, kRed, 0, 0, true);
    frame.IndexAt(1, 1) = 1;
    EXPECT_EQ(image.EffectiveBackdrop(), kWindowColor) << "no global table";
    image.LogicalScreen.GlobalTable.AppendColor(kGreen);
    image.LogicalScreen.GlobalTable.AppendColor(MakeTColor(10, 250, 100));
    image.LogicalScreen.SetBackgroundColorIndex(1);
    EXPECT_EQ(image.EffectiveBackdrop(), MakeTColor(10, 250, 100));
    // Worked example: (10 + 3) div 51 = 0, (250 + 3) div 51 = 4 → 204, and (100 + 3) div 51 = 2 →
    // 102.
    image.ScreenDithering = sdOn;
    EXPECT_EQ(image.EffectiveBackdrop(), MakeTColor(0, 204, 102)) << "web-cube colour: (c + 3) div 51 steps of 51";
    image.ScreenDithering = sdOff;
    // DrawBackdrop takes precedence over the global table's background entry.
    image.DrawBackdrop = kBlue;
    EXPECT_EQ(image.EffectiveBackdrop(), kBlue);

    TBitmap& composite = image.CompositeBitmap();
    // (1, 1) is the frame's see-through pixel, so the composite shows the backdrop there.
    EXPECT_EQ(At(composite, 1, 1), kBlue);
    EXPECT_EQ(At(composite, 0, 0), kRed);
    // With a global table present, the image's palette is built from that table even though the
    // frame has a local table of its own.
    EXPECT_EQ(*image.Palette(), *image.LogicalScreen.GlobalTable.MakePalette());

    TGIFImage opaque;
    TGIFFrame& full = SolidFrame(opaque, 0, 0, 2, 2, kRed);
    EXPECT_EQ(opaque.CompositeBitmap().PixelFormat(), TPixelFormat::pf8bit) << "the frame's own bitmap";
    // This compares the palette handles themselves rather than their entries.
    EXPECT_EQ(opaque.Palette(), full.RenderBitmap().Palette());

    // A frame with no table anywhere asks the image, which asks the frame again.
    TGIFImage bare;
    TGIFFrame::Create(bare).SetBounds(0, 0, 1, 1);
    try {
        bare.Palette();
        FAIL() << "no exception";
    } catch (const GIFException& error) {
        EXPECT_STREQ(error.what(), sNoColorTable);
    }
    auto canvasOwner = Canvas(1, 1, kGreen);
    TBitmap& canvas = *canvasOwner;
    // Unlike Palette(), Draw completes for the frame that has no table.
    bare.Frames[0].Draw(canvas, {0, 0, 1, 1}, false);
    EXPECT_EQ(At(canvas, 0, 0), 0u) << "index 0 of the 16 system colours";
}

struct Player {
    TGIFImage& Image;
    TestClock Clock;
    std::vector<int> Timers;
    // ::Canvas names the free function; inside the class, the member of the same name would hide
    // it.
    std::unique_ptr<TBitmap> CanvasOwner = ::Canvas(4, 4, kGreen);
    TBitmap& Canvas = *CanvasOwner;
    // Renderer is declared after Image and Clock, so both are already built when it is
    // constructed; the caller's image must outlive the Player.
    TGIFRenderer Renderer{Image, Clock};

    explicit Player(TGIFImage& image) : Image(image)
    {
        Renderer.BackgroundColor = kGrey;
        // Every scheduled delay is recorded; the tests read a 0 as the timer being cancelled.
        Renderer.OnScheduleTimer = [this](int ms) { Timers.push_back(ms); };
        Renderer.Start();
        Renderer.Draw(Canvas, {0, 0, 4, 4});
    }
    // Fires the timer until playback stops (or `limit` events); the frames shown.
    std::vector<int> Play(int limit)
    {
        // The list starts with the frame already shown. A frame is added only while playback
        // continues, so the event that ends playback adds nothing. For example, three frames with
        // loop count 1 give {0, 1, 2}.
        std::vector<int> shown{Renderer.FrameIndex()};
        for (int i = 0; i < limit && Renderer.Playing(); ++i) {
            Renderer.TimerEvent();
            if (Renderer.Playing())
                shown.push_back(Renderer.FrameIndex());
        }
        return shown;
    }
};

TEST(GifRenderer, LoopCountPlaysThatManyTimesAndZeroPlaysForever)
{
    struct Case {
        int LoopCount;  // -1: no loop extension
        std::vector<int> Shown;
    };
    // Loop count 2 gives two passes, while 1 or no extension gives one. Count 0 never stops, so
    // ten timer events show eleven frames, ending at 0, 1. The empty fourth frame never appears.
    for (const Case& c : {Case{2, {0, 1, 2, 0, 1, 2}}, Case{-1, {0, 1, 2}}, Case{1, {0, 1, 2}},
                          Case{0, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}}}) {
        TGIFImage image;
        for (int i = 0; i < 3; ++i)
            SolidFrame(image, 0, 0, 4, 4, kRed);
        TGIFFrame::Create(image);  // an empty frame is passed over
        if (c.LoopCount >= 0)
            TGIFAppExtNSLoop::Create(image.Frames[0]).LoopCount = c.LoopCount;
        Player player(image);
        EXPECT_EQ(player.Play(10), c.Shown) << c.LoopCount;
        EXPECT_EQ(player.Renderer.Playing(), c.LoopCount == 0);
        if (c.LoopCount != 0) {
            EXPECT_EQ(player.Timers.back(), 0) << "the timer is cancelled at the end";
        }
    }
}

TEST(GifRenderer, TimerWaitsTheDelayLessTheDrawTime)
{
    TGIFImage image;
    SolidFrame(image, 0, 0, 4, 4, kRed, 0, 0);
    SolidFrame(image, 0, 0, 4, 4, kBlue, 0, 1);
    SolidFrame(image, 0, 0, 4, 4, kRed, 0, 50);
    TGIFAppExtNSLoop::Create(image.Frames[0]);
    image.PlaybackSpeed = 50;
    TestClock clock;
    clock.Step = 7;  // every reading of the clock is 7 ms later: a draw takes 7 ms
    std::vector<int> timers;
    // With play-on-draw set, the first Draw starts playback, and the timers come from the renderer
    // alone.
    image.SetPlayOnDraw(true);
    const std::unique_ptr<TGIFRenderer> renderer = MakeRenderer(image, clock);
    renderer->OnScheduleTimer = [&](int ms) { timers.push_back(ms); };
    auto canvasOwner = Canvas(4, 4, kGreen);
    TBitmap& canvas = *canvasOwner;
    int changes = 0;
    image.OnChange = [&](TPersistent*) { ++changes; };
    renderer->Draw(canvas, {0, 0, 4, 4});
    renderer->TimerEvent();
    renderer->Draw(canvas, {0, 0, 4, 4});
    EXPECT_EQ(At(canvas, 2, 2), kBlue);
    renderer->TimerEvent();
    // 10 → 240 ms at 50 %, 1 → 3 → 72 ms, 50 → 1200 ms; each less 7 ms of drawing.
    EXPECT_EQ(timers, (std::vector<int>{233, 65, 1193}));
    EXPECT_EQ(changes, 2);
    // A 5000 ms draw overruns the 1200 ms delay, so the wait would be negative; it is held at 1
    // instead.
    clock.Step = 5000;
    renderer->TimerEvent();
    EXPECT_EQ(timers.back(), 1) << "at least 1 ms";
    // A change of the image stops its renderers; the next draw starts over.
    image.StopPlayback();
    EXPECT_EQ(timers.back(), 0);
    EXPECT_FALSE(renderer->Playing());
    renderer->Draw(canvas, {0, 0, 4, 4});
    // After stopping, the next draw starts over from frame 0 rather than resuming where it left
    // off.
    EXPECT_EQ(renderer->FrameIndex(), 0);
    EXPECT_EQ(At(canvas, 2, 2), kRed);
}

// A red screen, then a green pixel at (1, 1) with the disposal under test,
// then a blue pixel at (2, 2): what is left at (1, 1)?
TEST(GifRenderer, DisposalOfThePreviousFrame)
{
    struct Case {
        int Disposal;
        TColor Left;
    };
    // Disposal 2 paints the renderer's BackgroundColor (grey), not the red beneath it. Disposal 3
    // puts the red back, and 0 and 1 leave the green.
    for (const Case c : {Case{0, kGreen}, Case{1, kGreen}, Case{2, kGrey}, Case{3, kRed}}) {
        TGIFImage image;
        SolidFrame(image, 0, 0, 4, 4, kRed);
        SolidFrame(image, 1, 1, 1, 1, kGreen, c.Disposal);
        SolidFrame(image, 2, 2, 1, 1, kBlue);
        Player player(image);
        player.Play(2);
        player.Renderer.Draw(player.Canvas, {0, 0, 4, 4});
        EXPECT_EQ(At(player.Canvas, 1, 1), c.Left) << "disposal " << c.Disposal;
        EXPECT_EQ(At(player.Canvas, 2, 2), kBlue);
        EXPECT_EQ(At(player.Canvas, 0, 0), kRed);
    }
}

// Restoring to the previous state returns to what was there before the
// frame was drawn, after the frame before it was disposed of.
TEST(GifRenderer, RestoreToPreviousAfterRestoreToBackground)
{
    TGIFImage image;
    SolidFrame(image, 0, 0, 4, 4, kRed);
    SolidFrame(image, 0, 0, 2, 2, kGreen, 2);
    // This frame's saved state is taken after frame 1's corner has already gone grey, so undoing
    // it must not bring the green back.
    SolidFrame(image, 2, 2, 2, 2, kBlue, 3);
    SolidFrame(image, 3, 0, 1, 1, kBlue);
    Player player(image);
    player.Play(3);
    player.Renderer.Draw(player.Canvas, {0, 0, 4, 4});
    EXPECT_EQ(At(player.Canvas, 0, 0), kGrey) << "frame 1 went to the background";
    EXPECT_EQ(At(player.Canvas, 3, 3), kRed) << "frame 2 was undone";
    EXPECT_EQ(At(player.Canvas, 3, 0), kBlue);
}

TEST(GifRenderer, ClearOnLoopStartsTheNextPassFromTheBackground)
{
    TGIFImage image;
    SolidFrame(image, 0, 0, 1, 1, kRed);
    SolidFrame(image, 1, 1, 3, 3, kBlue);
    TGIFAppExtNSLoop::Create(image.Frames[0]).LoopCount = 0;
    for (const bool clear : {true, false}) {
        // ClearOnLoop is a shared setting, so each Player built in this loop sees the value set
        // here.
        TGIFRenderSettings::ClearOnLoop = clear;
        Player player(image);
        player.Play(2);  // frames 0, 1, 0
        player.Renderer.Draw(player.Canvas, {0, 0, 4, 4});
        // With clearing on, the second pass starts from the grey background, so the blue from
        // frame 1 is gone.
        EXPECT_EQ(At(player.Canvas, 2, 2), clear ? kGrey : kBlue) << clear;
        EXPECT_EQ(At(player.Canvas, 0, 0), kRed);
    }
    // The setting is put back to true so that the tests that follow do not inherit false.
    TGIFRenderSettings::ClearOnLoop = true;
}

TEST(GifRenderer, TransparentImagesPlayOverTheDestination)
{
    TGIFImage image;
    TGIFFrame& frame = SolidFrame(image, 0, 0, 2, 1, kRed, 0, 0, true);
    frame.IndexAt(1, 0) = 1;
    SolidFrame(image, 0, 0, 2, 1, kBlue, 0, 0, true).IndexAt(0, 0) = 1;
    auto canvasOwner = Canvas(4, 2, kGreen);
    TBitmap& canvas = *canvasOwner;
    TestClock clock;
    TGIFRenderer renderer(image, clock);
    renderer.BackgroundColor = kGrey;
    // This renderer was never started, so the draw shows the first frame, scaled by 2 across the 4
    // × 2 canvas.
    renderer.Draw(canvas, {0, 0, 4, 2});
    EXPECT_EQ(At(canvas, 0, 0), kRed);
    EXPECT_EQ(At(canvas, 3, 0), kGreen) << "the destination shows through";
    // With Transparent off, masked pixels are filled with BackgroundColor instead of leaving the
    // destination showing.
    renderer.Transparent = false;
    auto otherOwner = Canvas(4, 2, kGreen);
    TBitmap& other = *otherOwner;
    renderer.Draw(other, {0, 0, 4, 2});
    EXPECT_EQ(At(other, 3, 0), kGrey) << "not transparent: the background colour";

    // Without playback the image draws its first frame, on the backdrop when opaque.
    image.SetTransparent(false);
    image.DrawBackdrop = kBlue;
    auto stillOwner = Canvas(2, 1, kGreen);
    TBitmap& still = *stillOwner;
    image.Draw(still, {0, 0, 2, 1});
    EXPECT_EQ(At(still, 0, 0), kRed);
    EXPECT_EQ(At(still, 1, 0), kBlue) << "the backdrop shows through";
}

}  // namespace
