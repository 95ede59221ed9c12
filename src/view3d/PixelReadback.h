#pragma once

// Reading a rendered picture back from OpenGL into a pixel matrix and an image.

#include <QImage>

#include "common/NuTypes.h"

// PM := the lower-left W × H pixels of the framebuffer bound for reading in the
// current context, top row first, each pixel $00RRGGBB. W or H ≤ 0 gives an
// empty matrix.
void ReadFrontBuffer(int W, int H, TNuPM& PM);

// The pixel matrix as a 32-bit image (QImage::Format_RGB32, 0xffRRGGBB, as Qt
// requires of that format); a null image when PM is empty. The image is a value
// of its own: later captures never change or free it.
QImage PixmapToBitmap(const TNuPM& PM);
