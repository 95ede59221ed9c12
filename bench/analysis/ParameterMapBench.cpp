// The parameter map's cost against its floors:
//  - one thread against a plain loop doing the same arithmetic for the same
//    cells (the Lorenz map's largest exponent: RK4 in 80 bits on the state
//    and three tangent vectors, Gram–Schmidt every 10 steps), target at most
//    1.5x the time;
//  - two threads against one, target at least 1.8x as fast;
//  - when built with MPI: `mpirun -np 2 vortiq-map --threads 1` against one
//    vortiq-map process with one thread, whole runs (start-up included) of a
//    larger map, target at least 1.8x as fast.
// The machine may be shared: the variants are interleaved and their medians
// compared, and the processor time of one and two threads is reported too.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "analysis/ParameterMap.h"
#include "common/FloatingPoint.h"

namespace {

constexpr int kAcross = 6, kUp = 4;
constexpr TNuR kStep = 0.01L, kTransient = 10, kRecord = 40;
constexpr TNuR kSigma0 = 8, kSigma1 = 12, kRho0 = 20, kRho1 = 40, kBeta = 8.0L / 3;

using TVec = TNuR[3];

void Flow(TNuR sigma, TNuR rho, const TNuR* s, TNuR* d)
{
    d[0] = sigma * (s[1] - s[0]);
    d[1] = (rho - s[2]) * s[0] - s[1];
    d[2] = s[0] * s[1] - kBeta * s[2];
}

// The flow and the variational equations in one: d = f(s), dq[c] = J(s)·q[c].
void Rate(TNuR sigma, TNuR rho, const TNuR* s, const TVec* q, TNuR* d, TVec* dq)
{
    Flow(sigma, rho, s, d);
    const TNuR x = s[0], y = s[1], rz = rho - s[2];
    for (int c = 0; c < 3; ++c) {
        dq[c][0] = sigma * (q[c][1] - q[c][0]);
        dq[c][1] = rz * q[c][0] - q[c][1] - x * q[c][2];
        dq[c][2] = y * q[c][0] + x * q[c][1] - kBeta * q[c][2];
    }
}

// Every cell from (1, 1, 1): the transient (state only), then state and frame
// by RK4, orthonormalised every 10 steps; the largest of the three averages.
double PlainMap()
{
    const long transient = std::lround(static_cast<double>(kTransient / kStep));
    const long record = std::lround(static_cast<double>(kRecord / kStep));
    const TNuR h = kStep, half = h / 2, sixth = h / 6;
    double total = 0;
    for (int j = 0; j < kUp; ++j)
        for (int i = 0; i < kAcross; ++i) {
            const TNuR sigma = kSigma0 + (kSigma1 - kSigma0) * i / (kAcross - 1);
            const TNuR rho = kRho0 + (kRho1 - kRho0) * j / (kUp - 1);
            TNuR s[3] = {1, 1, 1}, k1[3], k2[3], k3[3], k4[3], u[3];
            TVec q[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, l1[3], l2[3], l3[3], l4[3], w[3];
            for (long n = 0; n < transient; ++n) {
                Flow(sigma, rho, s, k1);
                for (int a = 0; a < 3; ++a) u[a] = s[a] + half * k1[a];
                Flow(sigma, rho, u, k2);
                for (int a = 0; a < 3; ++a) u[a] = s[a] + half * k2[a];
                Flow(sigma, rho, u, k3);
                for (int a = 0; a < 3; ++a) u[a] = s[a] + h * k3[a];
                Flow(sigma, rho, u, k4);
                for (int a = 0; a < 3; ++a) s[a] += sixth * (k1[a] + 2 * (k2[a] + k3[a]) + k4[a]);
            }
            TNuR sums[3] = {};
            for (long n = 1; n <= record; ++n) {
                Rate(sigma, rho, s, q, k1, l1);
                for (int a = 0; a < 3; ++a) u[a] = s[a] + half * k1[a];
                for (int c = 0; c < 3; ++c) for (int a = 0; a < 3; ++a) w[c][a] = q[c][a] + half * l1[c][a];
                Rate(sigma, rho, u, w, k2, l2);
                for (int a = 0; a < 3; ++a) u[a] = s[a] + half * k2[a];
                for (int c = 0; c < 3; ++c) for (int a = 0; a < 3; ++a) w[c][a] = q[c][a] + half * l2[c][a];
                Rate(sigma, rho, u, w, k3, l3);
                for (int a = 0; a < 3; ++a) u[a] = s[a] + h * k3[a];
                for (int c = 0; c < 3; ++c) for (int a = 0; a < 3; ++a) w[c][a] = q[c][a] + h * l3[c][a];
                Rate(sigma, rho, u, w, k4, l4);
                for (int a = 0; a < 3; ++a) s[a] += sixth * (k1[a] + 2 * (k2[a] + k3[a]) + k4[a]);
                for (int c = 0; c < 3; ++c)
                    for (int a = 0; a < 3; ++a)
                        q[c][a] += sixth * (l1[c][a] + 2 * (l2[c][a] + l3[c][a]) + l4[c][a]);
                if (n % 10 != 0 && n != record)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    for (int p = 0; p < c; ++p) {
                        const TNuR dot = q[c][0] * q[p][0] + q[c][1] * q[p][1] + q[c][2] * q[p][2];
                        for (int a = 0; a < 3; ++a) q[c][a] -= dot * q[p][a];
                    }
                    const TNuR norm = std::sqrt(q[c][0] * q[c][0] + q[c][1] * q[c][1] + q[c][2] * q[c][2]);
                    for (int a = 0; a < 3; ++a) q[c][a] /= norm;
                    sums[c] += std::log(norm);
                }
            }
            total += static_cast<double>(std::max({sums[0], sums[1], sums[2]}) / kRecord);
        }
    return total;
}

double MapSum(const TTrajectoryRequest& request, const TParameterMapSettings& settings)
{
    TParameterMap map = MakeParameterMap(request, settings);
    ComputeParameterMap(map);
    double total = 0;
    for (double v : map.Values)
        total += v;
    return total;
}

int RunCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main()
{
    SetFloatingPointEnvironment();
    TTrajectoryRequest request;
    request.Step = kStep;
    TParameterMapSettings settings;
    settings.Across = {"sigma", kSigma0, kSigma1, kAcross};
    settings.Up = {"rho", kRho0, kRho1, kUp};
    settings.Transient = kTransient;
    settings.RecordTime = kRecord;
    settings.Threads = 1;
    TParameterMapSettings two = settings;
    two.Threads = 2;

    double plain = 0, one = 0, both = 0;
    std::clock_t oneCpu = 0, twoCpu = 0;
    std::vector<Variant> variants = {
        {"plain loop, same sums", [&] { plain = PlainMap(); }, {}},
        {"parameter map, 1 thread", [&] { AddProcessorTime(oneCpu, [&] { one = MapSum(request, settings); }); }, {}},
        {"parameter map, 2 threads", [&] { AddProcessorTime(twoCpu, [&] { both = MapSum(request, two); }); }, {}},
    };
    RunInterleaved(variants, 5);
    if (one != both) {
        std::printf("FAIL: 1 and 2 threads give different maps (sums %.17g and %.17g)\n", one, both);
        return 1;
    }
    const double cells = kAcross * kUp;
    for (const Variant& v : variants)
        std::printf("%-26s %8.2f ms  %8.3f ms per cell\n", v.Name, v.Median() * 1e3, v.Median() / cells * 1e3);
    std::printf("sum of the largest exponents: plain loop %.6f, parameter map %.6f\n", plain, one);
    std::printf("parameter map (1 thread) / plain loop: %.2fx the time per cell (target at most 1.5x)\n",
                variants[1].Median() / variants[0].Median());
    std::printf("2 threads against 1: %.2fx as fast (target at least 1.8x)\n", variants[1].Median() / variants[2].Median());
    std::printf("processor time, 2 threads against 1: %.2fx (1x: no work added by splitting)\n",
                static_cast<double>(twoCpu) / static_cast<double>(oneCpu));

#if defined(VORTIQ_MAP_EXECUTABLE) && defined(VORTIQ_MPIEXEC)
    // Whole runs of a larger map: one process against two ranks, one thread each.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vortiq-map-bench";
    std::filesystem::create_directories(dir);
    const std::string env = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" + (dir / "config").string() +
                            "' OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ";
    const std::string options = " --step 0.01 --map sigma=8:12:16 --map rho=20:40:32 --transient 10 --record-time 300 "
                                "--threads 1 ";
    int failures = 0;
    std::vector<Variant> runs = {
        {"vortiq-map, 1 process", [&] {
             failures += RunCommand(env + "'" VORTIQ_MAP_EXECUTABLE "'" + options + "--save-data one.csv") != 0;
         }, {}},
        {"mpirun -np 2 vortiq-map", [&] {
             failures += RunCommand(env + "'" VORTIQ_MPIEXEC "' -np 2 --oversubscribe '" VORTIQ_MAP_EXECUTABLE "'" +
                                    options + "--save-data two.csv") != 0;
         }, {}},
        // Open MPI pins each rank to a core by default; on a machine shared
        // with other work the pinned ranks cannot move away from it.
        {"same, --bind-to none", [&] {
             failures += RunCommand(env + "'" VORTIQ_MPIEXEC "' -np 2 --oversubscribe --bind-to none '"
                                    VORTIQ_MAP_EXECUTABLE "'" + options + "--save-data unbound.csv") != 0;
         }, {}},
    };
    RunInterleaved(runs, 5);
    const bool same = std::filesystem::exists(dir / "one.csv") &&
                      std::system(("cmp -s '" + (dir / "one.csv").string() + "' '" + (dir / "two.csv").string() + "'").c_str()) == 0 &&
                      std::system(("cmp -s '" + (dir / "one.csv").string() + "' '" + (dir / "unbound.csv").string() + "'").c_str()) == 0;
    std::filesystem::remove_all(dir);
    if (failures > 0 || !same) {
        std::printf("FAIL: %d runs failed; outputs %s\n", failures, same ? "identical" : "differ");
        return 1;
    }
    for (const Variant& v : runs)
        std::printf("%-26s %8.2f s (512 cells, start-up included)\n", v.Name, v.Median());
    std::printf("mpirun -np 2 (1 thread each) against 1 process: %.2fx as fast (target at least 1.8x)\n",
                runs[0].Median() / runs[1].Median());
    std::printf("mpirun -np 2 --bind-to none against 1 process: %.2fx as fast\n", runs[0].Median() / runs[2].Median());
#else
    std::printf("vortiq-map not built (no MPI found): the mpirun ratio is not measured\n");
#endif
    return 0;
}
