#include "common/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDefaultDigits = 12;
constexpr int kExpansionDigits = 18;
constexpr TNuR kZeroThreshold = 1e-16L;

// |x| = 0.d₁d₂…dₙ × 10^Exponent with d₁ ≠ 0 (or no digits for zero).
struct DecimalDigits {
    std::string Digits;
    int Exponent = 0;
};

// x (finite, non-zero) expanded to 18 significant digits, rounded to nearest
// with ties to even; the C library's conversion of the 80-bit value is exact.
DecimalDigits Expand(TNuR x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*Le", kExpansionDigits - 1, std::fabs(x));
    DecimalDigits d;
    d.Digits += text[0];
    const char* p = text + 2;  // after "d."
    while (*p >= '0' && *p <= '9')
        d.Digits += *p++;
    d.Exponent = std::atoi(p + 1) + 1;  // after "e"
    return d;
}

// Keeps the first `keep` digits; a first dropped digit of 5 or more rounds up
// in magnitude. keep may be 0 or negative (everything dropped).
void RoundTo(DecimalDigits& d, int keep)
{
    if (keep >= static_cast<int>(d.Digits.size()))
        return;
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    const bool up = d.Digits[keep] >= '5';
    d.Digits.resize(keep);
    if (!up)
        return;
    int i = keep - 1;
    while (i >= 0 && d.Digits[i] == '9')
        d.Digits[i--] = '0';
    if (i >= 0) {
        ++d.Digits[i];
    } else {
        d.Digits.insert(d.Digits.begin(), '1');
        ++d.Exponent;
    }
}

void TrimTrailingZeros(std::string& digits)
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}

std::string GeneralText(TNuR x, int precision)
{
    DecimalDigits d = Expand(x);
    RoundTo(d, precision);
    TrimTrailingZeros(d.Digits);
    const int e = d.Exponent;
    const int n = static_cast<int>(d.Digits.size());
    std::string text;
    if (e >= -3 && e <= precision) {
        if (e <= 0) {
            text = "0." + std::string(-e, '0') + d.Digits;
        } else {
            text = d.Digits.substr(0, std::min(e, n));
            if (n < e)
                text += std::string(e - n, '0');
            if (n > e)
                text += "." + d.Digits.substr(e);
        }
    } else {
        text = d.Digits.substr(0, 1);
        if (n > 1)
            text += "." + d.Digits.substr(1);
        text += "E";
        if (e - 1 < 0)
            text += "-";
        text += std::to_string(std::abs(e - 1));
    }
    return x < 0 ? "-" + text : text;
}

std::string FixedText(TNuR x, int decimals)
{
    if (std::fabs(x) >= 1e18L)
        return GeneralText(x, kExpansionDigits);
    DecimalDigits d = Expand(x);
    // Digits up to the last decimal place: Exponent before the point, decimals after.
    const int keep = d.Exponent + decimals;
    if (keep == 0 && d.Digits[0] >= '5') {
        // Everything is dropped, but the first dropped digit rounds up to one unit of the last place.
        d.Digits = "1";
        d.Exponent += 1;
    } else {
        RoundTo(d, keep);
    }
    // Lay the digits out on a grid of place values from 10^(Exponent−1) down to 10^(−decimals).
    std::string integer, fraction;
    const bool zero = d.Digits.find_first_not_of('0') == std::string::npos;
    for (int place = std::max(d.Exponent, 1) - 1; place >= -decimals; --place) {
        const int index = d.Exponent - 1 - place;  // position of 10^place in Digits
        const char digit = index >= 0 && index < static_cast<int>(d.Digits.size()) ? d.Digits[index] : '0';
        (place >= 0 ? integer : fraction) += digit;
    }
    std::string text = integer;
    if (decimals > 0)
        text += "." + fraction;
    return x < 0 && !zero ? "-" + text : text;
}

}  // namespace

std::string FormatReal(int Digits, std::uint8_t Kind, int Decimals, TNuR X)
{
    if (std::isnan(X))
        return "Undefined";
    if (std::fabs(X) <= kZeroThreshold) {
        if (Kind != 0 && Decimals > 0)
            return "0." + std::string(std::min(Decimals, kExpansionDigits), '0');
        return "0";
    }
    if (std::isinf(X))
        return X > 0 ? "∞" : "-∞";

    std::string text;
    if (Kind == 0) {
        const int precision = std::clamp(Digits == 0 ? kDefaultDigits : Digits, 2, kExpansionDigits);
        text = GeneralText(X, precision);
    } else {
        text = FixedText(X, std::clamp(Decimals, 0, kExpansionDigits));
    }

    const auto e = text.find('E');
    if (e != std::string::npos)
        text.replace(e, 1, "⋅10^(");
    if (text.find('(') != std::string::npos)
        text += ")";
    return text;
}

std::string VectorToText(std::span<const TNuR> V, std::uint8_t Brackets)
{
    std::string text = Brackets == 1 ? "❨" : "(";
    for (std::size_t i = 0; i < V.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += FormatReal(0, 0, 4, V[i]);
    }
    text += Brackets == 1 ? "❩" : ")";
    return text;
}

bool TextToInt32(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    const std::string_view digits = text.substr(i);
    if (digits.empty())
        return false;
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size() || magnitude < 0)
        return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}
