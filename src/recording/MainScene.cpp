/*
 * Builds and frames the main window's 3D scene without a window: the draw job list, the start
 * camera, and, for systems other than Lorenz, a view box, scale and camera distance measured from
 * the points. SystemFraming picks a box and turns it into a TSystemFraming. StartScene,
 * ShowSceneState, FrameSceneBox and FrameScene then apply that framing to a scene or a live view.
 * ShowSceneState relies on the job order that MainSceneJobs returns, which TMainSceneJobs indexes.
 */
#include "recording/MainScene.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    // The order axes, curve, ball is the one TMainSceneJobs indexes (0, 1, 2); any other order
    // makes its accessors reach the wrong job.
    return {axes, curve, ball};
}

void LookAtMainScene(TVisualizationControl3D& view)
{
    const TNuR halfRoot2 = 1.0L / std::sqrt(2.0L);
    view.SetLookAt(static_cast<double>(halfRoot2), static_cast<double>(halfRoot2), 1, 0, 0, 20, 0, 0, 1);
}

void ShowSceneState(const TSceneState& state, const TSystemFraming& framing, TSceneView3D& scene)
{
    const TMainSceneJobs jobs(scene.DrawJobs);
    jobs.Axes().Kind = state.Axes ? di3Axes : di3None;
    jobs.Curve().Style.Size = state.ThickLines ? 2 : 1;
    TDrawJob3D& ball = jobs.Ball();
    ball.Kind = state.Ball ? di3Sphere : di3None;
    ball.Style.Color = state.BallColour;
    // BallSize is in Lorenz units, so the ball grows with the framing: a BallSize of 1.5 at Scale
    // 0.5 gives a radius of 0.75.
    ball.Radius = state.BallSize * framing.Scale;
    scene.Light = state.Light;
}

TSceneView3D StartScene(const TSceneState& state, const TSystemFraming& framing)
{
    TSceneView3D scene;
    scene.DrawJobs = MainSceneJobs();
    ShowSceneState(state, framing, scene);
    FrameSceneBox(scene, framing);
    scene.Eye = EyeFromAngles(framing.Distance, kStartPolar, kStartAzimuth);
    const auto& c = framing.Centre;
    scene.Center = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    scene.Up = {0, 0, 1};
    return scene;
}

namespace {

// 1, 2 or 5 times a power of ten, the nearest at or above `value`.
TNuR NiceStep(TNuR value)
{
    // For 0.3 the floor of log10 is −1, so power is 0.1 and the loop returns 0.5. For 7 the power
    // is 1, 5 falls short and 10 is returned. value must be positive for the logarithm to have a
    // finite floor.
    const TNuR power = std::pow(10.0L, std::floor(std::log10(value)));
    for (const TNuR m : {1.0L, 2.0L, 5.0L})
        if (m * power >= value * (1 - 1e-9L))
            return m * power;
    return 10 * power;
}

// A typed system has no box of its own: the points' extent with a margin.
TAttractorBox BoxAround(const TNuSet& points)
{
    TAttractorBox box{0, 0, 0, 0, 0, 0};
    bool first = true;
    for (const auto& p : points.Vectors) {
        // Infinite or NaN points are left out so they cannot stretch the box; with no finite point
        // the box stays at the origin.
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
    // The margin is a tenth of the longest side and at least 0.1: points spanning 30 units get 3
    // on every side, and a single point gets 0.1.
    const TNuR margin = std::max({box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin, 1.0L}) / 10;
    return {box.XMin - margin, box.XMax + margin, box.YMin - margin, box.YMax + margin, box.ZMin - margin,
            box.ZMax + margin};
}

TNuR Extent(const TAttractorBox& box)
{
    return std::max({box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin});
}

// True when `inner` lies in `outer` widened by a quarter of its extent.
bool BoxHolds(const TAttractorBox& outer, const TAttractorBox& inner)
{
    const TNuR slack = Extent(outer) / 4;
    return inner.XMin >= outer.XMin - slack && inner.XMax <= outer.XMax + slack && inner.YMin >= outer.YMin - slack &&
           inner.YMax <= outer.YMax + slack && inner.ZMin >= outer.ZMin - slack && inner.ZMax <= outer.ZMax + slack;
}

TSystemFraming FramingFor(const TAttractorBox& box, bool lorenz)
{
    TSystemFraming framing;
    // Lorenz keeps the defaults untouched: the start box, Scale 1, distance 50 and centre (0, 0,
    // 20).
    if (lorenz)
        return framing;
    framing.Lorenz = false;
    framing.Box = {box.XMin, box.XMax, box.YMin, box.YMax, box.ZMin, box.ZMax};
    const TNuR extent = Extent(box);
    // The Lorenz box is 100 units wide; the camera stands as far off, relative to the box.
    framing.Scale = NiceStep(extent / 100);
    const TNuR pulledBack = std::fabs(box.ZMax) + std::fabs(box.ZMin);  // the view's own step back
    // For a box 30 units across with z from −5 to 25, pulledBack is 30, so the distance is max(0,
    // 15) = 15; half the extent is the floor.
    framing.Distance = std::max(extent - pulledBack, extent / 2);
    framing.Centre = {static_cast<double>((box.XMin + box.XMax) / 2), static_cast<double>((box.YMin + box.YMax) / 2),
                      static_cast<double>((box.ZMin + box.ZMax) / 2)};
    return framing;
}

}  // namespace

TSystemFraming SystemFraming(const TSystemDescriptor& system, const TNuSet& points)
{
    if (system.Kind == TSystemKind::Lorenz)
        return FramingFor(system.Box, true);
    // A gallery system at other values than its own may be far larger or
    // smaller than its box: then, as typed equations, its measured extent.
    const TAttractorBox measured = BoxAround(points);
    // A gallery system's own box is used only when the points fit it with a quarter's slack and
    // span at least a quarter of its extent; every other kind uses the measured box.
    const bool ownBox = system.Kind == TSystemKind::Gallery && BoxHolds(system.Box, measured) &&
                        Extent(measured) >= Extent(system.Box) / 4;
    return FramingFor(ownBox ? system.Box : measured, false);
}

void FrameSceneBox(TSceneView3D& scene, const TSystemFraming& framing)
{
    scene.View = framing.Box;
    for (auto [axis, defaults] : {std::pair{&scene.XAxis, DefaultXAxis3D()}, std::pair{&scene.YAxis, DefaultYAxis3D()},
                                  std::pair{&scene.ZAxis, DefaultZAxis3D()}}) {
        // Every axis default is scaled by the same factor, so a Scale of 0.5 halves the tick
        // spacing, the label spacing and the arrows.
        axis->TickSpacing = defaults.TickSpacing * framing.Scale;
        axis->LabelSpacing = defaults.LabelSpacing * framing.Scale;
        axis->ArrowRadius = defaults.ArrowRadius * framing.Scale;
        axis->ArrowLength = defaults.ArrowLength * framing.Scale;
    }
}

void FrameScene(TVisualizationControl3D& view, const TSystemFraming& framing)
{
    FrameSceneBox(view, framing);
    if (framing.Lorenz) {
        LookAtMainScene(view);
        return;
    }
    const TNuR halfRoot2 = 1.0L / std::sqrt(2.0L);
    const auto& c = framing.Centre;
    // The eye is one step from the centre along (1/√2, 1/√2, 1), which fixes only the direction;
    // the caller sets the distance.
    view.SetLookAt(c[0] + static_cast<double>(halfRoot2), c[1] + static_cast<double>(halfRoot2), c[2] + 1, c[0], c[1],
                   c[2], 0, 0, 1);
}
