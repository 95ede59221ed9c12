#include "simulation/Integrators.h"

#include "simulation/IntegrationLoop.h"

const char* IntegratorName(TIntegrator integrator)
{
    switch (integrator) {
    case TIntegrator::Euler: return "euler";
    case TIntegrator::RungeKutta4: return "rk4";
    case TIntegrator::DormandPrince54: return "dopri5";
    }
    return "";
}

std::optional<TIntegrator> FindIntegrator(std::string_view name)
{
    for (TIntegrator i : {TIntegrator::Euler, TIntegrator::RungeKutta4, TIntegrator::DormandPrince54})
        if (name == IntegratorName(i))
            return i;
    return std::nullopt;
}

void TDynamicalSystem::Advance(TIntegrationState& walk, TGridStep* steps, std::size_t count) const
{
    AdvanceIntegration([this](TNuR t, const TState& s, TState& d) { Derivative(t, s, d); }, walk, steps, count);
}

TIntegration::TIntegration(const TDynamicalSystem& f, const TIntegrationSettings& settings, const TState& start,
                           TNuR startTime)
    : m_f(f)
{
    m_walk.Settings = settings;
    m_walk.Time = startTime;
    Restart(start);
}

void TIntegration::Restart(const TState& state)
{
    m_walk.State = state;
    if (m_walk.Settings.Method == TIntegrator::DormandPrince54) {
        m_walk.Tau0 = m_walk.Tau1 = m_walk.Time;
        m_walk.Y1 = state;
        m_f.Derivative(m_walk.Time, state, m_walk.K1);
        m_walk.InternalStep = m_walk.Settings.Step;
    }
}

void TIntegration::Next()
{
    TGridStep step;
    Advance(&step, 1);
    m_stepDerivative = step.StartDerivative;
}
