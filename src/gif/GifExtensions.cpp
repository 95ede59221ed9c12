/*
 * Reads and writes the extension blocks of a GIF frame. Every class writes the 0x21 introducer and
 * its label, then its own fixed record and data sub-blocks. On load it checks those same two bytes
 * before reading the rest. Instances come only from each class's Create, which hands ownership to
 * the frame's extension list, and each destructor takes the instance back out. Each class has a
 * static descriptor whose resolver can swap in a more specific class; for application blocks it
 * peeks at the identifier and looks it up in the application registry. Two lazily built registries
 * map labels and identifiers to descriptors, and later entries win.
 */
#include "gif/GifExtensions.h"

#include <cstring>

#include "gif/GifMessages.h"
#include "gif/GifModel.h"

using namespace GifMessages;

namespace {

// Resolver for the text, graphic control and comment classes: the label alone settles the class,
// so the stream is not read.
const TGIFExtensionClass* SameClass(const TGIFExtensionClass* self, TStream&) { return self; }

// A short read is an error, unlike the plain Read loops below, which stop quietly at end of
// stream.
void ReadExactly(TStream& stream, void* buffer, std::size_t count)
{
    if (stream.Read(buffer, count) != count)
        throw GIFException(sOutOfData);
}

std::uint8_t ReadByteOrThrow(TStream& stream)
{
    std::uint8_t value = 0;
    ReadExactly(stream, &value, 1);
    return value;
}

}  // namespace

// ---- base -----------------------------------------------------------------

TGIFExtension::TGIFExtension(TGIFFrame& frame) : TGIFItem(frame.Image()), m_frame(frame) {}

// Runs for every subclass, after any subclass destructor, so the frame's list never keeps a
// pointer to a destroyed block.
TGIFExtension::~TGIFExtension() { m_frame.ExtensionBlocks.Forget(this); }

void TGIFExtension::AdoptExtension(std::unique_ptr<TGIFExtension> extension)
{
    // The frame reference is taken before the move, because after std::move the unique_ptr no
    // longer points at the extension.
    TGIFFrame& frame = extension->m_frame;
    frame.ExtensionBlocks.Add(std::move(extension));
}

// Copies by serialising the source and reading it back, so any subclass is copied through its own
// SaveToStream and LoadFromStream pair.
void TGIFExtension::Assign(TPersistent* source)
{
    auto* extension = dynamic_cast<TGIFExtension*>(source);
    if (!extension)
        AssignError(source);
    // Reading back into the object being written would make no change, so self-assignment returns
    // early.
    if (extension == this)
        return;
    TMemoryStream stream;
    extension->SaveToStream(stream);
    stream.SetPosition(0);
    // The base LoadFromStream compares the label, so a source with a different label throws
    // sBadExtensionInstance here instead of loading.
    LoadFromStream(stream);
}

void TGIFExtension::SaveToStream(TStream& stream)
{
    // 0x21 is the GIF extension introducer; subclasses call this first and then append their own
    // bytes.
    stream.WriteByte(0x21);
    stream.WriteByte(ExtensionLabel());
}

void TGIFExtension::LoadFromStream(TStream& stream)
{
    std::uint8_t introducer = 0;
    // A missing byte and a wrong byte get the same error; the label check that follows uses the
    // throwing read.
    if (stream.Read(&introducer, 1) != 1 || introducer != 0x21)
        throw GIFException(sBadExtensionLabel);
    if (ReadByteOrThrow(stream) != ExtensionLabel())
        throw GIFException(sBadExtensionInstance);
}

// ---- text sub-blocks ------------------------------------------------------

void WriteTextSubBlocks(TStream& stream, const std::vector<std::string>& lines)
{
    // Lines are joined into one buffer first, so a block boundary can fall inside a line. For
    // example, 300 bytes of text become blocks of 255 and 45 bytes. An empty list writes only the
    // terminator.
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t n = std::min<std::size_t>(255, text.size() - done);
        stream.WriteByte(static_cast<std::uint8_t>(n));
        stream.Write(text.data() + done, n);
        done += n;
    }
    stream.WriteByte(0);
}

std::vector<std::string> ReadTextSubBlocks(TStream& stream)
{
    std::string text;
    std::uint8_t size = 0;
    // Stops at the 0 terminator or at end of stream. A block cut short throws through ReadExactly.
    // One byte caps size at 255, so the buffer always fits.
    while (stream.Read(&size, 1) == 1 && size != 0) {
        char buffer[255];
        ReadExactly(stream, buffer, size);
        text.append(buffer, size);
    }
    // Lines end at CR LF, CR or LF; a final line break does not start a new line.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // Example: "a\r\nb\n\nc" gives "a", "b", "", "c". An empty line between two breaks is
            // kept, and the CR LF pair counts as one break.
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Text after the last break becomes a final line. Because of this, a list written by
    // WriteTextSubBlocks reads back with the same number of lines, unless a line itself contains
    // CR or LF.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// ---- graphic control ------------------------------------------------------

const TGIFExtensionClass& TGIFGraphicControlExtension::Class()
{
    // Built once, on first call. Registries and ExtensionClass keep its address, so it must
    // outlive them.
    static const TGIFExtensionClass cls{"TGIFGraphicControlExtension", 0xF9,
                                        [](TGIFFrame& f) -> TGIFExtension& { return Create(f); }, SameClass};
    return cls;
}

TGIFGraphicControlExtension& TGIFGraphicControlExtension::Create(TGIFFrame& frame)
{
    std::unique_ptr<TGIFGraphicControlExtension> extension(new TGIFGraphicControlExtension(frame));
    // The warning goes out before the block joins the frame, so a handler that
    // raises leaves nothing behind.
    const bool hasControlBlock = frame.ControlBlock() != nullptr;
    // Only the first control block of a frame becomes its ControlBlock. Later ones are still added
    // to the list, but the frame keeps pointing at the first.
    if (hasControlBlock)
        extension->ReportWarning(wsWarning, sMultipleGCE);
    TGIFGraphicControlExtension& result = Adopt(std::move(extension));
    if (!hasControlBlock)
        frame.SetControlBlock(&result);
    return result;
}

// Clears the frame's pointer only when this is the block it points to, so removing a second
// control block leaves the first in place.
TGIFGraphicControlExtension::~TGIFGraphicControlExtension()
{
    if (OwnerFrame().ControlBlock() == this)
        OwnerFrame().SetControlBlock(nullptr);
}

void TGIFGraphicControlExtension::SetDisposalMethod(int value)
{
    // The method occupies bits 2 to 4, and mask 0xE3 keeps every other bit. Example: value 2 gives
    // 2×4 = 0x08. Value 9 gives 0x24 & 0x1C = 0x04, which reads back as 1.
    m_record.PackedFields = static_cast<std::uint8_t>((m_record.PackedFields & 0xE3) | ((value * 4) & 0x1C));
}

void TGIFGraphicControlExtension::SetTransparentColorFlag(bool value)
{
    if (value) {
        m_record.PackedFields |= 0x01;
        // Turning the flag on checks the stored index again against the current table, which may
        // grow the table or reset the index to 0.
        SetTransparentColorIndex(m_record.TransparentColorIndex);
    } else {
        m_record.PackedFields &= static_cast<std::uint8_t>(~0x01);
    }
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(int value)
{
    TGIFColorMap& table = OwnerFrame().EffectiveTable();
    const int n = table.ColorCount();
    // With an empty table no check is made. Example with 16 colours: index 16 appends
    // kDefaultTransparentColor and the table becomes 17 colours; index 20 warns and stores 0.
    // Index 256 in a full table also falls back to 0.
    if (value >= n && n > 0) {
        if (value == n && n < 256) {
            table.AppendColor(kDefaultTransparentColor);
            ReportWarning(wsWarning, sBadColorIndexExpanded);
        } else {
            ReportWarning(wsWarning, sBadColorIndex);
            value = 0;
        }
    }
    m_record.TransparentColorIndex = static_cast<std::uint8_t>(value);
}

void TGIFGraphicControlExtension::SaveToStream(TStream& stream)
{
    TGIFExtension::SaveToStream(stream);
    // Block size 4, packed fields, delay as little-endian bytes, index, and a 0 terminator.
    // Example: a delay of 300 (0x012C) is written as 0x2C, 0x01. Building the bytes field by field
    // keeps the output the same on any host.
    const std::uint8_t bytes[6] = {4,
                                   m_record.PackedFields,
                                   static_cast<std::uint8_t>(m_record.DelayTime & 0xFF),
                                   static_cast<std::uint8_t>(m_record.DelayTime >> 8),
                                   m_record.TransparentColorIndex,
                                   0};
    stream.Write(bytes, 6);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& stream)
{
    TGIFExtension::LoadFromStream(stream);
    std::uint8_t bytes[6] = {};
    // A short read only warns. The array was zeroed, so any bytes not read load as 0.
    if (stream.Read(bytes, 6) != 6)
        ReportWarning(wsWarning, sOutOfData);
    // The stored block size is not checked; SaveToStream always writes 4.
    m_record.BlockSize = bytes[0];
    m_record.PackedFields = bytes[1];
    m_record.DelayTime = static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
    m_record.TransparentColorIndex = bytes[4];
    m_record.Terminator = bytes[5];
}

// ---- plain text -----------------------------------------------------------

const TGIFExtensionClass& TGIFTextExtension::Class()
{
    static const TGIFExtensionClass cls{"TGIFTextExtension", 0x01,
                                        [](TGIFFrame& f) -> TGIFExtension& { return Create(f); }, SameClass};
    return cls;
}

TGIFTextExtension& TGIFTextExtension::Create(TGIFFrame& frame)
{
    return Adopt(std::unique_ptr<TGIFTextExtension>(new TGIFTextExtension(frame)));
}

void TGIFTextExtension::SaveToStream(TStream& stream)
{
    TGIFExtension::SaveToStream(stream);
    const TGIFPlainTextRecord& r = Record;
    // Block size 12, then four 16-bit grid values low byte first, then the cell size and the two
    // colour indices.
    const std::uint8_t bytes[13] = {12,
                                    static_cast<std::uint8_t>(r.TextGridLeft),
                                    static_cast<std::uint8_t>(r.TextGridLeft >> 8),
                                    static_cast<std::uint8_t>(r.TextGridTop),
                                    static_cast<std::uint8_t>(r.TextGridTop >> 8),
                                    static_cast<std::uint8_t>(r.TextGridWidth),
                                    static_cast<std::uint8_t>(r.TextGridWidth >> 8),
                                    static_cast<std::uint8_t>(r.TextGridHeight),
                                    static_cast<std::uint8_t>(r.TextGridHeight >> 8),
                                    r.CellWidth,
                                    r.CellHeight,
                                    r.TextForegroundIndex,
                                    r.TextBackgroundIndex};
    stream.Write(bytes, 13);
    WriteTextSubBlocks(stream, TextLines);
}

void TGIFTextExtension::LoadFromStream(TStream& stream)
{
    TGIFExtension::LoadFromStream(stream);
    std::uint8_t b[13];
    // Unlike the graphic control block, a short fixed record here throws.
    ReadExactly(stream, b, 13);
    Record.BlockSize = b[0];
    Record.TextGridLeft = static_cast<std::uint16_t>(b[1] | (b[2] << 8));
    Record.TextGridTop = static_cast<std::uint16_t>(b[3] | (b[4] << 8));
    Record.TextGridWidth = static_cast<std::uint16_t>(b[5] | (b[6] << 8));
    Record.TextGridHeight = static_cast<std::uint16_t>(b[7] | (b[8] << 8));
    Record.CellWidth = b[9];
    Record.CellHeight = b[10];
    Record.TextForegroundIndex = b[11];
    Record.TextBackgroundIndex = b[12];
    TextLines = ReadTextSubBlocks(stream);
}

// ---- comment --------------------------------------------------------------

const TGIFExtensionClass& TGIFCommentExtension::Class()
{
    static const TGIFExtensionClass cls{"TGIFCommentExtension", 0xFE,
                                        [](TGIFFrame& f) -> TGIFExtension& { return Create(f); }, SameClass};
    return cls;
}

TGIFCommentExtension& TGIFCommentExtension::Create(TGIFFrame& frame)
{
    return Adopt(std::unique_ptr<TGIFCommentExtension>(new TGIFCommentExtension(frame)));
}

void TGIFCommentExtension::SaveToStream(TStream& stream)
{
    TGIFExtension::SaveToStream(stream);
    WriteTextSubBlocks(stream, CommentLines);
}

void TGIFCommentExtension::LoadFromStream(TStream& stream)
{
    TGIFExtension::LoadFromStream(stream);
    CommentLines = ReadTextSubBlocks(stream);
}

// ---- application ----------------------------------------------------------

TGIFApplicationRec MakeApplicationRec(const char (&text)[12])
{
    // The array parameter only accepts an 11-character literal plus its NUL; the NUL is not
    // copied.
    TGIFApplicationRec rec{};
    std::memcpy(rec.data(), text, 11);
    return rec;
}

namespace {

// An application block names its kind in the 11 bytes after its size byte.
const TGIFExtensionClass* ResolveApplicationClass(const TGIFExtensionClass* self, TStream& stream)
{
    // Remembers the position because this is only a peek; every path below returns the stream to
    // it.
    const std::int64_t start = stream.Position();
    const TGIFExtensionClass* result = self;
    std::uint8_t size = 0;
    if (stream.Read(&size, 1) == 1) {
        // Only a full 11-byte identifier is looked up. An unregistered identifier still gets the
        // raw-keeping unknown class, so its data survives a save.
        if (size == 11) {
            TGIFApplicationRec ident{};
            if (stream.Read(ident.data(), 11) == 11) {
                const TGIFExtensionClass* found = AppExtensionRegistry().Find(ident);
                result = found ? found : &TGIFUnknownAppExtension::Class();
            }
        } else if (size == 10) {
            std::uint8_t skip[10];
            if (stream.Read(skip, 10) == 10)
                result = &TGIFUnknownAppExtension::Class();
        }
    }
    // Any other size, or too few bytes, keeps the generic class, whose LoadFromStream then reports
    // the bad size or missing data.
    stream.SetPosition(start);
    return result;
}

// Resolver for classes that are already final, so resolution stops at them.
const TGIFExtensionClass* SettledClass(const TGIFExtensionClass* self, TStream&) { return self; }

}  // namespace

const TGIFExtensionClass& TGIFApplicationExtension::Class()
{
    static const TGIFExtensionClass cls{"TGIFApplicationExtension", 0xFF,
                                        [](TGIFFrame& f) -> TGIFExtension& { return Create(f); },
                                        ResolveApplicationClass};
    return cls;
}

TGIFApplicationExtension& TGIFApplicationExtension::Create(TGIFFrame& frame)
{
    return Adopt(std::unique_ptr<TGIFApplicationExtension>(new TGIFApplicationExtension(frame)));
}

std::string TGIFApplicationExtension::ApplicationIdentifier() const
{
    // The first 8 identifier bytes are copied as they are, including any NUL bytes.
    return std::string(reinterpret_cast<const char*>(Ident.data()), 8);
}

std::string TGIFApplicationExtension::AuthenticationCode() const
{
    return std::string(reinterpret_cast<const char*>(Ident.data()) + 8, 3);
}

void TGIFApplicationExtension::SaveToStream(TStream& stream)
{
    TGIFExtension::SaveToStream(stream);
    // Always written as an 11-byte block, whatever size was read.
    stream.WriteByte(11);
    stream.Write(Ident.data(), 11);
    WriteAppData(stream);
}

void TGIFApplicationExtension::LoadFromStream(TStream& stream)
{
    TGIFExtension::LoadFromStream(stream);
    const std::uint8_t size = ReadByteOrThrow(stream);
    // Size 10 is accepted; any other size below 11 throws.
    if (size == 10)
        Ident.fill(0);
    else if (size < 11)
        throw GIFException(sBadBlockSize);
    // Always reads 11 bytes, so with size 10 the last byte belongs to the next block, and the seek
    // below steps back over it.
    ReadExactly(stream, Ident.data(), 11);
    // A 10-byte block lends its 11th byte to the next block's length: step back one.
    stream.Seek(static_cast<std::int64_t>(size) - 11, TSeekOrigin::soCurrent);
    ReadAppData(stream);
}

// The generic class keeps no data, so it saves only the terminator and any data sub-blocks it read
// are dropped.
void TGIFApplicationExtension::WriteAppData(TStream& stream) { stream.WriteByte(0); }

void TGIFApplicationExtension::ReadAppData(TStream& stream)
{
    // Sub-blocks this class does not understand are passed over.
    std::uint8_t size = 0;
    // Stops at the terminator or at end of stream. Each block's bytes are skipped with a seek, not
    // read.
    while (stream.Read(&size, 1) == 1 && size != 0)
        stream.Seek(size, TSeekOrigin::soCurrent);
}

const TGIFExtensionClass& TGIFUnknownAppExtension::Class()
{
    static const TGIFExtensionClass cls{"TGIFUnknownAppExtension", 0xFF,
                                        [](TGIFFrame& f) -> TGIFExtension& { return Create(f); }, SettledClass};
    return cls;
}

TGIFUnknownAppExtension& TGIFUnknownAppExtension::Create(TGIFFrame& frame)
{
    return Adopt(std::unique_ptr<TGIFUnknownAppExtension>(new TGIFUnknownAppExtension(frame)));
}

void TGIFUnknownAppExtension::WriteAppData(TStream& stream)
{
    for (const auto& block : RawBlocks) {
        // The length fits one byte only because each block holds at most 255 bytes, as TGIFBlock
        // requires.
        stream.WriteByte(static_cast<std::uint8_t>(block->Size()));
        if (block->Size() > 0)
            stream.Write(block->Data.data(), block->Data.size());
    }
    stream.WriteByte(0);
}

void TGIFUnknownAppExtension::ReadAppData(TStream& stream)
{
    // Clears first, so loading again replaces the blocks instead of appending to them.
    RawBlocks.clear();
    std::uint8_t size = 0;
    while (stream.Read(&size, 1) == 1 && size != 0) {
        auto block = std::make_unique<TGIFBlock>();
        block->Data.resize(size);
        ReadExactly(stream, block->Data.data(), size);
        RawBlocks.push_back(std::move(block));
    }
}

const TGIFExtensionClass& TGIFAppExtNSLoop::Class()
{
    static const TGIFExtensionClass cls{"TGIFAppExtNSLoop", 0xFF,
                                        [](TGIFFrame& f) -> TGIFExtension& { return Create(f); }, SettledClass};
    return cls;
}

// Starts from the looping identifier. LoadFromStream overwrites Ident with the bytes it reads, so
// a block loaded under the second registered identifier keeps that identifier when saved.
TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFFrame& frame) : TGIFApplicationExtension(frame, MakeApplicationRec("NETSCAPE2.0"))
{
}

TGIFAppExtNSLoop& TGIFAppExtNSLoop::Create(TGIFFrame& frame)
{
    return Adopt(std::unique_ptr<TGIFAppExtNSLoop>(new TGIFAppExtNSLoop(frame)));
}

void TGIFAppExtNSLoop::WriteAppData(TStream& stream)
{
    // Sub-block of 3 bytes: id 1, then the loop count low byte first. Example: LoopCount 5 writes
    // 03 01 05 00. Bits above 16 are dropped.
    const std::uint8_t loop[4] = {3, 1, static_cast<std::uint8_t>(LoopCount & 0xFF),
                                  static_cast<std::uint8_t>((LoopCount >> 8) & 0xFF)};
    stream.Write(loop, 4);
    // The buffer sub-block (size 5, id 2, four bytes low first) is written only when BufferBytes
    // is nonzero.
    if (BufferBytes != 0) {
        const std::uint8_t buffer[6] = {5,
                                        2,
                                        static_cast<std::uint8_t>(BufferBytes),
                                        static_cast<std::uint8_t>(BufferBytes >> 8),
                                        static_cast<std::uint8_t>(BufferBytes >> 16),
                                        static_cast<std::uint8_t>(BufferBytes >> 24)};
        stream.Write(buffer, 6);
    }
    stream.WriteByte(0);
}

void TGIFAppExtNSLoop::ReadAppData(TStream& stream)
{
    std::uint8_t size = 0;
    while (stream.Read(&size, 1) == 1 && size != 0) {
        std::uint8_t data[255];
        ReadExactly(stream, data, size);
        // The low three bits of the first byte pick the kind: 1 is the loop count, 2 is the buffer
        // size, and anything else is read and ignored. An id of 9 therefore counts as 1.
        switch (data[0] % 8) {
        case 1:
            // The size is checked before reading, so a block too short for its value throws
            // instead of reading bytes left from an earlier block.
            if (size < 3)
                throw GIFException(sInvalidData);
            LoopCount = data[1] | (data[2] << 8);
            break;
        case 2:
            if (size < 5)
                throw GIFException(sInvalidData);
            BufferBytes = static_cast<std::uint32_t>(data[1]) | (static_cast<std::uint32_t>(data[2]) << 8) |
                          (static_cast<std::uint32_t>(data[3]) << 16) | (static_cast<std::uint32_t>(data[4]) << 24);
            break;
        default: break;
        }
    }
}

// ---- registries -----------------------------------------------------------

const TGIFExtensionClass* TExtensionList::Find(std::uint8_t label) const
{
    // Scans from the newest entry, so a later Add for the same label overrides an earlier one.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->Label == label)
            return it->Class;
    return nullptr;
}

const TGIFExtensionClass* TAppExtensionList::Find(const TGIFApplicationRec& ident) const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->Ident == ident)
            return it->Class;
    return nullptr;
}

TExtensionList& ExtensionRegistry()
{
    // Built once, on first use; a function-local static is initialised only once, even across
    // threads.
    static TExtensionList registry = [] {
        TExtensionList list;
        list.Add(0x01, TGIFTextExtension::Class());
        list.Add(0xF9, TGIFGraphicControlExtension::Class());
        list.Add(0xFE, TGIFCommentExtension::Class());
        list.Add(0xFF, TGIFApplicationExtension::Class());
        return list;
    }();
    return registry;
}

TAppExtensionList& AppExtensionRegistry()
{
    static TAppExtensionList registry = [] {
        TAppExtensionList list;
        // Both identifiers map to the loop class. Because the application resolver consults this
        // registry, blocks with either identifier load their loop count.
        list.Add(MakeApplicationRec("NETSCAPE2.0"), TGIFAppExtNSLoop::Class());
        list.Add(MakeApplicationRec("ANIMEXTS1.0"), TGIFAppExtNSLoop::Class());
        return list;
    }();
    return registry;
}
