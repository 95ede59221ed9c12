/*
 * Implements the stream types declared in GifStream.h. TStream's shared helpers are built on the
 * three virtual operations, and Size and Position both go through Seek, so a stream whose Seek
 * raises cannot report either. TMemoryStream keeps a growable byte vector with its own position.
 * TFileStream reads a POSIX descriptor, and TFileWriterStream forwards writes to a file writer and
 * can only report its position. Every operation of the TGIFStream base raises. WriteWord writes
 * little-endian, as GIF requires.
 */
#include "gif/GifStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

#include "common/Exceptions.h"
#include "gif/GifMessages.h"

std::int64_t TStream::Size()
{
    // Seeks to the end and back, so the position is unchanged. On a TFileWriterStream the end seek
    // returns the current position, so Size is the number of bytes written so far.
    const std::int64_t here = Position();
    const std::int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(here, TSeekOrigin::soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, std::size_t count)
{
    // Read may return fewer bytes at the end of the data. Asking for 6 bytes with 4 left still
    // consumes the 4, then raises.
    if (Read(buffer, count) != count)
        throw EInOutError("Stream read error");
}

void TStream::WriteWord(std::uint16_t value)
{
    // Low byte first: 0x0140 (320) is written as 0x40, 0x01.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    Write(bytes, 2);
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
    // After a Seek the position may lie beyond the end, so the byte count is clamped to 0 instead
    // of wrapping around.
    const std::size_t available = m_position < m_data.size() ? m_data.size() - m_position : 0;
    const std::size_t n = std::min(count, available);
    if (n > 0)
        std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return n;
}

void TMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    // Writing beyond the end grows the vector. A gap left by seeking past the end is filled with
    // zero bytes by resize.
    if (m_position + count > m_data.size())
        m_data.resize(m_position + count);
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position += count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = static_cast<std::int64_t>(m_position);
    else if (origin == TSeekOrigin::soEnd)
        base = static_cast<std::int64_t>(m_data.size());
    // Seeking beyond the end is allowed; only a negative target raises.
    const std::int64_t target = base + offset;
    if (target < 0)
        throw EInOutError("Stream seek error");
    m_position = static_cast<std::size_t>(target);
    return target;
}

std::vector<std::uint8_t> TMemoryStream::TakeData()
{
    // Moves the bytes out and leaves an empty stream at position 0, ready for reuse.
    m_position = 0;
    return std::exchange(m_data, {});
}

void TMemoryStream::Clear()
{
    m_data.clear();
    m_position = 0;
}

TFileStream::TFileStream(const std::string& fileName) : m_fileName(fileName)
{
    // O_CLOEXEC keeps the descriptor from passing to programs started through exec.
    m_fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw EInOutError("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
}

TFileStream::~TFileStream()
{
    ::close(m_fd);
}

void TFileStream::Write(const void*, std::size_t)
{
    throw EInOutError("Cannot write file \"" + m_fileName + "\": it is open for reading only");
}

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    std::size_t done = 0;
    // read may return fewer bytes than asked, so this loops. EINTR retries, 0 marks the end of the
    // file, and the count gathered so far is returned.
    while (done < count) {
        const ssize_t n = ::read(m_fd, static_cast<std::uint8_t*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError("Cannot read file \"" + m_fileName + "\": " + std::strerror(errno));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (result < 0)
        throw EInOutError("Cannot seek in file \"" + m_fileName + "\": " + std::strerror(errno));
    return result;
}

std::size_t TFileWriterStream::Read(void*, std::size_t)
{
    throw EInOutError("Cannot read file \"" + m_file.FileName() + "\": it is open for writing only");
}

std::int64_t TFileWriterStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const std::int64_t position = m_file.Position();
    // Only seeks that leave the position unchanged succeed: offset 0 from the current place or the
    // end, or the current position from the beginning. Position and Size therefore work, and any
    // other seek raises.
    if ((offset == 0 && origin != TSeekOrigin::soBeginning) || (origin == TSeekOrigin::soBeginning && offset == position))
        return position;
    throw EInOutError("Cannot seek in file \"" + m_file.FileName() + "\": it is written front to back");
}

std::size_t TGIFStream::Read(void*, std::size_t) { throw GIFException(GifMessages::sInvalidStream); }
void TGIFStream::Write(const void*, std::size_t) { throw GIFException(GifMessages::sInvalidStream); }
std::int64_t TGIFStream::Seek(std::int64_t, TSeekOrigin) { throw GIFException(GifMessages::sInvalidStream); }
