// The ball animation: the tick and the commands of the "Animate" menu.

#include <QApplication>
#include <QTimer>
#include <algorithm>

#include "common/Vectors.h"
#include "dialogs/MultiInputBox.h"
#include "recording/AnimationStep.h"
#include "main/MainParticles.h"
#include "main/MainWindow.h"
#include "view3d/VisualizationControl3D.h"

bool TmainFrm::AskInteger(const QString& prompt, int minimum, int maximum, int& value)
{
    return TMultiInputBox::IntegerInputBox(this, QApplication::applicationDisplayName(), prompt, minimum, maximum,
                                           value);
}

void TmainFrm::Beep()
{
    ++m_beepCount;
    QApplication::beep();
}

void TmainFrm::PlaceBallAtFrame()
{
    const std::span<const TNuR> point = FPointSet.Vectors[static_cast<std::size_t>(m_scene.FrameIndex)];
    BallJob().Vector1 = MakeVector3(point[0], point[1], point[2]);
    PlaceNearbyBalls();
}

void TmainFrm::KeepBallOnCurve()
{
    const int n = static_cast<int>(FPointSet.Vectors.size());
    if (n == 0)
        return;
    m_scene.FrameIndex = std::clamp(m_scene.FrameIndex, 0, n - 1);
    PlaceBallAtFrame();
}

void TmainFrm::AnimationTimerTimer()
{
    TVisualizationControl3D& view = *VisualizationControl3D1;
    const int n = static_cast<int>(FPointSet.Vectors.size());
    TAnimationState step{m_scene, m_playback.Direction, view.Azimuth};
    const bool turnedAtStart = AnimationStep(step, n);
    if (m_scene.AutoRotate) {
        view.Azimuth = step.Azimuth;
        view.UpdateEye();
    }
    // Before the first computation there is no point to move to.
    if (n > 0) {
        if (turnedAtStart)
            Beep();
        PlaceBallAtFrame();
    }
    if (m_particles)
        m_particles->Advance(m_scene.BallSpeed);
    const bool drawn = !FRecording || m_recordingViewPace.Due(m_recordingClock.elapsed());
    if (drawn) {
        if (FRecording)
            m_recordingViewPace.Started(m_recordingClock.elapsed());
        Redraw();
    }
    if (FRecording)
        RecordGIFFrame(drawn);
}

void TmainFrm::aPlayExecute()
{
    m_playback.Playing = true;
    if (m_playback.FirstPlay) {
        m_scene.Ball = true;
        ShowScene();
    }
    AnimationTimer->start();
    m_playback.FirstPlay = false;
}

void TmainFrm::aPauseExecute()
{
    if (m_playback.Playing && !AnimationTimer->isActive())
        AnimationTimer->start();
    else
        AnimationTimer->stop();
}

void TmainFrm::aStopExecute()
{
    AnimationTimer->stop();
    m_playback.Playing = false;
    m_scene.FrameIndex = 0;
    if (m_particles)
        m_particles->Restart();
    Redraw();
}

void TmainFrm::aReverseExecute()
{
    m_playback.Direction = -m_playback.Direction;
}

void TmainFrm::aShowBallExecute()
{
    m_scene.Ball = !m_scene.Ball;
    ShowScene();
    Redraw();
}

void TmainFrm::aAutoRotateExecute()
{
    m_scene.AutoRotate = !m_scene.AutoRotate;
}

void TmainFrm::aSetSpeedExecute()
{
    AskInteger(QStringLiteral("Please set the speed of the ball:"), 1, 10000, m_scene.BallSpeed);
}

void TmainFrm::aSetRotSpeedExecute()
{
    AskInteger(QStringLiteral("Please enter the speed of rotation:"), 1, 1000, m_scene.RotSpeed);
}

void TmainFrm::aGotoExecute()
{
    const int n = static_cast<int>(FPointSet.Vectors.size());
    if (!AskInteger(QStringLiteral("Please enter the frame to go to:"), 0, n - 1, m_scene.FrameIndex))
        return;
    m_scene.Ball = true;
    ShowScene();
    AnimationTimer->stop();
    // The box lets an unchanged index through even when the curve has become
    // shorter since it was set; it then counts on from the start of the curve.
    if (n > 0) {
        m_scene.FrameIndex %= n;
        PlaceBallAtFrame();
    } else {
        m_scene.FrameIndex = 0;
    }
    Redraw();
}

void TmainFrm::aBallSizeExecute()
{
    if (!AskInteger(QStringLiteral("Please enter the radius of the ball:"), 1, 100, m_scene.BallSize))
        return;
    ShowScene();
    Redraw();
}
