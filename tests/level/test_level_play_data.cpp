// The level controller on a small generated game: the state machine through
// level changes and the ways out of a stage, the profile keys it keeps,
// pause, Compact, stage entry and level change with the object calls they
// make, carried objects, look-ups and the refusals of bad indexes and names.

#include "level_fixture.h"

#include "box_services_fixture.h"

#include "level/xe_box_services.h"
#include "resources/player/xe_sound_player.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_resource_manager.h"

#include "gamedata/xe_morvessa_object.h"
#include "graphics/xe_graphics.h"
#include "level/xe_effect.h"
#include "level/xe_level_effects.h"
#include "level/xe_level_key_cover.h"
#include "platform/file_writer.h"
#include "platform/files.h"
#include "platform/window.h"
#include "widgets/xe_engine_dialogs.h"

#include "../widgets/resource_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;
using State = XeLevelPlayData::State;

bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

int Count(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// The engine dialogs' pictures and fonts on the level's application while
// it lives; without them a level's message cannot be made.
class DialogLooks
{
public:
    explicit DialogLooks(LevelHostFixture& host) : mApp(host.mApp)
    {
        auto fake = std::make_unique<xetest::FakeResources>();
        mBox.Allocate(60, 60);
        mButton.Allocate(90, 90);
        mButton.mRows = 3;
        fake->mImages["MV_IMG_INTF_DIALOG_BOX"] = &mBox;
        fake->mImages["MV_IMG_INTF_DIALOG_BUTTON"] = &mButton;
        for (const char* id : {"MV_FONT_DLG_HEADER", "MV_FONT_DLG_TXT", "MV_FONT_DLG_BUTTON"})
            fake->mFonts[id] = &mFont;
        mOwn = std::move(mApp.mResourceManager);
        mApp.mResourceManager = std::move(fake);
    }
    ~DialogLooks() { mApp.mResourceManager = std::move(mOwn); }

private:
    FrameworkX::LumoAppBase& mApp;
    std::unique_ptr<FrameworkX::ResourceManager> mOwn;
    FrameworkX::MemoryImage mBox;
    FrameworkX::MemoryImage mButton;
    std::vector<boxtest::TextCall> mTexts;
    boxtest::FakeFont mFont{20, 15, mTexts};
};

// An effect whose end the test decides; counts its deletes.
class TestEffect : public XeEffect
{
public:
    TestEffect(bool done, int* deletes) : mDone(done), mDeletes(deletes) {}
    ~TestEffect() override { ++*mDeletes; }
    bool IsDone() override { return mDone; }
    bool mDone;
    int* mDeletes;
};

// A scene object that records the translation it is drawn at.
class DrawProbe : public MorvessaObject
{
public:
    void Draw(FrameworkX::Graphics* g) override
    {
        mOffsets.emplace_back(g->mTranslateX, g->mTranslateY);
    }
    std::vector<std::pair<float, float>> mOffsets;
};

TEST(LevelController, LevelChangeRunsThroughTheTunnelStates)
{
    struct Case
    {
        const char* name;
        int transition;
        int nextLevel; // -1: no SetNextLevel
        int tunnelUpdates;
        unsigned expectedLevel;
    } cases[] = {
        {"long tunnel, no next level", 3, -1, 542, 0},
        {"short cross-fade to level 2", 1, 2, 60, 2},
        {"unknown mode: no tunnel, the phase still runs", 9, 1, 60, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelHostFixture host;
        host.SetCfg("LoadStage", "0");
        host.SetCfg("LoadLevel", "1.7");
        LevelRun run(host);
        run.Start();
        ASSERT_EQ(run.mLevel.GetCurrentLevel(), 1);
        run.mLevel.mLpStats.mLPlayTime = 250;
        run.mLevel.mLpStats.mZoom.SetupChange(1.0f, 2.0f, 100, XE_ANCM_LINEAR);
        if (c.nextLevel >= 0)
            run.mLevel.SetNextLevel(c.nextLevel);
        run.mLevel.LevelComplete(false, c.transition);
        host.TakeCalls();

        const unsigned expected[] = {State::kStateLevelDone, State::kStateLeaveLevel,
                                     State::kStateTunnelStart, State::kStateTunnel};
        for (unsigned state : expected)
        {
            run.Update();
            EXPECT_EQ(run.mLevel.mState, state);
        }
        EXPECT_EQ(run.mLevel.mAnimTimer, c.tunnelUpdates);
        EXPECT_EQ(run.mLevel.mPstate.mCurLevel, c.expectedLevel);
        const std::vector<std::string> calls = host.TakeCalls();
        EXPECT_TRUE(Has(calls, "lever:OnLevelExit"));
        EXPECT_EQ(host.ProfileInt("InLocation"), 1);
        EXPECT_EQ(host.ProfileInt("NewGame"), 0);
        EXPECT_EQ(host.ProfileInt("TotalPlayTime"), 2);
        platform::SaveFileWriter().Wait(); // written on the writer's thread
        EXPECT_TRUE(platform::FileExists(host.SavePath()));

        run.Update(c.tunnelUpdates - 1);
        EXPECT_EQ(run.mLevel.mState, State::kStateTunnel);
        run.Update();
        EXPECT_EQ(run.mLevel.mState, State::kStatePlay);
        EXPECT_EQ(run.mLevel.mPrevState, State::kStateTunnel);
        EXPECT_EQ(run.mLevel.mPstate.mTransition, 0);
        EXPECT_FALSE(run.mLevel.IsLevelFinished());
        EXPECT_EQ(run.mLevel.mLpStats.mZoom.GetVal(), 1.0f);
        EXPECT_FALSE(run.mLevel.mLpStats.mZoom.IsChanging());
        EXPECT_EQ(run.mLevel.GetNextLevel(), 0);
    }
}

TEST(LevelController, CompletionWhilePausedWaitsForTheUnpause)
{
    LevelHostFixture host;
    LevelRun run(host);
    run.Start();
    // The object's update both completes the level and pauses it.
    host.Run("hooks['door:OnUpdate'] = function(o) hooks['door:OnUpdate'] = nil "
             "o.mPdata:LevelComplete(false, 0) o.mPdata:PauseLevel(false) end");
    run.Update(3);
    EXPECT_EQ(run.mLevel.mState, State::kStatePaused);
    EXPECT_TRUE(run.mLevel.IsLevelFinished());
    run.Update(5);
    EXPECT_EQ(run.mLevel.mState, State::kStatePaused);
    run.mLevel.UnpauseLevel();
    EXPECT_EQ(run.mLevel.mState, State::kStatePlay);
    run.Update();
    EXPECT_EQ(run.mLevel.mState, State::kStateLevelDone);
    EXPECT_EQ(run.mLevel.mAnimTimer, 1);
}

TEST(LevelController, LeavingTheStageWritesItsProfileKeys)
{
    struct Case
    {
        const char* name;
        int stage;
        bool exit;
        bool save;
        const char* switchTo;
        int inLocation;
        int currentStage;
        int gameFinished;
        bool saved;
    } cases[] = {
        {"exit with save", 0, true, true, "SwitchToMenu", 1, 0, 0, true},
        {"exit without save", 0, true, false, "SwitchToMenu", 1, 0, 0, false},
        {"stage done", 0, false, false, "SwitchToCutscene", 0, 1, 0, false},
        {"last stage done", 1, false, false, "SwitchToCutscene", 0, 2, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelHostFixture host;
        host.SetProfile("CurrentStage", c.stage);
        host.SetProfile("GameCompletedCount", 4);
        LevelRun run(host);
        run.Start();
        run.mLevel.mLpStats.mLPlayTime = 1234;
        if (c.exit)
            run.mLevel.ExitToMenu(c.save);
        else
            run.mLevel.LevelComplete(true, 0);
        host.TakeCalls();
        run.Update(2);
        EXPECT_EQ(run.mLevel.mState, State::kStateLeaveStage);
        EXPECT_EQ(host.ProfileString("SwitchTo"), c.switchTo);
        EXPECT_FALSE(run.mLevel.IsFinished());
        run.Update();
        EXPECT_TRUE(run.mLevel.IsFinished());
        EXPECT_EQ(run.mLevel.mPrevState, State::kStateLeaveStage);

        const std::vector<std::string> calls = host.TakeCalls();
        EXPECT_EQ(Count(calls, c.stage == 0 ? "door:OnLevelExit" : "end:OnLevelExit"), 1);
        EXPECT_EQ(Has(calls, c.stage == 0 ? "door:OnSave" : "end:OnSave"), c.saved);
        EXPECT_EQ(platform::FileExists(host.SavePath()), c.saved);
        EXPECT_EQ(host.ProfileInt("InLocation"), c.inLocation);
        EXPECT_EQ(host.ProfileInt("NewGame"), 0);
        EXPECT_EQ(host.ProfileInt("CurrentStage"), c.currentStage);
        EXPECT_EQ(host.ProfileInt("GameFinished"), c.gameFinished);
        EXPECT_EQ(host.ProfileInt("GameCompletedCount"), c.gameFinished == 1 ? 5 : 4);
        if (!c.exit)
        {
            EXPECT_EQ(host.ProfileInt("OldStage"), c.stage);
            EXPECT_EQ(host.ProfileInt("SwitchToMap"), 1);
            EXPECT_EQ(host.ProfileInt("TotalPlayTime"), 12);
        }
        EXPECT_GE(host.mProfileSaves, 1);

        run.Update(3); // finished: nothing more happens
        EXPECT_EQ(run.mLevel.mState, State::kStateFinished);
    }
}

TEST(LevelController, LevelTimeIsLoggedAndAddedToBothStageKeys)
{
    struct Case
    {
        int storedTime;
        int expectedTime;
    } cases[] = {
        {10, 71},
        // A profile's sum near the int range's end stops there.
        {INT_MAX - 10, INT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.storedTime);
        LevelHostFixture host;
        host.SetProfile("Stage_0_Time", c.storedTime);
        LevelRun run(host);
        run.Start();
        run.mLevel.mLpStats.mLPlayTime = 6100; // 61 seconds at 10 ms an update
        run.mLevel.LevelComplete(false, 0);
        run.Update(2);
        EXPECT_NE(host.LogText().find("Stage 0, Level 0 Time taken: 01Min:01Sec\n\n"),
                  std::string::npos)
            << host.LogText();
        EXPECT_EQ(host.ProfileInt("Stage_0_Level_0"), 61);
        EXPECT_EQ(host.ProfileInt("Stage_0_Time"), c.expectedTime);
    }
}

TEST(LevelController, PlayTimeCountsOnlyWhilePlaying)
{
    LevelHostFixture host;
    LevelRun run(host);
    run.mLevel.Update();
    run.Update(3); // waiting for the trigger
    EXPECT_EQ(run.mLevel.mLpStats.mTPlayTime, 0u);
    run.mLevel.Trigger();
    run.Update(250);
    run.mLevel.PauseLevel(false);
    run.Update(100);
    run.mLevel.UnpauseLevel();
    EXPECT_EQ(run.mLevel.mLpStats.mLPlayTime, 250u);
    EXPECT_EQ(run.mLevel.mLpStats.mTPlayTime, 250u);
    EXPECT_EQ(run.mLevel.GetLevelTimeSec(), 2);
    EXPECT_EQ(run.mLevel.mUpdateCount, 350);
}

TEST(LevelController, PauseKeepsItsFirstStateAndVolume)
{
    LevelHostFixture host;
    host.mApp.SetMusicLevel(0.8);
    LevelRun run(host);
    run.Start();
    run.mLevel.PauseLevel(true);
    EXPECT_DOUBLE_EQ(host.mApp.GetMusicLevel(), 0.2);
    // A second pause neither locks the level in its pause nor lowers the
    // music again.
    run.mLevel.PauseLevel(true);
    EXPECT_DOUBLE_EQ(host.mApp.GetMusicLevel(), 0.2);
    run.mLevel.UnpauseLevel();
    EXPECT_EQ(run.mLevel.mState, State::kStatePlay);
    EXPECT_DOUBLE_EQ(host.mApp.GetMusicLevel(), 0.8);

    // The pause key toggles only while the level plays or moves between
    // levels.
    run.mLevel.KeyDown(platform::VK_SPACE);
    EXPECT_EQ(run.mLevel.mState, State::kStatePaused);
    run.mLevel.KeyDown(platform::VK_PAUSE);
    EXPECT_EQ(run.mLevel.mState, State::kStatePlay);
    XeLevelPlayData waiting(&host);
    waiting.Update();
    waiting.KeyDown(platform::VK_SPACE);
    EXPECT_EQ(waiting.mState, State::kStateWaitTrigger);
    EXPECT_DOUBLE_EQ(host.mApp.GetMusicLevel(), 0.8);
}

TEST(LevelController, DeletingAPausedLevelRestoresTheMusic)
{
    LevelHostFixture host;
    host.mApp.SetMusicLevel(0.6);
    {
        LevelRun run(host);
        run.Start();
        run.mLevel.KeyDown(platform::VK_SPACE);
        EXPECT_DOUBLE_EQ(host.mApp.GetMusicLevel(), 0.15);
    }
    EXPECT_DOUBLE_EQ(host.mApp.GetMusicLevel(), 0.6);
}

TEST(LevelController, AScriptErrorDuringPlayLeavesTheUpdate)
{
    // The application's entry turns it into its critical error box.
    LevelHostFixture host;
    LevelRun run(host);
    run.Start();
    host.Run("hooks['door:OnUpdate'] = function() error('the lever broke') end");
    try
    {
        run.Update(2);
        ADD_FAILURE() << "the error was swallowed";
    }
    catch (const luabind::error& e)
    {
        // The message waits on the script stack for the one that reports it.
        const char* message = lua_tostring(e.state(), -1);
        ASSERT_NE(message, nullptr);
        EXPECT_NE(std::string(message).find("the lever broke"), std::string::npos) << message;
        lua_pop(e.state(), 1);
    }
}

TEST(LevelController, UnexpectedStatesAreLoggedAndKept)
{
    LevelHostFixture host;
    XeLevelPlayData level(&host);
    for (unsigned state : {3u, 13u})
    {
        level.mState = state;
        level.Update();
        EXPECT_EQ(level.mState, state);
    }
    const std::string log = host.LogText();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    EXPECT_NE(log.find("Unexpected State!\n"), std::string::npos);
}

TEST(LevelController, CompactDropsOnlyWhatIsDone)
{
    LevelHostFixture host;
    LevelRun run(host);
    run.Start();
    XeLevelPlayData& level = run.mLevel;
    int deletes = 0;
    auto* live1 = new TestEffect(false, &deletes);
    auto* live2 = new TestEffect(false, &deletes);
    // An empty entry is skipped: the live effect behind it stays.
    level.mEffects = {live1, nullptr, new TestEffect(true, &deletes), live2};
    level.mInfoText = new TestEffect(true, &deletes);
    level.mHelp = new TestEffect(false, &deletes);

    level.AddKeyObject("inv_key", 0, 0);
    level.AddKeyObject("inv_gem", 0, 0);
    MorvessaObject* key = level.FindObjectByName("inv_key");
    MorvessaObject* door = level.FindObjectByName("door");
    ASSERT_TRUE(key && door);
    level.MouseTheObject(key);
    level.mBar.mSlots.resize(1);
    level.mBar.mSlots[0].mPobj = key;
    key->mIsDone = true;
    door->mIsDone = true;

    level.Compact();
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(level.mInfoText, nullptr);
    EXPECT_NE(level.mHelp, nullptr);
    ASSERT_EQ(level.mEffects.size(), 2u);
    EXPECT_TRUE(std::count(level.mEffects.begin(), level.mEffects.end(), live1) == 1 &&
                std::count(level.mEffects.begin(), level.mEffects.end(), live2) == 1);
    // The carried key is deleted and nothing points at it; the door stays
    // with its location.
    EXPECT_EQ(level.mObjs.size(), 1u);
    EXPECT_EQ(level.mMousedObj, nullptr);
    EXPECT_EQ(level.mBar.mSlots[0].mPobj, nullptr);
    EXPECT_EQ(level.FindObjectByName("inv_key"), nullptr);
    EXPECT_EQ(level.FindObjectByName("door"), nullptr);
    EXPECT_EQ(host.mData.Stages().size(), 2u);
    EXPECT_EQ(level.mStage->mLocations[0]->mObjects.size(), 2u);

    // Done in one update, gone before the next.
    MorvessaObject* bg = level.FindObjectByName("bg");
    bg->mIsDone = true;
    run.Update();
    EXPECT_EQ(level.FindObjectByName("bg"), nullptr);
}

TEST(LevelStage, EntryAndLevelChangesCallTheRightHandlers)
{
    LevelHostFixture host;
    LevelRun run(host);
    run.Start();
    EXPECT_EQ(host.TakeCalls(), (std::vector<std::string>{"bg:OnInit", "door:OnInit",
                                                          "bg:OnLevelLoad", "door:OnLevelLoad"}));
    XeLevelPlayData& level = run.mLevel;
    level.AddKeyObject("inv_key", 0, 0);
    EXPECT_EQ(host.TakeCalls(), std::vector<std::string>{"inv_key:OnInit"});

    level.SetNextLevel(1);
    level.ChangeLevel();
    EXPECT_EQ(run.Names(), (std::vector<std::string>{"inv_key", "bg1", "lever"}));
    EXPECT_EQ(host.TakeCalls(),
              (std::vector<std::string>{"bg1:OnInit", "lever:OnInit", "inv_key:OnLevelLoad",
                                        "bg1:OnLevelLoad", "lever:OnLevelLoad"}));
    // Back in a visited level: no second OnInit.
    level.ChangeLevel();
    EXPECT_EQ(level.GetCurrentLevel(), 0);
    EXPECT_EQ(host.TakeCalls(), (std::vector<std::string>{"inv_key:OnLevelLoad", "bg:OnLevelLoad",
                                                          "door:OnLevelLoad"}));
}

TEST(LevelStage, ObjectsAddedDuringEntryAreNotCalledByIt)
{
    LevelHostFixture host;
    host.Run("hooks['bg:OnInit'] = function(o) o.mPdata:AddKeyObject('inv_gem', 0, 0) end");
    LevelRun run(host);
    run.Start();
    EXPECT_EQ(host.TakeCalls(),
              (std::vector<std::string>{"bg:OnInit", "inv_gem:OnInit", "door:OnInit",
                                        "bg:OnLevelLoad", "door:OnLevelLoad"}));
    EXPECT_EQ(run.Names(), (std::vector<std::string>{"bg", "door", "inv_gem"}));
}

TEST(LevelStage, CarriedObjectsTakeIdsAndArePlacedByTheirCentre)
{
    LevelHostFixture host;
    host.AddImage("IMG_inv_key", 30, 21);
    LevelRun run(host);
    run.Start();
    XeLevelPlayData& level = run.mLevel;
    level.AddKeyObject("inv_key", 100, 200);
    level.AddKeyObject("inv_key", 5, 5);
    host.mImages.erase("IMG_inv_gem"); // not loaded: placed by its corner
    level.AddKeyObject("inv_gem", 40, 50);
    ASSERT_EQ(level.mObjs.size(), 3u);
    EXPECT_EQ(level.mObjs[0]->mId, 100);
    EXPECT_EQ(level.mObjs[1]->mId, 101);
    EXPECT_EQ(level.mStage->mUniqueId, 103);
    EXPECT_EQ(level.mObjs[0]->mMover.GetPos().x, 85.0f);
    EXPECT_EQ(level.mObjs[0]->mMover.GetPos().y, 190.0f);
    EXPECT_EQ(level.mObjs[2]->mMover.GetPos().x, 40.0f);
    EXPECT_EQ(level.mObjs[2]->mMover.GetPos().y, 50.0f);
    EXPECT_NE(dynamic_cast<MvGameObject*>(level.mObjs[0]), nullptr);
    EXPECT_EQ(level.mLevelObjs.back(), level.mObjs[2]);
}

TEST(LevelStage, SaveAndResumeKeepsCarriedObjectsAndIds)
{
    LevelHostFixture host;
    {
        LevelRun run(host);
        run.Start();
        run.mLevel.AddKeyObject("inv_key", 0, 0);
        run.mLevel.AddKeyObject("inv_gem", 0, 0);
        run.mLevel.MouseTheObject(run.mLevel.mObjs[1]);
        run.mLevel.SetNextLevel(1);
        run.mLevel.LevelComplete(false, 0);
        run.Update(3); // the level change saves
        ASSERT_EQ(run.mLevel.mState, State::kStateTunnelStart);
    }
    host.SetProfile("NewGame", 0);
    ASSERT_EQ(host.ProfileInt("InLocation"), 1);
    host.TakeCalls();

    LevelRun resumed(host);
    resumed.Start();
    XeLevelPlayData& level = resumed.mLevel;
    EXPECT_EQ(level.GetCurrentLevel(), 1);
    EXPECT_EQ(level.mPrevState, State::kStateLeaveLevel);
    EXPECT_EQ(resumed.Names(), (std::vector<std::string>{"inv_key", "inv_gem", "bg1", "lever"}));
    EXPECT_EQ(level.mMousedObj, nullptr);
    EXPECT_EQ(level.GetNextLevel(), 0);
    const std::vector<std::string> calls = host.TakeCalls();
    EXPECT_EQ(calls.front(), "inv_key:OnLoad");
    EXPECT_FALSE(Has(calls, "bg1:OnInit"));
    EXPECT_TRUE(Has(calls, "lever:OnLevelLoad"));
    level.AddKeyObject("inv_key", 0, 0);
    EXPECT_EQ(level.mObjs.back()->mId, 102);
}

TEST(LevelStage, AnUnreadableSaveIsSetAsideAndTheStageStartsAfresh)
{
    LevelHostFixture host;
    host.SetProfile("NewGame", 0);
    host.SetProfile("InLocation", 1);
    const std::string path = host.SavePath();
    ASSERT_TRUE(xetest::WriteFileBytes(path, "<XELEVELPLAYSTATE><XeLevelPlayData>"));
    LevelRun run(host);
    run.Start();
    EXPECT_EQ(run.Names(), (std::vector<std::string>{"bg", "door"}));
    EXPECT_TRUE(platform::FileExists(path + ".bad"));
    EXPECT_FALSE(platform::FileExists(path));
}

// A save the reader takes but the level cannot start on: it names a script
// table, a picture or font the game lacks (in any of its locations, also in
// an object's custom data), or its
// objects' scripts fail as the level loads. It is set aside as an
// unreadable one is, and the stage starts afresh.
TEST(LevelStage, ASaveTheLevelCannotStartOnIsSetAsideAndTheStageStartsAfresh)
{
    LevelHostFixture host;
    {
        LevelRun run(host);
        run.Start();
        run.mLevel.AddKeyObject("inv_key", 0, 0);
        // Keys one letter away from those that name a font (with a stack
        // count) and a slider panel's pictures.
        MvCustomData& data = run.mLevel.mObjs.back()->mCsData;
        data.SetVal("StackCountX", 2);
        data.SetVal("StackTextFont", "MV_FONT_GONE");
        data.SetVal("Count", 1);
        data.SetVal("SliderPrefiX", "IMG_gone");
        data.SetVal("ThumbPrefix", "IMG_gone");
        run.mLevel.SetNextLevel(1);
        run.mLevel.LevelComplete(false, 0);
        run.Update(3); // the level change saves
    }
    host.SetProfile("NewGame", 0);
    const std::string path = host.SavePath();
    const std::string good = xetest::ReadFileBytes(path);
    const auto replaced = [&good](const std::string& from, const std::string& to)
    {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string hook; // a failing handler, for its script
        const char* logged;
    } cases[] = {
        {"a carried object's table", replaced("Value=\"Obj\"", "Value=\"Gone\""), "",
         "Script table 'Gone' not found for object 'inv_key'"},
        {"a picture in a level not visited", replaced("IMG_bg2", "IMG_none"), "",
         "Image resource not found: IMG_none (object 'bg2')"},
        {"a font its stack count is drawn in", replaced("StackCountX", "StackCount"), "",
         "Font resource not found: MV_FONT_GONE (object 'inv_key')"},
        {"a slider panel's picture", replaced("SliderPrefiX", "SliderPrefix"), "",
         "Image resource not found: IMG_gone1 (object 'inv_key')"},
        {"a handler failing as the level loads", good, "lever:OnLevelLoad", "the lever broke"},
    };
    lua_State* L = host.mLua.mLuaState;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::RemoveFile(path + ".bad");
        ASSERT_TRUE(xetest::WriteFileBytes(path, c.bytes));
        host.Run("hooks = {}");
        if (!c.hook.empty())
            host.Run("hooks['" + c.hook + "'] = function() error('the lever broke', 0) end");
        const int top = lua_gettop(L);
        LevelRun run(host);
        run.Start();
        EXPECT_EQ(run.Names(), (std::vector<std::string>{"bg", "door"}));
        EXPECT_TRUE(run.mLevel.mObjs.empty());
        EXPECT_EQ(lua_gettop(L), top) << "the script's message is taken off its stack";
        EXPECT_FALSE(platform::FileExists(path));
        EXPECT_EQ(xetest::ReadFileBytes(path + ".bad"), c.bytes);
        const std::string log = host.LogText();
        const size_t line = log.rfind("cannot be resumed: ");
        ASSERT_NE(line, std::string::npos) << log;
        EXPECT_NE(log.substr(line, log.find('\n', line) - line).find(c.logged), std::string::npos)
            << log;
    }
}

// The save's place is taken by a folder, so the write fails at its rename:
// the log gets the writer's reason and the player reads it on the info
// line, on top and kept, once the level plays again. The old save (none
// here) is left as it was. The level change's save is written on the save
// writer's thread, so the failure is told at the update after the write.
TEST(LevelStage, AFailedSaveIsLoggedWithItsReasonAndTold)
{
    LevelHostFixture host;
    ASSERT_TRUE(platform::MakeDirectories(host.SavePath()));
    LevelRun run(host);
    run.Start();
    run.mLevel.SetNextLevel(1);
    run.mLevel.LevelComplete(false, 0);
    run.Update(3);
    ASSERT_EQ(run.mLevel.mState, State::kStateTunnelStart);
    platform::SaveFileWriter().Wait();
    run.Update(1);

    const std::string log = host.LogText();
    EXPECT_NE(log.find("XeLevelPlayData :: SaveGame(): could not write " + host.SavePath() +
                       ": XeXmlData :: write(): Is a directory\n"),
              std::string::npos)
        << log;
    auto* line = dynamic_cast<XeEffectInfoText*>(run.mLevel.mInfoText);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mText, "The game could not be saved: Is a directory");
    EXPECT_TRUE(line->mKeep);
    EXPECT_TRUE(line->mOnTop);
    run.Update(XeLevelPlayData::kTunnelUpdates);
    ASSERT_EQ(run.mLevel.mState, State::kStatePlay);
    EXPECT_EQ(run.mLevel.mInfoText, line) << "shown once the level plays";
    run.mLevel.ShowInfo("a script's line", 0, 100);
    EXPECT_EQ(run.mLevel.mInfoText, line) << "not replaced before it is read";
}

// An exit to the menu whose save fails (its place is a folder) keeps the
// level until the player has read why: a message with the system's reason,
// answered by OK. Without the message's pictures the level leaves at once
// and the log says why nobody was told.
TEST(LevelStage, AnExitWhoseSaveFailsTellsWhyBeforeTheLevelGoes)
{
    for (bool looks : {true, false})
    {
        SCOPED_TRACE(looks ? "message" : "no pictures");
        LevelHostFixture host;
        std::unique_ptr<DialogLooks> dialogLooks;
        if (looks)
            dialogLooks = std::make_unique<DialogLooks>(host);
        ASSERT_TRUE(platform::MakeDirectories(host.SavePath()));
        LevelRun run(host);
        run.Start();
        run.mLevel.ExitToMenu(true);
        run.Update(3);
        ASSERT_EQ(run.mLevel.mState, State::kStateFinished);
        const int id = XeLevelPlayData::kSaveFailedDialogId;
        auto* message = dynamic_cast<XeThreeWayDialog*>(host.mApp.FindDialog(id));
        if (!looks)
        {
            EXPECT_EQ(message, nullptr);
            EXPECT_TRUE(run.mLevel.IsFinished());
            EXPECT_NE(host.LogText().find("the failed save cannot be shown: "), std::string::npos)
                << host.LogText();
            continue;
        }
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->mHeader, "The game could not be saved");
        EXPECT_EQ(message->mLines, "Is a directory");
        EXPECT_EQ(message->mDialogListener, &run.mLevel);
        run.Update(50);
        EXPECT_FALSE(run.mLevel.IsFinished()) << "the level waits for the player";
        message->ButtonClicked(message->mButtons[0]->mId);
        EXPECT_EQ(host.mApp.FindDialog(id), nullptr);
        EXPECT_TRUE(run.mLevel.IsFinished());
    }

    // A level that goes with its message still open takes the message along.
    LevelHostFixture host;
    DialogLooks looks(host);
    ASSERT_TRUE(platform::MakeDirectories(host.SavePath()));
    {
        LevelRun run(host);
        run.Start();
        run.mLevel.ExitToMenu(true);
        run.Update(3);
        ASSERT_NE(host.mApp.FindDialog(XeLevelPlayData::kSaveFailedDialogId), nullptr);
    }
    EXPECT_EQ(host.mApp.FindDialog(XeLevelPlayData::kSaveFailedDialogId), nullptr);
}

// A puzzle open over the level that changes colour each time it draws, so
// that a frame shown from an old copy shows.
class TickingPuzzle : public FrameworkX::Widget, public XeLevelKeyCover
{
public:
    bool CoversLevelKeys() const override { return true; }
    void Draw(FrameworkX::Graphics* g) override
    {
        ++mDraws;
        g->SetColor(FrameworkX::Color((mDraws * 40) & 0xFF, 90, 200));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    int mDraws = 0;
};

// A message box (a puzzle's help) standing over a puzzle in the level: the
// level, the puzzle and the box's dark backdrop are drawn every few frames
// and shown from a copy in between, each frame exactly the one the whole
// walk drew then or at the copy's redraw; the box draws its backdrop once.
// While the backdrop darkens, or with anything over the box, every frame is
// drawn whole.
TEST(LevelStage, UnderAStillMessageOverAPuzzleTheLevelIsRedrawnEveryFewFrames)
{
    LevelHostFixture host;
    DialogLooks looks(host);
    LevelRun run(host);
    run.Start();
    TickingPuzzle puzzle;
    puzzle.Resize(0, 0, 1024, 768);
    run.mLevel.AddChild(&puzzle);
    FrameworkX::WidgetManager& wm = *host.mApp.mWidgetManager;
    wm.AddChild(&run.mLevel);
    XeThreeWayDialog* box = MakeOkDlg(host, "Rules", "Lay them out.", 5, nullptr);
    ASSERT_NE(box, nullptr);
    // Over the box, a widget that draws nothing: the walk is then whole.
    FrameworkX::Widget above;
    wm.AddChild(&above);
    FrameworkX::MemoryImage screen;
    screen.Allocate(1024, 768);
    ASSERT_NE(screen.GetBits(), nullptr);
    wm.mScreenImage = &screen;
    using Frame = std::vector<uint32_t>;
    const auto draw = [&]
    {
        std::fill(screen.GetBits(), screen.GetBits() + 1024 * 768, 0xFF102030u);
        screen.MarkBitsChanged();
        wm.InvalidateTree();
        wm.RenderDirty();
        if (box)
        {
            EXPECT_FALSE(box->mBackdrop.mInCopy);
        }
        const uint32_t* bits = screen.GetBits();
        return Frame(bits, bits + 1024 * 768);
    };
    const auto step = [&]
    {
        box->Update();
        box->UpdateF(1);
    };

    // Darkening: drawn whole.
    above.mVisible = false;
    draw();
    EXPECT_EQ(run.mLevel.mUnder.mTop, nullptr);
    while (!box->mBackdrop.Steady())
        step();
    constexpr int kFrames = 3 * MvUnderDialog::kRedrawFrames + 2;
    const auto frames = [&](bool whole, std::vector<int>* ages)
    {
        above.mVisible = whole;
        puzzle.mDraws = 0;
        std::vector<Frame> out;
        for (int i = 0; i < kFrames; ++i)
        {
            step();
            out.push_back(draw());
            if (ages)
                ages->push_back(run.mLevel.mUnder.mAge);
        }
        EXPECT_EQ(run.mLevel.mUnder.mTop, whole ? nullptr : box);
        return out;
    };
    const std::vector<Frame> live = frames(true, nullptr);
    std::vector<int> ages;
    const std::vector<Frame> copied = frames(false, &ages);
    EXPECT_EQ(puzzle.mDraws, kFrames) << "drawn every frame, into no pixels between redraws";

    ASSERT_GT(xetest::DifferingPixels(live[0], live[1]), 0);
    int reused = 0;
    for (int i = 0; i < kFrames; ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        if (ages[size_t(i)] == 0)
        {
            EXPECT_EQ(xetest::DifferingPixels(copied[size_t(i)], live[size_t(i)]), 0);
            continue;
        }
        ++reused;
        EXPECT_EQ(xetest::DifferingPixels(copied[size_t(i)], live[size_t(i - ages[size_t(i)])]), 0);
    }
    EXPECT_EQ(reused, kFrames - 4); // redrawn on the first frame and every few after

    // Once the box goes the level is drawn whole again.
    host.mApp.CloseDialogById(5);
    host.mApp.ProcessDeferredDeletes();
    box = nullptr;
    draw();
    EXPECT_EQ(run.mLevel.mUnder.mTop, nullptr);
    wm.mScreenImage = nullptr;
    wm.RemoveChild(&above);
    wm.RemoveChild(&run.mLevel);
    run.mLevel.RemoveChild(&puzzle);
}

// The window closing over a level: where the player could have left by the
// in-game Exit, the level is saved as that Exit saves it (OnLevelExit, the
// profile's keys, OnSave, the file, the profiles) and is finished; where
// the save on disk already says all (starting, in a tunnel, lost, gone),
// nothing is written.
TEST(LevelStage, ClosingTheWindowSavesTheLevelAsItsExitDoes)
{
    enum How
    {
        kPlaying,
        kPaused,
        kLeavingToTheMenu,
        kScriptExitWithoutSave,
        kBeforeTheTrigger,
        kInTheTunnel,
        kLost,
        kFinished,
    };
    struct Case
    {
        const char* name;
        How how;
        bool exits; // OnLevelExit and the profile's keys
        bool saves;
    } cases[] = {
        {"playing", kPlaying, true, true},
        {"paused", kPaused, true, true},
        {"on its way to the menu", kLeavingToTheMenu, true, true},
        {"a script's exit without a save", kScriptExitWithoutSave, true, false},
        {"before its trigger", kBeforeTheTrigger, false, false},
        {"in the tunnel", kInTheTunnel, false, false},
        {"lost", kLost, false, false},
        {"finished", kFinished, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelHostFixture host;
        LevelRun run(host);
        XeLevelPlayData& level = run.mLevel;
        if (c.how == kBeforeTheTrigger)
            run.Update();
        else
            run.Start();
        level.AddKeyObject("inv_key", 0, 0);
        switch (c.how)
        {
        case kPaused:
            level.PauseLevel(true);
            break;
        case kLeavingToTheMenu:
            level.ExitToMenu(true);
            run.Update();
            ASSERT_EQ(level.mState, State::kStateLevelDone);
            break;
        case kScriptExitWithoutSave:
            level.ExitToMenu(false);
            break;
        case kInTheTunnel:
            level.SetNextLevel(1);
            level.LevelComplete(false, 0);
            run.Update(3);
            ASSERT_EQ(level.mState, State::kStateTunnelStart);
            break;
        case kLost:
            level.mPstate.mPlayerLost = true;
            break;
        case kFinished:
            level.ExitToMenu(true);
            run.Update(3);
            ASSERT_TRUE(level.IsFinished());
            break;
        default:
            break;
        }
        // The tunnel's own save, queued at the door, lands first: only what the
        // close writes is looked at.
        platform::SaveFileWriter().Wait();
        platform::RemoveFile(host.SavePath());
        host.SetProfile("InLocation", 0);
        host.SetProfile("NewGame", 1);
        host.TakeCalls();
        const unsigned stateBefore = level.mState;
        const int profileSaves = host.mProfileSaves;

        level.SaveOnClose();
        const std::vector<std::string> calls = host.TakeCalls();
        EXPECT_EQ(Has(calls, "door:OnLevelExit"), c.exits);
        EXPECT_EQ(Has(calls, "inv_key:OnSave"), c.saves);
        EXPECT_EQ(platform::FileExists(host.SavePath()), c.saves);
        EXPECT_EQ(host.ProfileInt("InLocation"), c.exits ? 1 : 0);
        EXPECT_EQ(host.ProfileInt("NewGame"), c.exits ? 0 : 1);
        EXPECT_EQ(host.mProfileSaves, profileSaves + (c.exits ? 1 : 0));
        EXPECT_EQ(level.mState, c.exits ? unsigned(State::kStateFinished) : stateBefore);
        if (!c.exits)
            continue;
        level.SaveOnClose();
        EXPECT_TRUE(host.TakeCalls().empty()) << "saved once";
    }

    // The next Play resumes the level with what the player carried.
    LevelHostFixture host;
    {
        LevelRun run(host);
        run.Start();
        run.mLevel.AddKeyObject("inv_key", 0, 0);
        run.mLevel.SaveOnClose();
    }
    LevelRun resumed(host);
    resumed.Start();
    EXPECT_EQ(resumed.Names(), (std::vector<std::string>{"inv_key", "bg", "door"}));
}

TEST(LevelStage, BadIndexesAndNamesAreRefused)
{
    struct Case
    {
        const char* name;
        const char* loadStage;
        const char* loadLevel;
        int profileStage;
        const char* error;
    } cases[] = {
        {"stage past the end", "2", "0", 0,
         "XeLevelPlayData :: NewStage(): Current Stage (2) is not valid."},
        {"negative profile stage", nullptr, nullptr, -1,
         "XeLevelPlayData :: NewStage(): Current Stage (-1) is not valid."},
        {"level past the stage", "0", "3", 0,
         "XeLevelPlayData :: NewStage(): Current Level (3) is not valid."},
        {"negative level", "0", "-1.5", 0,
         "XeLevelPlayData :: NewStage(): Current Level (-1) is not valid."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelHostFixture host;
        if (c.loadStage)
        {
            host.SetCfg("LoadStage", c.loadStage);
            host.SetCfg("LoadLevel", c.loadLevel);
        }
        host.SetProfile("CurrentStage", c.profileStage);
        XeLevelPlayData level(&host);
        try
        {
            level.Update();
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()),
                      std::string("XeLevelPlayData :: UpdateInit(): Runtime error: NewStage() "
                                  "failed: ") +
                          c.error);
        }
        EXPECT_EQ(level.mState, State::kStateInit);
        EXPECT_EQ(level.mStage, nullptr);
        EXPECT_NE(host.LogText().find(c.error), std::string::npos);
    }

    // A next level outside the stage keeps the player where they are; an
    // unknown template name adds nothing.
    LevelHostFixture host;
    LevelRun run(host);
    run.Start();
    host.TakeCalls();
    run.mLevel.SetNextLevel(7);
    run.mLevel.ChangeLevel();
    EXPECT_EQ(run.mLevel.GetCurrentLevel(), 0);
    EXPECT_EQ(run.Names(), (std::vector<std::string>{"bg", "door"}));
    EXPECT_EQ(host.TakeCalls(), (std::vector<std::string>{"bg:OnLevelLoad", "door:OnLevelLoad"}));
    run.mLevel.AddKeyObject("no_such", 1, 2);
    EXPECT_TRUE(run.mLevel.mObjs.empty());
    const std::string log = host.LogText();
    EXPECT_NE(log.find("Next Level (7) is not valid."), std::string::npos);
    EXPECT_NE(log.find("No database object named \"no_such\""), std::string::npos);
}

TEST(LevelStage, LookUpsFollowTheListAndItsEmptyName)
{
    LevelHostFixture host;
    LevelRun run(host);
    run.Start();
    XeLevelPlayData& level = run.mLevel;
    EXPECT_EQ(level.FindObjectByName("door"), level.mLevelObjs[1]);
    EXPECT_TRUE(level.IfObjectExists("bg"));
    EXPECT_FALSE(level.IfObjectExists("Door"));
    EXPECT_NE(level.FindGameObjectWset("door"), nullptr);
    level.mLevelObjs[0]->mName = "";
    EXPECT_EQ(level.FindObjectByName(""), level.mLevelObjs[0]);
    EXPECT_EQ(level.FindObjectWset(""), nullptr);
    EXPECT_EQ(level.FindGameObjectWset(""), nullptr);
}

TEST(LevelDrawing, ShakeOffsetsTheSceneNotTheOverlay)
{
    LevelHostFixture host;
    LevelRun run(host);
    run.Start();
    XeLevelPlayData& level = run.mLevel;
    auto* probe = new DrawProbe;
    probe->mCurImg = 1;
    level.mObjs.push_back(probe);
    level.SetupScreenShake(6.0f, 30);

    FrameworkX::MemoryImage target;
    target.Allocate(16, 16);
    FrameworkX::Graphics g(&target);
    std::srand(7);
    int frames = 0;
    while (level.mLpStats.mDoShake && frames < 100)
    {
        const float a = level.mLpStats.mShakeAmplitude.GetVal();
        const size_t before = probe->mOffsets.size();
        level.Draw(&g);
        ASSERT_EQ(probe->mOffsets.size(), before + 1);
        const auto [dx, dy] = probe->mOffsets.back();
        if (a != 0.0f)
        {
            EXPECT_EQ(std::abs(dx), a);
            EXPECT_EQ(std::abs(dy), a);
        }
        else
        {
            EXPECT_EQ(dx, 0.0f);
            EXPECT_EQ(dy, 0.0f);
        }
        level.UpdateF(1.0f);
        ++frames;
    }
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32);
    EXPECT_FALSE(level.mLpStats.mShakeSign);
    EXPECT_EQ(g.mTranslateX, 0.0f);

    // Both signs come up on each axis.
    auto signs = [&](bool x)
    {
        int neg = 0;
        int pos = 0;
        for (const auto& [dx, dy] : probe->mOffsets)
        {
            const float v = x ? dx : dy;
            neg += v < 0;
            pos += v > 0;
        }
        return neg > 0 && pos > 0;
    };
    EXPECT_TRUE(signs(true));
    EXPECT_TRUE(signs(false));

    // The held object is drawn by the overlay only, and unshaken.
    level.SetupScreenShake(6.0f, 30);
    level.MouseTheObject(probe);
    probe->mOffsets.clear();
    level.Draw(&g);
    EXPECT_TRUE(probe->mOffsets.empty());
    level.DrawOverlay(&g);
    ASSERT_EQ(probe->mOffsets.size(), 1u);
    EXPECT_EQ(probe->mOffsets[0], std::make_pair(0.0f, 0.0f));
}

TEST(LevelDrawing, ZoomCentreAndValues)
{
    LevelHostFixture host;
    LevelRun run(host);
    run.Start();
    XeLevelPlayData& level = run.mLevel;
    level.mLpStats.mMouseOldX = 300;
    level.mLpStats.mMouseOldY = 400;
    level.SetupZoom(1.0f, 2.0f, XE_ANCM_LINEAR, 10, false);
    EXPECT_EQ(level.mLpStats.mZoomCenterX, 300);
    EXPECT_EQ(level.mLpStats.mZoomCenterY, 400);
    level.SetupZoom(1.0f, 2.0f, XE_ANCM_LINEAR, 10, true);
    EXPECT_EQ(level.mLpStats.mZoomCenterX, 512);
    EXPECT_EQ(level.mLpStats.mZoomCenterY, 384);
    for (int i = 0; i < 10; ++i)
        level.UpdateF(1.0f);
    EXPECT_FLOAT_EQ(level.mLpStats.mZoom.GetVal(), 2.0f);
}

} // namespace

// The application's box services play nothing for a sound the content lacks,
// where the player itself reports it.
TEST(LevelBoxServices, AnUnknownSoundPlaysNothing)
{
    struct NoSounds : XeSoundIdSource
    {
        int GetSoundOrThrow(const std::string& id) override
        {
            throw FrameworkX::ResourceManagerException("Sound resource not found: " + id);
        }
    } ids;
    LevelHostFixture host;
    XeSoundServices services;
    services.mSoundIds = &ids;
    // No device: the look-up comes before any playing.
    FrameworkX::DSoundManager sounds(false);
    services.mSoundManager = &sounds;
    host.mSound.SetServices(services);
    EXPECT_THROW(host.mSound.PlaySfx("MvSFX_missing"), FrameworkX::ResourceManagerException);
    EXPECT_NO_THROW(BoxServices(&host).BoxPlaySfx("MvSFX_missing"));
}
