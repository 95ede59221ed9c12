#include "recording/RenderedFrames.h"

#include <cstring>
#include <stdexcept>

void TRenderedFrames::Append(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int rowBytes = rgb.width() * 3;
    const qsizetype size = static_cast<qsizetype>(rowBytes) * rgb.height();
    QByteArray rows;
    if (rgb.bytesPerLine() == rowBytes) {
        // Rows without padding are compressed where they are.
        rows = QByteArray::fromRawData(reinterpret_cast<const char*>(rgb.constBits()), size);
    } else {
        rows = QByteArray(size, Qt::Uninitialized);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(rows.data() + static_cast<qsizetype>(y) * rowBytes, rgb.constScanLine(y), rowBytes);
    }
    TPacked stored{rgb.width(), rgb.height(), qCompress(rows, 1)};
    // The compressor's buffer is sized for a picture that does not compress
    // and keeps that size: without this, a frame of a few tens of kB would
    // hold half a MB for the whole recording.
    stored.Pixels.squeeze();
    m_storedBytes += static_cast<std::size_t>(stored.Pixels.capacity());
    m_frames.push_back(std::move(stored));
}

QImage TRenderedFrames::TPacked::Unpack() const
{
    const QByteArray rows = qUncompress(Pixels);
    const int rowBytes = Width * 3;
    if (rows.size() != static_cast<qsizetype>(rowBytes) * Height)
        throw std::runtime_error("A recorded frame could not be restored (out of memory).");
    QImage image(Width, Height, QImage::Format_RGB888);
    for (int y = 0; y < Height; ++y)
        std::memcpy(image.scanLine(y), rows.constData() + static_cast<qsizetype>(y) * rowBytes, rowBytes);
    return image;
}
