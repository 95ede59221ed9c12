/*
 * Keeps a particle cloud alive only while the feature is on, since On() just tests whether a cloud
 * exists. Seed builds the cloud from the trajectory request and a ball sized from the shown
 * system's box. ShowLayer copies the cloud's trail positions and colours into the view's particle
 * layer and updates the status label. Advance moves the cloud and refreshes that layer without
 * asking for a redraw.
 */
#include "main/MainParticles.h"

#include <QLabel>
#include <QLocale>
#include <algorithm>

#include "main/MainStatusBar.h"
#include "main/MainShell.h"
#include "main/WindowScene.h"
#include "simulation/ParticleCloud.h"
#include "view3d/VisualizationControl3D.h"

TMainParticles::TMainParticles(TMainShell& main, QLabel& status) : QObject(&main), m_main(main), m_status(status) {}

TMainParticles::~TMainParticles() = default;

void TMainParticles::SetOn(bool on)
{
    if (on == On())
        return;
    if (on)
        Seed();
    else
        m_cloud.reset();
    m_status.setVisible(on);
    ShowLayer(true);
}

void TMainParticles::SetCount(std::int64_t count)
{
    // Stored even while off, so the next Seed uses it.
    m_count = count;
    Restart();
}

void TMainParticles::Restart()
{
    if (!On())
        return;
    Seed();
    ShowLayer(true);
}

void TMainParticles::Seed()
{
    TParticleCloudSettings settings;
    settings.Count = m_count;
    const TAttractorBox& box = m_main.Model().ShownSystem.Box;
    // The largest side sets the radius: a box of 40 × 50 × 30 gives side 50 and, at 0.01, radius
    // 0.5.
    const TNuR side = std::max({box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin});
    settings.Radius = static_cast<TNuR>(kSeedBallFraction) * side;
    // The old cloud goes first: a million particles take 150 MB. The view
    // draws from its arrays, so its layer goes with it, before a new cloud
    // that may not fit in memory is made.
    m_main.View().Layers.erase(kParticleLayer);
    m_cloud.reset();
    m_cloud = std::make_unique<TParticleCloud>(m_main.Model().Trajectory.Request, settings);
}

void TMainParticles::Advance(int steps)
{
    if (!m_cloud)
        return;
    m_cloud->Advance(steps);
    ShowLayer(false);
}

void TMainParticles::ShowLayer(bool redraw)
{
    TVisualizationControl3D& view = m_main.View();
    if (m_cloud) {
        TSceneLayer layer;
        layer.Cloud.Count = static_cast<std::size_t>(m_cloud->Count());
        // One position array per trail age, from age 0 up to however many ages the trail has
        // filled so far.
        for (int age = 0; age < m_cloud->TrailFilled(); ++age)
            layer.Cloud.Positions.push_back(m_cloud->Positions(age));
        layer.Cloud.Colours = m_cloud->Colours();
        view.Layers[kParticleLayer] = std::move(layer);
        const std::int64_t frozen = m_cloud->Frozen();
        m_status.setText(frozen == 0 ? QStringLiteral("Particles: %L1").arg(m_cloud->Count())
                                     : QStringLiteral("Particles: %L1 (%L2 escaped)").arg(m_cloud->Count() - frozen).arg(frozen));
    } else if (view.Layers.erase(kParticleLayer) == 0) {
        return;
    }
    if (redraw && view.IsGLReady())
        m_main.Parts().Scene->Redraw();
}
