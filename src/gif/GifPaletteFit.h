#pragma once

// Palettes fitted to a picture's own colours, for the reduction's palette
// refinement: slower than the octree, closer colours.
//
//   const std::vector<TColorCount> colours = ColorHistogram(reader);
//   const TPaletteEntries palette = FittedPalette(colours, {}, 256, 16);
//
// The histogram's colours are merged pairwise, always the pair whose merge
// adds the least squared error, until as many clusters remain as the palette
// has entries; Lloyd's k-means passes then move each entry to the mean of the
// colours nearest to it. Every step weighs a colour by its pixel count and
// runs in a fixed order, so a picture always gets the same palette.

#include <cstdint>
#include <vector>

#include "gif/GifGraphic.h"

class TDIBReader;

// A colour of a picture (red << 16 | green << 8 | blue) and how many pixels have it.
struct TColorCount {
    std::uint32_t Key;
    std::uint32_t Count;
};

// Every colour of a 24-bit reader's picture with its pixel count, by key.
std::vector<TColorCount> ColorHistogram(const TDIBReader& reader);

// At most `count` colours for the histogram: each colour when they fit,
// otherwise the rounded means of clusters merged at the least added error.
TPaletteEntries MergedPalette(const std::vector<TColorCount>& histogram, int count);

// Up to `passes` Lloyd passes over the histogram; the first fixedEntries stay
// as they are. It stops early once no entry moves.
TPaletteEntries RefinePalette(const std::vector<TColorCount>& histogram, TPaletteEntries entries, int fixedEntries,
                              int passes);

// The fixed entries, then `count` entries fitted to the histogram (the merged
// palette, padded with black, refined by up to `passes` Lloyd passes).
TPaletteEntries FittedPalette(const std::vector<TColorCount>& histogram, TPaletteEntries fixed, int count,
                              int passes);
