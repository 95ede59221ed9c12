#pragma once

// The GIF codec's main header: include it to read and write GIF files.
//
//     // Reading: every frame with its place on the logical screen, its colour
//     // indices and its control block (delay, disposal, transparency).
//     TGIFImage image;
//     image.LoadFromFile("in.gif");  // raises GIFException on a bad file
//     for (int i = 0; i < image.Frames.Count(); ++i) {
//         TGIFFrame& frame = image.Frames[i];
//         const TColor topLeft = frame.EffectiveTable().ColorAt(frame.IndexAt(0, 0));
//         const int delay = frame.ControlBlock() ? frame.ControlBlock()->DelayTime() : 0;
//     }
//
//     // Writing: a 32-bit bitmap (blue, green, red, unused) becomes a frame of
//     // at most 256 colours; the first frame carries the loop extension.
//     TBitmap bitmap(320, 200, TPixelFormat::pf32bit);
//     std::memset(bitmap.ScanLine(0), 0xFF, 320 * 4);  // a white top row
//     TGIFImage movie;
//     TGIFFrame* frame = movie.AppendFrame(bitmap);
//     TGIFAppExtNSLoop::Create(*frame).LoopCount = 0;  // repeat forever
//     TGIFGraphicControlExtension::Create(*frame).SetDelayTime(10);  // hundredths of a second
//     movie.SaveToFile("out.gif");  // complete or not written at all
//
// Playing an animation is a renderer's job: MakeRenderer in GifRenderer.h.
//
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
#include "gif/GifExtensions.h"
#include "gif/GifGraphic.h"
#include "gif/GifItem.h"
#include "gif/GifStream.h"
#include "gif/GifTypes.h"

class TGIFImage;
class TCustomGIFRenderer;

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
    std::uint8_t* IndexData() { return UnpackedIndices().data(); }
    const std::uint8_t* IndexData() const { return UnpackedIndices().data(); }
    int IndexDataSize() const { return static_cast<int>(UnpackedIndices().size()); }
    bool HasIndexData() const { return m_hasData; }
    void ClearPixels();
    // Replaces the index buffer; its size must be width × height.
    void SetIndexData(std::vector<std::uint8_t> data);

    // Compresses the pixels now, exactly as the save would, and keeps only the
    // compressed data: a recorded frame then takes a fraction of its index
    // buffer, and the compression can run on a worker thread that owns the
    // frame's image. The save writes the stored bytes while the table size and
    // the interlace flag are those of the packing; anything that reads or
    // changes the pixels unpacks them first (also through the const accessors,
    // so a packed frame must not be read from two threads at once).
    void PackIndexData();
    bool IndexDataPacked() const { return m_packed != nullptr; }
    // Bytes held for the pixels: the compressed data while packed, else the index buffer.
    std::size_t IndexDataBytes() const;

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
    // The code size and index limit the LZW data is written with.
    void EncodingBits(int& bits, int& limit) const;
    void EncodeIndexData(TStream& stream, int bits, int limit) const;
    std::vector<std::uint8_t>& UnpackedIndices() const;
    void DropPacked() const { m_packed.reset(); }

    std::unique_ptr<TBitmap> m_cachedBitmap;
    std::vector<std::uint8_t> m_cachedMask;
    bool m_maskStale = true;
    bool m_hasMask = false;
    TPaletteHandle m_cachedPalette;
    // The compressed pixels of a packed frame, shared by its copies.
    struct TPackedIndexData {
        std::vector<std::uint8_t> Bytes;  // code size, sub-blocks, terminator
        int Bits = 0;
        int Limit = 0;
        bool Interlaced = false;
    };
    // Both change on an unpack, which a const reader may cause.
    mutable std::vector<std::uint8_t> m_indexData;
    mutable std::shared_ptr<const TPackedIndexData> m_packed;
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
    // Draws the first frame into rect. Playing the animation is a renderer's
    // job (MakeRenderer in GifRenderer.h), which PlayOnDraw starts at once.
    void Draw(TBitmap& canvas, const TGIFRect& rect);

    // The image does not own its renderers; they register as they are made
    // and leave as they go. A change of the image stops them and makes them
    // start over; OptimizeImage pauses them meanwhile.
    void StopPlayback();
    void SuspendPlayback();
    void ResumePlayback();
    void AttachRenderer(TCustomGIFRenderer& renderer);
    void DetachRenderer(TCustomGIFRenderer& renderer);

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
    // Above 0, a quantized palette is fitted to the frame's own colours
    // (GifPaletteFit.h) with at most this many k-means passes: closer colours.
    // 0 keeps the octree's palette (and the files as they always were).
    int PaletteRefinement = 0;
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
    std::vector<TCustomGIFRenderer*> m_renderers;  // not owned
    std::vector<TCustomGIFRenderer*> m_suspended;  // were playing when suspended
    int m_suspendCount = 0;
};
