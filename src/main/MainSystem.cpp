// The system the window shows: choosing it, taking over a new request, and
// naming and framing it (caption, status bar, legend, view box).

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "controls/QtHelpers.h"
#include "dialogs/LegendWindow.h"
#include "dialogs/SystemDialog.h"
#include "main/MainStatusBar.h"
#include "main/MainWindow.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// A typed system has no box of its own: the points' extent with a margin.
TAttractorBox BoxAround(const TNuSet& points)
{
    TAttractorBox box{0, 0, 0, 0, 0, 0};
    bool first = true;
    for (const auto& p : points.Vectors) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            continue;
        if (first) {
            box = {p[0], p[0], p[1], p[1], p[2], p[2]};
            first = false;
        }
        box.XMin = std::min(box.XMin, p[0]);
        box.XMax = std::max(box.XMax, p[0]);
        box.YMin = std::min(box.YMin, p[1]);
        box.YMax = std::max(box.YMax, p[1]);
        box.ZMin = std::min(box.ZMin, p[2]);
        box.ZMax = std::max(box.ZMax, p[2]);
    }
    const TNuR margin = std::max({box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin, 1.0L}) / 10;
    return {box.XMin - margin, box.XMax + margin, box.YMin - margin, box.YMax + margin, box.ZMin - margin,
            box.ZMax + margin};
}

}  // namespace

QString TmainFrm::WindowCaption() const
{
    const QString program = QApplication::applicationDisplayName();
    if (m_trajectory.IsLorenz())
        return program;
    return program + QStringLiteral(" — ") + QString::fromStdString(m_shownSystem.DisplayName);
}

void TmainFrm::ApplyTrajectoryInputs(const TTrajectoryInputs& inputs)
{
    const TTrajectoryInputs previous = m_trajectory;
    m_trajectory = inputs;
    try {
        ComputeTrajectory();
    } catch (...) {
        m_trajectory = previous;
        throw;
    }
    // The ball keeps its place in time, on the new curve; the camera stays.
    const int last = static_cast<int>(FPointSet.Vectors.size()) - 1;
    m_scene.FrameIndex = std::clamp(m_scene.FrameIndex, 0, std::max(last, 0));
    if (last >= 0)
        PlaceBallAtFrame();
    Redraw();
}

void TmainFrm::ShowSystem(const TTrajectoryResult& result)
{
    const TSystemDescriptor& system = result.System.Descriptor;
    const bool newSystem = system.Name != m_shownSystem.Name || system.Equations != m_shownSystem.Equations;
    m_shownSystem = system;
    if (newSystem) {
        // A new system is framed afresh; the same system keeps the camera where the user put it.
        const TAttractorBox box = system.Name == "custom" ? BoxAround(FPointSet) : system.Box;
        m_framing = FramingFor(box, m_trajectory.IsLorenz());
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
