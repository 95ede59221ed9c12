#pragma once

// Byte streams the codec reads and writes: in memory and on disk. A write
// either stores every byte or raises; nothing is dropped silently.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/FileWriter.h"
#include "gif/GifTypes.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes and returns how many were read (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes all count bytes or raises.
    virtual void Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    virtual std::int64_t Size();
    // Reads exactly count bytes or raises EInOutError "Stream read error".
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteByte(std::uint8_t value) { Write(&value, 1); }
    void WriteWord(std::uint16_t value);
};

class TMemoryStream : public TStream {
public:
    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(m_data.size()); }

    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::vector<std::uint8_t> TakeData();
    void Clear();

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_position = 0;
};

// A file opened for reading.
class TFileStream : public TStream {
public:
    // Raises EInOutError "Cannot open file "<name>": <system message>".
    explicit TFileStream(const std::string& fileName);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    // Raises EInOutError: the file is open for reading only.
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    const std::string& FileName() const { return m_fileName; }

private:
    std::string m_fileName;
    int m_fd = -1;
};

// The codec's writing end of a file writer (see common/FileWriter.h): bytes
// go straight to the writer, whose owner closes or commits it. The writer
// never moves back, so only the position can be asked for.
class TFileWriterStream : public TStream {
public:
    explicit TFileWriterStream(TFileWriter& file) : m_file(file) {}

    // Raises EInOutError: the file is open for writing only.
    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override { m_file.Write(buffer, count); }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

private:
    TFileWriter& m_file;
};

// Base of the codec's wrapper streams: each implements only its direction, and
// any other operation is a programming error reported as a GIF error.
class TGIFStream : public TStream {
public:
    explicit TGIFStream(TStream& stream) : m_stream(stream) {}
    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    TGIFWarning OnWarning;

protected:
    TStream& m_stream;
};
