#pragma once

// The LZW encoder of GIF image data: variable-width codes packed least
// significant bit first, a clear and an end code, at most 12 bits per code,
// the output cut into sub-blocks of at most 255 bytes (TGIFWriter).

#include <array>
#include <cstdint>
#include <memory>

#include "gif/GifStream.h"
#include "gif/GifTypes.h"
#include "gif/GifWriter.h"

// The encoder's string table. The plain table of the algorithm (a modulo by
// the prime 8009 and doubling probes; the tests keep it as the reference) puts
// a division and a badly predicted probe loop between one pixel and the next,
// and that chain is what bounds the encoder. Here the first slot is prefix × 4 xor a fixed
// 14-bit spread of the pixel: two cheap operations on the prefix, and no two
// strings that end in the same pixel share a first slot. With 16384 slots the
// at most 3837 strings fill under a quarter of the table, so linear probing
// nearly always settles on the first slot (96 % of lookups on recorded frames,
// 90 % on noise). Slots hold key × 4096 + code, key = prefix × 256 + pixel; prefixes stay
// below 4095, so no stored string looks like an empty slot.
class TLZWCodeTable {
public:
    static constexpr int kSlotBits = 14;
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    TLZWCodeTable() { Wipe(); }
    void Wipe() { m_slots.fill(kEmpty); }
    // Walks from the first slot of (prefix, pixel): the code of that string,
    // or −1 with slot left on the empty slot where the string belongs.
    int Find(int prefix, int pixel, std::uint32_t& slot) const
    {
        const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | static_cast<std::uint32_t>(pixel);
        slot = (static_cast<std::uint32_t>(prefix) << (kSlotBits - 12)) ^ kSpread[static_cast<std::size_t>(pixel)];
        for (;;) {
            const std::uint32_t entry = m_slots[slot];
            if ((entry >> 12) == key)
                return static_cast<int>(entry & 0xFFF);
            if (entry == kEmpty)
                return -1;
            slot = (slot + 1) & kSlotMask;
        }
    }
    void StoreAt(std::uint32_t slot, int prefix, int pixel, int code)
    {
        m_slots[slot] = (static_cast<std::uint32_t>(prefix) << 20) | (static_cast<std::uint32_t>(pixel) << 12) |
                        static_cast<std::uint32_t>(code);
    }

private:
    // Fibonacci hashing of the pixel: its top 14 bits of pixel × 2^32 / φ.
    static constexpr std::array<std::uint16_t, 256> kSpread = [] {
        std::array<std::uint16_t, 256> spread{};
        for (std::uint32_t p = 0; p < 256; ++p)
            spread[p] = static_cast<std::uint16_t>((p * 0x9E3779B9u) >> (32 - kSlotBits));
        return spread;
    }();
    std::array<std::uint32_t, std::size_t{1} << kSlotBits> m_slots;
};

class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;
    // Writes one frame's image data: minimum code size, sub-blocks, terminator.
    virtual void EncodeFrame(TStream& stream, int bitsPerPixel, int width, int height, bool interlaced,
                             const std::uint8_t* data, int indexLimit) = 0;
    TGIFWarning OnWarning;
};

class TLZWEncoder final : public TGIFEncoder {
public:
    void EncodeFrame(TStream& stream, int bitsPerPixel, int width, int height, bool interlaced,
                     const std::uint8_t* data, int indexLimit) override;

private:
    void EncodeIndices();
    void EmitCode(int code);
    void EmitClear();
    bool NextPixel();
    int CheckedPixel(std::uint8_t pixel) const;

    int m_indexLimit = 0;
    int MinCodeSize = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_interlaced = false;
    const std::uint8_t* m_data = nullptr;
    TGIFWriter* m_writer = nullptr;
    std::uint32_t BitBucket = 0;
    int BucketBits = 0;
    bool ResetPending = false;
    int CodeWidth = 0;
    int InitialCodeWidth = 0;
    int CodeLimit = 0;
    int ClearCode = 0;
    int EndCode = 0;
    const std::uint8_t* PixelCursor = nullptr;
    int PixelsLeftInRow = 0;
    int CurrentRow = 0;
    int InterlacePass = 0;
    int Prefix = 0;
    int NextCode = 0;
    std::unique_ptr<TLZWCodeTable> Table;
};
