#pragma once

// Anti-aliasing by jittered passes: the scene is painted four times into the
// bound frame, each time moved by a different fraction of a pixel, and the
// four pictures are averaged. Each pass rasterises the lines as plain
// one-pixel lines, which never leave a gap, so every line pixel is the mean
// of how often the line crossed it.
//
// Multisampled frames did the same job before, but Mesa's software rasteriser
// loses some samples of multisampled lines: curves came out speckled with
// pixels darker than both the line and the background, and whole rows just
// below some of its 64-pixel block edges were drawn fainter.
//
//   const auto pixels = PaintJitteredPasses(painter, width, height, [&] { painter.Paint(scene, size); });
//   PutPixels(pixels, width, height);    // into the frame bound for drawing

#include <cstdint>
#include <functional>
#include <vector>

class TScenePainter;

// Paints with `paint` once per offset into the frame bound now, and returns
// the rounded mean of the passes' lower-left width × height pixels, rows from
// the bottom, each a little-endian $AARRGGBB word. Line smoothing is off
// during the passes and the painter's offset back at zero afterwards, also
// when `paint` raises.
std::vector<std::uint32_t> PaintJitteredPasses(TScenePainter& painter, int width, int height,
                                               const std::function<void()>& paint);

// Writes `pixels` (as PaintJitteredPasses returns them) into the lower-left
// corner of the frame bound for drawing, replacing what is there; the
// context's state is as before afterwards.
void PutPixels(const std::vector<std::uint32_t>& pixels, int width, int height);
