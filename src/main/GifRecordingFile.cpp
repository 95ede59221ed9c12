#include "main/GifRecordingFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "common/Exceptions.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a newly created file gets: 0666 less the process's umask. The
// umask can only be read by setting it, so it is set straight back.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TReplacingFileStream::TReplacingFileStream(const std::string& fileName) : m_fileName(fileName)
{
    std::string target = fileName;
    struct stat info {};
    mode_t mode = NewFileMode();
    if (::stat(fileName.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            m_fd = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (m_fd < 0)
                Fail("create", errno);
            m_buffer.reserve(kBufferSize);
            return;
        }
        // Replacing a file keeps its permissions, and a link keeps pointing
        // at the file it names rather than being replaced by a file itself.
        mode = info.st_mode & 07777;
        if (char* resolved = ::realpath(fileName.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    m_fileName = target;
    std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        m_fileName = fileName;
        Fail("create", error);
    }
    m_tempName = pattern;
    if (::fchmod(m_fd, mode) != 0) {
        const int error = errno;
        m_fileName = fileName;
        Fail("create", error);
    }
    m_buffer.reserve(kBufferSize);
}

TReplacingFileStream::~TReplacingFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_tempName.empty())
        ::unlink(m_tempName.c_str());
}

std::size_t TReplacingFileStream::Read(void*, std::size_t)
{
    throw EInOutError("Cannot read file \"" + m_fileName + "\": it is open for writing only");
}

std::int64_t TReplacingFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    // Only the position is ever asked for; the writer never moves back.
    const std::int64_t position = m_written + static_cast<std::int64_t>(m_buffer.size());
    if (offset == 0 && origin != TSeekOrigin::soBeginning)
        return position;
    if (origin == TSeekOrigin::soBeginning && offset == position)
        return position;
    throw EInOutError("Cannot seek in file \"" + m_fileName + "\": it is written front to back");
}

void TReplacingFileStream::Fail(const char* what, int error) const
{
    throw EInOutError("Cannot " + std::string(what) + " file \"" + m_fileName + "\": " + std::strerror(error));
}

void TReplacingFileStream::Flush()
{
    if (m_fd < 0)
        throw EInOutError("Cannot write file \"" + m_fileName + "\": the file is closed");
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            m_buffer.clear();
            Fail("write", error);
        }
        done += static_cast<std::size_t>(n);
    }
    m_written += static_cast<std::int64_t>(done);
    m_buffer.clear();
}

void TReplacingFileStream::Write(const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (m_buffer.size() + count > kBufferSize)
        Flush();
    if (count >= kBufferSize) {
        m_buffer.assign(bytes, bytes + count);
        Flush();
        return;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
}

void TReplacingFileStream::Commit()
{
    Flush();
    // The data must be on the disk before the name points at it; otherwise a
    // crash right after the rename could leave an empty file under that name.
    if (!m_tempName.empty() && ::fsync(m_fd) != 0)
        Fail("write", errno);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        Fail("write", errno);
    if (m_tempName.empty())
        return;
    if (::rename(m_tempName.c_str(), m_fileName.c_str()) != 0)
        Fail("write", errno);
    m_tempName.clear();
    // Make the new name itself durable; a failure here loses nothing that
    // was written, so it is not reported.
    const int folder = ::open(FolderOf(m_fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}
