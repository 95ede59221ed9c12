#pragma once

// Writing pictures and point sets to files so that a failed write never leaves
// a file that looks complete: everything goes to a temporary file in the
// target's folder, which replaces the target only when it was written whole.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <string>

#include "common/NuTypes.h"

enum class TPictureFormat { Bitmap, Png };

// PNG for a name ending in ".png" (any case), else the Windows bitmap.
TPictureFormat PictureFormatFor(const QString& fileName);

// The image as a Windows bitmap of 32 bits per pixel: BITMAPFILEHEADER,
// BITMAPINFOHEADER (BI_RGB, bottom-up rows), then blue, green, red and a zero
// byte per pixel.
QByteArray EncodeBitmap32(const QImage& image);

// Writes the image in the given format. Raises EInOutError with the system's
// message when the file cannot be written; the target is then left as it was.
void SavePictureFile(const QImage& image, const QString& fileName, TPictureFormat format);

// SavePointSetFile with 10-byte reals, through a temporary file; raises
// EInOutError when the file cannot be written, leaving the target as it was.
void SaveNumiraFile(const TNuSet& set, const std::string& fileName);
