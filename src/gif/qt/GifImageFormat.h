#pragma once

// Registers our GIF image type with Qt at program start: the image I/O
// handler for the file extension "gif" ("GIF Image") ahead of Qt's own GIF
// reader, and the clipboard type image/gif for copying and pasting.

#include <QImage>
#include <memory>

class QMimeData;
class TGIFImage;

// Call once after the QGuiApplication exists.
void RegisterGifImageFormat();

inline constexpr const char* kGifMimeType = "image/gif";

// Clipboard data holding the image as image/gif bytes, plus a plain image for
// programs that do not read GIF.
std::unique_ptr<QMimeData> GifMimeData(TGIFImage& image);
// Reads pasted data into the image: image/gif bytes through our decoder,
// otherwise a plain image as its one frame. Raises GIFException
// "Unsupported clipboard format" when the data holds neither.
void LoadGifFromMimeData(const QMimeData& data, TGIFImage& image);

// The image's first frame on its logical screen, see-through where transparent.
QImage GifFrameToQImage(TGIFImage& image);
