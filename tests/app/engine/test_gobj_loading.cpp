// The loading thread's game side: the queued groups loaded in order with
// their log lines and made ready to draw, the hand-over on the main thread,
// and a stage's group chosen by the configuration or the profile.

#include "gobj_fixture.h"

#include "gamedata/xe_xml_data.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_level_tunnel.h"
#include "resources/xe_resource_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace xetest;

namespace
{

class GobjLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!VideoAvailable(&why))
            GTEST_SKIP() << why;
    }
    // Starts the game and runs the start-up loading pass to its end.
    static void RunStartupLoading(TestGobj& game)
    {
        game.Initialize();
        ASSERT_FALSE(game.mStartupFailed);
        game.RestartLoadingThread();
        game.mLoadingEvent.Set();
        game.WaitForLoadingThread();
    }
    // Loads the stage the configuration names and waits for its groups.
    static void LoadConfiguredStage(TestGobj& game, int stage)
    {
        XeXmlData::ensure_child(&game.mCfg, "XE_GAME_CONFIG");
        XeXmlData::set_int(game.mCfg, "LoadStage", stage);
        game.LoadStage();
        game.WaitForLoadingThread();
    }
    // The game's manifest with the groups added at its end.
    static void WriteManifestWith(GameFolder& folder, const std::string& groups)
    {
        std::string manifest = GameManifest();
        manifest.insert(manifest.find("</ResourceManifest>"), groups);
        folder.Write("properties/resources.xml", manifest);
    }
};

} // namespace

TEST_F(GobjLoading, TheQueuedGroupsLoadAfterTheSignalAndTheCompletionIsHandedOver)
{
    GameFolder folder;
    {
        TestGobj game;
        ASSERT_NO_FATAL_FAILURE(RunStartupLoading(game));
        EXPECT_TRUE(game.mLoadingDone);
        EXPECT_EQ(game.mCompletedLoadingThreadTasks, 7);
        game.LoadingThreadCompleted();
    }
    const std::string log = folder.Log();
    size_t at = log.find("XeGobj :: LoadingThreadProc(): Waiting for Titlescreen\n");
    ASSERT_NE(at, std::string::npos) << log;
    for (const char* group :
         {"Effects", "Fonts", "Interface", "Menu", "MenuDay", "SoundEffects", "Common"})
    {
        at = log.find(std::string("XeGobj :: LoadingThreadProc(): Starting to Load ") + group +
                          "\nXeGobj :: LoadingThreadProc(): " + group + " Resource Loaded\n",
                      at);
        ASSERT_NE(at, std::string::npos) << group << "\n" << log;
    }
    EXPECT_NE(log.find("XeGobj :: LoadingThreadCompleted(): Called "
                       "LumoAppBase::LoadingThreadCompleted()\n",
                       at),
              std::string::npos);
}

// What a level's or a screen's first frames would otherwise build is built
// on the loading thread: the tunnel's tables for a level of the game's size,
// once its walls are loaded, and the drawing forms of a stage's pictures, of
// the common ones and of those the menu draws in every weather (not of the
// other start-up pictures, most of which are never drawn).
TEST_F(GobjLoading, TheLoadingThreadLeavesTunnelTablesAndStagePicturesReady)
{
    GameFolder folder;
    std::string manifest = GameManifest();
    const std::string common = "<Resources id=\"Common\">\n";
    manifest.insert(manifest.find(common) + common.size(),
                    "    <SetDefaults path=\"images/effects\" idprefix=\"MV_IMG_CMN_\"/>\n"
                    "    <Image id=\"TunnelWalls2D\" path=\"particle_leaf\"/>\n");
    // Each its own file: entries of one file share their picture.
    const std::string menu = "<Resources id=\"Menu\">\n";
    manifest.insert(manifest.find(menu) + menu.size(),
                    "    <SetDefaults path=\"images/effects\" idprefix=\"MV_IMG_MENU_\"/>\n"
                    "    <Image id=\"MENU_BOARD\" path=\"particle_cloud\"/>\n"
                    "    <Image id=\"HIGHLIGHT_EXIT\" path=\"particle_flame\"/>\n"
                    "    <Image id=\"BLUE_SKY_CLEAR\" path=\"particle_rain\"/>\n");
    const std::string face = "<Resources id=\"Interface\">\n";
    manifest.insert(manifest.find(face) + face.size(),
                    "    <SetDefaults path=\"images/effects\" idprefix=\"MV_IMG_INTF_\"/>\n"
                    "    <Image id=\"RING\" path=\"particle_ring\"/>\n");
    manifest.insert(manifest.find("</ResourceManifest>"),
                    "  <Resources id=\"Stage3\">\n"
                    "    <SetDefaults path=\"images/effects\" idprefix=\"MV_IMG_S3_\"/>\n"
                    "    <Image id=\"PIC\" path=\"particle_dot\"/>\n"
                    "  </Resources>\n");
    folder.Write("properties/resources.xml", manifest);
    TestGobj game;
    ASSERT_NO_FATAL_FAILURE(RunStartupLoading(game));
    ASSERT_TRUE(game.mLoadingDone);

    FrameworkX::SharedImageHandle walls =
        game.mResourceManager->FindLoadedImage(XeLevelTunnelView::kWalls2D);
    ASSERT_NE(walls.GetImage(), nullptr);
    const int built = MvTunnelTables::BuildCount();
    EXPECT_NE(MvTeleportTunnel::TablesFor(game.mWidth, game.mHeight, walls.GetImage()), nullptr);
    EXPECT_EQ(MvTunnelTables::BuildCount(), built);

    const struct
    {
        const char* id;
        bool ready;
    } startup[] = {
        {XeLevelTunnelView::kWalls2D, true},   {"Common_PIC", true},
        {"MV_IMG_MENU_MENU_BOARD", true},      {"MV_IMG_MENU_HIGHLIGHT_EXIT", true},
        {"MV_IMG_MENU_BLUE_SKY_CLEAR", false}, {"MV_IMG_INTF_RING", false},
    };
    for (const auto& c : startup)
    {
        SCOPED_TRACE(c.id);
        FrameworkX::SharedImageHandle handle = game.mResourceManager->FindLoadedImage(c.id);
        ASSERT_NE(handle.GetImage(), nullptr);
        EXPECT_EQ(handle.GetImage()->mNativeAlpha != nullptr, c.ready);
    }

    LoadConfiguredStage(game, 3);
    ASSERT_TRUE(game.mLoadingDone) << folder.Log();
    FrameworkX::SharedImageHandle stage = game.mResourceManager->FindLoadedImage("MV_IMG_S3_PIC");
    FrameworkX::MemoryImage* picture = stage.GetImage();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->mHasAlpha);
    EXPECT_NE(picture->mNativeAlpha, nullptr);
    EXPECT_NE(picture->mRLAlpha, nullptr);
}

// The stage's scene pictures are read through run lengths when a snapshot
// draws the scene, the opaque ones too: those of the stage's group are made
// with the stage, not the other pictures of the group.
TEST_F(GobjLoading, AStageLeavesItsScenePicturesRunLengthsReady)
{
    GameFolder folder;
    WriteManifestWith(folder, "  <Resources id=\"Stage0\">\n"
                              "    <SetDefaults path=\"images/s0\" idprefix=\"MV_IMG_S0_\"/>\n"
                              "    <Image id=\"BG_HALL\" path=\"bg_hall\"/>\n"
                              "    <Image id=\"UNUSED\" path=\"bg_workshop\"/>\n"
                              "  </Resources>\n");
    TestGobj game;
    ASSERT_NO_FATAL_FAILURE(RunStartupLoading(game));
    LoadConfiguredStage(game, 0);
    ASSERT_TRUE(game.mLoadingDone) << folder.Log();
    const struct
    {
        const char* id;
        bool runs;
    } cases[] = {{"MV_IMG_S0_BG_HALL", true}, {"MV_IMG_S0_UNUSED", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        FrameworkX::MemoryImage* picture = game.mResourceManager->FindLoadedImage(c.id).GetImage();
        ASSERT_NE(picture, nullptr);
        ASSERT_FALSE(picture->mHasAlpha);
        EXPECT_EQ(picture->mRLAlpha != nullptr, c.runs);
    }
}

// What the title and the first menu play is opened ahead on the loading
// thread, the title's first, the menu's of the time of day's half only, then
// the credits dialog's and the tune it leaves playing; a stage without the
// battle opens none.
TEST_F(GobjLoading, TheStartUpOpensTheTitleAndMenuMusicAhead)
{
    struct Case
    {
        int hour;
        std::vector<std::string> music;
    } cases[] = {
        {10,
         {"Loading", "MenuDaySunny", "Ambient_OutsideAHouseFX", "MenuDayRainy", "Ambient_Menu_Rain",
          "XeMusicCredits", "XeMusicMenu"}},
        {21,
         {"Loading", "MenuNightNormal", "Ambient_Menu_Night", "MenuNightRainy", "Ambient_Menu_Rain",
          "XeMusicCredits", "XeMusicMenu"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hour);
        GameFolder folder;
        folder.mClock.SetLocalTime(c.hour, 0);
        TestGobj game;
        ASSERT_NO_FATAL_FAILURE(RunStartupLoading(game));
        ASSERT_NE(game.mMusic, nullptr);
        const std::string dir = game.GetPropertyText("MvMusicDir") + "\\";
        std::vector<std::string> expected;
        for (const std::string& name : c.music)
            expected.push_back(dir + name);
        EXPECT_EQ(game.mMusic->Prepared(), expected);

        LoadConfiguredStage(game, 3);
        EXPECT_EQ(game.mMusic->Prepared(), expected);
    }
}

// A stage whose group holds the battle's arena opens the battle's music
// ahead once its pictures are loaded; another stage opens none.
TEST_F(GobjLoading, AStageHoldingTheBattleOpensItsMusicAhead)
{
    const struct
    {
        int stage;
        std::vector<std::string> music;
    } cases[] = {{0, {}}, {1, {"SuspenseDangerLoop"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stage);
        GameFolder folder;
        WriteManifestWith(folder, "  <Resources id=\"Stage0\">\n"
                                  "    <SetDefaults path=\"images/effects\" idprefix=\"\"/>\n"
                                  "    <Image id=\"sc00_bg\" path=\"particle_dot\"/>\n"
                                  "  </Resources>\n"
                                  "  <Resources id=\"Stage1\">\n"
                                  "    <SetDefaults path=\"images/effects\" idprefix=\"\"/>\n"
                                  "    <Image id=\"sc10_bg\" path=\"particle_dot\"/>\n"
                                  "    <Image id=\"sc01_wg_bg1\" path=\"particle_cloud\"/>\n"
                                  "  </Resources>\n");
        TestGobj game;
        ASSERT_NO_FATAL_FAILURE(RunStartupLoading(game));
        std::vector<std::string> expected = game.mMusic->Prepared();
        const std::string dir = game.GetPropertyText("MvMusicDir") + "\\";
        for (const std::string& name : c.music)
            expected.push_back(dir + name);

        LoadConfiguredStage(game, c.stage);
        ASSERT_TRUE(game.mLoadingDone) << folder.Log();
        EXPECT_EQ(game.mMusic->Prepared(), expected);
    }
}

// Of the menu's day and night pictures only the half of the hour, or of the
// configuration's "MenuState", is loaded at start-up, its background ready
// to draw.
TEST_F(GobjLoading, TheStartUpLoadsTheMenuPicturesOfTheTimeOfDayOnly)
{
    struct Case
    {
        int hour;
        int menuState; // -1: not in the configuration
        bool day, night;
    } cases[] = {
        {10, -1, true, false},
        {21, -1, false, true},
        {21, 1, true, false},
        {10, 7, false, false}, // the bare scene
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hour << ":00 state " << c.menuState);
        GameFolder folder;
        folder.mClock.SetLocalTime(c.hour, 0);
        std::string manifest = GameManifest();
        for (const char* group : {"MenuDay", "MenuNight"})
        {
            const std::string at = std::string("<Resources id=\"") + group + "\">\n";
            manifest.insert(manifest.find(at) + at.size(),
                            std::string("    <SetDefaults path=\"images/effects\" "
                                        "idprefix=\"MV_IMG_MENU_\"/>\n    <Image id=\"") +
                                (group == std::string("MenuDay") ? "MENU_BG" : "MENU_BG_NIGHT") +
                                "\" path=\"particle_cloud\" variant=\"" + group + "\"/>\n");
        }
        folder.Write("properties/resources.xml", manifest);
        if (c.menuState >= 0)
        {
            ASSERT_TRUE(platform::MakeDirectories(folder.UserDir()));
            ASSERT_TRUE(WriteFileBytes(folder.UserDir() + "/cfg.xml",
                                       "<XE_GAME_CONFIG><MenuState Value=\"" +
                                           std::to_string(c.menuState) + "\"/></XE_GAME_CONFIG>"));
        }
        TestGobj game;
        ASSERT_NO_FATAL_FAILURE(RunStartupLoading(game));
        ASSERT_TRUE(game.mLoadingDone);
        const struct
        {
            const char* id;
            bool loaded;
        } halves[] = {{"MenuDay_PIC", c.day},
                      {"MV_IMG_MENU_MENU_BG", c.day},
                      {"MenuNight_PIC", c.night},
                      {"MV_IMG_MENU_MENU_BG_NIGHT", c.night}};
        for (const auto& h : halves)
        {
            SCOPED_TRACE(h.id);
            FrameworkX::MemoryImage* picture =
                game.mResourceManager->FindLoadedImage(h.id).GetImage();
            EXPECT_EQ(picture != nullptr, h.loaded);
            if (picture && std::string(h.id).rfind("MV_IMG_", 0) == 0)
                EXPECT_NE(picture->mNativeAlpha, nullptr);
        }
        EXPECT_NE(game.mResourceManager->FindLoadedImage("Menu_PIC").GetImage(), nullptr);
    }
}

TEST_F(GobjLoading, AStageGroupComesFromTheConfigurationBeforeTheProfile)
{
    struct Case
    {
        int cfgStage; // -1: no "LoadStage"
        int profileStage;
        const char* group;
    } cases[] = {
        {3, 1, "Stage3"},
        {-1, 1, "Stage1"},
        {-1, -1, "Stage0"},
    };
    GameFolder folder;
    TestGobj game;
    game.Initialize();
    ASSERT_FALSE(game.mStartupFailed);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        game.mCfg.Clear();
        XeXmlData::ensure_child(&game.mCfg, "XE_GAME_CONFIG");
        if (c.cfgStage >= 0)
            XeXmlData::set_int(game.mCfg, "LoadStage", c.cfgStage);
        if (TiXmlDocument* profile = game.mProfileManager.get_current_profile())
            XeXmlData::set_int(*profile, "CurrentStage", c.profileStage < 0 ? 0 : c.profileStage);
        game.LoadStage();
        game.WaitForLoadingThread();
        EXPECT_EQ(game.mLoadingGroups, std::vector<std::string>{c.group});
        EXPECT_TRUE(game.mStageLoading);
        EXPECT_EQ(game.mNumLoadingThreadTasks, 0); // no such group in the manifest
    }
}

// A profile's stage the game does not have would end every Play in an
// error: the stage is mended before its group is loaded and the level reads
// it. The demo has two stages; with no level save to say which one the
// player was on, the first.
TEST_F(GobjLoading, AnImpossibleProfileStageIsResetBeforeTheStageLoads)
{
    struct Case
    {
        const char* stored;
        const char* group;
        const char* after;
    } cases[] = {
        {"99", "Stage0", "0"},
        {"-3", "Stage0", "0"},
        {"two", "Stage0", "0"},
        {"1", "Stage1", "1"},
    };
    GameFolder folder;
    {
        TestGobj game;
        game.Initialize();
        ASSERT_FALSE(game.mStartupFailed);
        TiXmlDocument* profile = game.mProfileManager.get_current_profile();
        ASSERT_NE(profile, nullptr);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.stored);
            XeXmlData::set_string(*profile, "CurrentStage", c.stored);
            game.LoadStage();
            game.WaitForLoadingThread();
            EXPECT_EQ(game.mLoadingGroups, std::vector<std::string>{c.group});
            std::string stage;
            XeXmlData::get_string(*profile, "CurrentStage", stage);
            EXPECT_EQ(stage, c.after);
        }
    }
    EXPECT_NE(folder.Log().find("CurrentStage '99' is not a stage of this game"), std::string::npos)
        << folder.Log();
}

TEST_F(GobjLoading, LoadResourceGroupNamesTheGroupThatFailed)
{
    GameFolder folder;
    std::string manifest = GameManifest();
    manifest.insert(manifest.rfind("</ResourceManifest>"),
                    "  <Resources id=\"Broken\">\n    <Image id=\"GONE\" path=\"images/gone\"/>\n"
                    "  </Resources>\n");
    folder.Write("properties/resources.xml", manifest);
    TestGobj game;
    game.Initialize();
    ASSERT_FALSE(game.mStartupFailed);
    EXPECT_NO_THROW(XeLoadResourceGroup(&game, "Menu"));
    try
    {
        XeLoadResourceGroup(&game, "Broken");
        ADD_FAILURE() << "a missing picture fails the group";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "XeLoadResourceGroup(): Loading resource group Broken Failed: "
                               "Unable to load resources!");
    }
}
