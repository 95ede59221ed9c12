/*
 * Supports the reading tests by writing GIF streams byte by byte, packing LZW codes by hand,
 * moving a TGIFImage to and from memory streams, and comparing two images with gtest expectations.
 * GifBuilder appends to Data in the order its methods are called, so a test writes Header, then
 * blocks, then Trailer, and nothing checks the result, which lets malformed streams be built on
 * purpose. PackCodes gives the code bytes that GifBuilder::Image or SubBlocks then wrap.
 */
#include "GifReaderSupport.h"

#include <gtest/gtest.h>

#include "gif/GifExtensions.h"

// Written little-endian, low byte first: for example 300 becomes 0x2C, 0x01. Bits above 16 are
// dropped.
void GifBuilder::Word(int value)
{
    Data.push_back(static_cast<std::uint8_t>(value & 0xFF));
    Data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// After the packed byte come a zero background index and a zero aspect ratio.
void GifBuilder::Header(int width, int height, std::uint8_t packed)
{
    Raw({'G', 'I', 'F', '8', '9', 'a'});
    Word(width);
    Word(height);
    Raw({packed, 0, 0});
}

void GifBuilder::Extension(std::uint8_t label, const std::vector<Bytes>& blocks)
{
    Raw({0x21, label});
    for (const Bytes& block : blocks) {
        // Each block is preceded by its length byte, which is the size truncated to 8 bits.
        Data.push_back(static_cast<std::uint8_t>(block.size()));
        Raw(block);
    }
    // A zero-length block ends the extension.
    Data.push_back(0);
}

void GifBuilder::Descriptor(int left, int top, int width, int height, std::uint8_t packed)
{
    // 0x2C is the image separator.
    Data.push_back(0x2C);
    Word(left);
    Word(top);
    Word(width);
    Word(height);
    Data.push_back(packed);
}

// Writes n * 3 bytes. The entries are distinct for n up to 256, because the casts wrap beyond
// that.
void GifBuilder::Table(int n)
{
    for (int i = 0; i < n; ++i)
        Raw({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i)});
}

void GifBuilder::SubBlocks(const Bytes& data)
{
    // Cuts data into runs of at most 255 bytes, each preceded by its length: for example 600 bytes
    // become blocks of 255, 255 and 90.
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - done);
        Data.push_back(static_cast<std::uint8_t>(n));
        Data.insert(Data.end(), data.begin() + static_cast<std::ptrdiff_t>(done),
                    data.begin() + static_cast<std::ptrdiff_t>(done + n));
        done += n;
    }
}

void GifBuilder::Image(int codeSize, const Bytes& data)
{
    Data.push_back(static_cast<std::uint8_t>(codeSize));
    SubBlocks(data);
    Data.push_back(0);
}

Bytes PackCodes(const std::vector<std::pair<int, int>>& codes)
{
    // bucket holds the bits not yet written, and bits is how many there are. Fewer than 8 are left
    // over each time, so adding a code of up to 13 bits still fits in 32 bits.
    Bytes bytes;
    std::uint32_t bucket = 0;
    int bits = 0;
    for (const auto& [code, width] : codes) {
        // Each code goes above the bits already held, least significant bit first. For codes 4, 1,
        // 5 of width 3: bucket becomes 4, then 12, then 332 at 9 bits, so 0x4C is written and 1 is
        // left over.
        bucket |= static_cast<std::uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(bucket));
            bucket >>= 8;
            bits -= 8;
        }
    }
    // Any leftover bits fill a last byte whose upper bits are 0: in the example above, the final
    // byte is 0x01.
    if (bits > 0)
        bytes.push_back(static_cast<std::uint8_t>(bucket));
    return bytes;
}

Bytes PackCodes(int width, std::initializer_list<int> codes)
{
    std::vector<std::pair<int, int>> pairs;
    for (int code : codes)
        pairs.emplace_back(code, width);
    // Every code gets the same width, which suits streams whose code size never grows.
    return PackCodes(pairs);
}

Bytes SaveImage(TGIFImage& image)
{
    TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Data();
}

void LoadImage(TGIFImage& image, const Bytes& bytes)
{
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    // Rewinds so that loading starts at the first written byte.
    stream.SetPosition(0);
    image.LoadFromStream(stream);
}

std::string LoadError(TGIFImage& image, TStream& stream)
{
    // Only a GIFException is turned into its message. Any other exception passes through, and a
    // successful load returns "".
    try {
        image.LoadFromStream(stream);
    } catch (const GIFException& error) {
        return error.what();
    }
    return "";
}

Bytes FramePixels(const TGIFFrame& frame)
{
    // Copies the frame's IndexDataSize() bytes, so comparisons work on plain vectors.
    return Bytes(frame.IndexData(), frame.IndexData() + frame.IndexDataSize());
}

namespace {

Bytes ExtensionBytes(TGIFExtension& extension)
{
    // Compares an extension by the bytes it saves, not by its fields.
    TMemoryStream stream;
    extension.SaveToStream(stream);
    return stream.Data();
}

}  // namespace

void ExpectSameImage(TGIFImage& expected, TGIFImage& actual)
{
    EXPECT_EQ(actual.Width(), expected.Width());
    EXPECT_EQ(actual.Height(), expected.Height());
    EXPECT_EQ(actual.LogicalScreen.BackgroundColorIndex(), expected.LogicalScreen.BackgroundColorIndex());
    EXPECT_EQ(actual.LogicalScreen.AspectRatio(), expected.LogicalScreen.AspectRatio());
    EXPECT_EQ(actual.LogicalScreen.GlobalTable.TableBytes(), expected.LogicalScreen.GlobalTable.TableBytes());
    EXPECT_EQ(actual.LogicalScreen.GlobalTable.SortedByUsage(), expected.LogicalScreen.GlobalTable.SortedByUsage());
    // The ASSERT leaves this function when the counts differ, so indexing both frame lists below
    // stays in range.
    ASSERT_EQ(actual.Frames.Count(), expected.Frames.Count());
    for (int i = 0; i < expected.Frames.Count(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        TGIFFrame& e = expected.Frames[i];
        TGIFFrame& a = actual.Frames[i];
        EXPECT_EQ(a.IsEmpty(), e.IsEmpty());
        // Bounds, interlace and pixels are only compared when the expected frame has pixels.
        if (!e.IsEmpty()) {
            EXPECT_EQ(a.ImageLeft(), e.ImageLeft());
            EXPECT_EQ(a.ImageTop(), e.ImageTop());
            EXPECT_EQ(a.ImageWidth(), e.ImageWidth());
            EXPECT_EQ(a.ImageHeight(), e.ImageHeight());
            EXPECT_EQ(a.Interlaced(), e.Interlaced());
            // EXPECT_TRUE instead of EXPECT_EQ keeps a mismatch from printing both whole pixel
            // vectors.
            EXPECT_TRUE(FramePixels(a) == FramePixels(e)) << "pixels differ";
        }
        EXPECT_EQ(a.LocalTable.TableBytes(), e.LocalTable.TableBytes());
        EXPECT_EQ(a.LocalTable.SortedByUsage(), e.LocalTable.SortedByUsage());
        // The ASSERT keeps k in range for both lists.
        ASSERT_EQ(a.ExtensionBlocks.Count(), e.ExtensionBlocks.Count());
        for (int k = 0; k < e.ExtensionBlocks.Count(); ++k) {
            EXPECT_EQ(a.ExtensionBlocks[k].ClassName(), e.ExtensionBlocks[k].ClassName()) << "extension " << k;
            EXPECT_EQ(ExtensionBytes(a.ExtensionBlocks[k]), ExtensionBytes(e.ExtensionBlocks[k])) << "extension " << k;
        }
        // Both images must agree on whether a control block exists and, when it does, on where it
        // sits in the extension list.
        EXPECT_EQ(a.ControlBlock() != nullptr, e.ControlBlock() != nullptr);
        if (a.ControlBlock() && e.ControlBlock()) {
            EXPECT_EQ(a.ExtensionBlocks.IndexOf(a.ControlBlock()), e.ExtensionBlocks.IndexOf(e.ControlBlock()));
        }
    }
}
