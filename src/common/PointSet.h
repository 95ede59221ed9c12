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
// grows the list, so no point is ever dropped.
void AppendPoint(TNuSet& set, std::span<const TNuR> v);
// Cuts Vectors down to its first Count entries.
void FinishPointSet(TNuSet& set);
