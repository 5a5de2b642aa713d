/*
 * Checks that InstanceLock lets one holder per name keep a lock file in the per-user data folder,
 * refuses others until it is released, and lets a refused instance wake the holder. NotifyFirst
 * sends over a socket that lives beside the lock, and PollNotify drains it, optionally matching a
 * message name. Each test runs inside ScopedUserFolders, and some reset the XDG variables so that
 * they can check the fallback to the runtime folder, the data folder's permissions and ignored
 * senders.
 */
#include "platform/instance.h"

#include "../support/xe_test_support.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    xetest::ScopedUserFolders folders;
    platform::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire("XeTestMutex"));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(platform::FileExists(folders.Root() / "XDG_DATA_HOME/XeTestMutex.lock"));

    EXPECT_FALSE(second.Acquire("XeTestMutex"));
    EXPECT_FALSE(second.IsHeld());
    // Locks of different names do not block each other.
    platform::InstanceLock other;
    EXPECT_TRUE(other.Acquire("XeOtherMutex"));

    first.Release();
    EXPECT_TRUE(second.Acquire("XeTestMutex"));
    EXPECT_TRUE(second.IsHeld());
    // Once the second instance holds the name, the released first one is refused like any
    // newcomer.
    EXPECT_FALSE(first.Acquire("XeTestMutex"));
}

TEST(InstanceLock, NotifyReachesTheFirstInstance)
{
    xetest::ScopedUserFolders folders;
    platform::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire("XeTestMutex"));
    ASSERT_FALSE(second.Acquire("XeTestMutex"));
    EXPECT_FALSE(first.PollNotify("XeTestNotify"));
    // Only the second instance notifies, and only after losing the race.
    EXPECT_FALSE(first.NotifyFirst("XeTestNotify"));

    ASSERT_TRUE(second.NotifyFirst("XeTestNotify"));
    // Two notifications are queued, and the single successful poll must consume both.
    ASSERT_TRUE(second.NotifyFirst("XeTestNotify"));
    EXPECT_TRUE(first.PollNotify("XeTestNotify"));
    EXPECT_FALSE(first.PollNotify("XeTestNotify")) << "one poll drains the queue";

    ASSERT_TRUE(second.NotifyFirst("SomethingElse"));
    EXPECT_FALSE(first.PollNotify("XeTestNotify"));
    // A second message is sent before the unfiltered poll, so that check does not depend on
    // whether the filtered poll consumed the first.
    ASSERT_TRUE(second.NotifyFirst("SomethingElse"));
    EXPECT_TRUE(first.PollNotify());

    // The first instance's socket goes with it.
    first.Release();
    EXPECT_FALSE(second.NotifyFirst("XeTestNotify"));
}

TEST(InstanceLock, NotifyFromAnotherUserIsIgnored)
{
    // Only root can switch the child process to another user id.
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to send as another user";
    xetest::ScopedUserFolders folders;
    platform::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire("XeTestMutex"));
    ASSERT_FALSE(second.Acquire("XeTestMutex"));
    // Let anybody reach the socket, so only the sender check stands.
    fs::permissions(folders.Root() / "XDG_DATA_HOME/XeTestMutex.sock", fs::perms::all);
    fs::permissions(folders.Root() / "XDG_DATA_HOME", fs::perms::all);
    fs::permissions(folders.Root().Path(), fs::perms::all);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        if (setuid(65534) != 0)
            _exit(77);
        _exit(second.NotifyFirst("XeTestNotify") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot change user here";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the message was not sent";
    // The message reached the socket, yet neither a named nor an unfiltered poll may report it.
    EXPECT_FALSE(first.PollNotify("XeTestNotify"));
    EXPECT_FALSE(first.PollNotify());
}

// Two sessions with runtime folders of their own still share the per-user
// data folder, and so the lock and its socket; a data folder not there yet
// is made private.
TEST(InstanceLock, SessionsWithTheirOwnRuntimeFoldersShareTheDataFolders)
{
    xetest::ScopedUserFolders folders;
    const std::string data = folders.Root() / "fresh/share";
    // Points the data folder at a path that does not exist yet, so Acquire has to create it.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string runtimeA = folders.Root() / "runA", runtimeB = folders.Root() / "runB";
    fs::create_directory(runtimeA);
    fs::create_directory(runtimeB);
    fs::permissions(runtimeA, fs::perms::owner_all);
    fs::permissions(runtimeB, fs::perms::owner_all);

    platform::InstanceLock first, second;
    setenv("XDG_RUNTIME_DIR", runtimeA.c_str(), 1);
    ASSERT_TRUE(first.Acquire("XeTestMutex"));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(platform::FileExists(data + "/XeTestMutex.lock"));
    // The newly created data folder must be left private to its owner.
    EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);

    setenv("XDG_RUNTIME_DIR", runtimeB.c_str(), 1);
    EXPECT_FALSE(second.Acquire("XeTestMutex"));
    ASSERT_TRUE(second.NotifyFirst("XeTestNotify"));
    EXPECT_TRUE(first.PollNotify("XeTestNotify"));

    // No runtime folder at all changes nothing.
    unsetenv("XDG_RUNTIME_DIR");
    platform::InstanceLock third;
    EXPECT_FALSE(third.Acquire("XeTestMutex"));
    ASSERT_TRUE(third.NotifyFirst("XeTestNotify"));
    EXPECT_TRUE(first.PollNotify("XeTestNotify"));
}

// A data folder that cannot hold the lock (another's, or open to everybody)
// leaves it to the runtime folder.
TEST(InstanceLock, FallsBackToTheRuntimeFolder)
{
    xetest::ScopedUserFolders folders;
    const std::string data = folders.Root() / "XDG_DATA_HOME";
    // Opening the data folder to everybody makes it unfit for the lock, which must then appear in
    // the runtime folder instead.
    fs::permissions(data, fs::perms::all);
    platform::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire("XeTestMutex"));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(platform::FileExists(data + "/XeTestMutex.lock"));
    EXPECT_TRUE(platform::FileExists(folders.Root() / "XDG_RUNTIME_DIR/XeTestMutex.lock"));
    EXPECT_FALSE(second.Acquire("XeTestMutex"));
    ASSERT_TRUE(second.NotifyFirst("XeTestNotify"));
    EXPECT_TRUE(first.PollNotify("XeTestNotify"));
}

TEST(InstanceLock, NamesWithSeparatorsMakeNoLock)
{
    xetest::ScopedUserFolders folders;
    platform::InstanceLock lock;
    // Acquire succeeds but holds nothing, and no file escapes the data folder.
    EXPECT_TRUE(lock.Acquire("../escape"));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(platform::FileExists(folders.Root() / "escape.lock"));
}

} // namespace
