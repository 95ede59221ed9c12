/*
 * TGIFReader turns a chain of GIF sub-blocks into a plain byte stream. Refill packs whole
 * sub-blocks into a 4096-byte buffer until the chain ends or the next sub-block would not fit.
 * Read and NextChunk take bytes from [m_position, m_fill) and call Refill once that range is
 * empty. Skip drops the rest of the chain, and MeasureSubBlocks sizes a chain without keeping its
 * data.
 */
#include "gif/GifReader.h"

#include <algorithm>
#include <cstring>

#include "gif/GifMessages.h"

using namespace GifMessages;

void TGIFReader::Refill()
{
    // Refill is called only when every buffered byte has been taken, so it starts the buffer from
    // empty.
    m_position = 0;
    m_fill = 0;
    while (!m_ended && m_fill < kBufferSize) {
        std::uint8_t length = 0;
        if (m_stream.Read(&length, 1) != 1 || length == 0) {
            m_ended = true;
            break;
        }
        // A length byte is at most 255. For example, with 3900 bytes buffered, a 255-byte block
        // needs more than the 196 left, so its length byte is stepped back over and read again at
        // the next refill; this needs a stream that can seek.
        if (length > kBufferSize - m_fill) {
            // Whole sub-blocks only: this one waits for the next refill.
            m_stream.Seek(-1, TSeekOrigin::soCurrent);
            break;
        }
        const std::size_t got = m_stream.Read(m_buffer.data() + m_fill, length);
        m_fill += got;
        // On a short read, the bytes that did arrive stay in the buffer, a warning is raised, and
        // the chain counts as ended.
        if (got < length) {
            if (OnWarning)
                OnWarning(nullptr, wsWarning, sOutOfData);
            m_ended = true;
        }
    }
}

std::span<const std::uint8_t> TGIFReader::NextChunk()
{
    if (m_position == m_fill) {
        if (m_ended)
            return {};
        Refill();
    }
    std::span<const std::uint8_t> chunk(m_buffer.data() + m_position, m_fill - m_position);
    // The whole rest of the buffer is handed out at once and marked as taken.
    m_position = m_fill;
    return chunk;
}

std::size_t TGIFReader::Read(void* buffer, std::size_t count)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (m_position == m_fill) {
            if (m_ended)
                break;
            Refill();
            // The loop goes around again after a refill. If the refill met the end of the chain,
            // it added nothing and set m_ended, and the next pass breaks out.
            continue;
        }
        const std::size_t n = std::min(count - done, m_fill - m_position);
        std::memcpy(out + done, m_buffer.data() + m_position, n);
        m_position += n;
        done += n;
    }
    return done;
}

void TGIFReader::Skip()
{
    m_position = m_fill = 0;
    // 255 bytes is the largest sub-block, so each block's data fits in this scratch buffer.
    std::uint8_t scratch[255];
    while (!m_ended) {
        std::uint8_t length = 0;
        if (m_stream.Read(&length, 1) != 1 || length == 0)
            m_ended = true;
        else if (m_stream.Read(scratch, length) < length)
            m_ended = true;
    }
}

// The sum counts each length byte and the data bytes actually present, cut at the stream's size.
// It is checked only before each block, so it can pass `enough` by one block. For example, a
// 10-byte block and then the terminator give 1 + 10 + 1 = 12.
std::int64_t MeasureSubBlocks(TStream& stream, std::int64_t enough)
{
    const std::int64_t start = stream.Position();
    const std::int64_t size = stream.Size();
    std::int64_t position = start;
    std::int64_t total = 0;
    while (total < enough && position < size) {
        std::uint8_t length = 0;
        stream.SetPosition(position);
        if (stream.Read(&length, 1) != 1)
            break;
        ++position;
        ++total;
        if (length == 0)
            break;
        const std::int64_t present = std::min<std::int64_t>(length, size - position);
        total += present;
        position += present;
    }
    stream.SetPosition(start);
    return total;
}
