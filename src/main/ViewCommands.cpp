#include "main/ViewCommands.h"

#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/OrvaneColorDialog.h"
#include "dialogs/LegendWindow.h"
#include "main/DensityLookDialog.h"
#include "main/DensityView.h"
#include "main/ExplorationModel.h"
#include "main/MainParts.h"
#include "main/MainStatusBar.h"
#include "main/MainComputation.h"
#include "main/MainShell.h"
#include "main/ViewNotice.h"
#include "main/WindowScene.h"
#include "recording/MainScene.h"
#include "view3d/CameraFit.h"
#include "view3d/DensityCamera.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// One press of + or − changes the distance by this factor.
constexpr TNuR kZoomFactor = 1.25L;

// A curve with more than this share of its points off the picture has left
// the view: the window offers to frame it.
constexpr double kOutOfViewShare = 0.1;

}  // namespace

TViewCommands::TViewCommands(TMainShell& main, TMainParts& parts, TExplorationModel& model)
    : QObject(&main), m_main(main), m_parts(parts), m_model(model)
{
}

void TViewCommands::ShowSceneChange()
{
    m_parts.Scene->Show();
    m_parts.Scene->Redraw();
}

void TViewCommands::RecolourCurve()
{
    if (m_model.OpenedSetName.isEmpty())
        m_parts.Computation->Recompute([this] { m_parts.Scene->Redraw(); });
    m_parts.Scene->Redraw();
}

void TViewCommands::ToggleAxes()
{
    m_model.Scene.Axes = !m_model.Scene.Axes;
    ShowSceneChange();
}

void TViewCommands::ToggleLight()
{
    m_model.Scene.Light = !m_model.Scene.Light;
    ShowSceneChange();
}

void TViewCommands::ToggleAntiAliasing()
{
    m_parts.View->SetAntiAliasing(!m_parts.View->GetAntiAliasing(), 0x1100 /* GL_DONT_CARE */);
    m_parts.Scene->Redraw();
}

void TViewCommands::ToggleLargeLabels()
{
    m_parts.View->SetLargeLabels(!m_parts.View->LargeLabels());
}

void TViewCommands::ToggleThickLines()
{
    m_model.Scene.ThickLines = !m_model.Scene.ThickLines;
    ShowSceneChange();
}

void TViewCommands::ToggleColouredLines()
{
    m_model.Scene.ColouredLines = !m_model.Scene.ColouredLines;
    RecolourCurve();
}

void TViewCommands::ToggleFittedSpeedScale()
{
    // The legend's scale goes with the colours.
    m_model.FittedSpeedScale = !m_model.FittedSpeedScale;
    RecolourCurve();
}

void TViewCommands::ToggleLegend()
{
    m_parts.Legend->setVisible(!m_parts.Legend->isVisible());
}

void TViewCommands::ToggleStatusBar()
{
    m_parts.StatusBar->setVisible(!m_parts.StatusBar->isVisibleTo(&m_main));
    m_parts.Scene->Redraw();
}

void TViewCommands::ToggleFullScreen()
{
    if (!m_main.isFullScreen()) {
        m_wasMaximized = m_main.isMaximized();
        m_main.showFullScreen();
    } else if (m_wasMaximized) {
        m_main.showMaximized();
    } else {
        m_main.showNormal();
    }
    m_parts.RepaintTimer->start();
}

void TViewCommands::ChooseBallColour()
{
    TOrvaneColorDialog dialog;
    dialog.Color = m_model.Scene.BallColour;
    if (!dialog.Execute())
        return;
    m_model.Scene.BallColour = dialog.Color;
    ShowSceneChange();
}

void TViewCommands::ShowNormalFrame()
{
    if (m_main.isFullScreen() || m_main.isMaximized())
        m_main.showNormal();
    m_wasMaximized = false;
}

TDensityView& TViewCommands::DensityView()
{
    if (!m_parts.DensityView) {
        m_parts.DensityView = new TDensityView(*m_parts.View, m_parts.ClientArea);
        m_parts.DensityView->hide();
        // The view's camera, size and trajectory as they are now.
        m_parts.DensityView->SetSource([this]() -> std::optional<TDensityJob> {
            const TVisualizationControl3D& view = *m_parts.View;
            if (view.Orto)
                return std::nullopt;
            return TDensityJob{m_model.Trajectory.Request, DensityCameraOf(view, view.width(), view.height()),
                               view.width(), view.height()};
        });
        connect(m_parts.DensityView, &TDensityView::PointsChanged, this, [this](qint64 points) {
            m_parts.StatusBar->DensityPanel().setText(QStringLiteral("Density: %L1 points").arg(points));
        });
    }
    return *m_parts.DensityView;
}

void TViewCommands::ToggleDensityView()
{
    TDensityView& density = DensityView();
    const bool show = !density.isVisible();
    density.setVisible(show);
    m_parts.StatusBar->DensityPanel().setVisible(show);
}

void TViewCommands::ChooseDensityLook()
{
    TDensityView& density = DensityView();
    TDensityLookDialog dialog(density.Look(), &m_main);
    if (dialog.exec() == QDialog::Accepted)
        density.SetLook(dialog.Look());
}

void TViewCommands::ResetCamera()
{
    LookAtMainScene(*m_parts.View);
    m_parts.Scene->SetCameraAngles(kStartDistance, kStartPolar, kStartAzimuth);
}

TCameraPose TViewCommands::CameraPose() const
{
    const TVisualizationControl3D& view = *m_parts.View;
    TCameraPose pose;
    pose.Distance = view.Distance;
    pose.Polar = view.Polar;
    pose.Azimuth = view.Azimuth;
    pose.Center = view.Center;
    pose.Up = view.Up;
    pose.Aspect = view.ClientPixelHeight() > 0 ? static_cast<double>(view.ClientPixelWidth()) / view.ClientPixelHeight()
                                               : 1.0;
    pose.ExtraDepth = static_cast<double>(std::fabs(view.View.ZMax) + std::fabs(view.View.ZMin));
    pose.Far = ViewFarPlane(view.View, view.Eye, pose.ExtraDepth);
    return pose;
}

void TViewCommands::FitCamera()
{
    // Without a finite point there is nothing to fit: the camera stays.
    const std::optional<TCameraPose> framed = FramedCamera(CameraPose(), m_model.Points);
    if (!framed)
        return;
    if (m_parts.Notice->Offers())
        m_parts.Notice->hide();
    m_parts.View->Center = framed->Center;
    m_parts.Scene->SetCameraAngles(framed->Distance, framed->Polar, framed->Azimuth);
}

void TViewCommands::ToggleKeepInView()
{
    m_model.KeepInView = !m_model.KeepInView;
    if (m_model.KeepInView)
        CheckCurveInView();
}

void TViewCommands::CheckCurveInView(const QString& happened)
{
    const double outside = ShareOutOfView(CameraPose(), m_model.Points);
    if (m_model.KeepInView && outside > 0) {
        FitCamera();
        if (!happened.isEmpty())
            m_parts.Notice->Show(happened);
        return;
    }
    if (outside > kOutOfViewShare) {
        const QString text = QStringLiteral("The curve is out of view.");
        m_parts.Notice->Show(happened.isEmpty() ? text : happened + u' ' + text, QStringLiteral("Fit view (F)"),
                             [this] { m_main.RunAction(TMainAction::FitView); });
    } else if (!happened.isEmpty()) {
        m_parts.Notice->Show(happened);
    } else if (m_parts.Notice->Offers()) {
        m_parts.Notice->hide();
    }
}

void TViewCommands::ZoomIn()
{
    const TVisualizationControl3D& view = *m_parts.View;
    m_parts.Scene->SetCameraAngles(std::max(view.Distance / kZoomFactor, kMinCameraDistance), view.Polar, view.Azimuth);
}

void TViewCommands::ZoomOut()
{
    const TVisualizationControl3D& view = *m_parts.View;
    m_parts.Scene->SetCameraAngles(std::min(view.Distance * kZoomFactor, kMaxCameraDistance), view.Polar, view.Azimuth);
}
