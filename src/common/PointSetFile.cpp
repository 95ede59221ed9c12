#include "common/PointSetFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/Exceptions.h"

namespace {

// A write-only file with a buffer; every failure raises EInOutError carrying
// the system's message, and the descriptor is closed on every path.
class OutputFile {
public:
    explicit OutputFile(const std::string& name) : m_name(name)
    {
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0)
            Fail(errno);
        m_buffer.reserve(kBufferSize);
    }
    ~OutputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const char*>(data);
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        if (m_buffer.size() >= kBufferSize)
            Flush();
    }
    void WriteInt32(std::int32_t value) { Write(&value, sizeof value); }  // x86-64 is little-endian

    void Flush()
    {
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                Fail(errno);
            }
            done += static_cast<std::size_t>(n);
        }
        m_buffer.clear();
    }
    // Flushes and closes; a close that fails (a deferred write error) is an error too.
    void Close()
    {
        Flush();
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            Fail(errno);
    }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;

    [[noreturn]] void Fail(int error)
    {
        m_buffer.clear();
        throw EInOutError(m_name + ": " + std::strerror(error));
    }

    std::string m_name;
    int m_fd = -1;
    std::vector<char> m_buffer;
};

void WriteReal(OutputFile& file, TNuR x, std::uint8_t realSize)
{
    switch (realSize) {
    case 4: {
        const float f = static_cast<float>(x);
        file.Write(&f, 4);
        break;
    }
    case 8: {
        const double d = static_cast<double>(x);
        file.Write(&d, 8);
        break;
    }
    case 10:
        file.Write(&x, 10);  // the 80-bit value as it is held
        break;
    }
}

}  // namespace

void SavePointSetFile(const TNuSet& Set, const std::string& FileName, std::uint8_t RealSize)
{
    OutputFile file(FileName);
    file.Write("POINTSET", 8);
    const TNuVectorList& points = Set.Vectors;
    if (!points.empty()) {
        const std::size_t dimension = points.front().size();
        file.WriteInt32(static_cast<std::int32_t>(points.size()));
        file.WriteInt32(static_cast<std::int32_t>(dimension));
        file.WriteInt32(RealSize);
        if (RealSize == 4 || RealSize == 8 || RealSize == 10) {
            for (std::span<const TNuR> point : points) {
                if (point.size() != dimension) {
                    // The file keeps the header and the points before this one.
                    file.Close();
                    throw EIncompatibleVectorDimensions(Messages::kPositionVectorDimensions);
                }
                for (TNuR component : point)
                    WriteReal(file, component, RealSize);
            }
        }
    }
    file.Close();
}
