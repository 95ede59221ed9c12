#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "common/FileWriter.h"

namespace {

namespace fs = std::filesystem;

std::size_t EntryCount(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ReplacingFile, CommitReplacesTheFileALinkNamesKeepingItsPermissions)
{
    TempDir dir;
    const std::string target = dir.File("data.bin");
    const std::string link = dir.File("link.bin");
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, link);

    {
        TReplacingFile file(link);
        // Larger than the buffer, so part of it reaches the temporary file early.
        const std::string bytes(200000, 'x');
        file.Write(bytes.data(), bytes.size());
        EXPECT_EQ(file.Position(), 200000);
        EXPECT_EQ(ReadWholeFile(target), "old");  // nothing in place before the commit
        file.Commit();
        EXPECT_TRUE(file.TemporaryName().empty());
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(target), std::string(200000, 'x'));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
}

TEST(ReplacingFile, WithoutCommitTheTargetStaysAndNoTemporaryFileRemains)
{
    TempDir dir;
    const std::string target = dir.File("data.bin");
    std::ofstream(target) << "old";
    {
        TReplacingFile file(target);
        file.Write("new", 3);
        file.Flush();
        EXPECT_TRUE(fs::exists(file.TemporaryName()));
    }
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(EntryCount(dir.Path()), 1u);

    // A new file does not appear either.
    { TReplacingFile file(dir.File("new.bin")); }
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

}  // namespace
