#pragma once

// The small graphic layer the codec works on: a persistent-object root, a
// graphic base with change and progress notification, a palette type and a
// bitmap of the usual pixel formats. The UI converts its own images to and
// from these; the codec itself never sees a toolkit type.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Colors.h"
#include "common/Exceptions.h"

// A graphic that cannot be made or converted; the codec's own error derives from it.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
// An operation on a graphic that its state does not allow (a scan line outside the image).
class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};

class TPersistent {
public:
    virtual ~TPersistent() = default;
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual std::string ClassName() const { return "TPersistent"; }

protected:
    // The fallback of every Assign: a pairing nobody knows how to convert.
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

struct TPaletteEntry {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
    bool operator==(const TPaletteEntry&) const = default;
};
using TPaletteEntries = std::vector<TPaletteEntry>;
// A palette is shared and immutable once made, so a handle compares by identity
// (two palettes with equal entries are still two palettes).
using TPaletteHandle = std::shared_ptr<const TPaletteEntries>;
TPaletteHandle MakePaletteHandle(TPaletteEntries entries);

enum class TProgressStage { psStarting, psRunning, psEnding };

using TNotifyEvent = std::function<void(TPersistent* sender)>;
using TProgressEvent = std::function<void(TPersistent* sender, TProgressStage stage, int percentDone,
                                          bool redrawNow, const std::string& message)>;

// A rectangle of pixels, right and bottom exclusive.
struct TGIFRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TGIFRect&) const = default;
};

class TGraphic : public TPersistent {
public:
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Transparent() const { return m_transparent; }
    virtual void SetTransparent(bool value);
    std::string ClassName() const override { return "TGraphic"; }

    bool Modified = false;
    bool PaletteModified = false;
    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

    void Changed(TPersistent* sender);
    void Progress(TPersistent* sender, TProgressStage stage, int percentDone, bool redrawNow,
                  const std::string& message);

protected:
    bool m_transparent = false;
};

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };
int BitsPerPixel(TPixelFormat format);

// Rows are top-down, each padded to a multiple of 4 bytes. Pixel layouts:
// 1 and 4 bits: most significant bits first; 8 bits: palette indices;
// 15 bits: 0RRRRRGG GGGBBBBB (little-endian word); 16 bits: RRRRRGGG GGGBBBBB;
// 24 bits: blue, green, red; 32 bits: blue, green, red, unused.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TPixelFormat format);
    std::string ClassName() const override { return "TBitmap"; }

    bool Empty() const override { return m_width == 0 || m_height == 0; }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return m_format; }
    // Converts the pixels in place. Any format converts to 15, 16, 24 and 32
    // bits; indexed formats convert to wider indexed formats keeping their palette.
    void SetPixelFormat(TPixelFormat format);

    int BytesPerLine() const { return m_stride; }
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;

    // The colour table of an indexed bitmap (may be empty).
    TPaletteHandle Palette() const { return m_palette; }
    void SetPalette(TPaletteHandle palette) { m_palette = std::move(palette); }

    // The colour that is see-through when Transparent is set: the one given,
    // or else the colour of the bottom-left pixel.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color) { m_transparentColor = color; }
    // One byte per pixel, row-major without padding; non-zero where the pixel
    // has the transparent colour. Empty unless the bitmap is transparent.
    std::vector<std::uint8_t> Mask() const;
    bool HasMask() const { return Transparent() && !Empty(); }

    TColor PixelColor(int x, int y) const;

    void Assign(const TBitmap& source);
    std::unique_ptr<TBitmap> Clone() const;
    std::size_t AllocatedBytes() const { return m_pixels.capacity(); }

private:
    void Allocate();

    int m_width = 0;
    int m_height = 0;
    TPixelFormat m_format = TPixelFormat::pf24bit;
    int m_stride = 0;
    std::vector<std::uint8_t> m_pixels;
    TPaletteHandle m_palette;
    std::optional<TColor> m_transparentColor;
};

inline constexpr TColor MakeTColor(int r, int g, int b)
{
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
