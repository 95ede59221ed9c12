/*
 * Copies a rendered picture out of OpenGL into a pixel matrix, and turns such a matrix into a Qt
 * image. ReadFrontBuffer reads into a scratch buffer, flips it so the top row comes first and
 * clears each pixel's alpha byte. PixmapToBitmap then sets that byte to 0xFF.
 */
#include "view3d/PixelReadback.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

void ReadFrontBuffer(int W, int H, TNuPM& PM)
{
    // The matrix is reset first, so a W or H of zero or less returns an empty matrix rather than
    // the old contents.
    PM = TNuPM{};
    if (W <= 0 || H <= 0)
        return;
    PM.Width = W;
    PM.Height = H;
    PM.Pixels.assign(static_cast<std::size_t>(W) * H, 0);
    std::vector<std::uint32_t> rows(PM.Pixels.size());
    // Rows are packed without padding, so row i of the scratch buffer starts at word i·W.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Bytes blue, green, red, alpha: read as a little-endian word that is $AARRGGBB.
    glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's row 0 is the bottom of the picture.
    for (int i = 0; i < H; ++i) {
        const std::uint32_t* source = rows.data() + static_cast<std::size_t>(i) * W;
        std::uint32_t* target = PM.row(H - 1 - i);
        std::transform(source, source + W, target, [](std::uint32_t p) { return p & 0x00FFFFFFu; });
    }
}

QImage PixmapToBitmap(const TNuPM& PM)
{
    // A matrix whose Pixels hold fewer than Width × Height words gives a null image instead of
    // being read past its end.
    if (PM.empty() || PM.Pixels.size() < static_cast<std::size_t>(PM.Width) * PM.Height)
        return {};
    QImage image(PM.Width, PM.Height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < PM.Height; ++y) {
        const std::uint32_t* source = PM.row(y);
        auto* target = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        std::transform(source, source + PM.Width, target, [](std::uint32_t p) { return p | 0xFF000000u; });
    }
    return image;
}
