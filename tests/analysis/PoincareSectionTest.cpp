// Crossings of a plane: on the plane, in the asked direction, and where a
// fifty times finer integration finds them (a stored grid point would be off
// by up to half a step, 10⁻³ in time).

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "analysis/PoincareSection.h"

namespace {

TEST(PoincareSection, PlanesAreReadFromText)
{
    struct Case {
        const char* Text;
        TState Normal;
        TNuR Offset;
    };
    const Case good[] = {
        {"z=27", {0, 0, 1}, 27},
        {" x = -3.5 ", {1, 0, 0}, -3.5L},
        {"y=+8/3", {0, 1, 0}, 8.0L / 3},
        {"1,0,-1,0", {1, 0, -1}, 0},
        {"0.5, 2, 0, 1e1", {0.5L, 2, 0}, 10},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.Text);
        const TPlane plane = ParsePlane(c.Text);
        EXPECT_EQ(plane.Normal, c.Normal);
        EXPECT_EQ(plane.Offset, c.Offset);
    }
    for (const char* bad : {"", "z", "w=1", "z=", "z=abc", "xy=1", "1,2,3", "1,2,3,4,5", "0,0,0,1", "1,,2,3",
                            "z=1/0", "z=nan"}) {
        SCOPED_TRACE(bad);
        try {
            ParsePlane(bad);
            ADD_FAILURE() << "accepted";
        } catch (const EAnalysisError& e) {
            EXPECT_NE(std::string(e.what()).find("x=VALUE"), std::string::npos) << e.what();
        }
    }
}

// The crossings of a fifty times finer RK4 integration, each between the two
// fine grid points around it by linear interpolation (error ~ (h/50)²).
std::vector<TCrossing> FineCrossings(const TAnalysisSystem& system, const TPlane& plane, TNuR step, TNuR time)
{
    const TNuR fine = step / 50;
    TIntegration walk(*system.Resolved.Function, {TIntegrator::RungeKutta4, fine, 0}, system.Resolved.InitialPoint);
    std::vector<TCrossing> crossings;
    TState previous = walk.State();
    const auto steps = static_cast<long>(std::lround(static_cast<double>(time / fine)));
    for (long k = 0; k < steps; ++k) {
        walk.Next();
        const TNuR g0 = PlaneValue(plane, previous), g1 = PlaneValue(plane, walk.State());
        if (g0 < 0 && g1 >= 0) {
            const TNuR w = g0 / (g0 - g1);
            TCrossing c;
            c.Time = walk.Time() - fine + w * fine;
            for (int i = 0; i < 3; ++i)
                c.Point[i] = previous[i] + w * (walk.State()[i] - previous[i]);
            crossings.push_back(c);
        }
        previous = walk.State();
    }
    return crossings;
}

TEST(PoincareSection, CrossingsLieOnThePlaneWhereAFineIntegrationFindsThem)
{
    for (TIntegrator method : {TIntegrator::RungeKutta4, TIntegrator::DormandPrince54}) {
        SCOPED_TRACE(IntegratorName(method));
        TTrajectoryRequest request;
        request.Integrator = method;
        request.Step = 0.002L;
        request.Tolerance = 1e-12L;
        const TAnalysisSystem lorenz = MakeAnalysisSystem(request);
        TSectionSettings settings;
        settings.Plane = ParsePlane("0.2,0,1,25");  // 0.2·x + z = 25, tilted through the spirals
        settings.Direction = TCrossingDirection::Up;
        settings.Time = 8;
        const TSectionResult r = ComputeSection(lorenz, lorenz.Resolved.InitialPoint, settings);
        ASSERT_EQ(r.End, TWalkEnd::Done);
        const std::vector<TCrossing> reference = FineCrossings(lorenz, settings.Plane, 0.002L, 8);
        ASSERT_GE(reference.size(), 5u);
        ASSERT_EQ(r.Crossings.size(), reference.size());
        for (std::size_t k = 0; k < reference.size(); ++k) {
            SCOPED_TRACE("crossing " + std::to_string(k));
            const TCrossing& c = r.Crossings[k];
            const TNuR scale = 25 + std::fabs(c.Point[0]) + std::fabs(c.Point[1]) + std::fabs(c.Point[2]);
            EXPECT_LE(std::fabs(PlaneValue(settings.Plane, c.Point)), 1e-9L * scale);
            EXPECT_NEAR(static_cast<double>(c.Time), static_cast<double>(reference[k].Time), 1e-7);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(static_cast<double>(c.Point[i]), static_cast<double>(reference[k].Point[i]), 1e-5);
        }
    }
}

TEST(PoincareSection, DirectionsChooseTheCrossings)
{
    const TAnalysisSystem lorenz = MakeAnalysisSystem(TTrajectoryRequest{});
    TSectionSettings settings;
    settings.Plane = ParsePlane("z=27");
    settings.Transient = 1;
    settings.Time = 10;
    const auto crossings = [&](TCrossingDirection d) {
        settings.Direction = d;
        return ComputeSection(lorenz, lorenz.Resolved.InitialPoint, settings).Crossings;
    };
    const std::vector<TCrossing> up = crossings(TCrossingDirection::Up), down = crossings(TCrossingDirection::Down),
                                 both = crossings(TCrossingDirection::Both);
    ASSERT_GE(up.size(), 5u);
    EXPECT_EQ(up.size() + down.size(), both.size());
    // dz/dt = xy − βz at each crossing has the direction's sign, and Both alternates.
    const auto rising = [](const TCrossing& c) { return c.Point[0] * c.Point[1] - 8.0L / 3 * c.Point[2] > 0; };
    for (const TCrossing& c : up)
        EXPECT_TRUE(rising(c));
    for (const TCrossing& c : down)
        EXPECT_FALSE(rising(c));
    for (std::size_t k = 0; k < both.size(); ++k) {
        EXPECT_EQ(rising(both[k]), rising(both[0]) == (k % 2 == 0)) << k;
        EXPECT_GE(both[k].Time, 1);
        if (k > 0) {
            EXPECT_GT(both[k].Time, both[k - 1].Time);
        }
    }

    // Progress, told now and then, rises through the run and changes nothing.
    std::vector<double> told;
    settings.Direction = TCrossingDirection::Up;
    const TSectionResult watched = ComputeSection(lorenz, lorenz.Resolved.InitialPoint, settings, nullptr,
                                                  [&told](double done) { told.push_back(done); });
    ASSERT_GE(told.size(), 2u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GT(told.front(), 0);
    EXPECT_LE(told.back(), 1);
    ASSERT_EQ(watched.Crossings.size(), up.size());
    EXPECT_EQ(watched.Crossings.back().Time, up.back().Time);

    settings.Plane = ParsePlane("z=1000");
    const TSectionResult none = ComputeSection(lorenz, lorenz.Resolved.InitialPoint, settings);
    EXPECT_EQ(none.End, TWalkEnd::Done);
    EXPECT_TRUE(none.Crossings.empty());
    settings.Time = -1;
    EXPECT_THROW(ComputeSection(lorenz, lorenz.Resolved.InitialPoint, settings), EAnalysisError);
}

}  // namespace
