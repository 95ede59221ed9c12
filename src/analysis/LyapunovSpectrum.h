#pragma once

// All three Lyapunov exponents by the standard QR method: G. Benettin,
// L. Galgani, A. Giorgilli, J.-M. Strelcyn, "Lyapunov characteristic
// exponents for smooth dynamical systems and for Hamiltonian systems; a
// method for computing all of them", Meccanica 15 (1980) 9–30.
//
// After a transient the state x and a frame Q of three tangent vectors are
// integrated together, ẋ = f(x), Q̇ = J(x)·Q, by fourth-order Runge–Kutta.
// Every RenormaliseEvery steps Q is orthonormalised by Gram–Schmidt
// (Q = Q'R); ln Rᵢᵢ is added to sum i. λᵢ = sumᵢ / measured time, largest
// first. Their sum is the average of trace J along the trajectory.
//
// The running estimates sumᵢ / (time so far) are kept at about Samples
// renormalisations evenly spread over the measured time, so a plot shows
// whether they have settled; the last is taken at the end and equals
// Exponents bit for bit.
//
//   TLyapunovSpectrum s = ComputeLyapunovSpectrum(MakeAnalysisSystem(request), start, {});
//   // s.Exponents ≈ (0.906, 0, −14.57) for Lorenz

#include <array>
#include <atomic>
#include <vector>

#include "analysis/AnalysisSystem.h"

struct TSpectrumSettings {
    TNuR Step = 0;         // 0: the system's step
    TNuR Transient = 100;  // time before measuring
    TNuR Time = 1000;      // time measured
    int RenormaliseEvery = 10;
    int Samples = 200;  // running estimates kept; 0: none
};

// The running estimates at one renormalisation: sorted largest first, as
// the final exponents are.
struct TSpectrumSample {
    TNuR Time = 0;  // measured so far
    std::array<TNuR, 3> Exponents{};
};

struct TLyapunovSpectrum {
    std::array<TNuR, 3> Exponents{};  // largest first
    TNuR KaplanYorke = 0;
    TWalkEnd End = TWalkEnd::Done;  // Exponents are meaningful only when Done
    TState Final{};                 // the state where the run ended
    std::vector<TSpectrumSample> Convergence;  // in time order; the last at the end when Done
};

// Raises EAnalysisError for a bad time or renormalisation interval.
TLyapunovSpectrum ComputeLyapunovSpectrum(const TAnalysisSystem& system, const TState& start,
                                          const TSpectrumSettings& settings, const std::atomic<bool>* cancel = nullptr);

// The Kaplan–Yorke (Lyapunov) dimension of exponents sorted largest first:
// D = j + (λ₁ + … + λⱼ)/|λⱼ₊₁| for the largest j whose partial sum is not
// negative; 0 when λ₁ < 0, 3 when all three sum to 0 or more.
TNuR KaplanYorkeDimension(const std::array<TNuR, 3>& exponents);
