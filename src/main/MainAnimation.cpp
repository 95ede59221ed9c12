// The ball animation: the tick and the commands of the "Animate" menu.

#include <QApplication>
#include <QAction>
#include <QTimer>
#include <cmath>
#include <cstdint>

#include "common/Vectors.h"
#include "dialogs/MultiInputBox.h"
#include "main/MainWindow.h"
#include "view3d/VisualizationControl3D.h"

bool TmainFrm::AskInteger(const QString& prompt, int minimum, int maximum, int& value)
{
    return TMultiInputBox::IntegerInputBox(this, QApplication::applicationDisplayName(), prompt, minimum, maximum,
                                           value);
}

void TmainFrm::Beep()
{
    ++m_BeepCount;
    QApplication::beep();
}

void TmainFrm::RotateStep(int speed)
{
    TVisualizationControl3D& view = *VisualizationControl3D1;
    view.Azimuth = view.Azimuth + static_cast<TNuR>(speed) / 10;
    view.UpdateEye();
}

void TmainFrm::PlaceBallAtFrame()
{
    const std::span<const TNuR> point = FPointSet.Vectors[static_cast<std::size_t>(FFrameIndex)];
    BallJob().Vector1 = MakeVector3(point[0], point[1], point[2]);
}

void TmainFrm::AnimationTimerTimer()
{
    if (Action("aAutoRotate")->isChecked())
        RotateStep(FRotSpeed);
    // Before the first computation there is no point to move to.
    const int n = static_cast<int>(FPointSet.Vectors.size());
    if (n > 0) {
        // C++ remainder truncates toward zero, so going backwards past the
        // first point gives a negative index: the ball turns there instead of wrapping.
        // The sum in 64 bits: the recording's settings let speeds and start
        // points up to 2^31 - 1 through, whose sum overflows 32 bits.
        FFrameIndex = static_cast<int>((std::int64_t{FDirection} * FBallSpeed + FFrameIndex) % n);
        if (FFrameIndex < 0) {
            Beep();
            FFrameIndex = 0;
            FDirection = 1;
        }
        PlaceBallAtFrame();
    }
    Redraw();
    if (FRecording)
        RecordGIFFrame();
}

void TmainFrm::aPlayExecute()
{
    FPlaying = true;
    if (FFirstPlay)
        BallJob().Kind = di3Sphere;
    AnimationTimer->start();
    FFirstPlay = false;
}

void TmainFrm::aPauseExecute()
{
    if (FPlaying && !AnimationTimer->isActive())
        AnimationTimer->start();
    else
        AnimationTimer->stop();
}

void TmainFrm::aStopExecute()
{
    AnimationTimer->stop();
    FPlaying = false;
    FFrameIndex = 0;
    Redraw();
}

void TmainFrm::aReverseExecute()
{
    FDirection = -FDirection;
}

void TmainFrm::aShowBallExecute()
{
    TDrawJob3D& ball = BallJob();
    ball.Kind = ball.Kind != di3None ? di3None : di3Sphere;
    Redraw();
}

void TmainFrm::aAutoRotateExecute()
{
    // The action's own check mark is the switch the tick reads.
}

void TmainFrm::aSetSpeedExecute()
{
    AskInteger(QStringLiteral("Please set the speed of the ball:"), 1, 10000, FBallSpeed);
}

void TmainFrm::aSetRotSpeedExecute()
{
    AskInteger(QStringLiteral("Please enter the speed of rotation:"), 1, 1000, FRotSpeed);
}

void TmainFrm::aGotoExecute()
{
    const int n = static_cast<int>(FPointSet.Vectors.size());
    if (!AskInteger(QStringLiteral("Please enter the frame to go to:"), 0, n - 1, FFrameIndex))
        return;
    BallJob().Kind = di3Sphere;
    AnimationTimer->stop();
    // The box lets an unchanged index through even when the curve has become
    // shorter since it was set; it then counts on from the start of the curve.
    if (n > 0) {
        FFrameIndex %= n;
        PlaceBallAtFrame();
    } else {
        FFrameIndex = 0;
    }
    Redraw();
}

void TmainFrm::aBallSizeExecute()
{
    TDrawJob3D& ball = BallJob();
    // Nearest integer, ties to even (the default rounding mode).
    int radius = static_cast<int>(std::nearbyint(ball.Radius));
    if (!AskInteger(QStringLiteral("Please enter the radius of the ball:"), 1, 100, radius))
        return;
    ball.Radius = radius;
    Redraw();
}
