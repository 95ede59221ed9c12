// GIF files made by other encoders (tests/data/gif/corpus) decode to exactly
// the screen, tables, frames, indices and extensions that giflib reads from
// them; and what we read, we write back so that it reads the same again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gif_lib.h>
#include <iterator>

#include "GifReaderSupport.h"
#include "GifTestSupport.h"
#include "gif/GifExtensions.h"
#include "gif/GifModel.h"

namespace {

namespace fs = std::filesystem;

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> CorpusFiles(const std::string& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(TestDataFile(folder)))
        if (entry.path().extension() == ".gif")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// One extension as (label, the data of all its sub-blocks joined).
using Extension = std::pair<int, Bytes>;

// Text blocks are held as lines; both sides are compared as lines ended by CR LF.
Bytes NormalisedText(const Bytes& text)
{
    Bytes out;
    Bytes line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t c = text[i];
        if (c == '\r' || c == '\n') {
            out.insert(out.end(), line.begin(), line.end());
            out.insert(out.end(), {'\r', '\n'});
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
            open = true;
        }
    }
    if (open) {
        out.insert(out.end(), line.begin(), line.end());
        out.insert(out.end(), {'\r', '\n'});
    }
    return out;
}

Extension Normalised(int label, Bytes data)
{
    if (label == 0xFE)
        data = NormalisedText(data);
    if (label == 0x01 && data.size() >= 12) {
        Bytes text = NormalisedText(Bytes(data.begin() + 12, data.end()));
        data.resize(12);
        data.insert(data.end(), text.begin(), text.end());
    }
    return {label, data};
}

std::vector<Extension> GiflibExtensions(const ExtensionBlock* blocks, int count)
{
    std::vector<Extension> result;
    std::vector<std::pair<int, Bytes>> raw;
    for (int i = 0; i < count; ++i) {
        const ExtensionBlock& block = blocks[i];
        if (block.Function != CONTINUE_EXT_FUNC_CODE || raw.empty())
            raw.push_back({block.Function, {}});
        raw.back().second.insert(raw.back().second.end(), block.Bytes, block.Bytes + block.ByteCount);
    }
    for (auto& [label, data] : raw)
        result.push_back(Normalised(label, data));
    return result;
}

std::vector<Extension> OurExtensions(TGIFFrame& frame)
{
    std::vector<Extension> result;
    for (int k = 0; k < frame.ExtensionBlocks.Count(); ++k) {
        TMemoryStream stream;
        frame.ExtensionBlocks[k].SaveToStream(stream);
        const Bytes& bytes = stream.Data();
        Bytes data;
        for (std::size_t p = 2; p < bytes.size() && bytes[p] != 0; p += 1 + bytes[p])
            data.insert(data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(p + 1),
                        bytes.begin() + static_cast<std::ptrdiff_t>(p + 1 + bytes[p]));
        result.push_back(Normalised(bytes[1], data));
    }
    return result;
}

Bytes GiflibTable(const ColorMapObject* map)
{
    Bytes bytes;
    for (int i = 0; map && i < map->ColorCount; ++i)
        bytes.insert(bytes.end(), {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return bytes;
}

struct MemoryInput {
    const Bytes* Data;
    std::size_t Position = 0;
};

int ReadInput(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(count), input->Data->size() - input->Position);
    std::memcpy(buffer, input->Data->data() + input->Position, n);
    input->Position += n;
    return static_cast<int>(n);
}

void ExpectSameAsGiflib(const Bytes& bytes, TGIFImage& image)
{
    MemoryInput input{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadInput, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);

    EXPECT_EQ(image.Width(), gif->SWidth);
    EXPECT_EQ(image.Height(), gif->SHeight);
    EXPECT_EQ(image.LogicalScreen.BackgroundColorIndex(), gif->SBackGroundColor);
    EXPECT_EQ(image.LogicalScreen.AspectRatio(), gif->AspectByte);
    EXPECT_EQ(image.LogicalScreen.GlobalTable.TableBytes(), GiflibTable(gif->SColorMap));

    // Frames with pixels pair with giflib's images; extensions after the last
    // image make a frame of their own, which giflib keeps with the file.
    int picture = 0;
    for (int i = 0; i < image.Frames.Count(); ++i) {
        TGIFFrame& frame = image.Frames[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        if (frame.IsEmpty()) {
            EXPECT_EQ(i, image.Frames.Count() - 1) << "only the last frame may be without pixels";
            EXPECT_EQ(OurExtensions(frame), GiflibExtensions(gif->ExtensionBlocks, gif->ExtensionBlockCount));
            continue;
        }
        ASSERT_LT(picture, gif->ImageCount);
        const SavedImage& saved = gif->SavedImages[picture++];
        EXPECT_EQ(frame.ImageLeft(), saved.ImageDesc.Left);
        EXPECT_EQ(frame.ImageTop(), saved.ImageDesc.Top);
        EXPECT_EQ(frame.ImageWidth(), saved.ImageDesc.Width);
        EXPECT_EQ(frame.ImageHeight(), saved.ImageDesc.Height);
        EXPECT_EQ(frame.Interlaced(), saved.ImageDesc.Interlace);
        EXPECT_EQ(frame.LocalTable.TableBytes(), GiflibTable(saved.ImageDesc.ColorMap));
        const std::size_t size = static_cast<std::size_t>(saved.ImageDesc.Width) * saved.ImageDesc.Height;
        EXPECT_TRUE(FramePixels(frame) == Bytes(saved.RasterBits, saved.RasterBits + size)) << "pixels differ";
        EXPECT_EQ(OurExtensions(frame), GiflibExtensions(saved.ExtensionBlocks, saved.ExtensionBlockCount));
    }
    EXPECT_EQ(picture, gif->ImageCount);
    DGifCloseFile(gif, &error);
}

TEST(GifCorpus, EveryFileReadsAsGiflibReadsIt)
{
    const std::vector<fs::path> files = CorpusFiles("corpus");
    ASSERT_GE(files.size(), 10u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const Bytes bytes = ReadFile(file);
        TGIFImage image;
        std::vector<std::string> warnings;
        image.OnGIFWarning = [&](TPersistent*, TGIFSeverity, const std::string& text) { warnings.push_back(text); };
        LoadImage(image, bytes);
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        ExpectSameAsGiflib(bytes, image);

        // Written by us, the same content reads back unchanged, and giflib agrees.
        const Bytes again = SaveImage(image);
        TGIFImage reloaded;
        LoadImage(reloaded, again);
        ExpectSameImage(image, reloaded);
        ExpectSameAsGiflib(again, reloaded);
    }
}

TEST(GifCorpus, TheCorpusCoversWhatItClaims)
{
    // Guards the corpus itself: a regenerated file that lost a feature would
    // silently weaken the comparison above.
    bool interlaced = false, transparent = false, comment = false, plainText = false, unknownApp = false;
    bool loop = false, local = false, global = false;
    std::vector<bool> disposal(4), codeSize(9);
    for (const fs::path& file : CorpusFiles("corpus")) {
        const Bytes bytes = ReadFile(file);
        TGIFImage image;
        LoadImage(image, bytes);
        global = global || image.LogicalScreen.GlobalTable.ColorCount() > 0;
        for (int i = 0; i < image.Frames.Count(); ++i) {
            TGIFFrame& frame = image.Frames[i];
            interlaced = interlaced || frame.Interlaced();
            transparent = transparent || frame.IsTransparent();
            local = local || frame.LocalTable.ColorCount() > 0;
            if (!frame.IsEmpty())
                codeSize[static_cast<std::size_t>(std::max(2, frame.EffectiveTable().IndexBits()))] = true;
            if (frame.ControlBlock())
                disposal[static_cast<std::size_t>(frame.ControlBlock()->DisposalMethod() & 3)] = true;
            for (int k = 0; k < frame.ExtensionBlocks.Count(); ++k) {
                TGIFExtension& e = frame.ExtensionBlocks[k];
                comment = comment || dynamic_cast<TGIFCommentExtension*>(&e);
                plainText = plainText || dynamic_cast<TGIFTextExtension*>(&e);
                unknownApp = unknownApp || dynamic_cast<TGIFUnknownAppExtension*>(&e);
                loop = loop || dynamic_cast<TGIFAppExtNSLoop*>(&e);
            }
        }
    }
    EXPECT_TRUE(interlaced && transparent && comment && plainText && unknownApp && loop && local && global);
    EXPECT_EQ(disposal, std::vector<bool>(4, true));
    EXPECT_EQ(std::vector<bool>(codeSize.begin() + 2, codeSize.end()), std::vector<bool>(7, true));
}

}  // namespace

namespace {

// Inputs that once made a fuzz target fail: each still loads (or is refused
// with the codec's error), and what loads writes back and reads the same.
TEST(GifCorpus, FuzzFindingsStayFixed)
{
    for (const fs::path& file : CorpusFiles("fuzz-regressions")) {
        SCOPED_TRACE(file.filename().string());
        const Bytes bytes = ReadFile(file);
        TGIFImage image;
        image.OnGIFWarning = [](TPersistent*, TGIFSeverity, const std::string&) {};
        TMemoryStream stream;
        stream.Write(bytes.data(), bytes.size());
        stream.SetPosition(0);
        if (!LoadError(image, stream).empty() || image.Empty())
            continue;
        Bytes saved;
        try {
            saved = SaveImage(image);
        } catch (const GIFException&) {
            continue;  // indices beyond their colour table cannot be written
        }
        TGIFImage reloaded;
        LoadImage(reloaded, saved);
        for (int i = 0, k = 0; i < image.Frames.Count(); ++i) {
            if (image.Frames[i].IsEmpty())
                continue;
            while (k < reloaded.Frames.Count() && reloaded.Frames[k].IsEmpty())
                ++k;
            ASSERT_LT(k, reloaded.Frames.Count());
            EXPECT_TRUE(FramePixels(image.Frames[i]) == FramePixels(reloaded.Frames[k++]));
        }
    }
}

}  // namespace
