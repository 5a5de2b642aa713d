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
    EXPECT_TRUE(platform::FileExists(folders.Root() / "XDG_RUNTIME_DIR/XeTestMutex.lock"));

    EXPECT_FALSE(second.Acquire("XeTestMutex"));
    EXPECT_FALSE(second.IsHeld());
    platform::InstanceLock other;
    EXPECT_TRUE(other.Acquire("XeOtherMutex"));

    first.Release();
    EXPECT_TRUE(second.Acquire("XeTestMutex"));
    EXPECT_TRUE(second.IsHeld());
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
    ASSERT_TRUE(second.NotifyFirst("XeTestNotify"));
    EXPECT_TRUE(first.PollNotify("XeTestNotify"));
    EXPECT_FALSE(first.PollNotify("XeTestNotify")) << "one poll drains the queue";

    ASSERT_TRUE(second.NotifyFirst("SomethingElse"));
    EXPECT_FALSE(first.PollNotify("XeTestNotify"));
    ASSERT_TRUE(second.NotifyFirst("SomethingElse"));
    EXPECT_TRUE(first.PollNotify());

    // The first instance's socket goes with it.
    first.Release();
    EXPECT_FALSE(second.NotifyFirst("XeTestNotify"));
}

TEST(InstanceLock, NotifyFromAnotherUserIsIgnored)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to send as another user";
    xetest::ScopedUserFolders folders;
    platform::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire("XeTestMutex"));
    ASSERT_FALSE(second.Acquire("XeTestMutex"));
    // Let anybody reach the socket, so only the sender check stands.
    fs::permissions(folders.Root() / "XDG_RUNTIME_DIR/XeTestMutex.sock", fs::perms::all);
    fs::permissions(folders.Root() / "XDG_RUNTIME_DIR", fs::perms::all);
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
    EXPECT_FALSE(first.PollNotify("XeTestNotify"));
    EXPECT_FALSE(first.PollNotify());
}

TEST(InstanceLock, FallsBackToAPrivateDataFolder)
{
    xetest::ScopedUserFolders folders;
    const std::string data = folders.Root() / "fresh/share";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");

    platform::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire("XeTestMutex"));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(platform::FileExists(data + "/XeTestMutex.lock"));
    EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);
    EXPECT_FALSE(second.Acquire("XeTestMutex"));
    ASSERT_TRUE(second.NotifyFirst("XeTestNotify"));
    EXPECT_TRUE(first.PollNotify("XeTestNotify"));
}

TEST(InstanceLock, NamesWithSeparatorsMakeNoLock)
{
    xetest::ScopedUserFolders folders;
    platform::InstanceLock lock;
    EXPECT_TRUE(lock.Acquire("../escape"));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(platform::FileExists(folders.Root() / "escape.lock"));
}

} // namespace
