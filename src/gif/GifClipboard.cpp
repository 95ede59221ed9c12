// Pasting from the clipboard: a GIF stream or a bitmap.

#include "gif/GifModel.h"
#include "gif/GifMessages.h"

using namespace GifMessages;

void TGIFImage::LoadFromClipboardFormat(const TClipboardData& data)
{
    if (data.FormatName != sGIFImage || data.Data.empty())
        throw GIFException(sUnsupportedClipboardFormat);
    TMemoryStream stream;
    stream.Write(data.Data.data(), data.Data.size());
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TGIFImage::LoadFromClipboardFormat(const std::string& formatName, TBitmap* bitmap)
{
    if (formatName != kClipboardBitmapFormat || !bitmap || bitmap->Empty())
        throw GIFException(sUnsupportedClipboardFormat);
    Assign(bitmap);
}
