// Reading a GIF stream into the image model.

#include <cctype>
#include <new>

#include "gif/GifDecoder.h"
#include "gif/GifDraw.h"
#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifMessages.h"

using namespace GifMessages;

namespace {

// Little-endian: bytes 0x40, 0x01 give 0x0140 = 320.
std::uint16_t Word(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }

bool HasSignature(const std::uint8_t* bytes)
{
    // Case is ignored, so lower-case letters also count as a signature.
    return std::toupper(bytes[0]) == 'G' && std::toupper(bytes[1]) == 'I' && std::toupper(bytes[2]) == 'F';
}

// A colour table of 2^(bits + 1) entries follows the descriptor.
void ReadColorTable(TStream& stream, TGIFColorMap& table, std::uint8_t packed)
{
    // The low 3 bits give 2 to 256 entries: a value of 7 gives 1 << 8 = 256 entries, 768 bytes,
    // which exactly fills the buffer.
    const int count = 1 << ((packed & 7) + 1);
    std::uint8_t triples[3 * 256];
    // A short read means the table is cut off, which is fatal.
    if (stream.Read(triples, static_cast<std::size_t>(3 * count)) != static_cast<std::size_t>(3 * count))
        throw GIFException(sOutOfData);
    table.LoadFromTriples(triples, count);
}

int PercentOf(TStream& stream)
{
    const std::int64_t size = stream.Size();
    // Streams of unknown or zero size report 0 percent.
    return size > 0 ? static_cast<int>(stream.Position() * 100 / size) : 0;
}

void SkipZeros(TStream& stream)
{
    std::uint8_t byte = 0;
    // Zero bytes are consumed and the stream steps back over the first other byte; at end of
    // stream the position stays at the end.
    while (stream.Read(&byte, 1) == 1)
        if (byte != 0) {
            stream.Seek(-1, TSeekOrigin::soCurrent);
            return;
        }
}

}  // namespace

// ---- header and trailer ---------------------------------------------------

void TGIFExtensionList::LoadFromStream(TStream& stream)
{
    std::uint8_t introducer = 0;
    while (stream.Read(&introducer, 1) == 1) {
        // An image descriptor or trailer ends the extensions and is put back for the frame or
        // frame list to read.
        if (introducer == 0x2C || introducer == 0x3B) {
            stream.Seek(-1, TSeekOrigin::soCurrent);
            return;
        }
        if (introducer != 0x21) {
            // Any other byte ends the list with a warning, and that byte stays consumed.
            ReportWarning(this, wsWarning, sBadExtensionLabel);
            return;
        }
        std::uint8_t label = 0;
        if (stream.Read(&label, 1) != 1)
            throw GIFException(sOutOfData);
        const TGIFExtensionClass* cls = ExtensionRegistry().Find(label);
        if (!cls)
            throw GIFException(sUnknownExtension);
        // A class may know a more specific one from the bytes after the label.
        for (;;) {
            // Resolving repeats until a class returns itself.
            const TGIFExtensionClass* resolved = cls->ResolveClass(cls, stream);
            if (resolved == cls)
                break;
            cls = resolved;
        }
        // Steps back two bytes, over introducer and label, so the extension then reads its whole
        // block itself.
        stream.Seek(-2, TSeekOrigin::soCurrent);
        TGIFExtension& extension = cls->Create(m_frame);
        extension.LoadFromStream(stream);
    }
}

void TGIFHeader::LoadFromStream(TStream& stream)
{
    const std::int64_t start = stream.Position();
    std::uint8_t signature[6];
    // If the first six bytes lack the signature, a second attempt reads six bytes starting four
    // bytes past the start; only that attempt can fail.
    if (stream.Read(signature, 6) != 6 || !HasSignature(signature)) {
        stream.SetPosition(start + 4);
        if (stream.Read(signature, 6) != 6)
            throw GIFException(sOutOfData);
        if (!HasSignature(signature))
            throw GIFException(sBadSignature);
    }
    std::uint8_t descriptor[7];
    if (stream.Read(descriptor, 7) != 7)
        throw GIFException(sOutOfData);
    // The descriptor holds width and height as little-endian words, then the packed fields,
    // background index and aspect ratio.
    m_descriptor.ScreenWidth = Word(descriptor);
    m_descriptor.ScreenHeight = Word(descriptor + 2);
    m_descriptor.PackedFields = descriptor[4];
    m_descriptor.BackgroundColorIndex = descriptor[5];
    m_descriptor.AspectRatio = descriptor[6];
    // Bit 7 of the packed fields announces a global table; bit 3 marks it sorted by usage.
    if (m_descriptor.PackedFields & 0x80) {
        ReadColorTable(stream, GlobalTable, m_descriptor.PackedFields);
        GlobalTable.SetSortedByUsage((m_descriptor.PackedFields & 0x08) != 0);
    } else {
        GlobalTable.Clear();
    }
}

void TGIFTrailer::LoadFromStream(TStream& stream)
{
    std::uint8_t byte = 0;
    // End of stream without a trailer is accepted silently; only a wrong byte warns.
    if (stream.Read(&byte, 1) == 1 && byte != 0x3B)
        ReportWarning(wsWarning, sBadTrailer);
}

// ---- frame ----------------------------------------------------------------

void TGIFFrame::LoadFromStream(TStream& stream)
{
    Clear();
    ExtensionBlocks.LoadFromStream(stream);
    std::uint8_t next = 0;
    if (stream.Read(&next, 1) != 1)
        return;
    stream.Seek(-1, TSeekOrigin::soCurrent);
    // A trailer or zero byte right after the extensions means this frame carries no image.
    if (next == 0x3B || next == 0)
        return;  // a frame of extensions only

    std::uint8_t d[10];
    if (stream.Read(d, 10) != 10)
        throw GIFException(sOutOfData);
    // After the extensions, only an image descriptor may follow.
    if (d[0] != 0x2C)
        throw GIFException(sInvalidData);
    const int left = Word(d + 1);
    const int top = Word(d + 3);
    int width = Word(d + 5);
    int height = Word(d + 7);
    const std::uint8_t packed = d[9];
    if (left + width > 65535) {
        // A frame reaching past 65535 wraps: left 65000 with width 1000 gives 66000 % 65536 = 464.
        width = (left + width) % 65536;
        ReportWarning(wsWarning, sBadScreenSize);
    }
    if (top + height > 65535) {
        height = (top + height) % 65536;
        ReportWarning(wsWarning, sBadScreenSize);
    }
    // A zero width or height takes the logical screen's, with a warning.
    if (width == 0 || height == 0) {
        if (width == 0)
            width = m_image->LogicalScreen.Width();
        if (height == 0)
            height = m_image->LogicalScreen.Height();
        ReportWarning(wsWarning, sScreenSizeExceeded);
    }
    // For the local table, bit 7 announces it and bit 5 marks it sorted.
    if (packed & 0x80) {
        ReadColorTable(stream, LocalTable, packed);
        LocalTable.SetSortedByUsage((packed & 0x20) != 0);
    }
    // The descriptor is kept as read, so SetBounds below finds the size
    // unchanged and only grows the logical screen.
    m_descriptor = {0x2C, static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(top),
                    static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), packed};

    std::uint8_t codeSize = 0;
    if (stream.Read(&codeSize, 1) != 1) {
        ReportWarning(wsWarning, sOutOfData);
        return;
    }
    TGIFReader reader(stream);
    reader.OnWarning = [this](TPersistent*, TGIFSeverity severity, const std::string& message) {
        ReportWarning(severity, message);
    };
    // Code sizes of 13 or more are skipped with a warning, leaving the frame without pixels.
    if (codeSize >= 13) {
        ReportWarning(wsWarning, sInvalidData);
        reader.Skip();
        return;
    }

    // No allocation beyond what the bytes really present can fill (GifDecoder.h).
    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    // The pixel count over kMaxPixelsPerDataByte, rounded up, less 11, is the least number of data
    // bytes that must be present before anything is allocated; a shorter stream is reported as a
    // bad size.
    const std::int64_t needed = (pixels + kMaxPixelsPerDataByte - 1) / kMaxPixelsPerDataByte - 11;
    if (needed > 0 && MeasureSubBlocks(stream, needed) < needed)
        throw GIFException(sBadScreenSize);
    try {
        AllocateIndexData();
    } catch (const std::bad_alloc&) {
        // A failed allocation becomes the same format error, with the frame left without index
        // data.
        m_indexData = {};
        m_hasData = false;
        throw GIFException(sBadScreenSize);
    }
    ClearPixels();

    TGIFBitReader bits(reader, reader.OnWarning);
    TLZWDecoder decoder;
    // The decoder reports progress only when the image has a handler.
    if (m_image->OnProgress)
        decoder.OnProgress = [this, &stream] {
            m_image->Progress(this, TProgressStage::psRunning, PercentOf(stream), false, sProgressLoading);
        };
    decoder.Decode(bits, codeSize, m_indexData.data(), width, height, Interlaced());
    // Remaining sub-blocks are skipped, so the stream stands at the next block.
    reader.Skip();
    // Bounds are set, and the frame rendered, only when it got pixels.
    if (!IsEmpty()) {
        SetBounds(left, top, width, height);
        if (TGIFRenderSettings::RenderFramesOnLoad)
            RenderBitmap();
    }
}

// ---- frame list and image -------------------------------------------------

void TGIFImageList::LoadFromStream(TStream& stream)
{
    auto dropIfBare = [](TGIFFrame& frame) {
        // A frame with neither pixels nor extensions is freed rather than kept.
        if (frame.IsEmpty() && frame.ExtensionBlocks.Count() == 0)
            frame.Free();
    };
    SkipZeros(stream);
    for (;;) {
        std::uint8_t type = 0;
        // End of stream before a trailer is fatal.
        if (stream.Read(&type, 1) != 1)
            throw GIFException(sOutOfData);
        stream.Seek(-1, TSeekOrigin::soCurrent);
        if (type == 0x3B)
            break;
        // An unknown block type stops reading with a warning, and the frames read so far are kept.
        if (type != 0x21 && type != 0x2C) {
            ReportWarning(this, wsWarning, sUnknownBlockType);
            break;
        }
        TGIFFrame& frame = TGIFFrame::Create(m_image);
        try {
            frame.LoadFromStream(stream);
        } catch (...) {
            frame.Free();  // half read: not one of the frames read so far
            throw;
        }
        // Progress is reported after each frame, measured by stream position.
        m_image.Progress(this, TProgressStage::psRunning, PercentOf(stream), false, sProgressLoading);
        dropIfBare(frame);
        SkipZeros(stream);
    }
}

void TGIFImage::LoadFromStream(TStream& stream)
{
    Progress(this, TProgressStage::psStarting, 0, false, sProgressLoading);
    ClearImage();
    const std::int64_t start = stream.Position();
    try {
        LogicalScreen.LoadFromStream(stream);
        Frames.LoadFromStream(stream);
        TGIFTrailer trailer(this);
        trailer.LoadFromStream(stream);
    } catch (...) {
        // On failure the stream is put back where reading began, and progress is ended at 0 before
        // the exception goes on.
        stream.SetPosition(start);
        Progress(this, TProgressStage::psEnding, 0, false, sProgressLoading);
        throw;
    }
    // Changed runs only after a complete read.
    Changed(this);
    Progress(this, TProgressStage::psEnding, 100, false, sProgressLoading);
}

void TGIFImage::LoadFromFile(const std::string& fileName)
{
    // Read whole: the decoder reads a byte at a time where the format asks for it.
    TMemoryStream memory;
    {
        // The file is copied in 64 KiB chunks and closed at the end of this block, before decoding
        // starts.
        TFileStream file(fileName);
        std::vector<std::uint8_t> chunk(64 * 1024);
        std::size_t n = 0;
        while ((n = file.Read(chunk.data(), chunk.size())) > 0)
            memory.Write(chunk.data(), n);
    }
    // Rewinds so decoding starts at the first copied byte.
    memory.SetPosition(0);
    LoadFromStream(memory);
}
