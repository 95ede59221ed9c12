#pragma once

// The pictures of a recording as they were rendered, before any colour
// reduction: every output (GIF, video, PNG files) is made from them at the
// save. Each is kept losslessly compressed (zlib at its fastest level): the
// scenes are mostly background, so a frame takes a small part of its raw
// size. A picture is packed on a thread of its own while the next one
// renders; at most kPackingAtOnce wait to be packed. One thread appends and
// reads while frames are appended; once complete, any number of threads may
// read frames at once.

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <deque>
#include <future>

class TRenderedFrames {
public:
    static constexpr std::size_t kPackingAtOnce = 2;

    // One picture as kept. A copy shares the bytes and may be unpacked on
    // any thread, also while frames are being appended.
    struct TPacked {
        int Width = 0;
        int Height = 0;
        QByteArray Pixels;  // compressed rows of 3 × Width bytes
        // The picture, as RGB888.
        QImage Unpack() const;
    };

    TRenderedFrames() = default;
    TRenderedFrames(const TRenderedFrames&) = delete;
    TRenderedFrames& operator=(const TRenderedFrames&) = delete;
    ~TRenderedFrames();

    // Keeps the picture's pixels as 8-bit RGB. Returns once the picture is
    // handed to its packer, unless kPackingAtOnce pictures are still being
    // packed: then the oldest is waited for. Throws what the packing of an
    // earlier picture threw; that picture and the ones after it are dropped,
    // so the frames kept are always the first ones appended.
    void Append(const QImage& image);
    // Waits until every picture appended is packed, and throws as Append.
    void Complete();
    // The frames packed so far; all of them after Complete.
    int Count() const { return static_cast<int>(m_frames.size()); }
    // The index-th picture, as RGB888.
    QImage Frame(int index) const { return Packed(index).Unpack(); }
    const TPacked& Packed(int index) const { return m_frames.at(static_cast<std::size_t>(index)); }
    // Bytes held for the packed pictures: what is reserved, not only what is used.
    std::size_t StoredBytes() const { return m_storedBytes; }

private:
    // Keeps the packed pictures in order; waits for the first `waitFor` of
    // those still being packed.
    void TakePacked(std::size_t waitFor);
    void DropPending() noexcept;

    // A deque, so that a frame handed out stays where it is while others are added.
    std::deque<TPacked> m_frames;
    std::deque<std::future<TPacked>> m_packing;
    std::size_t m_storedBytes = 0;
};
