#pragma once

// Draws a scene layer's cloud of points with their fading trails into the
// current context, with fixed-function vertex and colour arrays.

#include "view3d/Scene3D.h"

// Nothing when the cloud has no points. Leaves the context's state as it
// found it.
void PaintCloud(const TSceneCloud& cloud);
