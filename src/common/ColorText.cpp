#include "common/ColorText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "common/BaseN.h"

namespace {
constexpr TNamedColor kNamedColors[] = {
#include "common/NamedColors.inc"
};
static_assert(std::size(kNamedColors) == 147);

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::span<const TNamedColor> NamedColors() { return kNamedColors; }

std::string TColorToHex(TColor c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
    return text;
}

TColor HexToTColor(std::string_view text)
{
    const auto rrggbb = static_cast<std::uint32_t>(ParseHex(text));
    // Swap the lowest and third-lowest bytes: RRGGBB becomes $00BBGGRR.
    return (rrggbb & 0xFF00FF00u) | ((rrggbb & 0xFF) << 16) | ((rrggbb >> 16) & 0xFF);
}

TColor NamedColorToTColor(std::string_view text)
{
    for (const TNamedColor& named : kNamedColors)
        if (EqualIgnoringCase(text, named.Name))
            return HexToTColor(named.Value);
    return HexToTColor(text);
}
