#include "view3d/JitteredPasses.h"

#include <GL/gl.h>
#include <array>

#include "view3d/ScenePainter.h"

namespace {

// Four offsets on a rotated grid, in pixels: each row and each column of
// the pixel is sampled once, so near-horizontal and near-vertical lines get
// four coverage levels, as four samples a pixel give.
constexpr std::array<std::array<double, 2>, 4> kOffsets = {
    {{-0.125, -0.375}, {0.375, -0.125}, {-0.375, 0.125}, {0.125, 0.375}}};

}  // namespace

std::vector<std::uint32_t> PaintJitteredPasses(TScenePainter& painter, int width, int height,
                                               const std::function<void()>& paint)
{
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Per channel sums of four 8-bit values fit in 16 bits.
    std::vector<std::uint16_t> sums(count * 4, 0);
    std::vector<std::uint32_t> pass(count);
    const bool smooth = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
    glDisable(GL_LINE_SMOOTH);
    struct TRestore {
        TScenePainter& Painter;
        bool Smooth;
        ~TRestore()
        {
            Painter.SetSubpixelOffset(0, 0);
            if (Smooth)
                glEnable(GL_LINE_SMOOTH);
        }
    } restore{painter, smooth};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const auto& [dx, dy] : kOffsets) {
        painter.SetSubpixelOffset(dx, dy);
        paint();
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pass.data());
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c)
                sums[i * 4 + c] += static_cast<std::uint16_t>((pass[i] >> (8 * c)) & 0xFF);
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t word = 0;
        for (int c = 0; c < 4; ++c)
            word |= static_cast<std::uint32_t>((sums[i * 4 + c] + kOffsets.size() / 2) / kOffsets.size()) << (8 * c);
        pass[i] = word;
    }
    return pass;
}

void PutPixels(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    // Fragments of glDrawPixels pass every per-fragment operation: those that
    // could change a pixel are off while they are written.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    for (const GLenum capability : {GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING, GL_TEXTURE_2D, GL_FOG, GL_ALPHA_TEST,
                                    GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_DITHER})
        glDisable(capability);
    glPixelZoom(1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, width, height);
    glRasterPos2f(-1, -1);
    glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}
