#pragma once

// Bytes of a data file being opened, read front to back through a buffer, and
// the limits every data-file reader keeps. Readers raise EInOutError
// "Cannot open "<name>": <what is wrong>" through FailDataFile.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Larger files are refused before anything is read.
inline constexpr std::uint64_t kMaxDataFileBytes = std::uint64_t{2} << 30;
// At most this many points are opened from one file (the longest trajectory
// the program computes); each takes about 70 bytes in memory.
inline constexpr std::int64_t kMaxPointsOpened = 10'000'000;

[[noreturn]] void FailDataFile(const std::string& name, const std::string& reason);

// A source of bytes: a file or, for tests and fuzzing, a block of memory.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    // Copies up to `count` bytes; fewer only at the end.
    virtual std::size_t Read(void* data, std::size_t count) = 0;
    // Size known before reading (the file's size when it was opened).
    virtual std::uint64_t Size() const = 0;
    const std::string& Name() const { return m_name; }

protected:
    explicit TByteSource(std::string name) : m_name(std::move(name)) {}

private:
    std::string m_name;
};

class TMemoryBytes : public TByteSource {
public:
    TMemoryBytes(std::span<const std::uint8_t> bytes, std::string name)
        : TByteSource(std::move(name)), m_bytes(bytes) {}
    std::size_t Read(void* data, std::size_t count) override;
    std::uint64_t Size() const override { return m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

// A regular file of at most kMaxDataFileBytes; anything else (a missing file,
// a folder, a device, a pipe, a file too large) is refused when opening.
class TInputFile : public TByteSource {
public:
    explicit TInputFile(const std::string& fileName);
    ~TInputFile() override;
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    std::size_t Read(void* data, std::size_t count) override;
    std::uint64_t Size() const override { return m_size; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// Buffered reading of a source; counts what it has handed out.
class TByteReader {
public:
    explicit TByteReader(TByteSource& source);
    // Copies up to `count` bytes; fewer only at the end.
    std::size_t ReadUpTo(void* data, std::size_t count);
    // Copies exactly `count` bytes; false when the source ends first.
    bool ReadExact(void* data, std::size_t count) { return ReadUpTo(data, count) == count; }
    // Passes over `count` bytes; false when the source ends first.
    bool Skip(std::uint64_t count);
    // The bytes up to the next '\n' (left out) or the end, into `line`; false
    // at the end. Raises when a line is longer than `maxLength`.
    bool ReadLine(std::string& line, std::size_t maxLength, std::int64_t lineNumber);
    std::uint64_t Consumed() const { return m_consumed; }
    const std::string& Name() const { return m_source.Name(); }

private:
    bool Fill();

    TByteSource& m_source;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::uint64_t m_consumed = 0;
};
