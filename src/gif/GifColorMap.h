#pragma once

// GIF colour tables: the global table of the logical screen and the local
// table of a frame.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/GifGraphic.h"
#include "gif/GifTypes.h"

class TGIFHeader;
class TGIFFrame;
class TGIFImage;

struct TGIFColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const TGIFColor&) const = default;
};
using TColorMap = std::vector<TGIFColor>;

// One histogram slot per colour: how many pixels use it and which entry it was.
struct TUsageCount {
    int Count = 0;
    int Index = 0;
};
using TColormapHistogram = std::array<TUsageCount, 256>;
using TColormapReverse = std::array<std::uint8_t, 256>;

class TGIFColorMap : public TPersistent {
public:
    ~TGIFColorMap() override = default;
    std::string ClassName() const override { return "TGIFColorMap"; }

    void Clear();
    int ColorCount() const { return m_count; }
    const TColorMap& Entries() const { return m_entries; }
    bool SortedByUsage() const { return m_sorted; }
    void SetSortedByUsage(bool value) { m_sorted = value; }
    int IndexBits() const;

    void ReserveEntries(int n);
    int AppendColor(TColor color);
    int FindColor(TColor color) const;
    int FindOrAppendColor(TColor color);
    void RemoveColor(int index);
    TColor ColorAt(int index);
    void SetColorAt(int index, TColor color);

    void LoadFromPalette(const TPaletteHandle& palette);
    void LoadFromTriples(const std::uint8_t* triples, int n);
    void LoadFromQuads(const std::uint8_t* quads, int n);
    // The colour table of an indexed bitmap, all its entries.
    void LoadFromDIBTable(const TBitmap& bitmap);
    TPaletteHandle MakePalette() const;
    void Assign(const TPersistent* source);

    bool SortByUsage();
    // Writes the colour table as the file holds it: the entries, then black up
    // to 2^IndexBits entries.
    void SaveToStream(class TStream& stream) const;
    // The ColorCount entries, padded with black to 2^bits.
    std::vector<std::uint8_t> TableBytes() const;

    virtual void ReportWarning(TGIFSeverity severity, const std::string& message) = 0;
    virtual void CountUsage(TColormapHistogram& histogram) = 0;
    virtual void RemapIndices(const TColormapReverse& map) = 0;
    virtual bool OptimizeTable() = 0;
    virtual void TableChanged() = 0;

protected:
    TGIFColorMap() = default;

private:
    TColorMap m_entries;
    int m_count = 0;
    bool m_sorted = false;
};

class TGIFGlobalColorMap final : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader& header) : m_header(header) {}
    std::string ClassName() const override { return "TGIFGlobalColorMap"; }
    TGIFHeader& Header() const { return m_header; }

    void ReportWarning(TGIFSeverity severity, const std::string& message) override;
    void CountUsage(TColormapHistogram& histogram) override;
    void RemapIndices(const TColormapReverse& map) override;
    bool OptimizeTable() override;
    void TableChanged() override;

private:
    TGIFHeader& m_header;
};

class TGIFLocalColorMap final : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFFrame& frame) : m_frame(frame) {}
    std::string ClassName() const override { return "TGIFLocalColorMap"; }
    TGIFFrame& Frame() const { return m_frame; }

    void ReportWarning(TGIFSeverity severity, const std::string& message) override;
    void CountUsage(TColormapHistogram& histogram) override;
    void RemapIndices(const TColormapReverse& map) override;
    bool OptimizeTable() override;
    void TableChanged() override;

private:
    TGIFFrame& m_frame;
};
