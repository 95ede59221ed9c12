#include "view3d/GLPrimitives.h"

#include <GL/gl.h>

#include <cassert>

QOpenGLContext* GLContext = nullptr;

QSurfaceFormat WindowPixelFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(16);
    format.setStencilBufferSize(0);
    format.setSamples(0);
    return format;
}

QOpenGLFramebufferObjectFormat BitmapPixelFormat()
{
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setInternalTextureFormat(GL_RGBA8);
    format.setSamples(0);
    return format;
}

void DrawBox(double x, double y, double z, double dx, double dy, double dz)
{
    const double X = x + dx;
    const double Y = y + dy;
    const double Z = z + dz;
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(x, y, Z);
    glVertex3d(X, y, Z);
    glVertex3d(X, Y, Z);
    glVertex3d(x, Y, Z);
    glNormal3d(0, 0, -1);
    glVertex3d(x, y, z);
    glVertex3d(x, Y, z);
    glVertex3d(X, Y, z);
    glVertex3d(X, y, z);
    glNormal3d(-1, 0, 0);
    glVertex3d(x, y, Z);
    glVertex3d(x, Y, Z);
    glVertex3d(x, Y, z);
    glVertex3d(x, y, z);
    glNormal3d(1, 0, 0);
    glVertex3d(X, y, Z);
    glVertex3d(X, y, z);
    glVertex3d(X, Y, z);
    glVertex3d(X, Y, Z);
    glNormal3d(0, 1, 0);
    glVertex3d(x, Y, Z);
    glVertex3d(X, Y, Z);
    glVertex3d(X, Y, z);
    glVertex3d(x, Y, z);
    glNormal3d(0, -1, 0);
    glVertex3d(x, y, Z);
    glVertex3d(X, y, Z);
    glVertex3d(X, y, z);
    glVertex3d(x, y, z);
    glEnd();
}

TGLMatrix GLMatrix(double m0, double m1, double m2, double m3, double m4, double m5, double m6, double m7, double m8,
                   double m9, double m10, double m11, double m12, double m13, double m14, double m15)
{
    return {m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15};
}

TGLMatrix GLMatrixFrom3x3(const TNuRMatrix& M)
{
    assert(M.size() == 3 && M[0].size() == 3 && M[1].size() == 3 && M[2].size() == 3);
    const auto d = [&M](int row, int column) { return static_cast<double>(M[row][column]); };
    return {d(0, 0), d(1, 0), d(2, 0), 0, d(0, 1), d(1, 1), d(2, 1), 0, d(0, 2), d(1, 2), d(2, 2), 0, 0, 0, 0, 1};
}
