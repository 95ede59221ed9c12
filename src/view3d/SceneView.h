#pragma once

// Everything a picture of a scene depends on besides its size and options:
// the view box, the draw jobs, the axes, projection, light and camera. The 3-D
// view is one of these; a picture made without a window fills one itself.

#include <array>
#include <map>
#include <string>

#include "view3d/GlyphMetrics.h"
#include "view3d/Scene3D.h"

struct TSceneView3D {
    TViewBox3D View;
    TDrawJobs3D DrawJobs;
    std::map<std::string, TSceneLayer> Layers;  // drawn after the jobs, by name
    TPointSetRequest OnPointSetRequest;
    TPixelMatrixRequest OnPixelMatrixRequest;  // never raised
    TAxisStyle3D XAxis = DefaultXAxis3D();
    TAxisStyle3D YAxis = DefaultYAxis3D();
    TAxisStyle3D ZAxis = DefaultZAxis3D();
    bool Orto = false;   // orthographic instead of perspective projection
    bool Light = false;  // lighting on

    // The camera: eye, target and up vector.
    TGLVector3f Eye{};
    TGLVector3f Center{0, 0, 0};
    TGLVector3f Up{0, 0, 1};

    TNuR FontExtrusion = 0.1L;  // depth of the glyphs, world units
    std::array<float, 4> LightPosition{10, 10, 10, 1};
    std::array<float, 4> LightSpecular{1, 1, 1, 1};
    std::array<float, 4> LightDiffuse{1, 1, 1, 1};
    std::array<float, 4> SceneAmbient{0.2f, 0.2f, 0.2f, 1};
};
