/*
 * Turns a density histogram into RGB rows. DensityScaleOf buckets the lit bins on a log₂ scale to
 * find the median and reference densities. ToneMapDensity maps each bin through the chosen curve,
 * exposure and gamma to a level v, colours it from the table or from its mean speed, and blends it
 * over the background. Rows are built one at a time in a single reused buffer and handed to the
 * sink from the top, and ColorTableOf builds the table that the density path reads.
 */
#include "render/ToneMapping.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "common/ColorMaps.h"
#include "common/Colors.h"

namespace {

// Bins are bucketed by ⌊16·log₂ d⌋: 64-bit bins need 1024 buckets.
constexpr int kBucketsPerOctave = 16;
constexpr int kBuckets = 64 * kBucketsPerOctave;

// Any curve other than Asinh falls back to ln(1 + x).
double Curve(TToneCurve curve, double x) { return curve == TToneCurve::Asinh ? std::asinh(x) : std::log1p(x); }

}  // namespace

TColorTable ColorTableOf(std::string_view colorMapName)
{
    const TColorMap* map = FindColorMap(colorMapName);
    if (!map)
        return {};
    // Entry i samples the map at i/1023, so entry 0 is t = 0 and entry 1023 is t = 1. An unknown
    // name returns an empty table, which ToneMapDensity's density path does not accept.
    TColorTable table(1024);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TColorMapColor c = SampleColorMap(*map, static_cast<double>(i) / static_cast<double>(table.size() - 1));
        table[i] = {c.R, c.G, c.B};
    }
    return table;
}

TDensityScale DensityScaleOf(const TDensityHistogram& histogram)
{
    std::vector<std::uint64_t> counts(kBuckets, 0);
    std::uint64_t lit = 0;
    for (const std::uint64_t d : histogram.Bins())
        if (d > 0) {
            // Example: d = 3 gives ⌊16 · 1.585⌋ = bucket 25, and d = 1 gives bucket 0. The clamp
            // keeps the largest 64-bit values, whose log₂ rounds to 64 (bucket 1024), in the last
            // bucket.
            const int bucket = static_cast<int>(std::floor(std::log2(static_cast<double>(d)) * kBucketsPerOctave));
            ++counts[static_cast<std::size_t>(std::clamp(bucket, 0, kBuckets - 1))];
            ++lit;
        }
    if (lit == 0)
        return {};
    // The bucket holding the lit pixel of rank ⌈q·lit⌉, taken at its middle
    // or, for the reference, at its lower edge, so that the densest pixels
    // reach the top of the curve.
    const auto quantile = [&](double q, double within) {
        // Example: lit = 5 and q = 0.5 give rank 3, and the max keeps the rank at least 1. The
        // walk stops at the last bucket at the latest, so the result always names a bucket.
        const auto rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(lit))));
        std::uint64_t seen = 0;
        int bucket = 0;
        for (; bucket < kBuckets - 1; ++bucket) {
            seen += counts[static_cast<std::size_t>(bucket)];
            if (seen >= rank)
                break;
        }
        // Bucket 25 taken at its middle gives 2^(25.5/16) ≈ 3.02, and at its lower edge 2^(25/16)
        // ≈ 2.95.
        return std::exp2((bucket + within) / kBucketsPerOctave);
    };
    return {quantile(0.5, 0.5), quantile(0.999, 0)};
}

void ToneMapDensity(const TDensityHistogram& histogram, const TToneSettings& settings, const TColorTable& table,
                    const TRowSink& sink)
{
    const bool bySpeed = settings.ColourBy == TDensityColouring::Speed && histogram.HasSpeeds();
    assert(bySpeed || table.size() >= 2);
    const TDensityScale scale = DensityScaleOf(histogram);
    // Any depth other than 16 is written on the 8-bit scale.
    const double top = settings.Depth == 16 ? 65535 : 255;
    const bool white = settings.Background == TDensityBackground::White;
    const double background = white ? 1 : 0;
    // A lone lit value (all pixels alike) has r = s: it shows fully.
    const double reference = scale.Median > 0 ? Curve(settings.Curve, scale.Reference / scale.Median) : 1;
    const double last = bySpeed ? 0 : static_cast<double>(table.size() - 1);
    const int W = histogram.Width();
    std::vector<std::uint16_t> row(static_cast<std::size_t>(W) * 3);
    for (int y = 0; y < histogram.Height(); ++y) {
        for (int x = 0; x < W; ++x) {
            const std::uint64_t d = histogram.Bin(x, y);
            double v = 0;
            if (d > 0) {
                // Both curves rise, so a bin d at or above r gives L(d/s) ≥ L(r/s), and at
                // exposure 1 it reaches v = 1 after the clamp.
                v = settings.Exposure * Curve(settings.Curve, static_cast<double>(d) / scale.Median) / reference;
                v = std::pow(std::clamp(v, 0.0, 1.0), 1 / settings.Gamma);
            }
            double colours[3] = {background, background, background}, cover = 0;
            if (bySpeed && d > 0) {
                const double level = static_cast<double>(histogram.SpeedSum(x, y)) / static_cast<double>(d);
                // Mean speed level 0 maps to hue 240 and level kSpeedLevels to hue 0.
                const TRGB rgb = HSVToRGB(MakeHSV(240 * (1 - level / kSpeedLevels), 1, 1));
                colours[0] = rgb.R, colours[1] = rgb.G, colours[2] = rgb.B;
                cover = v;
            } else if (!bySpeed) {
                // Over white the table is read backwards. Example with 1024 entries: v = 1 over
                // black gives t = 1023, and the min caps i at 1022 with f = 1, so the last entry
                // is read without going past the end.
                const double t = (white ? 1 - v : v) * last;
                const auto i = std::min(static_cast<std::size_t>(t), table.size() - 2);
                const double f = t - static_cast<double>(i);
                for (int c = 0; c < 3; ++c)
                    colours[c] = table[i][c] + (table[i + 1][c] - table[i][c]) * f;
                // A faint pixel keeps its table colour but only partly covers the background; from
                // v = 0.25 up it covers fully.
                cover = std::min(1.0, 4 * v);
            }
            for (int c = 0; c < 3; ++c) {
                // Linear blend: cover 0 leaves the background and cover 1 the colour; the result
                // is clamped to [0, 1] and rounded onto 0 … top.
                const double shown = background + (colours[c] - background) * cover;
                row[static_cast<std::size_t>(x) * 3 + c] =
                    static_cast<std::uint16_t>(std::lround(std::clamp(shown, 0.0, 1.0) * top));
            }
        }
        // The same buffer is overwritten for the next row, so a sink that keeps a row must copy
        // it.
        sink(y, row);
    }
}
