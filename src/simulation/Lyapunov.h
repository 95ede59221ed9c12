#pragma once

// The largest Lyapunov exponent by the two-trajectory method with periodic
// renormalisation: G. Benettin, L. Galgani, J.-M. Strelcyn, "Lyapunov
// characteristic exponents for smooth dynamical systems and for Hamiltonian
// systems; a method for computing all of them", Meccanica 15 (1980) 9–30.
//
// A reference trajectory first runs through the transient. A companion then
// starts Separation away from it (along (1, 1, 1)/√3); every
// RenormaliseEvery steps the distance d between them is measured, ln(d/d₀)
// is added up, and the companion is pulled back to distance d₀ along the
// same direction. The estimate is the sum divided by the time measured.

#include <cstdint>

#include "simulation/Trajectory.h"

struct TLyapunovSettings {
    std::int64_t TransientSteps = 10'000;
    std::int64_t MeasuredSteps = 100'000;
    int RenormaliseEvery = 10;
    TNuR Separation = 1e-8L;
};

// Of the resolved system from its initial point, with its integrator and step.
TNuR LargestLyapunovExponent(const TResolvedSystem& system, const TLyapunovSettings& settings);
