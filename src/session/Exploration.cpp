#include "session/Exploration.h"

TTrajectoryRequest TExploration::DefaultTrajectory()
{
    TTrajectoryRequest request;
    request.InitialPoint = TState{1, 1, 1};
    return request;
}

bool SameRequest(const TTrajectoryRequest& a, const TTrajectoryRequest& b)
{
    return a.System == b.System && a.Equations == b.Equations && a.Parameters == b.Parameters &&
           a.InitialPoint == b.InitialPoint && a.Integrator == b.Integrator && a.Step == b.Step &&
           a.Steps == b.Steps && a.Tolerance == b.Tolerance && a.Coloured == b.Coloured &&
           a.FittedSpeedScale == b.FittedSpeedScale &&
           a.SkipInitial == b.SkipInitial && a.Trajectories == b.Trajectories && a.Perturbation == b.Perturbation;
}

namespace {

// The recording's own values; its scene is the exploration's.
bool SameRecordingOutput(TGIFSettings a, TGIFSettings b)
{
    a.Scene = b.Scene = TSceneState{};
    return a == b;
}

}  // namespace

bool SameExploration(const TExploration& a, const TExploration& b)
{
    return SameRequest(a.Trajectory, b.Trajectory) && a.ParameterTexts == b.ParameterTexts && a.Camera == b.Camera &&
           a.Scene == b.Scene && a.AntiAliasing == b.AntiAliasing && a.LargeLabels == b.LargeLabels &&
           a.FittedSpeedScale == b.FittedSpeedScale && SameRecordingOutput(a.Recording, b.Recording) && a.Panels == b.Panels;
}
