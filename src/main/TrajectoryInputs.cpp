#include "main/TrajectoryInputs.h"

#include "simulation/LorenzSystem.h"

void ComputeTrajectory(const TTrajectoryInputs& inputs, bool coloured, TNuSet& points)
{
    ComputeLorenzTrajectory(inputs.InitialPoint, &points, coloured, inputs.Sigma, inputs.Rho, inputs.Beta,
                            inputs.SkipInitial);
}
