#pragma once

// The main window's scene for recording benchmarks, drawn in a view of the
// window's size: the coloured curve, the axes and the ball; each tick turns
// the camera (when it rotates) and moves the ball as the animation does.

#include <QCoreApplication>
#include <QTest>
#include <cstdio>
#include <span>

#include "common/Vectors.h"
#include "recording/MainScene.h"
#include "simulation/LorenzSystem.h"
#include "view3d/VisualizationControl3D.h"

inline constexpr int kRotSpeed = 10;
inline constexpr int kBallSpeed = 10;

struct Scene {
    TNuSet points;
    bool rotate = true;
    TVisualizationControl3D view;
    int frameIndex = 0;

    Scene()
    {
        ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &points, true, 10, 28, 8.0L / 3, false);
        view.resize(1008, 710);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            std::fprintf(stderr, "the view was not exposed\n");
        if (!view.IsGLReady())
            view.InitGL();
        view.OnPointSetRequest = [this](const std::string&, PNuSet& set) { set = &points; };
        // The main window's scene with the ball shown, as the recording's
        // settings below show it.
        view.DrawJobs = MainSceneJobs();
        TMainSceneJobs(view.DrawJobs).Ball().Kind = di3Sphere;
        view.View = kMainSceneBox;
        LookAtMainScene(view);
        view.Distance = kStartDistance;
        view.Polar = kStartPolar;
        view.Azimuth = kStartAzimuth;
        view.UpdateEye();
    }

    // The animation tick up to the recording step: turn, move the ball,
    // redraw the view, or, when a recording skips that, set the frame state.
    void Tick(bool drawView = true)
    {
        if (rotate) {
            view.Azimuth += static_cast<TNuR>(kRotSpeed) / 10;
            view.UpdateEye();
        }
        frameIndex = (kBallSpeed + frameIndex) % static_cast<int>(points.Vectors.size());
        const std::span<const TNuR> at = points.Vectors[static_cast<std::size_t>(frameIndex)];
        TMainSceneJobs(view.DrawJobs).Ball().Vector1 = MakeVector3(at[0], at[1], at[2]);
        if (drawView) {
            view.DrawScene();
            view.SwapFrame();
        } else {
            view.SetupFrameState();
        }
        // The window's events between ticks, as the 1 ms timer gives them.
        QCoreApplication::processEvents();
    }
};

