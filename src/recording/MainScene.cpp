#include "recording/MainScene.h"

#include <cmath>

#include "common/Vectors.h"
#include "view3d/SceneMath.h"
#include "view3d/VisualizationControl3D.h"

std::vector<TDrawJob3D> MainSceneJobs()
{
    TDrawJob3D axes = DefaultDrawJob3D();
    axes.Kind = di3Axes;
    TDrawJob3D curve = DefaultDrawJob3D();
    curve.Kind = di3ColoredLineStrip;
    curve.Name = "lorenz";
    TDrawJob3D ball = DefaultDrawJob3D();
    ball.Kind = di3None;
    ball.Style.Color = 255;
    ball.Vector1 = ZeroVector(3);
    ball.Radius = 1.0L;
    ball.Style.Size = 256;
    ball.Style.Size2 = 256;
    return {axes, curve, ball};
}

void LookAtMainScene(TVisualizationControl3D& view)
{
    const TNuR halfRoot2 = 1.0L / std::sqrt(2.0L);
    view.SetLookAt(static_cast<double>(halfRoot2), static_cast<double>(halfRoot2), 1, 0, 0, 20, 0, 0, 1);
}

void ShowSceneState(const TSceneState& state, TSceneView3D& scene)
{
    scene.DrawJobs[kAxesJob].Kind = state.Axes ? di3Axes : di3None;
    scene.DrawJobs[kCurveJob].Style.Size = state.ThickLines ? 2 : 1;
    TDrawJob3D& ball = scene.DrawJobs[kBallJob];
    ball.Kind = state.Ball ? di3Sphere : di3None;
    ball.Style.Color = state.BallColour;
    ball.Radius = state.BallSize;
    scene.Light = state.Light;
}

TSceneView3D StartScene(const TSceneState& state)
{
    TSceneView3D scene;
    scene.DrawJobs = MainSceneJobs();
    ShowSceneState(state, scene);
    scene.View = kMainSceneBox;
    scene.Eye = EyeFromAngles(kStartDistance, kStartPolar, kStartAzimuth);
    scene.Center = {0, 0, 20};
    scene.Up = {0, 0, 1};
    return scene;
}
