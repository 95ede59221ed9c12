#pragma once

// One density picture seen from a scene's eye: the points accumulated into a
// histogram of W × H, tone mapped through a colour map. The command line's
// --render density pictures and recordings make their pictures here, and a
// window that records the density makes its frames here too, so the same
// options give the same bytes.
//
//   TDensityFrameSettings frame;  frame.Accumulation.Points = 200'000;
//   TDensityFrame made = MakeDensityFrame(system, frame, scene, 320, 240, control);
//   if (!made.Run.Cancelled) use(made.Picture);
//
// Raises EInvalidArgument for an unknown colour map and when no point lands in
// the picture (the trajectories blew up first, or the camera looks past the
// attractor), Exception when the histogram or the picture do not fit in memory.
// A cancelled run returns at once, with no picture.

#include <QImage>
#include <string>

#include "render/DensityRenderer.h"
#include "render/ToneMapping.h"
#include "view3d/SceneView.h"

struct TDensityFrameSettings {
    TDensitySettings Accumulation;
    std::string ColorMap = "inferno";
    TToneSettings Tone;  // its Depth: 16 gives RGBX64 pictures, 8 RGB32
};

struct TDensityFrame {
    QImage Picture;
    TDensityRun Run;
};

TDensityFrame MakeDensityFrame(const TResolvedSystem& system, const TDensityFrameSettings& settings,
                               const TSceneView3D& scene, int W, int H, const TDensityControl& control);
