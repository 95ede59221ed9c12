#include <gtest/gtest.h>

#include "common/BaseN.h"
#include "common/Exceptions.h"

namespace {

TEST(ParseBaseN, ReadsDigitsOfAnyBase)
{
    EXPECT_EQ(ParseBaseN("101", 2), 5);
    EXPECT_EQ(ParseBaseN("z", 36), 35);
    EXPECT_EQ(ParseBaseN("Z", 36), 35);
    EXPECT_EQ(ParseBaseN("777", 8), 511);
    EXPECT_EQ(ParseBaseN("", 10), 0);
    EXPECT_EQ(ParseHex("#FF8000"), 0xFF8000);
    EXPECT_EQ(ParseHex("$ff8000"), 0xFF8000);
    EXPECT_EQ(ParseHex("#$#"), 0);
    // 32-bit arithmetic wraps.
    EXPECT_EQ(ParseHex("FFFFFFFF"), -1);
    EXPECT_EQ(ParseHex("100000000"), 0);
}

TEST(ParseBaseN, ReportsTheFirstOffendingCharacter)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        {"12", 2, "The base-N digit 2 is not used in base 2."},
        {"1G", 16, "The base-N digit G is not used in base 16."},
        {"1-2", 10, "Invalid base-N digit: -"},
        {"1 2", 10, "Invalid base-N digit:  "},
        {"9x-", 10, "The base-N digit x is not used in base 10."},
        {"é", 16, "Invalid base-N digit: é"},
    };
    for (auto [text, base, message] : cases) {
        try {
            (void)ParseBaseN(text, base);
            ADD_FAILURE() << text << " accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

}  // namespace
