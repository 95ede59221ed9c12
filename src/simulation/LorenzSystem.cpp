#include "simulation/LorenzSystem.h"

#include <array>
#include <cmath>

#include "common/Colors.h"
#include "common/Exceptions.h"
#include "common/PointSet.h"

std::uint32_t Lorenz::SpeedColour(TNuR speed)
{
    TNuR hue = kHueAtRest - (speed * kHueAtRest) / kSpeedForRed;
    if (!(hue > 0))  // also a NaN hue
        hue = 0;
    return RGBToTColor(HSVToRGB(MakeHSV(static_cast<double>(hue), 1, 1)));
}

void ComputeLorenzTrajectory(const TNuRArray& InitialPoint, PNuSet PointSet, bool Coloured, TNuR Sigma, TNuR Rho,
                             TNuR Beta, bool SkipInitial)
{
    using namespace Lorenz;
    TNuSet& set = *PointSet;
    InitPointSet(set);
    SetPointSetCapacity(set, kCapacity);
    if (InitialPoint.size() != 3) {
        FinishPointSet(set);  // no points, not 100 002 empty entries
        throw EIncompatibleVectorDimensions(Messages::kVectorDimensions);
    }

    // The state, derivative and step are plain scalars rather than a new
    // vector per step; every value is formed with exactly the operations and
    // rounding of the vector arithmetic (MakeVector3, VectorScale, VectorAdd,
    // VectorNorm), so the points are bit-identical to it.
    TNuR x = InitialPoint[0];
    TNuR y = InitialPoint[1];
    TNuR z = InitialPoint[2];
    TNuR t = 0;
    while (t < kEndTime) {
        const TNuR a = (y - x) * Sigma;
        const TNuR b = (Rho - z) * x - y;
        const TNuR c = x * y - Beta * z;
        x = x + a * kTimeStep;
        y = y + b * kTimeStep;
        z = z + c * kTimeStep;
        t = t + kTimeStep;

        std::uint32_t colour = kPlainColour;
        if (Coloured) {
            TNuR squares = 0;  // DotProduct(D, D): products and partial sums in index order
            squares += a * a;
            squares += b * b;
            squares += c * c;
            colour = SpeedColour(std::sqrt(squares));
        }
        if (SkipInitial && !(t > kSkipUntil))
            continue;
        const std::array<TNuR, 4> point = {x, y, z, static_cast<TNuR>(colour)};
        AppendPoint(set, point);
    }
    FinishPointSet(set);
}
