#pragma once

// The scene the main window shows, so that pictures made without a window,
// benchmarks and tests draw the same one: the axes, the trajectory and the
// ball, in the view box and from the camera the program starts with.

#include <array>
#include <type_traits>
#include <vector>

#include "common/NuTypes.h"
#include "recording/SceneState.h"
#include "simulation/DynamicalSystem.h"
#include "view3d/Scene3D.h"
#include "view3d/SceneView.h"

class TVisualizationControl3D;

// The axes; the point set "lorenz" as a line strip coloured per point; the
// ball, hidden at start (di3None), blue, radius 1, at the origin, a sphere of
// 256 slices and 256 stacks.
std::vector<TDrawJob3D> MainSceneJobs();

// The main scene's draw jobs by what they draw: the axes, the trajectory's
// curve and ball, and the curve and ball of each nearby trajectory k ≥ 1.
// The view draws its jobs in list order, so the list keeps the order of
// MainSceneJobs with the nearby pairs after it; only this class knows where
// each job sits. Over a const list it only reads:
//
//     TMainSceneJobs jobs(view.DrawJobs);
//     jobs.Ball().Vector1 = MakeVector3(x, y, z);
//     jobs.SetNearbyCount(3);            // new pairs are default jobs
//     jobs.NearbyCurve(2).Style.Color = NearbyColour(2);
template <typename Jobs>  // TDrawJobs3D, or const TDrawJobs3D to read
class TMainSceneJobs {
public:
    explicit TMainSceneJobs(Jobs& jobs) : m_jobs(jobs) {}

    auto& Axes() const { return m_jobs[kAxes]; }
    auto& Curve() const { return m_jobs[kCurve]; }
    auto& Ball() const { return m_jobs[kBall]; }

    int NearbyCount() const { return m_jobs.size() > kNearby ? static_cast<int>((m_jobs.size() - kNearby) / 2) : 0; }
    void SetNearbyCount(int count) const
        requires(!std::is_const_v<Jobs>)
    {
        m_jobs.resize(kNearby + 2 * static_cast<std::size_t>(count));
    }
    auto& NearbyCurve(int k) const { return m_jobs[kNearby + 2 * static_cast<std::size_t>(k - 1)]; }
    auto& NearbyBall(int k) const { return m_jobs[kNearby + 2 * static_cast<std::size_t>(k - 1) + 1]; }

private:
    static constexpr std::size_t kAxes = 0, kCurve = 1, kBall = 2, kNearby = 3;
    Jobs& m_jobs;
};

// x and y from −50 to 50, z from 0 to 50.
inline constexpr TViewBox3D kMainSceneBox{-50, 50, -50, 50, 0, 50};

// The look-at of the start: from the direction (1/√2, 1/√2, 1) towards
// (0, 0, 20), z up.
void LookAtMainScene(TVisualizationControl3D& view);

// The camera angles of the start.
inline constexpr TNuR kStartDistance = 50;
inline constexpr TNuR kStartPolar = 60;
inline constexpr TNuR kStartAzimuth = -45;

// How the scene frames a system other than Lorenz: its box, a camera that
// sees all of it from the start's direction, and axes, ticks and ball sized
// to the box. Lorenz keeps the start's box and camera exactly.
struct TSystemFraming {
    TViewBox3D Box = kMainSceneBox;
    TNuR Scale = 1;  // scene units per Lorenz unit: the tick spacing, the arrow and ball size
    TNuR Distance = kStartDistance;
    bool Lorenz = true;
    std::array<double, 3> Centre{0, 0, 20};
};
// The framing of `system` drawn from `points`: a built-in system's own box
// while the points fit it; typed equations, which have none, and a built-in
// system at values that make it far larger or smaller, the points' extent
// with a margin. Lorenz keeps the start's box whatever its values.
TSystemFraming SystemFraming(const TSystemDescriptor& system, const TNuSet& points);

// The jobs of MainSceneJobs and the view's light as the state shows them:
// axes or none, the curve 1 or 2 pixels wide, the ball or none in its colour
// and size (scaled with the framing's box).
void ShowSceneState(const TSceneState& state, const TSystemFraming& framing, TSceneView3D& scene);

// The view box and the axes' ticks and arrows of the framing.
void FrameSceneBox(TSceneView3D& scene, const TSystemFraming& framing);
// Sets the view box, the axes' ticks and arrows and the look-at; the camera
// distance is the caller's (it goes with the angles).
void FrameScene(TVisualizationControl3D& view, const TSystemFraming& framing);

// The whole start scene without a window, as the window first shows the
// framed system: the jobs as the state shows them, the box, and the camera
// at the start angles and the framing's distance looking at its centre.
TSceneView3D StartScene(const TSceneState& state, const TSystemFraming& framing = {});
