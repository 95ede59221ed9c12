#pragma once

#include <array>
#include <string_view>

// Metrics of one outline glyph in em units (the em square is 1): the black box
// (the tight bounds of the outline), the black box's upper-left corner relative
// to the glyph origin, and the advance to the next glyph's origin.
struct TGlyphMetricsFloat {
    float BlackBoxX = 0;
    float BlackBoxY = 0;
    float GlyphOriginX = 0;
    float GlyphOriginY = 0;
    float CellIncX = 0;
    float CellIncY = 0;
};
// Indexed by single-byte character code; the outline font fills 0 … 254.
using TGlyphMetricsArray = std::array<TGlyphMetricsFloat, 256>;

// The advance of the whole text: the sum of its bytes' cell increments.
double GlyphTextWidth(const TGlyphMetricsArray& metrics, std::string_view text);
// 0 for an empty text, else the black-box height of the capital A, which
// stands for the height of every line of label text.
double GlyphTextHeight(const TGlyphMetricsArray& metrics, std::string_view text);
