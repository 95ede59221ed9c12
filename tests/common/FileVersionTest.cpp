#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "common/FileVersion.h"

// This test executable carries a version of its own, as the program does.
VORTIQ_VERSION_STAMP(3, 14, 159, 2653);

namespace {

TEST(FileVersion, ReadsTheStampFromTheFileItself)
{
    EXPECT_EQ(GetFileVersion("/proc/self/exe"), (TFileVersion{3, 14, 159, 2653}));
    EXPECT_EQ(FileVersionText("/proc/self/exe"), "3.14.159.2653");
}

TEST(FileVersion, FilesWithoutAStampGiveZeros)
{
    TempDir dir;
    std::ofstream(dir.File("text.txt")) << "not an executable";
    std::ofstream(dir.File("short.elf")) << "\x7f" "ELF\x02\x01";
    for (const std::string& name : {dir.File("text.txt"), dir.File("short.elf"), dir.File("missing"),
                                    std::string("/bin/sh"), std::string()})
        EXPECT_EQ(FileVersionText(name), "0.0.0.0") << name;
}

}  // namespace
