/*
 * Builds the default trajectory request and compares explorations field by field the way the file
 * format sees them; the recording and map comparisons skip what a file does not hold.
 */
#include "session/Exploration.h"

TTrajectoryRequest TExploration::DefaultTrajectory()
{
    TTrajectoryRequest request;
    // Only the initial point is set; every other field keeps TTrajectoryRequest's own default.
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
    // Only the by-value copies are changed, never the callers' settings. Blanking both scenes
    // leaves every other recording field to the defaulted comparison.
    a.Scene = b.Scene = TSceneState{};
    return a == b;
}

bool SameAxis(const TMapAxis& a, const TMapAxis& b)
{
    return a.Parameter == b.Parameter && a.From == b.From && a.To == b.To && a.Count == b.Count;
}

}  // namespace

bool SameMap(const std::optional<TExplorationMap>& a, const std::optional<TExplorationMap>& b)
{
    // Both absent compare equal and one absent unequal. The settings' thread count and neighbour
    // continuation are not compared.
    if (!a || !b)
        return !a && !b;
    const TParameterMapSettings& s = a->Settings;
    const TParameterMapSettings& t = b->Settings;
    return a->Open == b->Open && SameAxis(s.Across, t.Across) && SameAxis(s.Up, t.Up) && s.Measure == t.Measure &&
           s.Coordinate == t.Coordinate && s.Transient == t.Transient && s.RecordTime == t.RecordTime;
}

bool SameExploration(const TExploration& a, const TExploration& b)
{
    // FittedSpeedScale is compared both inside the trajectory request and as the exploration's own
    // field.
    return SameRequest(a.Trajectory, b.Trajectory) && a.ParameterTexts == b.ParameterTexts && a.Camera == b.Camera &&
           a.Scene == b.Scene && a.AntiAliasing == b.AntiAliasing && a.LargeLabels == b.LargeLabels &&
           a.FittedSpeedScale == b.FittedSpeedScale && SameRecordingOutput(a.Recording, b.Recording) && a.Panels == b.Panels &&
           SameMap(a.Map, b.Map);
}
