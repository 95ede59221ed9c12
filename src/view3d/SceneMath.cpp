/*
 * Holds numeric helpers for the 3-D view: the eye position from spherical angles, triangle normals
 * and the rotation used for arrows. It also parses index lists and arc ranges out of set names,
 * converts a real component to a colour and picks a sphere slice count for a pixel tolerance.
 */
#include "view3d/SceneMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/NumberText.h"
#include "common/Vectors.h"

namespace {
constexpr TNuR kDegToRad = 0.017453292519943295769236907684886127L;  // π/180
}

// Polar is measured in degrees from +z and Azimuth from +x in the xy plane: Polar 90 and Azimuth 0
// give (Distance, 0, 0).
TGLVector3f EyeFromAngles(TNuR Distance, TNuR Polar, TNuR Azimuth)
{
    const TNuR theta = Polar * kDegToRad;
    const TNuR phi = Azimuth * kDegToRad;
    return {static_cast<float>(Distance * std::sin(theta) * std::cos(phi)),
            static_cast<float>(Distance * std::sin(theta) * std::sin(phi)),
            static_cast<float>(Distance * std::cos(theta))};
}

std::array<double, 3> TriangleNormal(std::span<const TNuR> P0, std::span<const TNuR> P1, std::span<const TNuR> P2)
{
    // The normal follows the right-hand rule for the order P0, P1, P2, so swapping two corners
    // flips it.
    const TNuRArray n = CrossProduct(VectorSubtract(P1, P0), VectorSubtract(P2, P0));
    const TNuRArray unit = VectorScale(n, 1 / VectorNorm(n));
    return {static_cast<double>(unit[0]), static_cast<double>(unit[1]), static_cast<double>(unit[2])};
}

// The product rotates +z onto the direction of (dx, dy, dz), turning about z × d = (−dy, dx, 0) by
// the angle between them; d = (1, 0, 0) gives a 90° turn taking +z to +x.
TNuRMatrix ArrowRotation(TNuR dx, TNuR dy, TNuR dz)
{
    const TNuR h = std::sqrt(dx * dx + dy * dy);
    // Q maps the rotation axis (−dy, dx, 0)/h onto +x, so conjugating the
    // rotation about x by Q gives the rotation about that axis.
    const TNuRMatrix q{{-dy / h, 0, dx / h}, {dx / h, 0, dy / h}, {0, 1, 0}};
    const TNuR alpha = VectorAngle(MakeVector3(0, 0, 1), MakeVector3(dx, dy, dz));
    const TNuRMatrix r{{1, 0, 0}, {0, std::cos(alpha), -std::sin(alpha)}, {0, std::sin(alpha), std::cos(alpha)}};
    return MatrixProduct(MatrixProduct(q, r), MatrixTranspose(q));
}


// Each piece that does not parse becomes 0, and consecutive separators yield an entry, so "1;;3"
// gives 1, 0, 3; text without a separator gives one value.
std::vector<std::int32_t> SplitIndices(std::string_view text, char separator)
{
    std::vector<std::int32_t> result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // With end at npos, substr takes the rest of the text.
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        std::int32_t value = 0;
        if (!TextToInt32(piece, value))
            value = 0;
        result.push_back(value);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return result;
}

TColor PointColor(TNuR c)
{
    // Non-finite values and magnitudes above 2^62 give colour 0. Otherwise the low 32 bits of the
    // rounded value are kept, so −1 becomes 0xFFFFFFFF.
    if (!std::isfinite(c) || std::fabs(c) > 0x1p62L)
        return 0;
    // Rounded in the current mode, which the program keeps at round-to-nearest-even.
    return static_cast<TColor>(static_cast<std::uint64_t>(std::llrint(c)) & 0xFFFFFFFFu);
}

// Consecutive indices delimit arcs: "0;10;25" with 30 points gives (0, 10) and (10, 15). Indices
// are clamped to 0 … pointCount, a descending pair yields an empty arc, and fewer than two indices
// yield none.
std::vector<TArcRange> ArcRanges(std::string_view setName, std::size_t pointCount)
{
    const std::vector<std::int32_t> indices = SplitIndices(setName, ';');
    std::vector<TArcRange> arcs;
    const auto clampIndex = [pointCount](std::int32_t i) {
        return i < 0 ? std::size_t{0} : std::min(static_cast<std::size_t>(i), pointCount);
    };
    for (std::size_t i = 0; i + 1 < indices.size(); ++i) {
        const std::size_t first = clampIndex(indices[i]);
        const std::size_t end = clampIndex(indices[i + 1]);
        arcs.push_back({first, end > first ? end - first : 0});
    }
    return arcs;
}

// Gives the smallest power of two, from 8 on, whose polygon sags at most the tolerance inside the
// circle: r(1 − cos(π/n)) ≤ t. For r = 100 and t = 1 that needs n ≥ 22.2, so 32. Invalid input, or
// a need beyond 2^20, gives INT_MAX.
int SphereSlicesFor(double radiusPixels, double tolerancePixels)
{
    if (!(radiusPixels > 0) || !std::isfinite(radiusPixels) || !(tolerancePixels > 0))
        return std::numeric_limits<int>::max();
    constexpr int kFewest = 8;
    constexpr int kMost = 1 << 20;
    // A tolerance as large as the radius is met by any polygon, so the fewest slices are used.
    if (tolerancePixels >= radiusPixels)
        return kFewest;
    const double needed = M_PI / std::acos(1 - tolerancePixels / radiusPixels);
    int slices = kFewest;
    while (slices < needed && slices < kMost)
        slices *= 2;
    return slices < needed ? std::numeric_limits<int>::max() : slices;
}
