#include "recording/RenderedFrames.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

TRenderedFrames::TPacked Pack(const QImage& image)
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
    TRenderedFrames::TPacked stored{rgb.width(), rgb.height(), qCompress(rows, 1)};
    // The compressor's buffer is sized for a picture that does not compress
    // and keeps that size: without this, a frame of a few tens of kB would
    // hold half a MB for the whole recording.
    stored.Pixels.squeeze();
    return stored;
}

bool Ready(const std::future<TRenderedFrames::TPacked>& packing)
{
    return packing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

TRenderedFrames::~TRenderedFrames()
{
    DropPending();
}

void TRenderedFrames::Append(const QImage& image)
{
    TakePacked(m_packing.size() >= kPackingAtOnce ? m_packing.size() - kPackingAtOnce + 1 : 0);
    // The copy shares the picture's pixels, which nothing changes any more.
    m_packing.push_back(std::async(std::launch::async, [image] { return Pack(image); }));
}

void TRenderedFrames::Complete()
{
    TakePacked(m_packing.size());
}

void TRenderedFrames::TakePacked(std::size_t waitFor)
{
    while (!m_packing.empty() && (waitFor > 0 || Ready(m_packing.front()))) {
        std::future<TPacked> packing = std::move(m_packing.front());
        m_packing.pop_front();
        if (waitFor > 0)
            --waitFor;
        TPacked stored;
        try {
            stored = packing.get();
        } catch (...) {
            DropPending();
            throw;
        }
        m_storedBytes += static_cast<std::size_t>(stored.Pixels.capacity());
        m_frames.push_back(std::move(stored));
    }
}

void TRenderedFrames::DropPending() noexcept
{
    // A packer's future waits for its thread when destroyed.
    m_packing.clear();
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
