// Filling a frame from a bitmap: indexed bitmaps are imported as they are,
// all others are reduced to 8 bits first.

#include <array>

#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifMessages.h"
#include "gif/GifReduction.h"

using namespace GifMessages;

namespace {
bool IsIndexedFormat(TPixelFormat format)
{
    return format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
}
}  // namespace

void TGIFFrame::ImportProgress(int row)
{
    // Reports only every 32nd row and never for zero height; row 64 of 200 reports 64 * 100 / 200
    // = 32 percent.
    if (row % 32 == 0 && ImageHeight() > 0)
        m_image->Progress(this, TProgressStage::psRunning, row * 100 / ImageHeight(), false, sProgressConverting);
}

void TGIFFrame::AssignFromBitmap(TBitmap& source)
{
    // Clearing first means an empty source leaves an empty frame.
    Clear();
    if (source.Empty())
        return;
    SetWidth(source.Width());
    SetHeight(source.Height());

    TPixelFormat format = source.PixelFormat();
    if (IsIndexedFormat(format)) {
        // Indexed bitmaps are cloned unchanged, and the indices are read from that clone.
        m_cachedBitmap = source.Clone();
    } else {
        // The source's own palette is passed on only for crCustomPalette; other methods get null.
        const TPaletteHandle custom = m_image->ReductionMethod == crCustomPalette ? source.Palette() : nullptr;
        m_cachedBitmap = ReduceToPalette(source, m_image->ReductionMethod, m_image->DitherKind, custom,
                                         m_image->ReductionDepth, m_image->PaletteRefinement);
        // The reduced bitmap's format decides below whether pixels are imported as indices or as
        // colours.
        format = m_cachedBitmap->PixelFormat();
    }
    AllocateIndexData();

    m_image->Progress(this, TProgressStage::psStarting, 0, false, sProgressConverting);
    try {
        // Any format that is not indexed is read as 24 bits.
        if (!IsIndexedFormat(format))
            format = TPixelFormat::pf24bit;
        const TDIBReader reader(*m_cachedBitmap, format);
        if (format == TPixelFormat::pf24bit)
            ImportTrueColor(reader.Bitmap());
        else
            ImportIndexed(reader.Bitmap(), BitsPerPixel(format));

        if (source.Transparent()) {
            if (format != TPixelFormat::pf24bit) {
                // Indexed sources mark the table index holding the transparent colour; if no entry
                // has that colour, the frame stays opaque.
                const int index = LocalTable.FindColor(source.TransparentColor());
                if (index >= 0)
                    MarkTransparent(index);
            } else if (source.HasMask()) {
                // True-colour sources turn masked pixels into a new table entry, whose colour is
                // then overwritten with the source's transparent colour.
                ApplyMask(source.Mask());
                if (IsTransparent())
                    EffectiveTable().SetColorAt(m_controlBlock->TransparentColorIndex(), source.TransparentColor());
            }
        }
    } catch (...) {
        // A failure still ends the progress sequence begun above before the exception goes on.
        m_image->Progress(this, TProgressStage::psEnding, 0, m_image->PaletteModified, sProgressConverting);
        throw;
    }
    m_image->Progress(this, TProgressStage::psEnding, 100, m_image->PaletteModified, sProgressConverting);
}

void TGIFFrame::ImportIndexed(const TBitmap& bitmap, int bits)
{
    // 8-bit tables come from the bitmap's own colour table, narrower ones from its palette handle.
    if (bits == 8)
        LocalTable.LoadFromDIBTable(bitmap);
    else
        LocalTable.LoadFromPalette(bitmap.Palette());
    const int width = ImageWidth();
    for (int y = 0; y < ImageHeight(); ++y) {
        ImportProgress(y);
        const std::uint8_t* src = bitmap.ScanLine(y);
        // Index rows are unpadded: row y starts at y * width, unlike the bitmap's padded rows.
        std::uint8_t* dst = m_indexData.data() + static_cast<std::size_t>(y) * width;
        switch (bits) {
        case 8: std::copy(src, src + width, dst); break;
        case 4:
            // 4 bits: high nibble first; 1 bit, below: most significant bit first.
            for (int x = 0; x < width; ++x)
                dst[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
            break;
        default:
            for (int x = 0; x < width; ++x)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        }
    }
    // Only 8-bit indices can exceed a table of fewer than 256 colours; each such index becomes 0,
    // with one warning for all of them.
    if (bits == 8 && LocalTable.ColorCount() < 256) {
        // Indices past the colour table would make a file no reader accepts.
        const int count = LocalTable.ColorCount();
        bool changed = false;
        for (std::uint8_t& index : m_indexData)
            if (index >= count) {
                index = 0;
                changed = true;
            }
        if (changed)
            ReportWarning(wsWarning, sInvalidBitmap);
    }
}

void TGIFFrame::ImportTrueColor(const TBitmap& bitmap)
{
    // Recently used colours, searched backwards from the last hit, so runs of
    // a colour do not search the table.
    struct Slot {
        bool Used = false;
        TColor Color = 0;
        std::uint8_t Index = 0;
    };
    std::array<Slot, 8> ring{};
    int position = 0;
    const int width = ImageWidth();
    for (int y = 0; y < ImageHeight(); ++y) {
        ImportProgress(y);
        const std::uint8_t* src = bitmap.ScanLine(y);
        std::uint8_t* dst = m_indexData.data() + static_cast<std::size_t>(y) * width;
        // Source pixels are 3 bytes each, blue first.
        for (int x = 0; x < width; ++x, src += 3) {
            const TColor color = MakeTColor(src[2], src[1], src[0]);
            int slot = position;
            bool hit = false;
            do {
                if (!ring[static_cast<std::size_t>(slot)].Used)
                    break;
                if (ring[static_cast<std::size_t>(slot)].Color == color) {
                    hit = true;
                    break;
                }
                // Steps one slot back with wrap-around: from position 2 the order is 2, 1, 0, 7,
                // 6, 5, 4, 3; an unused slot ends the search early.
                slot = (slot + 7) % 8;
            } while (slot != position);
            if (hit) {
                dst[x] = ring[static_cast<std::size_t>(slot)].Index;
                // The hit becomes the new starting slot, so the next pixel of a run matches at
                // once.
                position = slot;
            } else {
                // A miss searches or grows the table, then stores the result in the next slot,
                // overwriting the oldest entry.
                const int index = LocalTable.FindOrAppendColor(color);
                position = (position + 1) % 8;
                ring[static_cast<std::size_t>(position)] = {true, color, static_cast<std::uint8_t>(index)};
                dst[x] = static_cast<std::uint8_t>(index);
            }
        }
    }
}

void TGIFFrame::MarkTransparent(int index)
{
    TGIFGraphicControlExtension& block = TGIFGraphicControlExtension::Create(*this);
    block.SetTransparentColorFlag(true);
    block.SetTransparentColorIndex(index);
}

void TGIFFrame::ApplyMask(const std::vector<std::uint8_t>& mask)
{
    UnpackedIndices();
    LocalTable.OptimizeTable();
    const int count = LocalTable.ColorCount();
    // Appending one entry must keep the table at 256 colours or fewer; an empty or full table
    // leaves the frame opaque.
    if (count < 1 || count > 255)
        return;
    const int t = LocalTable.AppendColor(kDefaultTransparentColor);
    bool marked = false;
    // A mask shorter than the index data covers only the first pixels.
    const std::size_t n = std::min(mask.size(), m_indexData.size());
    for (std::size_t k = 0; k < n; ++k)
        if (mask[k] != 0) {
            m_indexData[k] = static_cast<std::uint8_t>(t);
            marked = true;
        }
    // If no pixel was masked, the added entry is removed again and the frame stays opaque.
    if (marked)
        MarkTransparent(t);
    else
        LocalTable.RemoveColor(t);
}
