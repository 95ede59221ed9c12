#pragma once

// An exploration as one value: what is computed (the trajectory request),
// how it is looked at (camera, view switches, ball, rotation), how it is
// recorded and which panels are open. An exploration file holds one
// (ExplorationFile.h); the window and the command line start from one.
//
//   TExploration exploration;                       // the design's Lorenz start
//   exploration.Trajectory.System = "rossler";
//   exploration.ParameterTexts["c"] = "57/10";      // as typed, kept beside the value

#include <map>
#include <optional>
#include <string>

#include "analysis/ParameterMap.h"
#include "recording/RecordingSettings.h"
#include "simulation/Trajectory.h"

// The camera on its sphere around the centre of the view: the eye Distance
// away, Polar degrees from +z, Azimuth degrees from +x towards +y.
struct TExplorationCamera {
    TNuR Distance = 1.41421356237309504880168872420969808L;  // √2
    TNuR Polar = 45;
    TNuR Azimuth = 45;

    bool operator==(const TExplorationCamera&) const = default;
};

struct TExplorationPanels {
    bool Parameters = false;  // the parameter panel
    bool Separation = false;  // the separation plot
    bool Legend = false;

    bool operator==(const TExplorationPanels&) const = default;
};

// A parameter map made in the exploration: what it computes and whether its
// window is shown. Its cells are computed again when the exploration opens.
struct TExplorationMap {
    // The two axes, the measure, its coordinate (−1: the system's natural
    // one), transient and record time. Threads and ContinueFromNeighbour
    // stay as the window computes: all cores, every cell from the initial point.
    TParameterMapSettings Settings;
    bool Open = false;
};

struct TExploration {
    // The system (a built-in name or typed equations), its parameters, the
    // initial point, integrator, step, steps, tolerance, the skipped start and
    // the nearby trajectories (count and perturbation).
    TTrajectoryRequest Trajectory = DefaultTrajectory();
    // A parameter's text as the user typed it ("8/3"), by parameter name;
    // the value in Trajectory is what counts.
    std::map<std::string, std::string> ParameterTexts;
    // None: the camera frames the system as the window does when it first shows it.
    std::optional<TExplorationCamera> Camera;
    // Axes, light, thick and coloured lines, the ball (shown, colour, size,
    // speed) and the rotation (on, speed). Where the ball is on its way is
    // not part of an exploration: its FrameIndex stays 0.
    TSceneState Scene = {.Ball = false, .AutoRotate = false, .ColouredLines = false};
    bool AntiAliasing = false;
    bool LargeLabels = false;
    // Colours by speed on the curve's own range, Lorenz's too.
    bool FittedSpeedScale = false;
    // Size, delay, turns, palette and changed areas; its Scene is not used:
    // a recording shows the scene above.
    TGIFSettings Recording;
    TExplorationPanels Panels;
    // None: no map was made (a file then holds no "map" at all).
    std::optional<TExplorationMap> Map;

    // Lorenz with forward Euler from (1, 1, 1), as the window starts.
    static TTrajectoryRequest DefaultTrajectory();
};

bool SameExploration(const TExploration& a, const TExploration& b);
// Every field of the two requests equal.
bool SameRequest(const TTrajectoryRequest& a, const TTrajectoryRequest& b);
// The values a file keeps: the axes, measure, coordinate and times.
bool SameMap(const std::optional<TExplorationMap>& a, const std::optional<TExplorationMap>& b);
