// Decode throughput of our GIF reader against giflib's DGifSlurp, in MB/s of
// output pixels (one byte per index), on the same bytes in the same run: the
// corpus of other encoders and a recording of ../shared/frames made by our
// writer. Rounds alternate between the two; the best round of each counts.
// Files under kSmallPixels output pixels get a line of their own: there the
// per-frame set-up, not the LZW loop, decides the speed.
//
// Usage: bench_gif_decode [frames-folder]   (default: ../shared/frames)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gif_lib.h>
#include <iterator>
#include <png.h>
#include <string>
#include <vector>

#include "gif/GifExtensions.h"
#include "gif/GifModel.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr double kSmallPixels = 2000;

struct Input {
    std::string Name;
    Bytes Data;
    double Pixels = 0;  // output bytes of one decode
};

struct MemoryReader {
    const Bytes* Data;
    std::size_t Position = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    // Clamps the request to the bytes left, so a read never runs past the vector: with 10 bytes
    // left and count 256 it copies 10 and returns 10, and at the end it returns 0.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), reader->Data->size() - reader->Position);
    std::memcpy(buffer, reader->Data->data() + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

double GiflibDecode(const Bytes& data)
{
    MemoryReader reader{&data};
    int error = 0;
    // `reader` lives in this frame and must outlive `gif`, which is closed before returning.
    GifFileType* gif = DGifOpen(&reader, ReadMemory, &error);
    // Any corpus file giflib rejects ends the whole run instead of being skipped.
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        std::fprintf(stderr, "giflib cannot read the input\n");
        std::exit(1);
    }
    double pixels = 0;
    // Counts width times height of each saved image; main requires this to equal our decoder's
    // count, so both must count the same frames.
    for (int i = 0; i < gif->ImageCount; ++i)
        pixels += static_cast<double>(gif->SavedImages[i].ImageDesc.Width) * gif->SavedImages[i].ImageDesc.Height;
    DGifCloseFile(gif, &error);
    return pixels;
}

double OurDecode(const Bytes& data)
{
    // The copy into the stream happens inside each timed call, so it is part of our measured time;
    // giflib reads the vector in place.
    TMemoryStream stream;
    stream.Write(data.data(), data.size());
    stream.SetPosition(0);
    TGIFImage image;
    image.LoadFromStream(stream);
    double pixels = 0;
    // IndexDataSize is one byte per pixel index, which is why the counts can be compared with
    // giflib's width times height.
    for (int i = 0; i < image.Frames.Count(); ++i)
        pixels += image.Frames[i].IndexDataSize();
    return pixels;
}

template <class F>
double SecondsPerDecode(F decode, const Bytes& data, int repeats)
{
    // Times `repeats` calls back to back and returns the mean seconds per call; the decoders'
    // results are discarded.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        decode(data);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, the stream yields nothing and the result is empty.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The recording's road: every frame reduced to 256 colours, a delay block each.
bool RecordFrames(const fs::path& folder, Input& input)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    // Directory order is unspecified, so sorting by path fixes the frame order to the file names.
    std::sort(files.begin(), files.end());
    // Returning false makes main print that the folder is missing and run on the corpus alone.
    if (files.empty())
        return false;
    TGIFImage image;
    for (const fs::path& file : files) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&png, file.c_str()))
            return false;
        // BGRA with row stride 0 gives packed rows of width times 4 bytes, the layout of the
        // 32-bit bitmap's scan lines.
        png.format = PNG_FORMAT_BGRA;
        TBitmap bitmap(static_cast<int>(png.width), static_cast<int>(png.height), TPixelFormat::pf32bit);
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
        if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
            return false;
        for (int y = 0; y < bitmap.Height(); ++y) {
            std::uint8_t* line = bitmap.ScanLine(y);
            // Row y starts at y times width times 4; for a width of 1008 that is y times 4032
            // bytes.
            std::memcpy(line, pixels.data() + static_cast<std::size_t>(y) * png.width * 4, png.width * 4);
            // Sets the fourth (alpha) byte of each pixel to 0, so every frame is handed over with
            // alpha 0 whatever the PNG held.
            for (int x = 0; x < bitmap.Width(); ++x)
                line[4 * x + 3] = 0;
        }
        TGIFFrame* frame = image.AppendFrame(bitmap);
        // Each frame gets its own graphic control block carrying a delay value of 4.
        TGIFGraphicControlExtension::Create(*frame).SetDelayTime(4);
    }
    TMemoryStream stream;
    image.SaveToStream(stream);
    input.Name = "recording of " + std::to_string(files.size()) + " frames";
    // Pixels stays 0 here; main fills it in from our decode before any timing.
    input.Data = stream.Data();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path source = VORTIQ_SOURCE_DIR;
    const fs::path frames = argc > 1 ? fs::path(argv[1]) : source / ".." / "shared" / "frames";
    std::vector<Input> inputs;
    // Only .gif files are used; the sort below gives a fixed output order.
    for (const auto& entry : fs::directory_iterator(source / "tests" / "data" / "gif" / "corpus"))
        if (entry.path().extension() == ".gif")
            inputs.push_back({entry.path().filename().string(), ReadFile(entry.path())});
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.Name < b.Name; });
    Input recording;
    // The recording is appended after the sort, so it is always the last line.
    if (fs::is_directory(frames) && RecordFrames(frames, recording))
        inputs.push_back(recording);
    else
        std::printf("%s is missing: the recording is left out\n", frames.string().c_str());

    std::printf("%-40s %10s %12s %12s %7s\n", "input", "pixels", "ours MB/s", "giflib MB/s", "ratio");
    double oursTotal = 0, giflibTotal = 0, pixelsTotal = 0;
    double oursSmall = 0, giflibSmall = 0, pixelsSmall = 0;
    double lowestRatio = 1e30;
    std::string lowestName;
    for (Input& input : inputs) {
        input.Pixels = OurDecode(input.Data);
        // Exact comparison of doubles works because both are sums of whole numbers far below 2^53.
        if (GiflibDecode(input.Data) != input.Pixels) {
            std::fprintf(stderr, "%s: the two decoders disagree on the pixel count\n", input.Name.c_str());
            return 1;
        }
        // About 0.2 s per timing of each decoder, five alternating rounds.
        const int repeats = std::max(1, static_cast<int>(2e7 / std::max(1.0, input.Pixels)));
        double ours = 1e30, theirs = 1e30;
        // The decoders alternate inside each round, so slow drift hits both; the fastest of the
        // five rounds is kept for each.
        for (int round = 0; round < 5; ++round) {
            ours = std::min(ours, SecondsPerDecode(OurDecode, input.Data, repeats));
            theirs = std::min(theirs, SecondsPerDecode(GiflibDecode, input.Data, repeats));
        }
        const double mb = input.Pixels / 1e6;
        std::printf("%-40s %10.0f %12.1f %12.1f %7.2f\n", input.Name.c_str(), input.Pixels, mb / ours, mb / theirs,
                    theirs / ours);
        // Sums seconds for one decode of each input, not per-repeat time, so large files dominate
        // the totals.
        oursTotal += ours;
        giflibTotal += theirs;
        pixelsTotal += input.Pixels;
        if (input.Pixels < kSmallPixels) {
            oursSmall += ours;
            giflibSmall += theirs;
            pixelsSmall += input.Pixels;
        }
        if (theirs / ours < lowestRatio) {
            lowestRatio = theirs / ours;
            lowestName = input.Name;
        }
    }
    // The small-files line is skipped when no input falls under kSmallPixels.
    if (pixelsSmall > 0)
        std::printf("%-40s %10.0f %12.1f %12.1f %7.2f\n", "under 2000 pixels, one decode each", pixelsSmall,
                    pixelsSmall / 1e6 / oursSmall, pixelsSmall / 1e6 / giflibSmall, giflibSmall / oursSmall);
    std::printf("%-40s %10.0f %12.1f %12.1f %7.2f\n", "all inputs, one decode each", pixelsTotal,
                pixelsTotal / 1e6 / oursTotal, pixelsTotal / 1e6 / giflibTotal, giflibTotal / oursTotal);
    std::printf("lowest ratio of one input: %.2f (%s)\n", lowestRatio, lowestName.c_str());
    std::printf("ratio = giflib time / our time; above 1 means we decode faster\n");
    return 0;
}
