// Any bytes: LoadFromStream either reads an image or raises one of the
// codec's errors; never a crash, a hang or an allocation beyond the bound of
// gif/GifDecoder.h (4096 pixels per byte of input).

#include <cstddef>
#include <cstdint>

#include "common/Exceptions.h"
#include "gif/GifModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMemoryStream stream;
    stream.Write(data, size);
    stream.SetPosition(0);
    TGIFImage image;
    image.OnGIFWarning = [](TPersistent*, TGIFSeverity, const std::string&) {};
    try {
        image.LoadFromStream(stream);
    } catch (const GIFException&) {
    } catch (const EInOutError&) {
    }
    // What was read must be consistent enough to walk and render.
    for (int i = 0; i < image.Frames.Count(); ++i) {
        TGIFFrame& frame = image.Frames[i];
        if (!frame.IsEmpty() && frame.IndexDataSize() != frame.ImageWidth() * frame.ImageHeight())
            __builtin_trap();
        if (!frame.IsEmpty() && frame.ImageWidth() * frame.ImageHeight() <= 1 << 16)
            frame.RenderBitmap();
    }
    return 0;
}
