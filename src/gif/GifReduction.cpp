/*
 * Reduces a bitmap to 8 bits per pixel with a palette. A palette is taken from a fixed table, or
 * built from the picture by the octree or by the fitted palette. A colour lookup maps each pixel
 * to an index and writes back that entry's colour, and a ditherer passes the difference on to
 * pixels not yet mapped. The ditherers keep error state between MapPixel calls, so ReduceToPalette
 * must call Restart first, then feed pixels in the order given by Column and Step, with
 * StartNextRow after every row. TDIBReader provides the 24-bit source rows and TDIBWriter the
 * 8-bit target rows.
 */
#include "gif/GifReduction.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "gif/GifMessages.h"
#include "gif/GifPaletteFit.h"

using namespace GifMessages;

// ---- scan-line access ------------------------------------------------------

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat format) : m_bitmap(bitmap)
{
    // The caller's bitmap is converted in place, so its scan lines are in this format from now on.
    m_bitmap.SetPixelFormat(format);
}

TDIBWriter::TDIBWriter(TBitmap& result, const TPaletteHandle& palette, int height, int width, TPixelFormat format)
    : m_result(result)
{
    if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit)
        throw GIFException(sInvalidPixelFormat);
    if (width <= 0 || height <= 0)
        throw GIFException(sBadDimension);
    try {
        m_image = std::make_unique<TBitmap>(width, height, format);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(sOutOfMemDIB);
    }
    if (format == TPixelFormat::pf8bit) {
        // The colour table always has 256 entries: the palette, then black.
        TPaletteEntries table(256);
        // Palette entries past 256 are ignored, and the reserved byte of each entry is set to 0.
        if (palette)
            for (std::size_t i = 0; i < std::min<std::size_t>(palette->size(), 256); ++i)
                table[i] = {(*palette)[i].peRed, (*palette)[i].peGreen, (*palette)[i].peBlue, 0};
        m_image->SetPalette(MakePaletteHandle(std::move(table)));
    }
}

std::uint8_t* TDIBWriter::ScanLine(int row)
{
    if (!m_image)
        throw GIFException(sNoDIB);
    return m_image->ScanLine(row);
}

void TDIBWriter::Finish()
{
    if (!m_image)
        throw GIFException(sNoDIB);
    // The result receives the finished picture and the working image is dropped. A later ScanLine
    // or Finish throws sNoDIB.
    m_result.Assign(*m_image);
    m_image.reset();
}

// ---- palettes ---------------------------------------------------------------

TPaletteHandle Web216Palette()
{
    TPaletteEntries entries;
    entries.reserve(216);
    // The entry for levels r, g, b sits at 36r + 6g + b, the index that TNetscapeColorLookup
    // returns.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                entries.push_back({static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                                   static_cast<std::uint8_t>(51 * b), 0});
    return MakePaletteHandle(std::move(entries));
}

TPaletteHandle Gray256Palette()
{
    // The index of each entry equals its grey level, which is what TGrayScaleLookup returns.
    TPaletteEntries entries(256);
    for (int i = 0; i < 256; ++i)
        entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                                static_cast<std::uint8_t>(i), 0};
    return MakePaletteHandle(std::move(entries));
}

// Index 0 is black and 1 is white, the indexes that TMonochromeLookup returns.
TPaletteHandle BlackWhitePalette() { return MakePaletteHandle({{0, 0, 0, 0}, {255, 255, 255, 0}}); }

TPaletteHandle FourGrayPalette()
{
    return MakePaletteHandle({{0, 0, 0, 0}, {128, 128, 128, 0}, {192, 192, 192, 0}, {255, 255, 255, 0}});
}

namespace {
// Twenty reserved colours: eight dark, four light tints, eight bright.
constexpr std::uint8_t kSystem20[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
}  // namespace

TPaletteHandle SystemPalette20()
{
    TPaletteEntries entries;
    for (const auto& c : kSystem20)
        entries.push_back({c[0], c[1], c[2], 0});
    return MakePaletteHandle(std::move(entries));
}

TPaletteHandle SystemHalftonePalette()
{
    // The first ten reserved colours, the 6 × 6 × 6 cube, twenty greys between
    // the cube's levels, the last ten reserved colours: 256 entries.
    TPaletteEntries entries;
    entries.reserve(256);
    for (int i = 0; i < 10; ++i)
        entries.push_back({kSystem20[i][0], kSystem20[i][1], kSystem20[i][2], 0});
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                entries.push_back({static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                                   static_cast<std::uint8_t>(51 * b), 0});
    for (int i = 1; i <= 20; ++i) {
        // The grey levels lie between the cube's levels; for example, i = 1 gives 12 and i = 10
        // gives 121.
        const auto level = static_cast<std::uint8_t>(i * 255 / 21);
        entries.push_back({level, level, level, 0});
    }
    for (int i = 10; i < 20; ++i)
        entries.push_back({kSystem20[i][0], kSystem20[i][1], kSystem20[i][2], 0});
    return MakePaletteHandle(std::move(entries));
}

// ---- colour mappers ---------------------------------------------------------

std::unique_ptr<TColorLookup> MakeSlowColorLookup(const TPaletteHandle& palette)
{
    return std::make_unique<TSlowColorLookup>(palette);
}

// MakeColorMapper uses this maker for every method without an arithmetic lookup of its own;
// assigning another maker changes the mapper for all of them.
TColorLookupClass GenericMapperClass = MakeSlowColorLookup;

namespace {
constexpr int kCellBits = 3;  // cells of 8 levels per channel
// With 3 bits per cell there are 32 cells per axis, 32768 in all.
constexpr int kCellsPerAxis = 256 >> kCellBits;
}  // namespace

TSlowColorLookup::TSlowColorLookup(const TPaletteHandle& palette)
{
    // A null palette gives no entries, and only the first 256 entries of a longer palette are
    // used.
    m_entryCount = palette ? static_cast<int>(std::min<std::size_t>(palette->size(), 256)) : 0;
    for (int i = 0; i < m_entryCount; ++i) {
        const TPaletteEntry& e = (*palette)[static_cast<std::size_t>(i)];
        m_colors[static_cast<std::size_t>(3 * i)] = e.peRed;
        m_colors[static_cast<std::size_t>(3 * i + 1)] = e.peGreen;
        m_colors[static_cast<std::size_t>(3 * i + 2)] = e.peBlue;
    }
    // A start of -1 marks a cell whose candidate list has not been built yet; lists are built on
    // first use.
    m_cellStart.assign(kCellsPerAxis * kCellsPerAxis * kCellsPerAxis, -1);
    m_cellCount.assign(m_cellStart.size(), 0);
}

// Ties go to the lowest index, because only a strictly smaller distance replaces the best one.
int TSlowColorLookup::FullSearch(int red, int green, int blue) const
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < m_entryCount; ++i) {
        const int dr = red - m_colors[static_cast<std::size_t>(3 * i)];
        const int dg = green - m_colors[static_cast<std::size_t>(3 * i + 1)];
        const int db = blue - m_colors[static_cast<std::size_t>(3 * i + 2)];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// A cell number is red cell << 10 | green cell << 5 | blue cell, and lo[] decodes it back to each
// channel's lowest level. For every entry, dMin and dMax are the smallest and largest squared
// distances to any colour in the 8 × 8 × 8 box. bound is the smallest dMax, so an entry whose dMin
// is above it can never be nearest for a colour in the box. The entries kept stay in ascending
// order, and ties are kept too, so the search over them gives the same index as FullSearch.
const std::uint8_t* TSlowColorLookup::Candidates(int cell, int& count)
{
    std::int32_t start = m_cellStart[static_cast<std::size_t>(cell)];
    if (start < 0) {
        const int lo[3] = {(cell >> (2 * (8 - kCellBits))) << kCellBits,
                           ((cell >> (8 - kCellBits)) & (kCellsPerAxis - 1)) << kCellBits,
                           (cell & (kCellsPerAxis - 1)) << kCellBits};
        const int cellSize = 1 << kCellBits;
        // 256 slots suffice, since m_entryCount is at most 256.
        std::array<int, 256> nearDistance{};
        int bound = std::numeric_limits<int>::max();
        for (int i = 0; i < m_entryCount; ++i) {
            int dMin = 0;
            int dMax = 0;
            for (int c = 0; c < 3; ++c) {
                const int v = m_colors[static_cast<std::size_t>(3 * i + c)];
                const int low = lo[c];
                const int high = lo[c] + cellSize - 1;
                const int gap = v < low ? low - v : (v > high ? v - high : 0);
                const int far = std::max(std::abs(v - low), std::abs(v - high));
                dMin += gap * gap;
                dMax += far * far;
            }
            nearDistance[static_cast<std::size_t>(i)] = dMin;
            bound = std::min(bound, dMax);
        }
        start = static_cast<std::int32_t>(m_candidates.size());
        int n = 0;
        for (int i = 0; i < m_entryCount; ++i)
            if (nearDistance[static_cast<std::size_t>(i)] <= bound) {
                m_candidates.push_back(static_cast<std::uint8_t>(i));
                ++n;
            }
        m_cellStart[static_cast<std::size_t>(cell)] = start;
        // A cell holds at most 256 candidates, which fits in 16 bits.
        m_cellCount[static_cast<std::size_t>(cell)] = static_cast<std::uint16_t>(n);
    }
    count = m_cellCount[static_cast<std::size_t>(cell)];
    // The pointer lies inside m_candidates. A later Candidates call that builds a new list may
    // reallocate it, so the caller uses the pointer before asking again.
    return m_candidates.data() + start;
}

int TSlowColorLookup::NearestIndex(int& red, int& green, int& blue)
{
    if (m_entryCount == 0)
        return 0;
    const std::uint32_t key = static_cast<std::uint32_t>((red << 16) | (green << 8) | blue);
    // Fibonacci hashing picks the remembered answer's slot.
    TRemembered& slot = m_remembered[(key * 0x9E3779B1u) >> (32 - kRememberedBits)];
    int best;
    if (slot.Key == key) {
        best = slot.Index;
    } else {
        const int cell = ((red >> kCellBits) << (2 * (8 - kCellBits))) | ((green >> kCellBits) << (8 - kCellBits)) |
                         (blue >> kCellBits);
        int count = 0;
        const std::uint8_t* candidates = Candidates(cell, count);
        // count is at least 1, because the entry with the smallest dMax has dMin ≤ dMax ≤ bound.
        best = candidates[0];
        int bestDistance = std::numeric_limits<int>::max();
        for (int k = 0; k < count; ++k) {
            const int i = candidates[k];
            const int dr = red - m_colors[static_cast<std::size_t>(3 * i)];
            const int dg = green - m_colors[static_cast<std::size_t>(3 * i + 1)];
            const int db = blue - m_colors[static_cast<std::size_t>(3 * i + 2)];
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        slot = {key, static_cast<std::uint32_t>(best)};
    }
    // The chosen entry's colour is written back, so a ditherer can compute the error as the
    // requested colour minus this.
    red = m_colors[static_cast<std::size_t>(3 * best)];
    green = m_colors[static_cast<std::size_t>(3 * best + 1)];
    blue = m_colors[static_cast<std::size_t>(3 * best + 2)];
    return best;
}

int TNetscapeColorLookup::NearestIndex(int& red, int& green, int& blue)
{
    // Each channel 0–255 gives a level 0–5, so the index lies in 0–215. For example, 47 gives 0
    // and 48 gives 1, so 51 is used from 48 up.
    const int r = (red + 3) / 51;
    const int g = (green + 3) / 51;
    const int b = (blue + 3) / 51;
    red = 51 * r;
    green = 51 * g;
    blue = 51 * b;
    return 36 * r + 6 * g + b;
}

int TGrayScaleLookup::NearestIndex(int& red, int& green, int& blue)
{
    // The weights sum to 256, so y stays in 0–255; white gives 255 × 256 >> 8 = 255.
    const int y = (77 * red + 150 * green + 29 * blue) >> 8;
    red = green = blue = y;
    return y;
}

int TMonochromeLookup::NearestIndex(int& red, int& green, int& blue)
{
    // The threshold is 127 × 256, not 128 × 256.
    if (77 * red + 150 * green + 29 * blue > 32512) {
        red = green = blue = 255;
        return 1;
    }
    red = green = blue = 0;
    return 0;
}

// ---- ditherers --------------------------------------------------------------

TDitherEngine::TDitherEngine(int width, TColorLookup& mapper) : RowWidth(width), Mapper(mapper)
{
    // The table holds errors −255 to 255 at offset 255; it starts as the identity, so an error
    // passes unchanged until SetClamp damps it.
    for (int i = -255; i <= 255; ++i)
        m_errorClamp[static_cast<std::size_t>(i + 255)] = i;
}

// For example, with a = 16 and b = 48: 10 stays 10, 30 becomes 16 + 7 = 23, and 60 becomes 16 + 16
// = 32. Negative errors mirror these values.
void TDitherEngine::SetClamp(int a, int b)
{
    // i below a passes; from a to b it counts half; above b it stays at a + (b − a) / 2.
    for (int i = 0; i <= 255; ++i) {
        int v;
        if (i < a)
            v = i;
        else if (i < b)
            v = a + (i - a) / 2;
        else
            v = a + (b - a) / 2;
        m_errorClamp[static_cast<std::size_t>(255 + i)] = v;
        m_errorClamp[static_cast<std::size_t>(255 - i)] = -v;
    }
}

// The plain engine spreads no error; it only maps the pixel and steps Column.
int TDitherEngine::MapPixel(int red, int green, int blue)
{
    const int index = Mapper.NearestIndex(red, green, blue);
    Column += Step;
    return index;
}

void TDitherEngine::StartNextRow()
{
    Step = -Step;
    // The next row starts at the end where the last one stopped: column 0 when going forward,
    // RowWidth − 1 when going back.
    Column = Step == 1 ? 0 : RowWidth - 1;
}

void TDitherEngine::Restart()
{
    Step = 1;
    Column = 0;
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& mapper) : TDitherEngine(width, mapper)
{
    SetClamp(16, 48);
    for (Channel& c : m_channels)
        c.Row.assign(static_cast<std::size_t>(width) + 2, 0);
}

void TFloydSteinbergDitherer::Restart()
{
    TDitherEngine::Restart();
    for (Channel& c : m_channels) {
        std::fill(c.Row.begin(), c.Row.end(), 0);
        c.Carry = c.Below = c.BelowPrev = 0;
    }
    m_slot = 0;
}

int TFloydSteinbergDitherer::MapPixel(int red, int green, int blue)
{
    const std::size_t s = static_cast<std::size_t>(m_slot);
    int v[3] = {red, green, blue};
    for (int k = 0; k < 3; ++k) {
        const Channel& c = m_channels[static_cast<std::size_t>(k)];
        // Errors are kept in sixteenths: the row term plus the carry is divided by 16 with
        // rounding, then damped by the clamp table. With the clamp (16, 48) set above, a 40
        // becomes 28.
        const int t = ErrorClamp((c.Row[s] + c.Carry + 8) / 16);
        v[k] = ClampChannel(v[k] + t);
    }
    int mapped[3] = {v[0], v[1], v[2]};
    const int index = Mapper.NearestIndex(mapped[0], mapped[1], mapped[2]);
    // Weights 7 (ahead), 3, 5, 1 (next row) out of 16, accumulated along the row.
    for (int k = 0; k < 3; ++k) {
        Channel& c = m_channels[static_cast<std::size_t>(k)];
        const int e = v[k] - mapped[k];
        if (e != 0) {
            // Carry holds 7e for the next pixel in the row. Below and BelowPrev build up the 1e,
            // 5e and 3e shares for the row beneath, and the finished sum is stored in the row
            // buffer as the pixel moves on.
            c.Row[s] = c.BelowPrev + 3 * e;
            c.BelowPrev = c.Below + 5 * e;
            c.Below = e;
            c.Carry = 7 * e;
        } else {
            c.Carry = 0;
        }
    }
    m_slot += Step;
    Column += Step;
    return index;
}

void TFloydSteinbergDitherer::StartNextRow()
{
    for (Channel& c : m_channels) {
        // The share still pending for the last pixel is stored before the terms are reset. The
        // slot then starts at the end the new row begins from: 0 going forward, RowWidth + 1 going
        // back.
        c.Row[static_cast<std::size_t>(m_slot)] = c.BelowPrev;
        c.Carry = c.Below = c.BelowPrev = 0;
    }
    TDitherEngine::StartNextRow();
    m_slot = Step == 1 ? 0 : RowWidth + 1;
}

TErrorRowDitherer::TErrorRowDitherer(int width, TColorLookup& mapper, int rows, int margin, int divisor,
                                     std::vector<TErrorWeight> weights, int clampA, int clampB)
    : TDitherEngine(width, mapper), m_rows(rows), m_margin(margin), m_stride(width + 2 * margin), m_divisor(divisor),
      m_weights(std::move(weights))
{
    SetClamp(clampA, clampB);
    // The buffer holds 3 channels × rows × stride values. The margin on each side of a row covers
    // kernel offsets up to ±margin at either end.
    m_errors.assign(static_cast<std::size_t>(3 * m_rows * m_stride), 0);
}

void TErrorRowDitherer::Restart()
{
    TDitherEngine::Restart();
    std::fill(m_errors.begin(), m_errors.end(), 0);
    m_first = 0;
}

int TErrorRowDitherer::MapPixel(int red, int green, int blue)
{
    const int position = Column + m_margin;
    int v[3] = {red, green, blue};
    for (int k = 0; k < 3; ++k) {
        // The error sum is divided by the kernel's divisor with rounding. For example, with
        // Stucki's 42, a sum of 100 gives (100 + 21) / 42 = 2.
        const int t = ErrorClamp((RowOf(k, 0)[position] + m_divisor / 2) / m_divisor);
        v[k] = ClampChannel(v[k] + t);
    }
    int mapped[3] = {v[0], v[1], v[2]};
    const int index = Mapper.NearestIndex(mapped[0], mapped[1], mapped[2]);
    for (int k = 0; k < 3; ++k) {
        const int e = v[k] - mapped[k];
        if (e == 0)
            continue;
        for (const TErrorWeight& w : m_weights)
            RowOf(k, w.Row)[position + w.Offset * Step] += e * w.Weight;
    }
    Column += Step;
    return index;
}

void TErrorRowDitherer::StartNextRow()
{
    for (int k = 0; k < 3; ++k)
        std::fill_n(RowOf(k, 0), m_stride, 0);
    // The cleared current row becomes the last; the others move up one.
    m_first = (m_first + 1) % m_rows;
    TDitherEngine::StartNextRow();
}

// Each weight is given as {row, offset, weight}, and the weights sum to the divisor 42, so the
// whole error is passed on; the same holds for 32, 48, 200 and 32 in the kernels below.
TStuckiDitherer::TStuckiDitherer(int width, TColorLookup& mapper)
    : T5by3Ditherer(width, mapper, 42,
                    {{0, 1, 8}, {0, 2, 4},
                     {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
                     {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}})
{
}

TSierraDitherer::TSierraDitherer(int width, TColorLookup& mapper)
    : T5by3Ditherer(width, mapper, 32,
                    {{0, 1, 5}, {0, 2, 3},
                     {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},
                     {2, -1, 2}, {2, 0, 3}, {2, 1, 2}})
{
}

TJaJuNiDitherer::TJaJuNiDitherer(int width, TColorLookup& mapper)
    : T5by3Ditherer(width, mapper, 48,
                    {{0, 1, 7}, {0, 2, 5},
                     {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},
                     {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}})
{
}

// Four rows and a margin of 3 match this kernel's three rows below the current one and its offsets
// of ±3.
TSteveArcheDitherer::TSteveArcheDitherer(int width, TColorLookup& mapper)
    : TErrorRowDitherer(width, mapper, 4, 3, 200,
                        {{0, 2, 32},
                         {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},
                         {2, -2, 12}, {2, 0, 26}, {2, 2, 12},
                         {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}},
                        8, 16)
{
}

TBurkesDitherer::TBurkesDitherer(int width, TColorLookup& mapper)
    : TErrorRowDitherer(width, mapper, 2, 2, 32,
                        {{0, 1, 8}, {0, 2, 4},
                         {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}},
                        16, 48)
{
}

// ---- octree quantizer -------------------------------------------------------

TColorQuantizer::TColorQuantizer(int colorLimit, int depthLimit) : ColorLimit(colorLimit), DepthLimit(depthLimit)
{
    m_nodes.reserve(4096);
}

// A freed slot is reused before the vector grows. A node at DepthLimit is a leaf and counts
// towards m_leafTotal; any other node is put at the head of its depth's reducible list, so the
// node made last is folded first.
std::int32_t TColorQuantizer::NewNode(int depth)
{
    std::int32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
        m_nodes[static_cast<std::size_t>(index)] = TOctreeNode{};
    } else {
        index = static_cast<std::int32_t>(m_nodes.size());
        m_nodes.emplace_back();
    }
    TOctreeNode& node = m_nodes[static_cast<std::size_t>(index)];
    if (depth == DepthLimit) {
        node.Leaf = true;
        ++m_leafTotal;
    } else {
        node.NextReducible = ReducibleLists[static_cast<std::size_t>(depth)];
        ReducibleLists[static_cast<std::size_t>(depth)] = index;
    }
    return index;
}

void TColorQuantizer::FreeNode(std::int32_t node)
{
    for (std::int32_t child : m_nodes[static_cast<std::size_t>(node)].Children)
        if (child >= 0)
            FreeNode(child);
    m_free.push_back(node);
}

void TColorQuantizer::AddPixel(int red, int green, int blue)
{
    const std::uint32_t key = static_cast<std::uint32_t>((red << 16) | (green << 8) | blue);
    std::int32_t node;
    if (key == m_lastKey) {
        node = m_lastLeaf;
    } else {
        if (Root < 0)
            Root = NewNode(0);
        node = Root;
        int depth = 0;
        while (!m_nodes[static_cast<std::size_t>(node)].Leaf) {
            const int shift = 7 - depth;
            // The child is chosen by bit 7 − depth of each channel. At depth 0, red 200, green 10
            // and blue 130 give 4 | 0 | 1 = 5.
            const int child = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
            std::int32_t next = m_nodes[static_cast<std::size_t>(node)].Children[static_cast<std::size_t>(child)];
            if (next < 0) {
                next = NewNode(depth + 1);  // may move m_nodes
                m_nodes[static_cast<std::size_t>(node)].Children[static_cast<std::size_t>(child)] = next;
            }
            node = next;
            ++depth;
        }
    }
    // The leaf is looked up by index only after the descent, because NewNode may reallocate the
    // vector.
    TOctreeNode& leaf = m_nodes[static_cast<std::size_t>(node)];
    ++leaf.Hits;
    leaf.SumRed += static_cast<std::uint64_t>(red);
    leaf.SumGreen += static_cast<std::uint64_t>(green);
    leaf.SumBlue += static_cast<std::uint64_t>(blue);
    m_lastKey = key;
    m_lastLeaf = node;
    // Each fold merges one node's children into a single leaf, so folding repeats until no more
    // than ColorLimit leaves remain.
    while (m_leafTotal > ColorLimit) {
        Fold();
        // A fold can turn the cached leaf into a child that no longer exists.
        m_lastKey = 0xFFFFFFFF;
    }
}

void TColorQuantizer::Fold()
{
    // The deepest level that still has a reducible node is folded first, and the root at depth 0
    // is folded last.
    int depth = DepthLimit - 1;
    while (depth > 0 && ReducibleLists[static_cast<std::size_t>(depth)] < 0)
        --depth;
    const std::int32_t index = ReducibleLists[static_cast<std::size_t>(depth)];
    if (index < 0)
        return;
    TOctreeNode& node = m_nodes[static_cast<std::size_t>(index)];
    ReducibleLists[static_cast<std::size_t>(depth)] = node.NextReducible;
    node.NextReducible = -1;
    int children = 0;
    std::uint64_t r = 0, g = 0, b = 0;
    std::uint32_t hits = node.Hits;
    for (std::int32_t& child : node.Children) {
        if (child < 0)
            continue;
        const TOctreeNode& c = m_nodes[static_cast<std::size_t>(child)];
        r += c.SumRed;
        g += c.SumGreen;
        b += c.SumBlue;
        hits += c.Hits;
        ++children;
        FreeNode(child);
        child = -1;
    }
    node.SumRed = r;
    node.SumGreen = g;
    node.SumBlue = b;
    node.Hits = hits;
    node.Leaf = true;
    // For example, a fold of three child leaves leaves one leaf, so the total drops by 2.
    m_leafTotal -= children - 1;
}

// Leaves are visited depth first in child order 0 to 7. Each gives its mean colour, truncated, and
// leaves found after `limit` entries are skipped.
void TColorQuantizer::EmitNode(std::int32_t index, TPaletteEntries& out, std::size_t limit) const
{
    const TOctreeNode& node = m_nodes[static_cast<std::size_t>(index)];
    if (node.Leaf) {
        if (out.size() >= limit)
            return;
        if (node.Hits == 0)
            out.push_back({0, 0, 0, 0});
        else
            out.push_back({static_cast<std::uint8_t>(node.SumRed / node.Hits),
                           static_cast<std::uint8_t>(node.SumGreen / node.Hits),
                           static_cast<std::uint8_t>(node.SumBlue / node.Hits), 0});
        return;
    }
    for (std::int32_t child : node.Children)
        if (child >= 0)
            EmitNode(child, out, limit);
}

TPaletteEntries TColorQuantizer::Emit(int count) const
{
    TPaletteEntries out;
    out.reserve(static_cast<std::size_t>(count));
    if (Root >= 0)
        EmitNode(Root, out, static_cast<std::size_t>(count));
    // The table has as many entries as asked for; those after the last leaf are black.
    out.resize(static_cast<std::size_t>(count), TPaletteEntry{0, 0, 0, 0});
    return out;
}

void TDIBQuantizer::ProcessImage(const TDIBReader& reader)
{
    for (int y = 0; y < reader.Height(); ++y) {
        const std::uint8_t* p = reader.ScanLine(y);
        for (int x = 0; x < reader.Width(); ++x, p += 3)
            AddPixel(p[2], p[1], p[0]);
    }
}

// ---- the reduction ------------------------------------------------------------

TPaletteHandle BuildQuantizedPalette(const TDIBReader& reader, int colors, int depthBits, bool withSystemColors,
                                     int refinePasses)
{
    if (withSystemColors)
        colors = std::min(colors, 236);
    TPaletteEntries entries;
    if (withSystemColors)
        entries = *SystemPalette20();
    if (refinePasses > 0)
        return MakePaletteHandle(FittedPalette(ColorHistogram(reader), std::move(entries), colors, refinePasses));
    TDIBQuantizer quantizer(colors, depthBits);
    quantizer.ProcessImage(reader);
    // Emit pads the table to `colors` entries, so the palette always has the size asked for.
    const TPaletteEntries table = quantizer.Emit(colors);
    entries.insert(entries.end(), table.begin(), table.end());
    return MakePaletteHandle(std::move(entries));
}

TPaletteHandle FixedReductionPalette(TReductionMethod method, const TPaletteHandle& customPalette)
{
    switch (method) {
    case crWindows20: return SystemPalette20();
    case crWindowsHalftone: return SystemHalftonePalette();
    case crWindowsGray: return FourGrayPalette();
    case crMonochrome: return BlackWhitePalette();
    case crGrayScale: return Gray256Palette();
    case crWeb216: return Web216Palette();
    case crCustomPalette:
        if (!customPalette || customPalette->empty())
            throw GIFException(sNoDIBPalette);
        // The custom palette is copied into a handle of its own; quantising methods and crNone get
        // null here.
        return MakePaletteHandle(*customPalette);
    default: return nullptr;
    }
}

std::unique_ptr<TColorLookup> MakeColorMapper(const TPaletteHandle& palette, TReductionMethod method)
{
    // These three lookups compute the index by arithmetic and ignore the palette. Their indexes
    // match the order of the palettes that FixedReductionPalette gives for the same methods.
    switch (method) {
    case crMonochrome: return std::make_unique<TMonochromeLookup>();
    case crGrayScale: return std::make_unique<TGrayScaleLookup>();
    case crWeb216: return std::make_unique<TNetscapeColorLookup>();
    default: return GenericMapperClass(palette);
    }
}

std::unique_ptr<TDitherEngine> MakeDitherer(int kind, int width, TColorLookup& mapper)
{
    switch (kind) {
    // dkNearest uses the plain engine, which also walks serpentine because its StartNextRow flips
    // Step; an unknown kind gives null.
    case dkNearest: return std::make_unique<TDitherEngine>(width, mapper);
    case dkFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(width, mapper);
    case dkStucki: return std::make_unique<TStuckiDitherer>(width, mapper);
    case dkSierra: return std::make_unique<TSierraDitherer>(width, mapper);
    case dkJaJuNI: return std::make_unique<TJaJuNiDitherer>(width, mapper);
    case dkSteveArche: return std::make_unique<TSteveArcheDitherer>(width, mapper);
    case dkBurkes: return std::make_unique<TBurkesDitherer>(width, mapper);
    default: return nullptr;
    }
}

std::unique_ptr<TBitmap> ReduceToPalette(TBitmap& bitmap, TReductionMethod method, int ditherKind,
                                         const TPaletteHandle& customPalette, int depth, int refinePasses)
{
    auto result = std::make_unique<TBitmap>();
    // Without reduction the result is a 24-bit copy of the picture, with no palette.
    if (method == crNone) {
        result->Assign(bitmap);
        result->SetPixelFormat(TPixelFormat::pf24bit);
        result->Modified = false;
        return result;
    }
    // Converting the caller's bitmap to 24 bits happens here, even when no palette can be made
    // later.
    const TDIBReader reader(bitmap, TPixelFormat::pf24bit);
    TPaletteHandle palette;
    if (method == crQuantize || method == crQuantizeWindows)
        palette = BuildQuantizedPalette(reader, 1 << depth, 6, method == crQuantizeWindows, refinePasses);
    else
        palette = FixedReductionPalette(method, customPalette);

    const std::unique_ptr<TColorLookup> mapper = MakeColorMapper(palette, method);
    // With no entries to map to, or with an unknown dither kind below, the result is returned as
    // an empty bitmap.
    if (mapper->EntryCount() == 0)
        return result;
    const std::unique_ptr<TDitherEngine> ditherer = MakeDitherer(ditherKind, bitmap.Width(), *mapper);
    if (!ditherer)
        return result;

    TDIBWriter writer(*result, palette, bitmap.Height(), bitmap.Width(), TPixelFormat::pf8bit);
    ditherer->Restart();
    const int width = bitmap.Width();
    for (int row = 0; row < bitmap.Height(); ++row) {
        // Rows are walked in serpentine order: even rows left to right, odd rows back.
        const std::uint8_t* src = reader.ScanLine(row);
        std::uint8_t* dst = writer.ScanLine(row);
        int c = ditherer->Column;
        // MapPixel steps the ditherer's Column, and c is stepped in the same direction, so the
        // loop ends as soon as Column passes either end of the row.
        while (ditherer->Column >= 0 && ditherer->Column < width) {
            const std::uint8_t* p = src + 3 * c;
            dst[c] = static_cast<std::uint8_t>(ditherer->MapPixel(p[2], p[1], p[0]));
            c += ditherer->Step;
        }
        ditherer->StartNextRow();
    }
    writer.Finish();
    result->Modified = false;
    return result;
}
