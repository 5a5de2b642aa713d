/*
 * Checks the path helpers and the directory-tree functions: splitting names, resolving one path
 * against a base, making nested folders from either separator, and deleting trees without going
 * through links. Each tree test works in its own xetest::TempDir.
 */
#include "app/core/xe_common.h"
#include "platform/files.h"

#include "../../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

using namespace FrameworkX;

namespace
{

TEST(Paths, NamePieces)
{
    // The last separator of either kind ends the directory part, so the dot in "b.c" is not an
    // extension; only the last dot of the name goes, as "x.tar.gz" shows.
    EXPECT_EQ(FileStem("a\\b.c\\name"), "name");
    EXPECT_EQ(FileStem("data/images/door.png"), "door");
    EXPECT_EQ(FileStem("x.tar.gz"), "x.tar");
    EXPECT_EQ(FileStem("plain"), "plain");
    EXPECT_EQ(DirectoryOf("name.png"), "");
    EXPECT_EQ(DirectoryOf("a/b\\c.png"), "a/b");
    EXPECT_EQ(StripTrailingSlash("a\\b\\"), "a\\b");
    EXPECT_EQ(StripTrailingSlash("a/b"), "a/b");
    // An empty path stays empty; otherwise a backslash is added unless the path already ends in
    // either separator.
    EXPECT_EQ(EnsureTrailingSlash(""), "");
    EXPECT_EQ(EnsureTrailingSlash("a"), "a\\");
    EXPECT_EQ(EnsureTrailingSlash("a/"), "a/");
}

TEST(Paths, ResolveRelativePath)
{
    // Each ".." climbs one folder of the base, so "fonts\\big" with two of them leaves just
    // "x.png"; a path with a drive or a leading slash comes back as given, and an empty base
    // returns the path untouched.
    struct Case
    {
        const char* base;
        const char* path;
        const char* resolved;
    } cases[] = {
        {"fonts\\big", "..\\images\\a.png", "fonts\\images\\a.png"},
        {"data/x", "./y.png", "data/x/y.png"},
        {"fonts\\big", "C:\\z.png", "C:\\z.png"},
        {"fonts\\big", "..\\..\\x.png", "x.png"},
        {"..\\fonts", "..\\..\\x.png", "..\\..\\x.png"}, // climbing past the base
        {"C:\\fonts\\big", "..\\a.png", "C:\\fonts\\a.png"},
        {"fonts/big", "sub\\a.png", "fonts\\big\\sub\\a.png"},
        {"", "a/b.png", "a/b.png"},
        {"data", "/abs/a.png", "/abs/a.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveRelativePath(c.base, c.path), c.resolved) << c.base << " + " << c.path;
}

TEST(DirectoryTree, CreateWithEitherSeparator)
{
    xetest::TempDir tmp;
    // Mixed separators, including a backslash right after the temp path, still give every level of
    // the tree.
    CreateDirectoryTree(tmp.Path() + "\\one/two\\three");
    EXPECT_TRUE(platform::IsDirectory(tmp / "one/two/three"));
    // Already there: nothing to report, nothing breaks.
    CreateDirectoryTree(tmp.Path() + "/one/two");
    EXPECT_TRUE(platform::IsDirectory(tmp / "one/two/three"));
}

TEST(DirectoryTree, DeleteSparesLinkTargets)
{
    namespace fs = std::filesystem;
    xetest::TempDir tmp;
    fs::create_directories(tmp / "outside/keep");
    ASSERT_TRUE(xetest::WriteFileBytes(tmp / "outside/keep/precious.txt", "data"));
    ASSERT_TRUE(xetest::WriteFileBytes(tmp / "outside/single.txt", "data"));

    fs::create_directories(tmp / "tree/sub/deeper");
    ASSERT_TRUE(xetest::WriteFileBytes(tmp / "tree/a.txt", "a"));
    ASSERT_TRUE(xetest::WriteFileBytes(tmp / "tree/sub/deeper/b.txt", "b"));
    // One link to a folder and one to a file, both pointing outside the tree, so the checks after
    // deletion show that the links are removed and not followed.
    fs::create_directory_symlink(tmp / "outside/keep", tmp / "tree/sub/dirlink");
    fs::create_symlink(tmp / "outside/single.txt", tmp / "tree/filelink");

    // FileTimeOf gives seconds on the same scale as std::time, so a file written just now falls
    // within the last hour.
    EXPECT_GT(FileTimeOf(tmp / "tree/a.txt"), int64_t(std::time(nullptr)) - 3600);
    EXPECT_TRUE(DeleteDirectoryTree(tmp.Path() + "\\tree"));
    // symlink_status rather than status, so a link left behind would still count as present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "tree")));
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "outside/keep/precious.txt"), "data");
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "outside/single.txt"), "data");

    // A tree that is itself a link loses the link only.
    fs::create_directory_symlink(tmp / "outside/keep", tmp / "alias");
    EXPECT_TRUE(DeleteDirectoryTree(tmp / "alias"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "alias")));
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "outside/keep/precious.txt"), "data");
}

TEST(DirectoryTree, DeleteRefusesWhatIsNoFolder)
{
    xetest::TempDir tmp;
    ASSERT_TRUE(xetest::WriteFileBytes(tmp / "file.txt", "x"));
    // A missing path and a plain file both give false, and the file is left as it was.
    EXPECT_FALSE(DeleteDirectoryTree(tmp / "missing"));
    EXPECT_FALSE(DeleteDirectoryTree(tmp / "file.txt"));
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "file.txt"), "x");
    EXPECT_EQ(FileTimeOf(tmp / "missing"), 0);
}

} // namespace
