#include "recording/ImageBitmap.h"

#include <cstdint>
#include <cstring>

std::unique_ptr<TBitmap> ImageToBitmap(const QImage& image)
{
    if (image.isNull())
        return std::make_unique<TBitmap>();
    // RGB32 holds blue, green, red, 0xFF in memory on this little-endian
    // platform: the bitmap's layout but for the fourth byte.
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf32bit);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = bitmap->ScanLine(y);
        std::memcpy(line, rgb.constScanLine(y), static_cast<std::size_t>(width) * 4);
        for (int x = 0; x < width; ++x)
            line[4 * x + 3] = 0;
    }
    return bitmap;
}
