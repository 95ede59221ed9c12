// Tone mapping: the scale against sorted densities, empty pixels exactly the
// background, brighter for more points, the same picture for twice the
// points, exposure, gamma and the curves in the directions they promise,
// white backgrounds, 16-bit values and colours by speed against the curve's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/ToneMapping.h"
#include "common/Colors.h"
#include "simulation/LorenzSystem.h"

namespace {

const TColorTable kGreys{{0, 0, 0}, {1, 1, 1}};

// One row: pixel x gets counts[x] points splatted on its centre, `times` over.
TDensityHistogram Row(const std::vector<int>& counts, int times = 1)
{
    TDensityHistogram histogram(static_cast<int>(counts.size()), 1);
    for (std::size_t x = 0; x < counts.size(); ++x)
        for (int k = 0; k < counts[x] * times; ++k)
            histogram.Splat(static_cast<double>(x) + 0.5, 0.5);
    return histogram;
}

std::vector<std::uint16_t> Picture(const TDensityHistogram& histogram, const TToneSettings& settings,
                                   const TColorTable& table = kGreys)
{
    std::vector<std::uint16_t> all;
    ToneMapDensity(histogram, settings, table, [&](int y, std::span<const std::uint16_t> rgb) {
        EXPECT_EQ(y * histogram.Width() * 3, static_cast<int>(all.size()));
        all.insert(all.end(), rgb.begin(), rgb.end());
    });
    return all;
}

// The red channel of pixel x.
std::uint16_t Red(const std::vector<std::uint16_t>& picture, int x) { return picture[static_cast<std::size_t>(x) * 3]; }

TEST(ToneMapping, ScaleIsTheMedianAndTheTopPerMilleOfTheLitPixels)
{
    std::vector<int> counts(1000);
    for (int k = 0; k < 1000; ++k)
        counts[static_cast<std::size_t>(k)] = (k * 37) % 1000 + 1;  // 1 … 1000 in a shuffled order
    counts.push_back(0);  // an empty pixel does not count
    const TDensityScale scale = DensityScaleOf(Row(counts));
    std::vector<int> sorted(counts.begin(), counts.end() - 1);
    std::sort(sorted.begin(), sorted.end());
    const double bucket = std::exp2(1.0 / 16);
    EXPECT_NEAR(scale.Median / kDensityPointWeight / sorted[499], 1, bucket - 1);
    EXPECT_LE(scale.Reference / kDensityPointWeight, sorted[998]);
    EXPECT_GT(scale.Reference / kDensityPointWeight * bucket, sorted[998]);
    EXPECT_EQ(DensityScaleOf(TDensityHistogram(3, 2)).Median, 0);
}

TEST(ToneMapping, EmptyPixelsAreExactlyTheBackground)
{
    // A table whose dark end is not black must still leave the background black.
    const TColorTable purple{{0.27f, 0.0f, 0.33f}, {0.99f, 0.91f, 0.14f}};
    struct TCase {
        TDensityBackground Background;
        int Depth;
        std::uint16_t Expected;
    };
    for (const TCase& c : {TCase{TDensityBackground::Black, 8, 0}, TCase{TDensityBackground::Black, 16, 0},
                           TCase{TDensityBackground::White, 8, 255}, TCase{TDensityBackground::White, 16, 65535}}) {
        SCOPED_TRACE(c.Depth);
        TToneSettings settings;
        settings.Background = c.Background;
        settings.Depth = c.Depth;
        for (const auto& histogram : {TDensityHistogram(4, 3), Row({0, 5, 0, 9})}) {
            const std::vector<std::uint16_t> picture = Picture(histogram, settings, purple);
            for (int x = 0; x < histogram.Width(); ++x) {
                if (histogram.Bin(x, 0) != 0)
                    continue;
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_EQ(picture[static_cast<std::size_t>(x) * 3 + channel], c.Expected);
            }
        }
    }
}

TEST(ToneMapping, MorePointsAreBrighterAndTwiceThePointsLookTheSame)
{
    const std::vector<int> counts{1, 2, 4, 8, 16, 32, 64, 200};
    for (const TToneCurve curve : {TToneCurve::Logarithmic, TToneCurve::Asinh}) {
        SCOPED_TRACE(static_cast<int>(curve));
        TToneSettings settings;
        settings.Curve = curve;
        settings.Depth = 16;
        const std::vector<std::uint16_t> picture = Picture(Row(counts), settings);
        for (int x = 1; x < 8; ++x)
            EXPECT_GT(Red(picture, x), Red(picture, x - 1));
        EXPECT_EQ(Red(picture, 7), 65535);  // beyond the reference density
        EXPECT_EQ(Picture(Row(counts, 2), settings), picture);
    }
}

TEST(ToneMapping, ExposureGammaAndTheCurvesActAsTheySay)
{
    const TDensityHistogram histogram = Row({1, 3, 10, 30, 100});
    const auto faint = [&](auto change) {
        TToneSettings settings;
        settings.Depth = 16;
        change(settings);
        return Red(Picture(histogram, settings), 1);
    };
    const std::uint16_t plain = faint([](TToneSettings&) {});
    EXPECT_GT(faint([](TToneSettings& s) { s.Exposure = 2; }), plain);
    EXPECT_LT(faint([](TToneSettings& s) { s.Exposure = 0.5; }), plain);
    EXPECT_GT(faint([](TToneSettings& s) { s.Gamma = 2.2; }), plain);
    EXPECT_LT(faint([](TToneSettings& s) { s.Gamma = 0.5; }), plain);
    EXPECT_EQ(faint([](TToneSettings& s) { s.Exposure = 100; }), 65535);
    // asinh(x)/asinh(R) < ln(1 + x)/ln(1 + R) for 0 < x < R.
    EXPECT_LT(faint([](TToneSettings& s) { s.Curve = TToneCurve::Asinh; }), plain);
}

TEST(ToneMapping, WhiteBackgroundShowsTheDensestInTheTablesDarkEnd)
{
    TToneSettings settings;
    settings.Background = TDensityBackground::White;
    const std::vector<std::uint16_t> picture = Picture(Row({1, 5, 100}), settings);
    EXPECT_EQ(Red(picture, 2), 0);
    EXPECT_LT(Red(picture, 1), 255);
    EXPECT_GT(Red(picture, 0), Red(picture, 1));
}

TEST(ToneMapping, SixteenBitsAreTheEightBitValuesFinerDivided)
{
    const TDensityHistogram histogram = Row({1, 2, 3, 5, 8, 13, 21, 34, 55, 89});
    TToneSettings settings;
    const std::vector<std::uint16_t> eight = Picture(histogram, settings);
    settings.Depth = 16;
    const std::vector<std::uint16_t> sixteen = Picture(histogram, settings);
    ASSERT_EQ(eight.size(), sixteen.size());
    bool finer = false;
    for (std::size_t i = 0; i < eight.size(); ++i) {
        EXPECT_NEAR(sixteen[i] / 257.0, eight[i], 0.5 + 1e-9);
        finer = finer || sixteen[i] % 257 != 0;
    }
    EXPECT_TRUE(finer);
}

TEST(ToneMapping, ColouredBySpeedAPixelTakesTheCurvesColourOfItsMeanSpeedAsBrightAsItsDensity)
{
    // On Lorenz's scale 0 … 500. Pixel 3, the densest, shows fully: half its
    // points at speed 100, half at 300, so the curve's colour of speed 200.
    // The others hold points of one speed each; pixel 4 is empty.
    const TSpeedRange scale{0, 500};
    const TSpeedLeveller leveller(scale);
    struct TPixel {
        int Points;
        double Speeds[2];  // the points alternate between these
    };
    const TPixel pixels[] = {{2, {450, 450}}, {8, {50, 50}}, {30, {250, 250}}, {400, {100, 300}}, {0, {0, 0}}};
    TDensityHistogram histogram(5, 1, scale);
    for (int x = 0; x < 5; ++x)
        for (int k = 0; k < pixels[x].Points; ++k)
            histogram.Splat(x + 0.5, 0.5, leveller.Level(pixels[x].Speeds[k % 2]));
    for (const TDensityBackground background : {TDensityBackground::Black, TDensityBackground::White}) {
        SCOPED_TRACE(background == TDensityBackground::White ? "white" : "black");
        const double paper = background == TDensityBackground::White ? 255 : 0;
        TToneSettings settings;
        settings.ColourBy = TDensityColouring::Speed;
        settings.Background = background;
        const std::vector<std::uint16_t> picture = Picture(histogram, settings, {});
        double lastCover = 0;
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(x);
            const double speed = (pixels[x].Speeds[0] + pixels[x].Speeds[1]) / 2;
            const TColor expected = Lorenz::SpeedColour(speed);
            const double colour[3] = {double(RedOf(expected)), double(GreenOf(expected)), double(BlueOf(expected))};
            const double got[3] = {double(picture[x * 3]), double(picture[x * 3 + 1]), double(picture[x * 3 + 2])};
            if (pixels[x].Points == 0) {
                for (const double channel : got)
                    EXPECT_EQ(channel, paper);
                continue;
            }
            // got = paper + (colour − paper)·cover with one cover for all
            // three channels: found from the channel farthest from the paper.
            int far = 0;
            for (int c = 1; c < 3; ++c)
                if (std::fabs(colour[c] - paper) > std::fabs(colour[far] - paper))
                    far = c;
            const double cover = (got[far] - paper) / (colour[far] - paper);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], paper + (colour[c] - paper) * cover, 1.5);
            EXPECT_GT(cover, lastCover);  // denser, brighter
            lastCover = cover;
            if (x == 3) {
                EXPECT_NEAR(cover, 1, 1e-9);
            }
        }
    }
    // A histogram without speed sums falls back to the colour table.
    TToneSettings settings;
    settings.ColourBy = TDensityColouring::Speed;
    EXPECT_EQ(Picture(Row({1, 5, 100}), settings), Picture(Row({1, 5, 100}), TToneSettings{}));
}

}  // namespace
