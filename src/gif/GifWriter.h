#pragma once

// The writing end of GIF image data: bytes collected into sub-blocks.

#include <array>
#include <cstdint>

#include "gif/GifStream.h"

// Collects bytes into sub-blocks: a length byte, then up to 255 data bytes.
class TGIFWriter final : public TGIFStream {
public:
    explicit TGIFWriter(TStream& stream) : TGIFStream(stream) {}
    // Flushes the last, partial block; call it (or FlushBlock) before the
    // writer goes away, as a destructor cannot report a failed write.
    ~TGIFWriter() override = default;
    void Write(const void* buffer, std::size_t count) override;
    void WriteByte(std::uint8_t value)
    {
        m_buffer[m_fill++] = value;
        m_flushPending = true;
        if (m_fill == 256)
            FlushBlock();
    }
    void FlushBlock();

private:
    std::array<std::uint8_t, 256> m_buffer{};
    int m_fill = 1;  // byte 0 is the block's length
    bool m_flushPending = false;
};
