/*
 * Tests the platform file helpers: separator and case handling in paths, folder listing, making
 * and removing folders and trees, atomic writes and their leftover temporaries, reads, renames and
 * the current folder. Most tests build files in a xetest::TempDir and then call the helpers with
 * backslashes or a different letter case, so each check also covers path resolution. Tests that
 * need their own mount namespace fork a child, which ends with _exit and reports 77 when it cannot
 * mount; the parent then skips. The killed-writer test runs an XE_TEST_CHILD through ChildProcess
 * and passes its folder in an environment variable.
 */
#include "platform/files.h"

#include "../support/xe_child_process.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Keeps the order ListDirectory returned, so comparing with an expected vector also checks the
// order; the expected lists put "B.TXT" before "a.txt", which is byte order, not case-blind order.
std::vector<std::string> Names(const std::vector<platform::DirEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

// Restores the current folder when a test changed it.
struct ScopedCwd
{
    // Captured when the object is built, before the test changes folder; the destructor still runs
    // when an ASSERT returns early, so later tests start in the original folder.
    std::string old = platform::CurrentDirectory();
    ~ScopedCwd() { platform::SetCurrentDirectory(old); }
};

// Every backslash becomes a slash and nothing else changes: "\\\\x\\\\" is two backslashes, x, two
// backslashes, which gives "//x//" with the doubled separators kept, and case and ".." stay as
// given.
TEST(Files, NormalizePathOnlySwapsBackslashes)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"a\\b\\c.txt", "a/b/c.txt"},
        {"\\\\x\\\\", "//x//"},
        {"Mixed/Sep\\Name.PNG", "Mixed/Sep/Name.PNG"},
        {"..\\up", "../up"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::NormalizePath(c.in), c.out) << c.in;
}

// Depth goes up for each name and down for each "..": "a/../../x" goes 1, 0, -1, so it climbs;
// "a/./../b/.." goes 1, 1, 0, 1, 0, so it does not. "..." and "..b" are plain names, and a leading
// slash adds no level.
TEST(Files, ClimbsAboveStartCountsDotDotAgainstTheFolders)
{
    struct Case
    {
        const char* path;
        bool climbs;
    };
    const Case cases[] = {
        {"", false},         {"a/b.png", false},     {"a/../b.png", false},
        {"./a//b", false},   {"..", true},           {"../x", true},
        {"a/../../x", true}, {"a\\..\\..\\x", true}, {"a/./../b/..", false},
        {"...", false},      {"a/..b", false},       {"/a/../..", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ClimbsAboveStart(c.path), c.climbs) << c.path;
}

TEST(Files, ResolveExistingPathFallsBackToCaseInsensitiveMatch)
{
    xetest::TempDir tmp;
    const std::string root = tmp.Path();
    fs::create_directories(root + "/Data/Sub");
    xetest::WriteFileBytes(root + "/Data/Sub/File.TXT", "x");
    // Two names differing only in case: the smallest in byte order wins.
    fs::create_directories(root + "/twin/ABC");
    fs::create_directories(root + "/twin/abc");

    // Each level is matched on its own: in "/data/../DATA/./sub" both "data" and "DATA" become
    // "Data", while "." and ".." are kept as they are rather than collapsed.
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {root + "/Data/Sub/File.TXT", root + "/Data/Sub/File.TXT"},
        {root + "\\data\\SUB\\file.txt", root + "/Data/Sub/File.TXT"},
        {root + "/DATA/sub/", root + "/Data/Sub/"},
        // Leading levels found, the rest kept as given (a file about to be made).
        {root + "/data/sub/New.txt", root + "/Data/Sub/New.txt"},
        {root + "/missing/file.txt", root + "/missing/file.txt"},
        {root + "/data/../DATA/./sub", root + "/Data/../Data/./Sub"},
        {root + "/twin/Abc", root + "/twin/ABC"},
        // A file cannot be a folder on the way.
        {root + "/data/sub/file.txt/x", root + "/Data/Sub/File.TXT/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ResolveExistingPath(c.in), c.out) << c.in;

    // A relative path resolves against the current folder and comes back relative, and the query
    // helpers resolve case the same way.
    ScopedCwd cwd;
    ASSERT_TRUE(platform::SetCurrentDirectory(root + "/DATA"));
    EXPECT_EQ(platform::ResolveExistingPath("sub\\FILE.txt"), "Sub/File.TXT");
    EXPECT_TRUE(platform::FileExists("SUB/file.TXT"));
    EXPECT_EQ(platform::FileSize("sub/file.txt"), 1);
    EXPECT_TRUE(platform::IsDirectory("sub"));
    EXPECT_FALSE(platform::IsDirectory("sub/file.txt"));
    EXPECT_FALSE(platform::FileExists("sub/nothing.txt"));
}

TEST(Files, ListDirectoryMatchesPatternsWithoutCase)
{
    xetest::TempDir tmp;
    for (const char* f : {"a.txt", "B.TXT", "c.dat", "noext"})
        xetest::WriteFileBytes(tmp / f, "x");
    fs::create_directory(tmp / "sub");
    fs::create_directory_symlink("sub", tmp / "link");

    const struct
    {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*", {"B.TXT", "a.txt", "c.dat", "link", "noext", "sub"}},
        {"*.*", {"B.TXT", "a.txt", "c.dat", "link", "noext", "sub"}},
        {"", {"B.TXT", "a.txt", "c.dat", "link", "noext", "sub"}},
        {"*.txt", {"B.TXT", "a.txt"}},
        {"?.DAT", {"c.dat"}},
        {"*o*", {"noext"}},
        {"*T", {"B.TXT", "a.txt", "c.dat", "noext"}},
        {"s?b", {"sub"}},
        {"??", {}},
        {"x*", {}},
    };
    std::vector<platform::DirEntry> entries;
    for (const auto& c : cases)
    {
        // The same vector is reused for every call, so each call must replace its contents rather
        // than append to them.
        ASSERT_TRUE(platform::ListDirectory(tmp.Path(), c.pattern, entries)) << c.pattern;
        EXPECT_EQ(Names(entries), c.names) << c.pattern;
    }

    ASSERT_TRUE(platform::ListDirectory(tmp.Path() + "\\", "*", entries));
    for (const auto& e : entries)
    {
        // The link to a folder reports isLink and not isDirectory, so the entry describes the link
        // itself and does not follow it.
        EXPECT_EQ(e.isDirectory, e.name == "sub") << e.name;
        EXPECT_EQ(e.isLink, e.name == "link") << e.name;
    }
    // A failed listing leaves the vector empty rather than holding the previous results.
    EXPECT_FALSE(platform::ListDirectory(tmp / "missing", "*", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(platform::ListDirectory(tmp / "a.txt", "*", entries));
}

TEST(Files, MakeAndRemoveSingleEntries)
{
    xetest::TempDir tmp;
    // Backslashes and a trailing separator are accepted, and each missing level is created.
    ASSERT_TRUE(platform::MakeDirectories(tmp.Path() + "\\a\\b\\c\\"));
    EXPECT_TRUE(platform::IsDirectory(tmp / "a/b/c"));
    // The existing levels "A/B/c" resolve to a/b/c without regard to case, so only "d" is created,
    // inside the existing folder.
    EXPECT_TRUE(platform::MakeDirectories(tmp / "A/B/c/d"));
    EXPECT_TRUE(platform::IsDirectory(tmp / "a/b/c/d"));
    // Making a folder that already exists counts as success; MakeDirectory creates one level only,
    // so a missing parent fails.
    EXPECT_TRUE(platform::MakeDirectory(tmp / "a"));
    EXPECT_TRUE(platform::MakeDirectory(tmp / "a/new"));
    EXPECT_FALSE(platform::MakeDirectory(tmp / "nothere/x"));

    xetest::WriteFileBytes(tmp / "file", "data");
    EXPECT_FALSE(platform::MakeDirectory(tmp / "file"));
    EXPECT_FALSE(platform::MakeDirectories(tmp / "file/sub"));

    // RemoveDirectory refuses a folder that is not empty, and RemoveFile refuses a folder.
    EXPECT_FALSE(platform::RemoveDirectory(tmp / "a")); // not empty
    EXPECT_FALSE(platform::RemoveFile(tmp / "a/new"));  // a folder
    EXPECT_TRUE(platform::RemoveDirectory(tmp / "A/NEW"));
    EXPECT_FALSE(platform::FileExists(tmp / "a/new"));

    // Removing a link leaves its target.
    fs::create_symlink(tmp / "file", tmp / "link");
    EXPECT_TRUE(platform::RemoveFile(tmp / "link"));
    EXPECT_FALSE(platform::FileExists(tmp / "link"));
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "file"), "data");
    // The name resolves without regard to case; a second removal finds nothing and returns false.
    EXPECT_TRUE(platform::RemoveFile(tmp / "FILE"));
    EXPECT_FALSE(platform::RemoveFile(tmp / "file"));
}

// Links inside the tree (to a folder, to a file and one dangling) are removed as links, and what
// they point to outside the tree survives.
TEST(Files, RemoveTreeNeverFollowsLinks)
{
    xetest::TempDir tmp;
    const std::string outside = tmp / "outside";
    fs::create_directories(outside + "/inner");
    xetest::WriteFileBytes(outside + "/keep.txt", "keep");
    xetest::WriteFileBytes(outside + "/inner/deep.txt", "deep");

    const std::string tree = tmp / "Tree";
    fs::create_directories(tree + "/a/b/c");
    xetest::WriteFileBytes(tree + "/a/b/c/f.bin", "f");
    xetest::WriteFileBytes(tree + "/top.txt", "t");
    fs::create_directory_symlink(outside, tree + "/a/dirlink");
    fs::create_symlink(outside + "/keep.txt", tree + "/a/b/filelink");
    fs::create_symlink(tmp / "gone", tree + "/dangling");

    // "\\tree" resolves to the existing "Tree" before removal.
    EXPECT_TRUE(platform::RemoveTree(tmp.Path() + "\\tree"));
    EXPECT_FALSE(platform::FileExists(tree));
    EXPECT_EQ(xetest::ReadFileBytes(outside + "/keep.txt"), "keep");
    EXPECT_EQ(xetest::ReadFileBytes(outside + "/inner/deep.txt"), "deep");

    // A link given as the root goes, its folder stays.
    fs::create_directory_symlink(outside, tmp / "rootlink");
    // The trailing slash still names the link itself, not the folder behind it.
    EXPECT_TRUE(platform::RemoveTree(tmp / "rootlink/"));
    EXPECT_FALSE(platform::FileExists(tmp / "rootlink"));
    EXPECT_EQ(xetest::ReadFileBytes(outside + "/inner/deep.txt"), "deep");

    EXPECT_FALSE(platform::RemoveTree(tmp / "missing"));
}

// RemoveTree is expected to report failure when it meets another mount, leave the mounted contents
// alone and still remove the ordinary files around them.
TEST(Files, RemoveTreeStopsAtAnotherMount)
{
    xetest::TempDir tmp;
    const std::string tree = tmp / "tree";
    fs::create_directories(tree + "/mnt");
    fs::create_directories(tree + "/bind");
    fs::create_directories(tmp / "outside");
    xetest::WriteFileBytes(tmp / "outside/bound.txt", "b");
    xetest::WriteFileBytes(tree + "/plain.txt", "p");

    // In a child with its own mount namespace, so the mount dies with it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        const std::string outside = tmp / "outside", mnt = tree + "/mnt", bind = tree + "/bind";
        // The bind mount shares the device with the tree but is another mount.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", mnt.c_str(), "tmpfs", 0, nullptr) != 0 ||
            mount(outside.c_str(), bind.c_str(), nullptr, MS_BIND, nullptr) != 0)
        {
            // 77 tells the parent that the namespace or one of the mounts could not be set up,
            // which turns the result into a skip instead of a failure.
            _exit(77);
        }
        if (!xetest::WriteFileBytes(tree + "/mnt/mounted.txt", "m"))
            _exit(2);
        const bool removed = platform::RemoveTree(tree);
        const bool mountedKept = xetest::ReadFileBytes(tree + "/mnt/mounted.txt") == "m" &&
                                 xetest::ReadFileBytes(tree + "/bind/bound.txt") == "b";
        const bool plainGone = !platform::FileExists(tree + "/plain.txt");
        // Passes only when all three hold: removal reported failure, both mounted files remain and
        // the plain file is gone.
        _exit(!removed && mountedKept && plainGone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The existing file's mode 0640 survives the replacement. The data holds a NUL byte, so all 9
// bytes must be written. The path differs in case and separator yet replaces "Cfg.xml" rather than
// creating a second file.
TEST(Files, AtomicWriteReplacesWholeFileAndKeepsMode)
{
    xetest::TempDir tmp;
    const std::string path = tmp / "Cfg.xml";
    xetest::WriteFileBytes(path, "old contents that are longer");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);

    const std::string data("new\0bytes", 9);
    ASSERT_TRUE(platform::AtomicWriteFile(tmp.Path() + "\\cfg.XML", data.data(), data.size()));
    EXPECT_EQ(xetest::ReadFileBytes(path), data);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A null buffer with size 0 creates an empty file.
    ASSERT_TRUE(platform::AtomicWriteFile(tmp / "empty", nullptr, 0));
    EXPECT_EQ(platform::FileSize(tmp / "empty"), 0);

    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDirectory(tmp.Path(), "*", entries));
    // Only the two targets are listed, so no temporary is left after a successful write.
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"Cfg.xml", "empty"}));
}

TEST(Files, AtomicWriteFailureLeavesOldFileAndNoTemporary)
{
    xetest::TempDir tmp;
    const std::string path = tmp / "save.dat";
    xetest::WriteFileBytes(path, "intact");
    fs::create_directory(tmp / "folder");
    std::vector<platform::DirEntry> entries;

    // Renaming over a folder fails after the temporary was written.
    EXPECT_FALSE(platform::AtomicWriteFile(tmp / "folder", "x", 1));
    EXPECT_FALSE(platform::AtomicWriteFile(tmp / "nofolder/file", "x", 1));

    // A full disk, as far as this process is concerned: writes past 4 KiB fail.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that a write past the limit returns an error instead of killing the
    // process.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(64 * 1024, 'z');
    const bool wrote = platform::AtomicWriteFile(path, big.data(), big.size());
    // The limit and the handler are restored before any ASSERT that could return early, so later
    // tests do not run under the 4 KiB cap.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(wrote);
    // The old file is intact, and neither tmp nor the folder holds a temporary.
    EXPECT_EQ(xetest::ReadFileBytes(path), "intact");
    ASSERT_TRUE(platform::ListDirectory(tmp.Path(), "*", entries));
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"folder", "save.dat"}));
    ASSERT_TRUE(platform::ListDirectory(tmp / "folder", "*", entries));
    EXPECT_TRUE(entries.empty());
}

// A writer killed between its write and its rename (here by the signal of
// the file size limit, in the middle of the write) leaves its temporary
// behind; the folder's owner must recognise the name to remove it.
XE_TEST_CHILD(KilledAtomicWriter)
{
    const char* folder = std::getenv("XE_KILLED_WRITER_DIR");
    if (!folder)
        return 2;
    rlimit small{};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The default action ends the process at the first write past 4096 bytes, so the rename never
    // happens.
    signal(SIGXFSZ, SIG_DFL);
    const std::string big(64 * 1024, 'z');
    platform::AtomicWriteFile(std::string(folder) + "/Ash.xml", big.data(), big.size());
    return 0; // not reached: the signal ends the process
}

TEST(Files, AtomicWriteTemporariesAreRecognisedByName)
{
    xetest::TempDir tmp;
    xetest::WriteFileBytes(tmp / "Ash.xml", "older");
    setenv("XE_KILLED_WRITER_DIR", tmp.Path().c_str(), 1);
    xetest::ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start("KilledAtomicWriter", &error)) << error;
    int code = -1;
    ASSERT_TRUE(child.Wait(20000, &code));
    unsetenv("XE_KILLED_WRITER_DIR");
    // The test expects the child's death by signal to be reported as 128 plus the signal number.
    EXPECT_EQ(code, 128 + SIGXFSZ);
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDirectory(tmp.Path(), "*", entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "Ash.xml"), "older");
    // Exactly two entries remain: the untouched Ash.xml and the temporary the killed writer left.
    const std::string leftover = entries[0].name == "Ash.xml" ? entries[1].name : entries[0].name;
    // rfind with position 0 returns 0 only when the name starts with the prefix.
    EXPECT_EQ(leftover.rfind(".Ash.xml.tmp", 0), 0u) << leftover;
    EXPECT_TRUE(platform::IsAtomicWriteTemporary(leftover)) << leftover;

    // Accepted names have the form dot, a non-empty name, ".tmp", digits, "_", digits and nothing
    // after. So ".tmp1_2" fails for its empty name, "tmp_0" for its missing digits and "0x" for
    // its trailing letter, while spaces in the name are allowed.
    struct Case
    {
        const char* name;
        bool temporary;
    } cases[] = {
        {".cfg.xml.tmp123_0", true},
        {".a.tmp1_22", true},
        {".x y.tmp9_9", true},
        {"cfg.xml.tmp123_0", false},
        {".cfg.xml.tmp123_", false},
        {".cfg.xml.tmp_0", false},
        {".cfg.xml.tmp12a_0", false},
        {".cfg.xml.tmp123_0x", false},
        {".tmp1_2", false},
        {".cfg.xml", false},
        {"", false},
        {".", false},
        {"a/.b.tmp1_2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsAtomicWriteTemporary(c.name), c.temporary) << c.name;
}

TEST(Files, ReadSizeTimeAndRename)
{
    xetest::TempDir tmp;
    const std::string bytes("\x00\x01\xff\r\n", 5);
    xetest::WriteFileBytes(tmp / "Bin.dat", bytes);

    // The read replaces the earlier contents on success; on failure, whether the file is missing
    // or is a folder, the previous bytes are kept.
    std::string read = "previous";
    ASSERT_TRUE(platform::ReadWholeFile(tmp / "bin.dat", read));
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(platform::ReadWholeFile(tmp / "missing", read));
    EXPECT_FALSE(platform::ReadWholeFile(tmp.Path(), read));
    EXPECT_EQ(read, bytes);

    // Missing files give -1 for size and 0 for modification time; a fresh file's time must be
    // within 60 seconds of the clock.
    EXPECT_EQ(platform::FileSize(tmp / "BIN.DAT"), 5);
    EXPECT_EQ(platform::FileSize(tmp / "missing"), -1);
    EXPECT_EQ(platform::FileModifiedTime(tmp / "missing"), 0);
    const int64_t now = int64_t(time(nullptr));
    EXPECT_LE(std::llabs(platform::FileModifiedTime(tmp / "bin.dat") - now), 60);

    // The source name resolves without regard to case, and renaming a missing file fails.
    ASSERT_TRUE(platform::RenameFile(tmp / "BIN.dat", tmp / "moved.dat"));
    EXPECT_FALSE(platform::FileExists(tmp / "Bin.dat"));
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "moved.dat"), bytes);
    EXPECT_FALSE(platform::RenameFile(tmp / "missing", tmp / "x"));
}

TEST(Files, IsBareFileNameRefusesAnythingThatLeavesTheFolder)
{
    struct Case
    {
        std::string name;
        bool bare;
    };
    // Only "." and "..", the empty name, separators of either kind and an embedded NUL are
    // refused; names that merely start with dots, such as "..x" and ".hidden", pass, as does a
    // non-ASCII byte.
    const Case cases[] = {
        {"Ann.xml", true}, {"..x", true},   {".hidden", true}, {"Caf\xE9 2", true},
        {"", false},       {".", false},    {"..", false},     {"../x", false},
        {"a/b", false},    {"a\\b", false}, {"/etc", false},   {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsBareFileName(c.name), c.bare) << c.name;
}

// Regular files are read, including through a link to one. Anything else fails with the system's
// message and leaves the output string untouched.
TEST(Files, ReadRegularFileRefusesFoldersPipesAndDevices)
{
    xetest::TempDir tmp;
    xetest::WriteFileBytes(tmp / "Data.xml", std::string("a\0b", 3));
    fs::create_directory(tmp / "folder");
    ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0600), 0);
    fs::create_symlink(tmp / "Data.xml", tmp / "link");

    std::string out, error;
    ASSERT_TRUE(platform::ReadRegularFile(tmp.Path() + "\\data.XML", out, &error));
    EXPECT_EQ(out, std::string("a\0b", 3));
    ASSERT_TRUE(platform::ReadRegularFile(tmp / "link", out));
    EXPECT_EQ(out, std::string("a\0b", 3));

    struct Case
    {
        std::string path;
        const char* error;
    };
    const Case cases[] = {
        {tmp / "missing", "No such file or directory"},
        {tmp / "folder", "Is a directory"},
        // A pipe with no writer would block an ordinary open.
        {tmp / "pipe", "Invalid argument"},
        {"/dev/null", "Invalid argument"},
    };
    for (const Case& c : cases)
    {
        out = "kept";
        error.clear();
        EXPECT_FALSE(platform::ReadRegularFile(c.path, out, &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(out, "kept");
    }
}

// The error text is filled on each failure; the cleared string stays empty after a success.
TEST(Files, AtomicWriteReportsWhyItFailed)
{
    xetest::TempDir tmp;
    fs::create_directory(tmp / "folder");
    std::string error;
    EXPECT_FALSE(platform::AtomicWriteFile(tmp / "nofolder/file", "x", 1, &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(platform::AtomicWriteFile(tmp / "folder", "x", 1, &error));
    EXPECT_EQ(error, "Is a directory");
    error.clear();
    EXPECT_TRUE(platform::AtomicWriteFile(tmp / "ok", "x", 1, &error));
    EXPECT_EQ(error, "");
}

// The tmpfs mount puts mnt on another file system, so the moves there and back must copy the data.
// The copy replaces the existing target, keeps the source's mode 0600 and deletes the source,
// while a folder is refused and stays where it was.
TEST(Files, RenameFileCopiesAcrossFileSystems)
{
    xetest::TempDir tmp;
    const std::string mnt = tmp / "mnt";
    fs::create_directory(mnt);
    xetest::WriteFileBytes(tmp / "save.xml", "moved bytes");
    fs::permissions(tmp / "save.xml", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    fs::create_directory(tmp / "folder");

    // In a child with its own mount namespace, so the mount dies with it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", mnt.c_str(), "tmpfs", 0, nullptr) != 0)
        {
            _exit(77);
        }
        int failures = 0;
        // Replaces what is there, keeps the mode, removes the source.
        xetest::WriteFileBytes(mnt + "/save.xml", "old");
        failures += !platform::RenameFile(tmp / "save.xml", mnt + "/save.xml");
        failures += xetest::ReadFileBytes(mnt + "/save.xml") != "moved bytes";
        failures += platform::FileExists(tmp / "save.xml");
        struct stat st;
        failures += stat((mnt + "/save.xml").c_str(), &st) != 0 || (st.st_mode & 0777) != 0600;
        // And back again; a folder is not copied.
        failures += !platform::RenameFile(mnt + "/save.xml", tmp / "back.xml");
        failures += xetest::ReadFileBytes(tmp / "back.xml") != "moved bytes";
        failures += platform::RenameFile(tmp / "folder", mnt + "/folder");
        failures += !fs::is_directory(tmp / "folder");
        // Nothing but the moved file is left on either side.
        failures += std::distance(fs::directory_iterator(mnt), fs::directory_iterator()) != 0;
        _exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // back.xml lies outside the child's mount, so the parent sees it as well.
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "back.xml"), "moved bytes");
}

TEST(Files, CurrentDirectoryFollowsSetCurrentDirectory)
{
    xetest::TempDir tmp;
    fs::create_directory(tmp / "Work");
    ScopedCwd cwd;
    ASSERT_TRUE(platform::SetCurrentDirectory(tmp.Path() + "\\WORK"));
    // Compared with the canonical path because the temporary folder's path may go through links;
    // "\\WORK" resolves to "Work".
    EXPECT_EQ(fs::path(platform::CurrentDirectory()), fs::canonical(tmp / "Work"));
    EXPECT_FALSE(platform::SetCurrentDirectory(tmp / "missing"));
}

} // namespace
