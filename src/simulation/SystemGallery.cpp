#include "simulation/SystemGallery.h"

#include <cassert>
#include <cmath>

#include "simulation/IntegrationLoop.h"

// Each system's equations below are written as in the cited source; every
// derivative is evaluated in 80-bit arithmetic. p holds the parameters in the
// descriptor's order.

namespace {

// E. N. Lorenz, "Deterministic Nonperiodic Flow", Journal of the Atmospheric
// Sciences 20 (1963) 130–141. The operation order is that of
// ComputeLorenzTrajectory, so an Euler run gives the same bits.
struct LorenzEquations {
    static void Apply(const TNuR* p, const TState& s, TState& d)
    {
        const TNuR x = s[0], y = s[1], z = s[2];
        d[0] = (y - x) * p[0];
        d[1] = (p[1] - z) * x - y;
        d[2] = x * y - p[2] * z;
    }
};

// O. E. Rössler, "An equation for continuous chaos", Physics Letters A 57
// (1976) 397–398.
struct RosslerEquations {
    static void Apply(const TNuR* p, const TState& s, TState& d)
    {
        const TNuR x = s[0], y = s[1], z = s[2];
        d[0] = -y - z;
        d[1] = x + p[0] * y;
        d[2] = p[1] + z * (x - p[2]);
    }
};

// G. Chen, T. Ueta, "Yet another chaotic attractor", International Journal of
// Bifurcation and Chaos 9 (1999) 1465–1466.
struct ChenEquations {
    static void Apply(const TNuR* p, const TState& s, TState& d)
    {
        const TNuR x = s[0], y = s[1], z = s[2];
        d[0] = p[0] * (y - x);
        d[1] = (p[2] - p[0]) * x - x * z + p[2] * y;
        d[2] = x * y - p[1] * z;
    }
};

// J. Lü, G. Chen, "A new chaotic attractor coined", International Journal of
// Bifurcation and Chaos 12 (2002) 659–661.
struct LuEquations {
    static void Apply(const TNuR* p, const TState& s, TState& d)
    {
        const TNuR x = s[0], y = s[1], z = s[2];
        d[0] = p[0] * (y - x);
        d[1] = -x * z + p[2] * y;
        d[2] = x * y - p[1] * z;
    }
};

// R. Thomas, "Deterministic chaos seen in terms of feedback circuits:
// analysis, synthesis, 'labyrinth chaos'", International Journal of
// Bifurcation and Chaos 9 (1999) 1889–1905.
struct ThomasEquations {
    static void Apply(const TNuR* p, const TState& s, TState& d)
    {
        const TNuR x = s[0], y = s[1], z = s[2];
        d[0] = std::sin(y) - p[0] * x;
        d[1] = std::sin(z) - p[0] * y;
        d[2] = std::sin(x) - p[0] * z;
    }
};

// The torus-type flow studied by W. F. Langford ("Numerical studies of torus
// bifurcations", International Series of Numerical Mathematics 70 (1984)
// 285–295) and widely known under Aizawa's name. Published forms differ in
// which parameter multiplies which term; we use the common six-parameter form
//   dx = (z − b)x − dy,  dy = dx + (z − b)y,
//   dz = c + az − z³/3 − (x² + y²)(1 + ez) + fzx³.
struct AizawaEquations {
    static void Apply(const TNuR* p, const TState& s, TState& d)
    {
        const TNuR x = s[0], y = s[1], z = s[2];
        const TNuR a = p[0], b = p[1], c = p[2], dd = p[3], e = p[4], f = p[5];
        d[0] = (z - b) * x - dd * y;
        d[1] = dd * x + (z - b) * y;
        d[2] = c + a * z - z * z * z / 3 - (x * x + y * y) * (1 + e * z) + f * z * x * x * x;
    }
};

// The cyclically symmetric flow attributed to A. D. Halvorsen in J. C. Sprott,
// "Elegant Chaos: Algebraically Simple Chaotic Flows", World Scientific
// (2010); the sign convention there: dx = −ax − 4y − 4z − y² and cyclically.
struct HalvorsenEquations {
    static void Apply(const TNuR* p, const TState& s, TState& d)
    {
        const TNuR x = s[0], y = s[1], z = s[2], a = p[0];
        d[0] = -a * x - 4 * y - 4 * z - y * y;
        d[1] = -a * y - 4 * z - 4 * x - z * z;
        d[2] = -a * z - 4 * x - 4 * y - x * x;
    }
};

// S. Dadras, H. R. Momeni, "A novel three-dimensional autonomous chaotic
// system generating two, three and four-scroll attractors", Physics Letters A
// 373 (2009) 3637–3642, in the form dx = y − ax + byz, dy = cy − xz + z,
// dz = dxy − ez.
struct DadrasEquations {
    static void Apply(const TNuR* p, const TState& s, TState& d)
    {
        const TNuR x = s[0], y = s[1], z = s[2];
        d[0] = y - p[0] * x + p[1] * y * z;
        d[1] = p[2] * y - x * z + z;
        d[2] = p[3] * x * y - p[4] * z;
    }
};

// M. I. Rabinovich, A. L. Fabrikant, "Stochastic self-modulation of waves in
// nonequilibrium media", Soviet Physics JETP 50 (1979) 311–317, in the form
// most often integrated: dx = y(z − 1 + x²) + γx, dy = x(3z + 1 − x²) + γy,
// dz = −2z(α + xy).
struct RabinovichFabrikantEquations {
    static void Apply(const TNuR* p, const TState& s, TState& d)
    {
        const TNuR x = s[0], y = s[1], z = s[2], alpha = p[0], gamma = p[1];
        d[0] = y * (z - 1 + x * x) + gamma * x;
        d[1] = x * (3 * z + 1 - x * x) + gamma * y;
        d[2] = -2 * z * (alpha + x * y);
    }
};

template <typename Equations>
class TBuiltInSystem final : public TDynamicalSystem {
public:
    explicit TBuiltInSystem(std::vector<TNuR> values) : m_values(std::move(values)) {}
    void Derivative(TNuR, const TState& state, TState& derivative) const override
    {
        Equations::Apply(m_values.data(), state, derivative);
    }
    void Advance(TIntegrationState& walk, TGridStep* steps, std::size_t count) const override
    {
        const TNuR* p = m_values.data();
        AdvanceIntegration([p](TNuR, const TState& s, TState& d) { Equations::Apply(p, s, d); }, walk, steps, count);
    }

private:
    std::vector<TNuR> m_values;
};

using TMake = std::unique_ptr<TDynamicalSystem> (*)(std::vector<TNuR>);

template <typename Equations>
std::unique_ptr<TDynamicalSystem> Make(std::vector<TNuR> values)
{
    return std::make_unique<TBuiltInSystem<Equations>>(std::move(values));
}

struct TGalleryEntry {
    TSystemDescriptor Descriptor;
    TMake MakeSystem;
};

// Lorenz keeps forward Euler at 0.001, the original program's trajectory. At
// their steps, Euler runs of the other systems settle into other dynamics
// (Lü on a near-periodic loop, Rössler's exponent near 0): they are drawn
// with RK4 at the same steps, where their largest Lyapunov exponents agree
// with the published ones. Each box encloses, with a margin, what 100 000
// steps of the system's own integrator from the classic initial point visit
// after the initial region.
const std::vector<TGalleryEntry>& Gallery()
{
    constexpr TIntegrator euler = TIntegrator::Euler, rk4 = TIntegrator::RungeKutta4;
    static const std::vector<TGalleryEntry> gallery = {
        {{"lorenz", "Lorenz", "dx/dt = σ(y − x)\ndy/dt = x(ρ − z) − y\ndz/dt = xy − βz",
          {"σ*(y - x)", "x*(ρ - z) - y", "x*y - β*z"},
          {{"sigma", "σ", 10}, {"rho", "ρ", 28}, {"beta", "β", 8.0L / 3.0L}},
          {1, 1, 1}, euler, 0.001L, {-50, 50, -50, 50, 0, 50}, TSpeedScale::Fixed, TSystemKind::Lorenz},
         Make<LorenzEquations>},
        {{"rossler", "Rössler", "dx/dt = −y − z\ndy/dt = x + ay\ndz/dt = b + z(x − c)",
          {"-y - z", "x + a*y", "b + z*(x - c)"},
          {{"a", "a", 0.2L}, {"b", "b", 0.2L}, {"c", "c", 5.7L}},
          {1, 1, 1}, rk4, 0.01L, {-15, 15, -15, 15, 0, 30}},
         Make<RosslerEquations>},
        {{"chen", "Chen", "dx/dt = a(y − x)\ndy/dt = (c − a)x − xz + cy\ndz/dt = xy − bz",
          {"a*(y - x)", "(c - a)*x - x*z + c*y", "x*y - b*z"},
          {{"a", "a", 35}, {"b", "b", 3}, {"c", "c", 28}},
          {-10, 0, 37}, rk4, 0.001L, {-35, 35, -35, 35, 0, 55}},
         Make<ChenEquations>},
        {{"lu", "Lü", "dx/dt = a(y − x)\ndy/dt = −xz + cy\ndz/dt = xy − bz",
          {"a*(y - x)", "-x*z + c*y", "x*y - b*z"},
          {{"a", "a", 36}, {"b", "b", 3}, {"c", "c", 20}},
          {1, 1, 1}, rk4, 0.001L, {-30, 30, -30, 30, 0, 45}},
         Make<LuEquations>},
        // b = 0.208186 is where the period doubling ends and chaos just begins
        // (an exponent of 0.0005…0.011 measured); b = 0.18 lies inside the chaotic range.
        {{"thomas", "Thomas", "dx/dt = sin y − bx\ndy/dt = sin z − by\ndz/dt = sin x − bz",
          {"sin(y) - b*x", "sin(z) - b*y", "sin(x) - b*z"},
          {{"b", "b", 0.18L}},
          {0.1L, 0, 0}, rk4, 0.01L, {-5, 5, -5, 5, -5, 5}},
         Make<ThomasEquations>},
        {{"aizawa", "Aizawa",
          "dx/dt = (z − b)x − dy\ndy/dt = dx + (z − b)y\ndz/dt = c + az − z³/3 − (x² + y²)(1 + ez) + fzx³",
          {"(z - b)*x - d*y", "d*x + (z - b)*y", "c + a*z - z*z*z/3 - (x*x + y*y)*(1 + e*z) + f*z*x*x*x"},
          {{"a", "a", 0.95L}, {"b", "b", 0.7L}, {"c", "c", 0.6L}, {"d", "d", 3.5L}, {"e", "e", 0.25L},
           {"f", "f", 0.1L}},
          {0.1L, 0, 0}, rk4, 0.01L, {-2, 2, -2, 2, -1, 2}},
         Make<AizawaEquations>},
        // a = 1.27 as in Sprott's book; at a = 1.89 the flow settles on a closed loop.
        {{"halvorsen", "Halvorsen",
          "dx/dt = −ax − 4y − 4z − y²\ndy/dt = −ay − 4z − 4x − z²\ndz/dt = −az − 4x − 4y − x²",
          {"-a*x - 4*y - 4*z - y*y", "-a*y - 4*z - 4*x - z*z", "-a*z - 4*x - 4*y - x*x"},
          {{"a", "a", 1.27L}},
          {-1.48L, -1.51L, 2.04L}, rk4, 0.005L, {-15, 10, -15, 10, -15, 10}},
         Make<HalvorsenEquations>},
        {{"dadras", "Dadras", "dx/dt = y − ax + byz\ndy/dt = cy − xz + z\ndz/dt = dxy − ez",
          {"y - a*x + b*y*z", "c*y - x*z + z", "d*x*y - e*z"},
          {{"a", "a", 3}, {"b", "b", 2.7L}, {"c", "c", 1.7L}, {"d", "d", 2}, {"e", "e", 9}},
          {1, 1, 0}, rk4, 0.005L, {-20, 20, -15, 15, -15, 15}},
         Make<DadrasEquations>},
        // α = 1.1, γ = 0.87 after M.-F. Danca, G. Chen, "Bifurcation and chaos in
        // a complex model of dissipative medium", International Journal of
        // Bifurcation and Chaos 14 (2004) 3409–3447; at the often copied α = 0.14,
        // γ = 0.1 the exponent we measure is 0.000…0.05, hardly chaotic. Points a
        // few hundredths from the initial one may run off to infinity.
        {{"rabinovich-fabrikant", "Rabinovich–Fabrikant",
          "dx/dt = y(z − 1 + x²) + γx\ndy/dt = x(3z + 1 − x²) + γy\ndz/dt = −2z(α + xy)",
          {"y*(z - 1 + x*x) + γ*x", "x*(3*z + 1 - x*x) + γ*y", "-2*z*(α + x*y)"},
          {{"alpha", "α", 1.1L}, {"gamma", "γ", 0.87L}},
          {-1, 0, 0.5L}, rk4, 0.002L, {-3, 3, -3, 3, 0, 2}},
         Make<RabinovichFabrikantEquations>},
    };
    return gallery;
}

}  // namespace

const std::vector<TSystemDescriptor>& BuiltInSystems()
{
    static const std::vector<TSystemDescriptor> systems = [] {
        std::vector<TSystemDescriptor> list;
        for (const TGalleryEntry& entry : Gallery())
            list.push_back(entry.Descriptor);
        return list;
    }();
    return systems;
}

const TSystemDescriptor* FindBuiltInSystem(std::string_view name)
{
    for (const TSystemDescriptor& system : BuiltInSystems())
        if (system.Name == name)
            return &system;
    return nullptr;
}

std::unique_ptr<TDynamicalSystem> MakeBuiltInSystem(const TSystemDescriptor& system, const std::vector<TNuR>& values)
{
    assert(values.size() == system.Parameters.size());
    for (const TGalleryEntry& entry : Gallery())
        if (entry.Descriptor.Name == system.Name)
            return entry.MakeSystem(values);
    assert(!"not a built-in system");
    return nullptr;
}
