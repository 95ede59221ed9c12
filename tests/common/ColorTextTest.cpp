#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "common/ColorText.h"
#include "common/Exceptions.h"

namespace {

TEST(ColorText, HexTextIsRedFirst)
{
    EXPECT_EQ(TColorToHex(0x0080FF), "FF8000");
    EXPECT_EQ(TColorToHex(0xFF0000), "0000FF");
    EXPECT_EQ(HexToTColor("FF8000"), 0x0080FFu);
    EXPECT_EQ(HexToTColor("#FF8000"), 0x0080FFu);
    EXPECT_EQ(HexToTColor("$ff8000"), 0x0080FFu);
    for (TColor c : {0x000000u, 0xFFFFFFu, 0x123456u, 0xABCDEFu})
        EXPECT_EQ(HexToTColor(TColorToHex(c)), c);
    EXPECT_THROW(HexToTColor("GG0000"), EConvertError);
}

TEST(ColorText, NamedColoursIgnoreCaseAndFallBackToHex)
{
    EXPECT_EQ(NamedColorToTColor("lime"), 0x00FF00u);
    EXPECT_EQ(NamedColorToTColor("Lime"), 0x00FF00u);
    EXPECT_EQ(NamedColorToTColor("grey"), 0x808080u);
    EXPECT_EQ(NamedColorToTColor("GRAY"), 0x808080u);
    EXPECT_EQ(NamedColorToTColor("aliceblue"), HexToTColor("F0F8FF"));
    EXPECT_EQ(NamedColorToTColor("#0000FF"), 0xFF0000u);
    EXPECT_THROW(NamedColorToTColor("notacolour"), EConvertError);
}

TEST(ColorText, TheNamedColourTable)
{
    const auto names = NamedColors();
    ASSERT_EQ(names.size(), 147u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const TNamedColor& a, const TNamedColor& b) {
        return std::string_view(a.Name) < std::string_view(b.Name);
    }));
    EXPECT_STREQ(names.front().Name, "aliceblue");
    EXPECT_STREQ(names.back().Name, "yellowgreen");
    const auto containing = [&](std::string_view part) {
        return std::count_if(names.begin(), names.end(),
                             [&](const TNamedColor& c) { return std::string_view(c.Name).find(part) != std::string_view::npos; });
    };
    EXPECT_EQ(containing("blue"), 20);
    EXPECT_EQ(containing("Blue"), 0);
    // Every grey has both spellings with the same value.
    for (const TNamedColor& c : names) {
        std::string name = c.Name;
        const auto at = name.find("gray");
        if (at == std::string::npos)
            continue;
        name.replace(at, 4, "grey");
        EXPECT_EQ(NamedColorToTColor(name), HexToTColor(c.Value)) << name;
    }
}

}  // namespace
