#pragma once

#include <algorithm>
#include <string_view>

// Small helpers the custom controls share.

inline int ClampInt(int a, int low, int high) { return std::min(std::max(a, low), high); }
inline double ClampReal(double a, double low, double high) { return std::min(std::max(a, low), high); }
inline bool InRange(int a, int low, int high) { return low <= a && a <= high; }

// True when the text is not empty and every character is a decimal digit or
// one of `extra`. Works on UTF-16 code units; characters above U+00FF never qualify.
inline bool IsDigitsOnly(std::u16string_view text, std::u16string_view extra = {})
{
    if (text.empty())
        return false;
    return std::all_of(text.begin(), text.end(), [&](char16_t c) {
        if (c > 0xFF)
            return false;
        return (c >= u'0' && c <= u'9') || extra.find(c) != std::u16string_view::npos;
    });
}

struct TIntPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TIntPoint&) const = default;
};
inline TIntPoint MakePoint(int x, int y) { return {x, y}; }
