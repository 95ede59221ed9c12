#pragma once

// The outline font of the 3-D view: the glyph outlines of a system font,
// flattened into polylines and triangulated, one glyph per single-byte
// character code (Latin-1) 0 … 254, in em units (the em square is 1).
//
// Loading needs no OpenGL; compiling the display lists does.

#include <array>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "view3d/GlyphMetrics.h"

// The font could not be found or read; the message says why.
class EOutlineFont : public Exception {
public:
    using Exception::Exception;
};

using TPoint2f = std::array<float, 2>;

struct TGlyphOutline {
    // Filled area as triangles, counter-clockwise seen from +z, baseline at y = 0.
    std::vector<TPoint2f> Triangles;
    // The flattened contours, each closed implicitly (last point back to first).
    std::vector<std::vector<TPoint2f>> Contours;
    // +1 when the filled area lies to the right of the contours' direction
    // (outer contours clockwise), −1 when it lies to the left.
    int FillSide = 1;
};

inline constexpr int kOutlineGlyphCount = 255;

struct TOutlineFont {
    std::array<TGlyphOutline, kOutlineGlyphCount> Glyphs;
    TGlyphMetricsArray Metrics{};  // entry 255 stays zero
};

struct TFontFile {
    std::string Path;
    int Index = 0;  // face within the file
};

// The font file that fontconfig chooses for the family name (its best match,
// which for "Arial" is a metric-compatible substitute where Arial is absent).
TFontFile ResolveFontFile(const std::string& family);
// Reads and flattens the outlines of codes 0 … 254. Raises EOutlineFont.
TOutlineFont LoadOutlineFont(const TFontFile& file);

// Compiles one display list per glyph, list base + code: the glyph's front face
// at z = 0, its back face at z = −extrusion and the side walls between them,
// each with its normal; the list ends by moving the origin by the cell
// increment, so the lists of a text called in a row write the whole text.
// Needs a current OpenGL context.
void CompileOutlineFont(const TOutlineFont& font, unsigned int listBase, float extrusion);
