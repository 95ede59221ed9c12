#include "common/DataFileInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/Exceptions.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

void FailDataFile(const std::string& name, const std::string& reason)
{
    throw EInOutError("Cannot open \"" + name + "\": " + reason);
}

std::size_t TMemoryBytes::Read(void* data, std::size_t count)
{
    const std::size_t n = std::min(count, m_bytes.size() - m_position);
    if (n > 0)
        std::memcpy(data, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

TInputFile::TInputFile(const std::string& fileName) : TByteSource(fileName)
{
    m_fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        FailDataFile(fileName, std::strerror(errno));
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        const int error = errno;
        ::close(m_fd);
        FailDataFile(fileName, std::strerror(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(m_fd);
        FailDataFile(fileName, S_ISDIR(status.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
    if (m_size > kMaxDataFileBytes) {
        ::close(m_fd);
        FailDataFile(fileName, "the file holds " + std::to_string(m_size) + " bytes; files of at most " +
                                   std::to_string(kMaxDataFileBytes) + " bytes (2 GiB) are opened");
    }
}

TInputFile::~TInputFile()
{
    ::close(m_fd);
}

std::size_t TInputFile::Read(void* data, std::size_t count)
{
    std::size_t total = 0;
    while (total < count) {
        const ssize_t n = ::read(m_fd, static_cast<char*>(data) + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            FailDataFile(Name(), std::strerror(errno));
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    return total;
}

TByteReader::TByteReader(TByteSource& source) : m_source(source), m_buffer(kBufferSize) {}

bool TByteReader::Fill()
{
    m_begin = 0;
    m_end = m_source.Read(m_buffer.data(), m_buffer.size());
    return m_end > 0;
}

std::size_t TByteReader::ReadUpTo(void* data, std::size_t count)
{
    char* out = static_cast<char*>(data);
    std::size_t total = 0;
    while (count > 0) {
        if (m_begin == m_end && !Fill())
            break;
        const std::size_t n = std::min(count, m_end - m_begin);
        std::memcpy(out, m_buffer.data() + m_begin, n);
        m_begin += n;
        m_consumed += n;
        out += n;
        count -= n;
        total += n;
    }
    return total;
}

bool TByteReader::Skip(std::uint64_t count)
{
    while (count > 0) {
        if (m_begin == m_end && !Fill())
            return false;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_end - m_begin));
        m_begin += n;
        m_consumed += n;
        count -= n;
    }
    return true;
}

bool TByteReader::ReadLine(std::string& line, std::size_t maxLength, std::int64_t lineNumber)
{
    line.clear();
    bool any = false;
    for (;;) {
        if (m_begin == m_end && !Fill())
            return any;
        any = true;
        const char* begin = m_buffer.data() + m_begin;
        const char* newline = static_cast<const char*>(std::memchr(begin, '\n', m_end - m_begin));
        const std::size_t n = newline ? static_cast<std::size_t>(newline - begin) : m_end - m_begin;
        if (line.size() + n > maxLength)
            FailDataFile(Name(), "line " + std::to_string(lineNumber) + " is longer than " +
                                     std::to_string(maxLength) + " bytes");
        line.append(begin, n);
        const std::size_t taken = n + (newline ? 1 : 0);
        m_begin += taken;
        m_consumed += taken;
        if (newline)
            return true;
    }
}
