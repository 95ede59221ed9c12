#include "common/BaseN.h"

#include <string>

#include "common/Exceptions.h"

namespace {

int DigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

// The offending character as the user typed it: a whole UTF-8 sequence when
// the byte starts one.
std::string CharacterAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return std::string(text.substr(i, length));
}

}  // namespace

std::int32_t ParseBaseN(std::string_view text, int base)
{
    // Result := Σ digit · base^(n−i), the power formed by repeated
    // multiplication; unsigned arithmetic gives the 32-bit wrap-around.
    std::uint32_t result = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int digit = DigitValue(static_cast<unsigned char>(text[i]));
        if (digit < 0)
            throw EConvertError("Invalid base-N digit: " + CharacterAt(text, i));
        if (digit >= base)
            throw EConvertError("The base-N digit " + CharacterAt(text, i) + " is not used in base " +
                                std::to_string(base) + ".");
        std::uint32_t power = 1;
        for (std::size_t k = i + 1; k < n; ++k)
            power *= static_cast<std::uint32_t>(base);
        result += static_cast<std::uint32_t>(digit) * power;
    }
    return static_cast<std::int32_t>(result);
}

std::int32_t ParseHex(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (c != '#' && c != '$')
            digits += c;
    return ParseBaseN(digits, 16);
}
