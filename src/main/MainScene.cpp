/*
 * Builds the main scene's three draw jobs, in order axes, a coloured line strip named lorenz and a
 * ball job of kind di3None at the origin with radius 1, and aims the 3-D view.
 */
#include "main/MainScene.h"

#include <cmath>

#include "common/Vectors.h"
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
    // 1/√2 ≈ 0.7071, used for both of the first two coordinates and cast to double for SetLookAt.
    const TNuR halfRoot2 = 1.0L / std::sqrt(2.0L);
    view.SetLookAt(static_cast<double>(halfRoot2), static_cast<double>(halfRoot2), 1, 0, 0, 20, 0, 0, 1);
}
