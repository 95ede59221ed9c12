#pragma once

// A filled point set from literal points, for tests of the point-set files.

#include <vector>

#include "common/NuTypes.h"
#include "common/PointSet.h"

inline TNuSet MakeSet(const std::vector<TNuRArray>& points)
{
    TNuSet set;
    InitPointSet(set);
    SetPointSetCapacity(set, static_cast<int>(points.size()));
    for (const TNuRArray& p : points)
        AppendPoint(set, p);
    FinishPointSet(set);
    return set;
}
