#include "common/PointSet.h"

void InitPointSet(TNuSet& set)
{
    set.Reals.clear();
    set.Complexes.clear();
    set.Vectors.Clear();
    set.ComplexVectors.clear();
    set.Matrices.clear();
    set.ComplexMatrices.clear();
    set.Strings.clear();
    set.Pixmaps.clear();
    set.Sounds.clear();
}

void SetPointSetCapacity(TNuSet& set, int n)
{
    set.Vectors.ResetEmpty(n > 0 ? static_cast<std::size_t>(n) : 0);
    set.Count = 0;
}

void FinishPointSet(TNuSet& set)
{
    set.Vectors.Truncate(static_cast<std::size_t>(set.Count));
}
