#pragma once

// Helpers of the reading tests: hand-made GIF streams, LZW codes packed by
// hand, and comparison of two images item by item.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "gif/GifModel.h"

using Bytes = std::vector<std::uint8_t>;

// Builds a GIF stream block by block, exactly as written (no checks).
struct GifBuilder {
    Bytes Data;
    void Raw(std::initializer_list<std::uint8_t> bytes) { Data.insert(Data.end(), bytes); }
    void Raw(const Bytes& bytes) { Data.insert(Data.end(), bytes.begin(), bytes.end()); }
    void Word(int value);
    void Header(int width, int height, std::uint8_t packed = 0);
    // Introducer, label, the sub-blocks and the terminator.
    void Extension(std::uint8_t label, const std::vector<Bytes>& blocks);
    void Descriptor(int left, int top, int width, int height, std::uint8_t packed);
    // n entries (i, 255 − i, i).
    void Table(int n);
    // Sub-blocks of at most 255 bytes, without the terminator.
    void SubBlocks(const Bytes& data);
    // Code size byte, the data as sub-blocks, terminator.
    void Image(int codeSize, const Bytes& data);
    void Trailer() { Data.push_back(0x3B); }
};

// (code, width) pairs packed least significant bit first, the last byte padded with 0.
Bytes PackCodes(const std::vector<std::pair<int, int>>& codes);
// Codes of one width.
Bytes PackCodes(int width, std::initializer_list<int> codes);

Bytes SaveImage(TGIFImage& image);
void LoadImage(TGIFImage& image, const Bytes& bytes);
// The message of the GIFException that loading raises, or "" when none.
std::string LoadError(TGIFImage& image, TStream& stream);
Bytes FramePixels(const TGIFFrame& frame);
// Screen, global table, and per frame: bounds, interlace, indices, local table
// (as the file holds it) and every extension (class and bytes), in order.
void ExpectSameImage(TGIFImage& expected, TGIFImage& actual);
