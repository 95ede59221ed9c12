#include "view3d/GlyphMetrics.h"

double GlyphTextWidth(const TGlyphMetricsArray& metrics, std::string_view text)
{
    double width = 0;
    for (const char c : text)
        width += metrics[static_cast<unsigned char>(c)].CellIncX;
    return width;
}

double GlyphTextHeight(const TGlyphMetricsArray& metrics, std::string_view text)
{
    return text.empty() ? 0.0 : static_cast<double>(metrics['A'].BlackBoxY);
}
