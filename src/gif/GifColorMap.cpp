#include "gif/GifColorMap.h"

#include <algorithm>

#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifMessages.h"

using namespace GifMessages;

namespace {
constexpr TGIFColor ToGIFColor(TColor c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }
constexpr TColor ToTColor(const TGIFColor& c) { return MakeTColor(c.Red, c.Green, c.Blue); }
}  // namespace

void TGIFColorMap::Clear()
{
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_count = 0;
    m_sorted = false;
}

int TGIFColorMap::IndexBits() const
{
    if (m_count == 0)
        return 0;
    int bits = 1;
    while ((1 << bits) < m_count)
        ++bits;
    return bits;
}

void TGIFColorMap::ReserveEntries(int n)
{
    if (static_cast<int>(m_entries.size()) >= n)
        return;
    const int size = n <= 16 ? 16 : std::min(n + 31, 256);
    m_entries.resize(static_cast<std::size_t>(std::max(size, n)));
}

int TGIFColorMap::AppendColor(TColor color)
{
    if (m_count > 255)
        throw GIFException(sTooManyColors);
    ReserveEntries(m_count + 1);
    m_entries[static_cast<std::size_t>(m_count)] = ToGIFColor(color);
    const int index = m_count++;
    m_sorted = false;
    TableChanged();
    return index;
}

int TGIFColorMap::FindColor(TColor color) const
{
    const TGIFColor wanted = ToGIFColor(color);
    // A sorted table holds the most used colours first, so search from the front.
    if (m_sorted) {
        for (int i = 0; i < m_count; ++i)
            if (m_entries[static_cast<std::size_t>(i)] == wanted)
                return i;
    } else {
        for (int i = m_count - 1; i >= 0; --i)
            if (m_entries[static_cast<std::size_t>(i)] == wanted)
                return i;
    }
    return -1;
}

int TGIFColorMap::FindOrAppendColor(TColor color)
{
    const int index = FindColor(color);
    return index >= 0 ? index : AppendColor(color);
}

void TGIFColorMap::RemoveColor(int index)
{
    if (index < 0 || index >= m_count)
        throw GIFException(sBadColorIndex);
    std::copy(m_entries.begin() + index + 1, m_entries.begin() + m_count, m_entries.begin() + index);
    --m_count;
    m_sorted = false;
    TableChanged();
}

TColor TGIFColorMap::ColorAt(int index)
{
    if (index < 0 || index >= m_count) {
        ReportWarning(wsWarning, sBadColorIndex);
        if (m_count == 0)
            throw GIFException(sEmptyColorMap);
        index = 0;
    }
    return ToTColor(m_entries[static_cast<std::size_t>(index)]);
}

void TGIFColorMap::SetColorAt(int index, TColor color)
{
    if (index < 0 || index >= m_count)
        throw GIFException(sBadColorIndex);
    m_entries[static_cast<std::size_t>(index)] = ToGIFColor(color);
    TableChanged();
}

void TGIFColorMap::LoadFromPalette(const TPaletteHandle& palette)
{
    Clear();
    if (!palette || palette->empty())
        return;
    const int n = std::min<int>(static_cast<int>(palette->size()), 256);
    m_entries.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TPaletteEntry& e = (*palette)[static_cast<std::size_t>(i)];
        m_entries[static_cast<std::size_t>(i)] = {e.peRed, e.peGreen, e.peBlue};
    }
    m_count = n;
    TableChanged();
}

void TGIFColorMap::LoadFromTriples(const std::uint8_t* triples, int n)
{
    Clear();
    n = std::min(n, 256);
    m_entries.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        m_entries[static_cast<std::size_t>(i)] = {triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]};
    m_count = std::max(n, 0);
    if (n > 0)
        TableChanged();
}

void TGIFColorMap::LoadFromQuads(const std::uint8_t* quads, int n)
{
    Clear();
    n = std::min(n, 256);
    m_entries.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        m_entries[static_cast<std::size_t>(i)] = {quads[4 * i + 2], quads[4 * i + 1], quads[4 * i]};
    m_count = std::max(n, 0);
    if (n > 0)
        TableChanged();
}

void TGIFColorMap::LoadFromDIBTable(const TBitmap& bitmap)
{
    Clear();
    std::vector<std::uint8_t> quads;
    if (const TPaletteHandle& palette = bitmap.Palette()) {
        const std::size_t n = std::min<std::size_t>(palette->size(), 256);
        quads.resize(4 * n);
        for (std::size_t i = 0; i < n; ++i) {
            quads[4 * i] = (*palette)[i].peBlue;
            quads[4 * i + 1] = (*palette)[i].peGreen;
            quads[4 * i + 2] = (*palette)[i].peRed;
        }
    }
    LoadFromQuads(quads.data(), static_cast<int>(quads.size() / 4));
    TableChanged();
}

TPaletteHandle TGIFColorMap::MakePalette() const
{
    if (m_count == 0)
        return nullptr;
    TPaletteEntries entries(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        const TGIFColor& c = m_entries[static_cast<std::size_t>(i)];
        entries[static_cast<std::size_t>(i)] = {c.Red, c.Green, c.Blue, 0};
    }
    return MakePaletteHandle(std::move(entries));
}

void TGIFColorMap::Assign(const TPersistent* source)
{
    const auto* map = dynamic_cast<const TGIFColorMap*>(source);
    if (!map)
        AssignError(source);
    if (map == this)
        return;
    std::vector<std::uint8_t> triples(3 * static_cast<std::size_t>(map->m_count));
    for (int i = 0; i < map->m_count; ++i) {
        const TGIFColor& c = map->m_entries[static_cast<std::size_t>(i)];
        triples[3 * i] = c.Red;
        triples[3 * i + 1] = c.Green;
        triples[3 * i + 2] = c.Blue;
    }
    LoadFromTriples(triples.data(), map->m_count);
    m_sorted = map->m_sorted;
    TableChanged();
}

std::vector<std::uint8_t> TGIFColorMap::TableBytes() const
{
    if (m_count == 0)
        return {};
    std::vector<std::uint8_t> bytes(3 * (std::size_t{1} << IndexBits()), 0);
    for (int i = 0; i < m_count; ++i) {
        const TGIFColor& c = m_entries[static_cast<std::size_t>(i)];
        bytes[3 * i] = c.Red;
        bytes[3 * i + 1] = c.Green;
        bytes[3 * i + 2] = c.Blue;
    }
    return bytes;
}

void TGIFColorMap::SaveToStream(TStream& stream) const
{
    const std::vector<std::uint8_t> bytes = TableBytes();
    if (!bytes.empty())
        stream.Write(bytes.data(), bytes.size());
}

bool TGIFColorMap::SortByUsage()
{
    if (m_count <= 1)
        return false;
    m_sorted = true;
    TColormapHistogram histogram{};
    CountUsage(histogram);

    // Quicksort by count, largest first; equal counts may change places, and
    // the exact order of ties follows this partition scheme.
    auto sort = [&histogram](auto&& self, int low, int high) -> void {
        int i;
        do {
            i = low;
            int j = high;
            const int pivot = histogram[static_cast<std::size_t>((low + high) / 2)].Count;
            do {
                while (histogram[static_cast<std::size_t>(i)].Count > pivot)
                    ++i;
                while (histogram[static_cast<std::size_t>(j)].Count < pivot)
                    --j;
                if (i <= j) {
                    std::swap(histogram[static_cast<std::size_t>(i)], histogram[static_cast<std::size_t>(j)]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (low < j)
                self(self, low, j);
            low = i;
        } while (i < high);
    };
    sort(sort, 0, m_count - 1);

    bool changed = false;
    for (int i = 0; i < m_count; ++i)
        if (histogram[static_cast<std::size_t>(i)].Index != i) {
            changed = true;
            break;
        }
    if (!changed)
        return true;

    TColormapReverse map{};
    for (int i = 0; i < m_count; ++i)
        map[static_cast<std::size_t>(histogram[static_cast<std::size_t>(i)].Index)] = static_cast<std::uint8_t>(i);
    RemapIndices(map);

    const TColorMap old = m_entries;
    int newCount = m_count;
    for (int i = 0; i < m_count; ++i) {
        m_entries[static_cast<std::size_t>(i)] = old[static_cast<std::size_t>(histogram[static_cast<std::size_t>(i)].Index)];
        if (histogram[static_cast<std::size_t>(i)].Count == 0 && newCount == m_count)
            newCount = i;
    }
    m_count = newCount;
    TableChanged();
    return true;
}

// ---- global table --------------------------------------------------------

void TGIFGlobalColorMap::ReportWarning(TGIFSeverity severity, const std::string& message)
{
    ForwardGIFWarning(m_header.Image(), this, severity, message);
}

void TGIFGlobalColorMap::CountUsage(TColormapHistogram& histogram)
{
    for (int i = 0; i < 256; ++i)
        histogram[static_cast<std::size_t>(i)] = {0, i};
    TGIFImage* image = m_header.Image();
    if (!image)
        return;
    for (int f = 0; f < image->Frames.Count(); ++f) {
        TGIFFrame& frame = image->Frames[f];
        if (&frame.EffectiveTable() != this || frame.IsEmpty())
            continue;
        const std::uint8_t* p = frame.IndexData();
        for (int k = 0; k < frame.IndexDataSize(); ++k)
            ++histogram[p[k]].Count;
    }
}

void TGIFGlobalColorMap::RemapIndices(const TColormapReverse& map)
{
    TGIFImage* image = m_header.Image();
    if (!image)
        return;
    for (int f = 0; f < image->Frames.Count(); ++f) {
        TGIFFrame& frame = image->Frames[f];
        if (&frame.EffectiveTable() != this)
            continue;
        if (!frame.IsEmpty()) {
            std::uint8_t* p = frame.IndexData();
            for (int k = 0; k < frame.IndexDataSize(); ++k)
                p[k] = map[p[k]];
        }
        if (frame.IsTransparent())
            frame.ControlBlock()->SetTransparentColorIndex(map[static_cast<std::size_t>(frame.ControlBlock()->TransparentColorIndex())]);
    }
}

bool TGIFGlobalColorMap::OptimizeTable()
{
    TGIFImage* image = m_header.Image();
    if (image && image->Frames.Count() > 0)
        return SortByUsage();
    return false;
}

void TGIFGlobalColorMap::TableChanged()
{
    if (TGIFImage* image = m_header.Image())
        image->SetPalette(nullptr);
}

// ---- local table ---------------------------------------------------------

void TGIFLocalColorMap::ReportWarning(TGIFSeverity severity, const std::string& message)
{
    ForwardGIFWarning(m_frame.Image(), this, severity, message);
}

void TGIFLocalColorMap::CountUsage(TColormapHistogram& histogram)
{
    for (int i = 0; i < 256; ++i)
        histogram[static_cast<std::size_t>(i)] = {0, i};
    if (m_frame.IsEmpty())
        return;
    const std::uint8_t* p = m_frame.IndexData();
    for (int k = 0; k < m_frame.IndexDataSize(); ++k)
        ++histogram[p[k]].Count;
}

void TGIFLocalColorMap::RemapIndices(const TColormapReverse& map)
{
    if (!m_frame.IsEmpty()) {
        std::uint8_t* p = m_frame.IndexData();
        for (int k = 0; k < m_frame.IndexDataSize(); ++k)
            p[k] = map[p[k]];
    }
    if (m_frame.IsTransparent())
        m_frame.ControlBlock()->SetTransparentColorIndex(map[static_cast<std::size_t>(m_frame.ControlBlock()->TransparentColorIndex())]);
}

bool TGIFLocalColorMap::OptimizeTable() { return SortByUsage(); }

void TGIFLocalColorMap::TableChanged() { m_frame.SetPalette(nullptr); }
