// ComputeLorenzTrajectory (default trajectory, colouring on) against
//  - a plain loop with the same arithmetic storing x, y, z and colour into one
//    preallocated array (the floor: what the arithmetic alone costs), and
//  - the straightforward vector style: a new heap vector for every derivative,
//    step, state and point, the points kept as a list of heap vectors.
// All three must give bit-identical points; the run stops if they do not.
#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "common/FloatingPoint.h"
#include "common/Vectors.h"
#include "simulation/LorenzSystem.h"

namespace {

constexpr TNuR kSigma = 10, kRho = 28, kBeta = 8.0L / 3;

struct PlainPoint {
    TNuR X, Y, Z, Colour;
};

void PlainLoop(std::vector<PlainPoint>& out)
{
    out.clear();
    TNuR x = 1, y = 1, z = 1, t = 0;
    while (t < Lorenz::kEndTime) {
        const TNuR a = (y - x) * kSigma;
        const TNuR b = (kRho - z) * x - y;
        const TNuR c = x * y - kBeta * z;
        x = x + a * Lorenz::kTimeStep;
        y = y + b * Lorenz::kTimeStep;
        z = z + c * Lorenz::kTimeStep;
        t = t + Lorenz::kTimeStep;
        TNuR squares = 0;
        squares += a * a;
        squares += b * b;
        squares += c * c;
        out.push_back({x, y, z, static_cast<TNuR>(Lorenz::SpeedColour(std::sqrt(squares)))});
    }
}

void VectorStyle(std::vector<std::unique_ptr<TNuRArray>>& out)
{
    out.clear();
    TNuRArray p = MakeVector3(1, 1, 1);
    TNuR t = 0;
    while (t < Lorenz::kEndTime) {
        const TNuRArray d = MakeVector3((p[1] - p[0]) * kSigma, (kRho - p[2]) * p[0] - p[1],
                                        p[0] * p[1] - kBeta * p[2]);
        const TNuRArray s = VectorScale(d, Lorenz::kTimeStep);
        p = VectorAdd(p, s);
        t = t + Lorenz::kTimeStep;
        const TNuR colour = Lorenz::SpeedColour(VectorNorm(d));
        out.push_back(std::make_unique<TNuRArray>(MakeVector4(p[0], p[1], p[2], colour)));
    }
}

bool Same(const TNuSet& set, const std::vector<PlainPoint>& plain, const std::vector<std::unique_ptr<TNuRArray>>& vec)
{
    if (set.Vectors.size() != plain.size() || plain.size() != vec.size())
        return false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto p = set.Vectors[i];
        const std::array<TNuR, 4> q = {plain[i].X, plain[i].Y, plain[i].Z, plain[i].Colour};
        // Compare the 80-bit patterns, so -0 and NaN payloads count too.
        for (int k = 0; k < 4; ++k)
            if (std::memcmp(&p[k], &q[k], 10) != 0 || std::memcmp(&p[k], &(*vec[i])[k], 10) != 0)
                return false;
    }
    return true;
}

}  // namespace

int main()
{
    SetFloatingPointEnvironment();
    TNuSet set;
    std::vector<PlainPoint> plain;
    plain.reserve(Lorenz::kCapacity);
    std::vector<std::unique_ptr<TNuRArray>> vec;

    // Memory of a filled set, as the allocator sees it (small blocks plus mapped large ones).
    const auto heapInUse = [] { const struct mallinfo2 m = mallinfo2(); return m.uordblks + m.hblkhd; };
    const std::size_t before = heapInUse();
    ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &set, true, kSigma, kRho, kBeta, false);
    const std::size_t setBytes = heapInUse() - before;
    PlainLoop(plain);
    VectorStyle(vec);
    if (!Same(set, plain, vec)) {
        std::printf("FAIL: the three ways do not give bit-identical points\n");
        return 1;
    }

    std::vector<Variant> variants = {
        {"ComputeLorenzTrajectory", [&] { ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &set, true, kSigma, kRho, kBeta, false); }, {}},
        {"plain loop, one array", [&] { PlainLoop(plain); }, {}},
        {"heap vector per step", [&] { VectorStyle(vec); }, {}},
    };
    RunInterleaved(variants, 15);

    const double ours = variants[0].Median();
    for (const Variant& v : variants)
        std::printf("%-26s %8.2f ms  %6.2f M points/s\n", v.Name, v.Median() * 1e3, 1e-6 * 100000 / v.Median());
    std::printf("ours / plain loop: %.2fx the time (target at most 1.5x)\n", ours / variants[1].Median());
    std::printf("heap-vector style / ours: %.2fx (how much faster we are)\n", variants[2].Median() / ours);
    std::printf("filled 100 000-point set: %.2f MB on the heap (components alone 6.40 MB; target at most 8 MB)\n",
                setBytes / 1e6);
    return 0;
}
