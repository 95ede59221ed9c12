// Orbit diagrams: Rössler's period doublings, maxima against a finer
// integration, results that do not depend on the threads, and bad input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis/LyapunovSpectrum.h"
#include "analysis/OrbitDiagram.h"

namespace {

// Values closer than `tolerance` count once.
std::size_t DistinctValues(std::vector<TNuR> values, TNuR tolerance)
{
    std::sort(values.begin(), values.end());
    std::size_t distinct = 0;
    for (std::size_t k = 0; k < values.size(); ++k)
        if (k == 0 || values[k] - values[k - 1] > tolerance)
            ++distinct;
    return distinct;
}

TTrajectoryRequest Rossler()
{
    TTrajectoryRequest request;
    request.System = "rossler";
    return request;
}

TEST(OrbitDiagram, RosslerDoublesItsPeriod)
{
    // c = 2.5, 3.0, 3.5, 4.0: period 1, 2, 2, 4 (doublings near c = 2.83 and 3.84).
    TOrbitDiagramSettings settings;
    settings.Parameter = "c";
    settings.From = 2.5L;
    settings.To = 4;
    settings.Count = 4;
    settings.Transient = 400;
    settings.RecordTime = 100;
    const TOrbitDiagram diagram = ComputeOrbitDiagram(Rossler(), settings);
    EXPECT_EQ(diagram.Coordinate, 0);  // x, Rössler's natural coordinate
    ASSERT_EQ(diagram.Columns.size(), 4u);
    const std::size_t periods[] = {1, 2, 2, 4};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(static_cast<double>(diagram.Columns[k].Parameter));
        EXPECT_EQ(diagram.Columns[k].Parameter, 2.5L + 0.5L * k);
        EXPECT_FALSE(diagram.Columns[k].BlewUp);
        EXPECT_GE(diagram.Columns[k].Values.size(), 10u);
        EXPECT_EQ(DistinctValues(diagram.Columns[k].Values, 1e-4L), periods[k]);
    }

    // The crossings of y = 0 downwards (x > 0) show the same periods.
    settings.Record = TOrbitRecord::Crossings;
    settings.Section = ParsePlane("y=0");
    settings.Direction = TCrossingDirection::Down;
    const TOrbitDiagram crossings = ComputeOrbitDiagram(Rossler(), settings);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(DistinctValues(crossings.Columns[k].Values, 1e-4L), periods[k]) << k;
}

TEST(OrbitDiagram, MaximaAreWhereAFineIntegrationFindsThem)
{
    TTrajectoryRequest request;
    request.Step = 0.002L;
    TOrbitDiagramSettings settings;
    settings.Parameter = "rho";
    settings.From = 28;
    settings.To = 29;
    settings.Count = 2;
    settings.Transient = 0;
    settings.RecordTime = 5;
    const TOrbitDiagram diagram = ComputeOrbitDiagram(request, settings);
    EXPECT_EQ(diagram.Coordinate, 2);  // z for Lorenz

    // z's maxima on a fifty times finer RK4 run, each from the parabola
    // through the three fine points around it.
    const TAnalysisSystem lorenz = MakeAnalysisSystem(request);
    const TNuR fine = 0.002L / 50;
    TIntegration walk(*lorenz.Resolved.Function, {TIntegrator::RungeKutta4, fine, 0}, lorenz.Resolved.InitialPoint);
    std::vector<TNuR> reference;
    TNuR z0 = walk.State()[2], z1 = 0;
    walk.Next();
    z1 = walk.State()[2];
    for (int k = 1; k < 125000; ++k) {
        walk.Next();
        const TNuR z2 = walk.State()[2];
        if (z1 > z0 && z1 >= z2)
            reference.push_back(z1 + (z2 - z0) * (z2 - z0) / (8 * (2 * z1 - z0 - z2)));
        z0 = z1;
        z1 = z2;
    }
    const std::vector<TNuR>& maxima = diagram.Columns[0].Values;
    ASSERT_GE(reference.size(), 4u);
    ASSERT_EQ(maxima.size(), reference.size());
    for (std::size_t k = 0; k < maxima.size(); ++k)
        EXPECT_NEAR(static_cast<double>(maxima[k]), static_cast<double>(reference[k]), 1e-6) << k;
}

TEST(OrbitDiagram, ResultsDoNotDependOnTheThreads)
{
    TTrajectoryRequest request;
    request.Step = 0.01L;
    TOrbitDiagramSettings settings;
    settings.Parameter = "rho";
    settings.From = 20;
    settings.To = 180;
    settings.Count = 9;
    settings.Transient = 10;
    settings.RecordTime = 10;
    std::vector<std::pair<int, int>> reports;
    settings.Threads = 1;
    const TOrbitDiagram one = ComputeOrbitDiagram(request, settings);
    settings.Threads = 2;
    // Each column is announced once, as the result holds it.
    std::vector<std::vector<TNuR>> announced(9);
    std::vector<int> announcements(9, 0);
    const TOrbitDiagram two = ComputeOrbitDiagram(
        request, settings, nullptr, [&](int done, int total) { reports.emplace_back(done, total); },
        [&](int k, const TOrbitColumn& column) {
            ++announcements[static_cast<std::size_t>(k)];
            announced[static_cast<std::size_t>(k)] = column.Values;
        });
    ASSERT_EQ(one.Columns.size(), 9u);
    ASSERT_EQ(two.Columns.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(one.Columns[k].Parameter, two.Columns[k].Parameter);
        EXPECT_EQ(one.Columns[k].Values, two.Columns[k].Values) << k;
        EXPECT_FALSE(one.Columns[k].Values.empty());
    }
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(announcements[k], 1) << k;
        EXPECT_EQ(announced[k], two.Columns[k].Values) << k;
    }
    ASSERT_EQ(reports.size(), 9u);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(reports[k], std::make_pair(k + 1, 9));

    // Continuing from the previous value's end: the first value is the same
    // run, the next ones start elsewhere.
    settings.Continue = true;
    std::vector<int> order;
    const TOrbitDiagram continued =
        ComputeOrbitDiagram(request, settings, nullptr, {}, [&](int k, const TOrbitColumn&) { order.push_back(k); });
    ASSERT_EQ(continued.Columns.size(), 9u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(continued.Columns[0].Values, one.Columns[0].Values);
    EXPECT_NE(continued.Columns[1].Values, one.Columns[1].Values);

    std::atomic<bool> cancel{true};
    const TOrbitDiagram cancelled = ComputeOrbitDiagram(request, settings, &cancel);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_TRUE(cancelled.Columns.empty());
}

TEST(OrbitDiagram, LargestExponentMarksChaosAndPeriodicWindows)
{
    // Rössler (a = b = 0.2), c = 2.5, 2.7, …, 5.7: at c = 2.5 (period 1) and
    // 3.5 (period 2) the largest exponent is that of a limit cycle, 0; at
    // c = 5.7 it is 0.0714 (J. C. Sprott, "Chaos and Time-Series Analysis",
    // Oxford University Press (2003), appendix A). Measured with transient
    // 200 and T = 2000 from five starting points: c = 2.5 −0.00026…0.00025,
    // c = 3.5 −0.00006…0.00042, c = 5.7 0.0634…0.0786.
    TOrbitDiagramSettings settings;
    settings.Parameter = "c";
    settings.From = 2.5L;
    settings.To = 5.7L;
    settings.Count = 17;
    settings.Transient = 200;
    settings.RecordTime = 50;
    settings.LargestExponent = true;
    settings.ExponentTime = 2000;
    settings.Threads = 1;
    const TOrbitDiagram one = ComputeOrbitDiagram(Rossler(), settings);
    settings.Threads = 2;
    const TOrbitDiagram two = ComputeOrbitDiagram(Rossler(), settings);
    ASSERT_EQ(one.Columns.size(), 17u);
    ASSERT_EQ(two.Columns.size(), 17u);
    for (int k = 0; k < 17; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(one.Columns[k].LargestExponent, two.Columns[k].LargestExponent);  // bit for bit
        EXPECT_EQ(one.Columns[k].Values, two.Columns[k].Values);
        EXPECT_TRUE(std::isfinite(one.Columns[k].LargestExponent));
    }
    struct Case {
        int Index;
        double C, Expected, Tolerance;
    };
    const Case cases[] = {{0, 2.5, 0, 0.001}, {5, 3.5, 0, 0.001}, {16, 5.7, 0.0714, 0.009}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.C);
        const TOrbitColumn& column = one.Columns[static_cast<std::size_t>(c.Index)];
        EXPECT_NEAR(static_cast<double>(column.Parameter), c.C, 1e-15);
        EXPECT_NEAR(static_cast<double>(column.LargestExponent), c.Expected, c.Tolerance);
    }

    // The same number as the spectrum of that value alone.
    TTrajectoryRequest at57 = Rossler();
    at57.Parameters = {{"c", 5.7L}};
    const TAnalysisSystem system = MakeAnalysisSystem(at57);
    TSpectrumSettings spectrum;
    spectrum.Transient = 200;
    spectrum.Time = 2000;
    EXPECT_EQ(ComputeLyapunovSpectrum(system, system.Resolved.InitialPoint, spectrum).Exponents[0],
              one.Columns[16].LargestExponent);

    // Off: not measured.
    settings.LargestExponent = false;
    settings.Count = 2;
    for (const TOrbitColumn& column : ComputeOrbitDiagram(Rossler(), settings).Columns)
        EXPECT_TRUE(std::isnan(column.LargestExponent));
}

TEST(OrbitDiagram, BlowUpsAreMarkedAndTheRestComputed)
{
    // x' = px² − x from x = 1: decays for p < 1, stays for p = 1, blows up for p > 1.
    TTrajectoryRequest request;
    request.Equations = "dx = p*x*x - x; dy = -y; dz = cos(t)";
    request.Parameters = {{"p", 0.5L}};
    request.InitialPoint = TState{1, 1, 1};
    TOrbitDiagramSettings settings;
    settings.Parameter = "p";
    settings.From = 0.5L;
    settings.To = 2;
    settings.Count = 4;
    settings.Transient = 0;
    settings.RecordTime = 20;
    const TOrbitDiagram diagram = ComputeOrbitDiagram(request, settings);
    ASSERT_EQ(diagram.Columns.size(), 4u);
    const bool blewUp[] = {false, false, true, true};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(diagram.Columns[k].BlewUp, blewUp[k]) << k;
        // z = 1 + sin t peaks at t = π/2 + 2πn: three times in 20 time units.
        if (!blewUp[k]) {
            EXPECT_EQ(diagram.Columns[k].Values.size(), 3u);
            for (TNuR v : diagram.Columns[k].Values)
                EXPECT_NEAR(static_cast<double>(v), 2, 1e-9);
        }
    }
}

TEST(OrbitDiagram, BadSettingsAreRefusedByName)
{
    struct Case {
        const char* Name;
        void (*Change)(TOrbitDiagramSettings&);
        const char* Message;
    };
    const Case cases[] = {
        {"unknown parameter", [](TOrbitDiagramSettings& s) { s.Parameter = "r"; }, "has no parameter \"r\"; its parameters: sigma, rho, beta"},
        {"reversed range", [](TOrbitDiagramSettings& s) { s.From = 30; }, "FROM below TO, got 30:29"},
        {"empty range", [](TOrbitDiagramSettings& s) { s.From = 29; }, "FROM below TO"},
        {"not finite", [](TOrbitDiagramSettings& s) { s.To = INFINITY; }, "FROM below TO"},
        {"no values", [](TOrbitDiagramSettings& s) { s.Count = 0; }, "from 2 to 20000, got 0"},
        {"one value", [](TOrbitDiagramSettings& s) { s.Count = 1; }, "from 2 to 20000, got 1"},
        {"too many", [](TOrbitDiagramSettings& s) { s.Count = 20001; }, "got 20001"},
        {"negative transient", [](TOrbitDiagramSettings& s) { s.Transient = -1; }, "the transient: expected a time of 0 or more"},
        {"endless record", [](TOrbitDiagramSettings& s) { s.RecordTime = 1e9L; }, "the record time"},
        {"no exponent time", [](TOrbitDiagramSettings& s) { s.LargestExponent = true; s.ExponentTime = 0; },
         "a time above 0 to measure the largest exponent over, got 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOrbitDiagramSettings settings;
        settings.Parameter = "rho";
        settings.From = 28;
        settings.To = 29;
        c.Change(settings);
        try {
            ComputeOrbitDiagram(TTrajectoryRequest{}, settings);
            ADD_FAILURE() << "accepted";
        } catch (const EAnalysisError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
