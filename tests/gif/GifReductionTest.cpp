// Colour reduction and import: the octree palette, the mappers, the
// ditherers' traversal, and the indexed and true-colour imports.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "GifTestSupport.h"
#include "Sha256.h"
#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifPaletteFit.h"
#include "gif/GifReduction.h"

namespace {

void Fill(TBitmap& b, TColor c)
{
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            std::uint8_t* p = b.ScanLine(y) + x * (BitsPerPixel(b.PixelFormat()) / 8);
            p[0] = BlueOf(c);
            p[1] = GreenOf(c);
            p[2] = RedOf(c);
        }
}

TEST(GifReduction, TrueColourFrameGetsA256EntryTableAndTheSourceBecomes24Bit)
{
    std::unique_ptr<TBitmap> source = LoadPngBitmap(TestDataFile("frame000.png"));
    TGIFImage image;
    TGIFFrame* frame = image.AppendFrame(*source);
    EXPECT_EQ(source->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(frame->LocalTable.ColorCount(), 256);
    EXPECT_EQ(frame->IndexBits(), 8);
    ASSERT_NE(frame->CachedBitmap(), nullptr);
    EXPECT_EQ(frame->CachedBitmap()->PixelFormat(), TPixelFormat::pf8bit);
}

TEST(GifReduction, DefaultReductionKeepsItsBytes)
{
    // A recording's file with the default reduction (octree, Floyd-Steinberg,
    // no palette refinement), as the recordings have always written it; any
    // change to the default road's colours shows here.
    TGIFImage image;
    for (const char* name : {"frame000.png", "frame020.png", "frame040.png"}) {
        std::unique_ptr<TBitmap> source = LoadPngBitmap(TestDataFile(name));
        TGIFGraphicControlExtension::Create(*image.AppendFrame(*source)).SetDelayTime(3);
    }
    const std::vector<std::uint8_t> bytes = Save(image);
    EXPECT_EQ(Sha256Hex({reinterpret_cast<const char*>(bytes.data()), bytes.size()}),
              "8c5454189a9f2f7801b063710b2132545c1d78e567a96557a9563a3bc9a28783");
}

TEST(GifReduction, SingleColourSourceIsEntryZero)
{
    TBitmap source(7, 5, TPixelFormat::pf32bit);
    Fill(source, MakeTColor(12, 200, 99));
    TGIFImage image;
    TGIFFrame* frame = image.AppendFrame(source);
    EXPECT_EQ(frame->LocalTable.ColorAt(0), MakeTColor(12, 200, 99));
    for (int k = 0; k < frame->IndexDataSize(); ++k)
        ASSERT_EQ(frame->IndexData()[k], 0);
}

// The fast nearest search must agree with a search over every entry,
// including ties, which go to the lowest index.
TEST(GifReduction, NearestColourSearchIsExact)
{
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        TPaletteEntries entries(256);
        for (auto& e : entries) {
            // Clustered palettes with duplicates are the hard case for cell pruning.
            const int base = round * 60;
            e = {static_cast<std::uint8_t>(base + random() % 40), static_cast<std::uint8_t>(random() % 256),
                 static_cast<std::uint8_t>(base + random() % 20), 0};
        }
        entries[200] = entries[3];
        TSlowColorLookup lookup(MakePaletteHandle(entries));
        for (int k = 0; k < 20000; ++k) {
            int r = static_cast<int>(random() % 256), g = static_cast<int>(random() % 256), b = static_cast<int>(random() % 256);
            const int expected = lookup.FullSearch(r, g, b);
            ASSERT_EQ(lookup.NearestIndex(r, g, b), expected);
            EXPECT_EQ(r, entries[static_cast<std::size_t>(expected)].peRed);
        }
    }
}

TEST(GifReduction, FixedMappers)
{
    struct Case {
        int R, G, B, Index;
    };
    TMonochromeLookup mono;
    for (const Case c : {Case{127, 127, 127, 0}, Case{127, 127, 128, 1}, Case{255, 0, 0, 0}, Case{0, 255, 0, 1}}) {
        int r = c.R, g = c.G, b = c.B;
        EXPECT_EQ(mono.NearestIndex(r, g, b), c.Index) << c.R << "," << c.G << "," << c.B;
        EXPECT_EQ(r, c.Index ? 255 : 0);
    }
    TNetscapeColorLookup web;
    for (const Case c : {Case{47, 0, 0, 0}, Case{48, 0, 0, 36}, Case{255, 255, 255, 215}, Case{0, 102, 51, 13}}) {
        int r = c.R, g = c.G, b = c.B;
        EXPECT_EQ(web.NearestIndex(r, g, b), c.Index) << c.R;
    }
    TGrayScaleLookup grey;
    int r = 255, g = 255, b = 255;
    EXPECT_EQ(grey.NearestIndex(r, g, b), 255);
}

// With a palette holding every colour of the picture there is no error to
// spread, whatever the ditherer, so each pixel maps to its own entry.
TEST(GifReduction, EveryDitherKindMapsPaletteColoursToThemselves)
{
    TBitmap source(9, 4, TPixelFormat::pf24bit);
    const TColor colors[3] = {MakeTColor(255, 0, 0), MakeTColor(0, 0, 255), MakeTColor(255, 255, 255)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            const TColor c = colors[(x + y) % 3];
            source.ScanLine(y)[3 * x] = BlueOf(c);
            source.ScanLine(y)[3 * x + 1] = GreenOf(c);
            source.ScanLine(y)[3 * x + 2] = RedOf(c);
        }
    const TPaletteHandle palette =
        MakePaletteHandle({{255, 0, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}});
    for (int kind = dkNearest; kind <= dkBurkes; ++kind) {
        std::unique_ptr<TBitmap> result = ReduceToPalette(source, crCustomPalette, kind, palette, 8);
        ASSERT_EQ(result->PixelFormat(), TPixelFormat::pf8bit);
        ASSERT_EQ(result->Palette()->size(), 256u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(result->ScanLine(y)[x], (x + y) % 3) << "kind " << kind;
    }
    EXPECT_EQ(ReduceToPalette(source, crCustomPalette, 7, palette, 8)->Empty(), true);
}

// Serpentine order, worked by hand for grey 128 on black and white (one
// channel shown; the three are equal). Row 0, left to right from slot 0:
// x0: t = 0, 128 → white, e = −127; x1: t = clamp((−889 + 8) div 16 = −55) = −32,
// 96 → black; then white, black, white, black. The row ends by writing
// slot 6; row 1 starts at slot 7, which holds no error, so its first pixel —
// column 5, the right end — is white again: x5 white, x4 black, x3 white, …, x0 black.
TEST(GifReduction, FloydSteinbergWalksRowsInSerpentineOrder)
{
    TBitmap source(6, 2, TPixelFormat::pf24bit);
    Fill(source, MakeTColor(128, 128, 128));
    std::unique_ptr<TBitmap> result = ReduceToPalette(source, crMonochrome, dkFloydSteinberg, nullptr, 8);
    const std::vector<std::uint8_t> row0(result->ScanLine(0), result->ScanLine(0) + 6);
    const std::vector<std::uint8_t> row1(result->ScanLine(1), result->ScanLine(1) + 6);
    EXPECT_EQ(row0, (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(row1, (std::vector<std::uint8_t>{0, 1, 0, 1, 0, 1}));
}

TEST(GifReduction, IndexedSourcesImportDirectly)
{
    TBitmap eight(4, 2, TPixelFormat::pf8bit);
    TPaletteEntries entries(16);
    for (int i = 0; i < 16; ++i)
        entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 16), 0, 0, 0};
    eight.SetPalette(MakePaletteHandle(entries));
    eight.ScanLine(0)[1] = 5;
    eight.ScanLine(1)[3] = 20;  // past the 16-entry table
    TGIFImage image;
    std::vector<std::string> warnings;
    image.OnGIFWarning = [&](TPersistent*, TGIFSeverity, const std::string& m) { warnings.push_back(m); };
    TGIFFrame* frame = image.AppendFrame(eight);
    EXPECT_EQ(frame->LocalTable.ColorCount(), 16);
    EXPECT_EQ(frame->IndexAt(1, 0), 5);
    EXPECT_EQ(frame->IndexAt(3, 1), 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"Bitmap image is not valid"});

    TBitmap four(3, 1, TPixelFormat::pf4bit);
    four.SetPalette(MakePaletteHandle(entries));
    four.ScanLine(0)[0] = 0x3A;
    four.ScanLine(0)[1] = 0xC0;
    TGIFFrame* f4 = image.AppendFrame(four);
    EXPECT_EQ(f4->IndexAt(0, 0), 3);
    EXPECT_EQ(f4->IndexAt(1, 0), 10);
    EXPECT_EQ(f4->IndexAt(2, 0), 12);

    TBitmap one(10, 1, TPixelFormat::pf1bit);
    one.SetPalette(BlackWhitePalette());
    one.ScanLine(0)[0] = 0x81;
    one.ScanLine(0)[1] = 0x40;
    TGIFFrame* f1 = image.AppendFrame(one);
    const std::vector<std::uint8_t> bits(f1->IndexData(), f1->IndexData() + 10);
    EXPECT_EQ(bits, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 1, 0, 1}));
}

TEST(GifReduction, TrueColourImportKeepsExactColoursAndOverflowsPast256)
{
    TGIFImage image;
    image.ReductionMethod = crNone;
    TBitmap few(20, 20, TPixelFormat::pf24bit);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            few.ScanLine(y)[3 * x + 2] = static_cast<std::uint8_t>((x / 2 + y) % 10);
    TGIFFrame* frame = image.AppendFrame(few);
    EXPECT_EQ(frame->LocalTable.ColorCount(), 10);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(frame->LocalTable.ColorAt(frame->IndexAt(x, y)), MakeTColor((x / 2 + y) % 10, 0, 0));

    TBitmap many(300, 1, TPixelFormat::pf24bit);
    for (int x = 0; x < 300; ++x) {
        many.ScanLine(0)[3 * x] = static_cast<std::uint8_t>(x % 256);
        many.ScanLine(0)[3 * x + 1] = static_cast<std::uint8_t>(x / 256);
    }
    const int before = image.Frames.Count();
    try {
        image.AppendFrame(many);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table overflow");
    }
    EXPECT_EQ(image.Frames.Count(), before);
}

TEST(GifReduction, TransparentSourcesBecomeTransparentFrames)
{
    TGIFImage image;
    image.ReductionMethod = crNone;
    TBitmap source(4, 4, TPixelFormat::pf24bit);
    Fill(source, MakeTColor(255, 0, 255));
    source.ScanLine(1)[3 * 2 + 1] = 200;  // one green pixel
    source.SetTransparent(true);
    source.SetTransparentColor(MakeTColor(255, 0, 255));
    TGIFFrame* frame = image.AppendFrame(source);
    ASSERT_TRUE(frame->IsTransparent());
    const int t = frame->ControlBlock()->TransparentColorIndex();
    EXPECT_EQ(frame->LocalTable.ColorAt(t), MakeTColor(255, 0, 255));
    EXPECT_NE(frame->IndexAt(2, 1), t);
    EXPECT_EQ(frame->IndexAt(0, 0), t);
}

TEST(GifReduction, OctreeKeepsAtMostTheColourLimit)
{
    TColorQuantizer quantizer(16, 6);
    std::mt19937 random(3);
    for (int k = 0; k < 5000; ++k)
        quantizer.AddPixel(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                           static_cast<int>(random() % 256));
    EXPECT_LE(quantizer.LeafTotal(), 16);
    EXPECT_GE(quantizer.LeafTotal(), 9);
    EXPECT_EQ(quantizer.Emit(16).size(), 16u);
    // Colours that share their top six bits fall into one leaf: their mean.
    TColorQuantizer two(256, 6);
    two.AddPixel(100, 100, 100);
    two.AddPixel(102, 102, 102);
    two.AddPixel(200, 0, 0);
    const TPaletteEntries table = two.Emit(4);
    EXPECT_EQ(two.LeafTotal(), 2);
    EXPECT_EQ(table[0], (TPaletteEntry{101, 101, 101, 0}));
    EXPECT_EQ(table[1], (TPaletteEntry{200, 0, 0, 0}));
    EXPECT_EQ(table[2], (TPaletteEntry{0, 0, 0, 0}));
}

TEST(GifReduction, KMeansMovesEntriesToTheMeansOfTheirColours)
{
    // (10,10,10)×3 and (20,20,20) go to the dark entry: mean 12.5, rounded to 13;
    // the bright pair goes to the white entry; the fixed first entry stays.
    const std::vector<TColorCount> histogram = {{0x0A0A0A, 3}, {0x141414, 1}, {0xC8C8C8, 2}, {0xFF0000, 5}};
    const TPaletteEntries start = {{255, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}};
    const TPaletteEntries refined = RefinePalette(histogram, start, 1, 3);
    EXPECT_EQ(refined[0], (TPaletteEntry{255, 0, 0, 0}));
    EXPECT_EQ(refined[1], (TPaletteEntry{13, 13, 13, 0}));
    EXPECT_EQ(refined[2], (TPaletteEntry{200, 200, 200, 0}));
    // The histogram of a picture counts every pixel under its colour, by key.
    TBitmap bitmap(4, 2, TPixelFormat::pf24bit);
    Fill(bitmap, MakeTColor(1, 2, 3));
    bitmap.ScanLine(1)[3 * 2 + 2] = 9;
    const std::vector<TColorCount> counted = ColorHistogram(TDIBReader(bitmap, TPixelFormat::pf24bit));
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_EQ(counted[0].Key, 0x010203u);
    EXPECT_EQ(counted[0].Count, 7u);
    EXPECT_EQ(counted[1].Key, 0x090203u);
}

TEST(GifReduction, MergingJoinsTheClustersThatAddTheLeastError)
{
    // Greys of value v: merging a and b adds na·nb / (na + nb) · 3 (va − vb)².
    // 0×100 with 10×1 would add 297, 200 with 205 only 37.5: the mean 202.5
    // rounds up. Colours that fit stay exactly as they are.
    const auto grey = [](std::uint32_t v) { return v << 16 | v << 8 | v; };
    const std::vector<TColorCount> histogram = {{grey(0), 100}, {grey(10), 1}, {grey(200), 1}, {grey(205), 1}};
    const TPaletteEntries three = MergedPalette(histogram, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], (TPaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(three[1], (TPaletteEntry{10, 10, 10, 0}));
    EXPECT_EQ(three[2], (TPaletteEntry{203, 203, 203, 0}));
    EXPECT_EQ(MergedPalette(histogram, 4).size(), 4u);
    EXPECT_EQ(MergedPalette(histogram, 9), MergedPalette(histogram, 4));
    EXPECT_TRUE(MergedPalette(histogram, 0).empty());
    EXPECT_TRUE(MergedPalette({}, 256).empty());
    // The fixed entries come first and stay; the rest is padded with black.
    const TPaletteEntries fitted = FittedPalette(histogram, {{255, 0, 0, 0}}, 6, 16);
    ASSERT_EQ(fitted.size(), 7u);
    EXPECT_EQ(fitted[0], (TPaletteEntry{255, 0, 0, 0}));
    EXPECT_EQ(fitted[4], (TPaletteEntry{205, 205, 205, 0}));
    EXPECT_EQ(fitted[6], (TPaletteEntry{0, 0, 0, 0}));
}

TEST(GifReduction, HistogramCountsEveryColourOfAManyColouredPicture)
{
    // Enough colours to grow the counting table several times, in runs.
    TBitmap bitmap(300, 40, TPixelFormat::pf24bit);
    std::mt19937 random(5);
    std::map<std::uint32_t, std::uint32_t> expected;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const std::uint32_t key = x % 3 == 0 ? random() & 0xFFFFFF : 0x102030;
            std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(key);
            p[1] = static_cast<std::uint8_t>(key >> 8);
            p[2] = static_cast<std::uint8_t>(key >> 16);
            ++expected[key];
        }
    const std::vector<TColorCount> counted = ColorHistogram(TDIBReader(bitmap, TPixelFormat::pf24bit));
    ASSERT_EQ(counted.size(), expected.size());
    auto e = expected.begin();
    for (const TColorCount& c : counted) {
        EXPECT_EQ(c.Key, e->first);
        EXPECT_EQ(c.Count, e->second);
        ++e;
    }
}

TEST(GifReduction, PaletteRefinementIsOffByDefaultAndLowersTheColourError)
{
    // The sample frame (about 800 colours) and a smooth picture of some
    // 16 000, which starts the merging from cells of colour space.
    TBitmap smooth(256, 64, TPixelFormat::pf32bit);
    for (int y = 0; y < smooth.Height(); ++y)
        for (int x = 0; x < smooth.Width(); ++x) {
            std::uint8_t* p = smooth.ScanLine(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(4 * y);
            p[1] = static_cast<std::uint8_t>(x);
            p[2] = static_cast<std::uint8_t>((x + 3 * y) / 2);
        }
    const struct {
        const char* Name;
        std::unique_ptr<TBitmap> Source;
        double MostOfTheOctreeError;
    } cases[] = {{"frame020", LoadPngBitmap(TestDataFile("frame020.png")), 0.05}, {"smooth", smooth.Clone(), 0.7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The squared error of nearest-colour mapping (no dithering) against the source.
        auto error = [&](int passes) {
            TGIFImage image;
            image.DitherKind = dkNearest;
            image.PaletteRefinement = passes;
            std::unique_ptr<TBitmap> copy = c.Source->Clone();
            TGIFFrame& frame = *image.AppendFrame(*copy);
            double sum = 0;
            for (int y = 0; y < frame.ImageHeight(); ++y)
                for (int x = 0; x < frame.ImageWidth(); ++x) {
                    const TColor a = c.Source->PixelColor(x, y), b = frame.LocalTable.ColorAt(frame.IndexAt(x, y));
                    const int dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b), db = BlueOf(a) - BlueOf(b);
                    sum += dr * dr + dg * dg + db * db;
                }
            return sum;
        };
        const double octree = error(0);
        const double refined = error(16);
        EXPECT_LT(refined, octree * c.MostOfTheOctreeError) << "octree " << octree << ", refined " << refined;
        EXPECT_LE(refined, error(1)) << "more passes never make it worse";
        EXPECT_EQ(error(16), refined) << "the refinement is deterministic";
    }
    EXPECT_EQ(TGIFImage().PaletteRefinement, 0);
}

}  // namespace
