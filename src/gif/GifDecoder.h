#pragma once

// The decoding side of GIF image data: the bit reader that takes
// variable-width codes from the sub-block reader (TGIFReader; least
// significant bit first), and the LZW decoder that turns the codes into colour
// indices, in plain or interlaced row order.
//
// Allocation bound: a frame may claim at most kMaxPixelsPerDataByte pixels for
// every byte of its image that is really in the stream (the 10-byte descriptor,
// the code size byte and its sub-blocks with their length bytes). One LZW code
// of 12 bits stands for at most 4096 pixels, that is at most 2731 pixels per
// byte, so no well-formed frame comes near the bound; a larger claim is
// rejected with "Invalid image size" before anything is allocated. Every frame
// is bounded by its own bytes, so a whole image holds at most
// kMaxPixelsPerDataByte × (file size) index bytes, and the decoder's own tables
// are a fixed 40 KB.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "gif/GifReader.h"
#include "gif/GifTypes.h"

inline constexpr std::int64_t kMaxPixelsPerDataByte = 4096;

// Codes of 1 to 13 bits, least significant bit first, across sub-block
// boundaries. A code that the data cannot complete gives -1 and the warning
// "Decoder bit buffer under-run".
class TGIFBitReader {
public:
    TGIFBitReader(TGIFReader& reader, TGIFWarning warning) : m_reader(reader), m_warning(std::move(warning)) {}
    int ReadCode(int bits)
    {
        if (m_count < bits && !Fill(bits))
            return -1;
        const int code = static_cast<int>(m_bits & ((1u << bits) - 1));
        m_bits >>= bits;
        m_count -= bits;
        return code;
    }

private:
    bool Fill(int bits);

    TGIFReader& m_reader;
    TGIFWarning m_warning;
    // The low m_count bits are unread data; bits above them may already hold
    // part of the next unread byte.
    std::uint64_t m_bits = 0;
    int m_count = 0;
    const std::uint8_t* m_next = nullptr;
    const std::uint8_t* m_end = nullptr;
};

// Decodes one frame's LZW data into a width × height index buffer that the
// caller has cleared. Decoding ends at the end code, at a failed code read or
// when every pixel is filled; the pixels not reached keep their cleared value.
class TLZWDecoder {
public:
    static constexpr int kTableSize = 8192;  // codes of up to 13 bits (code size 12)
    static constexpr int kStackSize = 8191;

    TLZWDecoder();
    TGIFWarning OnWarning;
    // Called every 10000 pixels.
    std::function<void()> OnProgress;

    // Raises "Circular decoder table entry" for a code that is its own prefix
    // and "Invalid GIF data" when a string would overflow the pixel stack.
    // Returns the number of pixels decoded.
    std::size_t Decode(TGIFBitReader& bits, int codeSize, std::uint8_t* pixels, int width, int height,
                       bool interlaced);

private:
    // One allocation, left uninitialised: Decode prepares only the entries the
    // frame's code widths can reach, so a small frame pays for a few hundred
    // entries rather than all 8192.
    struct TTables {
        std::uint16_t Prefix[kTableSize];
        std::uint8_t Suffix[kTableSize];
        std::uint8_t Stack[kStackSize];
    };
    std::unique_ptr<TTables> m_tables;
};
