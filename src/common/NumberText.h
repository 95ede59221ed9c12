#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/NuTypes.h"

// A whole number as a user types it, the way the platform's integer
// conversion reads it: optional blanks, a sign, then decimal digits or a
// "$"/"0x" hexadecimal number, within 32 bits. False for anything else,
// `value` then unchanged.
bool TextToInt32(std::string_view text, std::int32_t& value);

// Display text of reals, always with "." as decimal separator: NaN reads
// "Undefined", infinities "∞" and "-∞", |x| ≤ 10⁻¹⁶ reads "0", and a power of
// ten is written "⋅10^(e)".
//
// Kind 0 is the general format with Digits significant digits (0 means 12,
// clamped to 2…18); Kind 1 the fixed format with Decimals places (at most 18).
std::string FormatReal(int Digits, std::uint8_t Kind, int Decimals, TNuR X);

// "(a, b, c)" with Brackets 0, "❨a, b, c❩" with Brackets 1; each component in
// the general format with 12 significant digits.
std::string VectorToText(std::span<const TNuR> V, std::uint8_t Brackets);
