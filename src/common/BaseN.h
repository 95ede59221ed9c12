#pragma once

#include <cstdint>
#include <string_view>

// Reads a number written in base 2…36 (digits 0–9, then A–Z or a–z). The
// arithmetic is 32-bit and wraps; an empty text gives 0. Raises EConvertError
// naming the first character that is not a digit, or not a digit of the base.
std::int32_t ParseBaseN(std::string_view text, int base);
// ParseBaseN of the text without any "#" and "$", base 16.
std::int32_t ParseHex(std::string_view text);
