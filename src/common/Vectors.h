#pragma once

#include "common/NuTypes.h"

// Vector and matrix operations in extended precision. Every dimension check
// runs before any result is produced.

TNuRArray MakeVector2(TNuR a, TNuR b);
TNuRArray MakeVector3(TNuR x, TNuR y, TNuR z);
TNuRArray MakeVector4(TNuR a, TNuR b, TNuR c, TNuR d);
TNuRArray ZeroVector(int n);

bool SameDimension(std::span<const TNuR> a, std::span<const TNuR> b);
// Raises EIncompatibleVectorDimensions when the lengths differ.
bool CheckSameDimension(std::span<const TNuR> a, std::span<const TNuR> b);

TNuRArray VectorAdd(std::span<const TNuR> a, std::span<const TNuR> b);
TNuRArray VectorSubtract(std::span<const TNuR> a, std::span<const TNuR> b);
TNuRArray VectorScale(std::span<const TNuR> v, TNuR k);
TNuR DotProduct(std::span<const TNuR> a, std::span<const TNuR> b);
TNuR VectorNorm(std::span<const TNuR> v);
// Radians; NaN for a zero vector or a quotient that rounding pushes beyond ±1.
TNuR VectorAngle(std::span<const TNuR> a, std::span<const TNuR> b);
TNuRArray CrossProduct(std::span<const TNuR> a, std::span<const TNuR> b);

TNuRMatrix MatrixProduct(const TNuRMatrix& a, const TNuRMatrix& b);
TNuRMatrix MatrixTranspose(const TNuRMatrix& a);
