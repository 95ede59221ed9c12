// The LZW encoder's code widths, clear codes, interlace walk and sub-blocks.

#include <gtest/gtest.h>

#include <random>

#include "GifTestSupport.h"
#include "GifStringTable.h"
#include "gif/GifEncoder.h"
#include "gif/GifModel.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Any GIFException escapes to gtest here; the default limit of 256 accepts every byte value.
Bytes Encode(int bits, int width, int height, const Bytes& pixels, bool interlaced = false, int limit = 256)
{
    TMemoryStream stream;
    TLZWEncoder encoder;
    encoder.EncodeFrame(stream, bits, width, height, interlaced, pixels.data(), limit);
    return stream.Data();
}

// A code read back, with the bit width it was read at.
struct Code {
    int Value;
    int Width;
};

// Reads the codes back the way a GIF decoder does: the width grows when the
// table reaches 2^width entries, and a clear code restores it.
std::vector<Code> ReadCodes(const Bytes& encoded)
{
    // The code size byte comes first, then the sub-block payloads are joined until the zero length
    // byte.
    const int minCodeSize = encoded[0];
    Bytes data;
    std::size_t at = 1;
    while (encoded[at] != 0) {
        data.insert(data.end(), encoded.begin() + static_cast<long>(at) + 1,
                    encoded.begin() + static_cast<long>(at) + 1 + encoded[at]);
        at += 1 + encoded[at];
    }
    const int clear = 1 << minCodeSize;
    int width = minCodeSize + 1;
    int next = clear + 2;
    bool first = true;
    std::vector<Code> codes;
    std::size_t bit = 0;
    // Stops when fewer than width bits remain, or after the end code.
    while (bit + static_cast<std::size_t>(width) <= data.size() * 8) {
        int value = 0;
        for (int k = 0; k < width; ++k, ++bit)
            value |= ((data[bit / 8] >> (bit % 8)) & 1) << k;
        codes.push_back({value, width});
        if (value == clear + 1)
            break;
        // A clear restores the starting width and table size, and the code after it adds no entry.
        if (value == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        // Every other code adds one entry, so this table runs one entry behind the encoder's.
        // Width grows when next reaches 1 << width, for example from 9 to 10 bits at next 512.
        if (!first && next < 4096)
            ++next;
        first = false;
        if (next == (1 << width) && width < 12)
            ++width;
    }
    return codes;
}

// The expected bytes are code size 2, a sub-block of length 2 holding 0x4C 0x01, and the zero
// terminator.
TEST(GifLZW, OnePixelOfTwoColoursIsClearPixelEndInThreeBits)
{
    // 4 | 1 << 3 | 5 << 6 = 0x14C, packed least significant bit first.
    EXPECT_EQ(Encode(1, 1, 1, {1}, false, 2), (Bytes{0x02, 0x02, 0x4C, 0x01, 0x00}));
}

TEST(GifLZW, EmptyFrameIsCodeSizeEndCodeAndTerminator)
{
    EXPECT_EQ(Encode(8, 0, 5, {}), (Bytes{0x08, 0x02, 0x01, 0x01, 0x00}));  // end code 257 in 9 bits
}

TEST(GifLZW, LongRunWidensTheCodeOneCodeAfterTheTableFills)
{
    // Each code covers one more pixel than the one before, so 200000 pixels take only about 630
    // codes. The table never fills, and the width rises without a clear.
    const Bytes pixels(200000, 7);
    const std::vector<Code> codes = ReadCodes(Encode(8, 1000, 200, pixels));
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0].Value, 256);
    EXPECT_EQ(codes[0].Width, 9);
    // The run emits codes 7, 258, 259, …; code k (k ≥ 1) assigns entry 257 + k,
    // so entry 511 is assigned with code 254: the code after it is still 9 bits
    // wide (code 255), the next one 10 bits.
    EXPECT_EQ(codes[254].Width, 9);
    EXPECT_EQ(codes[255].Width, 9);
    EXPECT_EQ(codes[256].Width, 10);
    EXPECT_EQ(codes.back().Value, 257);
    // A round trip through the full writer and giflib; eight grey entries make index 7 valid.
    const DecodedGif decoded = [&] {
        TGIFImage image;
        TGIFFrame& frame = TGIFFrame::Create(image);
        for (int i = 0; i < 8; ++i)
            frame.LocalTable.AppendColor(MakeTColor(i, i, i));
        frame.SetBounds(0, 0, 1000, 200);
        std::fill(frame.IndexData(), frame.IndexData() + frame.IndexDataSize(), 7);
        TMemoryStream stream;
        image.SaveToStream(stream);
        return DecodeWithGiflib(stream.Data());
    }();
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(decoded.Frames[0].Pixels, pixels);
}

TEST(GifLZW, NoisyFrameClearsAt12BitsAndRestartsAt9Bits)
{
    // Random bytes rarely repeat a pair, so nearly every pixel is a miss and the table fills
    // within a few thousand pixels.
    std::mt19937 random(1);
    Bytes pixels(256 * 256);
    for (auto& p : pixels)
        p = static_cast<std::uint8_t>(random());
    const std::vector<Code> codes = ReadCodes(Encode(8, 256, 256, pixels));
    int clears = 0;
    // Starts at 1 to skip the clear that opens the stream.
    for (std::size_t i = 1; i < codes.size(); ++i)
        if (codes[i].Value == 256) {
            ++clears;
            // A clear is read at 12 bits, the width in use when the table is full, and the code
            // after it is back at 9.
            EXPECT_EQ(codes[i].Width, 12);
            EXPECT_EQ(codes[i + 1].Width, 9);
            // 4094 − 258 + 1 entries were assigned since the previous clear, one
            // per code but the first, and the clear comes at the next miss.
            if (clears == 1) {
                // That is index 3839: the opening clear, 3837 codes that each stored an entry, the
                // code whose miss finds the table full, then the clear.
                EXPECT_EQ(i, 1u + (4094 - 258 + 1) + 1);
            }
        }
    // More than two clears show that the restart works repeatedly.
    EXPECT_GT(clears, 2);

    TGIFImage image;
    TGIFFrame& frame = TGIFFrame::Create(image);
    for (int i = 0; i < 256; ++i)
        frame.LocalTable.AppendColor(MakeTColor(i, 0, 0));
    frame.SetBounds(0, 0, 256, 256);
    std::copy(pixels.begin(), pixels.end(), frame.IndexData());
    TMemoryStream stream;
    image.SaveToStream(stream);
    const DecodedGif decoded = DecodeWithGiflib(stream.Data());
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(decoded.Frames[0].Pixels, pixels);
}

// Each row is filled with its own y, so rows can be told apart by value.
TEST(GifLZW, InterlacedFramesWalkRowsInPassOrder)
{
    struct Case {
        int Height;
        std::vector<int> Rows;
    };
    // For height 10, pass 1 takes rows 0 and 8, pass 2 row 4, pass 3 rows 2 and 6, and pass 4 the
    // odd rows.
    const Case cases[] = {{1, {0}}, {2, {0, 1}}, {3, {0, 2, 1}}, {4, {0, 2, 1, 3}}, {5, {0, 4, 2, 1, 3}},
                          {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}};
    for (const Case& c : cases) {
        TGIFImage image;
        TGIFFrame& frame = TGIFFrame::Create(image);
        for (int i = 0; i < 16; ++i)
            frame.LocalTable.AppendColor(MakeTColor(i, 0, 0));
        frame.SetBounds(0, 0, 3, c.Height);
        frame.SetInterlaced(true);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < 3; ++x)
                frame.IndexAt(x, y) = static_cast<std::uint8_t>(y);
        TMemoryStream stream;
        image.SaveToStream(stream);
        const DecodedGif decoded = DecodeWithGiflib(stream.Data());
        ASSERT_TRUE(decoded.Ok) << decoded.Error;
        EXPECT_TRUE(decoded.Frames[0].Interlaced);
        // giflib puts the rows back in place, so the round trip gives the frame.
        EXPECT_EQ(decoded.Frames[0].Pixels, Bytes(frame.IndexData(), frame.IndexData() + frame.IndexDataSize()));
        // The stream order: interlaced data equals the rows taken in pass order.
        Bytes reordered;
        for (int row : c.Rows)
            reordered.insert(reordered.end(), 3, static_cast<std::uint8_t>(row));
        const Bytes pixels(frame.IndexData(), frame.IndexData() + frame.IndexDataSize());
        // Encoding the frame interlaced must give the same bytes as encoding its rows, already in
        // pass order, without interlacing. This pins the walk order without relying on a decoder.
        EXPECT_EQ(Encode(4, 3, c.Height, pixels, true, 16), Encode(4, 3, c.Height, reordered, false, 16))
            << "height " << c.Height;
    }
}

TEST(GifLZW, PixelEqualToTheColourCountRaises)
{
    // The bad pixel is the very first one, or one in the middle row.
    for (std::size_t at : {std::size_t{0}, std::size_t{5}}) {
        Bytes pixels(9, 1);
        // 3 equals the colour count, the smallest rejected value.
        pixels[at] = 3;
        TMemoryStream stream;
        TLZWEncoder encoder;
        try {
            encoder.EncodeFrame(stream, 2, 3, 3, false, pixels.data(), 3);
            FAIL() << "no exception";
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Color not in color table");
        }
    }
}

TEST(GifLZW, WriterCutsSubBlocksOf255BytesAndNeverWritesAnEmptyOne)
{
    // Sizes 0, 1, 255, 256 and 510 give 0, 2, 256, 258 and 512 bytes. Each started 255-byte block
    // adds one length byte, and no zero-length block or terminator is written.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{256}, std::size_t{510}}) {
        TMemoryStream stream;
        {
            TGIFWriter writer(stream);
            const Bytes data(size, 0xAB);
            // Write is skipped for size 0, so only FlushBlock runs, on an empty buffer.
            if (size)
                writer.Write(data.data(), size);
            writer.FlushBlock();
        }
        const Bytes& out = stream.Data();
        std::size_t expectedLength = size + (size + 254) / 255;
        EXPECT_EQ(out.size(), expectedLength) << size;
        if (size >= 255) {
            EXPECT_EQ(out[0], 255);
        }
        if (size == 255) {
            EXPECT_EQ(out.size(), 256u);  // one full block, nothing after it
        }
    }
}

TEST(GifLZW, BlockStreamsRefuseOperationsTheyDoNotImplement)
{
    TMemoryStream inner;
    TGIFWriter writer(inner);
    std::uint8_t byte = 0;
    // The writer is output only: Read and Seek raise GIFException.
    EXPECT_THROW(writer.Read(&byte, 1), GIFException);
    EXPECT_THROW(writer.Seek(0, TSeekOrigin::soBeginning), GIFException);
}

TEST(GifLZW, StringTableProbesAndMisses)
{
    // Pins the step that both Find and Store take from one slot to the next.
    EXPECT_EQ(THashTable::NextProbe(0), 8008);
    EXPECT_EQ(THashTable::NextProbe(1), 2);
    EXPECT_EQ(THashTable::NextProbe(5000), 10000 - 8009);
    THashTable table;
    // 0xFFFF is the miss value the encoder tests for.
    EXPECT_EQ(table.Find(0x12345), 0xFFFF);
    // Keys that share a slot are found along the probe chain.
    table.Store(0, 258);
    table.Store(8009 * 16, 259);  // different key, same first slot family
    table.Store(0xFFFFE, 4094);
    EXPECT_EQ(table.Find(0), 258);
    EXPECT_EQ(table.Find(8009 * 16), 259);
    EXPECT_EQ(table.Find(0xFFFFE), 4094);
    // After Wipe, keys stored earlier are misses again.
    table.Wipe();
    EXPECT_EQ(table.Find(0), 0xFFFF);
}

}  // namespace
