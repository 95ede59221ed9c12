#pragma once

// The small OpenGL layer under the 3-D view: the program's rendering-context
// handle, the two surface roles, a solid box and 4 × 4 matrices. Everything
// acts on the context current on the calling (user-interface) thread.

#include <QOpenGLFramebufferObjectFormat>
#include <QSurfaceFormat>
#include <array>

#include "common/NuTypes.h"

class QOpenGLContext;

// The rendering context of the view that initialised OpenGL last; null before
// that and after the context is torn down.
extern QOpenGLContext* GLContext;

// The on-screen role: compatibility profile (for the fixed-function calls),
// double-buffered, 8 bits per colour channel, depth of at least 16 bits.
QSurfaceFormat WindowPixelFormat();
// The off-screen role: a single colour buffer of 8 bits per channel with a
// depth buffer, rendered into and read back with glReadPixels.
QOpenGLFramebufferObjectFormat BitmapPixelFormat();

// The solid box with corner (x, y, z) and extent (dx, dy, dz) as six quads,
// each after its outward normal; the current colour is kept.
void DrawBox(double x, double y, double z, double dx, double dy, double dz);

// A 4 × 4 matrix in OpenGL's column-major order: element k is row k mod 4,
// column k div 4.
using TGLMatrix = std::array<double, 16>;
TGLMatrix GLMatrix(double m0, double m1, double m2, double m3, double m4, double m5, double m6, double m7, double m8,
                   double m9, double m10, double m11, double m12, double m13, double m14, double m15);
// The homogeneous matrix whose upper-left 3 × 3 block is M (3 rows of 3).
TGLMatrix GLMatrixFrom3x3(const TNuRMatrix& M);
