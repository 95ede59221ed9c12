#include "view3d/OffscreenPicture.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "view3d/JitteredPasses.h"

namespace {

[[noreturn]] void TooLarge(int W, int H)
{
    throw EInvalidArgument("A picture of " + std::to_string(W) + " × " + std::to_string(H) +
                           " pixels is larger than OpenGL can render off screen.");
}

}  // namespace

TOffscreenFrame::TOffscreenFrame(int W, int H) : m_width(W), m_height(H)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (W <= 0 || H <= 0 || W > largest || H > largest)
        TooLarge(W, H);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        Free();
        TooLarge(W, H);
    }
}

TOffscreenFrame::~TOffscreenFrame()
{
    Free();
}

void TOffscreenFrame::Free()
{
    if (m_depth)
        glDeleteRenderbuffers(1, &m_depth);
    if (m_colour)
        glDeleteRenderbuffers(1, &m_colour);
    if (m_framebuffer)
        glDeleteFramebuffers(1, &m_framebuffer);
    m_depth = m_colour = m_framebuffer = 0;
}

TOffscreenFrame::Binding::Binding(const TOffscreenFrame& frame)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previous);
    glBindFramebuffer(GL_FRAMEBUFFER, frame.m_framebuffer);
}

TOffscreenFrame::Binding::~Binding()
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previous));
}

int LargestViewportSide()
{
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    return std::min(dims[0], dims[1]);
}

namespace {

// At most 2^21 pixels a tile: 8 MB of colour and as much depth, and still
// one tile for a picture of 1920 × 1080.
constexpr int kTilePixels = 1 << 21;
constexpr int kTileAlignment = 64;

// Tiles of at most tileSize (and what a renderbuffer can hold) a side and
// kTilePixels pixels, in rows from the bottom of the picture.
struct TTileGrid {
    int TileWidth = 0;
    int TileHeight = 0;
    int Columns = 0;
    int Rows = 0;
};

TTileGrid TileGrid(TPaintSize size, int tileSize)
{
    // Every tile sets the whole picture as its viewport, so the picture must
    // fit in one; its lower-left corner then lies at most one picture size
    // below the tile's, which every implementation's viewport bounds allow.
    if (size.Width <= 0 || size.Height <= 0)
        throw EInvalidArgument("A picture of " + std::to_string(size.Width) + " × " + std::to_string(size.Height) +
                               " pixels has no pixels.");
    const int largest = LargestViewportSide();
    if (size.Width > largest || size.Height > largest)
        TooLarge(size.Width, size.Height);
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    const int side = std::max(1, std::min(tileSize, static_cast<int>(renderbuffer)));
    TTileGrid grid;
    grid.TileWidth = std::min(side, size.Width);
    grid.TileHeight = std::min({side, size.Height, std::max(1, kTilePixels / grid.TileWidth)});
    // Mesa's software rasteriser works in blocks of 64 × 64 pixels from the
    // frame's corner and interpolates colour, depth and coverage from there:
    // tiles that start on that grid of the picture round nearly as a single
    // pass does (a few pixels differ, against hundreds with anti-aliasing
    // for tiles off the grid).
    if (grid.TileWidth < size.Width && grid.TileWidth >= kTileAlignment)
        grid.TileWidth -= grid.TileWidth % kTileAlignment;
    if (grid.TileHeight < size.Height && grid.TileHeight >= kTileAlignment)
        grid.TileHeight -= grid.TileHeight % kTileAlignment;
    grid.Columns = (size.Width + grid.TileWidth - 1) / grid.TileWidth;
    grid.Rows = (size.Height + grid.TileHeight - 1) / grid.TileHeight;
    return grid;
}

// Paints the picture into a frame smaller than it, the frame's lower-left
// pixel being the picture's pixel (size.Left, size.Bottom), and returns the
// frame's pixels, rows from the bottom, each a little-endian $AARRGGBB word.
std::vector<std::uint32_t> PaintTile(TScenePainter& painter, const TSceneView3D& scene, TPaintSize size,
                                     bool antiAliasing, const TOffscreenFrame& frame)
{
    const int width = frame.Width();
    const int height = frame.Height();
    TOffscreenFrame::Binding binding(frame);
    if (antiAliasing)
        return PaintJitteredPasses(painter, width, height, [&] { painter.Paint(scene, size); });
    painter.Paint(scene, size);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace

TTiledPicture::TCarriedState TTiledPicture::TCarriedState::Current()
{
    TCarriedState state;
    glGetDoublev(GL_MODELVIEW_MATRIX, state.ModelView.data());
    glGetFloatv(GL_CURRENT_NORMAL, state.Normal.data());
    glGetFloatv(GL_CURRENT_COLOR, state.Color.data());
    return state;
}

void TTiledPicture::TCarriedState::Apply() const
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(ModelView.data());
    glNormal3fv(Normal.data());
    glColor4fv(Color.data());
}

TTiledPicture::TTiledPicture(TScenePainter& painter, const TSceneView3D& scene, TPaintSize size, bool antiAliasing,
                             int tileSize)
    : m_painter(painter), m_scene(scene), m_size(size), m_antiAliasing(antiAliasing)
{
    const TTileGrid grid = TileGrid(size, tileSize);
    m_tileWidth = grid.TileWidth;
    m_tileHeight = grid.TileHeight;
    m_columns = grid.Columns;
    m_rows = grid.Rows;
    m_image = QImage(size.Width, size.Height, QImage::Format_RGB32);
    if (m_image.isNull())
        throw EInvalidArgument("There is not enough memory for a picture of " + std::to_string(size.Width) + " × " +
                               std::to_string(size.Height) + " pixels.");
    m_start = TCarriedState::Current();
}

void TTiledPicture::RenderNextTile()
{
    if (Done())
        return;
    // OpenGL counts rows from the bottom.
    const int left = m_done % m_columns * m_tileWidth;
    const int bottom = m_done / m_columns * m_tileHeight;
    const int width = std::min(m_tileWidth, m_size.Width - left);
    const int height = std::min(m_tileHeight, m_size.Height - bottom);
    const int top = m_size.Height - bottom - height;
    TPaintSize tile = m_size;
    tile.Left = left;
    tile.Bottom = bottom;

    // Every tile starts from the state the picture started with. All but the
    // last give back the state they found, so frames drawn in between see
    // their own; the last leaves what a single pass would leave.
    const bool last = m_done + 1 == TileCount();
    const TCarriedState found = TCarriedState::Current();
    m_start.Apply();
    std::vector<std::uint32_t> pixels;
    try {
        TOffscreenFrame frame(width, height);
        pixels = PaintTile(m_painter, m_scene, tile, m_antiAliasing, frame);
    } catch (...) {
        found.Apply();
        throw;
    }
    if (!last)
        found.Apply();
    for (int i = 0; i < height; ++i) {
        const std::uint32_t* source = pixels.data() + static_cast<std::size_t>(i) * width;
        auto* target = reinterpret_cast<std::uint32_t*>(m_image.scanLine(top + height - 1 - i)) + left;
        std::transform(source, source + width, target, [](std::uint32_t p) { return p | 0xFF000000u; });
    }
    ++m_done;
}

void PaintFirstTile(TScenePainter& painter, const TSceneView3D& scene, TPaintSize size, bool antiAliasing)
{
    const TTileGrid grid = TileGrid(size, kPictureTileSize);
    size.Left = 0;
    size.Bottom = 0;
    TOffscreenFrame frame(grid.TileWidth, grid.TileHeight);
    PaintTile(painter, scene, size, antiAliasing, frame);
}

QImage RenderSceneOffscreen(TScenePainter& painter, const TSceneView3D& scene, TPaintSize size, bool antiAliasing,
                            const TTileProgress& progress, int tileSize)
{
    if (size.Width <= 0 || size.Height <= 0)
        return {};
    TTiledPicture picture(painter, scene, size, antiAliasing, tileSize);
    while (!picture.Done()) {
        picture.RenderNextTile();
        if (progress)
            progress(picture.TilesDone(), picture.TileCount());
    }
    return picture.Image();
}
