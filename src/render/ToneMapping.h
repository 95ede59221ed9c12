#pragma once

// A density histogram made into a picture: densities through a logarithmic
// or asinh curve, exposure and gamma, then coloured through a colour table
// over a black or white background, as 8- or 16-bit RGB rows.
//
//   TColorTable table = …;                 // sampled from a colour map, dark to light
//   ToneMapDensity(histogram, {}, table, [&](int y, std::span<const std::uint16_t> rgb) { … });
//
// The curve is scaled by the histogram itself, so that a picture looks the
// same for ten times the points (only smoother). Over the lit pixels' bins d:
//   s = the median, r = the 99.9th percentile (found in steps of 2^(1/16), r
//       rounded down to its step),
//   L(d) = ln(1 + d/s)   (logarithmic)   or   asinh(d/s)   (asinh),
//   v = clamp(exposure · L(d) / L(r), 0, 1)^(1/gamma).
// asinh rises linearly near 0 (faint pixels stay fainter) where the
// logarithm already bends. A pixel's colour is the table at v (at 1 − v over
// white, so the densest parts are the table's dark end), laid over the
// background with coverage min(1, 4v): an empty pixel is exactly the
// background and faint ones fade into it.
//
// Coloured by speed (a histogram with speed sums), a pixel takes the curve's
// speed colour of its points' mean speed level ℓ̄ (DensityRenderer.h), the
// hue 240 · (1 − ℓ̄/kSpeedLevels) at full saturation and value, laid over the
// background with coverage v: its brightness is its density's. The table is
// not used then.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "render/DensityRenderer.h"

enum class TToneCurve { Logarithmic, Asinh };
enum class TDensityBackground { Black, White };
// What sets a pixel's colour: its density through a colour table, or the
// mean speed of its points through the curve's speed colours.
enum class TDensityColouring { Density, Speed };

struct TToneSettings {
    TToneCurve Curve = TToneCurve::Logarithmic;
    double Exposure = 1;
    double Gamma = 1;
    TDensityBackground Background = TDensityBackground::Black;
    int Depth = 8;  // bits per channel: 8 or 16
    // Speed needs a histogram with speed sums; one without is coloured by density.
    TDensityColouring ColourBy = TDensityColouring::Density;
};

// The accepted ranges, for the command line and the window.
inline constexpr double kMinExposure = 0.01, kMaxExposure = 100;
inline constexpr double kMinGamma = 0.1, kMaxGamma = 10;

// Colours from t = 0 to t = 1, evenly spaced, each channel in [0, 1];
// read with linear interpolation between entries. At least two entries.
using TColorTable = std::vector<std::array<float, 3>>;

// The colour map of that name (common/ColorMaps.h) sampled at 1024 points,
// finely enough that reading it linearly between them is the map itself to
// well within a 16-bit step; empty for an unknown name.
TColorTable ColorTableOf(std::string_view colorMapName);

// The scale of the curve (s and r above), 0 for a histogram with no lit pixel.
struct TDensityScale {
    double Median = 0;
    double Reference = 0;
};
TDensityScale DensityScaleOf(const TDensityHistogram& histogram);

// Channel values 0 … 255 (Depth 8) or 0 … 65535 (Depth 16), R, G, B per pixel.
using TRowSink = std::function<void(int y, std::span<const std::uint16_t> rgb)>;

// Calls sink for each row from the top.
void ToneMapDensity(const TDensityHistogram& histogram, const TToneSettings& settings, const TColorTable& table,
                    const TRowSink& sink);
