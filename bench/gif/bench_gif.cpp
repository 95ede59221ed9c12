// The recording's road (bitmap → AppendFrame with octree + Floyd-Steinberg →
// SaveToStream) against ImageMagick on the same frames; the same road on
// worker threads against one thread; the palette quality with and without
// k-means refinement against ffmpeg's palettegen/paletteuse; the LZW encoder
// against giflib's; and the memory of a long recording. Baselines run in the
// same process run, so the ratios hold on a shared machine.
//
// Usage: bench_gif [--lzw | --palette] [frames-folder]   (default: ../shared/frames beside the repository)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gif_lib.h>
#include <malloc.h>
#include <png.h>
#include <random>
#include <string>
#include <vector>

#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifEncoder.h"
#include "gif/GifParallelEncoder.h"
#include "gif/GifReduction.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::unique_ptr<TBitmap> LoadPng(const std::string& fileName)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, fileName.c_str()))
        return nullptr;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>(static_cast<int>(image.width), static_cast<int>(image.height),
                                            TPixelFormat::pf32bit);
    for (int y = 0; y < bitmap->Height(); ++y) {
        std::uint8_t* line = bitmap->ScanLine(y);
        std::memcpy(line, pixels.data() + static_cast<std::size_t>(y) * image.width * 4, image.width * 4);
        for (int x = 0; x < bitmap->Width(); ++x)
            line[4 * x + 3] = 0;
    }
    return bitmap;
}

double Psnr(double sumSquares, double samples)
{
    if (sumSquares == 0)
        return 99.0;
    const double mse = sumSquares / samples;
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Squared error of an indexed picture against the 32-bit source.
double SquaredError(const TBitmap& source, const std::uint8_t* indices, const std::vector<std::uint8_t>& table,
                    int left, int top, int width, int height)
{
    double sum = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = source.ScanLine(top + y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = src + 4 * (left + x);
            const std::size_t i = indices[static_cast<std::size_t>(y) * width + x];
            const int dr = p[2] - table[3 * i], dg = p[1] - table[3 * i + 1], db = p[0] - table[3 * i + 2];
            sum += dr * dr + dg * dg + db * db;
        }
    }
    return sum;
}

struct MemoryReader {
    const std::vector<std::uint8_t>* Bytes;
    std::size_t Position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(reader->Bytes->size() - reader->Position, static_cast<std::size_t>(count));
    std::memcpy(buffer, reader->Bytes->data() + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

int WriteToMemory(GifFileType* gif, const GifByteType* buffer, int count)
{
    auto* sink = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    sink->insert(sink->end(), buffer, buffer + count);
    return count;
}

// Mean PSNR of every frame of a GIF file against the sources, decoded by giflib.
double GifPsnr(const std::vector<std::uint8_t>& bytes, const std::vector<std::unique_ptr<TBitmap>>& sources, int& frames)
{
    MemoryReader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        std::printf("giflib could not read the file\n");
        frames = 0;
        return 0;
    }
    double total = 0;
    frames = std::min<int>(gif->ImageCount, static_cast<int>(sources.size()));
    for (int i = 0; i < frames; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        std::vector<std::uint8_t> table;
        for (int k = 0; k < map->ColorCount; ++k) {
            table.push_back(map->Colors[k].Red);
            table.push_back(map->Colors[k].Green);
            table.push_back(map->Colors[k].Blue);
        }
        const TBitmap& src = *sources[static_cast<std::size_t>(i)];
        const double sum = SquaredError(src, image.RasterBits, table, image.ImageDesc.Left, image.ImageDesc.Top,
                                        image.ImageDesc.Width, image.ImageDesc.Height);
        total += Psnr(sum, 3.0 * image.ImageDesc.Width * image.ImageDesc.Height);
    }
    DGifCloseFile(gif, &error);
    return frames ? total / frames : 0;
}

// The plain search over every entry: nearest by squared distance, lowest index on a tie.
class FullSearchLookup final : public TColorLookup {
public:
    explicit FullSearchLookup(const TPaletteHandle& palette) : m_palette(*palette)
    {
        m_entryCount = static_cast<int>(m_palette.size());
    }
    int NearestIndex(int& red, int& green, int& blue) override
    {
        int best = 0;
        int bestDistance = 1 << 30;
        for (int i = 0; i < m_entryCount; ++i) {
            const TPaletteEntry& e = m_palette[static_cast<std::size_t>(i)];
            const int d = (red - e.peRed) * (red - e.peRed) + (green - e.peGreen) * (green - e.peGreen) +
                          (blue - e.peBlue) * (blue - e.peBlue);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        const TPaletteEntry& e = m_palette[static_cast<std::size_t>(best)];
        red = e.peRed;
        green = e.peGreen;
        blue = e.peBlue;
        return best;
    }

private:
    TPaletteEntries m_palette;
};

std::unique_ptr<TColorLookup> MakeFullSearchLookup(const TPaletteHandle& palette)
{
    return std::make_unique<FullSearchLookup>(palette);
}

std::vector<std::uint8_t> ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WritePpm(const TBitmap& bitmap, const std::string& name)
{
    std::ofstream out(name, std::ios::binary);
    out << "P6\n" << bitmap.Width() << " " << bitmap.Height() << "\n255\n";
    std::vector<char> row(static_cast<std::size_t>(bitmap.Width()) * 3);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            row[3 * x] = static_cast<char>(p[4 * x + 2]);
            row[3 * x + 1] = static_cast<char>(p[4 * x + 1]);
            row[3 * x + 2] = static_cast<char>(p[4 * x]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

void AddRecordingExtensions(TGIFFrame& frame, int index)
{
    if (index == 0)
        TGIFAppExtNSLoop::Create(frame).LoopCount = 0;
    TGIFGraphicControlExtension::Create(frame).SetDelayTime(3);
}

std::vector<std::uint8_t> SaveWithComment(TGIFImage& image)
{
    TGIFCommentExtension::Create(image.Frames[0]).CommentLines.push_back("Made with Numira components.");
    TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Data();
}

// The recording: every frame reduced and appended, loop, delays and comment, then written.
std::vector<std::uint8_t> Record(const std::vector<std::unique_ptr<TBitmap>>& sources, double& seconds, TGIFImage& image,
                                 int refinement = 0, TDitherKind dither = dkFloydSteinberg)
{
    std::vector<std::unique_ptr<TBitmap>> copies;
    for (const auto& s : sources)
        copies.push_back(s->Clone());
    image.PaletteRefinement = refinement;
    image.DitherKind = dither;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < copies.size(); ++i)
        AddRecordingExtensions(*image.AppendFrame(*copies[i]), static_cast<int>(i));
    const std::vector<std::uint8_t> bytes = SaveWithComment(image);
    seconds = Seconds(start);
    return bytes;
}

// The same recording through the parallel encoder: the copies are handed in
// as the recording hands in its rendered pictures.
std::vector<std::uint8_t> RecordParallel(const std::vector<std::unique_ptr<TBitmap>>& sources, int threads,
                                         double& seconds)
{
    std::vector<std::unique_ptr<TBitmap>> copies;
    for (const auto& s : sources)
        copies.push_back(s->Clone());
    TGIFImage image;
    const auto start = Clock::now();
    TGIFParallelEncoder encoder(image, threads, AddRecordingExtensions);
    for (auto& copy : copies)
        encoder.Append(std::move(copy));
    encoder.Finish();
    const std::vector<std::uint8_t> bytes = SaveWithComment(image);
    seconds = Seconds(start);
    return bytes;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Today's road on the calling thread, the parallel encoder on one worker and
// on every core, in interleaved rounds; the medians count.
void CompareThreads(const std::vector<std::unique_ptr<TBitmap>>& sources, const std::vector<std::uint8_t>& expected)
{
    const int rounds = 3;
    const int cores = TGIFParallelEncoder::DefaultThreads();
    std::vector<double> plain, one, all;
    bool same = true;
    for (int r = 0; r < rounds; ++r) {
        double seconds = 0;
        TGIFImage image;
        same = Record(sources, seconds, image) == expected && same;
        plain.push_back(seconds);
        same = RecordParallel(sources, 1, seconds) == expected && same;
        one.push_back(seconds);
        same = RecordParallel(sources, cores, seconds) == expected && same;
        all.push_back(seconds);
    }
    const double n = static_cast<double>(sources.size());
    const double plainFps = n / Median(plain), oneFps = n / Median(one), allFps = n / Median(all);
    std::printf("encoding on threads (median of %d interleaved rounds): calling thread %.1f frames/s; "
                "1 worker %.1f frames/s; %d workers %.1f frames/s; files identical: %s\n",
                rounds, plainFps, oneFps, cores, allFps, same ? "yes" : "NO");
    std::printf("parallel encoding, %d workers against the calling thread: %.2fx (against 1 worker: %.2fx)\n", cores,
                allFps / plainFps, allFps / oneFps);
}

// ffmpeg's two-pass palette on the PPM copies of the frames, as a process:
// one palette for all frames, or (stats_mode=single with new=1) one per
// frame, as ours. paletteuse dithers with sierra2_4a unless told dither=none.
// Whole frames without transparency, so that every frame's PSNR is measured
// on the full picture. Returns the seconds of the run (0 on failure).
double RunFfmpeg(const fs::path& folder, bool perFrame, bool dither, const std::string& out)
{
    const std::string use = std::string(perFrame ? "paletteuse=new=1" : "paletteuse") + (dither ? "" : (perFrame ? ":dither=none" : "=dither=none"));
    const std::string filter = std::string("split[a][b];[a]palettegen") + (perFrame ? "=stats_mode=single" : "") + "[p];[b][p]" + use;
    const std::string command = "ffmpeg -v error -y -framerate 33 -i '" + (folder / "f%04d.ppm").string() +
                                "' -filter_complex '" + filter + "' -gifflags -offsetting-transdiff -loop 0 '" + out + "'";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        return 0;
    return Seconds(start);
}

// ffmpeg reading the same frames and doing nothing with them: the share of
// its time that is reading its input and starting up.
double RunFfmpegReadOnly(const fs::path& folder)
{
    const std::string command = "ffmpeg -v error -framerate 33 -i '" + (folder / "f%04d.ppm").string() + "' -f null -";
    const auto start = Clock::now();
    return std::system(command.c_str()) == 0 ? Seconds(start) : 0;
}

// Ours, octree or fitted palette, against ffmpeg's palettegen/paletteuse on
// the same frames, each with and without dithering, in interleaved rounds
// (medians count). Ours dithers with Floyd-Steinberg, the recording's own;
// ffmpeg with its default sierra2_4a: error diffusion both. PSNR of every
// file is measured on giflib's decoding of it.
void ComparePalettes(const std::vector<std::unique_ptr<TBitmap>>& sources, const fs::path& temp)
{
    const int rounds = 3;
    const int passes = 16;  // the recording's limit; the passes stop when the palette settles
    struct Road {
        std::string Label;
        std::vector<double> Times;
        std::vector<std::uint8_t> File;
    };
    enum { kOctree, kFitted, kFfmpegOne, kFfmpegEach, kRoads };
    std::vector<Road> roads[2];  // [0]: dithered, [1]: nearest colour
    for (int nearest = 0; nearest < 2; ++nearest) {
        const char* ours = nearest ? "no dithering" : "Floyd-Steinberg";
        const char* theirs = nearest ? "dither=none" : "sierra2_4a";
        roads[nearest] = {{std::string("ours, octree, ") + ours, {}, {}},
                          {std::string("ours, refined palette, ") + ours, {}, {}},
                          {std::string("ffmpeg one palette, ") + theirs, {}, {}},
                          {std::string("ffmpeg a palette per frame, ") + theirs, {}, {}}};
    }
    std::vector<double> readOnly;
    const std::string out = (temp / "ffmpeg.gif").string();
    for (int r = 0; r < rounds; ++r) {
        for (int nearest = 0; nearest < 2; ++nearest) {
            const TDitherKind dither = nearest ? dkNearest : dkFloydSteinberg;
            std::vector<Road>& road = roads[nearest];
            for (int k : {kOctree, kFitted}) {
                double seconds = 0;
                TGIFImage image;
                road[k].File = Record(sources, seconds, image, k == kFitted ? passes : 0, dither);
                road[k].Times.push_back(seconds);
            }
            for (int k : {kFfmpegOne, kFfmpegEach}) {
                const double seconds = RunFfmpeg(temp, k == kFfmpegEach, !nearest, out);
                road[k].File = seconds > 0 ? ReadFile(out) : std::vector<std::uint8_t>{};
                road[k].Times.push_back(seconds);
                fs::remove(out);
            }
        }
        readOnly.push_back(RunFfmpegReadOnly(temp));
    }
    const double n = static_cast<double>(sources.size());
    std::printf("palette quality and time, %zu frames, median of %d interleaved rounds:\n", sources.size(), rounds);
    for (int nearest = 0; nearest < 2; ++nearest) {
        std::vector<double> fps(kRoads), psnr(kRoads);
        for (int k = 0; k < kRoads; ++k) {
            const Road& road = roads[nearest][static_cast<std::size_t>(k)];
            if (road.File.empty()) {
                std::printf("  %s failed; no figures\n", road.Label.c_str());
                continue;
            }
            int frames = 0;
            psnr[static_cast<std::size_t>(k)] = GifPsnr(road.File, sources, frames);
            fps[static_cast<std::size_t>(k)] = n / Median(road.Times);
            std::printf("  %-48s %6.1f frames/s  %6.2f dB  %8zu bytes\n", road.Label.c_str(), fps[static_cast<std::size_t>(k)],
                        psnr[static_cast<std::size_t>(k)], road.File.size());
        }
        for (int k : {kFfmpegOne, kFfmpegEach})
            if (!roads[nearest][static_cast<std::size_t>(k)].File.empty())
                std::printf("  refined palette against %s: speed %.2fx, PSNR %+.2f dB (octree: %.2fx, %+.2f dB)\n",
                            roads[nearest][static_cast<std::size_t>(k)].Label.c_str(), fps[kFitted] / fps[static_cast<std::size_t>(k)],
                            psnr[kFitted] - psnr[static_cast<std::size_t>(k)], fps[kOctree] / fps[static_cast<std::size_t>(k)],
                            psnr[kOctree] - psnr[static_cast<std::size_t>(k)]);
    }
    std::printf("  (ffmpeg only reading the frames takes %.2f s of those runs)\n", Median(readOnly));
}

struct IndexFrame {
    int Width;
    int Height;
    const std::uint8_t* Indices;
};

// Our LZW encoder against giflib's on the same 8-bit index data. The two take
// turns; the best round of each counts, so a burst of load on the shared
// machine hits neither alone.
void CompareLzw(const char* label, const std::vector<IndexFrame>& frames)
{
    const int rounds = 5;
    std::size_t bytesPerRound = 0;
    for (const IndexFrame& f : frames)
        bytesPerRound += static_cast<std::size_t>(f.Width) * f.Height;
    TMemoryStream sink;
    std::vector<std::uint8_t> out;
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    double ourBest = 1e30, giflibBest = 1e30;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        for (const IndexFrame& f : frames) {
            TLZWEncoder encoder;
            sink.Clear();
            encoder.EncodeFrame(sink, 8, f.Width, f.Height, false, f.Indices, 256);
        }
        ourBest = std::min(ourBest, Seconds(start));
        start = Clock::now();
        for (const IndexFrame& f : frames) {
            out.clear();
            int error = 0;
            GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
            EGifPutScreenDesc(gif, f.Width, f.Height, 8, 0, nullptr);
            EGifPutImageDesc(gif, 0, 0, f.Width, f.Height, false, map);
            for (int y = 0; y < f.Height; ++y)
                EGifPutLine(gif, const_cast<std::uint8_t*>(f.Indices) + static_cast<std::size_t>(y) * f.Width, f.Width);
            EGifCloseFile(gif, &error);
        }
        giflibBest = std::min(giflibBest, Seconds(start));
    }
    GifFreeMapObject(map);
    const double ourRate = bytesPerRound / ourBest / 1e6, giflibRate = bytesPerRound / giflibBest / 1e6;
    std::printf("LZW on %s: ours %.1f MB/s; giflib EGifPutLine: %.1f MB/s (best of %d alternating rounds)\n", label,
                ourRate, giflibRate, rounds);
    std::printf("giflib LZW (%s): %.2fx\n", label, ourRate / giflibRate);
}

}  // namespace

// The frames as f0000.ppm... in a new temporary folder, for the tools that
// read files; `inputs` gets their quoted names.
fs::path WritePpmFrames(const std::vector<std::unique_ptr<TBitmap>>& sources, std::string& inputs)
{
    const fs::path temp = fs::temp_directory_path() / ("vortiq-bench-gif-" + std::to_string(::getpid()));
    fs::create_directories(temp);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        char base[32];
        std::snprintf(base, sizeof base, "f%04d.ppm", static_cast<int>(i));
        const std::string name = (temp / base).string();
        WritePpm(*sources[i], name);
        inputs += " '" + name + "'";
    }
    return temp;
}

int main(int argc, char** argv)
{
    // --lzw: only the encoder comparison, for quick runs while tuning;
    // --palette: only the palette comparison with ffmpeg.
    bool lzwOnly = false, paletteOnly = false;
    std::string folder = std::string(VORTIQ_SOURCE_DIR) + "/../shared/frames";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lzw") == 0)
            lzwOnly = true;
        else if (std::strcmp(argv[i], "--palette") == 0)
            paletteOnly = true;
        else
            folder = argv[i];
    }
    std::vector<std::string> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".png")
                files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::printf("bench_gif: no frames in %s; skipped\n", folder.c_str());
        return 0;
    }
    std::vector<std::unique_ptr<TBitmap>> sources;
    for (const auto& f : files)
        if (auto b = LoadPng(f))
            sources.push_back(std::move(b));
    const int n = static_cast<int>(sources.size());
    const int w = sources[0]->Width(), h = sources[0]->Height();
    std::printf("frames: %d of %d x %d from %s\n", n, w, h, folder.c_str());
    if (paletteOnly) {
        std::string inputs;
        const fs::path temp = WritePpmFrames(sources, inputs);
        ComparePalettes(sources, temp);
        fs::remove_all(temp);
        return 0;
    }

    // ---- the recording's road against ImageMagick ------------------------
    TGIFImage image;
    double ourSeconds = 0;
    if (lzwOnly)
        sources.resize(std::min<std::size_t>(sources.size(), 10));
    const std::vector<std::uint8_t> ourFile = Record(sources, ourSeconds, image);
    if (!lzwOnly) {

    std::string inputs;
    const fs::path temp = WritePpmFrames(sources, inputs);
    const std::string imOut = (temp / "magick.gif").string();
    const std::string command = "convert" + inputs + " -dither FloydSteinberg -colors 256 -loop 0 -delay 3 '" + imOut + "'";
    const auto imStart = Clock::now();
    const int status = std::system(command.c_str());
    const double imSeconds = Seconds(imStart);
    const std::vector<std::uint8_t> imFile = ReadFile(imOut);

    const double ourFps = n / ourSeconds;
    std::printf("recording road (octree + Floyd-Steinberg + LZW): %.3f s, %.1f frames/s\n", ourSeconds, ourFps);
    if (status != 0 || imFile.empty()) {
        std::printf("ImageMagick convert failed (status %d); no ratio\n", status);
    } else {
        const double imFps = n / imSeconds;
        std::printf("ImageMagick convert -colors 256 -dither FloydSteinberg: %.3f s, %.1f frames/s\n", imSeconds, imFps);
        std::printf("ImageMagick: %.1fx\n", ourFps / imFps);
    }

    int ourFrames = 0, imFrames = 0;
    const double ourPsnr = GifPsnr(ourFile, sources, ourFrames);
    std::printf("PSNR ours: %.2f dB (mean of %d frames, decoded by giflib)\n", ourPsnr, ourFrames);
    if (!imFile.empty()) {
        const double imPsnr = GifPsnr(imFile, sources, imFrames);
        std::printf("PSNR ImageMagick: %.2f dB (mean of %d frames); ours - ImageMagick: %+.2f dB\n", imPsnr, imFrames,
                    ourPsnr - imPsnr);
    }
    std::printf("file size ours: %zu bytes; ImageMagick: %zu bytes\n", ourFile.size(), imFile.size());

    // ---- palette quality: the refined palette against ffmpeg ---------------
    ComparePalettes(sources, temp);
    fs::remove_all(temp);

    CompareThreads(sources, ourFile);

    // The fast nearest-colour search must give the bytes of the plain search.
    {
        TGIFImage reference;
        const TColorLookupClass saved = GenericMapperClass;
        GenericMapperClass = MakeFullSearchLookup;
        std::vector<std::unique_ptr<TBitmap>> few;
        for (int i = 0; i < std::min(n, 3); ++i)
            few.push_back(sources[static_cast<std::size_t>(i)]->Clone());
        const auto start = Clock::now();
        for (auto& b : few)
            reference.AppendFrame(*b);
        const double fullSeconds = Seconds(start);
        GenericMapperClass = saved;
        bool same = true;
        for (int i = 0; i < reference.Frames.Count(); ++i) {
            TGIFFrame& a = reference.Frames[i];
            TGIFFrame& b = image.Frames[i];
            same = same && std::equal(a.IndexData(), a.IndexData() + a.IndexDataSize(), b.IndexData()) &&
                   a.LocalTable.TableBytes() == b.LocalTable.TableBytes();
        }
        std::printf("indices equal to the plain full-search reduction on %d frames: %s (plain search: %.1f frames/s)\n",
                    reference.Frames.Count(), same ? "yes" : "NO", reference.Frames.Count() / fullSeconds);
    }

    }

    // ---- LZW against giflib --------------------------------------------------
    {
        std::vector<IndexFrame> recorded;
        for (int i = 0; i < image.Frames.Count(); ++i) {
            TGIFFrame& f = image.Frames[i];
            recorded.push_back({f.ImageWidth(), f.ImageHeight(), f.IndexData()});
        }
        CompareLzw("recorded frames", recorded);
        // Noise is the string table's hardest case: nearly one code per pixel
        // and a clear every few thousand pixels.
        std::mt19937 random(1);
        std::vector<std::uint8_t> noise(4 * 512 * 512);
        for (auto& p : noise)
            p = static_cast<std::uint8_t>(random() >> 24);
        std::vector<IndexFrame> noisy;
        for (int i = 0; i < 4; ++i)
            noisy.push_back({512, 512, noise.data() + static_cast<std::size_t>(i) * 512 * 512});
        CompareLzw("noise", noisy);
    }

    // ---- memory of a long recording ----------------------------------------
    if (!lzwOnly) {
        const int frames = 360;
        image.ClearImage();
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        {
            TGIFImage recording;
            std::unique_ptr<TBitmap> work;
            for (int i = 0; i < frames; ++i) {
                work = sources[static_cast<std::size_t>(i % n)]->Clone();
                TGIFFrame* frame = recording.AppendFrame(*work);
                TGIFGraphicControlExtension::Create(*frame).SetDelayTime(3);
            }
            work.reset();
            const std::size_t after = mallinfo2().uordblks;
            const double raw = static_cast<double>(frames) * w * h;
            std::printf("memory of %d frames of %d x %d in one TGIFImage: %.1f MB heap, raw indices %.1f MB: %.2fx raw\n",
                        frames, w, h, (after - before) / 1e6, raw / 1e6, (after - before) / raw);
        }
        // As the parallel recording holds them: no reduced picture, the pixels packed.
        malloc_trim(0);
        const std::size_t packedBefore = mallinfo2().uordblks;
        {
            TGIFImage recording;
            for (int i = 0; i < frames; ++i) {
                std::unique_ptr<TBitmap> work = sources[static_cast<std::size_t>(i % n)]->Clone();
                TGIFFrame* frame = recording.AppendFrame(*work);
                frame->FreeBitmapAndMask();
                frame->PackIndexData();
            }
            const double heap = static_cast<double>(mallinfo2().uordblks - packedBefore);
            const double raw = static_cast<double>(frames) * w * h;
            std::printf("the same frames packed: %.1f MB heap: %.2fx raw\n", heap / 1e6, heap / raw);
        }
    }
    return 0;
}
