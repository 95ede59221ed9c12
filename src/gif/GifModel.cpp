/*
 * Implements the in-memory GIF object tree: the header, frames and image, with their clearing,
 * copying, bounds and pixel access. Warnings from an item go to its image's OnGIFWarning handler;
 * with no handler, or no image, only errors raise GIFException. A frame's colour indices live
 * either in an unpacked buffer or in shared packed data, and pixel readers reach them through
 * UnpackedIndices. Changing a frame's bounds reallocates that buffer and can widen the logical
 * screen. Extension lists copy through a memory-stream round trip, while image copies rebuild each
 * frame with TGIFFrame::Create followed by Assign, reporting progress and calling Changed.
 */
#include "gif/GifModel.h"

#include <cassert>
#include <cstring>

#include "gif/GifExtensions.h"
#include "gif/GifMessages.h"

using namespace GifMessages;

// Any value other than the two known versions, NoVersion included, gives an empty text.
const char* GIFVersionText(TGIFVersion version)
{
    switch (version) {
    case Version87a: return "87a";
    case Version89a: return "89a";
    default: return "";
    }
}

// With an image, the image's handler decides. Without one, only wsError raises, and every other
// severity is dropped.
void ForwardGIFWarning(TGIFImage* image, TPersistent* sender, TGIFSeverity severity, const std::string& message)
{
    if (image) {
        image->ReportWarning(sender, severity, message);
        return;
    }
    // An item without an image has nobody to tell; errors must still surface.
    if (severity == wsError)
        throw GIFException(message);
}

void TGIFItem::ReportWarning(TGIFSeverity severity, const std::string& message)
{
    ForwardGIFWarning(m_image, this, severity, message);
}

// ---- lists ----------------------------------------------------------------

TGIFImage* TGIFExtensionList::Image() const { return m_frame.Image(); }

// The copy writes the source list to a memory stream and reads it back, so each extension is
// rebuilt by its own load code. Self-assignment returns early because Clear would otherwise empty
// the source before it is saved.
void TGIFExtensionList::Assign(TPersistent* source)
{
    auto* list = dynamic_cast<TGIFExtensionList*>(source);
    if (!list)
        AssignError(source);
    if (list == this)
        return;
    Clear();
    TMemoryStream stream;
    list->SaveToStream(stream);
    // The save leaves the position at the end of the written data; reading must start from the
    // beginning.
    stream.SetPosition(0);
    LoadFromStream(stream);
}

// ---- header ---------------------------------------------------------------

TGIFHeader::TGIFHeader(TGIFImage* image) : TGIFItem(image) {}

void TGIFHeader::Clear()
{
    GlobalTable.Clear();
    m_descriptor = {};
}

// Accepts either a whole header, whose table and descriptor are copied (screen size included), or
// a bare colour map, which becomes the global table of an otherwise cleared header.
void TGIFHeader::Assign(const TPersistent* source)
{
    if (source == this)
        return;
    if (const auto* header = dynamic_cast<const TGIFHeader*>(source)) {
        GlobalTable.Assign(&header->GlobalTable);
        m_descriptor = header->m_descriptor;
        return;
    }
    if (const auto* map = dynamic_cast<const TGIFColorMap*>(source)) {
        Clear();
        GlobalTable.Assign(map);
        return;
    }
    AssignError(source);
}

// A usage-sorted table or a non-zero aspect ratio needs 89a. For example, aspect 49 with an
// unsorted table gives Version89a, and aspect 0 gives Version87a.
TGIFVersion TGIFHeader::RequiredVersion() const
{
    return GlobalTable.SortedByUsage() || m_descriptor.AspectRatio != 0 ? Version89a : Version87a;
}

// ---- frame ----------------------------------------------------------------

TGIFFrame::TGIFFrame(TGIFImage& image) : TGIFItem(&image) {}

// The frame is handed to image.Frames before the reference is returned, so the list owns it from
// the start.
TGIFFrame& TGIFFrame::Create(TGIFImage& image)
{
    std::unique_ptr<TGIFFrame> frame(new TGIFFrame(image));
    TGIFFrame& result = *frame;
    image.Frames.Add(std::move(frame));
    return result;
}

TGIFFrame::~TGIFFrame()
{
    // Leaves the frame list first, so a frame freed directly and one freed through the list both
    // end up out of the list.
    m_image->Frames.Forget(this);
    Clear();
    ExtensionBlocks.Clear();
    m_cachedPalette.reset();
}

void TGIFFrame::Clear()
{
    ExtensionBlocks.Clear();
    LocalTable.Clear();
    DropPacked();
    m_indexData.clear();
    m_indexData.shrink_to_fit();
    m_hasData = false;
    // Zero bounds never grow the logical screen, and a size change to zero drops the pixels
    // without allocating a new buffer.
    SetBounds(0, 0, 0, 0);
    m_controlBlock = nullptr;
    FreeBitmapAndMask();
}

void TGIFFrame::FreeBitmapAndMask()
{
    m_cachedBitmap.reset();
    m_cachedMask.clear();
    m_hasMask = false;
    m_maskStale = true;
}

// Allocates width × height zero bytes; for example, 320 × 200 gives 64000. The product is taken in
// size_t so that 65535 × 65535 fits. Any packed data is dropped, so the frame is no longer packed.
void TGIFFrame::AllocateIndexData()
{
    const std::size_t size = static_cast<std::size_t>(ImageWidth()) * ImageHeight();
    DropPacked();
    m_indexData.assign(size, 0);
    m_indexData.shrink_to_fit();
    m_hasData = size > 0;
}

// The check uses the current bounds: a 10 × 4 frame accepts exactly 40 bytes. A frame with a zero
// dimension accepts only an empty buffer, which leaves it without data.
void TGIFFrame::SetIndexData(std::vector<std::uint8_t> data)
{
    if (data.size() != static_cast<std::size_t>(ImageWidth()) * ImageHeight())
        throw GIFException(sBadDimension);
    DropPacked();
    m_indexData = std::move(data);
    m_hasData = !m_indexData.empty();
}

void TGIFFrame::SetBounds(int left, int top, int width, int height)
{
    // Every coordinate and every far edge must fit the descriptor's 16-bit fields; for example,
    // left 65000 with width 1000 reaches 66000 and raises.
    if (left + width < 0 || left + width > 65535 || top + height < 0 || top + height > 65535 || left < 0 ||
        top < 0 || width < 0 || height < 0)
        throw GIFException(sBadScreenSize);
    // Computed before the descriptor is overwritten, because ImageWidth and ImageHeight read it. A
    // pure move keeps the pixels, while a size change discards them along with the cached bitmap
    // and mask.
    const bool sizeChanged = width != ImageWidth() || height != ImageHeight();
    m_descriptor.Left = static_cast<std::uint16_t>(left);
    m_descriptor.Top = static_cast<std::uint16_t>(top);
    m_descriptor.Width = static_cast<std::uint16_t>(width);
    m_descriptor.Height = static_cast<std::uint16_t>(height);
    if (sizeChanged) {
        FreeBitmapAndMask();
        if (static_cast<std::size_t>(width) * height == 0) {
            DropPacked();
            m_indexData.clear();
            m_indexData.shrink_to_fit();
            m_hasData = false;
        } else {
            AllocateIndexData();
            // The new buffer is filled with the transparent index when the control block sets one,
            // otherwise with 0.
            ClearPixels();
        }
    }
    // The logical screen only ever grows, to cover the frame's far edge. Growing from zero stays
    // silent, but enlarging a screen that already had a size warns. For example, a screen 100 wide
    // with a frame at left 80, width 40 becomes 120 wide, with a warning.
    TGIFHeader& screen = m_image->LogicalScreen;
    bool grew = false;
    if (screen.Width() < left + width) {
        grew = grew || screen.Width() > 0;
        screen.SetWidth(left + width);
    }
    if (screen.Height() < top + height) {
        grew = grew || screen.Height() > 0;
        screen.SetHeight(top + height);
    }
    if (grew)
        ReportWarning(wsWarning, sScreenSizeExceeded);
}

void TGIFFrame::SetInterlaced(bool value)
{
    // Bit 0x40 of the packed byte is the interlace flag; the other bits are left as they were.
    if (value)
        m_descriptor.PackedFields |= 0x40;
    else
        m_descriptor.PackedFields &= static_cast<std::uint8_t>(~0x40);
}

// Returns the local table when it has colours, else the global table when it has colours. When
// neither has any, the empty local table is returned so callers always receive a map.
TGIFColorMap& TGIFFrame::EffectiveTable()
{
    if (LocalTable.ColorCount() > 0)
        return LocalTable;
    if (m_image->LogicalScreen.GlobalTable.ColorCount() > 0)
        return m_image->LogicalScreen.GlobalTable;
    return LocalTable;
}

bool TGIFFrame::IsEmpty() const
{
    // A frame counts as empty when no data was ever set, when neither a buffer nor packed data is
    // held, or when either dimension is zero.
    return !m_hasData || (m_indexData.empty() && !m_packed) || ImageWidth() == 0 || ImageHeight() == 0;
}

bool TGIFFrame::IsTransparent() const { return m_controlBlock && m_controlBlock->TransparentColorFlag(); }

TGIFVersion TGIFFrame::FrameVersion() const
{
    // Starts from the local table's requirement and raises it to the highest version any extension
    // requires; std::max here depends on the enum ordering versions from low to high.
    TGIFVersion version = LocalTable.SortedByUsage() ? Version89a : Version87a;
    for (int i = 0; i < ExtensionBlocks.Count(); ++i)
        version = std::max(version, ExtensionBlocks[i].RequiredVersion());
    return version;
}

// A frame without data first gets a fresh buffer filled by ClearPixels, so writing into a
// never-filled frame works. Packed pixels are unpacked on the way in. Row y starts at y × width;
// for example, row 3 of a 320-wide frame starts at byte 960.
std::uint8_t* TGIFFrame::IndexRow(int y)
{
    if (y < 0 || y >= ImageHeight())
        throw GIFException(sBadPixelCoordinates);
    if (!m_hasData) {
        AllocateIndexData();
        ClearPixels();
    }
    std::vector<std::uint8_t>& indices = UnpackedIndices();
    if (indices.empty())
        throw GIFException(sEmptyImage);
    return indices.data() + static_cast<std::size_t>(y) * ImageWidth();
}

std::uint8_t& TGIFFrame::IndexAt(int x, int y)
{
    // x is checked here and y inside IndexRow. The returned reference points into the buffer,
    // which a size change in SetBounds replaces.
    if (x < 0 || x >= ImageWidth())
        throw GIFException(sBadPixelCoordinates);
    return IndexRow(y)[x];
}

void TGIFFrame::ClearPixels()
{
    // A packed frame becomes a zeroed width × height buffer without being decompressed, since its
    // contents are overwritten just below.
    if (m_packed) {
        DropPacked();
        m_indexData.resize(static_cast<std::size_t>(ImageWidth()) * ImageHeight());
    }
    if (m_indexData.empty())
        return;
    const std::uint8_t value = IsTransparent() ? static_cast<std::uint8_t>(m_controlBlock->TransparentColorIndex()) : 0;
    std::fill(m_indexData.begin(), m_indexData.end(), value);
}

// Lookup order: the cached bitmap's palette, the palette cached on the frame, a palette made from
// a non-empty local table (kept for later calls), and finally the image's palette.
TPaletteHandle TGIFFrame::Palette()
{
    if (m_cachedBitmap && m_cachedBitmap->Palette())
        return m_cachedBitmap->Palette();
    if (m_cachedPalette)
        return m_cachedPalette;
    if (LocalTable.ColorCount() > 0) {
        m_cachedPalette = LocalTable.MakePalette();
        return m_cachedPalette;
    }
    return m_image->Palette();
}

void TGIFFrame::SetPalette(TPaletteHandle palette)
{
    if (palette == m_cachedPalette)
        return;
    m_cachedPalette = std::move(palette);
    // Only a cached bitmap whose palette differs is dropped, along with the mask, and reported as
    // a change; with no cached bitmap the new palette is simply stored.
    if (m_cachedBitmap && m_cachedBitmap->Palette() != m_cachedPalette) {
        FreeBitmapAndMask();
        m_image->PaletteModified = true;
        m_image->Changed(this);
    }
}

// A null source clears the frame. A frame source is copied, and an empty one leaves this frame
// cleared. A bitmap goes through colour reduction. Any other source goes to AssignError.
void TGIFFrame::Assign(TPersistent* source)
{
    if (source == this)
        return;
    if (!source) {
        Clear();
        return;
    }
    if (auto* frame = dynamic_cast<TGIFFrame*>(source)) {
        TGIFFrame& from = *frame;
        Clear();
        if (from.IsEmpty())
            return;
        // The descriptor is copied as it stands: a copy does not grow the logical screen.
        m_descriptor = from.m_descriptor;
        m_indexData = from.m_indexData;
        // The packed data is shared rather than duplicated, which the pointer-to-const type
        // allows.
        m_packed = from.m_packed;
        m_hasData = true;
        // The source's effective table becomes the local table, so a frame that relied on its own
        // image's global table keeps its colours in another image.
        LocalTable.Assign(&from.EffectiveTable());
        ExtensionBlocks.Assign(&from.ExtensionBlocks);
        if (from.m_cachedBitmap)
            m_cachedBitmap = from.m_cachedBitmap->Clone();
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        AssignFromBitmap(*bitmap);
        return;
    }
    AssignError(source);
}

// ---- image ----------------------------------------------------------------

TGIFImage::TGIFImage()
{
    ClearImage();
    m_transparent = true;
    Modified = false;
}

TGIFImage::~TGIFImage()
{
    // Renderers must detach before the image is destroyed. The handlers are unset first so nothing
    // is called back through them while the image clears.
    assert(m_renderers.empty() && "a renderer outlived its image");
    OnChange = nullptr;
    OnProgress = nullptr;
    ClearImage();
}

void TGIFImage::ReportWarning(TPersistent* sender, TGIFSeverity severity, const std::string& message)
{
    if (OnGIFWarning) {
        OnGIFWarning(sender, severity, message);
        return;
    }
    // Without OnGIFWarning only wsError raises; warnings of lower severity pass silently.
    if (severity == wsError)
        throw GIFException(message);
}

void TGIFImage::ClearImage()
{
    StopPlayback();
    m_compositeBitmap.reset();
    Frames.Clear();
    LogicalScreen.GlobalTable.Clear();
    LogicalScreen.SetWidth(0);
    LogicalScreen.SetHeight(0);
    // Recomputes the header's packed byte from the now empty global table.
    LogicalScreen.PrepareSave();
    SetPalette(nullptr);
}

// Each frame is created in the list first and freed again if Assign throws, so a failed copy
// leaves no half-built frame. An image source appends all its frames and returns the last one, or
// null when it has none.
TGIFFrame* TGIFImage::AppendFrame(TPersistent& source)
{
    TGIFFrame* result = nullptr;
    auto appendOne = [this](TPersistent& from) -> TGIFFrame* {
        TGIFFrame& frame = TGIFFrame::Create(*this);
        try {
            frame.Assign(&from);
        } catch (...) {
            frame.Free();
            throw;
        }
        return &frame;
    };
    if (auto* image = dynamic_cast<TGIFImage*>(&source)) {
        // Appending an image to itself copies the frames it had at the start.
        const int count = image->Frames.Count();
        for (int i = 0; i < count; ++i)
            result = appendOne(image->Frames[i]);
    } else if (dynamic_cast<TGraphic*>(&source) || dynamic_cast<TGIFFrame*>(&source)) {
        result = appendOne(source);
    } else {
        throw GIFException(sUnsupportedClass);
    }
    m_compositeBitmap.reset();
    Changed(this);
    return result;
}

// Out-of-range values become 0; the width is then raised to the frame that reaches furthest right.
// For example, frames ending at 120 and 90 turn SetWidth(50) into 120. When nothing changes,
// playback is not stopped and nothing is notified.
void TGIFImage::SetWidth(int value)
{
    if (value < 0 || value > 65535)
        value = 0;
    for (int i = 0; i < Frames.Count(); ++i)
        value = std::max(value, Frames[i].ImageLeft() + Frames[i].ImageWidth());
    if (value == LogicalScreen.Width())
        return;
    StopPlayback();
    LogicalScreen.SetWidth(value);
    m_compositeBitmap.reset();
    Changed(this);
}

// Same rule as SetWidth, applied to the frames' bottom edges.
void TGIFImage::SetHeight(int value)
{
    if (value < 0 || value > 65535)
        value = 0;
    for (int i = 0; i < Frames.Count(); ++i)
        value = std::max(value, Frames[i].ImageTop() + Frames[i].ImageHeight());
    if (value == LogicalScreen.Height())
        return;
    StopPlayback();
    LogicalScreen.SetHeight(value);
    m_compositeBitmap.reset();
    Changed(this);
}

// Gives NoVersion when there are no frames, and stops scanning as soon as 89a is reached.
TGIFVersion TGIFImage::ImageVersion() const
{
    TGIFVersion version = NoVersion;
    for (int i = 0; i < Frames.Count() && version != Version89a; ++i)
        version = std::max(version, Frames[i].FrameVersion());
    return version;
}

// Returns the largest index size among the global table and all local tables.
int TGIFImage::IndexBits() const
{
    int bits = LogicalScreen.GlobalTable.IndexBits();
    for (int i = 0; i < Frames.Count(); ++i)
        bits = std::max(bits, Frames[i].LocalTable.IndexBits());
    return bits;
}

bool TGIFImage::IsTransparent() const
{
    for (int i = 0; i < Frames.Count(); ++i)
        if (Frames[i].IsTransparent())
            return true;
    return false;
}

void TGIFImage::SetPlayOnDraw(bool value)
{
    if (value == m_playOnDraw)
        return;
    StopPlayback();
    m_playOnDraw = value;
    Changed(this);
}

void TGIFImage::SetTransparent(bool value)
{
    if (value == m_transparent)
        return;
    StopPlayback();
    TGraphic::SetTransparent(value);
}

void TGIFImage::SetPalette(TPaletteHandle palette)
{
    if (palette == m_palette)
        return;
    // Playback stops even when the composite bitmap turns out to be kept.
    StopPlayback();
    m_palette = std::move(palette);
    if (m_compositeBitmap && m_compositeBitmap->Palette() != m_palette) {
        m_compositeBitmap.reset();
        PaletteModified = true;
        Changed(this);
    }
}

// A null source clears the image. Another image is copied frame by frame with progress reports.
// Any other source becomes the image's single frame.
void TGIFImage::Assign(TPersistent* source)
{
    if (source == this)
        return;
    if (!source) {
        ClearImage();
        Changed(this);
        return;
    }
    if (auto* other = dynamic_cast<TGIFImage*>(source)) {
        TGIFImage& from = *other;
        ClearImage();
        // The copy reports through the source's handlers, and leaves them unset afterwards.
        OnProgress = from.OnProgress;
        OnGIFWarning = from.OnGIFWarning;
        // The guard's destructor runs on a throw as well as on return, so the borrowed handlers
        // never stay on this image.
        struct ResetHandlers {
            TGIFImage& image;
            ~ResetHandlers()
            {
                image.OnProgress = nullptr;
                image.OnGIFWarning = nullptr;
            }
        } resetHandlers{*this};
        Progress(this, TProgressStage::psStarting, 0, false, sProgressCopying);
        try {
            LogicalScreen.Assign(&from.LogicalScreen);
            DrawBackdrop = from.DrawBackdrop;
            m_playOnDraw = from.m_playOnDraw;
            m_transparent = from.m_transparent;
            ScreenDithering = from.ScreenDithering;
            ReductionMethod = from.ReductionMethod;
            DitherKind = from.DitherKind;
            const int count = from.Frames.Count();
            for (int i = 0; i < count; ++i) {
                TGIFFrame& frame = TGIFFrame::Create(*this);
                try {
                    frame.Assign(&from.Frames[i]);
                } catch (...) {
                    frame.Free();
                    throw;
                }
                // Reports the percentage after each frame; for example, frame 2 of 3 gives 2 × 100
                // / 3 = 66. count is at least 1 inside the loop, so the division is safe.
                Progress(this, TProgressStage::psRunning, (i + 1) * 100 / count, false, sProgressCopying);
            }
        } catch (...) {
            // On failure the progress run still receives its psEnding and Changed fires before the
            // error moves on; the frames copied so far stay in place.
            Progress(this, TProgressStage::psEnding, 0, false, sProgressCopying);
            Changed(this);
            throw;
        }
        Progress(this, TProgressStage::psEnding, 100, true, sProgressCopying);
        Changed(this);
        return;
    }
    ClearImage();
    TGIFFrame& frame = TGIFFrame::Create(*this);
    try {
        frame.Assign(source);
    } catch (const EConvertError&) {
        frame.Free();
        Changed(this);
        AssignError(source);
    } catch (...) {
        frame.Free();
        Changed(this);
        throw;
    }
    Changed(this);
}

