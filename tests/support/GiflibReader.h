#pragma once

// What giflib, an independent reader, makes of a GIF file the program wrote:
// the screen size and, per frame, its pixels and colours, its extension blocks
// in file order, the delay, the loop count and the comment text.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct ReadFrame {
    std::vector<int> Extensions;  // function codes in file order, continuation blocks left out
    int Delay = -1;
    int LoopCount = -1;
    std::string Comment;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int TransparentIndex = NO_TRANSPARENT_COLOR;
    std::vector<GifByteType> Pixels;
    std::vector<GifColorType> Colours;  // the local table, else the global one
};
struct ReadGif {
    int Width = 0, Height = 0;
    std::vector<ReadFrame> Frames;
};

inline ReadGif ReadWithGiflib(const std::string& fileName)
{
    ReadGif result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(fileName.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << "giflib cannot open " << fileName << ": " << GifErrorString(error);
        return result;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read " << fileName << ": " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.Width = gif->SWidth;
    result.Height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        ReadFrame frame;
        frame.Left = image.ImageDesc.Left;
        frame.Top = image.ImageDesc.Top;
        frame.Width = image.ImageDesc.Width;
        frame.Height = image.ImageDesc.Height;
        frame.Pixels.assign(image.RasterBits, image.RasterBits + frame.Width * frame.Height);
        if (const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap)
            frame.Colours.assign(map->Colors, map->Colors + map->ColorCount);
        int previous = -1;
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            const std::string bytes(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
            if (block.Function == CONTINUE_EXT_FUNC_CODE) {
                if (previous == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 3 && block.Bytes[0] == 1)
                    frame.LoopCount = block.Bytes[1] | block.Bytes[2] << 8;
                if (previous == COMMENT_EXT_FUNC_CODE)
                    frame.Comment += bytes;
                continue;
            }
            previous = block.Function;
            frame.Extensions.push_back(block.Function);
            if (block.Function == APPLICATION_EXT_FUNC_CODE) {
                EXPECT_EQ(bytes, "NETSCAPE2.0");
            }
            if (block.Function == COMMENT_EXT_FUNC_CODE)
                frame.Comment += bytes;
            if (block.Function == GRAPHICS_EXT_FUNC_CODE) {
                GraphicsControlBlock control;
                EXPECT_EQ(DGifExtensionToGCB(block.ByteCount, block.Bytes, &control), GIF_OK);
                frame.Delay = control.DelayTime;
                frame.TransparentIndex = control.TransparentColor;
            }
        }
        result.Frames.push_back(frame);
    }
    DGifCloseFile(gif, &error);
    return result;
}

// The pictures a player shows: each frame drawn over the one before (the
// recordings keep every frame in place), transparent pixels left as they
// were; RGB bytes, row by row.
inline std::vector<std::vector<GifByteType>> CompositedFrames(const ReadGif& gif)
{
    std::vector<std::vector<GifByteType>> pictures;
    std::vector<GifByteType> canvas(static_cast<std::size_t>(gif.Width) * gif.Height * 3, 0);
    for (const ReadFrame& frame : gif.Frames) {
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x) {
                const int index = frame.Pixels[static_cast<std::size_t>(y) * frame.Width + x];
                const int cx = frame.Left + x, cy = frame.Top + y;
                if (index == frame.TransparentIndex || cx >= gif.Width || cy >= gif.Height)
                    continue;
                EXPECT_LT(index, static_cast<int>(frame.Colours.size()));
                if (index >= static_cast<int>(frame.Colours.size()))
                    continue;
                GifByteType* pixel = &canvas[(static_cast<std::size_t>(cy) * gif.Width + cx) * 3];
                pixel[0] = frame.Colours[index].Red;
                pixel[1] = frame.Colours[index].Green;
                pixel[2] = frame.Colours[index].Blue;
            }
        pictures.push_back(canvas);
    }
    return pictures;
}
