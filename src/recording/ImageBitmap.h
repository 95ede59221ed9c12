#pragma once

// Rendered pictures handed to the GIF codec, which has bitmap types of its own
// and never sees Qt.

#include <QImage>
#include <memory>

#include "gif/GifGraphic.h"

// The picture as the codec's 32-bit bitmap: blue, green, red, 0 per pixel,
// rows top first. A null picture gives an empty bitmap.
std::unique_ptr<TBitmap> ImageToBitmap(const QImage& image);
