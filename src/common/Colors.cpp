#include "common/Colors.h"

#include <algorithm>
#include <cmath>

// Intermediates are long double (the x87 precision); values are rounded to
// double where they are stored in a record field or a named intermediate.
using Ext = long double;

namespace {

// Round half to even under the process's round-to-nearest mode.
long long RoundChannel(double channel)
{
    return std::llrint(static_cast<Ext>(channel) * 255);
}

// The hue shared by RGBToHSV and RGBToHSL; the exact comparisons run in this
// order, so a tie between red and green takes the red branch.
double HueOf(const TRGB& c, double maxC, double minC)
{
    const Ext d = static_cast<Ext>(maxC) - minC;
    double h;
    if (maxC == minC)
        h = 0;
    else if (maxC == c.R)
        h = static_cast<double>((static_cast<Ext>(c.G) - c.B) * 60 / d);
    else if (maxC == c.G)
        h = static_cast<double>((static_cast<Ext>(c.B) - c.R) * 60 / d + 120);
    else
        h = static_cast<double>((static_cast<Ext>(c.R) - c.G) * 60 / d + 240);
    return NormalizeHue(h);
}

}  // namespace

TRGB MakeRGB(double r, double g, double b) { return {r, g, b}; }
THSV MakeHSV(double h, double s, double v) { return {h, s, v}; }

TRGB TColorToRGB(TColor c)
{
    return {static_cast<double>((c & 0xFF) / static_cast<Ext>(255)),
            static_cast<double>(((c >> 8) & 0xFF) / static_cast<Ext>(255)),
            static_cast<double>(((c >> 16) & 0xFF) / static_cast<Ext>(255))};
}

TColor RGBToTColor(const TRGB& rgb)
{
    const auto r = static_cast<TColor>(RoundChannel(rgb.R)) & 0xFF;
    const auto g = static_cast<TColor>(RoundChannel(rgb.G)) & 0xFF;
    const auto b = static_cast<TColor>(RoundChannel(rgb.B)) & 0xFF;
    return r + 256 * g + 65536 * b;
}

std::uint32_t RGBToHex24(const TRGB& rgb)
{
    const auto r = static_cast<std::uint32_t>(RoundChannel(rgb.R)) & 0xFF;
    const auto g = static_cast<std::uint32_t>(RoundChannel(rgb.G)) & 0xFF;
    const auto b = static_cast<std::uint32_t>(RoundChannel(rgb.B)) & 0xFF;
    return 65536 * r + 256 * g + b;
}

THSV RGBToHSV(const TRGB& rgb)
{
    const double maxC = std::max({rgb.R, rgb.G, rgb.B});
    const double minC = std::min({rgb.R, rgb.G, rgb.B});
    THSV hsv;
    hsv.H = HueOf(rgb, maxC, minC);
    hsv.S = maxC == 0 ? 0 : static_cast<double>(1 - static_cast<Ext>(minC) / maxC);
    hsv.V = maxC;
    return hsv;
}

THSL RGBToHSL(const TRGB& rgb)
{
    const double maxC = std::max({rgb.R, rgb.G, rgb.B});
    const double minC = std::min({rgb.R, rgb.G, rgb.B});
    const Ext d = static_cast<Ext>(maxC) - minC;
    const Ext s = static_cast<Ext>(maxC) + minC;
    THSL hsl;
    hsl.H = HueOf(rgb, maxC, minC);
    if (maxC == minC)
        hsl.S = 0;
    else if (s > 1)
        hsl.S = static_cast<double>(d / (2 - s));
    else
        hsl.S = static_cast<double>(d / s);
    hsl.L = static_cast<double>(s / 2);
    return hsl;
}

TRGB HSVToRGB(const THSV& hsv)
{
    // k = floor(H/60); the sector i = k mod 6 takes the sign of k, f is the
    // fraction of the way through the sector.
    const Ext k = std::floor(static_cast<Ext>(hsv.H) / 60);
    const long long i = static_cast<long long>(k) % 6;
    const double f = static_cast<double>(static_cast<Ext>(hsv.H) / 60 - k);
    const Ext s = hsv.S;
    const Ext v = hsv.V;
    const double p = static_cast<double>((1 - s) * v);
    const double q = static_cast<double>((1 - f * s) * v);
    const double t = static_cast<double>((1 - (1 - static_cast<Ext>(f)) * s) * v);
    switch (i) {
    case 0: return {hsv.V, t, p};
    case 1: return {q, hsv.V, p};
    case 2: return {p, hsv.V, t};
    case 3: return {p, q, hsv.V};
    case 4: return {t, p, hsv.V};
    case 5: return {hsv.V, p, q};
    default: return {};  // a negative hue that is not a multiple of 360; no caller passes one
    }
}

TRGB HSLToRGB(const THSL& hsl)
{
    const Ext l = hsl.L;
    const Ext s = hsl.S;
    const Ext q = l < 0.5L ? (1 + s) * l : (l + s) - l * s;
    const Ext p = 2 * l - q;
    const Ext third = 1.0L / 3;
    const Ext h = static_cast<Ext>(hsl.H) / 360;
    Ext positions[3] = {h + third, h, h - third};
    double channels[3];
    for (int c = 0; c < 3; ++c) {
        Ext t = positions[c];
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        Ext value;
        if (t < 1.0L / 6)
            value = p + (q - p) * 6 * t;
        else if (t < 0.5L)
            value = q;
        else if (t < 2.0L / 3)
            value = p + (q - p) * 6 * (2.0L / 3 - t);
        else
            value = p;
        channels[c] = static_cast<double>(value);
    }
    return {channels[0], channels[1], channels[2]};
}

TColor HSVToTColor(const THSV& hsv) { return RGBToTColor(HSVToRGB(hsv)); }
TColor HSLToTColor(const THSL& hsl) { return RGBToTColor(HSLToRGB(hsl)); }

double NormalizeHue(double h)
{
    // Repeated subtraction never ends for ±∞ and takes forever for huge typed
    // hues; those are reduced with fmod first (an exact operation), keeping
    // the loop's convention that a positive multiple of 360 gives 360.
    if (!std::isfinite(h))
        return 0;
    if (std::fabs(h) > 1e9) {
        const double r = std::fmod(h, 360.0);
        if (h > 0)
            return r == 0 ? 360 : r;
        return r < 0 ? r + 360 : 0;
    }
    if (h > 360) {
        while (h > 360)
            h -= 360;
    } else {
        while (h < 0)
            h += 360;
    }
    return h;
}

bool IsDarkColor(TColor c)
{
    return (RedOf(c) + GreenOf(c) + BlueOf(c)) / 3 < 128;
}
