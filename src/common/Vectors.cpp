#include "common/Vectors.h"

#include <cmath>

#include "common/Exceptions.h"

TNuRArray MakeVector2(TNuR a, TNuR b) { return {a, b}; }
TNuRArray MakeVector3(TNuR x, TNuR y, TNuR z) { return {x, y, z}; }
TNuRArray MakeVector4(TNuR a, TNuR b, TNuR c, TNuR d) { return {a, b, c, d}; }
TNuRArray ZeroVector(int n) { return TNuRArray(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0L); }

bool SameDimension(std::span<const TNuR> a, std::span<const TNuR> b) { return a.size() == b.size(); }

bool CheckSameDimension(std::span<const TNuR> a, std::span<const TNuR> b)
{
    if (!SameDimension(a, b))
        throw EIncompatibleVectorDimensions(Messages::kVectorDimensions);
    return true;
}

TNuRArray VectorAdd(std::span<const TNuR> a, std::span<const TNuR> b)
{
    CheckSameDimension(a, b);
    TNuRArray r(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        r[i] = a[i] + b[i];
    return r;
}

TNuRArray VectorSubtract(std::span<const TNuR> a, std::span<const TNuR> b)
{
    CheckSameDimension(a, b);
    TNuRArray r(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        r[i] = a[i] - b[i];
    return r;
}

TNuRArray VectorScale(std::span<const TNuR> v, TNuR k)
{
    TNuRArray r(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        r[i] = v[i] * k;
    return r;
}

TNuR DotProduct(std::span<const TNuR> a, std::span<const TNuR> b)
{
    CheckSameDimension(a, b);
    TNuR sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

TNuR VectorNorm(std::span<const TNuR> v) { return std::sqrt(DotProduct(v, v)); }

TNuR VectorAngle(std::span<const TNuR> a, std::span<const TNuR> b)
{
    const TNuR dot = DotProduct(a, b);
    const TNuR c = dot / (VectorNorm(a) * VectorNorm(b));
    // arccos c = atan2(√((1 + c)(1 − c)), c): a quotient just beyond ±1 gives NaN, not an error.
    return std::atan2(std::sqrt((1 + c) * (1 - c)), c);
}

TNuRArray CrossProduct(std::span<const TNuR> a, std::span<const TNuR> b)
{
    if (a.size() != 3 || b.size() != 3)
        throw ECrossProductNotInR3(Messages::kCrossProduct);
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

TNuRMatrix MatrixProduct(const TNuRMatrix& a, const TNuRMatrix& b)
{
    const std::size_t rows = a.size();
    const std::size_t inner = a.empty() ? 0 : a[0].size();
    const std::size_t columns = b.empty() ? 0 : b[0].size();
    if (b.size() != inner)
        throw EIncompatibleMatrixDimensions(Messages::kMatrixDimensions);
    TNuRMatrix c(rows, TNuRArray(columns));
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < columns; ++j) {
            TNuR sum = 0;
            for (std::size_t l = 0; l < inner; ++l)
                sum += a[i].at(l) * b[l].at(j);
            c[i][j] = sum;
        }
    return c;
}

TNuRMatrix MatrixTranspose(const TNuRMatrix& a)
{
    const std::size_t rows = a.size();
    const std::size_t columns = a.empty() ? 0 : a[0].size();
    TNuRMatrix t(columns, TNuRArray(rows));
    for (std::size_t i = 0; i < columns; ++i)
        for (std::size_t j = 0; j < rows; ++j)
            t[i][j] = a[j].at(i);
    return t;
}
