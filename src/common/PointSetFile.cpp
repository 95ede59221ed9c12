#include "common/PointSetFile.h"

#include "common/Exceptions.h"

namespace {

void WriteReal(TFileWriter& file, TNuR x, std::uint8_t realSize)
{
    switch (realSize) {
    case 4: {
        const float f = static_cast<float>(x);
        file.Write(&f, 4);
        break;
    }
    case 8: {
        const double d = static_cast<double>(x);
        file.Write(&d, 8);
        break;
    }
    case 10:
        file.Write(&x, 10);  // the 80-bit value as it is held
        break;
    }
}

void WriteInt32(TFileWriter& file, std::int32_t value)
{
    file.Write(&value, sizeof value);  // x86-64 is little-endian
}

}  // namespace

void WritePointSet(const TNuSet& Set, TFileWriter& file, std::uint8_t RealSize)
{
    file.Write("POINTSET", 8);
    const TNuVectorList& points = Set.Vectors;
    if (!points.empty()) {
        const std::size_t dimension = points.front().size();
        WriteInt32(file, static_cast<std::int32_t>(points.size()));
        WriteInt32(file, static_cast<std::int32_t>(dimension));
        WriteInt32(file, RealSize);
        if (RealSize == 4 || RealSize == 8 || RealSize == 10) {
            for (std::span<const TNuR> point : points) {
                if (point.size() != dimension) {
                    // The file keeps the header and the points before this one.
                    file.Flush();
                    throw EIncompatibleVectorDimensions(Messages::kPositionVectorDimensions);
                }
                for (TNuR component : point)
                    WriteReal(file, component, RealSize);
            }
        }
    }
}

void SavePointSetFile(const TNuSet& Set, const std::string& FileName, std::uint8_t RealSize)
{
    TFileWriter file(FileName);
    WritePointSet(Set, file, RealSize);
    file.Close();
}
