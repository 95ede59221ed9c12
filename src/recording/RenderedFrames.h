#pragma once

// The pictures of a recording as they were rendered, before any colour
// reduction: every output (GIF, video, PNG files) is made from them at the
// save. Each is kept losslessly compressed (zlib at its fastest level): the
// scenes are mostly background, so a frame takes a small part of its raw
// size. One thread may append while no other reads; once complete, any
// number of threads may read frames at once.

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <vector>

class TRenderedFrames {
public:
    // One picture as kept. A copy shares the bytes and may be unpacked on
    // any thread, also while frames are being appended.
    struct TPacked {
        int Width = 0;
        int Height = 0;
        QByteArray Pixels;  // compressed rows of 3 × Width bytes
        // The picture, as RGB888.
        QImage Unpack() const;
    };

    // Keeps the picture's pixels as 8-bit RGB.
    void Append(const QImage& image);
    int Count() const { return static_cast<int>(m_frames.size()); }
    // The index-th picture, as RGB888.
    QImage Frame(int index) const { return Packed(index).Unpack(); }
    const TPacked& Packed(int index) const { return m_frames.at(static_cast<std::size_t>(index)); }
    // Bytes held for all pictures: what is reserved, not only what is used.
    std::size_t StoredBytes() const { return m_storedBytes; }

private:
    std::vector<TPacked> m_frames;
    std::size_t m_storedBytes = 0;
};
