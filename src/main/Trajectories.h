#pragma once

// Nearby trajectories beside the first one: their colours, the names of their
// point sets.

#include <string>

#include "common/Colors.h"
#include "common/NuTypes.h"

// Trajectory k ≥ 1 of a plain (not speed-coloured) picture: the Okabe–Ito
// colour-blind-safe palette without its black, which the background would
// hide, repeated for k > 7.
TColor NearbyColour(int k);

// A speed colour (blue slow through green to red fast, full saturation) as
// trajectory k's own tint, dark when slow and full when fast: nearby curves
// coloured by speed stay told apart and still show their speed.
TColor TintedSpeedColour(TColor speedColour, TColor tint);

// Every point's speed colour (its fourth component) as TintedSpeedColour.
void TintSpeedColours(TNuVectorList& points, TColor tint);

// The point set of trajectory k ≥ 1 as its curve job names it: "nearby1".
std::string NearbySetName(int k);
