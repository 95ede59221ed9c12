// The system the window shows: choosing it, taking over a new request, and
// naming and framing it (caption, status bar, legend, view box).

#include <QApplication>
#include <QLabel>
#include <algorithm>

#include "controls/QtHelpers.h"
#include "dialogs/AnalysisPanel.h"
#include "dialogs/LegendWindow.h"
#include "dialogs/SystemDialog.h"
#include "main/MainParticles.h"
#include "main/MainSection.h"
#include "main/MainStatusBar.h"
#include "main/AnalysisWindows.h"
#include "main/MainSeparation.h"
#include "main/BallAnimation.h"
#include "main/MainWindow.h"
#include "main/ViewCommands.h"
#include "view3d/VisualizationControl3D.h"

QString TmainFrm::WindowCaption() const
{
    const QString program = QApplication::applicationDisplayName();
    if (m_model.Trajectory.IsLorenz())
        return program;
    return program + QStringLiteral(" — ") + QString::fromStdString(m_model.ShownSystem.DisplayName);
}

void TmainFrm::ApplyTrajectoryInputs(const TTrajectoryInputs& inputs, const std::function<void()>& then)
{
    const TTrajectoryInputs previous = m_model.Trajectory;
    const QString opened = m_model.OpenedSetName;
    m_model.Trajectory = inputs;
    const auto shown = [this, opened, then] {
        // The ball keeps its place in time, on the new curve; the camera stays.
        const int last = static_cast<int>(m_model.Points.Vectors.size()) - 1;
        m_model.Scene.FrameIndex = std::clamp(m_model.Scene.FrameIndex, 0, std::max(last, 0));
        if (last >= 0)
            m_parts.Animation->PlaceBallAtFrame();
        m_parts.ViewCommands->CheckCurveInView(opened.isEmpty()
                             ? QString()
                             : QStringLiteral("The computed trajectory replaced the opened point set %1.").arg(opened));
        if (then)
            then();
        Redraw();
    };
    try {
        RecomputeTrajectory(shown);
    } catch (...) {
        m_model.Trajectory = previous;
        throw;
    }
}

void TmainFrm::ShowSystem(const TTrajectoryResult& result)
{
    const TSystemDescriptor& system = result.System.Descriptor;
    const bool newSystem = system.Name != m_model.ShownSystem.Name || system.Equations != m_model.ShownSystem.Equations;
    m_model.ShownSystem = system;
    if (newSystem) {
        // A new system is framed afresh; the same system keeps the camera where the user put it.
        m_model.Framing = SystemFraming(system, m_model.Points);
        FrameScene(*m_parts.View, m_model.Framing);
        ShowScene();
        TVisualizationControl3D& view = *m_parts.View;
        view.Distance = m_model.Framing.Distance;
        view.Polar = kStartPolar;
        view.Azimuth = kStartAzimuth;
        view.UpdateEye();
    }
    m_parts.StatusBar->SystemPanel().setText(m_model.Trajectory.IsLorenz() ? QString()
                                                              : QString::fromStdString(system.DisplayName));
    ShowValuesInPanel();
    m_parts.Analysis->ShowRequest();
    if (m_parts.Particles)
        m_parts.Particles->Restart();
    const TSpeedRange& range = result.Trajectories[0].SpeedRange;
    if (system.SpeedScale == TSpeedScale::Fixed)
        m_parts.Legend->SetSpeedRange(std::nullopt);
    else
        m_parts.Legend->SetSpeedRange(std::pair{static_cast<double>(range.AtBlue), static_cast<double>(range.AtRed)});
}

void TmainFrm::SetStartRequest(const TTrajectoryRequest& request)
{
    m_model.Trajectory.Request = request;
    // The window always names its initial point.
    if (!request.InitialPoint)
        m_model.Trajectory.Request.InitialPoint = ResolveSystem(request).InitialPoint;
    // Asked for, the colours win over the kept setting; not asked for, it stays.
    if (request.Coloured)
        m_model.Scene.ColouredLines = true;
}
