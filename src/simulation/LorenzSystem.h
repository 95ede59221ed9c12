#pragma once

#include "common/NuTypes.h"

// Integrates the Lorenz system
//   dx/dt = σ(y − x),  dy/dt = x(ρ − z) − y,  dz/dt = xy − βz
// from InitialPoint with forward Euler steps of 0.001 while t < 100 (t summed
// step by step in extended precision: exactly 100 000 steps) and replaces the
// contents of PointSet with the visited points (x, y, z, colour). Each point
// carries the colour of the speed before its step: hue 240 (blue, at rest)
// falling linearly to 0 (red) at speed 500, or white when Coloured is false.
// With SkipInitial the points up to time 1 are left out (99 001 points remain).
//
// An InitialPoint of other than three components raises
// EIncompatibleVectorDimensions and leaves the set without points.
void ComputeLorenzTrajectory(const TNuRArray& InitialPoint, PNuSet PointSet, bool Coloured, TNuR Sigma, TNuR Rho,
                             TNuR Beta, bool SkipInitial);

namespace Lorenz {
inline constexpr TNuR kTimeStep = 0.001L;
inline constexpr TNuR kEndTime = 100;
inline constexpr TNuR kSkipUntil = 1;
inline constexpr int kCapacity = 100002;  // Ceil(100 / Δt) + 1: the quotient lies just above 100 000
inline constexpr TNuR kHueAtRest = 240;
inline constexpr TNuR kSpeedForRed = 500;
inline constexpr std::uint32_t kPlainColour = 0xFFFFFF;

// The colour of a point whose step had speed v.
std::uint32_t SpeedColour(TNuR speed);
}  // namespace Lorenz
