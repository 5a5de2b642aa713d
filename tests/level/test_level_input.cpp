// The level's click road, the object held at the mouse and the hover calls,
// on the generated game of level_fixture.h: every object's screen polygon is
// the triangle (0, 0), (10, 0), (10, 10) from its position, so a point
// (8, 2) from an object's position hits it.

#include "level_fixture.h"

#include "app/core/xe_profiler.h"
#include "gamedata/xe_morvessa_object.h"
#include "level/mv_obj_info_box.h"
#include "level/mv_object_bar.h"
#include "level/xe_level_effects.h"
#include "level/xe_level_key_cover.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

class LevelInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRun.Start();
        mHost.TakeCalls();
    }
    XeLevelPlayData& Level() { return mRun.mLevel; }
    MorvessaObject* Obj(const std::string& name) { return Level().FindObjectByName(name); }
    std::vector<std::string> Clicks()
    {
        std::vector<std::string> clicks;
        for (const std::string& call : mHost.TakeCalls())
            if (call.find(":OnClick") != std::string::npos ||
                call.find(":OnUnMoused") != std::string::npos)
                clicks.push_back(call);
        return clicks;
    }

    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

TEST_F(LevelInput, OnlySingleClicksReachObjects)
{
    // bg at (0, 0), door at (10, 0).
    for (int count : {2, -2, 3, -1})
        Level().MouseDown(18, 2, count);
    EXPECT_TRUE(Clicks().empty());
    Level().MouseDown(18, 2, 1);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"door:OnClick"});
    Level().PauseLevel(false);
    Level().MouseDown(18, 2, 1);
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(LevelInput, OrderOfTestsAndTheHeldObject)
{
    struct Case
    {
        const char* name;
        const char* hooks;
        std::vector<std::string> clicks;
    } cases[] = {
        // The door lies over bg and further right: tested first.
        {"door takes it", "hooks['door:OnClick'] = function() return true end", {"door:OnClick"}},
        {"door passes it on",
         "hooks['door:OnClick'] = nil hooks['bg:OnClick'] = function() return true end",
         {"door:OnClick", "bg:OnClick"}},
        // Nothing takes it: the held item drops.
        {"nothing takes it",
         "hooks['bg:OnClick'] = nil",
         {"door:OnClick", "bg:OnClick", "inv_key:OnUnMoused"}},
    };
    Obj("door")->SetPosition(1, 0);
    Level().AddKeyObject("inv_key", 500, 500);
    MorvessaObject* key = Obj("inv_key");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Level().MouseTheObject(key);
        mHost.Run(c.hooks);
        mHost.TakeCalls();
        Level().MouseDown(8, 2, 1);
        EXPECT_EQ(Clicks(), c.clicks);
        EXPECT_EQ(Level().IsObjectMoused(key), c.clicks.back() != "inv_key:OnUnMoused");
    }
    EXPECT_TRUE(key->mCsData.GetBool("Unmousing"));

    // Inventory items are tested before the scene, whatever their depth.
    mHost.Run("hooks['door:OnClick'] = function() return true end");
    Obj("door")->mZ = 9;
    key->SetPosition(1, 0);
    Level().MouseDown(8, 2, 1);
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"inv_key:OnClick", "door:OnClick"}));
    EXPECT_EQ(Level().mLevelObjs.front(), Obj("door")); // the list keeps the hit order
}

TEST_F(LevelInput, HeldObjectLagsOneMoveAndHoverCallsFollowTheUpdate)
{
    mHost.AddImage("IMG_inv_key", 40, 20);
    Level().AddKeyObject("inv_key", 500, 500);
    MorvessaObject* key = Obj("inv_key");
    Level().MouseMove(100, 100);
    Level().MouseTheObject(key);
    EXPECT_EQ(key->mMover.GetPos().x, 70.0f); // 3/4 of its cel width back
    EXPECT_EQ(key->mMover.GetPos().y, 85.0f);
    Level().MouseMove(300, 300);
    EXPECT_EQ(key->mMover.GetPos().x, 70.0f);
    Level().MouseMove(400, 400);
    EXPECT_EQ(key->mMover.GetPos().x, 270.0f);
    key->mCsData.SetVal("MouseOffX0", 5);
    key->mCsData.SetVal("MouseOffY0", 6);
    Level().MouseMove(18, 2);
    EXPECT_EQ(key->mMover.GetPos().x, 395.0f);
    EXPECT_EQ(key->mMover.GetPos().y, 394.0f);
    Level().MouseLeave();
    EXPECT_FALSE(Level().IsMoused());

    // The hovered object is taken once per playing update.
    Level().mIsOver = true;
    mHost.TakeCalls();
    Level().MouseMove(18, 2);
    mRun.Update();
    Level().MouseMove(17, 2);
    Level().MouseMove(300, 300);
    std::vector<std::string> hover;
    for (const std::string& call : mHost.TakeCalls())
        if (call.find("Mouse") != std::string::npos)
            hover.push_back(call);
    EXPECT_EQ(hover, (std::vector<std::string>{"door:OnMouseEnter", "door:OnMouseLeave"}));
    int poly = -5;
    Level().mLpStats.mMouseOldX = 18;
    Level().mLpStats.mMouseOldY = 2;
    EXPECT_EQ(Level().mLevelObjs[Level().FindObjectUnderMouse(poly, false)]->mName, "door");
    EXPECT_EQ(poly, 0);
}

TEST_F(LevelInput, TheHoveredObjectSetsTheCursor)
{
    mHost.Run("Obj.GetCursorInfo = function(o) "
              "if o.mName == 'door' then return {[0] = true, [1] = 3} end "
              "return {[0] = false, [1] = 0} end");
    Level().mIsOver = true;
    Level().MouseMove(18, 2);
    mRun.Update();
    EXPECT_GE(Level().mLpStats.mMouseObjIdx, 0);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), 3);
    Level().MouseMove(600, 600);
    mRun.Update();
    EXPECT_EQ(Level().mLpStats.mMouseObjIdx, -1);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), 0);
}

// The door's script asks for its name label as the pointer enters it: the
// label shows after its wait, stays while the pointer does, and leaves with
// the pointer, whether the pointer goes to the bare scene or onto a box laid
// over the level (the level is then no longer under it).
TEST_F(LevelInput, ANameLabelStaysWithThePointerOnItsObjectAndLeavesWithIt)
{
    mHost.Run("Obj.OnMouseEnter = function(o) "
              "if o.mName == 'door' then o.mPdata:ShowObjInfo('Door', XeVector2d(15, 0)) end end");
    struct Case
    {
        const char* name;
        void (*leave)(XeLevelPlayData&);
    };
    const Case cases[] = {
        {"to the bare scene", [](XeLevelPlayData& l) { l.MouseMove(600, 600); }},
        {"onto a box", [](XeLevelPlayData& l) { l.mIsOver = false; }},
        {"as the level info box opens",
         [](XeLevelPlayData& l) { l.ShowImportantInfo("Listen."); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Level().mIsOver = true;
        Level().MouseMove(600, 600);
        mRun.Update();
        Level().MouseMove(18, 2);
        mRun.Update(60);
        EXPECT_EQ(Level().mObjInfo.mText, "Door");
        EXPECT_GE(Level().mObjInfo.mState, MvObjInfoBox::kShown);
        EXPECT_LT(Level().mObjInfo.mState, MvObjInfoBox::kClosing);
        c.leave(Level());
        mRun.Update(30);
        EXPECT_FALSE(Level().mObjInfo.IsOpen());
        if (Level().mInfo.IsAlive())
        {
            Level().mInfo.Close();
            mRun.Update(400);
        }
    }
}

} // namespace

namespace
{

TEST_F(LevelInput, TheBarCoversTheSceneButNotItsItems)
{
    mHost.AddImage(MvObjectBar::kImageId, 1024, 168);
    Level().mBar.Init(&mHost, &Level()); // measured again with its picture
    Level().mLpStats.mMouseOldX = 208;
    Level().mLpStats.mMouseOldY = 602;
    Level().mBar.mMode = MvObjectBar::kModeAutomatic; // stays up under the mouse
    Level().mBar.ShowBar(1, false);
    mRun.Update(2);
    ASSERT_EQ(Level().mBar.mState, MvObjectBar::kShown);
    ASSERT_TRUE(Level().mBar.ContainsPoint(208, 602));

    // The door lies under the bar's picture: neither found nor clicked.
    Obj("door")->SetPosition(200, 600);
    int poly = -1;
    EXPECT_EQ(Level().FindObjectUnderMouse(poly, false), -1);
    Level().AddKeyObject("inv_key", 500, 500);
    MorvessaObject* key = Obj("inv_key");
    Level().MouseTheObject(key);
    mHost.TakeCalls();
    Level().MouseDown(208, 602, 1);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"inv_key:OnUnMoused"}); // the bar took it

    // An item on the bar is found, and one that takes a click restarts the
    // bar's idle count.
    key->SetPosition(200, 600);
    const int index = Level().FindObjectUnderMouse(poly, false);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Level().mLevelObjs[size_t(index)], key);
    mHost.Run("hooks['inv_key:OnClick'] = function() return true end");
    Level().mBar.mIdleCount = 500;
    Level().MouseDown(208, 602, 1);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"inv_key:OnClick"});
    EXPECT_EQ(Level().mBar.mIdleCount, 0);
}

} // namespace

namespace
{

// A puzzle over the level: it holds the level's keys while it is a child.
struct OpenPuzzle : FrameworkX::Widget, XeLevelKeyCover
{
    bool CoversLevelKeys() const override { return true; }
};

// A help box drawn over the door: a click on it is the box's while it
// shows (the door under it is not what the player aimed at), the door's
// again once the box fades; a puzzle opened over the level puts it away.
TEST_F(LevelInput, AHelpBoxTakesTheClicksOnItAndGivesWayToAPuzzle)
{
    mHost.AddImage("HELP", 100, 50);
    auto showHelp = [&] {
        delete Level().mHelp;
        auto* help = new XeHelpEffect(&Level(), &mHost, mHost.mImages["HELP"].get(), nullptr, 0,
                                      0, 0, 0, 0, 0, "Look", 0, 0, false, false);
        Level().mHelp = help;
        return help;
    };
    XeHelpEffect* help = showHelp();
    ASSERT_TRUE(help->Covers(18, 2));
    Level().MouseDown(18, 2, 1); // fading in
    EXPECT_EQ(Clicks(), std::vector<std::string>{});
    EXPECT_EQ(help->mState, 1);
    mRun.Update(30);
    ASSERT_EQ(help->mState, 2);
    Level().MouseDown(18, 2, 1);
    EXPECT_TRUE(Clicks().empty());
    EXPECT_EQ(help->mState, 3);
    Level().MouseDown(18, 2, 1);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"door:OnClick"});
    // Beside the box a click goes on to the scene and dismisses it.
    help = showHelp();
    mRun.Update(30);
    Level().MouseDown(108, 2, 1);
    EXPECT_EQ(help->mState, 3);

    help = showHelp();
    mRun.Update(30);
    OpenPuzzle puzzle;
    Level().AddChild(&puzzle);
    EXPECT_EQ(help->mState, 3);
    Level().RemoveChild(&puzzle);
}

TEST_F(LevelInput, HitOrder)
{
    // bg and door overlap at (8, 2) from (0, 0); the one tested first comes
    // first in the list and is the one found.
    struct Place
    {
        int curImg, z;
        float x, y;
    };
    struct Case
    {
        const char* name;
        Place bg, door;
        const char* first;
    } cases[] = {
        {"deeper first", {0, 1, 0, 0}, {0, 0, 0, 0}, "bg"},
        {"a close-up before any depth", {0, 5, 0, 0}, {1, 0, 0, 0}, "door"},
        {"lower on the screen first", {0, 0, 7, 0}, {0, 0, 0, 1}, "door"},  // 800 > 7
        {"y x 800 + x, not y first", {0, 0, 0, 1}, {0, 0, 801, 0}, "door"}, // 801 > 800
        {"further right on one line", {0, 0, 3, 1}, {0, 0, 2, 1}, "bg"},
        {"a tie keeps the order", {0, 0, 2, 1}, {0, 0, 2, 1}, "bg"},
    };
    mHost.AddImage("MV_IMG_CMN_ZOOM_BOX", 100, 100); // measured in a close-up
    MorvessaObject* bg = Obj("bg");
    MorvessaObject* door = Obj("door");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (auto [obj, spec] : {std::pair{bg, c.bg}, std::pair{door, c.door}})
        {
            obj->mCurImg = spec.curImg;
            obj->mZ = spec.z;
            obj->SetPosition(spec.x, spec.y);
        }
        int poly = -1;
        Level().FindObjectUnderMouse(poly, false); // sorts the list
        EXPECT_EQ(mRun.Names().front(), c.first);
    }

    // An item is found before the scene even under a deeper object, and an
    // item in its close-up before a deeper item.
    for (MorvessaObject* obj : {bg, door})
        obj->mCurImg = 0;
    Level().AddKeyObject("inv_key", 500, 500);
    Level().AddKeyObject("inv_gem", 500, 500);
    MorvessaObject* key = Obj("inv_key");
    MorvessaObject* gem = Obj("inv_gem");
    key->SetPosition(0, 0);
    door->SetPosition(0, 0);
    door->mZ = 9;
    Level().mLpStats.mMouseOldX = 8;
    Level().mLpStats.mMouseOldY = 2;
    int poly = -1;
    EXPECT_EQ(Level().mLevelObjs[size_t(Level().FindObjectUnderMouse(poly, false))], key);
    gem->mZ = 9;
    key->mCurImg = 1;
    Level().FindObjectUnderMouse(poly, false);
    EXPECT_EQ(mRun.Names().front(), "inv_key");
}

TEST_F(LevelInput, PauseKeysActOnlyBetweenPlayAndTheStageEnd)
{
    using State = XeLevelPlayData::State;
    for (unsigned s = State::kStateStart; s <= State::kStateFinished; ++s)
    {
        if (s == State::kStatePaused)
            continue;
        SCOPED_TRACE(s);
        Level().mState = s;
        Level().KeyDown(platform::VK_SPACE);
        const bool pauses = s >= State::kStatePlay && s <= State::kStateLeaveStage;
        EXPECT_EQ(Level().mState, pauses ? unsigned(State::kStatePaused) : s);
        Level().KeyDown(platform::VK_PAUSE);
        EXPECT_EQ(Level().mState, s);
    }
}

TEST_F(LevelInput, F4TogglesTheProfilerOnlyWithTheDeveloperKeys)
{
    ASSERT_FALSE(XeProfiler::IsRunning());
    mHost.mApp.mDebugKeys = false;
    Level().KeyDown(platform::VK_F4);
    EXPECT_FALSE(XeProfiler::IsRunning());

    mHost.mApp.mDebugKeys = true;
    Level().KeyDown(platform::VK_F4);
    const bool started = XeProfiler::IsRunning();
    Level().KeyDown(platform::VK_F4);
    EXPECT_TRUE(started);
    EXPECT_FALSE(XeProfiler::IsRunning());
    EXPECT_NE(mHost.LogText().find("Profiler report"), std::string::npos);
}

TEST_F(LevelInput, TheSparkleRateFollowsTheSizeOfTheHoveredPolygon)
{
    // Three emitters: one with a 10 x 10 spawn square, one without corners
    // and one on a line; each at rate 1.
    datatree::Write(mHost.mDir.Path(),
                    {{"sparks.xml", "<ResourceManifest><Resources>"
                                    "<Emitter id=\"SPARK\" Path=\"spark.xml\"/>"
                                    "</Resources></ResourceManifest>"},
                     {"spark.xml", "<Emitters>"
                                   "<XeParticleInitInfo0><mSpawnRate Value=\"1\"/><mPts>"
                                   "<Point0 X=\"0\" Y=\"0\"/><Point1 X=\"10\" Y=\"0\"/>"
                                   "<Point2 X=\"10\" Y=\"10\"/><Point3 X=\"0\" Y=\"10\"/>"
                                   "</mPts></XeParticleInitInfo0>"
                                   "<XeParticleInitInfo1><mSpawnRate Value=\"1\"/>"
                                   "</XeParticleInitInfo1>"
                                   "<XeParticleInitInfo2><mSpawnRate Value=\"1\"/><mPts>"
                                   "<Point0 X=\"0\" Y=\"0\"/><Point1 X=\"10\" Y=\"0\"/>"
                                   "</mPts></XeParticleInitInfo2></Emitters>"}});
    {
        datatree::CurrentFolder here(mHost.mDir.Path());
        mHost.mData.LoadEmitters("sparks.xml");
    }
    mHost.Run("sparkle = 'SPARK' Obj.GetParticleSystemInfo = function(o) "
              "return {[0] = o.mName == 'door', [1] = sparkle} end");
    struct Case
    {
        float width; // of a 10 pixel high rectangle: 10 x the emitter's area at 100
        float rate;
    } cases[] = {
        {20, 2}, {30, 3}, {50, 3}, {70, 3}, {100, 4},
    };
    MorvessaObject* door = Obj("door");
    Level().mIsOver = true;
    Level().MouseMove(18, 2); // (8, 2) on the door
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        MvClickPoly rect;
        rect.mActive = true;
        rect.mPoly = {{0, 0}, {c.width, 0}, {c.width, 10}, {0, 10}};
        door->mScrHspots = {rect};
        DeleteParticleSystem(Level().mLpStats.mSparkle);
        mRun.Update();
        const auto& emitters = Level().mLpStats.mSparkle.mEmitters;
        ASSERT_EQ(emitters.size(), 3u);
        EXPECT_FLOAT_EQ(emitters[0]->mInfo.mSpawnRate, c.rate);
        ASSERT_EQ(emitters[0]->mInfo.mPts.size(), 4u);
        EXPECT_EQ(emitters[0]->mInfo.mPts[2].x, c.width);
        // An emitter polygon that cannot be measured leaves the rate.
        EXPECT_EQ(emitters[1]->mInfo.mSpawnRate, 1.0f);
        EXPECT_EQ(emitters[2]->mInfo.mSpawnRate, 1.0f);
        EXPECT_EQ(Level().mLpStats.mSparkleLayer, 1);
    }

    mHost.Run("sparkle = 'NO_SUCH_SPARK'");
    DeleteParticleSystem(Level().mLpStats.mSparkle);
    try
    {
        mRun.Update();
        ADD_FAILURE() << "an unknown sparkle was taken";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "XeLevelPlayData :: UpdateMouseSparkle(): Could not find emitter "
                               "info for NO_SUCH_SPARK");
    }
}

TEST_F(LevelInput, ScriptsHoldOnlyObjects)
{
    Level().AddKeyObject("inv_key", 500, 500);
    mHost.Run("hooks['door:OnClick'] = function(o) level = o.mPdata return true end");
    Level().MouseDown(18, 2, 1);
    mHost.Run("level:MouseTheObject(level:FindObjectByName('inv_key'))");
    ASSERT_TRUE(Level().IsObjectMoused(Obj("inv_key")));
    for (const char* script : {"level:MouseTheObject(nil)", "level:MouseTheObject(MvClickPoly())",
                               "level:MouseTheObject(level)", "level:MouseTheObject(3)"})
    {
        EXPECT_ANY_THROW(mHost.Run(script)) << script;
        lua_settop(mHost.mLua.mLuaState, 0);
        EXPECT_TRUE(Level().IsObjectMoused(Obj("inv_key"))) << script;
    }
}

} // namespace
