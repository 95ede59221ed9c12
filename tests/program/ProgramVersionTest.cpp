#include <gtest/gtest.h>

#include "common/FileVersion.h"

// The built program carries the project's version in the file itself.
TEST(ProgramVersion, TheExecutableCarriesTheProjectVersion)
{
    EXPECT_EQ(FileVersionText(VORTIQ_EXECUTABLE), VORTIQ_PROJECT_VERSION);
    EXPECT_NE(FileVersionText(VORTIQ_EXECUTABLE), "0.0.0.0");
}
