#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>

#include "TempDir.h"
#include "common/CsvWriter.h"

namespace {

using Limits = std::numeric_limits<TNuR>;

// Every 80-bit value, including the awkward ones, reads back as the same bits.
TEST(CsvWriter, RealsReadBackToTheSame80BitValue)
{
    const TNuR values[] = {0.001L, 1.0L / 3, 8.0L / 3, -0.0L, 0, 1e-4950L, Limits::denorm_min(), Limits::min(),
                           Limits::max(), -Limits::max(), 16725248, 123456789012345678901.0L, Limits::epsilon(),
                           1 + Limits::epsilon(), Limits::infinity(), -Limits::infinity()};
    for (TNuR value : values) {
        const std::string text = CsvReal(value);
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find(','), std::string::npos);
        const TNuR back = std::strtold(text.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&back, &value, 10), 0);
    }
    EXPECT_EQ(CsvReal(Limits::quiet_NaN()), "nan");
    EXPECT_EQ(CsvReal(0.5L), "0.5");
    EXPECT_EQ(CsvReal(0.001L), "0.000999999999999999999958");  // the 80-bit 0.001 lies just below it
}

// A comma locale installed globally (C++ and, where the system has one, C)
// does not change the decimal separator.
TEST(CsvWriter, DecimalPointWhateverTheLocale)
{
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const char* commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.UTF-8"};
    for (const char* name : commaLocales)
        if (std::setlocale(LC_ALL, name))
            break;
    const std::string text = CsvReal(2.5L);
    std::setlocale(LC_ALL, "C");
    std::locale::global(previous);
    EXPECT_EQ(text, "2.5");
}

TEST(CsvWriter, FieldsAndRecords)
{
    TempDir dir;
    {
        TFileWriter file(dir.File("a.csv"));
        TCsvWriter csv(file);
        csv.Field("trajectory");
        csv.Field("t");
        csv.EndRecord();
        csv.Field(std::int64_t{-12});
        csv.Field(0.25L);
        csv.EndRecord();
        file.Close();
    }
    EXPECT_EQ(ReadWholeFile(dir.File("a.csv")), "trajectory,t\n-12,0.25\n");
}

}  // namespace
