// The per-user paths and the search for a path's last separator.

#include "app/engine/xe_file_paths.h"

#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

// Each row gives the text, the separator set, how many leading characters of that set to search
// for, and the index of the last match, or -1 when there is none. For example, "a\b/c" with count
// 1 searches for the backslash only and finds it at 1, while count 2 also takes the slash and
// finds it at 3.
TEST(FilePaths, FindLastOfTable)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* set;
        int count;
        int expected;
    } cases[] = {
        {L"a\\b\\c", L"\\", 1, 3}, {L"a\\b/c", L"\\/", 2, 3}, {L"a\\b/c", L"\\/", 1, 1},
        {L"abc\\", L"\\", 1, 3},   {L"abc", L"\\", 1, -1},    {L"", L"\\", 1, -1},
        {L"a\\b", L"\\", 0, -1},   {L"a\\b", nullptr, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLastOf(c.text, c.set, c.count), c.expected) << c.count;
}

TEST(FilePaths, BuildsTheFivePathsUnderTheUserDataFolder)
{
    xetest::ScopedUserFolders folders;
    // The data folder the fixture points the per-user lookup at, widened character by character so
    // it can be compared with the wide paths.
    const std::string base = folders.Root() / "XDG_DATA_HOME";
    const std::wstring b(base.begin(), base.end());
    struct Case
    {
        const char* key;
        const char* profile;
        std::wstring cfgDir;
        std::wstring profileDir;
    } cases[] = {
        {"Xenthora\\MorvessaTn", "profiles", b + L"\\Xenthora\\MorvessaTn",
         b + L"\\Xenthora\\MorvessaTn\\profiles"},
        // A trailing backslash on the key changes nothing.
        {"Xenthora\\MorvessaTn\\", "profiles", b + L"\\Xenthora\\MorvessaTn",
         b + L"\\Xenthora\\MorvessaTn\\profiles"},
        // No profile folder: the profiles lie in the game's folder.
        {"Xenthora\\MorvessaTn", "", b + L"\\Xenthora\\MorvessaTn",
         b + L"\\Xenthora\\MorvessaTn\\"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        XeFilePaths paths;
        // Each good case returns 2. The configuration, log and save paths are all built from
        // cfg_dir, while profile_dir takes the profile name. An empty profile name leaves
        // profile_dir as cfg_dir with a trailing backslash.
        EXPECT_EQ(paths.load_file_paths(c.key, c.profile, CSIDL_APPDATA), 2);
        EXPECT_EQ(paths.cfg_dir, c.cfgDir);
        EXPECT_EQ(paths.cfg_file_path, c.cfgDir + L"\\cfg.xml");
        EXPECT_EQ(paths.log_file, c.cfgDir + L"\\log.txt");
        EXPECT_EQ(paths.profile_dir, c.profileDir);
        EXPECT_EQ(paths.save_dir, c.cfgDir + L"\\saves");
    }
}

TEST(FilePaths, RefusesAMissingDataFolderAndAProfileFolderOutsideIt)
{
    xetest::ScopedUserFolders folders;
    // Each of these profile names either climbs out of the game's folder or holds a separator, so
    // each must throw.
    for (const char* bad : {"..", "../elsewhere", "a/b", "a\\b"})
    {
        XeFilePaths paths;
        EXPECT_THROW(paths.load_file_paths("Xenthora\\MorvessaTn", bad, CSIDL_APPDATA),
                     std::runtime_error)
            << bad;
    }

    // HOME is saved before both variables are unset, because with neither set there is no data
    // folder and the lookup fails.
    const char* home = std::getenv("HOME");
    const std::string oldHome = home ? home : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    XeFilePaths paths;
    try
    {
        paths.load_file_paths("Xenthora\\MorvessaTn", "profiles", CSIDL_APPDATA);
        ADD_FAILURE() << "no data folder, no paths";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "XeFilePaths :: load_file_paths(): SHGetFolderPathW() Failed");
    }
    // HOME is put back before the checks below, so a failing check cannot leave it unset.
    setenv("HOME", oldHome.c_str(), 1);
    // The paths keep their defaults.
    EXPECT_EQ(paths.cfg_dir, L"game_data");
    EXPECT_EQ(paths.cfg_file_path, L"cfg.xml");
    EXPECT_EQ(paths.log_file, L"log.txt");
    EXPECT_EQ(paths.profile_dir, L"profiles");
    EXPECT_EQ(paths.save_dir, L"saves");
}
