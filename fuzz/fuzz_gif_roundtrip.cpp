// Load, save, load again: whatever our reader accepts and our writer writes
// must read back into the same frames, tables and indices.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/Exceptions.h"
#include "gif/GifModel.h"

namespace {

bool Load(TGIFImage& image, const std::uint8_t* data, std::size_t size)
{
    TMemoryStream stream;
    stream.Write(data, size);
    stream.SetPosition(0);
    image.OnGIFWarning = [](TPersistent*, TGIFSeverity, const std::string&) {};
    try {
        image.LoadFromStream(stream);
    } catch (const GIFException&) {
        return false;
    } catch (const EInOutError&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TGIFImage first;
    if (!Load(first, data, size) || first.Empty())
        return 0;
    // Writing is far slower than reading under the sanitizers; images larger
    // than 2^22 pixels (which a 1 KB input may claim) are left to the loading
    // target so that every input here stays within the one-second limit.
    std::int64_t pixels = 0;
    for (int i = 0; i < first.Frames.Count(); ++i)
        pixels += first.Frames[i].IndexDataSize();
    if (pixels > (1 << 22))
        return 0;
    TMemoryStream saved;
    try {
        first.SaveToStream(saved);
    } catch (const GIFException&) {
        return 0;  // e.g. an index beyond its colour table cannot be written
    }
    TGIFImage second;
    if (!Load(second, saved.Data().data(), saved.Data().size()))
        __builtin_trap();
    // Frames with pixels keep their place; frames of extensions only may
    // merge with the next frame's extensions, as the format cannot tell them apart.
    std::vector<TGIFFrame*> a, b;
    for (int i = 0; i < first.Frames.Count(); ++i)
        if (!first.Frames[i].IsEmpty())
            a.push_back(&first.Frames[i]);
    for (int i = 0; i < second.Frames.Count(); ++i)
        if (!second.Frames[i].IsEmpty())
            b.push_back(&second.Frames[i]);
    if (a.size() != b.size())
        __builtin_trap();
    for (std::size_t i = 0; i < a.size(); ++i) {
        TGIFFrame& x = *a[i];
        TGIFFrame& y = *b[i];
        if (x.ImageLeft() != y.ImageLeft() || x.ImageTop() != y.ImageTop() || x.ImageWidth() != y.ImageWidth() ||
            x.ImageHeight() != y.ImageHeight() || x.Interlaced() != y.Interlaced() ||
            x.LocalTable.TableBytes() != y.LocalTable.TableBytes() ||
            std::vector<std::uint8_t>(x.IndexData(), x.IndexData() + x.IndexDataSize()) !=
                std::vector<std::uint8_t>(y.IndexData(), y.IndexData() + y.IndexDataSize()))
            __builtin_trap();
    }
    if (first.LogicalScreen.GlobalTable.TableBytes() != second.LogicalScreen.GlobalTable.TableBytes())
        __builtin_trap();
    return 0;
}
