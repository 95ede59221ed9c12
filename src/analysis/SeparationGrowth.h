#pragma once

// How fast nearby trajectories part: the separation between the first
// trajectory and a nearby one as log10 of the distance against time, and the
// straight line fitted over its growth phase, whose slope times ln 10 is the
// largest Lyapunov exponent's estimate.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "common/Colors.h"

struct TSeparationSeries {
    TColor Colour = 0xFFFFFF;
    std::vector<double> Time;
    std::vector<double> Log10Distance;  // −inf where the trajectories meet
};

// The straight line y = Intercept + Slope·t through the growth phase: from
// where the separation last leaves the decade above its lowest value up to
// the first point within a factor 10 of the largest (where it saturates at
// the attractor's size).
struct TGrowthFit {
    double Start = 0, End = 0;  // the times fitted
    double Slope = 0;           // decades per unit time
    double Intercept = 0;
};
// Empty when the phase holds fewer than 10 finite points.
std::optional<TGrowthFit> FitGrowthPhase(const std::vector<double>& time, const std::vector<double>& log10Distance);

// Which of `count` points a series keeps, at most `most` (≥ 2) of them:
// 0, count − 1 and between them points evenly spaced in log(1 + index), so
// the first steps are all kept and the spacing grows in proportion to the
// time. However long the run, the growth phase, which starts within the
// first few hundred time units, keeps hundreds of points to fit.
std::vector<std::size_t> SeparationSampleIndices(std::size_t count, std::size_t most);

// The time the plot spans: from the first point to twice as far as the
// latest fitted growth phase ends (the saturation after it shows as long as
// the growth took), or to the last point when no series has a fit. Its time
// axis is linear, so a growth phase shows as the straight line it is fitted
// with, at any length of run.
std::pair<double, double> SeparationTimeSpan(const std::vector<TSeparationSeries>& series,
                                             const std::vector<std::optional<TGrowthFit>>& fits);
