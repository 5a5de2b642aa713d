/*
 * Tests the platform layer's small services: folder lookup from environment variables, the program
 * folder and process id, the user name, a table of pointers kept by name, and a seedable random
 * generator whose source can be replaced. ScopedEnv saves each environment variable before a test
 * changes it and restores them all when it goes out of scope, so tests that edit HOME or the XDG
 * variables leave the process environment as they found it.
 */
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/named_slot.h"
#include "platform/random.h"
#include "platform/threads.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <set>
#include <unistd.h>
#include <vector>

namespace
{

// Sets or clears environment variables for one test.
class ScopedEnv
{
public:
    // Saves the variable's current state before changing it. A null value removes the variable
    // instead of setting it. Calling Set twice for one name saves two entries, and the second one
    // holds the first change.
    void Set(const char* name, const char* value)
    {
        Remember(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Restores in reverse order. When one name was set several times, its earliest saved entry
        // is applied last, so the variable ends with the value it had before the test.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
        {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    void Remember(const char* name)
    {
        const char* v = getenv(name);
        // An unset variable is saved with had false and an empty value, so the destructor unsets
        // it rather than setting it to an empty string.
        mSaved.push_back({name, v ? v : "", v != nullptr});
    }
    struct Saved
    {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> mSaved;
};

TEST(Folders, XdgVariablesWithHomeFallback)
{
    xetest::TempDir tmp;
    ScopedEnv env;
    env.Set("HOME", "/home/player/");
    env.Set("XDG_DATA_HOME", (tmp.Path() + "/data/").c_str());
    env.Set("XDG_CONFIG_HOME", nullptr);
    // The trailing slash of an absolute XDG_DATA_HOME is dropped. With XDG_CONFIG_HOME unset, HOME
    // "/home/player/" plus ".config" gives "/home/player/.config", with a single slash.
    EXPECT_EQ(platform::UserDataFolder(), tmp / "data");
    EXPECT_EQ(platform::UserConfigFolder(), "/home/player/.config");

    // A relative value does not count.
    env.Set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(platform::UserDataFolder(), "/home/player/.local/share");

    // With neither HOME nor the XDG variable there is nothing to fall back on, and both folders
    // come back empty.
    env.Set("HOME", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(platform::UserDataFolder(), "");
    EXPECT_EQ(platform::UserConfigFolder(), "");

    // XDG_RUNTIME_DIR is taken only when it names an existing folder. A missing folder gives an
    // empty string, and so does an unset variable.
    env.Set("XDG_RUNTIME_DIR", tmp.Path().c_str());
    EXPECT_EQ(platform::RuntimeFolder(), tmp.Path());
    env.Set("XDG_RUNTIME_DIR", (tmp.Path() + "/missing").c_str());
    EXPECT_EQ(platform::RuntimeFolder(), "");
    env.Set("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(platform::RuntimeFolder(), "");
}

TEST(Folders, ProgramFolderHoldsThisProgram)
{
    const std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The folder has no trailing slash, so the test adds "/test_platform" itself.
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(platform::FileExists(folder + "/test_platform"));
    EXPECT_GT(platform::ProcessId(), 0);
}

TEST(Folders, UserNameIsTheLoginNameElseUser)
{
    // This process's own account, when the system knows it.
    std::string expected;
    // getpwuid can return null when the account has no entry. In that case UserName is expected to
    // fall back to the USER variable.
    if (passwd* pw = getpwuid(geteuid()))
        expected = pw->pw_name;
    ScopedEnv env;
    env.Set("USER", "from-environment");
    EXPECT_EQ(platform::UserName(), expected.empty() ? "from-environment" : expected);
}

TEST(NamedSlot, StoresAndClearsPointersByName)
{
    int a = 0, b = 0;
    // The slot must start empty, so this test clears both of its names at the end for the tests
    // that follow.
    EXPECT_EQ(platform::GetNamedSlot("gPakInterfaceP_1"), nullptr);
    platform::SetNamedSlot("gPakInterfaceP_1", &a);
    platform::SetNamedSlot("gPakInterfaceP_2", &b);
    EXPECT_EQ(platform::GetNamedSlot("gPakInterfaceP_1"), &a);
    EXPECT_EQ(platform::GetNamedSlot("gPakInterfaceP_2"), &b);
    // Names are matched exactly: a name that differs only in case finds nothing. Setting null
    // clears one slot and leaves the others in place.
    EXPECT_EQ(platform::GetNamedSlot("gpakinterfacep_1"), nullptr);
    platform::SetNamedSlot("gPakInterfaceP_1", nullptr);
    EXPECT_EQ(platform::GetNamedSlot("gPakInterfaceP_1"), nullptr);
    EXPECT_EQ(platform::GetNamedSlot("gPakInterfaceP_2"), &b);
    platform::SetNamedSlot("gPakInterfaceP_2", nullptr);
}

TEST(NamedSlot, ConcurrentWritersKeepTheirOwnSlots)
{
    constexpr int kThreads = 4;
    int values[kThreads] = {};
    std::vector<std::unique_ptr<platform::Thread>> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; ++t)
    {
        threads.push_back(std::make_unique<platform::Thread>());
        threads.back()->Start(
            [t, &values, &wrong]
            {
                // Each thread uses its own name, so a mismatch can only come from the table mixing
                // up or losing entries while other threads insert and clear theirs.
                const std::string name = "slot_" + std::to_string(t);
                for (int i = 0; i < 2000; ++i)
                {
                    platform::SetNamedSlot(name, &values[t]);
                    if (platform::GetNamedSlot(name) != &values[t])
                        ++wrong;
                    platform::SetNamedSlot(name, nullptr);
                }
            });
    }
    // The Thread objects are destroyed before wrong is read and before values, which the workers
    // point into, goes out of scope.
    threads.clear();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Rand, StaysInRangeAndRepeatsForASeed)
{
    platform::SeedRand(1);
    // The classic generator's first outputs for seed 1.
    EXPECT_EQ(platform::Rand(), 41);
    EXPECT_EQ(platform::Rand(), 18467);
    EXPECT_EQ(platform::Rand(), 6334);

    platform::SeedRand(12345);
    std::vector<int> first;
    std::set<int> distinct;
    // There are 10000 draws, all within 0..kRandMax, and at least 7000 of them must be distinct.
    // This is a loose check that the output is spread out, not a statistical test. Reseeding with
    // 12345 must then reproduce the whole sequence.
    for (int i = 0; i < 10000; ++i)
    {
        int r = platform::Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, platform::kRandMax);
        first.push_back(r);
        distinct.insert(r);
    }
    EXPECT_GT(distinct.size(), 7000u);
    platform::SeedRand(12345);
    for (int expected : first)
        ASSERT_EQ(platform::Rand(), expected);
}

TEST(Rand, TestSourceReplacesTheGenerator)
{
    platform::SeedRand(7);
    const int a = platform::Rand();
    int next = 100;
    // The source replaces the generator until it is cleared with nullptr. After that, seed 7 must
    // again yield the same first value as before the source was installed.
    platform::SetRandSource([&next] { return next++; });
    EXPECT_EQ(platform::Rand(), 100);
    EXPECT_EQ(platform::Rand(), 101);
    platform::SetRandSource(nullptr);
    platform::SeedRand(7);
    EXPECT_EQ(platform::Rand(), a);
}

} // namespace
