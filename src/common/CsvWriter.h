#pragma once

// Comma-separated values, one record per line ("\n"), written through a file
// writer. Reals use '.' as the decimal separator whatever the locale, with 21
// significant digits: enough for every 80-bit value to read back (strtold,
// from_chars) as exactly the same value.
//
//   TReplacingFile file("points.csv");
//   TCsvWriter csv(file);
//   csv.Field("t"); csv.Field("x"); csv.EndRecord();
//   csv.Field(0.001L); csv.Field(1.5L); csv.EndRecord();
//   file.Commit();

#include <cstdint>
#include <string>
#include <string_view>

#include "common/FileWriter.h"
#include "common/NuTypes.h"

// The value in the shortest of fixed and scientific notation with 21
// significant digits ("0.00100000000000000000002", "1e+300", "-inf", "nan").
std::string CsvReal(TNuR value);

class TCsvWriter {
public:
    explicit TCsvWriter(TFileWriter& file) : m_file(file) {}

    // A field as it is; the text must not need quoting (no comma, quote or line break).
    void Field(std::string_view text);
    void Field(TNuR value);
    void Field(std::int64_t value);
    void EndRecord();

private:
    void Separate();

    TFileWriter& m_file;
    bool m_recordStarted = false;
};
