#include "main/WindowScene.h"

#include <algorithm>
#include <span>

#include "common/Vectors.h"
#include "controls/ParameterText.h"
#include "dialogs/LegendWindow.h"
#include "main/ExplorationModel.h"
#include "main/MainParts.h"
#include "main/Trajectories.h"
#include "recording/MainScene.h"
#include "view3d/VisualizationControl3D.h"

TWindowScene::TWindowScene(TMainParts& parts, TExplorationModel& model) : m_parts(parts), m_model(model) {}

void TWindowScene::Show()
{
    ShowSceneState(m_model.Scene, m_model.Framing, *m_parts.View);
    ShowNearby();
}

TDrawJob3D& TWindowScene::Ball() const { return TMainSceneJobs(m_parts.View->DrawJobs).Ball(); }

void TWindowScene::ShowNearby()
{
    const TMainSceneJobs jobs(m_parts.View->DrawJobs);
    const int count = static_cast<int>(m_model.Nearby.size());
    jobs.SetNearbyCount(count);
    std::vector<TLegendTrajectory> entries;
    const TState start = m_model.Trajectory.InitialPoint();
    const auto startText = [&](int k) {
        TState p = start;
        p[0] += static_cast<TNuR>(k) * m_model.Trajectory.Request.Perturbation;
        return QStringLiteral("(%1, %2, %3)")
            .arg(ParameterToText(p[0]), ParameterToText(p[1]), ParameterToText(p[2]));
    };
    if (count > 0)
        entries.push_back({m_model.Scene.ColouredLines ? m_model.Scene.BallColour : TColor(0xFFFFFF), startText(0)});
    for (int k = 1; k <= count; ++k) {
        TDrawJob3D curve = jobs.Curve();
        curve.Name = NearbySetName(k);
        // Its own colour: plain, or as a tint its speed darkens or lights.
        if (!m_model.Scene.ColouredLines)
            curve.Kind = di3LineStrip;
        curve.Style.Color = NearbyColour(k);
        TDrawJob3D ball = jobs.Ball();
        ball.Style.Color = NearbyColour(k);
        jobs.NearbyCurve(k) = curve;
        jobs.NearbyBall(k) = ball;
        entries.push_back({NearbyColour(k), startText(k)});
    }
    PlaceNearbyBalls();
    if (m_parts.Legend)  // the scene is first shown before the legend exists
        m_parts.Legend->SetTrajectories(entries);
}

void TWindowScene::PlaceNearbyBalls()
{
    const TMainSceneJobs jobs(m_parts.View->DrawJobs);
    const int count = std::min(static_cast<int>(m_model.Nearby.size()), jobs.NearbyCount());
    for (int k = 1; k <= count; ++k) {
        const TNuVectorList& points = m_model.Nearby[static_cast<std::size_t>(k - 1)].Vectors;
        if (points.empty())
            continue;
        const std::size_t at =
            std::min(static_cast<std::size_t>(std::max(m_model.Scene.FrameIndex, 0)), points.size() - 1);
        const std::span<const TNuR> p = points[at];
        jobs.NearbyBall(k).Vector1 = MakeVector3(p[0], p[1], p[2]);
    }
}

void TWindowScene::Redraw()
{
    m_parts.View->DrawScene();
    m_parts.View->SwapFrame();
}

void TWindowScene::SetCameraAngles(TNuR distance, TNuR polar, TNuR azimuth)
{
    PlaceCamera(distance, polar, azimuth);
    Redraw();
}

void TWindowScene::PlaceCamera(TNuR distance, TNuR polar, TNuR azimuth)
{
    TVisualizationControl3D& view = *m_parts.View;
    view.Distance = distance;
    view.Polar = polar;
    view.Azimuth = azimuth;
    view.UpdateEye();
}
