#include "main/Trajectories.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "view3d/SceneMath.h"

TColor NearbyColour(int k)
{
    // Orange, sky blue, bluish green, yellow, blue, vermillion, reddish purple
    // (B. Wong, "Points of view: Color blindness", Nature Methods 8, 441 (2011)),
    // as 0x00BBGGRR.
    static constexpr std::array<TColor, 7> kPalette = {0x009FE6, 0xE9B456, 0x739E00, 0x42E4F0,
                                                       0xB27200, 0x005ED5, 0xA779CC};
    return kPalette[static_cast<std::size_t>((k - 1) % static_cast<int>(kPalette.size()))];
}

TColor TintedSpeedColour(TColor speedColour, TColor tint)
{
    const double r = RedOf(speedColour), g = GreenOf(speedColour), b = BlueOf(speedColour);
    const double high = std::max({r, g, b}), range = high - std::min({r, g, b});
    // The hue of a rainbow colour: 240° slow (blue) to 0° fast (red).
    double hue = 0;
    if (range > 0) {
        if (high == r)
            hue = 60 * std::fmod((g - b) / range + 6, 6.0);
        else if (high == g)
            hue = 60 * ((b - r) / range + 2);
        else
            hue = 60 * ((r - g) / range + 4);
    }
    const double fast = 1 - std::clamp(hue, 0.0, 240.0) / 240;
    const double k = 0.3 + 0.7 * fast;
    const auto channel = [k](int c) { return static_cast<TColor>(std::lround(c * k)); };
    return channel(RedOf(tint)) | channel(GreenOf(tint)) << 8 | channel(BlueOf(tint)) << 16;
}

void TintSpeedColours(TNuVectorList& points, TColor tint)
{
    TNuVectorList tinted;
    tinted.ResetEmpty(points.size());
    std::vector<TNuR> v;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::span<const TNuR> p = points[i];
        v.assign(p.begin(), p.end());
        if (v.size() > 3)
            v[3] = TintedSpeedColour(PointColor(v[3]), tint);
        tinted.StoreNext(i, v);
    }
    points = std::move(tinted);
}

std::string NearbySetName(int k) { return "nearby" + std::to_string(k); }
