#include "main/TrajectoryBounds.h"

#include <cmath>
#include <cstddef>

#include "simulation/LorenzSystem.h"

std::optional<TNuR> TimeLeavingBounds(const TNuSet& points, int stepCount, TNuR timeStep)
{
    const std::size_t count = points.Vectors.size();
    // With the run-in left out, the first point kept is not the start.
    const std::size_t firstStep = static_cast<std::size_t>(stepCount) + 1 > count
                                      ? static_cast<std::size_t>(stepCount) + 1 - count
                                      : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto point = points.Vectors[i];
        for (std::size_t axis = 0; axis < 3 && axis < point.size(); ++axis)
            if (!std::isfinite(point[axis]))
                return static_cast<TNuR>(firstStep + i) * timeStep;
    }
    return std::nullopt;
}

QString TrajectoryBoundsText(const TNuSet& points)
{
    const int stepCount = static_cast<int>(std::lround(Lorenz::kEndTime / Lorenz::kTimeStep));
    const std::optional<TNuR> time = TimeLeavingBounds(points, stepCount, Lorenz::kTimeStep);
    if (!time)
        return {};
    return QStringLiteral("The trajectory leaves every bound at t = %1").arg(static_cast<double>(*time), 0, 'g', 6);
}
