/*
 * Turns saved GIF bytes into plain DecodedGif and DecodedFrame records using giflib, which reads
 * them through a callback over an in-memory vector, so the tests can check the writer's output
 * with a separate decoder. DecodeWithGiflib opens the reader, has DGifSlurp load every image and
 * extension block, and then copies the screen size, the global table and, for each image, its
 * descriptor, raster, local table, control block, comments and loop count. On failure it returns
 * with Ok false and Error set to giflib's message. The file also loads PNG sample frames into
 * 32-bit bitmaps and saves an image to a byte vector.
 */
#include "GifTestSupport.h"

#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <png.h>
#include <stdexcept>

#include "gif/GifModel.h"

namespace {

// giflib receives this through UserData. Bytes must outlive the decode, and Position is the offset
// of the next unread byte.
struct MemoryReader {
    const std::vector<std::uint8_t>* Bytes;
    std::size_t Position = 0;
};

// Copies min(remaining, count) bytes and advances Position. Near the end it returns fewer than
// count bytes, down to 0 once everything has been read.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t available = reader->Bytes->size() - reader->Position;
    const std::size_t n = std::min<std::size_t>(available, static_cast<std::size_t>(count));
    std::memcpy(buffer, reader->Bytes->data() + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

// Flattens the map into R,G,B triples in entry order. A null map gives an empty vector, which is
// what a frame without a local table is compared against.
std::vector<std::uint8_t> TableBytes(const ColorMapObject* map)
{
    std::vector<std::uint8_t> bytes;
    if (!map)
        return bytes;
    for (int i = 0; i < map->ColorCount; ++i) {
        bytes.push_back(map->Colors[i].Red);
        bytes.push_back(map->Colors[i].Green);
        bytes.push_back(map->Colors[i].Blue);
    }
    return bytes;
}

}  // namespace

DecodedGif DecodeWithGiflib(const std::vector<std::uint8_t>& bytes)
{
    DecodedGif result;
    MemoryReader reader{&bytes};
    int error = 0;
    // When the open fails there is no handle, and error carries the reason code.
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif) {
        result.Error = GifErrorString(error);
        return result;
    }
    // Reads every image and extension into memory at once. The handle is closed on this path too,
    // so it is not leaked.
    if (DGifSlurp(gif) != GIF_OK) {
        result.Error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.Width = gif->SWidth;
    result.Height = gif->SHeight;
    result.GlobalTable = TableBytes(gif->SColorMap);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        DecodedFrame frame;
        frame.Left = image.ImageDesc.Left;
        frame.Top = image.ImageDesc.Top;
        frame.Width = image.ImageDesc.Width;
        frame.Height = image.ImageDesc.Height;
        frame.Interlaced = image.ImageDesc.Interlace;
        // Copies Width × Height index bytes, one per pixel, from giflib's raster.
        frame.Pixels.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(frame.Width) * frame.Height);
        frame.ColorTable = TableBytes(image.ImageDesc.ColorMap);
        GraphicsControlBlock gcb;
        // Looks for a graphic control block among image i's extension blocks. Without one, Delay
        // and TransparentIndex keep their default of -1.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            frame.HasControlBlock = true;
            frame.Delay = gcb.DelayTime;
            frame.TransparentIndex = gcb.TransparentColor;
        }
        for (int k = 0; k < image.ExtensionBlockCount; ++k) {
            const ExtensionBlock& block = image.ExtensionBlocks[k];
            if (block.Function == COMMENT_EXT_FUNC_CODE)
                frame.Comments.emplace_back(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
            // A NETSCAPE2.0 application block is followed by a continuation block. When that
            // block's first byte is 1, bytes 1 and 2 hold the loop count, low byte first, so 01 02
            // 00 gives 2.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && k + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& data = image.ExtensionBlocks[k + 1];
                if (data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount >= 3 && data.Bytes[0] == 1)
                    frame.LoopCount = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        result.Frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    result.Ok = true;
    return result;
}

// Uses libpng's simplified API. begin_read fills in the size, and format must be set to BGRA
// before finish_read so that libpng converts every PNG type to 4 bytes per pixel.
std::unique_ptr<TBitmap> LoadPngBitmap(const std::string& fileName)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, fileName.c_str()))
        throw std::runtime_error("cannot read " + fileName + ": " + image.message);
    image.format = PNG_FORMAT_BGRA;
    auto bitmap = std::make_unique<TBitmap>(static_cast<int>(image.width), static_cast<int>(image.height),
                                            TPixelFormat::pf32bit);
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows are packed at width × 4 bytes, which is the offset the copy
    // loop below assumes.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + fileName + ": " + image.message);
    for (int y = 0; y < bitmap->Height(); ++y) {
        std::memcpy(bitmap->ScanLine(y), pixels.data() + static_cast<std::size_t>(y) * image.width * 4,
                    static_cast<std::size_t>(image.width) * 4);
        // The unused fourth byte stays 0, as a rendered frame has it.
        std::uint8_t* line = bitmap->ScanLine(y);
        for (int x = 0; x < bitmap->Width(); ++x)
            line[4 * x + 3] = 0;
    }
    bitmap->Modified = false;
    return bitmap;
}

// Test data lives under VORTIQ_TEST_DATA_DIR/gif.
std::string TestDataFile(const std::string& name) { return std::string(VORTIQ_TEST_DATA_DIR) + "/gif/" + name; }

// Saving goes through a memory stream, so two saves of the same image can be compared byte for
// byte.
std::vector<std::uint8_t> Save(TGIFImage& image)
{
    TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Data();
}
