#pragma once

// What the animated scene shows and how it moves: the ball, the camera's
// automatic turn and the curve's look. The main window holds one; a
// recording's settings carry one, so taking the window's state into the
// settings dialog and the dialog's choice back into the window are each one
// assignment.

#include "common/Colors.h"

struct TSceneState {
    bool Ball = true;              // the ball is drawn
    TColor BallColour = 0x0000FF;  // red
    int BallSize = 1;              // radius in scene units
    int BallSpeed = 10;            // points the ball moves per tick
    int FrameIndex = 0;            // the point the ball is at
    bool AutoRotate = true;        // the camera turns RotSpeed / 10 degrees per tick
    int RotSpeed = 10;
    bool ColouredLines = true;     // the curve coloured by speed
    bool ThickLines = false;       // the curve 2 pixels wide instead of 1
    bool Light = false;
    bool Axes = true;

    bool operator==(const TSceneState&) const = default;
};
