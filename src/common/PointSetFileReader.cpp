#include "common/PointSetFileReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/PointSet.h"

static_assert(std::endian::native == std::endian::little, "the file's integers and reals are little-endian");

namespace {

constexpr char kMagic[8] = {'P', 'O', 'I', 'N', 'T', 'S', 'E', 'T'};
constexpr std::size_t kHeaderSize = 20;
constexpr TNuR kWhite = 0xFFFFFF;  // the colour of an uncoloured trajectory

std::int32_t Int32At(const std::uint8_t* bytes)
{
    std::int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

TNuR RealFrom(const std::uint8_t* bytes, int realSize)
{
    switch (realSize) {
    case 4: {
        float f;
        std::memcpy(&f, bytes, 4);
        return f;
    }
    case 8: {
        double d;
        std::memcpy(&d, bytes, 8);
        return d;
    }
    default: {
        TNuR x = 0;  // the six bytes beyond the 80 bits stay zero
        std::memcpy(&x, bytes, 10);
        return x;
    }
    }
}

}  // namespace

TPointSetFileContents ReadPointSetFile(TByteSource& source)
{
    const std::string& name = source.Name();
    TByteReader in(source);
    std::array<std::uint8_t, kHeaderSize> header{};
    const std::size_t got = in.ReadUpTo(header.data(), header.size());
    if (got < sizeof kMagic || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        FailDataFile(name, "not a Vortiq point-set file (it does not start with \"POINTSET\")");
    if (got == sizeof kMagic)
        FailDataFile(name, "the file holds no points");
    if (got < kHeaderSize)
        FailDataFile(name, "truncated: the header ends after " + std::to_string(got) + " of its " +
                               std::to_string(kHeaderSize) + " bytes");

    const std::int64_t count = Int32At(&header[8]);
    const std::int64_t components = Int32At(&header[12]);
    const std::int64_t realSize = Int32At(&header[16]);
    if (realSize != 4 && realSize != 8 && realSize != 10)
        FailDataFile(name, "real size " + std::to_string(realSize) + " is not 4, 8 or 10 bytes");
    if (components < 3)
        FailDataFile(name, "component count " + std::to_string(components) + " is below 3 (x, y and z are needed)");
    if (count < 0)
        FailDataFile(name, "the point count " + std::to_string(count) + " is negative");
    if (count == 0)
        FailDataFile(name, "the file holds no points");

    // Below 2³¹ · 10, and the size below 2⁶⁴: neither product below overflows.
    const std::uint64_t pointBytes = static_cast<std::uint64_t>(components * realSize);
    const std::uint64_t bodyBytes = source.Size() > kHeaderSize ? source.Size() - kHeaderSize : 0;
    const std::uint64_t held = bodyBytes / pointBytes;
    if (static_cast<std::uint64_t>(count) > held)
        FailDataFile(name, "truncated: the header announces " + std::to_string(count) + " points but the file holds " +
                               std::to_string(held));
    const std::uint64_t extra = bodyBytes - static_cast<std::uint64_t>(count) * pointBytes;
    if (extra != 0)
        FailDataFile(name, "damaged: " + std::to_string(extra) + " bytes follow the " + std::to_string(count) +
                               " points the header announces");
    if (count > kMaxPointsOpened)
        FailDataFile(name, "the file holds " + std::to_string(count) + " points; at most " +
                               std::to_string(kMaxPointsOpened) + " are opened");

    TPointSetFileContents result;
    result.Components = static_cast<int>(components);
    result.RealSize = static_cast<int>(realSize);
    TNuSet& set = result.Set;
    InitPointSet(set);
    SetPointSetCapacity(set, static_cast<int>(count));
    const int kept = static_cast<int>(std::min<std::int64_t>(components, 4));
    const std::uint64_t skipped = static_cast<std::uint64_t>(components - kept) * static_cast<std::uint64_t>(realSize);
    std::array<std::uint8_t, 40> bytes{};
    std::array<TNuR, 4> point = {0, 0, 0, kWhite};
    for (std::int64_t i = 0; i < count; ++i) {
        // The file may shrink while it is read.
        if (!in.ReadExact(bytes.data(), static_cast<std::size_t>(kept * realSize)) || !in.Skip(skipped))
            FailDataFile(name, "truncated: the header announces " + std::to_string(count) +
                                   " points but the file holds " + std::to_string(i));
        for (int c = 0; c < kept; ++c)
            point[c] = RealFrom(&bytes[static_cast<std::size_t>(c * realSize)], static_cast<int>(realSize));
        AppendPoint(set, point);
    }
    FinishPointSet(set);
    return result;
}

TPointSetFileContents LoadPointSetFile(const std::string& FileName)
{
    TInputFile file(FileName);
    return ReadPointSetFile(file);
}
