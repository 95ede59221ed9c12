#pragma once

// What the window's trajectory is computed from: a simulation request (system,
// parameters, initial point, integrator, step and steps) that always names its
// initial point, plus what the window knows of the system it resolves to.

#include <string>

#include "common/NuTypes.h"
#include "simulation/Trajectory.h"

struct TTrajectoryInputs {
    TTrajectoryRequest Request = DefaultWindowRequest();

    // Lorenz with forward Euler from (1, 1, 1): what the window starts with.
    static TTrajectoryRequest DefaultWindowRequest();

    TState InitialPoint() const { return *Request.InitialPoint; }
    bool SkipInitial() const { return Request.SkipInitial; }
    // The built-in Lorenz system (whatever its parameters, step or integrator).
    bool IsLorenz() const { return Request.Equations.empty() && Request.System == "lorenz"; }
    // The value in use of the parameter called `name` (command-line or shown
    // name); raises ETrajectoryRequestError for a name the system lacks.
    TNuR Parameter(const std::string& name) const;
    // Sets one parameter, keeping the others.
    void SetParameter(const std::string& name, TNuR value);
};

// The request `inputs` make with the colouring asked for.
TTrajectoryRequest WindowRequest(const TTrajectoryInputs& inputs, bool coloured, bool fittedSpeedScale);
// The points of `inputs` (the first trajectory and the nearby ones) with the
// colouring asked for (on the curve's own speeds with fittedSpeedScale);
// raises ETrajectoryRequestError before anything is computed, EWorkCancelled
// when `control` stops it.
TTrajectoryResult ComputeWindowTrajectories(const TTrajectoryInputs& inputs, bool coloured, bool fittedSpeedScale,
                                            const TWorkControl& control = {});
