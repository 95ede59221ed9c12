// Any bytes: ReadPointSetFile either reads a point set or raises EInOutError;
// never a crash, a hang or an allocation beyond what the input holds (a point
// takes at least 12 bytes of input and 68 bytes of memory).

#include <cstddef>
#include <cstdint>

#include "common/Exceptions.h"
#include "common/PointSetFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMemoryBytes source({data, size}, "fuzz.nrd");
    try {
        const TPointSetFileContents read = ReadPointSetFile(source);
        const TNuVectorList& points = read.Set.Vectors;
        if (points.empty() || points.size() != static_cast<std::size_t>(read.Set.Count) || read.Components < 3 ||
            20 + points.size() * static_cast<std::size_t>(read.Components * read.RealSize) != size)
            __builtin_trap();
        for (std::span<const TNuR> point : points)
            if (point.size() != 4)
                __builtin_trap();
    } catch (const EInOutError&) {
    }
    return 0;
}
