#pragma once

// The reading end of GIF image data: the sub-block reader that joins the data
// bytes of consecutive sub-blocks into one stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "gif/GifStream.h"

// Reads the data bytes of a chain of sub-blocks from the stream beneath, a
// buffer of whole sub-blocks at a time; a length byte of 0 (or the end of the
// stream) ends the chain.
class TGIFReader final : public TGIFStream {
public:
    static constexpr std::size_t kBufferSize = 4096;
    explicit TGIFReader(TStream& stream) : TGIFStream(stream) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    // The buffered bytes not yet taken (refilled first when none are left);
    // empty at the end of the chain. The bytes count as read.
    std::span<const std::uint8_t> NextChunk();
    // Passes over what is left of the chain, terminator included.
    void Skip();
    bool Ended() const { return m_ended && m_position == m_fill; }

private:
    void Refill();

    // Only [m_position, m_fill) is ever read, so the buffer is left uninitialised.
    std::array<std::uint8_t, kBufferSize> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_fill = 0;
    bool m_ended = false;  // the terminator (or the stream's end) was met
};

// The data bytes of the sub-block chain that starts at the stream's position,
// counting length bytes, read up to `enough` bytes; the position is restored.
std::int64_t MeasureSubBlocks(TStream& stream, std::int64_t enough);
