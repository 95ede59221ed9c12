/*
 * Implements the graphic layer: the assign error of the persistent root, change and progress
 * notification for graphics, and a bitmap that keeps all rows of pixels in one byte buffer in any
 * of seven pixel formats. Changes to a bitmap's size, format or contents go through Changed, which
 * sets Modified and then calls OnChange. Reading a pixel goes through ScanLine, which checks the
 * row, and then PixelColor, which decodes the format and looks indexed pixels up in the shared
 * palette. A format change fills a second bitmap of the new format and then takes over its buffer
 * and stride.
 */
#include "gif/GifGraphic.h"

#include <algorithm>
#include <cstring>

void TPersistent::AssignError(const TPersistent* source) const
{
    // A null source is named "nil", so the message reads e.g. "Cannot assign a nil to a TBitmap.";
    // the function always throws.
    const std::string sourceName = source ? source->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName() + ".");
}

TPaletteHandle MakePaletteHandle(TPaletteEntries entries)
{
    // The entries are moved into a const vector, so no holder of the handle can change them.
    return std::make_shared<const TPaletteEntries>(std::move(entries));
}

void TGraphic::SetTransparent(bool value)
{
    // Setting the same value again returns without calling Changed, so OnChange fires only on a
    // real change.
    if (value == m_transparent)
        return;
    m_transparent = value;
    Changed(this);
}

void TGraphic::Changed(TPersistent* sender)
{
    // Modified is set before OnChange runs, so the handler already sees the graphic as modified.
    Modified = true;
    if (OnChange)
        OnChange(sender);
}

void TGraphic::Progress(TPersistent* sender, TProgressStage stage, int percentDone, bool redrawNow,
                        const std::string& message)
{
    if (OnProgress)
        OnProgress(sender, stage, percentDone, redrawNow, message);
}

int BitsPerPixel(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    // 15-bit pixels are stored in 16-bit words, so both formats take two bytes per pixel.
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit: return 32;
    }
    // Reached only by a value outside the enumerators, which is treated as 24 bits.
    return 24;
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : m_width(width), m_height(height), m_format(format)
{
    // Negative sizes throw before anything is allocated; a zero size gives an empty bitmap.
    if (width < 0 || height < 0)
        throw EInvalidGraphic("Invalid image dimensions");
    Allocate();
}

void TBitmap::Allocate()
{
    // Rows are rounded up to whole 32-bit words: width 10 at 4 bits is 40 bits, (40 + 31) / 32 = 2
    // words, so a stride of 8 bytes.
    m_stride = ((m_width * BitsPerPixel(m_format) + 31) / 32) * 4;
    // Every pixel starts at zero (index 0 or black); old contents are not kept.
    m_pixels.assign(static_cast<std::size_t>(m_stride) * m_height, 0);
    // Asks to drop spare capacity, since AllocatedBytes reports capacity rather than size.
    m_pixels.shrink_to_fit();
}

void TBitmap::SetSize(int width, int height)
{
    if (width < 0 || height < 0)
        throw EInvalidGraphic("Invalid image dimensions");
    // The same size returns without reallocating; any other size clears every pixel and notifies.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    Allocate();
    Changed(this);
}

std::uint8_t* TBitmap::ScanLine(int row)
{
    // Only the row is checked; callers must keep column offsets within BytesPerLine.
    if (row < 0 || row >= m_height)
        throw EInvalidGraphicOperation("Scan line index out of range");
    return m_pixels.data() + static_cast<std::size_t>(row) * m_stride;
}

const std::uint8_t* TBitmap::ScanLine(int row) const
{
    if (row < 0 || row >= m_height)
        throw EInvalidGraphicOperation("Scan line index out of range");
    return m_pixels.data() + static_cast<std::size_t>(row) * m_stride;
}

namespace {

bool IsIndexed(TPixelFormat format)
{
    return format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
}

int IndexAt(const std::uint8_t* line, int x, TPixelFormat format)
{
    switch (format) {
    // 1 bit: pixel 10 is in byte 1, at bit 7 - 2 = 5; 4 bits: even pixels take the high nibble,
    // odd pixels the low one.
    case TPixelFormat::pf1bit: return (line[x >> 3] >> (7 - (x & 7))) & 1;
    case TPixelFormat::pf4bit: return (x & 1) ? (line[x >> 1] & 0x0F) : (line[x >> 1] >> 4);
    default: return line[x];
    }
}

// 5-bit channels widen to 8 bits by repeating their top bits (31 → 255, 0 → 0).
inline std::uint8_t Widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
// Green widens the same way from 6 bits: 63 becomes 252 | 3 = 255.
inline std::uint8_t Widen6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// 24 and 32 bits: blue, green, red bytes (and a fourth byte of 0).
bool IsWholeBytes(TPixelFormat format)
{
    return format == TPixelFormat::pf24bit || format == TPixelFormat::pf32bit;
}

// Blue, green and red stay as they are between the two whole-byte formats.
void CopyChannels(const TBitmap& from, TBitmap& to)
{
    const int fromBytes = BitsPerPixel(from.PixelFormat()) / 8, toBytes = BitsPerPixel(to.PixelFormat()) / 8;
    for (int y = 0; y < from.Height(); ++y) {
        const std::uint8_t* src = from.ScanLine(y);
        std::uint8_t* dst = to.ScanLine(y);
        for (int x = 0; x < from.Width(); ++x, src += fromBytes, dst += toBytes) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // The fourth byte is set to 0 when widening to 32 bits and dropped when narrowing to
            // 24.
            if (toBytes == 4)
                dst[3] = 0;
        }
    }
}

}  // namespace

TColor TBitmap::PixelColor(int x, int y) const
{
    const std::uint8_t* line = ScanLine(y);
    switch (m_format) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit: {
        const int index = IndexAt(line, x, m_format);
        // An index with no palette entry, or no palette at all, reads as colour 0.
        if (!m_palette || index >= static_cast<int>(m_palette->size()))
            return 0;
        const TPaletteEntry& e = (*m_palette)[index];
        return MakeTColor(e.peRed, e.peGreen, e.peBlue);
    }
    case TPixelFormat::pf15bit: {
        // Two bytes form a little-endian word; red sits in bits 10-14, so 0x7C00 gives red 31,
        // widened to 255.
        const unsigned w = line[2 * x] | (line[2 * x + 1] << 8);
        return MakeTColor(Widen5((w >> 10) & 31), Widen5((w >> 5) & 31), Widen5(w & 31));
    }
    case TPixelFormat::pf16bit: {
        const unsigned w = line[2 * x] | (line[2 * x + 1] << 8);
        return MakeTColor(Widen5((w >> 11) & 31), Widen6((w >> 5) & 63), Widen5(w & 31));
    }
    // Bytes are stored blue first, so they are reordered for MakeTColor.
    case TPixelFormat::pf24bit: return MakeTColor(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
    case TPixelFormat::pf32bit: return MakeTColor(line[4 * x + 2], line[4 * x + 1], line[4 * x]);
    }
    return 0;
}

namespace {

// Any other conversion, a pixel at a time through its colour or index.
void ConvertEachPixel(const TBitmap& source, TBitmap& converted)
{
    const TPixelFormat format = converted.PixelFormat();
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* from = source.ScanLine(y);
        std::uint8_t* to = converted.ScanLine(y);
        for (int x = 0; x < source.Width(); ++x) {
            // SetPixelFormat lets an indexed target through only from a narrower indexed source,
            // so the index is copied as it is and the kept palette stays valid.
            if (IsIndexed(format)) {
                const int index = IndexAt(from, x, source.PixelFormat());
                if (format == TPixelFormat::pf8bit)
                    to[x] = static_cast<std::uint8_t>(index);
                else
                    to[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? index : index << 4);
                continue;
            }
            const TColor c = source.PixelColor(x, y);
            const unsigned r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
            switch (format) {
            case TPixelFormat::pf15bit: {
                // Each channel keeps its top 5 bits: red 255, green 128, blue 0 gives (31 << 10) |
                // (16 << 5) = 0x7E00.
                const unsigned w = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                to[2 * x] = w & 0xFF;
                to[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
                break;
            }
            case TPixelFormat::pf16bit: {
                const unsigned w = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                to[2 * x] = w & 0xFF;
                to[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
                break;
            }
            case TPixelFormat::pf24bit:
                to[3 * x] = static_cast<std::uint8_t>(b);
                to[3 * x + 1] = static_cast<std::uint8_t>(g);
                to[3 * x + 2] = static_cast<std::uint8_t>(r);
                break;
            case TPixelFormat::pf32bit:
                to[4 * x] = static_cast<std::uint8_t>(b);
                to[4 * x + 1] = static_cast<std::uint8_t>(g);
                to[4 * x + 2] = static_cast<std::uint8_t>(r);
                to[4 * x + 3] = 0;
                break;
            default: break;
            }
        }
    }
}

}  // namespace

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == m_format)
        return;
    // An indexed target needs an indexed source with fewer bits; 24 bits to 8, or 8 bits to 4,
    // throws and leaves the bitmap unchanged.
    if (IsIndexed(format) && (!IsIndexed(m_format) || BitsPerPixel(format) < BitsPerPixel(m_format)))
        throw EInvalidGraphic("Unsupported PixelFormat");
    // Filling a separate bitmap means a throw during conversion leaves this one untouched.
    TBitmap converted(m_width, m_height, format);
    if (IsWholeBytes(m_format) && IsWholeBytes(format))
        CopyChannels(*this, converted);
    else
        ConvertEachPixel(*this, converted);
    m_format = format;
    // Only format, stride and buffer are taken over; size, palette and transparency stay.
    m_stride = converted.m_stride;
    m_pixels = std::move(converted.m_pixels);
    if (!IsIndexed(format))
        m_palette.reset();
    Changed(this);
}

TColor TBitmap::TransparentColor() const
{
    // A colour set through SetTransparentColor wins over the bottom-left pixel.
    if (m_transparentColor)
        return *m_transparentColor;
    if (Empty())
        return 0;
    return PixelColor(0, m_height - 1);
}

std::vector<std::uint8_t> TBitmap::Mask() const
{
    std::vector<std::uint8_t> mask;
    if (!HasMask())
        return mask;
    // Bits above the low 24 are dropped from the key before it is compared with each pixel's
    // colour.
    const TColor key = TransparentColor() & 0xFFFFFF;
    mask.resize(static_cast<std::size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            mask[static_cast<std::size_t>(y) * m_width + x] = PixelColor(x, y) == key ? 1 : 0;
    return mask;
}

void TBitmap::Assign(const TBitmap& source)
{
    if (&source == this)
        return;
    m_width = source.m_width;
    m_height = source.m_height;
    m_format = source.m_format;
    m_stride = source.m_stride;
    m_pixels = source.m_pixels;
    // The palette handle is shared with the source, while the pixel buffer is copied.
    m_palette = source.m_palette;
    m_transparentColor = source.m_transparentColor;
    m_transparent = source.m_transparent;
    Changed(this);
}

std::unique_ptr<TBitmap> TBitmap::Clone() const
{
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*this);
    // Assign marked the copy as modified; a fresh clone is reset to unmodified.
    copy->Modified = false;
    return copy;
}
