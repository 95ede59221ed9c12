/*
 * Declares the extension block classes, their packed records with the exact byte sizes used in the
 * file, and two registries. A TGIFExtensionClass descriptor ties a label to a factory and to a
 * resolver that can narrow the class from the bytes after the label. Application blocks are
 * narrowed by their 11-byte identifier through the application registry. Factories create each
 * instance inside the frame that owns it. All application extensions share one save and load path
 * and differ only in the WriteAppData and ReadAppData hooks, which handle the data sub-blocks up
 * to the terminator.
 */
#pragma once

// Extension blocks of a frame and the two registries that map a block's label
// (and an application block's identifier) to the class that holds it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/GifItem.h"
#include "gif/GifStream.h"
#include "gif/GifTypes.h"

class TGIFFrame;
class TGIFExtension;

// What the registries know of an extension class: its label, how to make an
// instance for a frame, and how to pick a more specific class from the bytes
// that follow the label.
struct TGIFExtensionClass {
    // Name is kept for display; Label is the byte written after the 0x21 introducer.
    const char* Name;
    std::uint8_t Label;
    // Creates the extension inside the frame, which owns it, and returns a reference to it.
    TGIFExtension& (*Create)(TGIFFrame& frame);
    // Returns self or a more specific descriptor. The application resolver leaves the stream where
    // it found it.
    const TGIFExtensionClass* (*ResolveClass)(const TGIFExtensionClass* self, TStream& stream);
};

// Always owned by its frame's ExtensionBlocks list; the destructor removes it from that list.
class TGIFExtension : public TGIFItem {
public:
    ~TGIFExtension() override;
    std::string ClassName() const override { return "TGIFExtension"; }
    // Deleting through here runs the destructors, which also take the block out of its frame's
    // list.
    void Free() { delete this; }

    virtual std::uint8_t ExtensionLabel() const = 0;
    virtual const TGIFExtensionClass& ExtensionClass() const = 0;
    TGIFFrame& OwnerFrame() const { return m_frame; }
    // Extension blocks need GIF89a, so any frame holding one requires that version.
    TGIFVersion RequiredVersion() const override { return Version89a; }
    // Copies another extension by writing it and reading the bytes back.
    void Assign(TPersistent* source);

    // The introducer and label; subclasses add their blocks.
    void SaveToStream(TStream& stream) override;
    virtual void LoadFromStream(TStream& stream);

protected:
    // Protected so instances come only from Create, which adopts them into the frame at once.
    explicit TGIFExtension(TGIFFrame& frame);
    // Hands a new extension to its frame's list and returns it.
    template <class T>
    static T& Adopt(std::unique_ptr<T> extension)
    {
        // The reference is taken before ownership moves, because the unique_ptr is empty
        // afterwards. The reference stays valid as long as the frame holds the extension.
        T& result = *extension;
        AdoptExtension(std::move(extension));
        return result;
    }
    static void AdoptExtension(std::unique_ptr<TGIFExtension> extension);

private:
    TGIFFrame& m_frame;
};

#pragma pack(push, 1)
// Fields in file order with no padding; the static_asserts below pin the size at 6 bytes.
struct TGIFGCERecord {
    std::uint8_t BlockSize = 4;
    std::uint8_t PackedFields = 0;
    std::uint16_t DelayTime = 0;
    std::uint8_t TransparentColorIndex = 0;
    std::uint8_t Terminator = 0;
};
// 13 bytes packed. The 16-bit fields are stored in host order, which is why Save and Load build
// the bytes one at a time.
struct TGIFPlainTextRecord {
    std::uint8_t BlockSize = 12;
    std::uint16_t TextGridLeft = 0;
    std::uint16_t TextGridTop = 0;
    std::uint16_t TextGridWidth = 0;
    std::uint16_t TextGridHeight = 0;
    std::uint8_t CellWidth = 0;
    std::uint8_t CellHeight = 0;
    std::uint8_t TextForegroundIndex = 0;
    std::uint8_t TextBackgroundIndex = 0;
};
#pragma pack(pop)
static_assert(sizeof(TGIFGCERecord) == 6);
static_assert(sizeof(TGIFPlainTextRecord) == 13);

class TGIFGraphicControlExtension final : public TGIFExtension {
public:
    static TGIFGraphicControlExtension& Create(TGIFFrame& frame);
    static const TGIFExtensionClass& Class();
    ~TGIFGraphicControlExtension() override;
    std::string ClassName() const override { return "TGIFGraphicControlExtension"; }
    std::uint8_t ExtensionLabel() const override { return 0xF9; }
    const TGIFExtensionClass& ExtensionClass() const override { return Class(); }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    // Disposal method is bits 2 to 4 of the packed field, user input is bit 1 and transparency is
    // bit 0.
    int DisposalMethod() const { return (m_record.PackedFields & 0x1C) >> 2; }
    void SetDisposalMethod(int value);
    bool UserInputFlag() const { return (m_record.PackedFields & 0x02) != 0; }
    bool TransparentColorFlag() const { return (m_record.PackedFields & 0x01) != 0; }
    void SetTransparentColorFlag(bool value);
    int DelayTime() const { return m_record.DelayTime; }
    // Keeps only the low 16 bits. Example: 70000 is stored as 4464.
    void SetDelayTime(int value) { m_record.DelayTime = static_cast<std::uint16_t>(value); }
    int TransparentColorIndex() const { return m_record.TransparentColorIndex; }
    // Checks the index against the frame's effective colour table; it can append a colour or fall
    // back to 0.
    void SetTransparentColorIndex(int value);
    std::uint8_t PackedFields() const { return m_record.PackedFields; }

private:
    explicit TGIFGraphicControlExtension(TGIFFrame& frame) : TGIFExtension(frame) {}
    TGIFGCERecord m_record;
};

// Writes a string list as text sub-blocks: every line followed by CR LF,
// cut into blocks of at most 255 bytes, then the 0 terminator.
void WriteTextSubBlocks(TStream& stream, const std::vector<std::string>& lines);
// Reads sub-blocks up to the terminator and splits the text at CR LF, CR or LF.
std::vector<std::string> ReadTextSubBlocks(TStream& stream);

class TGIFTextExtension final : public TGIFExtension {
public:
    static TGIFTextExtension& Create(TGIFFrame& frame);
    static const TGIFExtensionClass& Class();
    std::string ClassName() const override { return "TGIFTextExtension"; }
    std::uint8_t ExtensionLabel() const override { return 0x01; }
    const TGIFExtensionClass& ExtensionClass() const override { return Class(); }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    std::vector<std::string> TextLines;
    // Saved field by field; TextLines is written after it as text sub-blocks.
    TGIFPlainTextRecord Record;

private:
    explicit TGIFTextExtension(TGIFFrame& frame) : TGIFExtension(frame) {}
};

class TGIFCommentExtension final : public TGIFExtension {
public:
    static TGIFCommentExtension& Create(TGIFFrame& frame);
    static const TGIFExtensionClass& Class();
    std::string ClassName() const override { return "TGIFCommentExtension"; }
    std::uint8_t ExtensionLabel() const override { return 0xFE; }
    const TGIFExtensionClass& ExtensionClass() const override { return Class(); }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    // Written as text sub-blocks directly after the label; there is no fixed record.
    std::vector<std::string> CommentLines;

private:
    explicit TGIFCommentExtension(TGIFFrame& frame) : TGIFExtension(frame) {}
};

// Identifier (8 bytes) and authentication code (3 bytes), as in the file.
using TGIFApplicationRec = std::array<std::uint8_t, 11>;
// Accepts only an 11-character literal, so the identifier length is checked when the code
// compiles.
TGIFApplicationRec MakeApplicationRec(const char (&text)[12]);

class TGIFApplicationExtension : public TGIFExtension {
public:
    static TGIFApplicationExtension& Create(TGIFFrame& frame);
    static const TGIFExtensionClass& Class();
    std::string ClassName() const override { return "TGIFApplicationExtension"; }
    std::uint8_t ExtensionLabel() const override { return 0xFF; }
    const TGIFExtensionClass& ExtensionClass() const override { return Class(); }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    std::string ApplicationIdentifier() const;
    std::string AuthenticationCode() const;
    // Filled by LoadFromStream and written back in full by SaveToStream.
    TGIFApplicationRec Ident{};

protected:
    explicit TGIFApplicationExtension(TGIFFrame& frame) : TGIFExtension(frame) {}
    // Lets subclasses with a fixed identifier set it at construction.
    TGIFApplicationExtension(TGIFFrame& frame, const TGIFApplicationRec& ident)
        : TGIFExtension(frame), Ident(ident) {}
    // Called by SaveToStream and LoadFromStream after the identifier. Overrides must write or
    // consume the data sub-blocks through the 0 terminator.
    virtual void WriteAppData(TStream& stream);
    virtual void ReadAppData(TStream& stream);
};

struct TGIFBlock {
    std::vector<std::uint8_t> Data;  // at most 255 bytes
    // Returned as int; the writer narrows it to the one-byte length.
    int Size() const { return static_cast<int>(Data.size()); }
};

// Keeps the data sub-blocks of an unrecognised application block unchanged, so saving writes them
// back as they were read.
class TGIFUnknownAppExtension final : public TGIFApplicationExtension {
public:
    static TGIFUnknownAppExtension& Create(TGIFFrame& frame);
    static const TGIFExtensionClass& Class();
    std::string ClassName() const override { return "TGIFUnknownAppExtension"; }
    const TGIFExtensionClass& ExtensionClass() const override { return Class(); }
    // Loading never stores an empty block, since a 0 length ends the list.
    std::vector<std::unique_ptr<TGIFBlock>> RawBlocks;

protected:
    void WriteAppData(TStream& stream) override;
    void ReadAppData(TStream& stream) override;

private:
    explicit TGIFUnknownAppExtension(TGIFFrame& frame) : TGIFApplicationExtension(frame) {}
};

class TGIFAppExtNSLoop final : public TGIFApplicationExtension {
public:
    static TGIFAppExtNSLoop& Create(TGIFFrame& frame);
    static const TGIFExtensionClass& Class();
    std::string ClassName() const override { return "TGIFAppExtNSLoop"; }
    const TGIFExtensionClass& ExtensionClass() const override { return Class(); }

    // Saved as 16 bits, so values above 65535 lose their high bits.
    int LoopCount = 0;            // 0: loop forever
    std::uint32_t BufferBytes = 0;  // 0: not written

protected:
    void WriteAppData(TStream& stream) override;
    void ReadAppData(TStream& stream) override;

private:
    // Private; sets the looping identifier, which a load may then overwrite.
    explicit TGIFAppExtNSLoop(TGIFFrame& frame);
};

class TExtensionList {
public:
    // Appends without checking duplicates; Find settles which entry wins.
    void Add(std::uint8_t label, const TGIFExtensionClass& cls) { m_entries.push_back({label, &cls}); }
    // The last registered class for the label, or none.
    const TGIFExtensionClass* Find(std::uint8_t label) const;

private:
    struct Entry {
        std::uint8_t Label;
        const TGIFExtensionClass* Class;
    };
    std::vector<Entry> m_entries;
};

class TAppExtensionList {
public:
    void Add(const TGIFApplicationRec& ident, const TGIFExtensionClass& cls) { m_entries.push_back({ident, &cls}); }
    // Compares all 11 bytes and returns the newest matching entry, or none.
    const TGIFExtensionClass* Find(const TGIFApplicationRec& ident) const;

private:
    struct Entry {
        TGIFApplicationRec Ident;
        const TGIFExtensionClass* Class;
    };
    std::vector<Entry> m_entries;
};

// Built on first call with the text, graphic control, comment and application classes.
TExtensionList& ExtensionRegistry();
// Built on first call with the two looping identifiers.
TAppExtensionList& AppExtensionRegistry();
