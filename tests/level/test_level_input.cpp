// The level's click road, the object held at the mouse and the hover calls,
// on the generated game of level_fixture.h: every object's screen polygon is
// the triangle (0, 0), (10, 0), (10, 10) from its position, so a point
// (8, 2) from an object's position hits it.

#include "level_fixture.h"

#include "gamedata/xe_morvessa_object.h"
#include "level/mv_object_bar.h"

#include <gtest/gtest.h>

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
