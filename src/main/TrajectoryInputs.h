#pragma once

// What the trajectory is computed from: the system's parameters, the point it
// starts at and whether the run-in is skipped. The main window holds one and
// recomputes its point set from it with one call.

#include "common/NuTypes.h"
#include "common/Vectors.h"

struct TTrajectoryInputs {
    TNuR Sigma = 10;
    TNuR Rho = 28;
    TNuR Beta = 8.0L / 3.0L;
    TNuRArray InitialPoint = MakeVector3(1, 1, 1);
    bool SkipInitial = false;
};

// Replaces `points` with the trajectory of `inputs`, coloured by speed when
// `coloured`, else white.
void ComputeTrajectory(const TTrajectoryInputs& inputs, bool coloured, TNuSet& points);
