// The encoder's fast string lookup and pixel loop must write exactly the bytes
// of the plain algorithm: one THashTable lookup per pixel, one code at a time.
// Both run on random and structured frames, including frames that fail.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "GifStringTable.h"
#include "GifTestSupport.h"
#include "gif/GifEncoder.h"
#include "gif/GifModel.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The result of one encoding. Out keeps whatever bytes were produced even when Error is set, so
// aborted runs are also compared byte for byte.
struct Encoded {
    Bytes Out;
    std::string Error;  // the message of the exception, empty when none
};

// The straightforward encoder: codes into a byte vector, then cut into
// sub-blocks. On a bad pixel only the whole bytes made so far are written,
// with no terminator, which is what reaches the stream when encoding aborts.
Encoded ReferenceEncode(int bits, int width, int height, bool interlaced, const Bytes& pixels, int limit)
{
    // A 1-bit colour depth still uses a code size of 2; bits 1 gives clear code 4 and end code 5,
    // bits 8 gives clear 256 and end 257.
    const int minCodeSize = bits <= 1 ? 2 : bits;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    Bytes packed;
    std::uint32_t bucket = 0;
    int bucketBits = 0;
    int codeWidth = minCodeSize + 1;
    int nextCode = clear + 2;
    bool resetPending = false;
    // Packs each code least significant bit first at the current width and moves out whole bytes;
    // only the end code also flushes a trailing partial byte. The width changes after the code is
    // written: a pending reset returns it to minCodeSize + 1, otherwise it grows once nextCode
    // reaches 1 << codeWidth, up to 12. With code size 8, codes stay 9 bits wide until nextCode is
    // 512.
    auto emit = [&](int code) {
        bucket |= static_cast<std::uint32_t>(code) << bucketBits;
        bucketBits += codeWidth;
        for (; bucketBits >= 8; bucketBits -= 8, bucket >>= 8)
            packed.push_back(static_cast<std::uint8_t>(bucket));
        if (code == end && bucketBits > 0)
            packed.push_back(static_cast<std::uint8_t>(bucket));
        if (resetPending) {
            codeWidth = minCodeSize + 1;
            resetPending = false;
        } else if (nextCode >= (1 << codeWidth) && codeWidth < 12) {
            ++codeWidth;
        }
    };
    // Writes the code size byte, then cuts packed into sub-blocks of at most 255 bytes, each after
    // its length byte. 300 packed bytes give blocks of 255 and 45, and no packed bytes give no
    // block at all. The zero terminator is added only for a completed frame.
    auto finish = [&](bool terminated) {
        Bytes out{static_cast<std::uint8_t>(minCodeSize)};
        for (std::size_t at = 0; at < packed.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), packed.begin() + static_cast<long>(at), packed.begin() + static_cast<long>(at + n));
        }
        if (terminated)
            out.push_back(0);
        return out;
    };

    // A frame with no pixels gets no clear code, only the end code; with code size 8 that is 257
    // in 9 bits, packed as 0x01 0x01.
    if (width <= 0 || height <= 0) {
        emit(end);
        return {finish(true), {}};
    }
    std::vector<int> rows;
    // The four GIF interlace passes; for height 5 the rows come out as 0, 4, 2, 1, 3.
    if (interlaced) {
        for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
            for (int y = start; y < height; y += step)
                rows.push_back(y);
    } else {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
    }
    THashTable table;
    // The clear is written at the width in use, and resetPending makes emit drop the width back
    // only after it; the table and nextCode restart with it.
    auto emitClear = [&] {
        resetPending = true;
        emit(clear);
        table.Wipe();
        nextCode = clear + 2;
    };
    // The stream opens with a clear code before any pixel.
    emitClear();
    // -1 means no string yet, so the first pixel starts one without a lookup.
    int prefix = -1;
    for (int y : rows)
        for (int x = 0; x < width; ++x) {
            const int pixel = pixels[static_cast<std::size_t>(y) * width + x];
            // Pixels are checked in walk order, so an interlaced frame fails at the first bad
            // pixel of its pass order, not of memory order. finish(false) keeps only the whole
            // bytes packed so far and drops the bits still in bucket.
            if (pixel >= limit)
                return {finish(false), "Color not in color table"};
            if (prefix < 0) {
                prefix = pixel;
                continue;
            }
            // prefix is a code below 4096 and pixel is below 256, so each pair gets its own key
            // below 4096 * 256; Find returns 0xFFFF on a miss.
            const std::uint32_t key = static_cast<std::uint32_t>(prefix) * 256 + static_cast<std::uint32_t>(pixel);
            const int code = table.Find(key);
            if (code != 0xFFFF) {
                prefix = code;
                continue;
            }
            // On a miss the longest known string goes out and the pixel starts the next one.
            emit(prefix);
            prefix = pixel;
            // Entries run up to 4094. Once nextCode reaches 4095, a miss clears the table instead
            // of storing, so the key that missed is not added.
            if (nextCode >= 4095) {
                emitClear();
            } else {
                table.Store(key, nextCode);
                ++nextCode;
            }
        }
    // Reached only when there is at least one pixel, so prefix holds a real code here.
    emit(prefix);
    emit(end);
    return {finish(true), {}};
}

// Runs the real encoder into memory. On GIFException it returns the bytes the stream holds at that
// moment with the message, the counterpart of ReferenceEncode's aborted case.
Encoded Encode(int bits, int width, int height, bool interlaced, const Bytes& pixels, int limit)
{
    TMemoryStream stream;
    TLZWEncoder encoder;
    try {
        encoder.EncodeFrame(stream, bits, width, height, interlaced, pixels.data(), limit);
    } catch (const GIFException& e) {
        return {stream.Data(), e.what()};
    }
    return {stream.Data(), {}};
}

// A pixel from the random source, its place, the colour count and the pixel before it.
using Generator = std::function<std::uint8_t(std::mt19937&, int x, int y, int colours, int previous)>;

// Name labels failure messages.
struct Pattern {
    const char* Name;
    Generator Pixel;
};

// Noise fills the table and forces clears; runs and few colours make long
// strings and wide codes; periodic rows repeat strings across row ends.
const Pattern kPatterns[] = {
    {"noise", [](std::mt19937& r, int, int, int n, int) { return static_cast<std::uint8_t>(r() % n); }},
    {"constant", [](std::mt19937&, int, int, int n, int) { return static_cast<std::uint8_t>(n - 1); }},
    {"runs",
     [](std::mt19937& r, int, int, int n, int previous) {
         // About one pixel in 23 draws a new colour and the rest repeat the previous one, which
         // MakePixels carries across row ends.
         return static_cast<std::uint8_t>(r() % 23 == 0 ? r() % n : previous);
     }},
    {"few colours", [](std::mt19937& r, int, int, int n, int) { return static_cast<std::uint8_t>(r() % std::min(n, 3)); }},
    {"periodic", [](std::mt19937&, int x, int y, int n, int) { return static_cast<std::uint8_t>((x * 7 + y * 3) % 13 % n); }},
    {"gradient", [](std::mt19937&, int x, int y, int n, int) { return static_cast<std::uint8_t>((x + 2 * y) / 5 % n); }},
};

// Limit is the colour count: generated pixels stay below it, and it may be smaller than 1 << Bits,
// as with 11 colours at 4 bits.
struct Shape {
    int Bits;
    int Limit;
    int Width;
    int Height;
    bool Interlaced;
};

// Includes a single pixel, a single column, a single row, and a 1000x1000 frame that goes through
// many clears.
const Shape kShapes[] = {
    {1, 2, 1, 1, false},     {1, 2, 37, 29, false},    {2, 3, 16, 16, false},    {3, 8, 255, 3, false},
    {4, 16, 1, 200, true},   {4, 11, 17, 5, true},     {5, 32, 64, 64, false},   {6, 64, 90, 2, true},
    {7, 100, 300, 10, false}, {8, 256, 7, 1, false},   {8, 200, 131, 97, true}, {8, 256, 512, 384, false},
    {8, 256, 3, 4, true},    {8, 256, 1000, 1000, false},
};

// Fills row by row from a seeded generator, so the same seed always gives the same pixels.
Bytes MakePixels(const Shape& s, const Pattern& p, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes pixels(static_cast<std::size_t>(s.Width) * s.Height);
    int previous = 0;
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            previous = pixels[static_cast<std::size_t>(y) * s.Width + x] = p.Pixel(random, x, y, s.Limit, previous);
    return pixels;
}

std::string Describe(const Shape& s, const Pattern& p)
{
    return std::string(p.Name) + " " + std::to_string(s.Width) + "x" + std::to_string(s.Height) + " bits " +
           std::to_string(s.Bits) + " limit " + std::to_string(s.Limit) + (s.Interlaced ? " interlaced" : "");
}

// The message is compared first, so aborted runs must fail alike. The size assertion returns
// before the byte comparison, and EXPECT_TRUE on == reports only the description instead of
// printing both vectors.
void ExpectSameAsReference(int bits, int width, int height, bool interlaced, const Bytes& pixels, int limit,
                           const std::string& what)
{
    const Encoded expected = ReferenceEncode(bits, width, height, interlaced, pixels, limit);
    const Encoded actual = Encode(bits, width, height, interlaced, pixels, limit);
    EXPECT_EQ(actual.Error, expected.Error) << what;
    ASSERT_EQ(actual.Out.size(), expected.Out.size()) << what;
    EXPECT_TRUE(actual.Out == expected.Out) << what;
}

TEST(GifEncoderMatchesReference, WritesTheBytesOfThePlainStringTableOnEveryPattern)
{
    // Each call gets the next seed. OutputDigestIsUnchanged walks the same shapes and patterns
    // from the same starting seed, so both tests see identical frames.
    std::uint32_t seed = 1;
    for (const Shape& s : kShapes)
        for (const Pattern& p : kPatterns)
            ExpectSameAsReference(s.Bits, s.Width, s.Height, s.Interlaced, MakePixels(s, p, seed++), s.Limit,
                                  Describe(s, p));
}

TEST(GifEncoderMatchesReference, WritesTheBytesOfThePlainStringTableOnARecordedFrame)
{
    // The pixels come from the model's import of a recorded image; limit 256 makes every index
    // valid.
    for (const char* file : {"frame000.png", "frame040.png"}) {
        std::unique_ptr<TBitmap> bitmap = LoadPngBitmap(TestDataFile(file));
        TGIFImage image;
        TGIFFrame& frame = *image.AppendFrame(*bitmap);
        const Bytes pixels(frame.IndexData(), frame.IndexData() + frame.IndexDataSize());
        for (bool interlaced : {false, true})
            ExpectSameAsReference(8, frame.ImageWidth(), frame.ImageHeight(), interlaced, pixels, 256, file);
    }
}

TEST(GifEncoderMatchesReference, AbortsAtTheSameBadPixelWithTheSameBytesWritten)
{
    // Positions before the first clear, right after the first pixel, after
    // several clears, at the very end, and in rows a later interlace pass takes.
    struct Case {
        Shape S;
        // At is a row-major index into pixels, not a position in interlace order.
        std::size_t At;
    };
    // For 40x9 interlaced frames, index 45 is in row 1 (last pass) and 359 is the end of row 8
    // (first pass). 33 * 50 is the start of row 50, which the third pass takes.
    const Case cases[] = {
        {{8, 200, 64, 64, false}, 0},    {{8, 200, 64, 64, false}, 1},      {{8, 200, 300, 300, false}, 70000},
        {{8, 200, 300, 300, false}, 89999}, {{2, 3, 40, 9, true}, 40 * 1 + 5}, {{2, 3, 40, 9, true}, 40 * 8 + 39},
        {{5, 20, 33, 100, true}, 33 * 50},
    };
    std::uint32_t seed = 100;
    for (const Case& c : cases)
        for (const Pattern& p : {kPatterns[0], kPatterns[2]}) {
            Bytes pixels = MakePixels(c.S, p, seed++);
            // Limit is the smallest value the pixel >= limit check rejects.
            pixels[c.At] = static_cast<std::uint8_t>(c.S.Limit);
            const Encoded expected = ReferenceEncode(c.S.Bits, c.S.Width, c.S.Height, c.S.Interlaced, pixels, c.S.Limit);
            // Confirms the case really fails, so the comparison below covers an abort and not a
            // clean run.
            ASSERT_EQ(expected.Error, "Color not in color table");
            const std::string what = Describe(c.S, p) + " bad pixel at " + std::to_string(c.At);
            ExpectSameAsReference(c.S.Bits, c.S.Width, c.S.Height, c.S.Interlaced, pixels, c.S.Limit, what);
        }
}

TEST(GifEncoderMatchesReference, EmptyFramesWriteOnlyTheEndCode)
{
    // No pixel is read when width or height is 0, so an empty vector is enough.
    const Bytes none;
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}})
        for (int bits : {1, 4, 8})
            ExpectSameAsReference(bits, width, height, false, none, 1 << bits, "empty");
}

// FNV-1a over every pattern's encoded bytes, taken from the encoder as it was
// before its lookup was replaced: a second witness besides the reference above.
TEST(GifEncoderMatchesReference, OutputDigestIsUnchanged)
{
    // The 64-bit FNV offset basis and prime. Every byte of every encoding feeds the digest in
    // order, so a changed byte, or a reordering of shapes, patterns or seeds, changes the result.
    std::uint64_t digest = 0xCBF29CE484222325ull;
    std::uint32_t seed = 1;
    for (const Shape& s : kShapes)
        for (const Pattern& p : kPatterns)
            for (std::uint8_t byte : Encode(s.Bits, s.Width, s.Height, s.Interlaced, MakePixels(s, p, seed++), s.Limit).Out)
                digest = (digest ^ byte) * 0x100000001B3ull;
    EXPECT_EQ(digest, 0xA31B20C73DF58FB2ull);
}

}  // namespace
