/*
 * Tests the vector and matrix helpers: componentwise arithmetic in TNuR precision, cross product,
 * angle, matrix product and transpose. It also checks the exceptions for mismatched dimensions,
 * their texts and their class hierarchy, and how overflow and NaN pass through. A last test checks
 * the floating-point control word that the test main sets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/Exceptions.h"
#include "common/Vectors.h"

namespace {

TEST(Vectors, EmptyVectorsAreValidOperands)
{
    // Empty operands of equal length are accepted: the dot product and norm of nothing are 0.
    EXPECT_EQ(DotProduct(TNuRArray{}, TNuRArray{}), 0);
    EXPECT_EQ(VectorNorm(TNuRArray{}), 0);
    EXPECT_TRUE(VectorSubtract(TNuRArray{}, TNuRArray{}).empty());
    EXPECT_EQ(ZeroVector(3), (TNuRArray{0, 0, 0}));
}

TEST(Vectors, ArithmeticIsComponentwiseInExtendedPrecision)
{
    EXPECT_EQ(VectorAdd(MakeVector3(1, 2, 3), MakeVector3(0.5L, -2, 4)), MakeVector3(1.5L, 0, 7));
    EXPECT_EQ(VectorSubtract(MakeVector2(1, 2), MakeVector2(3, 5)), MakeVector2(-2, -3));
    EXPECT_EQ(VectorScale(MakeVector4(1, -2, 0, 4), 0.25L), MakeVector4(0.25L, -0.5L, 0, 1));
    EXPECT_EQ(DotProduct(MakeVector3(1, 2, 3), MakeVector3(4, 5, 6)), 32);
    EXPECT_EQ(VectorNorm(MakeVector2(3, 4)), 5);
    // 1 + 2⁻⁶³ exists only in the 64-bit significand: a double intermediate would lose it.
    const TNuR tiny = std::ldexp(1.0L, -63);
    // Subtracting 1 gives back tiny only if the sum kept it.
    EXPECT_EQ(VectorAdd(MakeVector2(1, 0), MakeVector2(tiny, 0))[0] - 1, tiny);
    EXPECT_EQ(DotProduct(MakeVector2(1, 1), MakeVector2(1, tiny)), 1 + tiny);
}

TEST(Vectors, InputsAreNeverModified)
{
    const TNuRArray a = MakeVector3(1, 2, 3);
    const TNuRArray b = MakeVector3(4, 5, 6);
    (void)VectorAdd(a, b);
    (void)VectorScale(a, 7);
    (void)CrossProduct(a, b);
    EXPECT_EQ(a, MakeVector3(1, 2, 3));
    EXPECT_EQ(b, MakeVector3(4, 5, 6));
}

TEST(Vectors, DimensionErrorsCarryTheirTexts)
{
    const TNuRArray v3 = MakeVector3(1, 2, 3);
    const TNuRArray v4 = MakeVector4(1, 2, 3, 4);
    const TNuRArray v2 = MakeVector2(1, 2);
    // The unary plus turns each captureless lambda into a plain function pointer, so all four
    // share one type and fit in one initializer list.
    for (auto op : {+[](const TNuRArray& a, const TNuRArray& b) { (void)VectorAdd(a, b); },
                    +[](const TNuRArray& a, const TNuRArray& b) { (void)VectorSubtract(a, b); },
                    +[](const TNuRArray& a, const TNuRArray& b) { (void)DotProduct(a, b); },
                    +[](const TNuRArray& a, const TNuRArray& b) { (void)VectorAngle(a, b); }}) {
        try {
            op(v3, v4);
            ADD_FAILURE() << "no error for vectors of lengths 3 and 4";
        } catch (const EIncompatibleVectorDimensions& e) {
            EXPECT_STREQ(e.what(), "The two vectors must have the same dimension.");
        }
    }
    EXPECT_TRUE(CheckSameDimension(v3, v3));
    // VectorScale has a single vector operand, so there is no dimension to mismatch.
    EXPECT_NO_THROW(VectorScale(v4, 2));

    // Equal dimensions are not enough: (v4, v4) is refused as well as the mixed pairs.
    for (const auto& [a, b] : {std::pair{v2, v3}, std::pair{v3, v4}, std::pair{v4, v4}}) {
        try {
            (void)CrossProduct(a, b);
            ADD_FAILURE() << "cross product outside R3 accepted";
        } catch (const ECrossProductNotInR3& e) {
            EXPECT_STREQ(e.what(), "Vector cross product is only defined in ℝ³.");
        }
    }
}

TEST(Vectors, ExceptionsFormTheirHierarchy)
{
    // Each EXPECT_THROW names a base class. The dimension error is caught as EOMathException and
    // the cross-product error as EOException. A 1×2 times 1×2 product, 1 row against 2 columns, is
    // also caught as EOMathException.
    EXPECT_THROW(VectorAdd(TNuRArray{1}, TNuRArray{}), EOMathException);
    EXPECT_THROW(CrossProduct(TNuRArray{}, TNuRArray{}), EOException);
    EXPECT_THROW(MatrixProduct({{1, 2}}, {{1, 2}}), EOMathException);
}

TEST(Vectors, CrossProductAndAngle)
{
    EXPECT_EQ(CrossProduct(MakeVector3(1, 0, 0), MakeVector3(0, 1, 0)), MakeVector3(0, 0, 1));
    // (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3).
    EXPECT_EQ(CrossProduct(MakeVector3(1, 2, 3), MakeVector3(4, 5, 6)), MakeVector3(-3, 6, -3));
    EXPECT_NEAR(static_cast<double>(VectorAngle(MakeVector2(1, 0), MakeVector2(0, 2))), M_PI / 2, 1e-15);
    EXPECT_NEAR(static_cast<double>(VectorAngle(MakeVector2(1, 0), MakeVector2(-3, 0))), M_PI, 1e-15);
    // A zero vector has no direction; the result is NaN, not an exception.
    EXPECT_TRUE(std::isnan(VectorAngle(MakeVector3(0, 0, 0), MakeVector3(1, 2, 3))));
    EXPECT_EQ(VectorAngle(MakeVector3(2, 0, 0), MakeVector3(2, 0, 0)), 0);
}

TEST(Vectors, MatrixProductAndTranspose)
{
    const TNuRMatrix row = {{1, 2, 3}};
    const TNuRMatrix column = {{4}, {5}, {6}};
    // A row times a column is 1·4 + 2·5 + 3·6 = 32, in a 1×1 matrix; the other order gives the 3×3
    // outer product.
    EXPECT_EQ(MatrixProduct(row, column), (TNuRMatrix{{32}}));
    EXPECT_EQ(MatrixProduct(column, row), (TNuRMatrix{{4, 8, 12}, {5, 10, 15}, {6, 12, 18}}));

    const TNuRMatrix a = {{1, 2, 3}, {4, 5, 6}};
    try {
        (void)MatrixProduct(a, a);
        ADD_FAILURE() << "2x3 times 2x3 accepted";
    } catch (const EIncompatibleMatrixDimensions& e) {
        EXPECT_STREQ(e.what(), "When multiplying two matrices, the second matrix must have as many rows as the "
                               "first matrix has columns.");
    }
    EXPECT_EQ(MatrixTranspose(a), (TNuRMatrix{{1, 4}, {2, 5}, {3, 6}}));
}

TEST(Vectors, OverflowGivesInfinityAndNaNTravelsOn)
{
    const TNuR huge = std::numeric_limits<TNuR>::max();
    EXPECT_TRUE(std::isinf(VectorScale(MakeVector2(huge, 1), 2)[0]));
    // The true norm, √2 times the largest value, is beyond range, so infinity is the expected
    // result.
    EXPECT_TRUE(std::isinf(VectorNorm(MakeVector2(huge, huge))));
    const TNuR nan = std::numeric_limits<TNuR>::quiet_NaN();
    EXPECT_TRUE(std::isnan(DotProduct(MakeVector2(nan, 1), MakeVector2(1, 1))));
}

}  // namespace

#include "common/FloatingPoint.h"

// The test main sets the program's environment: 64-bit precision, round to
// nearest, every exception masked.
TEST(FloatingPoint, ControlWordIsThePrograms)
{
    // Only the bits under 0x0F3F are compared, so the other bits of the control word may hold
    // anything.
    EXPECT_EQ(FloatingPointControlWord() & 0x0F3F, 0x033F);
}
