/*
 * Sends bytes buffered by WriteByte to the underlying stream as GIF sub-blocks. FlushBlock writes
 * nothing while no byte is pending, so calling it twice is harmless.
 */
#include "gif/GifWriter.h"

void TGIFWriter::Write(const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < count; ++i)
        WriteByte(bytes[i]);
}

void TGIFWriter::FlushBlock()
{
    if (!m_flushPending)
        return;
    m_buffer[0] = static_cast<std::uint8_t>(m_fill - 1);
    const int fill = m_fill;
    m_fill = 1;
    m_flushPending = false;
    m_stream.Write(m_buffer.data(), static_cast<std::size_t>(fill));
}
