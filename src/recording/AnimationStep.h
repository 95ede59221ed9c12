#pragma once

// One tick of the animation: the camera's automatic turn and the ball's run
// along the curve. The window's timer and the windowless recording both take
// their ticks here, so a recording made either way shows the same frames.
//
//   TAnimationState state{scene, /*Direction=*/1, camera.Azimuth};
//   for (int frame = 0; frame < frames; ++frame) {
//       AnimationStep(state, pointCount);   // then place the ball at state.Scene.FrameIndex
//       draw(state.Azimuth);
//   }

#include "common/NuTypes.h"
#include "recording/SceneState.h"

struct TPlayback {
    bool Playing = false;
    // The first "Play" shows the ball.
    bool FirstPlay = true;
    int Direction = 1;  // 1 forwards, −1 backwards
};

// Moves frameIndex by direction × speed points along a curve of pointCount
// points, wrapping at the end. Going backwards past the first point the ball
// stops there and turns forwards instead of wrapping; the result is true then
// (the window beeps). Nothing moves when the curve has no points.
bool StepBall(int& frameIndex, int& direction, int speed, int pointCount);

// The camera's azimuth in degrees after one tick: RotSpeed / 10 degrees on
// when the scene turns, unchanged otherwise.
TNuR RotatedAzimuth(const TSceneState& scene, TNuR azimuth);

// What one tick changes: the ball's point and direction, the camera's azimuth.
struct TAnimationState {
    TSceneState& Scene;
    int& Direction;
    TNuR Azimuth = 0;
};

// One tick on a curve of pointCount points: the camera turns (when the scene
// turns), then the ball steps. True when the ball turned at the first point.
bool AnimationStep(TAnimationState& state, int pointCount);
