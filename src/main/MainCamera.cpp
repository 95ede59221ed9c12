// Moving the camera from the menu and the keyboard: back to the start, the
// whole curve in view, nearer and farther; and keeping a changed curve in view.

#include <algorithm>
#include <cmath>
#include <optional>

#include "recording/MainScene.h"
#include "main/MainWindow.h"
#include "main/ViewNotice.h"
#include "view3d/CameraFit.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// One press of + or − changes the distance by this factor.
constexpr TNuR kZoomFactor = 1.25L;

// A curve with more than this share of its points off the picture has left
// the view: the window offers to frame it.
constexpr double kOutOfViewShare = 0.1;

}  // namespace

void TmainFrm::aResetViewExecute()
{
    LookAtMainScene(*m_parts.View);
    SetCameraAngles(kStartDistance, kStartPolar, kStartAzimuth);
}

TCameraPose TmainFrm::CameraPose() const
{
    const TVisualizationControl3D& view = *m_parts.View;
    TCameraPose pose;
    pose.Distance = view.Distance;
    pose.Polar = view.Polar;
    pose.Azimuth = view.Azimuth;
    pose.Center = view.Center;
    pose.Up = view.Up;
    pose.Aspect = view.ClientPixelHeight() > 0 ? static_cast<double>(view.ClientPixelWidth()) / view.ClientPixelHeight() : 1.0;
    pose.ExtraDepth = static_cast<double>(std::fabs(view.View.ZMax) + std::fabs(view.View.ZMin));
    pose.Far = ViewFarPlane(view.View, view.Eye, pose.ExtraDepth);
    return pose;
}

void TmainFrm::aFitViewExecute()
{
    // Without a finite point there is nothing to fit: the camera stays.
    const std::optional<TCameraPose> framed = FramedCamera(CameraPose(), m_model.Points);
    if (!framed)
        return;
    if (m_parts.Notice->Offers())
        m_parts.Notice->hide();
    m_parts.View->Center = framed->Center;
    SetCameraAngles(framed->Distance, framed->Polar, framed->Azimuth);
}

void TmainFrm::aKeepInViewExecute()
{
    m_model.KeepInView = !m_model.KeepInView;
    if (m_model.KeepInView)
        CheckCurveInView();
}

void TmainFrm::CheckCurveInView(const QString& happened)
{
    const double outside = ShareOutOfView(CameraPose(), m_model.Points);
    if (m_model.KeepInView && outside > 0) {
        aFitViewExecute();
        if (!happened.isEmpty())
            m_parts.Notice->Show(happened);
        return;
    }
    if (outside > kOutOfViewShare) {
        const QString text = QStringLiteral("The curve is out of view.");
        m_parts.Notice->Show(happened.isEmpty() ? text : happened + u' ' + text, QStringLiteral("Fit view (F)"),
                       [this] { RunAction(TMainAction::FitView); });
    } else if (!happened.isEmpty()) {
        m_parts.Notice->Show(happened);
    } else if (m_parts.Notice->Offers()) {
        m_parts.Notice->hide();
    }
}

void TmainFrm::aZoomInExecute()
{
    const TVisualizationControl3D& view = *m_parts.View;
    SetCameraAngles(std::max(view.Distance / kZoomFactor, kMinCameraDistance), view.Polar, view.Azimuth);
}

void TmainFrm::aZoomOutExecute()
{
    const TVisualizationControl3D& view = *m_parts.View;
    SetCameraAngles(std::min(view.Distance * kZoomFactor, kMaxCameraDistance), view.Polar, view.Azimuth);
}
