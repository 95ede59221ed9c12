#pragma once

// The cameras of a density recording. Each frame is a density picture of its
// own points (MakeDensityFrame) seen from the camera as the animation has
// turned it by then, one tick a frame as in a recording of the curve. The
// command line's --render density --record and the window's recording of the
// density take their cameras here, so the same settings give the same frames.
//
//   TDensityRecordingCamera cameras(scene, distance, polar, azimuth, settings.Scene);
//   while (!recording.Complete()) {
//       const TSceneView3D& seen = cameras.Next();
//       recording.AppendImage(MakeDensityFrame(system, frame, seen, w, h, control).Picture);
//   }

#include "common/NuTypes.h"
#include "recording/SceneState.h"
#include "view3d/SceneView.h"

class TDensityRecordingCamera {
public:
    // scene: the view box, centre, up and projection the frames are seen with
    // (its drawing jobs and layers are not taken); distance, polar, azimuth:
    // the camera's angles before the first tick; content: the turn's switch
    // and speed.
    TDensityRecordingCamera(const TSceneView3D& scene, TNuR distance, TNuR polar, TNuR azimuth,
                            const TSceneState& content);

    // The animation's tick (the density has no ball, only the camera turns)
    // and the scene seen from the eye it leaves.
    const TSceneView3D& Next();

private:
    TSceneView3D m_scene;
    TNuR m_distance, m_polar, m_azimuth;
    TSceneState m_content;
    int m_direction = 1;
};
