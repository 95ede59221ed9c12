#pragma once

// Pictures of a scene rendered off screen with plain OpenGL framebuffer calls,
// in whichever context is current: the view's own for "Export as bitmap...",
// the surfaceless one for a picture made without a display. Nothing here
// needs a Qt context, so both roads render through the same calls.

#include <QImage>
#include <array>
#include <functional>

#include "view3d/ScenePainter.h"

// A framebuffer of W × H pixels, 8 bits per colour channel with a 24-bit depth
// buffer. Bound while it lives only through
// TOffscreenFrame::Binding; the binding before is restored afterwards.
class TOffscreenFrame {
public:
    // Raises EInvalidArgument when OpenGL cannot make a frame of this size.
    TOffscreenFrame(int W, int H);
    ~TOffscreenFrame();
    TOffscreenFrame(const TOffscreenFrame&) = delete;
    TOffscreenFrame& operator=(const TOffscreenFrame&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    class Binding {
    public:
        explicit Binding(const TOffscreenFrame& frame);
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

    private:
        int m_previous = 0;
    };

private:
    void Free();

    int m_width;
    int m_height;
    unsigned int m_framebuffer = 0;
    unsigned int m_colour = 0;
    unsigned int m_depth = 0;
};

// The largest tile side: a tile's frames take 8 bytes a pixel (colour and
// depth), four times that again with anti-aliasing, so a picture of any size
// needs little more memory than its own pixels.
constexpr int kPictureTileSize = 2048;

// Called after each tile with the number of tiles done and their total.
using TTileProgress = std::function<void(int tilesDone, int tileCount)>;

// A picture of the scene at size.Width × size.Height, rendered one tile at a
// time, each tile's pixels written straight into the picture (QImage::
// Format_RGB32, 0xffRRGGBB). Every tile draws the whole picture with the same
// projection and viewport, shifted so that only its own part falls into its
// frame: clipping, line widths, point sizes and samples are those of a single
// pass, so the tiles join without seams. With anti-aliasing the scene is
// painted with four samples per pixel and resolved, line smoothing off
// meanwhile (the samples smooth the lines; smoothing on top would fade each
// short segment of a curve by its own coverage).
//
// The picture keeps a copy of the scene: it shows the scene as it was when
// it started, whatever changes before the last tile. It holds no OpenGL
// objects between tiles; the context the painter is ready in must be current
// when it is made and at each RenderNextTile.
class TTiledPicture {
public:
    // Raises EInvalidArgument when the size is not positive, when OpenGL
    // cannot render a picture of this size or its pixels do not fit in memory.
    TTiledPicture(TScenePainter& painter, const TSceneView3D& scene, TPaintSize size, bool antiAliasing,
                  int tileSize = kPictureTileSize);

    int TileCount() const { return m_columns * m_rows; }
    int TilesDone() const { return m_done; }
    bool Done() const { return m_done == TileCount(); }
    // Renders the next tile into the picture. Paint errors propagate.
    void RenderNextTile();
    // The picture; complete once Done.
    const QImage& Image() const { return m_image; }

private:
    // What a frame takes over from the one drawn before it (see
    // TScenePainter::SetupView): the model-view matrix the light goes
    // through, and the normal and colour lit lines start with.
    struct TCarriedState {
        std::array<double, 16> ModelView{};
        std::array<float, 4> Normal{};
        std::array<float, 4> Color{};
        static TCarriedState Current();
        void Apply() const;
    };

    TScenePainter& m_painter;
    TSceneView3D m_scene;
    TPaintSize m_size;
    bool m_antiAliasing;
    int m_tileWidth = 0;
    int m_tileHeight = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_done = 0;
    TCarriedState m_start;
    QImage m_image;
};

// Renders the first tile of that picture and throws it away: the context then
// holds the state a frame of the scene leaves behind, as in a window where a
// frame of the scene always comes before a picture of it.
// The longest side of a picture the current context can render (tiled or not):
// every tile sets the whole picture as its viewport.
int LargestViewportSide();

void PaintFirstTile(TScenePainter& painter, const TSceneView3D& scene, TPaintSize size, bool antiAliasing);

// The whole picture at once; a size ≤ 0 gives a null image.
QImage RenderSceneOffscreen(TScenePainter& painter, const TSceneView3D& scene, TPaintSize size, bool antiAliasing,
                            const TTileProgress& progress = {}, int tileSize = kPictureTileSize);
