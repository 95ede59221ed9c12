#pragma once

#include <cstdint>

// The packed colour $00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

struct TRGB {
    double R = 0, G = 0, B = 0;
};
struct THSV {
    double H = 0, S = 0, V = 0;  // H in degrees, S and V in 0…1
};
struct THSL {
    double H = 0, S = 0, L = 0;
};

TRGB MakeRGB(double r, double g, double b);
THSV MakeHSV(double h, double s, double v);
TRGB TColorToRGB(TColor c);
TColor RGBToTColor(const TRGB& rgb);
// Packed $00RRGGBB, the byte order of a 32-bit bitmap pixel.
std::uint32_t RGBToHex24(const TRGB& rgb);
THSV RGBToHSV(const TRGB& rgb);
THSL RGBToHSL(const TRGB& rgb);
TRGB HSVToRGB(const THSV& hsv);
TRGB HSLToRGB(const THSL& hsl);
TColor HSVToTColor(const THSV& hsv);
TColor HSLToTColor(const THSL& hsl);
double NormalizeHue(double h);
bool IsDarkColor(TColor c);

inline constexpr std::uint8_t RedOf(TColor c) { return c & 0xFF; }
inline constexpr std::uint8_t GreenOf(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr std::uint8_t BlueOf(TColor c) { return (c >> 16) & 0xFF; }
