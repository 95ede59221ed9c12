#pragma once

// The ball's run along the curve: whether it plays, which way it goes, and
// the step of one animation tick.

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
