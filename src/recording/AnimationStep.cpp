#include "recording/AnimationStep.h"

#include <cstdint>

bool StepBall(int& frameIndex, int& direction, int speed, int pointCount)
{
    if (pointCount <= 0)
        return false;
    // C++ remainder truncates toward zero, so going backwards past the first
    // point gives a negative index: the ball turns there instead of wrapping.
    // The sum in 64 bits: the recording's settings let speeds and start
    // points up to 2^31 - 1 through, whose sum overflows 32 bits.
    frameIndex = static_cast<int>((std::int64_t{direction} * speed + frameIndex) % pointCount);
    if (frameIndex >= 0)
        return false;
    frameIndex = 0;
    direction = 1;
    return true;
}

TNuR RotatedAzimuth(const TSceneState& scene, TNuR azimuth)
{
    return scene.AutoRotate ? azimuth + static_cast<TNuR>(scene.RotSpeed) / 10 : azimuth;
}

bool AnimationStep(TAnimationState& state, int pointCount)
{
    state.Azimuth = RotatedAzimuth(state.Scene, state.Azimuth);
    return StepBall(state.Scene.FrameIndex, state.Direction, state.Scene.BallSpeed, pointCount);
}
