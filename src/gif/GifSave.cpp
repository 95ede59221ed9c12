// Writing the image model as a GIF stream: header, frames with their
// extensions and LZW data, trailer.

#include "gif/GifEncoder.h"
#include "gif/GifExtensions.h"
#include "gif/GifMessages.h"
#include "gif/GifModel.h"

using namespace GifMessages;

void TGIFImageList::SaveToStream(TStream& stream)
{
    for (int i = 0; i < Count(); ++i) {
        Items(i).SaveToStream(stream);
        m_image.Progress(this, TProgressStage::psRunning, (i + 1) * 100 / Count(), false, sProgressSaving);
    }
}

void TGIFHeader::PrepareSave()
{
    // An empty table gives IndexBits 0, so both three-bit fields wrap to 7
    // and the byte reads 0x77 even without a table.
    const int bits = (GlobalTable.IndexBits() - 1) & 7;
    std::uint8_t packed = static_cast<std::uint8_t>((bits << 4) | bits);
    if (GlobalTable.ColorCount() > 0) {
        packed |= 0x80;
        if (GlobalTable.SortedByUsage())
            packed |= 0x08;
    }
    m_descriptor.PackedFields = packed;
}

void TGIFHeader::SaveToStream(TStream& stream)
{
    const TGIFVersion version = m_image ? m_image->ImageVersion() : NoVersion;
    if (version == NoVersion)
        throw GIFException(sEmptyGIF);
    PrepareSave();
    stream.Write("GIF", 3);
    stream.Write(GIFVersionText(version), 3);
    stream.WriteWord(m_descriptor.ScreenWidth);
    stream.WriteWord(m_descriptor.ScreenHeight);
    stream.WriteByte(m_descriptor.PackedFields);
    stream.WriteByte(m_descriptor.BackgroundColorIndex);
    stream.WriteByte(m_descriptor.AspectRatio);
    if (m_descriptor.PackedFields & 0x80)
        GlobalTable.SaveToStream(stream);
}

void TGIFTrailer::SaveToStream(TStream& stream) { stream.WriteByte(0x3B); }

void TGIFFrame::SaveToStream(TStream& stream)
{
    ExtensionBlocks.SaveToStream(stream);
    if (IsEmpty())
        return;
    // Only the interlace bit and bit 4 are kept; the table fields follow the local table.
    std::uint8_t packed = m_descriptor.PackedFields & 0x50;
    if (LocalTable.ColorCount() > 0) {
        packed |= 0x80;
        if (LocalTable.SortedByUsage())
            packed |= 0x20;
        packed |= static_cast<std::uint8_t>((LocalTable.IndexBits() - 1) & 7);
    }
    m_descriptor.PackedFields = packed;
    stream.WriteByte(0x2C);
    stream.WriteWord(m_descriptor.Left);
    stream.WriteWord(m_descriptor.Top);
    stream.WriteWord(m_descriptor.Width);
    stream.WriteWord(m_descriptor.Height);
    stream.WriteByte(m_descriptor.PackedFields);
    LocalTable.SaveToStream(stream);

    int bits;
    int limit;
    EncodingBits(bits, limit);
    if (m_packed && m_packed->Bits == bits && m_packed->Limit == limit && m_packed->Interlaced == Interlaced()) {
        stream.Write(m_packed->Bytes.data(), m_packed->Bytes.size());
        return;
    }
    EncodeIndexData(stream, bits, limit);
}

void TGIFFrame::EncodingBits(int& bits, int& limit) const
{
    if (LocalTable.ColorCount() > 0) {
        bits = LocalTable.IndexBits();
        limit = LocalTable.ColorCount();
    } else {
        bits = m_image->IndexBits();
        limit = 1 << bits;
    }
}

void TGIFFrame::EncodeIndexData(TStream& stream, int bits, int limit) const
{
    const std::vector<std::uint8_t>& indices = UnpackedIndices();
    TLZWEncoder encoder;
    encoder.OnWarning = [this](TPersistent* sender, TGIFSeverity severity, const std::string& message) {
        m_image->ReportWarning(sender, severity, message);
    };
    encoder.EncodeFrame(stream, bits, ImageWidth(), ImageHeight(), Interlaced(), indices.data(), limit);
}

void TGIFImage::SaveToStream(TStream& stream)
{
    Progress(this, TProgressStage::psStarting, 0, false, sProgressSaving);
    try {
        LogicalScreen.SaveToStream(stream);
        Frames.SaveToStream(stream);
        TGIFTrailer trailer(this);
        trailer.SaveToStream(stream);
    } catch (...) {
        Progress(this, TProgressStage::psEnding, 0, false, sProgressSaving);
        throw;
    }
    Modified = false;
    Progress(this, TProgressStage::psEnding, 100, false, sProgressSaving);
}

void TGIFImage::SaveToFile(const std::string& fileName)
{
    // An empty image writes nothing, not even an empty file.
    if (ImageVersion() == NoVersion)
        throw GIFException(sEmptyGIF);
    // Written beside the target and put in place only when complete: a failed
    // save leaves no file that looks like a GIF that lost its end, and an
    // existing file stays as it was.
    TReplacingFile file(fileName);
    TFileWriterStream stream(file);
    SaveToStream(stream);
    file.Commit();
}

TClipboardData TGIFImage::SaveToClipboardFormat()
{
    TClipboardData result;
    if (Empty())
        return result;
    TMemoryStream stream;
    SaveToStream(stream);
    result.Data = stream.TakeData();
    result.FormatName = sGIFImage;
    return result;
}
