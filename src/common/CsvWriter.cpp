#include "common/CsvWriter.h"

#include <cassert>
#include <charconv>

std::string CsvReal(TNuR value)
{
    // to_chars never consults the locale.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 21);
    assert(result.ec == std::errc());
    return std::string(buffer, result.ptr);
}

void TCsvWriter::Separate()
{
    if (m_recordStarted)
        m_file.Write(",", 1);
    m_recordStarted = true;
}

void TCsvWriter::Field(std::string_view text)
{
    assert(text.find_first_of(",\"\r\n") == std::string_view::npos);
    Separate();
    m_file.Write(text.data(), text.size());
}

void TCsvWriter::Field(TNuR value)
{
    Separate();
    const std::string text = CsvReal(value);
    m_file.Write(text.data(), text.size());
}

void TCsvWriter::Field(std::int64_t value)
{
    Separate();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_file.Write(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void TCsvWriter::EndRecord()
{
    m_file.Write("\n", 1);
    m_recordStarted = false;
}
