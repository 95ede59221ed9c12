#pragma once

// Where one point lands in a histogram: the four pixels whose centres
// surround it and its offsets from the upper-left centre in 1/256 pixel, as
// the contract in DensityRenderer.h says. Both the single writer and the
// threads' queues (DensitySplatQueue.h) splat through here, so they add the
// same weights.

#include <algorithm>
#include <cstdint>

struct TSplatFootprint {
    int X0 = 0, Y0 = 0;             // the upper-left pixel, −1 at the left or top edge
    std::uint32_t Qx = 0, Qy = 0;  // 0 … 255

    // Corner c (0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right):
    // weights that add up to 256 × 256.
    std::uint32_t Weight(int corner) const
    {
        return ((corner & 1) ? Qx : 256 - Qx) * ((corner & 2) ? Qy : 256 - Qy);
    }
    bool WhollyInside(int width, int height) const
    {
        return X0 >= 0 && Y0 >= 0 && X0 + 1 < width && Y0 + 1 < height;
    }
};

// False when no part of the footprint can touch a width × height picture
// (or px, py is not a number).
inline bool FootprintOf(double px, double py, int width, int height, TSplatFootprint& footprint)
{
    // Centres of pixel i lie at i + 0.5: offsets from the upper-left centre.
    const double fx = px - 0.5, fy = py - 0.5;
    if (!(fx > -1 && fy > -1 && fx < width && fy < height))
        return false;
    // ⌊f⌋ as ⌊f + 1⌋ − 1 by truncation (f + 1 > 0), and the offsets rounded to
    // the nearest 1/256 by truncating after adding a half (they are ≥ 0 but
    // for a rounding of f + 1 up to a whole number, which truncates to 0):
    // the library's floor and lround are calls on this target, twice a point each.
    int x0 = static_cast<int>(fx + 1) - 1, y0 = static_cast<int>(fy + 1) - 1;
    const double ax = fx - x0, ay = fy - y0;
    auto qx = static_cast<std::uint32_t>(std::max(0.0, ax * 256 + 0.5));
    auto qy = static_cast<std::uint32_t>(std::max(0.0, ay * 256 + 0.5));
    if (qx == 256) {
        ++x0;
        qx = 0;
    }
    if (qy == 256) {
        ++y0;
        qy = 0;
    }
    footprint = {x0, y0, qx, qy};
    return true;
}
