#pragma once

// The exploration as the window shows it: what the trajectory is computed
// from, the points computed (or the point set opened), the scene's switches,
// the ball's playback and the document it belongs to. The window and the
// classes it delegates to (recording, files, analysis windows) share this one
// object instead of each other's fields.

#include <QString>
#include <cstdint>
#include <vector>

#include "common/PointSet.h"
#include "main/ExplorationDocument.h"
#include "main/StoredSettings.h"
#include "main/TrajectoryInputs.h"
#include "recording/AnimationStep.h"
#include "recording/MainScene.h"
#include "recording/SceneState.h"

struct TExplorationModel {
    TTrajectoryInputs Trajectory;   // what the next computation computes
    TTrajectoryInputs ShownInputs;  // what the points shown were computed from
    TNuSet Points;
    // The opened point set's name as the caption shows it, empty while the
    // curve is a computed trajectory.
    QString OpenedSetName;
    std::vector<TNuSet> Nearby;  // trajectory k ≥ 1 at index k − 1
    TResolvedSystem ResolvedSystem;  // of the points shown
    std::int64_t SkippedSteps = 0;   // steps left out before the first point shown
    TSystemDescriptor ShownSystem;
    // Says where the trajectory overflows; empty while it stays finite.
    QString BoundsText;

    TSceneState Scene = kWindowStartScene;
    TPlayback Playback;
    TSystemFraming Framing;
    bool KeepInView = false;
    // Speed colours and the legend on the curve's own range instead of the
    // system's fixed scale (Lorenz's 0…500).
    bool FittedSpeedScale = false;
    bool FixedPointMarkers = false;  // the analysis panel's fixed points marked in the view

    TExplorationDocument Document;
};
