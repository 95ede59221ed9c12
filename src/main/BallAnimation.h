#pragma once

// The ball animation and the "Animate" menu: each tick of the animation
// timer moves the ball (and the nearby trajectories' balls) along the curve,
// turns the camera while rotation is on, advances the particle cloud and
// hands the frame to a running recording; the commands play, pause, stop and
// reverse it and set the ball's speed, size and place and the rotation's
// speed. The particle cloud's commands are here too: the animation drives it.

#include <QObject>

class QString;
class TMainParticles;
class TMainShell;
struct TExplorationModel;
struct TMainParts;

class TBallAnimation : public QObject {
    Q_OBJECT

public:
    TBallAnimation(TMainShell& main, TMainParts& parts, TExplorationModel& model);

    // One tick of the animation timer.
    void Tick();

    void Play();
    void Pause();
    void Stop();
    void Reverse();
    void ToggleBall();
    void ToggleAutoRotate();
    void SetSpeed();
    void SetRotationSpeed();
    void GoTo();
    void SetBallSize();
    void ToggleParticles();
    void SetParticleCount();

    // The ball at the scene's frame index.
    void PlaceBallAtFrame();
    // After a recompute: the frame index is clamped to the new curve and the
    // ball moved to that point, whether or not the animation runs.
    void KeepBallOnCurve();
    // The particle cloud of View → Flowing particles, made on first use.
    TMainParticles& Particles();
    // How many times the animation beeped (it beeps when it turns at the first point).
    int BeepCount() const { return m_beepCount; }

private:
    // The scene's switches handed to the view, and the view drawn.
    void ShowSceneChange();

    TMainShell& m_main;
    TMainParts& m_parts;
    TExplorationModel& m_model;
    int m_beepCount = 0;
};
