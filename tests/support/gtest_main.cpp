#include <gtest/gtest.h>

#include "common/FloatingPoint.h"

int main(int argc, char** argv)
{
    // Tests run in the same floating-point environment as the program.
    SetFloatingPointEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
