#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/Colors.h"

struct TNamedColor {
    const char* Name;   // lower case
    const char* Value;  // "#RRGGBB"
};

// The 147 web colour keywords in alphabetical order.
std::span<const TNamedColor> NamedColors();

// Six capital hexadecimal digits RRGGBB, red first.
std::string TColorToHex(TColor c);
// Drops every "#" and "$", reads the rest as base 16 (RRGGBB) and returns $00BBGGRR.
// Raises EConvertError for a digit that is not hexadecimal.
TColor HexToTColor(std::string_view text);
// A colour name (any letter case) or a hexadecimal text.
TColor NamedColorToTColor(std::string_view text);
