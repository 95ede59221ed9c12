// The spectrum against the literature values (within the spread measured
// over five starting points), against the average trace of the Jacobian
// (computed here along the same trajectory), and the Kaplan–Yorke formula.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/LyapunovSpectrum.h"

namespace {

TAnalysisSystem System(const char* name)
{
    TTrajectoryRequest request;
    request.System = name;
    return MakeAnalysisSystem(request);
}

TEST(LyapunovSpectrum, ClassicSystemsGiveTheLiteratureValues)
{
    // Measured over five starting points, RK4 at h = 0.01, transient 100:
    // Lorenz (T = 1000) λ₁ 0.897…0.910, λ₂ −0.003…0.000, λ₃ −14.574…−14.562;
    // Rössler (T = 2000) λ₁ 0.068…0.074, λ₂ −0.0003…0.0003, λ₃ −5.397…−5.383.
    struct Case {
        const char* Name;
        TNuR Time;
        TNuR Expected[3];
        TNuR Tolerance[3];
    };
    const Case cases[] = {
        {"lorenz", 1000, {0.906L, 0, -14.572L}, {0.015L, 0.005L, 0.015L}},
        {"rossler", 2000, {0.071L, 0, -5.394L}, {0.006L, 0.002L, 0.015L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TAnalysisSystem system = System(c.Name);
        TSpectrumSettings settings;
        settings.Step = 0.01L;
        settings.Time = c.Time;
        const TLyapunovSpectrum s = ComputeLyapunovSpectrum(system, {-3, 2, 1}, settings);
        ASSERT_EQ(s.End, TWalkEnd::Done);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<double>(s.Exponents[i]), static_cast<double>(c.Expected[i]),
                        static_cast<double>(c.Tolerance[i]))
                << "exponent " << i;
        EXPECT_NEAR(static_cast<double>(s.KaplanYorke), static_cast<double>(2 + (s.Exponents[0] + s.Exponents[1]) / -s.Exponents[2]),
                    1e-12);
        if (std::string(c.Name) == "lorenz") {  // trace J = −(σ + 1 + β) everywhere
            EXPECT_NEAR(static_cast<double>(s.Exponents[0] + s.Exponents[1] + s.Exponents[2]), -(11 + 8.0 / 3), 1e-3);
        }
    }
}

TEST(LyapunovSpectrum, ExponentsSumToTheAverageTraceAlongTheTrajectory)
{
    // Rössler's trace a + x − c varies; its time average is taken here on an
    // integration of its own (short enough that the two runs stay together).
    const TAnalysisSystem rossler = System("rossler");
    TSpectrumSettings settings;
    settings.Step = 0.01L;
    settings.Transient = 50;
    settings.Time = 300;
    const TState start{1, 1, 1};
    const TLyapunovSpectrum s = ComputeLyapunovSpectrum(rossler, start, settings);
    ASSERT_EQ(s.End, TWalkEnd::Done);

    TIntegration walk(*rossler.Resolved.Function, {TIntegrator::RungeKutta4, 0.01L, 0}, start);
    for (int k = 0; k < 5000; ++k)
        walk.Next();
    TNuR integral = 0, previous = walk.State()[0];
    for (int k = 0; k < 30000; ++k) {
        walk.Next();
        integral += (previous + walk.State()[0]) / 2 * 0.01L;
        previous = walk.State()[0];
    }
    const TNuR meanTrace = 0.2L + integral / 300 - 5.7L;
    EXPECT_NEAR(static_cast<double>(s.Exponents[0] + s.Exponents[1] + s.Exponents[2]), static_cast<double>(meanTrace),
                1e-3);

    // Typed equations, differentiated numerically, keep the Lorenz trace too.
    TTrajectoryRequest typed;
    typed.Equations = "dx = s*(y-x); dy = x*(r-z)-y; dz = x*y-b*z";
    typed.Parameters = {{"s", 10}, {"r", 28}, {"b", 8.0L / 3}};
    settings.Transient = 20;
    settings.Time = 200;
    const TLyapunovSpectrum t = ComputeLyapunovSpectrum(MakeAnalysisSystem(typed), start, settings);
    ASSERT_EQ(t.End, TWalkEnd::Done);
    EXPECT_NEAR(static_cast<double>(t.Exponents[0] + t.Exponents[1] + t.Exponents[2]), -(11 + 8.0 / 3), 1e-3);
    EXPECT_NEAR(static_cast<double>(t.Exponents[0]), 0.906, 0.1);
}

TEST(LyapunovSpectrum, RunningEstimatesSettleOnTheFinalExponents)
{
    // Lorenz (10, 28, 8/3): λ₁ = 0.9056 in J. C. Sprott, "Chaos and
    // Time-Series Analysis", Oxford University Press (2003), appendix A; the
    // trace of its Jacobian is −(σ + 1 + β) at every point, so the running
    // sum is that at every sample, not only on average.
    const TAnalysisSystem lorenz = System("lorenz");
    TSpectrumSettings settings;
    settings.Step = 0.01L;
    const TLyapunovSpectrum s = ComputeLyapunovSpectrum(lorenz, {-3, 2, 1}, settings);
    ASSERT_EQ(s.End, TWalkEnd::Done);
    ASSERT_EQ(s.Convergence.size(), 200u);
    const TSpectrumSample& last = s.Convergence.back();
    EXPECT_EQ(last.Time, 100000 * 0.01L);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(last.Exponents[i], s.Exponents[i]) << "exponent " << i;  // bit for bit
    EXPECT_NEAR(static_cast<double>(s.Exponents[0]), 0.9056, 0.015);       // the spread measured above

    TNuR previous = 0;
    for (const TSpectrumSample& sample : s.Convergence) {
        SCOPED_TRACE(static_cast<double>(sample.Time));
        EXPECT_GT(sample.Time, previous);
        previous = sample.Time;
        EXPECT_GE(sample.Exponents[0], sample.Exponents[1]);
        EXPECT_GE(sample.Exponents[1], sample.Exponents[2]);
        EXPECT_NEAR(static_cast<double>(sample.Exponents[0] + sample.Exponents[1] + sample.Exponents[2]),
                    -(11 + 8.0 / 3), 1e-3);
    }
    // Evenly spread: the first near 1000/200 = 5, the 100th near 500.
    EXPECT_NEAR(static_cast<double>(s.Convergence.front().Time), 5, 0.1);
    EXPECT_NEAR(static_cast<double>(s.Convergence[99].Time), 500, 0.1);
    // Settled: λ₁ over the second half stays within 0.05 of the end.
    for (std::size_t k = 100; k < s.Convergence.size(); ++k)
        EXPECT_NEAR(static_cast<double>(s.Convergence[k].Exponents[0]), static_cast<double>(s.Exponents[0]), 0.05);

    // Keeping the estimates does not touch the result.
    settings.Samples = 0;
    const TLyapunovSpectrum bare = ComputeLyapunovSpectrum(lorenz, {-3, 2, 1}, settings);
    EXPECT_TRUE(bare.Convergence.empty());
    EXPECT_EQ(bare.Exponents, s.Exponents);
    // More samples than renormalisations: one per renormalisation.
    settings.Samples = 50;
    settings.Time = 2;  // 200 steps, 20 renormalisations
    const TLyapunovSpectrum few = ComputeLyapunovSpectrum(lorenz, {-3, 2, 1}, settings);
    EXPECT_EQ(few.Convergence.size(), 20u);
    EXPECT_EQ(few.Convergence.back().Exponents, few.Exponents);
}

TEST(LyapunovSpectrum, KaplanYorkeDimension)
{
    struct Case {
        std::array<TNuR, 3> Exponents;
        TNuR Dimension;
    };
    const Case cases[] = {
        {{-1, -2, -3}, 0},        // a stable point
        {{0, -1, -2}, 1},         // a limit cycle
        {{1, -2, -3}, 1.5L},      // 1 + 1/2
        {{1, -0.5L, -2}, 2.25L},  // 2 + 0.5/2
        {{1, 2, -3}, 3},          // 2 + 3/3
        {{1, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Dimension));
        EXPECT_NEAR(static_cast<double>(KaplanYorkeDimension(c.Exponents)), static_cast<double>(c.Dimension), 1e-15);
    }
}

TEST(LyapunovSpectrum, BlowUpAndBadSettingsAreReported)
{
    TTrajectoryRequest request;
    request.Equations = "dx = x*x; dy = -y; dz = -z";
    TSpectrumSettings settings;
    settings.Transient = 0;
    settings.Time = 10;
    EXPECT_EQ(ComputeLyapunovSpectrum(MakeAnalysisSystem(request), {1, 1, 1}, settings).End, TWalkEnd::BlowUp);

    const TAnalysisSystem lorenz = System("lorenz");
    settings.RenormaliseEvery = 0;
    EXPECT_THROW(ComputeLyapunovSpectrum(lorenz, {1, 1, 1}, settings), EAnalysisError);
    settings.RenormaliseEvery = 10;
    settings.Samples = -1;
    EXPECT_THROW(ComputeLyapunovSpectrum(lorenz, {1, 1, 1}, settings), EAnalysisError);
    settings.Samples = 200;
    settings.Time = -1;
    EXPECT_THROW(ComputeLyapunovSpectrum(lorenz, {1, 1, 1}, settings), EAnalysisError);
}

}  // namespace
