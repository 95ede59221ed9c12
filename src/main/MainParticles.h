#pragma once

// The particle cloud of View → Flowing particles: while it is on, a cloud of
// particles seeded in a small ball around the initial point is carried by the
// exploration's flow, drawn over the curve (the scene layer kParticleLayer)
// with points coloured by speed and fading trails. The ball's animation drives
// it: each tick advances every particle by the ball's speed in steps, Stop
// puts the particles back on their seeds, and a new trajectory (another
// system, parameter or initial point) seeds a new cloud. Reverse does not
// apply: the cloud always moves forward in time.

#include <QObject>
#include <cstdint>
#include <memory>

class QLabel;
class TMainShell;
class TParticleCloud;

inline constexpr const char* kParticleLayer = "particles";
inline constexpr std::int64_t kDefaultParticleCount = 10'000;
// The radius of the seeding ball, as a fraction of the largest side of the
// system's attractor box: a blob that the flow visibly stretches within a
// few turns.
inline constexpr double kSeedBallFraction = 0.01;

class TMainParticles : public QObject {
    Q_OBJECT

public:
    // A child of the main window; `status` shows "Particles: N".
    TMainParticles(TMainShell& main, QLabel& status);
    ~TMainParticles() override;

    bool On() const { return m_cloud != nullptr; }
    // Seeds a cloud of Count() particles for the exploration shown and draws
    // it, or takes it away.
    void SetOn(bool on);
    std::int64_t Count() const { return m_count; }
    // Takes effect at once when the cloud is on.
    void SetCount(std::int64_t count);
    // The exploration's trajectory changed, or the animation stopped: the
    // cloud, when on, starts again from its seeds.
    void Restart();
    // One animation tick: `steps` steps of the integrator; the tick redraws.
    void Advance(int steps);
    const TParticleCloud* Cloud() const { return m_cloud.get(); }

private:
    void Seed();
    void ShowLayer(bool redraw);

    TMainShell& m_main;
    QLabel& m_status;
    std::int64_t m_count = kDefaultParticleCount;
    std::unique_ptr<TParticleCloud> m_cloud;
};
