/*
 * Moves the ball along the computed points on each tick of the animation timer and carries out the
 * Animate menu's commands on the shared exploration model, the parts and the view. Tick steps the
 * frame index and the camera azimuth through AnimationStep, places the ball, advances the
 * particles and feeds a running recording. The commands change the playback and scene fields that
 * Tick reads. The particle cloud and its status label are made on first use.
 */
#include "main/BallAnimation.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "common/Vectors.h"
#include "main/ExplorationModel.h"
#include "main/MainParticles.h"
#include "main/MainParts.h"
#include "main/MainStatusBar.h"
#include "main/MainShell.h"
#include "main/RecordingSession.h"
#include "main/WindowScene.h"
#include "recording/AnimationStep.h"
#include "simulation/ParticleCloud.h"
#include "view3d/VisualizationControl3D.h"

TBallAnimation::TBallAnimation(TMainShell& main, TMainParts& parts, TExplorationModel& model)
    : QObject(&main), m_main(main), m_parts(parts), m_model(model)
{
}

void TBallAnimation::ShowSceneChange()
{
    m_parts.Scene->Show();
    m_parts.Scene->Redraw();
}

void TBallAnimation::PlaceBallAtFrame()
{
    // Indexes the points without a range check; KeepBallOnCurve and GoTo bring FrameIndex into
    // range before they call it.
    const std::span<const TNuR> point = m_model.Points.Vectors[static_cast<std::size_t>(m_model.Scene.FrameIndex)];
    m_parts.Scene->Ball().Vector1 = MakeVector3(point[0], point[1], point[2]);
    m_parts.Scene->PlaceNearbyBalls();
}

void TBallAnimation::KeepBallOnCurve()
{
    const int n = static_cast<int>(m_model.Points.Vectors.size());
    if (n == 0)
        return;
    // For example, index 900 on a curve that now has 500 points becomes 499.
    m_model.Scene.FrameIndex = std::clamp(m_model.Scene.FrameIndex, 0, n - 1);
    PlaceBallAtFrame();
}

void TBallAnimation::Tick()
{
    TVisualizationControl3D& view = *m_parts.View;
    const int n = static_cast<int>(m_model.Points.Vectors.size());
    TAnimationState step{m_model.Scene, m_model.Playback.Direction, view.Azimuth};
    const bool turnedAtStart = AnimationStep(step, n);
    // The new azimuth is taken from the step only while auto-rotation is on.
    if (m_model.Scene.AutoRotate) {
        view.Azimuth = step.Azimuth;
        view.UpdateEye();
    }
    // Before the first computation there is no point to move to.
    if (n > 0) {
        // A turn at the first point beeps and is counted for BeepCount.
        if (turnedAtStart) {
            ++m_beepCount;
            QApplication::beep();
        }
        PlaceBallAtFrame();
    }
    if (m_parts.Particles)
        m_parts.Particles->Advance(m_model.Scene.BallSpeed);
    // The recording decides whether this tick redraws; while recording, a frame is taken either
    // way and told whether it was drawn.
    const bool drawn = m_parts.Recording->TickDrawsView();
    if (drawn)
        m_parts.Scene->Redraw();
    if (m_parts.Recording->Recording())
        m_parts.Recording->RecordGIFFrame(drawn);
}

void TBallAnimation::Play()
{
    m_model.Playback.Playing = true;
    // Only the first play switches the ball on and shows the scene; later plays leave the ball as
    // it was toggled.
    if (m_model.Playback.FirstPlay) {
        m_model.Scene.Ball = true;
        m_parts.Scene->Show();
    }
    m_parts.AnimationTimer->start();
    m_model.Playback.FirstPlay = false;
}

void TBallAnimation::Pause()
{
    // Pause toggles: while playing with the timer stopped it resumes, otherwise it stops the timer
    // but leaves Playing set.
    if (m_model.Playback.Playing && !m_parts.AnimationTimer->isActive())
        m_parts.AnimationTimer->start();
    else
        m_parts.AnimationTimer->stop();
}

void TBallAnimation::Stop()
{
    m_parts.AnimationTimer->stop();
    m_model.Playback.Playing = false;
    // Unlike Pause, Stop rewinds to the first frame and restarts the particles.
    m_model.Scene.FrameIndex = 0;
    if (m_parts.Particles)
        m_parts.Particles->Restart();
    m_parts.Scene->Redraw();
}

void TBallAnimation::Reverse()
{
    m_model.Playback.Direction = -m_model.Playback.Direction;
}

void TBallAnimation::ToggleBall()
{
    m_model.Scene.Ball = !m_model.Scene.Ball;
    ShowSceneChange();
}

void TBallAnimation::ToggleAutoRotate()
{
    m_model.Scene.AutoRotate = !m_model.Scene.AutoRotate;
}

void TBallAnimation::SetSpeed()
{
    m_main.AskInteger(QStringLiteral("Please set the speed of the ball:"), 1, 10000, m_model.Scene.BallSpeed);
}

void TBallAnimation::SetRotationSpeed()
{
    m_main.AskInteger(QStringLiteral("Please enter the speed of rotation:"), 1, 1000, m_model.Scene.RotSpeed);
}

void TBallAnimation::GoTo()
{
    const int n = static_cast<int>(m_model.Points.Vectors.size());
    if (!m_main.AskInteger(QStringLiteral("Please enter the frame to go to:"), 0, n - 1, m_model.Scene.FrameIndex))
        return;
    m_model.Scene.Ball = true;
    m_parts.Scene->Show();
    m_parts.AnimationTimer->stop();
    // The box lets an unchanged index through even when the curve has become
    // shorter since it was set; it then counts on from the start of the curve.
    if (n > 0) {
        // For example, index 7 kept on a curve that now has 5 points becomes 2.
        m_model.Scene.FrameIndex %= n;
        PlaceBallAtFrame();
    } else {
        m_model.Scene.FrameIndex = 0;
    }
    m_parts.Scene->Redraw();
}

void TBallAnimation::SetBallSize()
{
    if (!m_main.AskInteger(QStringLiteral("Please enter the radius of the ball:"), 1, 100, m_model.Scene.BallSize))
        return;
    ShowSceneChange();
}

TMainParticles& TBallAnimation::Particles()
{
    // The cloud's status label is made hidden and added to the status bar before the cloud is
    // made, which is handed the label.
    if (!m_parts.Particles) {
        auto* label = new QLabel(m_parts.StatusBar);
        label->hide();
        m_parts.StatusBar->addPermanentWidget(label);
        m_parts.Particles = new TMainParticles(m_main, *label);
    }
    return *m_parts.Particles;
}

void TBallAnimation::ToggleParticles()
{
    // Particles() makes the cloud when needed, so the first toggle also creates it.
    Particles().SetOn(!Particles().On());
}

void TBallAnimation::SetParticleCount()
{
    // The current count is the box's starting value; kMaxParticles is narrowed to int for the box.
    int count = static_cast<int>(Particles().Count());
    if (!m_main.AskInteger(QStringLiteral("Please enter the number of particles (1 to %L1):").arg(kMaxParticles), 1,
                    static_cast<int>(kMaxParticles), count))
        return;
    Particles().SetCount(count);
}
