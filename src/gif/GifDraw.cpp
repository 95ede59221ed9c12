/*
 * Draws decoded GIF frames onto 32-bit canvases and builds the cached pictures an image needs for
 * that. TGIFFrame::RenderBitmap turns the frame's index buffer into an 8-bit bitmap with a palette
 * and, for transparent frames, a one-bit mask, and caches both on the frame. Blit reads that cache
 * and copies pixels by nearest-neighbour scaling, while DrawGIFFrame works out where the frame
 * lands, either scaled from logical-screen coordinates or tiled. TGIFImage builds its palette,
 * backdrop colour and composite bitmap from these pieces, and two of its methods use flags to stop
 * a nested call.
 */
#include "gif/GifDraw.h"

#include <algorithm>
#include <array>
#include <new>

#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifMessages.h"
#include "gif/GifReduction.h"

using namespace GifMessages;

namespace {

// The 16 colours every display has, for frames without any colour table.
TPaletteHandle SystemPalette16()
{
    // Built once on first use; later calls return the same handle.
    static const TPaletteHandle palette = [] {
        static constexpr std::uint8_t rgb[16][3] = {
            {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
            {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        TPaletteEntries entries;
        for (const auto& c : rgb)
            entries.push_back({c[0], c[1], c[2], 0});
        return MakePaletteHandle(std::move(entries));
    }();
    return palette;
}

bool ScreenDitheringInEffect(const TGIFImage& image)
{
    return image.ScreenDithering == sdOn || (image.ScreenDithering == sdAuto && TGIFRenderSettings::AutoDither);
}

// 32-bit pixel (blue, green, red, 0) of a colour $00BBGGRR.
std::uint32_t Pixel32(TColor color)
{
    // The colour is laid out as $00BBGGRR, so pure red 0x0000FF becomes the pixel 0xFF0000.
    const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    return b | (g << 8) | (r << 16);
}

bool MaskBit(const std::vector<std::uint8_t>& mask, int stride, int x, int y)
{
    // Column x is in byte x / 8 of row y, at bit 0x80 >> (x % 8); for example, x = 10 is byte 1,
    // mask 0x20.
    return (mask[static_cast<std::size_t>(y) * stride + x / 8] & (0x80 >> (x % 8))) != 0;
}

// Copies the frame bitmap into dest (scaled to it), only where clip allows.
void Blit(TGIFFrame& frame, TBitmap& canvas, const TGIFRect& dest, const TGIFRect& clip, bool transparent)
{
    TBitmap& bitmap = frame.RenderBitmap();
    if (bitmap.Empty() || dest.Width() <= 0 || dest.Height() <= 0)
        return;
    // Zero-filled, so an index past the end of the palette draws as black.
    std::array<std::uint32_t, 256> colors{};
    if (const TPaletteHandle& palette = bitmap.Palette())
        for (std::size_t i = 0; i < std::min<std::size_t>(256, palette->size()); ++i)
            colors[i] = (*palette)[i].peBlue | ((*palette)[i].peGreen << 8) | ((*palette)[i].peRed << 16);
    const std::vector<std::uint8_t>& mask = frame.CachedMask();
    const bool masked = transparent && !mask.empty();
    // Row size in bytes, with the width rounded up to 16 bits; a width of 20 gives 4 bytes. It
    // must match the stride used in RenderBitmap.
    const int maskStride = (bitmap.Width() + 15) / 16 * 2;
    // Only pixels inside all three areas are drawn: dest, clip and the canvas.
    const int top = std::max({dest.Top, clip.Top, 0});
    const int bottom = std::min({dest.Bottom, clip.Bottom, canvas.Height()});
    const int left = std::max({dest.Left, clip.Left, 0});
    const int right = std::min({dest.Right, clip.Right, canvas.Width()});
    for (int y = top; y < bottom; ++y) {
        // Nearest source row and column: s = (d − start) × source / dest.
        const int sy = static_cast<int>(static_cast<std::int64_t>(y - dest.Top) * bitmap.Height() / dest.Height());
        const std::uint8_t* source = bitmap.ScanLine(sy);
        auto* out = reinterpret_cast<std::uint32_t*>(canvas.ScanLine(y));
        for (int x = left; x < right; ++x) {
            const int sx = static_cast<int>(static_cast<std::int64_t>(x - dest.Left) * bitmap.Width() / dest.Width());
            // A masked pixel is skipped, so whatever the canvas already held stays visible.
            if (masked && MaskBit(mask, maskStride, sx, sy))
                continue;
            out[x] = colors[source[sx]];
        }
    }
}

}  // namespace

void RequireCanvas(const TBitmap& canvas)
{
    if (canvas.PixelFormat() != TPixelFormat::pf32bit)
        throw GIFException(sInvalidPixelFormat);
}

void FillRect(TBitmap& canvas, const TGIFRect& rect, TColor color)
{
    RequireCanvas(canvas);
    const std::uint32_t pixel = Pixel32(color);
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, canvas.Height()); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(canvas.ScanLine(y));
        // The outer max keeps the end at or after the start, so a rectangle that lies left of or
        // outside the canvas fills nothing.
        std::fill(out + std::max(rect.Left, 0), out + std::max(std::max(rect.Left, 0), std::min(rect.Right, canvas.Width())),
                  pixel);
    }
}

void DrawGIFFrame(TGIFFrame& frame, TBitmap& canvas, const TGIFRect& rect, bool transparent, bool tiled)
{
    RequireCanvas(canvas);
    if (frame.IsEmpty() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    TGIFImage& image = *frame.Image();
    // At least 1, which avoids a division by zero in scaling and a zero step in the tiling loops.
    const int screenWidth = std::max(1, image.Width());
    const int screenHeight = std::max(1, image.Height());
    if (!tiled) {
        // Logical-screen coordinates scaled to the rectangle: d = left + s × width / screen width.
        auto scaleX = [&](int x) { return rect.Left + static_cast<int>(static_cast<std::int64_t>(x) * rect.Width() / screenWidth); };
        auto scaleY = [&](int y) { return rect.Top + static_cast<int>(static_cast<std::int64_t>(y) * rect.Height() / screenHeight); };
        const TGIFRect dest{scaleX(frame.ImageLeft()), scaleY(frame.ImageTop()),
                            scaleX(frame.ImageLeft() + frame.ImageWidth()), scaleY(frame.ImageTop() + frame.ImageHeight())};
        Blit(frame, canvas, dest, rect, transparent);
        return;
    }
    // When tiled there is no scaling: the frame is placed at its own offset inside each
    // screen-sized cell, clipped to rect.
    for (int y = rect.Top; y < rect.Bottom; y += screenHeight)
        for (int x = rect.Left; x < rect.Right; x += screenWidth) {
            const TGIFRect dest{x + frame.ImageLeft(), y + frame.ImageTop(), x + frame.ImageLeft() + frame.ImageWidth(),
                                y + frame.ImageTop() + frame.ImageHeight()};
            Blit(frame, canvas, dest, rect, transparent);
        }
}

// ---- frame and image ------------------------------------------------------

TBitmap& TGIFFrame::RenderBitmap()
{
    const std::vector<std::uint8_t>& indices = UnpackedIndices();
    if (m_cachedBitmap)
        return *m_cachedBitmap;
    const int width = IsEmpty() ? 0 : ImageWidth();
    const int height = IsEmpty() ? 0 : ImageHeight();
    std::unique_ptr<TBitmap> bitmap;
    try {
        // A failed allocation is reported as a bad screen size, not as bad_alloc.
        bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf8bit);
    } catch (const std::bad_alloc&) {
        throw GIFException(sBadScreenSize);
    }
    m_image->Progress(this, TProgressStage::psStarting, 0, false, sProgressRendering);
    if (IsEmpty()) {
        // An empty frame gets a 0 × 0 bitmap with a palette: the frame's own palette if it has
        // colours, otherwise the 16-colour fallback.
        bitmap->SetPalette(EffectiveTable().ColorCount() > 0 ? Palette() : SystemPalette16());
    } else if (ScreenDitheringInEffect(*m_image)) {
        // Each index becomes the web-cube entry nearest its colour.
        TGIFColorMap& table = EffectiveTable();
        TNetscapeColorLookup lookup;
        std::array<std::uint8_t, 256> map{};
        // All 256 indices are mapped. Indices past the table's count use colour 0.
        for (int i = 0; i < 256; ++i) {
            const TColor color = i < table.ColorCount() ? table.ColorAt(i) : 0;
            int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
            map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(lookup.NearestIndex(r, g, b));
        }
        bitmap->SetPalette(Web216Palette());
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = indices.data() + static_cast<std::size_t>(y) * width;
            std::uint8_t* out = bitmap->ScanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = map[row[x]];
        }
    } else {
        bitmap->SetPalette(EffectiveTable().ColorCount() > 0 ? Palette() : SystemPalette16());
        for (int y = 0; y < height; ++y)
            std::copy_n(indices.data() + static_cast<std::size_t>(y) * width, width, bitmap->ScanLine(y));
    }
    // The mask: one bit per pixel, most significant first, rows padded to 16 bits.
    m_cachedMask.clear();
    // A mask is kept only when at least one pixel holds the transparent index. Otherwise the
    // cached mask stays empty and m_hasMask is false.
    if (!IsEmpty() && IsTransparent()) {
        const int stride = (width + 15) / 16 * 2;
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(stride) * height);
        // Only the low 8 bits of the index are compared against pixels.
        const std::uint8_t t = static_cast<std::uint8_t>(m_controlBlock->TransparentColorIndex());
        bool any = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (indices[static_cast<std::size_t>(y) * width + x] == t) {
                    mask[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    any = true;
                }
        if (any)
            m_cachedMask = std::move(mask);
    }
    m_hasMask = !m_cachedMask.empty();
    m_maskStale = false;
    m_cachedBitmap = std::move(bitmap);
    m_image->Progress(this, TProgressStage::psEnding, 100, false, sProgressRendering);
    return *m_cachedBitmap;
}

void TGIFFrame::Draw(TBitmap& canvas, const TGIFRect& rect, bool transparent, bool tiled)
{
    DrawGIFFrame(*this, canvas, rect, transparent, tiled);
}

TPaletteHandle TGIFImage::Palette()
{
    // A call made while another is still running raises "no colour table" instead of recursing.
    if (m_paletteGuard)
        throw GIFException(sNoColorTable);
    m_paletteGuard = true;
    // Clears the guard on every return and when an exception is thrown.
    struct Release {
        bool& guard;
        ~Release() { guard = false; }
    } release{m_paletteGuard};
    // Order of precedence: the composite bitmap's palette, the cached palette, the web palette
    // when dithering, the global table, then the first frame's palette. Only the web palette and
    // the global table's palette are stored in m_palette.
    if (m_compositeBitmap && m_compositeBitmap->Palette())
        return m_compositeBitmap->Palette();
    if (m_palette)
        return m_palette;
    if (ScreenDitheringInEffect(*this)) {
        m_palette = Web216Palette();
        return m_palette;
    }
    if (LogicalScreen.GlobalTable.ColorCount() > 0) {
        m_palette = LogicalScreen.GlobalTable.MakePalette();
        return m_palette;
    }
    if (Frames.Count() > 0)
        return Frames[0].Palette();
    return nullptr;
}

TColor TGIFImage::EffectiveBackdrop()
{
    TColor color;
    // An explicit backdrop wins; without a global table the window colour is used; otherwise the
    // background colour.
    if (DrawBackdrop)
        color = *DrawBackdrop;
    else if (LogicalScreen.GlobalTable.ColorCount() == 0)
        color = kWindowColor;
    else
        color = BackgroundColor();
    if (ScreenDitheringInEffect(*this)) {
        int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
        // The returned index is thrown away; the colour is rebuilt from r, g and b after the call.
        TNetscapeColorLookup().NearestIndex(r, g, b);
        color = MakeTColor(r, g, b);
    }
    return color;
}

TBitmap& TGIFImage::CompositeBitmap()
{
    if (m_compositeBitmap)
        return *m_compositeBitmap;
    if (Empty())
        throw GIFException(sEmptyImage);
    TGIFFrame& first = Frames[0];
    // When the first frame is opaque and covers the whole screen from the origin, its 8-bit bitmap
    // is cloned. The composite is then 8-bit rather than 32-bit.
    if (!first.IsEmpty() && !first.IsTransparent() && first.ImageLeft() == 0 && first.ImageTop() == 0 &&
        first.ImageWidth() == Width() && first.ImageHeight() == Height()) {
        m_compositeBitmap = first.RenderBitmap().Clone();
        return *m_compositeBitmap;
    }
    try {
        m_compositeBitmap = std::make_unique<TBitmap>(Width(), Height(), TPixelFormat::pf32bit);
    } catch (const std::bad_alloc&) {
        throw GIFException(sBadScreenSize);
    }
    // Otherwise the backdrop fills a 32-bit screen, and the first frame is drawn over it with its
    // mask.
    FillRect(*m_compositeBitmap, {0, 0, Width(), Height()}, EffectiveBackdrop());
    first.Draw(*m_compositeBitmap, {0, 0, Width(), Height()}, true);
    return *m_compositeBitmap;
}

void TGIFImage::Draw(TBitmap& canvas, const TGIFRect& rect)
{
    // A nested call made while drawing returns without doing anything.
    if (m_drawing || Empty())
        return;
    m_drawing = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_drawing};
    // An opaque image still shows its first frame's see-through pixels: on
    // the backdrop rather than on whatever the canvas held.
    if (!Transparent() && Frames[0].IsTransparent())
        FillRect(canvas, rect, EffectiveBackdrop());
    // Only the first frame is drawn.
    Frames[0].Draw(canvas, rect, Frames[0].IsTransparent());
}
