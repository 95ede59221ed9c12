#pragma once

// The scene the window shows, kept in line with the exploration: the draw
// jobs of the axes, the curves and the balls as the scene's switches and
// the nearby trajectories say, the balls placed at the playback's frame,
// and the camera. The window, the commands and the animation go through it
// to change what is drawn; it knows the jobs by what they draw
// (TMainSceneJobs), not by their places in the list.

#include "common/NuTypes.h"

struct TDrawJob3D;
struct TExplorationModel;
struct TMainParts;

class TWindowScene {
public:
    TWindowScene(TMainParts& parts, TExplorationModel& model);

    // Hands what the scene shows to the view's draw jobs (the ball's place
    // aside); does not redraw or recompute the colours.
    void Show();
    // The nearby trajectories' curves, balls and legend entries brought in
    // line with the nearby trajectories and the scene.
    void ShowNearby();
    // Each nearby trajectory's ball at the playback's frame.
    void PlaceNearbyBalls();
    TDrawJob3D& Ball() const;

    // Paints the scene into the back frame and shows it.
    void Redraw();
    // Places the camera on its sphere and redraws.
    void SetCameraAngles(TNuR distance, TNuR polar, TNuR azimuth);
    // Places it without drawing, for a change that draws anyway when it ends.
    void PlaceCamera(TNuR distance, TNuR polar, TNuR azimuth);

private:
    TMainParts& m_parts;
    TExplorationModel& m_model;
};
