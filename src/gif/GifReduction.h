#pragma once

// Colour reduction of true-colour bitmaps to at most 256 colours: palettes,
// the octree quantizer, colour mappers and error-diffusion ditherers.
// Every per-pixel step is integer arithmetic.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/GifGraphic.h"
#include "gif/GifTypes.h"

// ---- scan-line access ------------------------------------------------------

// Hands out the rows of a bitmap after switching it to the given format (in place).
class TDIBReader {
public:
    TDIBReader(TBitmap& bitmap, TPixelFormat format);
    const std::uint8_t* ScanLine(int row) const { return m_bitmap.ScanLine(row); }
    TBitmap& Bitmap() const { return m_bitmap; }
    int Width() const { return m_bitmap.Width(); }
    int Height() const { return m_bitmap.Height(); }

private:
    TBitmap& m_bitmap;
};

// Builds an 8-bit (with a 256-entry colour table: the palette first, then
// black) or 24-bit image; Finish hands it to the result bitmap.
class TDIBWriter {
public:
    TDIBWriter(TBitmap& result, const TPaletteHandle& palette, int height, int width, TPixelFormat format);
    std::uint8_t* ScanLine(int row);
    void Finish();

private:
    TBitmap& m_result;
    std::unique_ptr<TBitmap> m_image;
};

// ---- palettes ---------------------------------------------------------------

TPaletteHandle Web216Palette();
TPaletteHandle Gray256Palette();
TPaletteHandle BlackWhitePalette();
TPaletteHandle FourGrayPalette();
// Our own fixed tables for the two palettes a desktop system would supply:
// the 20 reserved system colours and a 256-colour halftone palette.
TPaletteHandle SystemPalette20();
TPaletteHandle SystemHalftonePalette();

// ---- colour mappers ---------------------------------------------------------

class TColorLookup {
public:
    virtual ~TColorLookup() = default;
    int EntryCount() const { return m_entryCount; }
    // The palette index for a colour, and that entry's colour in r, g, b.
    virtual int NearestIndex(int& red, int& green, int& blue) = 0;

protected:
    int m_entryCount = 0;
};

// Exact nearest entry by squared RGB distance, the lowest index on a tie.
// The search is exact but fast: colour space is cut into 8 × 8 × 8 cells, and
// a cell's candidate list (made when a colour first falls in it) keeps only
// the entries that can be nearest to some colour of the cell: entry j is
// dropped when its smallest distance to the cell exceeds the smallest
// largest-distance of any entry, as then another entry is strictly nearer
// for every colour of the cell. The answers for recent colours are remembered.
class TSlowColorLookup final : public TColorLookup {
public:
    explicit TSlowColorLookup(const TPaletteHandle& palette);
    int NearestIndex(int& red, int& green, int& blue) override;
    // The plain search over all entries, which the fast one must match.
    int FullSearch(int red, int green, int blue) const;

private:
    const std::uint8_t* Candidates(int cell, int& count);

    std::array<std::int32_t, 256 * 3> m_colors{};
    std::vector<std::int32_t> m_cellStart;  // -1: not built yet
    std::vector<std::uint16_t> m_cellCount;
    std::vector<std::uint8_t> m_candidates;
    // The answers for recently asked colours, one per slot (a colour has 24 bits).
    static constexpr int kRememberedBits = 12;
    struct TRemembered {
        std::uint32_t Key = 0xFFFFFFFF;
        std::uint32_t Index = 0;
    };
    std::vector<TRemembered> m_remembered = std::vector<TRemembered>(std::size_t{1} << kRememberedBits);
};

class TNetscapeColorLookup final : public TColorLookup {
public:
    TNetscapeColorLookup() { m_entryCount = 216; }
    int NearestIndex(int& red, int& green, int& blue) override;
};

class TGrayScaleLookup final : public TColorLookup {
public:
    TGrayScaleLookup() { m_entryCount = 256; }
    int NearestIndex(int& red, int& green, int& blue) override;
};

class TMonochromeLookup final : public TColorLookup {
public:
    TMonochromeLookup() { m_entryCount = 2; }
    int NearestIndex(int& red, int& green, int& blue) override;
};

using TColorLookupClass = std::unique_ptr<TColorLookup> (*)(const TPaletteHandle& palette);
// The mapper made for every method but grey scale, monochrome and web.
extern TColorLookupClass GenericMapperClass;
std::unique_ptr<TColorLookup> MakeSlowColorLookup(const TPaletteHandle& palette);

// ---- ditherers --------------------------------------------------------------

class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& mapper);
    virtual ~TDitherEngine() = default;
    virtual int MapPixel(int red, int green, int blue);
    virtual void StartNextRow();
    virtual void Restart();

    int RowWidth;
    int Column = 0;
    int Step = 1;
    TColorLookup& Mapper;

protected:
    void SetClamp(int a, int b);
    int ErrorClamp(int value) const { return m_errorClamp[static_cast<std::size_t>(value + 255)]; }
    static int ClampChannel(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

private:
    std::array<int, 511> m_errorClamp{};
};

class TFloydSteinbergDitherer final : public TDitherEngine {
public:
    TFloydSteinbergDitherer(int width, TColorLookup& mapper);
    int MapPixel(int red, int green, int blue) override;
    void StartNextRow() override;
    void Restart() override;

private:
    struct Channel {
        std::vector<int> Row;
        int Carry = 0;
        int Below = 0;
        int BelowPrev = 0;
    };
    std::array<Channel, 3> m_channels;
    int m_slot = 0;
};

// The ditherers that keep whole error rows: a weight table over the current
// and the following rows, the weights of each adding up to the divisor.
struct TErrorWeight {
    int Row;
    int Offset;  // ahead of the pixel in the direction the row is walked
    int Weight;
};

class TErrorRowDitherer : public TDitherEngine {
public:
    int MapPixel(int red, int green, int blue) override;
    void StartNextRow() override;
    void Restart() override;

protected:
    TErrorRowDitherer(int width, TColorLookup& mapper, int rows, int margin, int divisor,
                      std::vector<TErrorWeight> weights, int clampA, int clampB);

private:
    int* RowOf(int channel, int row) { return m_errors.data() + (channel * m_rows + (m_first + row) % m_rows) * m_stride; }

    int m_rows;
    int m_margin;
    int m_stride;
    int m_divisor;
    std::vector<TErrorWeight> m_weights;
    std::vector<int> m_errors;
    int m_first = 0;  // which stored row is the current one
};

class T5by3Ditherer : public TErrorRowDitherer {
protected:
    T5by3Ditherer(int width, TColorLookup& mapper, int divisor, std::vector<TErrorWeight> weights)
        : TErrorRowDitherer(width, mapper, 3, 2, divisor, std::move(weights), 8, 32) {}
};
class TStuckiDitherer final : public T5by3Ditherer {
public:
    TStuckiDitherer(int width, TColorLookup& mapper);
};
class TSierraDitherer final : public T5by3Ditherer {
public:
    TSierraDitherer(int width, TColorLookup& mapper);
};
class TJaJuNiDitherer final : public T5by3Ditherer {
public:
    TJaJuNiDitherer(int width, TColorLookup& mapper);
};
class TSteveArcheDitherer final : public TErrorRowDitherer {
public:
    TSteveArcheDitherer(int width, TColorLookup& mapper);
};
class TBurkesDitherer final : public TErrorRowDitherer {
public:
    TBurkesDitherer(int width, TColorLookup& mapper);
};

// ---- octree quantizer -------------------------------------------------------

class TColorQuantizer {
public:
    TColorQuantizer(int colorLimit, int depthLimit);
    void AddPixel(int red, int green, int blue);
    // The leaf colours in tree order, padded with black to `count` entries.
    TPaletteEntries Emit(int count) const;
    int LeafTotal() const { return m_leafTotal; }

private:
    struct TOctreeNode {
        bool Leaf = false;
        std::uint32_t Hits = 0;
        // 64-bit sums: 32 bits overflow for large single-colour areas.
        std::uint64_t SumRed = 0;
        std::uint64_t SumGreen = 0;
        std::uint64_t SumBlue = 0;
        std::int32_t NextReducible = -1;
        std::array<std::int32_t, 8> Children{-1, -1, -1, -1, -1, -1, -1, -1};
    };
    std::int32_t NewNode(int depth);
    void FreeNode(std::int32_t node);
    void Fold();
    void EmitNode(std::int32_t node, TPaletteEntries& out, std::size_t limit) const;

    std::vector<TOctreeNode> m_nodes;
    std::vector<std::int32_t> m_free;
    std::int32_t Root = -1;
    int m_leafTotal = 0;
    std::array<std::int32_t, 8> ReducibleLists{-1, -1, -1, -1, -1, -1, -1, -1};
    int ColorLimit;
    int DepthLimit;
    // The leaf the previous pixel reached; valid until the next fold.
    std::uint32_t m_lastKey = 0xFFFFFFFF;
    std::int32_t m_lastLeaf = -1;
};

class TDIBQuantizer final : public TColorQuantizer {
public:
    using TColorQuantizer::TColorQuantizer;
    // Every pixel of a 24-bit reader, rows from the top, each left to right.
    void ProcessImage(const TDIBReader& reader);
};

// ---- the reduction ------------------------------------------------------------

// The octree's palette of the picture; with refinePasses > 0 a palette fitted
// to the picture's colours instead (GifPaletteFit.h), refined by up to that
// many k-means passes.
TPaletteHandle BuildQuantizedPalette(const TDIBReader& reader, int colors, int depthBits, bool withSystemColors,
                                     int refinePasses = 0);
TPaletteHandle FixedReductionPalette(TReductionMethod method, const TPaletteHandle& customPalette);
std::unique_ptr<TColorLookup> MakeColorMapper(const TPaletteHandle& palette, TReductionMethod method);
std::unique_ptr<TDitherEngine> MakeDitherer(int kind, int width, TColorLookup& mapper);
// An 8-bit copy of the bitmap reduced by the method (a 24-bit copy for crNone);
// the bitmap itself is switched to 24 bits on the way. refinePasses > 0 fits
// a quantized palette (crQuantize, crQuantizeWindows) to the picture's colours.
std::unique_ptr<TBitmap> ReduceToPalette(TBitmap& bitmap, TReductionMethod method, int ditherKind,
                                         const TPaletteHandle& customPalette, int depth, int refinePasses = 0);
