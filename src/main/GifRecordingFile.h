#pragma once

// A file written so that it either appears complete or not at all: the bytes
// go to a hidden temporary file in the target's folder, which replaces the
// target only after every byte reached the disk. A failed write (folder not
// writable, disk full) removes the temporary file and leaves an existing
// target as it was.
//
// A target that exists and is not a regular file (a device such as /dev/full,
// a pipe) cannot be replaced by renaming; it is written directly.

#include <cstdint>
#include <string>
#include <vector>

#include "gif/GifStream.h"

class TReplacingFileStream : public TStream {
public:
    // Creates the temporary file; raises EInOutError "Cannot create file
    // "<target>": <system message>".
    explicit TReplacingFileStream(const std::string& fileName);
    // Without Commit the temporary file is removed; the target is untouched.
    ~TReplacingFileStream() override;
    TReplacingFileStream(const TReplacingFileStream&) = delete;
    TReplacingFileStream& operator=(const TReplacingFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    // Raises EInOutError "Cannot write file "<target>": <system message>".
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

    // Writes what is buffered, syncs, closes and puts the file in place.
    void Commit();
    const std::string& FileName() const { return m_fileName; }
    // The temporary file while it exists; empty when the target is written directly.
    const std::string& TemporaryName() const { return m_tempName; }

private:
    void Flush();
    [[noreturn]] void Fail(const char* what, int error) const;

    std::string m_fileName;
    std::string m_tempName;
    int m_fd = -1;
    std::int64_t m_written = 0;
    std::vector<std::uint8_t> m_buffer;
};
