#include "gif/GifDecoder.h"

#include <algorithm>
#include <cstring>

#include "gif/GifMessages.h"

using namespace GifMessages;

// ---- bit reader -----------------------------------------------------------

bool TGIFBitReader::Fill(int bits)
{
    // Keep up to 64 bits ahead; a code never spans more than three bytes.
    if (m_count <= 56 && m_end - m_next >= 8) {
        // Eight bytes in one load, of which the loop below would take the
        // first (64 - m_count) / 8, ending in the same state. The bits of the
        // bytes not taken land above m_count, exactly where the next fill
        // ORs the same bytes again, so they never change a code.
        std::uint64_t word = 0;
        for (int i = 0; i < 8; ++i)
            word |= static_cast<std::uint64_t>(m_next[i]) << (8 * i);
        const int take = (64 - m_count) / 8;
        m_bits |= word << m_count;
        m_next += take;
        m_count += 8 * take;
        return true;
    }
    while (m_count <= 56) {
        if (m_next == m_end) {
            const std::span<const std::uint8_t> chunk = m_reader.NextChunk();
            if (chunk.empty())
                break;
            m_next = chunk.data();
            m_end = chunk.data() + chunk.size();
        }
        m_bits |= static_cast<std::uint64_t>(*m_next++) << m_count;
        m_count += 8;
    }
    if (m_count >= bits)
        return true;
    if (m_warning)
        m_warning(nullptr, wsWarning, sDecodeTooFewBits);
    return false;
}

// ---- LZW decoder ----------------------------------------------------------

TLZWDecoder::TLZWDecoder() : m_tables(std::make_unique_for_overwrite<TTables>()) {}

namespace {

// Where the next pixel goes: rows in order, or in the four passes of GIF
// interlacing (rows 0, 8, 16, …; 4, 12, …; 2, 6, …; 1, 3, …).
struct TRowCursor {
    std::uint8_t* Pixels;
    int Width;
    int Height;
    bool Interlaced;
    int Row = 0;
    int Step = 8;
    int Pass = 0;
    std::uint8_t* Next = nullptr;
    std::size_t LeftInRow = 0;  // the whole buffer when not interlaced

    void Start()
    {
        Next = Pixels;
        LeftInRow = Interlaced ? static_cast<std::size_t>(Width) : static_cast<std::size_t>(Width) * Height;
    }
    // False when every row is filled.
    bool NextRow()
    {
        if (!Interlaced)
            return false;
        Row += Step;
        // After pass 0 the step stays 8 and the next row is 4; each later
        // change halves the step and starts at half of it. A pass whose first
        // row lies beyond the frame is passed over at once.
        while (Row >= Height) {
            if (++Pass > 3)
                return false;
            if (Pass > 1)
                Step /= 2;
            Row = Step / 2;
        }
        Next = Pixels + static_cast<std::size_t>(Row) * Width;
        LeftInRow = static_cast<std::size_t>(Width);
        return true;
    }
};

}  // namespace

std::size_t TLZWDecoder::Decode(TGIFBitReader& bits, int codeSize, std::uint8_t* pixels, int width, int height,
                                bool interlaced)
{
    const std::size_t total = static_cast<std::size_t>(width) * height;
    if (total == 0)
        return 0;
    std::uint16_t* const prefix = m_tables->Prefix;
    std::uint8_t* const suffix = m_tables->Suffix;
    std::uint8_t* const stack = m_tables->Stack;
    const int clearCode = 1 << codeSize;
    const int endCode = clearCode + 1;
    int codeWidth = codeSize + 1;
    int nextFree = clearCode + 2;
    int limit = 2 * clearCode;  // = 1 << codeWidth

    // Every code is its own suffix until an entry overwrites it; prefixes that
    // no entry set are 0, a root, so even a stream that refers to codes it
    // never defined walks a short, finite chain. Entries below `ready` hold
    // that start value or one this frame wrote. Every index touched stays
    // below it: a code read is below limit, a previous code or a stored prefix
    // was read earlier, and the entry being defined is nextFree. So `ready`
    // only has to keep above limit and nextFree, both of which grow only
    // where limit doubles (a clear code lowers them again).
    int ready = 0;
    auto prepare = [&](int count) {
        for (; ready < count; ++ready) {
            prefix[ready] = 0;
            suffix[ready] = static_cast<std::uint8_t>(ready);
        }
    };
    prepare(std::max(limit, nextFree + 1));
    int previous = 0;
    std::uint8_t first = 0;
    bool afterClear = true;  // the stream starts as if a clear code had been read

    TRowCursor cursor{pixels, width, height, interlaced};
    cursor.Start();
    std::size_t produced = 0;
    std::size_t nextReport = 10000;

    for (;;) {
        int code = bits.ReadCode(codeWidth);
        if (code < 0)
            break;
        if (code == clearCode || afterClear) {
            codeWidth = codeSize + 1;
            nextFree = clearCode + 2;
            limit = 2 * clearCode;
            while (code == clearCode) {
                code = bits.ReadCode(codeWidth);
                if (code < 0)
                    return produced;
            }
            if (code == endCode)
                break;
            afterClear = false;
            previous = code;
            first = static_cast<std::uint8_t>(code);
            *cursor.Next++ = first;
            ++produced;
            if (--cursor.LeftInRow == 0 && !cursor.NextRow())
                break;
            continue;
        }
        if (code == endCode)
            break;

        // The string is `first` followed by the stack read from the top
        // down; a root, the common code in busy images, is `first` alone.
        int sp = 0;
        if (code < clearCode) {
            first = static_cast<std::uint8_t>(code);
        } else {
            int walk = code;
            if (walk >= nextFree) {
                // The code being defined right now: the previous string and its first character.
                stack[sp++] = first;
                walk = previous;
            }
            while (walk > endCode) {
                if (prefix[walk] == walk)
                    throw GIFException(sDecodeCircular);
                if (sp >= kStackSize)
                    throw GIFException(sInvalidData);
                stack[sp++] = suffix[walk];
                walk = prefix[walk];
            }
            if (sp >= kStackSize)
                throw GIFException(sInvalidData);
            first = suffix[walk];
        }

        if (nextFree < 4096) {
            prefix[nextFree] = static_cast<std::uint16_t>(previous);
            suffix[nextFree] = first;
            ++nextFree;
            if (nextFree >= limit && limit < 4096) {
                limit *= 2;
                ++codeWidth;
                prepare(std::max(limit, nextFree + 1));
            }
        }
        previous = code;

        *cursor.Next++ = first;
        ++produced;
        if (--cursor.LeftInRow == 0 && !cursor.NextRow())
            break;
        bool full = false;
        while (sp > 0) {
            const std::size_t n = std::min(static_cast<std::size_t>(sp), cursor.LeftInRow);
            std::uint8_t* out = cursor.Next;
            for (std::size_t k = 0; k < n; ++k)
                out[k] = stack[--sp];
            cursor.Next += n;
            cursor.LeftInRow -= n;
            produced += n;
            if (cursor.LeftInRow == 0 && !cursor.NextRow()) {
                full = true;
                break;
            }
        }
        if (full)
            break;
        if (produced >= nextReport) {
            nextReport = produced + 10000;
            if (OnProgress)
                OnProgress();
        }
    }
    return produced;
}
