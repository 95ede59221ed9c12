// The ball animation: the tick and the commands of the "Animate" menu.

#include <QApplication>
#include <QTimer>
#include <algorithm>

#include "common/Vectors.h"
#include "dialogs/MultiInputBox.h"
#include "recording/AnimationStep.h"
#include "main/MainParticles.h"
#include "main/MainWindow.h"
#include "main/RecordingSession.h"
#include "view3d/VisualizationControl3D.h"

// The title is the application's display name; callers treat a false return as a cancelled box and
// change nothing further.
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
    // FrameIndex must already lie in [0, size of Points): KeepBallOnCurve clamps it, aGotoExecute
    // wraps it and the tick only calls this when points exist. Only the first three components of
    // the point are used.
    const std::span<const TNuR> point = m_model.Points.Vectors[static_cast<std::size_t>(m_model.Scene.FrameIndex)];
    BallJob().Vector1 = MakeVector3(point[0], point[1], point[2]);
    // The nearby balls are placed after the main ball has its new position.
    PlaceNearbyBalls();
}

void TmainFrm::KeepBallOnCurve()
{
    const int n = static_cast<int>(m_model.Points.Vectors.size());
    // With no points the index stays as it was and no ball moves.
    if (n == 0)
        return;
    // For example, index 500 on a curve that is now 300 points long becomes 299.
    m_model.Scene.FrameIndex = std::clamp(m_model.Scene.FrameIndex, 0, n - 1);
    PlaceBallAtFrame();
}

void TmainFrm::AnimationTimerTimer()
{
    TVisualizationControl3D& view = *m_parts.View;
    const int n = static_cast<int>(m_model.Points.Vectors.size());
    // AnimationStep advances the frame over n points in a copy of the state. It returns true when
    // the ball turned at the start of the curve.
    TAnimationState step{m_model.Scene, m_model.Playback.Direction, view.Azimuth};
    const bool turnedAtStart = AnimationStep(step, n);
    // A new azimuth is computed on every tick but reaches the view only while AutoRotate is on.
    if (m_model.Scene.AutoRotate) {
        view.Azimuth = step.Azimuth;
        view.UpdateEye();
    }
    // Before the first computation there is no point to move to.
    if (n > 0) {
        if (turnedAtStart)
            Beep();
        PlaceBallAtFrame();
    }
    // Particles advance even before the first computation, at the ball's speed.
    if (m_parts.Particles)
        m_parts.Particles->Advance(m_model.Scene.BallSpeed);
    // The recording session decides whether this tick draws. A GIF frame is recorded on every tick
    // while recording, and is told whether the view was drawn.
    const bool drawn = m_recording->TickDrawsView();
    if (drawn)
        Redraw();
    if (m_recording->Recording())
        m_recording->RecordGIFFrame(drawn);
}

void TmainFrm::aPlayExecute()
{
    m_model.Playback.Playing = true;
    // Only the first Play switches the ball on; later plays keep whatever the user chose.
    if (m_model.Playback.FirstPlay) {
        m_model.Scene.Ball = true;
        ShowScene();
    }
    m_parts.AnimationTimer->start();
    m_model.Playback.FirstPlay = false;
}

void TmainFrm::aPauseExecute()
{
    // This toggles: while playing with the timer stopped it resumes, and otherwise it stops. When
    // nothing is playing, the timer stays stopped.
    if (m_model.Playback.Playing && !m_parts.AnimationTimer->isActive())
        m_parts.AnimationTimer->start();
    else
        m_parts.AnimationTimer->stop();
}

void TmainFrm::aStopExecute()
{
    m_parts.AnimationTimer->stop();
    m_model.Playback.Playing = false;
    m_model.Scene.FrameIndex = 0;
    if (m_parts.Particles)
        m_parts.Particles->Restart();
    Redraw();
}

void TmainFrm::aReverseExecute()
{
    m_model.Playback.Direction = -m_model.Playback.Direction;
}

void TmainFrm::aShowBallExecute()
{
    m_model.Scene.Ball = !m_model.Scene.Ball;
    ShowScene();
    Redraw();
}

void TmainFrm::aAutoRotateExecute()
{
    m_model.Scene.AutoRotate = !m_model.Scene.AutoRotate;
}

void TmainFrm::aSetSpeedExecute()
{
    // The answer goes straight into BallSpeed, kept between 1 and 10000.
    AskInteger(QStringLiteral("Please set the speed of the ball:"), 1, 10000, m_model.Scene.BallSpeed);
}

void TmainFrm::aSetRotSpeedExecute()
{
    AskInteger(QStringLiteral("Please enter the speed of rotation:"), 1, 1000, m_model.Scene.RotSpeed);
}

void TmainFrm::aGotoExecute()
{
    const int n = static_cast<int>(m_model.Points.Vectors.size());
    if (!AskInteger(QStringLiteral("Please enter the frame to go to:"), 0, n - 1, m_model.Scene.FrameIndex))
        return;
    m_model.Scene.Ball = true;
    ShowScene();
    m_parts.AnimationTimer->stop();
    // The box lets an unchanged index through even when the curve has become
    // shorter since it was set; it then counts on from the start of the curve.
    if (n > 0) {
        // For example, index 250 on a curve now 200 points long becomes 50.
        m_model.Scene.FrameIndex %= n;
        PlaceBallAtFrame();
    } else {
        m_model.Scene.FrameIndex = 0;
    }
    Redraw();
}

void TmainFrm::aBallSizeExecute()
{
    // A cancelled box leaves the scene and the view untouched.
    if (!AskInteger(QStringLiteral("Please enter the radius of the ball:"), 1, 100, m_model.Scene.BallSize))
        return;
    ShowScene();
    Redraw();
}
