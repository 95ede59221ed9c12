// The exploration's panels made with the window, and the nearby
// trajectories' curves and balls in the scene.

#include <algorithm>
#include <span>

#include "common/Vectors.h"
#include "dialogs/LegendWindow.h"
#include "dialogs/ParametersDialog.h"
#include "main/AnalysisWindows.h"
#include "main/ExplorationControl.h"
#include "main/MainSeparation.h"
#include "main/MainWindow.h"
#include "main/Trajectories.h"
#include "recording/MainScene.h"
#include "view3d/VisualizationControl3D.h"

// All three get the window and the model, and all but the separation also get m_parts;
// ShowValuesInPanel below dereferences the control made here.
void TmainFrm::CreateExplorePanels()
{
    m_parts.Control = new TExplorationControl(*this, m_parts, m_model);
    m_parts.Separation = new TMainSeparation(*this, m_model);
    m_parts.Analysis = new TAnalysisWindows(*this, m_parts, m_model);
}

void TmainFrm::ShowValuesInPanel()
{
    m_parts.Control->ShowValuesInPanel();
}

// Each nearby curve is a copy of the main curve job, keeping its data and style but not its name
// or colour; without coloured lines it also becomes a plain line strip. Each ball is a copy of the
// main ball job. A legend entry's start is the initial point shifted in x by k × Perturbation, so
// with 0.001 trajectory 2 starts 0.002 further along x.
void TmainFrm::ShowNearby()
{
    TVisualizationControl3D& view = *m_parts.View;
    const int count = static_cast<int>(m_model.Nearby.size());
    view.DrawJobs.resize(static_cast<std::size_t>(NearbyBallJob(count) + 1));
    std::vector<TLegendTrajectory> entries;
    const TState start = m_model.Trajectory.InitialPoint();
    const auto startText = [&](int k) {
        TState p = start;
        p[0] += static_cast<TNuR>(k) * m_model.Trajectory.Request.Perturbation;
        return QStringLiteral("(%1, %2, %3)")
            .arg(ParameterToText(p[0]), ParameterToText(p[1]), ParameterToText(p[2]));
    };
    // The main trajectory is listed only when there are nearby ones to tell it from.
    if (count > 0)
        entries.push_back({m_model.Scene.ColouredLines ? m_model.Scene.BallColour : TColor(0xFFFFFF), startText(0)});
    for (int k = 1; k <= count; ++k) {
        TDrawJob3D curve = view.DrawJobs[kCurveJob];
        curve.Name = NearbySetName(k);
        // Its own colour: plain, or as a tint its speed darkens or lights.
        if (!m_model.Scene.ColouredLines)
            curve.Kind = di3LineStrip;
        curve.Style.Color = NearbyColour(k);
        TDrawJob3D ball = BallJob();
        ball.Style.Color = NearbyColour(k);
        view.DrawJobs[static_cast<std::size_t>(NearbyCurveJob(k))] = curve;
        view.DrawJobs[static_cast<std::size_t>(NearbyBallJob(k))] = ball;
        entries.push_back({NearbyColour(k), startText(k)});
    }
    PlaceNearbyBalls();
    if (m_parts.Legend)  // the scene is first shown before the legend exists
        m_parts.Legend->SetTrajectories(entries);
}

// Each ball sits on its trajectory's point at the scene's frame, clamped into the list: frame 500
// on 300 points gives point 299, and a negative frame gives point 0. Empty trajectories and balls
// without a job slot yet are skipped.
void TmainFrm::PlaceNearbyBalls()
{
    TVisualizationControl3D& view = *m_parts.View;
    for (std::size_t k = 1; k <= m_model.Nearby.size(); ++k) {
        const TNuVectorList& points = m_model.Nearby[k - 1].Vectors;
        const auto ball = static_cast<std::size_t>(NearbyBallJob(static_cast<int>(k)));
        if (points.empty() || ball >= view.DrawJobs.size())
            continue;
        const std::size_t at = std::min(static_cast<std::size_t>(std::max(m_model.Scene.FrameIndex, 0)), points.size() - 1);
        const std::span<const TNuR> p = points[at];
        view.DrawJobs[ball].Vector1 = MakeVector3(p[0], p[1], p[2]);
    }
}

