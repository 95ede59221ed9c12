// The general trajectory path against the floors it is measured by:
//  - RK4, 1 000 000 Lorenz steps through ComputeTrajectories against a plain
//    loop with the same arithmetic storing (x, y, z, colour) into one
//    preallocated array; the points must be bit-identical;
//  - Lorenz typed as equations (muparser) against the built-in Lorenz, both
//    RK4, 100 000 steps.
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "BenchTiming.h"
#include "common/FloatingPoint.h"
#include "simulation/LorenzSystem.h"
#include "simulation/Trajectory.h"

namespace {

constexpr TNuR kSigma = 10, kRho = 28, kBeta = 8.0L / 3;
constexpr TNuR kStep = 0.001L;
constexpr int kSteps = 1'000'000;

struct PlainPoint {
    TNuR X, Y, Z, Colour;
};

// The parameters are run-time values here as in the program, not constants
// the compiler could fold into narrower loads.
TNuR g_parameters[3] = {kSigma, kRho, kBeta};

void Lorenz(const TNuR* p, const TNuR* s, TNuR* d)
{
    d[0] = (s[1] - s[0]) * p[0];
    d[1] = (p[1] - s[2]) * s[0] - s[1];
    d[2] = s[0] * s[1] - p[2] * s[2];
}

// Like the trajectory path, each run fills a new array.
void PlainRungeKutta(std::vector<PlainPoint>& result)
{
    std::vector<PlainPoint> out;
    out.reserve(kSteps);
    TNuR s[3] = {1, 1, 1};
    const TNuR* p = g_parameters;
    const TNuR half = kStep / 2, sixth = kStep / 6;
    for (int n = 0; n < kSteps; ++n) {
        TNuR k1[3], k2[3], k3[3], k4[3], u[3];
        Lorenz(p, s, k1);
        for (int i = 0; i < 3; ++i)
            u[i] = s[i] + half * k1[i];
        Lorenz(p, u, k2);
        for (int i = 0; i < 3; ++i)
            u[i] = s[i] + half * k2[i];
        Lorenz(p, u, k3);
        for (int i = 0; i < 3; ++i)
            u[i] = s[i] + kStep * k3[i];
        Lorenz(p, u, k4);
        for (int i = 0; i < 3; ++i)
            s[i] = s[i] + sixth * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
        out.push_back({s[0], s[1], s[2], static_cast<TNuR>(Lorenz::kPlainColour)});
    }
    result = std::move(out);
}

bool Same(const TNuSet& set, const std::vector<PlainPoint>& plain)
{
    if (set.Vectors.size() != plain.size())
        return false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto p = set.Vectors[i];
        const std::array<TNuR, 4> q = {plain[i].X, plain[i].Y, plain[i].Z, plain[i].Colour};
        for (int k = 0; k < 4; ++k)
            if (std::memcmp(&p[k], &q[k], 10) != 0)
                return false;
    }
    return true;
}

}  // namespace

int main()
{
    SetFloatingPointEnvironment();
    TTrajectoryRequest rk4;
    rk4.Integrator = TIntegrator::RungeKutta4;
    rk4.Step = kStep;
    rk4.Steps = kSteps;
    std::vector<PlainPoint> plain;
    TTrajectoryResult result = ComputeTrajectories(rk4);
    PlainRungeKutta(plain);
    if (!Same(result.Trajectories[0].Points, plain)) {
        std::printf("FAIL: RK4 and the plain loop do not give bit-identical points\n");
        return 1;
    }
    const double bytesPerPoint =
        static_cast<double>(result.Trajectories[0].Points.Vectors.AllocatedBytes()) / kSteps;

    TTrajectoryRequest builtIn = rk4;
    builtIn.Steps = 100'000;
    TTrajectoryRequest typed = builtIn;
    typed.Equations = "dx = sigma*(y - x); dy = x*(rho - z) - y; dz = x*y - beta*z";
    typed.Parameters = {{"sigma", kSigma}, {"rho", kRho}, {"beta", kBeta}};
    typed.InitialPoint = TState{1, 1, 1};

    std::vector<Variant> variants = {
        {"RK4, 1 000 000 steps", [&] { result = ComputeTrajectories(rk4); }, {}},
        {"plain loop, same sums", [&] { PlainRungeKutta(plain); }, {}},
        {"built-in, 100 000 steps", [&] { result = ComputeTrajectories(builtIn); }, {}},
        {"typed (muparser)", [&] { result = ComputeTrajectories(typed); }, {}},
    };
    RunInterleaved(variants, 7);
    for (const Variant& v : variants)
        std::printf("%-26s %8.2f ms\n", v.Name, v.Median() * 1e3);
    std::printf("RK4 / plain loop: %.2fx the time (target at most 1.5x)\n", variants[0].Median() / variants[1].Median());
    std::printf("typed / built-in system: %.2fx the time (target at most 10x)\n",
                variants[3].Median() / variants[2].Median());
    std::printf("point set: %.1f bytes per point (target at most 70)\n", bytesPerPoint);
    return 0;
}
