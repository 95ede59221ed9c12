#pragma once

// A three-dimensional autonomous or time-dependent flow dx/dt = f(t, x) and
// the description the program shows and lists for it.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/NuTypes.h"
#include "simulation/IntegratorMethod.h"

using TState = std::array<TNuR, 3>;

struct TIntegrationState;
struct TGridStep;

// The right-hand side f of a system with its parameter values bound.
class TDynamicalSystem {
public:
    virtual ~TDynamicalSystem() = default;
    virtual void Derivative(TNuR t, const TState& state, TState& derivative) const = 0;
    // Takes `count` grid steps of the integration, filling steps[0…count).
    // The built-in systems override this with the stepping loop instantiated
    // for their own equations, so that f is inlined into it rather than called
    // through Derivative four times a step; the results are the same bits.
    virtual void Advance(TIntegrationState& walk, TGridStep* steps, std::size_t count) const;
};

struct TSystemParameter {
    std::string Name;         // as typed on the command line: "sigma"
    std::string DisplayName;  // as shown: "σ"
    TNuR Value = 0;           // the classic value
};

// The region the attractor fills, for the view box and the axes.
struct TAttractorBox {
    TNuR XMin = -10, XMax = 10;
    TNuR YMin = -10, YMax = 10;
    TNuR ZMin = -10, ZMax = 10;
};

// How colouring by speed maps speeds to hues.
enum class TSpeedScale {
    Fixed,       // the Lorenz scale: hue 240 at rest falling to 0 at speed 500
    Trajectory,  // hue 240 at the trajectory's lowest speed, 0 at its highest
};

// What a system is, where the program treats them differently (Lorenz keeps
// the original program's framing; typed equations have no box of their own).
enum class TSystemKind { Lorenz, Gallery, Typed };

struct TSystemDescriptor {
    std::string Name;         // command-line name: "lorenz"
    std::string DisplayName;  // "Lorenz"
    std::string Equations;    // the equations as text, one per line
    // The right-hand sides as typed equations take them (parameters by their
    // shown names), so that the user can start editing from this system.
    std::array<std::string, 3> TypedEquations;
    std::vector<TSystemParameter> Parameters;
    TState InitialPoint{};
    // The method and step the trajectory is drawn with unless the user picks
    // others: ones that follow the flow closely enough to show its attractor.
    TIntegrator Integrator = TIntegrator::RungeKutta4;
    TNuR Step = 0.001L;
    TAttractorBox Box;
    TSpeedScale SpeedScale = TSpeedScale::Trajectory;
    TSystemKind Kind = TSystemKind::Gallery;
};
