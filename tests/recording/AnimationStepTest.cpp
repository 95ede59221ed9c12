// The animation's tick, against a plain loop written here: the camera turns
// RotSpeed / 10 degrees when the scene turns; the ball wraps forwards and
// turns at the first point going backwards.

#include <gtest/gtest.h>

#include <cstdint>

#include "recording/AnimationStep.h"

namespace {

TEST(AnimationStep, TicksFollowAPlainLoop)
{
    const struct {
        const char* Name;
        bool AutoRotate;
        int RotSpeed, BallSpeed, Start, Direction, Points;
    } cases[] = {
        {"forwards, wrapping", true, 10, 7, 0, 1, 20},
        {"backwards, turning at the first point", true, 450, 3, 5, -1, 20},
        {"still camera", false, 10, 1, 0, 1, 5},
        {"speed beyond the curve", true, 1, 10000, 9999, 1, 3},
        {"largest start and speed (64-bit sum)", true, 1000, 10000, 2147483647, 1, 1000},
        {"no points", true, 10, 10, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSceneState scene;
        scene.AutoRotate = c.AutoRotate;
        scene.RotSpeed = c.RotSpeed;
        scene.BallSpeed = c.BallSpeed;
        scene.FrameIndex = c.Start;
        int direction = c.Direction;
        TAnimationState state{scene, direction, -45};

        long double azimuth = -45;
        std::int64_t index = c.Start;
        int way = c.Direction;
        for (int tick = 0; tick < 40; ++tick) {
            SCOPED_TRACE(tick);
            const bool turned = AnimationStep(state, c.Points);
            if (c.AutoRotate)
                azimuth += c.RotSpeed / 10.0L;
            bool expectTurn = false;
            if (c.Points > 0) {
                index = (index + std::int64_t{way} * c.BallSpeed) % c.Points;
                if (index < 0) {
                    index = 0;
                    way = 1;
                    expectTurn = true;
                }
            }
            EXPECT_EQ(turned, expectTurn);
            EXPECT_EQ(state.Azimuth, azimuth);
            EXPECT_EQ(scene.FrameIndex, index);
            EXPECT_EQ(direction, way);
        }
    }
}

}  // namespace
