// The level as its object scripts steer it, on the generated game of
// level_fixture.h (bg at (0, 0), door at (10, 0), each hit at (8, 2) from its
// position): the bar shown and hidden by a script, the look-ups by name, the
// object under the mouse, and nil arguments.

#include "level_fixture.h"

#include "gamedata/xe_morvessa_object.h"
#include "level/mv_object_bar.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// Each test gets a level that has already started, bound into the host's Lua state as the global
// "level", so scripts and the test's checks act on one and the same object.
class LevelScriptApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRun.Start();
        luabind::globals(mHost.mLua.mLuaState)["level"] = &Level();
        // Discards the calls recorded while the level started and was bound, so later checks see
        // only the calls a test causes.
        mHost.TakeCalls();
    }
    XeLevelPlayData& Level() { return mRun.mLevel; }
    // "" when the script ran, else its error.
    std::string Run(const std::string& lua)
    {
        try
        {
            mHost.Run(lua);
            return "";
        }
        catch (const std::exception& e)
        {
            // A failed script can leave values on the Lua stack; emptying it lets the next Run
            // begin from a clean stack.
            lua_settop(mHost.mLua.mLuaState, 0);
            // An exception with an empty message still returns "error", so a failing script never
            // looks like the "" of success.
            return e.what()[0] ? e.what() : "error";
        }
    }

    // Declared before mRun, which takes it by reference: it is built first and destroyed last.
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

TEST_F(LevelScriptApi, HideObjectBarSlidesOnlyABarNotAlreadyOnItsWay)
{
    using B = MvObjectBar;
    // One row per bar state and request: the state set beforehand, whether the script hides or
    // shows, and the expected result.
    struct Case
    {
        int state;
        bool hide;
        int after; // the bar's state afterwards
        bool slides;
    } cases[] = {
        {B::kShown, true, B::kHiding, true},    {B::kShowing, true, B::kHiding, true},
        {B::kHiding, true, B::kHiding, false},  {B::kHidden, true, B::kHidden, false},
        {B::kHidden, false, B::kShowing, true}, {B::kHiding, false, B::kShowing, true},
        {B::kShown, false, B::kShown, false},   {B::kShowing, false, B::kShowing, false},
    };
    MvObjectBar& bar = Level().mBar;
    for (const Case& c : cases)
    {
        // Each case starts from a bar at rest: no slide running, timer at zero, not busy, so a
        // leftover slide from the case before cannot leak into it.
        bar.mMover.EndMove();
        bar.mMover.mAmAnimTimer = 0;
        bar.mState = c.state;
        bar.mBusy = false;
        // Only kShown reads as true; for example, kShowing gives the script
        // "assert(level:ObjectBarState() == false)".
        const std::string wanted = c.state == B::kShown ? "true" : "false";
        EXPECT_EQ(Run("assert(level:ObjectBarState() == " + wanted + ")"), "") << c.state;
        EXPECT_EQ(Run(std::string("level:HideObjectBar(") + (c.hide ? "true" : "false") + ")"), "");
        EXPECT_EQ(bar.mState, c.after) << c.state << " " << c.hide;
        // A slide asked by a script holds the bar's own rules until it ends,
        // and takes the slide time from a standing start.
        EXPECT_EQ(bar.mBusy, c.slides) << c.state << " " << c.hide;
        // A case with no slide keeps the zero set at the top of the loop.
        EXPECT_EQ(bar.mMover.mAmAnimTimer, c.slides ? float(B::kSlideTime) : 0.0f)
            << c.state << " " << c.hide;
        if (c.slides)
        {
            // The target's y gives the slide's direction: the hidden position when hiding, the
            // shown one when showing.
            EXPECT_EQ(bar.mMover.GetTarget().y, c.hide ? bar.mHiddenPos.y : bar.mShownPos.y);
        }
    }
}

TEST_F(LevelScriptApi, AnEmptyNameFindsTheUnnamedObjectOnlyByName)
{
    MorvessaObject* bg = Level().FindObjectByName("bg");
    ASSERT_NE(bg, nullptr);
    // With its name blanked, bg is the one object whose name is "".
    bg->mName = "";
    // The 7 marks bg, so the first script can tell that the object found by '' is bg itself.
    bg->mCsData.SetVal("probe", 7);
    // Only the by-name look-ups reach the unnamed object. The Wset look-ups return nil for '', and
    // 'Door' matches nothing although 'door' does.
    for (const char* script : {
             "assert(level:FindObjectByName('').mCsData:GetInt('probe') == 7)",
             "assert(level:IfObjectExists(''))",
             "assert(level:FindObjectWset('') == nil and level:FindGameObjectWset('') == nil)",
             "assert(level:FindGameObjectWset('door').mName == 'door')",
             "assert(level:FindObjectWset('Door') == nil and not level:IfObjectExists('Door'))",
         })
        EXPECT_EQ(Run(script), "") << script;
}

TEST_F(LevelScriptApi, TheObjectUnderTheMouseComesWithItsPolygon)
{
    struct Case
    {
        int x, y;
        bool acceptBox;
        bool closeUp;     // the door open in its close-up at (300, 300)
        const char* name; // "" for none
        // -1 means no polygon was hit.
        int poly;
    } cases[] = {
        {18, 2, false, false, "door", 0},
        {900, 700, true, false, "", -1},
        // Inside the close-up's box but on none of its polygons.
        {350, 350, true, true, "door", -1},
        {350, 350, false, true, "", -1},
    };
    mHost.AddImage("MV_IMG_CMN_ZOOM_BOX", 100, 100);
    MorvessaObject* door = Level().FindObjectByName("door");
    // Moves the door so that its close-up sits at (300, 300), where the close-up cases expect it.
    door->mFrmPos = XeVector2d(300, 300);
    lua_State* L = mHost.mLua.mLuaState;
    for (const Case& c : cases)
    {
        // Picture 1 is the close-up, and picture 0 is the plain door.
        door->mCurImg = c.closeUp ? 1 : 0;
        Level().mLpStats.mMouseOldX = c.x;
        Level().mLpStats.mMouseOldY = c.y;
        // The script stores both results in the Lua globals index and poly, which are read back
        // below.
        ASSERT_EQ(Run(std::string("index, poly = level:FindObjectUnderMouse(") +
                      (c.acceptBox ? "true" : "false") + ")"),
                  "");
        const int index = luabind::object_cast<int>(luabind::globals(L)["index"]);
        // A negative index means no object was found. at() throws on an index past the end, so a
        // bad index cannot read out of range.
        const std::string name = index < 0 ? "" : Level().mLevelObjs.at(size_t(index))->mName;
        EXPECT_EQ(name, c.name) << c.x << "," << c.y << " " << c.acceptBox;
        EXPECT_EQ(luabind::object_cast<int>(luabind::globals(L)["poly"]), c.poly)
            << c.x << "," << c.y << " " << c.acceptBox;
    }
}

TEST_F(LevelScriptApi, NilOrAnImpossibleArgumentIsAScriptErrorAndChangesNothing)
{
    // This makes mObjs hold one object, which the loop then checks each script leaves alone.
    Level().AddKeyObject("inv_key", 500, 500);
    // Discards the calls made while adding the key object, so the final check sees only calls the
    // scripts made.
    mHost.TakeCalls();
    for (const char* script : {
             "level:IsObjectMoused(nil)",
             "level:MouseTheObject(nil)",
             "level:FindObjectByName(nil)",
             "level:IfObjectExists(nil)",
             "level:FindObjectWset(nil)",
             "level:FindGameObjectWset(nil)",
             "level:AddKeyObject(nil, 1, 2)",
             "level:AddKeyObject('inv_gem', nil, 2)",
             "level:LevelComplete(nil, 0)",
             "level:LevelComplete(true, nil)",
             "level:SetNextLevel(nil)",
             "level:PauseLevel(nil)",
             "level:SetupCutScene(nil)",
             "level:SetupScreenShake(nil, 30)",
             "level:SetupZoom(1, 2, 1, nil, true)",
             "level:HideObjectBar(nil)",
             "level:FindObjectUnderMouse(nil)",
             "level:ShowHelp(nil, XeVector2d(1, 2), true, false)",
             "level:ShowHelp('x', nil, true, false)",
             "level:ShowInfo(nil, 0, 10)",
             "level:ShowObjInfo('x', nil)",
             "level:ShowImportantInfo(nil)",
             "level:ShowCurLevelInfo(nil)",
             "XeLevelPlayData.IsPlaying(nil)",
             "level.mCsData = nil",
             // Times the level's changers cannot run.
             "level:SetupScreenShake(6, 0)",
             "level:SetupScreenShake(6, -5)",
             "level:SetupZoom(1, 2, 1, 0, true)",
             "level:SetupZoom(1, 2, 0, 10, true)",
         })
    {
        // Every script must raise an error. The checks that follow prove the failure left the
        // level as it was: still playing, bar hidden, no shake, zoom at 1.
        EXPECT_NE(Run(script), "") << script;
        EXPECT_EQ(Level().mState, XeLevelPlayData::kStatePlay) << script;
        EXPECT_FALSE(Level().IsLevelFinished()) << script;
        EXPECT_EQ(Level().mObjs.size(), 1u) << script;
        EXPECT_FALSE(Level().IsMoused()) << script;
        EXPECT_EQ(Level().mBar.mState, MvObjectBar::kHidden) << script;
        EXPECT_FALSE(Level().mInfo.IsAlive()) << script;
        EXPECT_EQ(Level().mHelp, nullptr) << script;
        EXPECT_EQ(Level().mInfoText, nullptr) << script;
        EXPECT_FALSE(Level().mLpStats.mDoShake) << script;
        EXPECT_EQ(Level().mLpStats.mShakeAmplitude.GetVal(), 0.0f) << script;
        EXPECT_EQ(Level().mLpStats.mZoom.GetVal(), 1.0f) << script;
        EXPECT_FALSE(Level().mLpStats.mZoom.IsChanging()) << script;
        EXPECT_EQ(Level().mLpStats.mZoomCenterX, 0) << script;
    }
    // No failing script got far enough to call into any object.
    EXPECT_TRUE(mHost.TakeCalls().empty());
}

} // namespace
