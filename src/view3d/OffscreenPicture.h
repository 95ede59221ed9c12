#pragma once

// Pictures of a scene rendered off screen with plain OpenGL framebuffer calls,
// in whichever context is current: the view's own for "Export as bitmap...",
// the surfaceless one for a picture made without a display. Nothing here
// needs a Qt context, so both roads render through the same calls.

#include "common/NuTypes.h"
#include "view3d/ScenePainter.h"

// A framebuffer of W × H pixels, 8 bits per colour channel with a 24-bit depth
// buffer; with samples > 0 multisampled. Bound while it lives only through
// TOffscreenFrame::Binding; the binding before is restored afterwards.
class TOffscreenFrame {
public:
    // Raises EInvalidArgument when OpenGL cannot make a frame of this size.
    TOffscreenFrame(int W, int H, int samples);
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

    // Resolves (or copies) this frame's colour into the target of the same size.
    void BlitInto(const TOffscreenFrame& target) const;

private:
    void Free();

    int m_width;
    int m_height;
    unsigned int m_framebuffer = 0;
    unsigned int m_colour = 0;
    unsigned int m_depth = 0;
};

// The scene painted at size.Width × size.Height and read back top row first,
// each pixel $00RRGGBB. With anti-aliasing the scene is painted with four
// samples per pixel and resolved, line smoothing off meanwhile (the samples
// smooth the lines; smoothing on top would fade each short segment of a
// curve by its own coverage). The painter must be ready in the current context.
TNuPM RenderSceneOffscreen(TScenePainter& painter, const TSceneView3D& scene, TPaintSize size, bool antiAliasing);
