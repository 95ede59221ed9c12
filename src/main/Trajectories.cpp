#include "main/Trajectories.h"

#include <array>

#include "recording/MainScene.h"

TColor NearbyColour(int k)
{
    // Orange, sky blue, bluish green, yellow, blue, vermillion, reddish purple
    // (B. Wong, "Points of view: Color blindness", Nature Methods 8, 441 (2011)),
    // as 0x00BBGGRR.
    static constexpr std::array<TColor, 7> kPalette = {0x009FE6, 0xE9B456, 0x739E00, 0x42E4F0,
                                                       0xB27200, 0x005ED5, 0xA779CC};
    return kPalette[static_cast<std::size_t>((k - 1) % static_cast<int>(kPalette.size()))];
}

std::string NearbySetName(int k) { return "nearby" + std::to_string(k); }

int NearbyCurveJob(int k) { return kBallJob + 2 * k - 1; }
int NearbyBallJob(int k) { return kBallJob + 2 * k; }
