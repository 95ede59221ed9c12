// Moving the camera from the menu and the keyboard: back to the start, the
// whole curve in view, nearer and farther.

#include <algorithm>

#include "recording/MainScene.h"
#include "main/MainWindow.h"
#include "view3d/CameraFit.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// One press of + or − changes the distance by this factor.
constexpr TNuR kZoomFactor = 1.25L;

}  // namespace

void TmainFrm::aResetViewExecute()
{
    LookAtMainScene(*VisualizationControl3D1);
    SetCameraAngles(kStartDistance, kStartPolar, kStartAzimuth);
}

void TmainFrm::aFitViewExecute()
{
    const TVisualizationControl3D& view = *VisualizationControl3D1;
    TCameraPose pose;
    pose.Polar = view.Polar;
    pose.Azimuth = view.Azimuth;
    pose.Center = view.Center;
    pose.Up = view.Up;
    pose.Aspect = view.ClientPixelHeight() > 0 ? static_cast<double>(view.ClientPixelWidth()) / view.ClientPixelHeight() : 1.0;
    pose.ExtraDepth = static_cast<double>(std::fabs(view.View.ZMax) + std::fabs(view.View.ZMin));
    // Without a finite point there is nothing to fit: the camera stays.
    if (const std::optional<TNuR> distance = FitCameraDistance(pose, FPointSet))
        SetCameraAngles(*distance, view.Polar, view.Azimuth);
}

void TmainFrm::aZoomInExecute()
{
    const TVisualizationControl3D& view = *VisualizationControl3D1;
    SetCameraAngles(std::max(view.Distance / kZoomFactor, kMinCameraDistance), view.Polar, view.Azimuth);
}

void TmainFrm::aZoomOutExecute()
{
    const TVisualizationControl3D& view = *VisualizationControl3D1;
    SetCameraAngles(std::min(view.Distance * kZoomFactor, kMaxCameraDistance), view.Polar, view.Azimuth);
}
