#pragma once

// The in-memory GIF image: a tree of owned objects. The image owns its header
// and frame list, the list owns the frames, a frame owns its local table,
// index buffer and extension list, the extension list owns the extensions.
// Objects are made with their class's Create(owner), which hands them to the
// owner's list; their destructors take them out again, so an object may be
// freed through its list (Delete, Clear) or directly (Free) alike.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/GifColorMap.h"
#include "gif/GifGraphic.h"
#include "gif/GifRenderer.h"
#include "gif/GifStream.h"
#include "gif/GifTypes.h"

class TGIFImage;
class TGIFFrame;
class TGIFExtension;
class TGIFGraphicControlExtension;

class TGIFItem : public TPersistent {
public:
    std::string ClassName() const override { return "TGIFItem"; }
    TGIFImage* Image() const { return m_image; }
    virtual TGIFVersion RequiredVersion() const { return Version87a; }
    virtual void SaveToStream(TStream& stream) = 0;
    void ReportWarning(TGIFSeverity severity, const std::string& message);

protected:
    explicit TGIFItem(TGIFImage* image) : m_image(image) {}
    TGIFImage* m_image;
};

void ForwardGIFWarning(TGIFImage* image, TPersistent* sender, TGIFSeverity severity, const std::string& message);

template <class T>
class TGIFList : public TPersistent {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    T& Items(int index) const { return *m_items.at(static_cast<std::size_t>(index)); }
    T& operator[](int index) const { return Items(index); }
    int IndexOf(const T* item) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    // Takes ownership and appends; an item already held keeps its place.
    int Add(std::unique_ptr<T> item)
    {
        const int found = IndexOf(item.get());
        if (found >= 0) {
            (void)item.release();  // the list owns it already
            return found;
        }
        m_items.push_back(std::move(item));
        return Count() - 1;
    }
    void Delete(int index)
    {
        // Out of the list first, so the item's destructor finds nothing to unregister.
        std::unique_ptr<T> item = std::move(m_items.at(static_cast<std::size_t>(index)));
        m_items.erase(m_items.begin() + index);
        item.reset();
    }
    void Clear()
    {
        while (!m_items.empty())
            Delete(0);
    }
    // Takes the item out without freeing it; the caller becomes its owner.
    std::unique_ptr<T> Remove(T& item)
    {
        const int index = IndexOf(&item);
        if (index < 0)
            return nullptr;
        std::unique_ptr<T> owned = std::move(m_items[static_cast<std::size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        return owned;
    }
    // Called by an item's destructor: drop the entry without freeing again.
    void Forget(T* item)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (it->get() == item) {
                (void)it->release();
                m_items.erase(it);
                return;
            }
    }
    void Move(int from, int to)
    {
        auto item = std::move(m_items.at(static_cast<std::size_t>(from)));
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, std::move(item));
    }
    virtual void SaveToStream(TStream& stream)
    {
        for (auto& item : m_items)
            item->SaveToStream(stream);
    }
    virtual TGIFImage* Image() const = 0;
    void ReportWarning(TPersistent* sender, TGIFSeverity severity, const std::string& message)
    {
        ForwardGIFWarning(Image(), sender, severity, message);
    }

    ~TGIFList() override { Clear(); }

protected:
    TGIFList() = default;
    std::vector<std::unique_ptr<T>> m_items;
};

class TGIFImageList final : public TGIFList<TGIFFrame> {
public:
    explicit TGIFImageList(TGIFImage& image) : m_image(image) {}
    std::string ClassName() const override { return "TGIFImageList"; }
    TGIFImage* Image() const override { return &m_image; }
    void SaveToStream(TStream& stream) override;
    // Reads frames up to the trailer, which stays in the stream.
    void LoadFromStream(TStream& stream);

private:
    TGIFImage& m_image;
};

class TGIFExtensionList final : public TGIFList<TGIFExtension> {
public:
    explicit TGIFExtensionList(TGIFFrame& frame) : m_frame(frame) {}
    std::string ClassName() const override { return "TGIFExtensionList"; }
    TGIFImage* Image() const override;
    TGIFFrame& Frame() const { return m_frame; }
    void Assign(TPersistent* source);
    // Reads extension blocks up to the next image separator or trailer.
    void LoadFromStream(TStream& stream);

private:
    TGIFFrame& m_frame;
};

#pragma pack(push, 1)
struct TLogicalScreenDescriptor {
    std::uint16_t ScreenWidth = 0;
    std::uint16_t ScreenHeight = 0;
    std::uint8_t PackedFields = 0;
    std::uint8_t BackgroundColorIndex = 0;
    std::uint8_t AspectRatio = 0;
};
struct TImageDescriptor {
    std::uint8_t Separator = 0x2C;
    std::uint16_t Left = 0;
    std::uint16_t Top = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint8_t PackedFields = 0;
};
#pragma pack(pop)
static_assert(sizeof(TLogicalScreenDescriptor) == 7);
static_assert(sizeof(TImageDescriptor) == 10);

class TGIFHeader final : public TGIFItem {
public:
    explicit TGIFHeader(TGIFImage* image);
    std::string ClassName() const override { return "TGIFHeader"; }

    void Clear();
    void Assign(const TPersistent* source);
    TGIFVersion RequiredVersion() const override;
    void SaveToStream(TStream& stream) override;
    // Signature, logical screen descriptor and global table. A stream that
    // does not start with "GIF" is tried once more 4 bytes further on (data
    // kept behind a 4-byte size); the version text is not examined.
    void LoadFromStream(TStream& stream);
    // The packed byte as the file holds it, from the global table.
    void PrepareSave();

    int Width() const { return m_descriptor.ScreenWidth; }
    int Height() const { return m_descriptor.ScreenHeight; }
    void SetWidth(int value) { m_descriptor.ScreenWidth = static_cast<std::uint16_t>(value); }
    void SetHeight(int value) { m_descriptor.ScreenHeight = static_cast<std::uint16_t>(value); }
    std::uint8_t PackedFields() const { return m_descriptor.PackedFields; }
    std::uint8_t BackgroundColorIndex() const { return m_descriptor.BackgroundColorIndex; }
    void SetBackgroundColorIndex(std::uint8_t value) { m_descriptor.BackgroundColorIndex = value; }
    std::uint8_t AspectRatio() const { return m_descriptor.AspectRatio; }
    void SetAspectRatio(std::uint8_t value) { m_descriptor.AspectRatio = value; }

    TGIFGlobalColorMap GlobalTable{*this};

private:
    TLogicalScreenDescriptor m_descriptor;
};

class TGIFTrailer final : public TGIFItem {
public:
    explicit TGIFTrailer(TGIFImage* image) : TGIFItem(image) {}
    std::string ClassName() const override { return "TGIFTrailer"; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream);
};

class TGIFFrame final : public TGIFItem {
public:
    // Makes a frame and appends it to image.Frames, which owns it.
    static TGIFFrame& Create(TGIFImage& image);
    ~TGIFFrame() override;
    std::string ClassName() const override { return "TGIFFrame"; }
    // Frees the frame, taking it out of its image.
    void Free() { delete this; }

    void Clear();
    // Sources are not const: a true-colour bitmap is switched to 24 bits in place.
    void Assign(TPersistent* source);
    TGIFVersion RequiredVersion() const override { return FrameVersion(); }
    TGIFVersion FrameVersion() const;
    void SaveToStream(TStream& stream) override;
    // Extension blocks, then (unless the trailer follows) descriptor, local
    // table and image data.
    void LoadFromStream(TStream& stream);

    void SetBounds(int left, int top, int width, int height);
    int ImageLeft() const { return m_descriptor.Left; }
    int ImageTop() const { return m_descriptor.Top; }
    int ImageWidth() const { return m_descriptor.Width; }
    int ImageHeight() const { return m_descriptor.Height; }
    void SetLeft(int value) { SetBounds(value, ImageTop(), ImageWidth(), ImageHeight()); }
    void SetTop(int value) { SetBounds(ImageLeft(), value, ImageWidth(), ImageHeight()); }
    void SetWidth(int value) { SetBounds(ImageLeft(), ImageTop(), value, ImageHeight()); }
    void SetHeight(int value) { SetBounds(ImageLeft(), ImageTop(), ImageWidth(), value); }
    const TImageDescriptor& Descriptor() const { return m_descriptor; }

    TGIFColorMap& EffectiveTable();
    bool Interlaced() const { return (m_descriptor.PackedFields & 0x40) != 0; }
    void SetInterlaced(bool value);
    bool IsEmpty() const;
    bool IsTransparent() const;
    int IndexBits() const { return LocalTable.IndexBits(); }

    std::uint8_t* IndexRow(int y);
    std::uint8_t& IndexAt(int x, int y);
    std::uint8_t* IndexData() { return m_indexData.data(); }
    const std::uint8_t* IndexData() const { return m_indexData.data(); }
    int IndexDataSize() const { return static_cast<int>(m_indexData.size()); }
    bool HasIndexData() const { return m_hasData; }
    void ClearPixels();
    // Replaces the index buffer; its size must be width × height.
    void SetIndexData(std::vector<std::uint8_t> data);

    TBitmap* CachedBitmap() const { return m_cachedBitmap.get(); }
    // The frame as an 8-bit bitmap with its palette (the web palette when
    // the image dithers for the screen), made once and cached; a transparent
    // frame also gets its mask.
    TBitmap& RenderBitmap();
    // One bit per pixel, set where the pixel is the transparent index, most
    // significant bit first, rows padded to 16 bits; empty when no bit is set.
    const std::vector<std::uint8_t>& CachedMask() const { return m_cachedMask; }
    void Draw(TBitmap& canvas, const TGIFRect& rect, bool transparent, bool tiled = false);
    void SetCachedBitmap(std::unique_ptr<TBitmap> bitmap) { m_cachedBitmap = std::move(bitmap); }
    void FreeBitmapAndMask();
    TPaletteHandle Palette();
    void SetPalette(TPaletteHandle palette);

    TGIFGraphicControlExtension* ControlBlock() const { return m_controlBlock; }
    void SetControlBlock(TGIFGraphicControlExtension* block) { m_controlBlock = block; }

    // Colour reduction and import of a bitmap (the recording's road).
    void AssignFromBitmap(TBitmap& source);
    // Makes the frame transparent with the given index through a new control block.
    void MarkTransparent(int index);
    void ApplyMask(const std::vector<std::uint8_t>& mask);

    bool CropToContent();
    void MergeWith(TGIFFrame& previous);

    TGIFLocalColorMap LocalTable{*this};
    TGIFExtensionList ExtensionBlocks{*this};

private:
    explicit TGIFFrame(TGIFImage& image);
    void AllocateIndexData();
    void ImportIndexed(const TBitmap& bitmap, int bits);
    void ImportTrueColor(const TBitmap& bitmap);
    void ImportProgress(int row);

    std::unique_ptr<TBitmap> m_cachedBitmap;
    std::vector<std::uint8_t> m_cachedMask;
    bool m_maskStale = true;
    bool m_hasMask = false;
    TPaletteHandle m_cachedPalette;
    std::vector<std::uint8_t> m_indexData;
    bool m_hasData = false;
    TImageDescriptor m_descriptor;
    TGIFGraphicControlExtension* m_controlBlock = nullptr;
};

// The clipboard format name under which a plain bitmap travels.
inline constexpr const char* kClipboardBitmapFormat = "Bitmap";

struct TClipboardData {
    std::string FormatName;  // empty: nothing to put on the clipboard
    std::vector<std::uint8_t> Data;
};

class TGIFImage final : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;
    std::string ClassName() const override { return "TGIFImage"; }

    TGIFFrame* AppendFrame(TPersistent& source);
    void ClearImage();
    void Assign(TPersistent* source);

    bool Empty() const override { return Frames.Count() == 0; }
    int Width() const override { return LogicalScreen.Width(); }
    int Height() const override { return LogicalScreen.Height(); }
    void SetWidth(int value);
    void SetHeight(int value);
    bool Equals(const TGIFImage& other) const { return &other == this; }

    TGIFVersion ImageVersion() const;
    int IndexBits() const;
    TColor BackgroundColor() { return LogicalScreen.GlobalTable.ColorAt(LogicalScreen.BackgroundColorIndex()); }
    bool IsTransparent() const;

    bool PlayOnDraw() const { return m_playOnDraw; }
    void SetPlayOnDraw(bool value);
    void SetTransparent(bool value) override;
    // The palette to draw with: the composite bitmap's, else the cached one,
    // else the web palette (screen dithering), the global table's, or the
    // first frame's. Asked again while it runs, it raises.
    TPaletteHandle Palette();
    void SetPalette(TPaletteHandle palette);
    // The colour behind transparent pixels.
    TColor EffectiveBackdrop();
    // The first frame on the logical screen, cached.
    TBitmap& CompositeBitmap();
    // Draws the first frame into rect, or plays the animation there when
    // PlayOnDraw is set and there is more than one frame.
    void Draw(TBitmap& canvas, const TGIFRect& rect);

    TCustomGIFRenderer& MakeRenderer();
    TCustomGIFRenderer* Renderer() const { return m_renderer.get(); }
    void StopPlayback();
    void SuspendPlayback();
    void ResumePlayback();
    // The host calls this when the timer that OnPlaybackTimer asked for fires.
    void PlaybackTimerEvent();
    std::function<void(int milliseconds)> OnPlaybackTimer;
    TGIFClock* Clock = nullptr;  // none: the system clock

    void SaveToStream(TStream& stream);
    // Reads a GIF stream into the image. On an error the stream goes back to
    // where it was and the error passes on; the frames read so far stay.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    // Writes the file beside the target and puts it in place when complete
    // (see TReplacingFile); a failed write raises EInOutError and leaves no
    // partly written file, and an existing file as it was.
    void SaveToFile(const std::string& fileName);
    TClipboardData SaveToClipboardFormat();
    // Pastes clipboard data as our clipboard layer hands it over: the bytes of
    // the "GIF Image" format are read as a GIF stream, a bitmap of the
    // "Bitmap" format becomes the image's one frame; anything else raises
    // "Unsupported clipboard format".
    void LoadFromClipboardFormat(const TClipboardData& data);
    void LoadFromClipboardFormat(const std::string& formatName, TBitmap* bitmap);

    void OptimizeImage(TGIFOptimizeOptions options);

    void ReportWarning(TPersistent* sender, TGIFSeverity severity, const std::string& message);
    void FreeCompositeBitmap() { m_compositeBitmap.reset(); }

    TScreenDithering ScreenDithering = sdOff;
    TReductionMethod ReductionMethod = crQuantize;
    int ReductionDepth = 8;
    TDitherKind DitherKind = dkFloydSteinberg;
    int PlaybackSpeed = 100;
    std::optional<TColor> DrawBackdrop;  // none: no colour
    TGIFWarning OnGIFWarning;

    TGIFImageList Frames{*this};
    TGIFHeader LogicalScreen{this};

private:
    bool m_playOnDraw = false;
    bool m_drawing = false;
    bool m_paletteGuard = false;
    TPaletteHandle m_palette;
    std::unique_ptr<TBitmap> m_compositeBitmap;
    std::unique_ptr<TCustomGIFRenderer> m_renderer;
    int m_suspendCount = 0;
    bool m_suspendedRunning = false;
};

// The extension classes complete the model; every user of the image needs them.
#include "gif/GifExtensions.h"
