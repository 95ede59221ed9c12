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
#include "main/MainWindow.h"
#include "view3d/VisualizationControl3D.h"

QString TmainFrm::WindowCaption() const
{
    const QString program = QApplication::applicationDisplayName();
    if (m_trajectory.IsLorenz())
        return program;
    return program + QStringLiteral(" — ") + QString::fromStdString(m_shownSystem.DisplayName);
}

void TmainFrm::ApplyTrajectoryInputs(const TTrajectoryInputs& inputs, const std::function<void()>& then)
{
    const TTrajectoryInputs previous = m_trajectory;
    const QString opened = m_openedSetName;
    m_trajectory = inputs;
    const auto shown = [this, opened, then] {
        // The ball keeps its place in time, on the new curve; the camera stays.
        const int last = static_cast<int>(FPointSet.Vectors.size()) - 1;
        m_scene.FrameIndex = std::clamp(m_scene.FrameIndex, 0, std::max(last, 0));
        if (last >= 0)
            PlaceBallAtFrame();
        CheckCurveInView(opened.isEmpty()
                             ? QString()
                             : QStringLiteral("The computed trajectory replaced the opened point set %1.").arg(opened));
        if (then)
            then();
        Redraw();
    };
    try {
        RecomputeTrajectory(shown);
    } catch (...) {
        m_trajectory = previous;
        throw;
    }
}

void TmainFrm::ShowSystem(const TTrajectoryResult& result)
{
    const TSystemDescriptor& system = result.System.Descriptor;
    const bool newSystem = system.Name != m_shownSystem.Name || system.Equations != m_shownSystem.Equations;
    m_shownSystem = system;
    if (newSystem) {
        // A new system is framed afresh; the same system keeps the camera where the user put it.
        m_framing = SystemFraming(system, FPointSet);
        FrameScene(*VisualizationControl3D1, m_framing);
        ShowScene();
        TVisualizationControl3D& view = *VisualizationControl3D1;
        view.Distance = m_framing.Distance;
        view.Polar = kStartPolar;
        view.Azimuth = kStartAzimuth;
        view.UpdateEye();
    }
    StatusBar1->SystemPanel().setText(m_trajectory.IsLorenz() ? QString()
                                                              : QString::fromStdString(system.DisplayName));
    ShowValuesInPanel();
    ShowRequestInMap();
    ShowRequestInOrbitDiagram();
    if (m_section)
        m_section->ShowRequest();
    if (m_particles)
        m_particles->Restart();
    if (m_analysisPanel && (m_analysisPanel->isVisible() || m_fixedPointMarkers))
        m_analysisPanel->SetRequest(m_trajectory.Request);
    const TSpeedRange& range = result.Trajectories[0].SpeedRange;
    if (system.SpeedScale == TSpeedScale::Fixed)
        frmLegend->SetSpeedRange(std::nullopt);
    else
        frmLegend->SetSpeedRange(std::pair{static_cast<double>(range.AtBlue), static_cast<double>(range.AtRed)});
}

void TmainFrm::aSystemExecute()
{
    TSystemDialog dialog(this);
    dialog.SetRequest(m_trajectory.Request);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TTrajectoryInputs inputs = m_trajectory;
    inputs.Request = dialog.Request();
    // The window always names its initial point: the system's classic one
    // when the dialog left it to the system.
    if (!inputs.Request.InitialPoint)
        inputs.Request.InitialPoint = ResolveSystem(inputs.Request).InitialPoint;
    ApplyTrajectoryInputs(inputs);
}

void TmainFrm::SetStartRequest(const TTrajectoryRequest& request)
{
    m_trajectory.Request = request;
    // The window always names its initial point.
    if (!request.InitialPoint)
        m_trajectory.Request.InitialPoint = ResolveSystem(request).InitialPoint;
    // Asked for, the colours win over the kept setting; not asked for, it stays.
    if (request.Coloured)
        m_scene.ColouredLines = true;
}
