// The engine start-up run for real in a temporary program folder: its log in
// order, the first and the second start, a failing boot script, a failing
// data file and a resource manifest that cannot be read.

#include "gobj_fixture.h"

#include "app/engine/xe_coordinator.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "support/xe_child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace xetest;

namespace
{

const std::string P = "XeGobj :: mGobjInit(): ";

class GobjStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!VideoAvailable(&why))
            GTEST_SKIP() << why;
    }
};

// Index of the first line at or after from that starts with text; -1 when none.
int FindLine(const std::vector<std::string>& lines, const std::string& text, int from)
{
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<size_t>(i)].compare(0, text.size(), text) == 0)
            return i;
    return -1;
}

// The same for a line that holds text anywhere (the script host's own
// message has no line end, so the failure line may follow it on its line).
int FindLineWith(const std::vector<std::string>& lines, const std::string& text, int from)
{
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<size_t>(i)].find(text) != std::string::npos)
            return i;
    return -1;
}

} // namespace

TEST_F(GobjStartup, LogsEveryStepInOrderAndAppliesFirstRunDefaultsOnce)
{
    GameFolder folder;
    const std::string user = folder.UserDir();
    const std::string expected[] = {
        "Hopefully Logger initialized to file " + user.substr(0, user.rfind("/Xenthora")),
        "-----------------------------",
        "fpath.cfg_dir:  \t",
        "fpath.cfg_file_path:  \t",
        "fpath.log_file:  \t",
        "fpath.profile_dir:  \t",
        "fpath.save_dir:  \t",
        "-----------------------------",
        "****Random Number Seed: ",
        P + "Failed loading config from ",
        P + "Config Loaded from [",
        P + "Doc name set.",
        P + "Player profiles Loaded from [",
        P + "Player profiles initialized.",
        P + "Loaded data.",
        P + "Lua binding initialized",
        P + "Boot scripts run.",
        "XeGobj :: InitHook(): Init Resource Loaded",
        "XeGobj :: InitHook(): TitleScreen Resource Loaded",
        "XeGobj :: InitHook(): Custom Cursors Setup",
        "XeGobj :: InitHook(): Windows Cursors Setup",
        "XeGobj :: InitHook(): Coordinator Added",
        "XeGobj :: InitHook(): Title Music Loaded",
        "XeGobj :: InitHook(): No. of Resources to be loaded: 7",
    };
    {
        TestGobj game;
        game.Initialize();
        EXPECT_FALSE(game.mStartupFailed);
        EXPECT_FALSE(game.mCloseRequested);
        EXPECT_EQ(game.mModeRequests, std::vector<bool>{false}); // full screen
        EXPECT_DOUBLE_EQ(game.GetMusicLevel(), 0.55);
        EXPECT_DOUBLE_EQ(game.GetEffectsLevel(), 0.45);
        // The menu's day pictures at the folder's 10:15.
        EXPECT_EQ(game.mLoadingGroups,
                  (std::vector<std::string>{"Effects", "Fonts", "Interface", "Menu", "MenuDay",
                                            "SoundEffects", "Common"}));
        EXPECT_EQ(game.mNumLoadingThreadTasks, 7);
        EXPECT_NE(game.mCursorImages[CURSOR_GRAB], nullptr);
        EXPECT_EQ(game.mCursorImages[CURSOR_WAIT], nullptr);
        EXPECT_EQ(gGobj, &game);
        // The coordinator covers the screen and shows the title on its first
        // update.
        ASSERT_NE(game.mCoordinator, nullptr);
        EXPECT_TRUE(game.mWidgetManager->HasChild(game.mCoordinator));
        EXPECT_EQ(game.mCoordinator->mWidth, 1024);
        EXPECT_EQ(game.mCoordinator->mHeight, 768);
        EXPECT_EQ(game.CoordinatorState(), XeCoordinator::kStart);
        EXPECT_EQ(game.LevelState(), -1);
    }
    const std::vector<std::string> lines = Lines(folder.Log());
    int at = 0;
    for (const std::string& text : expected)
    {
        const int found = FindLine(lines, text, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << text << "\n" << folder.Log();
        at = found + 1;
    }
    EXPECT_TRUE(platform::IsDirectory(user + "/profiles"));
    EXPECT_TRUE(platform::IsDirectory(user + "/saves"));
    EXPECT_NE(folder.Cfg().find("<XE_GAME_CONFIG>"), std::string::npos) << folder.Cfg();
    EXPECT_NE(folder.Cfg().find("<FirstRun Value=\"1\""), std::string::npos) << folder.Cfg();

    {
        TestGobj game;
        game.Initialize();
        EXPECT_TRUE(game.mModeRequests.empty());
        EXPECT_FALSE(game.IsFirstRun());
    }
    EXPECT_NE(folder.Cfg().find("<FirstRun Value=\"0\""), std::string::npos) << folder.Cfg();
    EXPECT_EQ(folder.Log().find("Failed loading config"), std::string::npos);
}

TEST_F(GobjStartup, AFailingStepEndsTheStartUpWithItsLineLast)
{
    struct Case
    {
        const char* name;
        const char* file; // replaced with text
        const char* text;
        std::string lastLine;
    } cases[] = {
        {"boot script error", "scripts/boot.lua", "local x = nil\nx.field = 1\n",
         P + "Boot script failed: XeLua::RunScript(): "},
        {"broken strings file", "data/misc/strings.xml", "<Strings><broken",
         P + "Could not load data: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        folder.Write(c.file, c.text);
        {
            TestGobj game;
            game.Initialize();
            EXPECT_TRUE(game.mStartupFailed);
            EXPECT_TRUE(game.mCloseRequested);
            EXPECT_EQ(game.mNumLoadingThreadTasks, 0);
        }
        const std::vector<std::string> lines = Lines(folder.Log());
        ASSERT_FALSE(lines.empty());
        // The destructor may add its own lines; the start-up's last one is
        // the failure, and nothing of InitHook's later steps ran.
        const int failed = FindLineWith(lines, c.lastLine, 0);
        ASSERT_GE(failed, 0) << folder.Log();
        EXPECT_EQ(FindLine(lines, "XeGobj :: InitHook(): ", 0), -1) << folder.Log();
        EXPECT_EQ(FindLineWith(lines, P, failed + 1), -1) << folder.Log();
    }
}

TEST_F(GobjStartup, ACorruptConfigurationIsLoggedAndReplaced)
{
    std::string deep = "<XE_GAME_CONFIG><FirstRun Value=\"0\"/>";
    for (int i = 0; i < 40000; ++i)
        deep += "<a>";
    struct Case
    {
        const char* what;
        std::string text; // empty: a sparse file past the size limit
        const char* reason;
    } cases[] = {
        {"truncated", "<XE_GAME_CONFIG><FirstRun Val", "Error reading Attributes."},
        // Deep enough to run the parser off the stack at every start.
        {"deeply nested", deep, "Document refused: elements nested deeper than"},
        {"huge", "", "File refused: larger than"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        const std::string cfg = folder.UserDir() + "/cfg.xml";
        ASSERT_TRUE(platform::MakeDirectories(folder.UserDir()));
        ASSERT_TRUE(WriteFileBytes(cfg, c.text));
        if (c.text.empty())
            std::filesystem::resize_file(cfg, uintmax_t(XeXmlData::kMaxFileBytes) + 1);
        {
            TestGobj game;
            game.Initialize();
            EXPECT_FALSE(game.mStartupFailed);
            EXPECT_TRUE(game.IsFirstRun());
        }
        const std::vector<std::string> lines = Lines(folder.Log());
        const int failed = FindLine(lines, P + "Failed loading config from ", 0);
        ASSERT_GE(failed, 0) << folder.Log();
        EXPECT_NE(lines[size_t(failed)].find(c.reason), std::string::npos) << lines[size_t(failed)];
        EXPECT_NE(folder.Cfg().find("<FirstRun Value=\"1\""), std::string::npos) << folder.Cfg();
        EXPECT_LT(folder.Cfg().size(), 1000u);
    }
}

// A start-up that fails before the configuration is read (here the log
// cannot be opened) leaves the player's configuration as it was.
TEST_F(GobjStartup, AStartUpFailingEarlyKeepsTheConfiguration)
{
    GameFolder folder;
    const std::string cfg = "<XE_GAME_CONFIG>\n    <FirstRun Value=\"0\" />\n</XE_GAME_CONFIG>\n";
    ASSERT_TRUE(platform::MakeDirectories(folder.UserDir() + "/log.txt"));
    ASSERT_TRUE(WriteFileBytes(folder.UserDir() + "/cfg.xml", cfg));
    {
        TestGobj game;
        game.Initialize();
        EXPECT_TRUE(game.mStartupFailed);
    }
    EXPECT_EQ(folder.Cfg(), cfg);
}

// What a write killed before its rename left in the per-user folders is
// removed at start; the folders' own files stay.
TEST_F(GobjStartup, StrayTemporariesAreRemovedAtStart)
{
    GameFolder folder;
    const std::string user = folder.UserDir();
    const std::string strays[] = {user + "/.cfg.xml.tmp4242_0",
                                  user + "/profiles/.Ash.xml.tmp4242_1",
                                  user + "/saves/.AshSave.xml.tmp4242_2"};
    const std::string kept[] = {user + "/.hidden", user + "/profiles/Ash.xml.tmp4242_1",
                                user + "/saves/AshSave.xml"};
    ASSERT_TRUE(platform::MakeDirectories(user + "/profiles"));
    ASSERT_TRUE(platform::MakeDirectories(user + "/saves"));
    for (const std::string& path : strays)
        ASSERT_TRUE(WriteFileBytes(path, "<XE_PLAYER_DATA/>"));
    for (const std::string& path : kept)
        ASSERT_TRUE(WriteFileBytes(path, "x"));
    {
        TestGobj game;
        game.Initialize();
        EXPECT_FALSE(game.mStartupFailed);
    }
    for (const std::string& path : strays)
    {
        EXPECT_FALSE(platform::FileExists(path)) << path;
        const std::string name = path.substr(path.rfind('/') + 1);
        EXPECT_NE(folder.Log().find(name + ", left by a write that was interrupted"),
                  std::string::npos)
            << name;
    }
    for (const std::string& path : kept)
        EXPECT_EQ(ReadFileBytes(path), "x") << path;
}

// A level save whose profile cannot be read stays on disk beside it; a
// player made afterwards, at start (no readable profile) or later, gets a
// save file of their own instead of writing over it at their first save.
TEST_F(GobjStartup, NewPlayersDoNotTakeTheSaveFileOfAnUnreadableProfile)
{
    GameFolder folder;
    const std::string user = folder.UserDir();
    std::string name = CleanProfileName(platform::UserName());
    if (name.empty())
        name = "NewPlayer";
    ASSERT_TRUE(platform::MakeDirectories(user + "/profiles"));
    ASSERT_TRUE(platform::MakeDirectories(user + "/saves"));
    const std::string orphans[] = {user + "/saves/" + name + "Save.xml",
                                   user + "/saves/BramSave.xml"};
    ASSERT_TRUE(WriteFileBytes(user + "/profiles/" + name + ".xml", "<XE_PLAYER_DATA><Na"));
    for (const std::string& path : orphans)
        ASSERT_TRUE(WriteFileBytes(path, "<XELEVELPLAYSTATE/>"));
    {
        TestGobj game;
        game.Initialize();
        ASSERT_FALSE(game.mStartupFailed);
        XeProfileManager& profiles = game.LevelProfiles();
        ASSERT_TRUE(profiles.create_profile("Bram", false));
        for (const std::string& player : {name, std::string("Bram")})
        {
            TiXmlDocument* doc = profiles.find_profile(player);
            ASSERT_NE(doc, nullptr) << player;
            std::string save;
            XeXmlData::get_string(*doc, "SaveGameFile", save);
            EXPECT_EQ(save, player + "Save1.xml");
        }
    }
    for (const std::string& path : orphans)
        EXPECT_EQ(ReadFileBytes(path), "<XELEVELPLAYSTATE/>") << path;
}

XE_TEST_CHILD(GobjWithoutManifest)
{
    TestGobj game;
    game.Initialize();
    return 0; // not reached: the error box ends the process
}

XE_TEST_CHILD(GobjWithoutDataHome)
{
    int code = 0;
    {
        TestGobj game;
        game.Initialize();
        code = game.mStartupFailed ? 3 : 0;
    }
    return code;
}

TEST_F(GobjStartup, StartUpFailuresEndTheProcessWithANonZeroCode)
{
    enum DataHome
    {
        kKept,
        kUnset,
        kAFile
    };
    struct Case
    {
        const char* child;
        DataHome home;
        int exitCode;
    } cases[] = {
        {"GobjWithoutManifest", kKept, 1},
        {"GobjWithoutDataHome", kUnset, 3},
        // The per-user folder cannot be made under a file.
        {"GobjWithoutDataHome", kAFile, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.child << " " << c.home);
        GameFolder folder;
        folder.Remove("properties/resources.xml");
        const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
        const std::string oldDataHome = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
        if (c.home == kUnset)
        {
            unsetenv("XDG_DATA_HOME");
            unsetenv("HOME");
        }
        else if (c.home == kAFile)
        {
            const std::string file = folder.mDir / "not-a-folder";
            ASSERT_TRUE(WriteFileBytes(file, "x"));
            setenv("XDG_DATA_HOME", file.c_str(), 1);
        }
        ChildProcess child;
        std::string error;
        ASSERT_TRUE(child.Start(c.child, &error)) << error;
        setenv("HOME", oldHome.c_str(), 1);
        setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        int code = -1;
        ASSERT_TRUE(child.Wait(20000, &code));
        EXPECT_EQ(code, c.exitCode);
        // Without its paths the game writes no configuration anywhere, not
        // even an empty one where it was started.
        EXPECT_FALSE(platform::FileExists(folder.mDir / "cfg.xml"));
    }
}
