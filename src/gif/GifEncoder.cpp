#include "gif/GifEncoder.h"

#include "gif/GifMessages.h"

using namespace GifMessages;

void TLZWEncoder::EncodeFrame(TStream& stream, int bitsPerPixel, int width, int height, bool interlaced,
                              const std::uint8_t* data, int indexLimit)
{
    m_indexLimit = indexLimit;
    m_width = width;
    m_height = height;
    m_interlaced = interlaced;
    m_data = data;

    // A decoder cannot start from 1-bit codes: 2 is the smallest minimum code size.
    MinCodeSize = bitsPerPixel <= 1 ? 2 : bitsPerPixel;
    stream.WriteByte(static_cast<std::uint8_t>(MinCodeSize));

    InitialCodeWidth = CodeWidth = MinCodeSize + 1;
    CodeLimit = (1 << CodeWidth) - 1;
    ClearCode = 1 << MinCodeSize;
    EndCode = ClearCode + 1;
    BitBucket = 0;
    BucketBits = 0;
    ResetPending = false;

    if (!interlaced) {
        PixelsLeftInRow = width * height;
    } else {
        PixelsLeftInRow = width;
        CurrentRow = 0;
        InterlacePass = 0;
    }
    PixelCursor = data;

    TGIFWriter writer(stream);
    writer.OnWarning = OnWarning;
    m_writer = &writer;
    try {
        if (data && width > 0 && height > 0)
            EncodeIndices();
        EmitCode(EndCode);
        writer.FlushBlock();
    } catch (...) {
        // What was compressed so far still goes out, as when the writer is freed.
        try {
            writer.FlushBlock();
        } catch (...) {
        }
        m_writer = nullptr;
        throw;
    }
    m_writer = nullptr;
    stream.WriteByte(0);
}

int TLZWEncoder::CheckedPixel(std::uint8_t pixel) const
{
    if (pixel >= m_indexLimit)
        throw GIFException(sBadPixelValue);
    return pixel;
}

void TLZWEncoder::EncodeIndices()
{
    Table = std::make_unique<TLZWCodeTable>();
    struct FreeTable {
        std::unique_ptr<TLZWCodeTable>& table;
        ~FreeTable() { table.reset(); }
    } freeTable{Table};
    TLZWCodeTable& table = *Table;

    EmitClear();
    Prefix = CheckedPixel(*PixelCursor);

    // The walk order is that of NextPixel, taken a row (or the whole frame) at
    // a time. The state, the bit bucket and code width included, lives in
    // locals: every byte written through the block writer may alias the
    // members, and a call of EmitCode per code would reload them all. The
    // common case of EmitCode (no end code, no reset pending) is written out
    // here; the members are brought up to date around each clear.
    int prefix = Prefix;
    int nextCode = NextCode;
    std::uint32_t bucket = BitBucket;
    int bucketBits = BucketBits;
    int codeWidth = CodeWidth;
    int codeLimit = CodeLimit;
    TGIFWriter& writer = *m_writer;
    const int limit = m_indexLimit;
    auto encodeRun = [&](const std::uint8_t* p, const std::uint8_t* end) {
        for (; p < end; ++p) {
            const int pixel = *p;
            if (pixel >= limit)
                throw GIFException(sBadPixelValue);
            std::uint32_t slot;
            const int code = table.Find(prefix, pixel, slot);
            if (code >= 0) {
                prefix = code;
                continue;
            }
            // Fewer than 8 bits wait in the bucket, so at most 19 are there now.
            bucket |= static_cast<std::uint32_t>(prefix) << bucketBits;
            bucketBits += codeWidth;
            for (; bucketBits >= 8; bucketBits -= 8, bucket >>= 8)
                writer.WriteByte(static_cast<std::uint8_t>(bucket));
            if (nextCode > codeLimit) {
                ++codeWidth;
                codeLimit = codeWidth == 12 ? 4096 : (1 << codeWidth) - 1;
            }
            if (nextCode >= 4095) {
                prefix = pixel;
                BitBucket = bucket;
                BucketBits = bucketBits;
                CodeWidth = codeWidth;
                CodeLimit = codeLimit;
                EmitClear();
                bucket = BitBucket;
                bucketBits = BucketBits;
                codeWidth = CodeWidth;
                codeLimit = CodeLimit;
                nextCode = NextCode;
            } else {
                table.StoreAt(slot, prefix, pixel, nextCode);
                prefix = pixel;
                ++nextCode;
            }
        }
    };
    if (!m_interlaced) {
        encodeRun(PixelCursor + 1, m_data + static_cast<std::size_t>(m_width) * m_height);
    } else {
        encodeRun(PixelCursor + 1, m_data + m_width);
        PixelsLeftInRow = 1;
        while (NextPixel()) {
            encodeRun(PixelCursor, PixelCursor + m_width);
            PixelsLeftInRow = 1;
        }
    }
    BitBucket = bucket;
    BucketBits = bucketBits;
    CodeWidth = codeWidth;
    CodeLimit = codeLimit;
    NextCode = nextCode;
    Prefix = prefix;
    EmitCode(Prefix);
}

bool TLZWEncoder::NextPixel()
{
    if (--PixelsLeftInRow > 0) {
        ++PixelCursor;
        return true;
    }
    if (!m_interlaced)
        return false;
    PixelsLeftInRow = m_width;
    // Interlace passes: rows 0, 8, 16…; 4, 12…; 2, 6, 10…; 1, 3, 5…
    static constexpr int kStep[4] = {8, 8, 4, 2};
    static constexpr int kStart[4] = {0, 4, 2, 1};
    CurrentRow += kStep[InterlacePass];
    while (CurrentRow >= m_height) {
        if (++InterlacePass > 3)
            return false;
        CurrentRow = kStart[InterlacePass];
    }
    PixelCursor = m_data + static_cast<std::size_t>(CurrentRow) * m_width;
    return true;
}

void TLZWEncoder::EmitCode(int code)
{
    if (BucketBits > 0)
        BitBucket = (BitBucket & ((1u << BucketBits) - 1)) | (static_cast<std::uint32_t>(code) << BucketBits);
    else
        BitBucket = static_cast<std::uint32_t>(code);
    BucketBits += CodeWidth;
    while (BucketBits >= 8) {
        m_writer->WriteByte(static_cast<std::uint8_t>(BitBucket & 0xFF));
        BitBucket >>= 8;
        BucketBits -= 8;
    }
    if (code == EndCode) {
        while (BucketBits > 0) {
            m_writer->WriteByte(static_cast<std::uint8_t>(BitBucket & 0xFF));
            BitBucket >>= 8;
            BucketBits -= 8;
        }
    }
    // The width changes after the code went out in the old width.
    if (ResetPending) {
        CodeWidth = InitialCodeWidth;
        CodeLimit = (1 << CodeWidth) - 1;
        ResetPending = false;
    } else if (NextCode > CodeLimit) {
        ++CodeWidth;
        CodeLimit = CodeWidth == 12 ? 4096 : (1 << CodeWidth) - 1;
    }
}

void TLZWEncoder::EmitClear()
{
    ResetPending = true;
    EmitCode(ClearCode);
    Table->Wipe();
    NextCode = ClearCode + 2;
}
