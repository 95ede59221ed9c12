#pragma once

#include "common/NuTypes.h"

// The fill protocol of a point set: InitPointSet, SetPointSetCapacity(n), at
// most n AppendPoint calls, FinishPointSet. Readers use Vectors only after
// FinishPointSet.

// Empties all nine lists; Name and Count stay as they are.
void InitPointSet(TNuSet& set);
// Makes Vectors n empty entries long and sets Count to 0.
void SetPointSetCapacity(TNuSet& set, int n);
// Stores v at index Count and increases Count. Appending beyond the capacity
// grows the list, so no point is ever dropped. Inline: integrators call it
// once per step, and the call was a sixth of an RK4 run.
inline void AppendPoint(TNuSet& set, std::span<const TNuR> v)
{
    set.Vectors.StoreNext(static_cast<std::size_t>(set.Count), v);
    ++set.Count;
}
// Cuts Vectors down to its first Count entries.
void FinishPointSet(TNuSet& set);
