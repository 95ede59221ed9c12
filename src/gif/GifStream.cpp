#include "gif/GifStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

#include "common/Exceptions.h"

std::int64_t TStream::Size()
{
    const std::int64_t here = Position();
    const std::int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(here, TSeekOrigin::soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, std::size_t count)
{
    if (Read(buffer, count) != count)
        throw EInOutError("Stream read error");
}

void TStream::WriteWord(std::uint16_t value)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    Write(bytes, 2);
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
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
    const std::int64_t target = base + offset;
    if (target < 0)
        throw EInOutError("Stream seek error");
    m_position = static_cast<std::size_t>(target);
    return target;
}

std::vector<std::uint8_t> TMemoryStream::TakeData()
{
    m_position = 0;
    return std::exchange(m_data, {});
}

void TMemoryStream::Clear()
{
    m_data.clear();
    m_position = 0;
}

namespace {
constexpr std::size_t kFileBufferSize = 64 * 1024;
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : m_fileName(fileName)
{
    if (mode == TFileMode::fmCreate)
        m_fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    else
        m_fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw EInOutError("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
    m_buffer.reserve(kFileBufferSize);
}

TFileStream::~TFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TFileStream::Fail(int error) const
{
    throw EInOutError("Cannot write file \"" + m_fileName + "\": " + std::strerror(error));
}

void TFileStream::Flush()
{
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            m_buffer.clear();
            Fail(error);
        }
        done += static_cast<std::size_t>(n);
    }
    m_buffer.clear();
}

void TFileStream::Close()
{
    if (m_fd < 0)
        return;
    Flush();
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        Fail(errno);
}

void TFileStream::Write(const void* buffer, std::size_t count)
{
    if (m_fd < 0)
        throw EInOutError("Cannot write file \"" + m_fileName + "\": the file is closed");
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (m_buffer.size() + count > kFileBufferSize)
        Flush();
    if (count >= kFileBufferSize) {
        m_buffer.assign(bytes, bytes + count);
        Flush();
        return;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    Flush();
    std::size_t done = 0;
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
    Flush();
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (result < 0)
        throw EInOutError("Cannot seek in file \"" + m_fileName + "\": " + std::strerror(errno));
    return result;
}
