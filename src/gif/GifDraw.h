#pragma once

// Drawing GIF frames and images onto our own 32-bit bitmaps, and the settings
// of the reading side that drawing and loading share.

#include "gif/GifGraphic.h"
#include "gif/GifTypes.h"

class TGIFFrame;

// Settings of the reading side, the same for every image.
struct TGIFRenderSettings {
    // Screens of 8 bits or less would draw through the web palette; the host
    // decides this once at start.
    static inline bool AutoDither = false;
    static inline bool RenderFramesOnLoad = false;
    static inline bool ClearOnLoop = true;
    static constexpr int DefaultFrameDelay = 10;  // hundredths of a second
    static constexpr int MinimumFrameDelay = 3;
    static constexpr int MaximumFrameDelay = 1000;
    static constexpr int MillisecondsPerHundredth = 12;  // at 100 % speed
};

// What a desktop shows behind a picture without a colour of its own.
inline constexpr TColor kWindowColor = 0xFFFFFF;

// Draws a frame (its bitmap, palette and mask) into rect of a 32-bit canvas,
// scaled from logical-screen coordinates, or tiled at screen-size steps;
// transparent leaves the masked pixels alone. Pixels outside the canvas are
// clipped.
void DrawGIFFrame(TGIFFrame& frame, TBitmap& canvas, const TGIFRect& rect, bool transparent, bool tiled = false);
void FillRect(TBitmap& canvas, const TGIFRect& rect, TColor color);
// Raises "Invalid pixel format" unless the canvas has 32 bits per pixel.
void RequireCanvas(const TBitmap& canvas);
