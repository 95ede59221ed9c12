// Any bytes: ReadCsvPointSets either reads points or raises EInOutError; never
// a crash, a hang or memory beyond a bound of the input's size (a point takes
// at least 6 bytes of input).

#include <cstddef>
#include <cstdint>

#include "common/CsvPointSetReader.h"
#include "common/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMemoryBytes source({data, size}, "fuzz.csv");
    try {
        const TCsvPointSets read = ReadCsvPointSets(source, [](TNuR speed) { return speed > 0 ? 0xFFu : 0u; });
        if (read.Trajectories.empty() || read.PointCount() <= 0 || static_cast<std::size_t>(read.PointCount()) > size / 6)
            __builtin_trap();
        std::int64_t previous = -1;
        for (const TCsvTrajectory& trajectory : read.Trajectories) {
            if (trajectory.Number <= previous || trajectory.Points.Vectors.empty())
                __builtin_trap();
            previous = trajectory.Number;
            for (std::span<const TNuR> point : trajectory.Points.Vectors)
                if (point.size() != 4)
                    __builtin_trap();
        }
    } catch (const EInOutError&) {
    }
    return 0;
}
