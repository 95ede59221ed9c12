#pragma once

// Test helpers: an independent decoder (giflib) for the files we write, and a
// PNG reader for the sample frames.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/GifGraphic.h"

struct DecodedFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    std::vector<std::uint8_t> Pixels;      // in stream order
    std::vector<std::uint8_t> ColorTable;  // RGB triples of the local table, as stored
    bool HasControlBlock = false;
    int Delay = -1;
    int TransparentIndex = -1;
    std::vector<std::string> Comments;
    int LoopCount = -1;
};

struct DecodedGif {
    bool Ok = false;
    std::string Error;
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> GlobalTable;
    std::vector<DecodedFrame> Frames;
};

DecodedGif DecodeWithGiflib(const std::vector<std::uint8_t>& bytes);

class TGIFImage;
// The bytes SaveToStream writes for the image.
std::vector<std::uint8_t> Save(TGIFImage& image);

// A 32-bit bitmap of a PNG file; throws std::runtime_error when unreadable.
std::unique_ptr<TBitmap> LoadPngBitmap(const std::string& fileName);

std::string TestDataFile(const std::string& name);
