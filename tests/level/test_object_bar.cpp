/*
 * Tests for MvObjectBar, a bar picture that slides between a hidden and a shown position and holds
 * a row of object slots. A recording host supplies the bar's images, frame time, screen height and
 * level mouse state, and logs every sound the bar asks for. Most tests build a bar with Init
 * against that host and a token level pointer, set fields directly, then step it with Update or
 * OnMouseDown and check state, positions, timers and sounds. The last test runs the bar inside a
 * level fixture, so the level supplies the stepping, the held object and the object list for
 * relinking.
 */
#include "level/mv_object_bar.h"

#include "level_fixture.h"

#include "gamedata/xe_morvessa_object.h"
#include "graphics/xe_graphics.h"

#include "../support/xe_recording_image.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using FrameworkX::Rect;
using xetest::RecordingImage;

// The bar picture is 1024 by 168: shown, the bar sits at (0, 600) on the
// 768-pixel screen; hidden, at (0, 747).
constexpr int kBarHeight = 168;
// Shown, the picture's bottom meets the screen's: 768 - 168 = 600.
constexpr float kShownY = 600;
// Hidden, 768 - 747 = 21 pixels of the picture stay on screen, the same height as the show strip
// the first test checks.
constexpr float kHiddenY = 747;

// Host that serves images from a map, appends each sound request in order to one of two logs, and
// returns whatever the tests put in its public fields.
class TestBarHost : public MvObjectBarHost
{
public:
    TestBarHost()
    {
        // The picture's width becomes the bar's width (1024) and its height the shown offset from
        // the screen bottom.
        AddImage(MvObjectBar::kImageId, 1024, kBarHeight);
        AddImage("SMALL", 40, 30);
        AddImage("PLACEHOLDER", 30, 20);
        // Two columns give this sheet cels of 15 by 20, which the drawing test expects.
        mImages["PLACEHOLDER"]->mCols = 2;
    }
    void AddImage(const std::string& id, int w, int h)
    {
        mImages[id] = std::make_unique<RecordingImage>(w, h);
    }

    // find rather than operator[] so an unknown id yields null without adding an empty entry.
    FrameworkX::Image* BarImage(const std::string& id) override
    {
        auto it = mImages.find(id);
        return it == mImages.end() ? nullptr : it->second.get();
    }
    void PlayBarSound(const std::string& id) override { mBarSounds.push_back(id); }
    void PlayLevelSfx(const std::string& id) override { mLevelSfx.push_back(id); }
    // With 10 ms frames the three-minute idle close takes 180000 / 10 + 1 = 18001 updates.
    int BarFrameTime() override { return mFrameTime; }
    int BarScreenHeight() override { return 768; }
    bool LevelInfoAlive() override { return mInfoAlive; }
    MvLevelMouseState LevelMouse() override { return mMouse; }
    // LevelMouse returns a copy, so the bar sees this clearing only on its next LevelMouse call.
    void ClearLevelMouseOver() override { mMouse.mMouseOverObject = nullptr; }

    // Each image is owned here; the raw pointers BarImage hands out stay valid for the host's
    // lifetime.
    std::map<std::string, std::unique_ptr<RecordingImage>> mImages;
    std::vector<std::string> mBarSounds;
    std::vector<std::string> mLevelSfx;
    int mFrameTime = 10;
    bool mInfoAlive = false;
    MvLevelMouseState mMouse;
};

// The bar hands its level to its slots and asks the level only through its
// host: a token stands for the level.
XeLevelPlayData* const kLevel = reinterpret_cast<XeLevelPlayData*>(alignof(std::max_align_t));

// Members are built in declaration order, so mHost exists before the constructor's Init uses it,
// and mBar is destroyed before mHost.
class ObjectBar : public ::testing::Test
{
protected:
    // Every fixture test starts from a bar initialised hidden, in manual mode.
    ObjectBar() { mBar.Init(&mHost, kLevel); }

    void Run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            mBar.Update();
    }
    // Runs updates until the bar's state changes; the number run, or -1
    // when it has not changed after limit updates.
    int RunUntilStateChanges(int limit)
    {
        // The count includes the update that changed the state: after 10 of a 40-update show, this
        // returns 30.
        const int state = mBar.mState;
        for (int i = 1; i <= limit; ++i)
        {
            mBar.Update();
            if (mBar.mState != state)
                return i;
        }
        return -1;
    }
    // Places the bar at rest at y with no slide, so no sound is played and no update is spent.
    void ShowAt(float y)
    {
        mBar.mMover = XeAutoMover(XeVector2d(0, y));
        mBar.mState = MvObjectBar::kShown;
        mBar.mOpenedByUser = true; // the manual rule leaves it shown
    }
    // Automatic mode reads the pointer from these old-position fields of the host's mouse state.
    void MouseAt(int x, int y)
    {
        mHost.mMouse.mMouseOldX = x;
        mHost.mMouse.mMouseOldY = y;
    }

    TestBarHost mHost;
    MvObjectBar mBar;
    MorvessaObject mHeld;
};

TEST_F(ObjectBar, InitLaysTheBarOutHidden)
{
    EXPECT_EQ(mBar.mState, MvObjectBar::kHidden);
    EXPECT_EQ(mBar.mMode, MvObjectBar::kModeManual);
    EXPECT_EQ(mBar.GetPos().y, kHiddenY);
    EXPECT_EQ(mBar.mMover.GetTarget().y, kHiddenY);
    EXPECT_EQ(mBar.mShownPos.y, kShownY);
    // The strip runs from x 115 to the right edge (115 + 909 = 1024) and from the hidden top 747
    // down to the screen bottom 768.
    EXPECT_EQ(mBar.mShowStrip, Rect(115, 747, 909, 21));
    // The keep area starts 15 pixels above the shown top (600 - 15 = 585) and reaches the screen
    // bottom: 168 + 15 = 183 high.
    EXPECT_EQ(mBar.mKeepArea, Rect(115, 585, 909, kBarHeight + 15));
    EXPECT_EQ(mBar.GetWidth(), 1024);
    EXPECT_EQ(mBar.GetSlotWidth(), 56);
    EXPECT_EQ(mBar.GetSlotHeight(), 56);
    EXPECT_EQ(mBar.GetWorkingHeight(), 80);

    // The picture's rectangle at the rounded position, open on the right
    // and at the bottom.
    mBar.mMover = XeAutoMover(XeVector2d(0.5f, 599.4f));
    struct Case
    {
        int x, y;
        bool inside;
    };
    // The mover at (0.5, 599.4) gives a left edge of 1 and a top of 599; the right and bottom
    // edges are exclusive, so x 1024 is in but 1025 is out (1 + 1024), and y 766 is in but 767 is
    // out (599 + 168).
    for (const Case& c : {Case{1, 599, true}, Case{0, 599, false}, Case{1, 598, false},
                          Case{1024, 766, true}, Case{1025, 700, false}, Case{500, 767, false}})
        EXPECT_EQ(mBar.ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;

    // A bar without its picture or host measures nothing and takes no click.
    MvObjectBar bare;
    EXPECT_FALSE(bare.ContainsPoint(0, 0));
    EXPECT_EQ(bare.GetWidth(), 0);
    EXPECT_FALSE(bare.OnMouseDown(0, 0));
    bare.ShowBar(40, false);
    bare.Update();
}

TEST_F(ObjectBar, TheTabSlidesTheBarInAndOut)
{
    // The tab is 510..630 wide and starts 3 pixels above the bar picture.
    EXPECT_TRUE(mBar.OnMouseDown(509, 750)); // on the picture, beside the tab
    // Hidden, the picture's top is 747 and the tab starts at 744, so 743 is outside the bar and
    // the click is not taken.
    EXPECT_FALSE(mBar.OnMouseDown(520, 743));
    EXPECT_EQ(mBar.mState, MvObjectBar::kHidden);
    // x 510 is the tab's left edge; in manual mode this click opens the bar, marks it user-opened
    // and busy, and plays the slide sound through the bar's player only.
    EXPECT_TRUE(mBar.OnMouseDown(510, 744));
    EXPECT_EQ(mBar.mState, MvObjectBar::kShowing);
    EXPECT_TRUE(mBar.mOpenedByUser);
    EXPECT_TRUE(mBar.mBusy);
    EXPECT_EQ(mHost.mBarSounds, std::vector<std::string>{MvObjectBar::kSlideSoundId});
    EXPECT_TRUE(mHost.mLevelSfx.empty());

    // A second click while it slides changes nothing.
    Run(10);
    const XeVector2d before = mBar.GetPos();
    EXPECT_TRUE(mBar.OnMouseDown(520, 750));
    EXPECT_EQ(mBar.mState, MvObjectBar::kShowing);
    // Ten of the 40 updates have run; 30 left shows the second click did not restart the slide.
    EXPECT_EQ(mBar.mMover.mAmAnimTimer, 30.0f);
    EXPECT_EQ(mBar.GetPos().y, before.y);
    EXPECT_EQ(mHost.mBarSounds.size(), 1u);

    // The slide finishes after the 30 remaining updates: 10 + 30 = 40.
    EXPECT_EQ(RunUntilStateChanges(40), 30);
    EXPECT_EQ(mBar.mState, MvObjectBar::kShown);
    EXPECT_EQ(mBar.GetPos().y, kShownY);
    EXPECT_FALSE(mBar.mBusy);

    // Shown, the tab closes it without a sound.
    EXPECT_FALSE(mBar.OnMouseDown(520, 596));
    EXPECT_TRUE(mBar.OnMouseDown(520, 597));
    EXPECT_EQ(mBar.mState, MvObjectBar::kHiding);
    EXPECT_FALSE(mBar.mOpenedByUser);
    // Hiding takes the full 40 updates, and closing clears the user-opened flag.
    EXPECT_EQ(RunUntilStateChanges(50), 40);
    EXPECT_EQ(mBar.mState, MvObjectBar::kHidden);
    EXPECT_EQ(mBar.GetPos().y, kHiddenY);
    EXPECT_EQ(mHost.mBarSounds.size(), 1u);
}

// An idle count runs on every update; 180000 ms divided by the frame time, plus one update, after
// the tab click the hide begins.
TEST_F(ObjectBar, OpenedByTheTabItClosesAfterThreeIdleMinutes)
{
    struct Case
    {
        const char* name;
        int hiddenBefore; // updates run while hidden, before the tab click
        int tabY;         // 744: the tab's edge above the picture; 750: on it
        int clickAfter;   // a click on the picture this many updates after opening; 0 none
        int frameTime;
        int hideAfter; // updates from the tab click to the start of the hide
    };
    // 5000 + 18001 = 23001 once the click restarts the count; 180000 / 20 + 1 = 9001; a frame time
    // of 0 gives 180001, the count a 1 ms frame would give.
    const Case cases[] = {
        {"left alone", 0, 750, 0, 10, 18001},
        {"a click on the picture starts the count again", 0, 750, 5000, 10, 23001},
        // The count runs while the bar is hidden; opening starts it again.
        {"opened at the tab's top edge after long hidden", 20000, 744, 0, 10, 18001},
        {"20 ms updates", 0, 750, 0, 20, 9001},
        {"a frame time of 0 does not divide by zero", 0, 750, 0, 0, 180001},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh bar per case, since the fixture's bar is already initialised and the idle count
        // must start at zero.
        MvObjectBar bar;
        bar.Init(&mHost, kLevel);
        mHost.mFrameTime = c.frameTime;
        for (int i = 0; i < c.hiddenBefore; ++i)
            bar.Update();
        ASSERT_TRUE(bar.OnMouseDown(520, c.tabY));
        int hideAt = -1;
        // Running one update past the expected count lets a late hide show up as a wrong number
        // instead of passing.
        for (int i = 1; i <= c.hideAfter + 1 && hideAt < 0; ++i)
        {
            bar.Update();
            if (i == c.clickAfter)
            {
                EXPECT_TRUE(bar.OnMouseDown(100, 700)); // on the picture, off the tab
            }
            if (bar.mState == MvObjectBar::kHiding)
                hideAt = i;
        }
        EXPECT_EQ(hideAt, c.hideAfter);
        // Starting the hide resets the idle count and clears the user-opened flag.
        EXPECT_EQ(bar.mIdleCount, 0);
        EXPECT_FALSE(bar.mOpenedByUser);
    }
}

// A bar shown by ShowBar is not user-opened, so in manual mode the update after the slide ends
// starts the hide.
TEST_F(ObjectBar, ShownByAScriptInManualModeItSlidesBackOut)
{
    for (bool busy : {false, true})
    {
        SCOPED_TRACE(busy);
        MvObjectBar bar;
        bar.Init(&mHost, kLevel);
        mHost.mBarSounds.clear();
        // The busy flag follows ShowBar's argument; a sound is played either way.
        bar.ShowBar(40, busy);
        EXPECT_EQ(bar.mBusy, busy);
        EXPECT_EQ(mHost.mBarSounds.size(), 1u);
        for (int i = 0; i < 40; ++i)
            bar.Update();
        EXPECT_EQ(bar.mState, MvObjectBar::kShown);
        bar.Update();
        EXPECT_EQ(bar.mState, MvObjectBar::kHiding);
        // The hide the rule starts sets busy even when the show did not.
        EXPECT_TRUE(bar.mBusy);
        // A shown bar ignores ShowBar.
        bar.mState = MvObjectBar::kShown;
        bar.ShowBar(40, false);
        EXPECT_EQ(bar.mState, MvObjectBar::kShown);
        EXPECT_EQ(mHost.mBarSounds.size(), 1u);
    }
}

TEST_F(ObjectBar, AutomaticModeFollowsTheMouse)
{
    struct Case
    {
        const char* name;
        int state;
        int mouseX, mouseY;
        bool infoAlive;
        int stateAfter;
        size_t sounds; // each through both players
    };
    // The strip's left edge is x 115, so 114 misses it; the keep area's top is 585, so 584 leaves
    // it and the bar hides. A live info box keeps the hidden bar closed even with the mouse in the
    // strip.
    const Case cases[] = {
        {"hidden, mouse into the strip", MvObjectBar::kHidden, 115, 747, false,
         MvObjectBar::kShowing, 1},
        {"hidden, mouse left of the strip", MvObjectBar::kHidden, 114, 760, false,
         MvObjectBar::kHidden, 0},
        {"hidden, info box up", MvObjectBar::kHidden, 500, 760, true, MvObjectBar::kHidden, 0},
        {"shown, mouse in the keep area", MvObjectBar::kShown, 500, 585, false, MvObjectBar::kShown,
         0},
        {"shown, mouse above the keep area", MvObjectBar::kShown, 500, 584, false,
         MvObjectBar::kHiding, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MvObjectBar bar;
        // Set before Init; the cases show Init keeps the mode.
        bar.mMode = MvObjectBar::kModeAutomatic;
        bar.Init(&mHost, kLevel);
        // Moves the mover to the shown spot so the position matches the forced state.
        if (c.state == MvObjectBar::kShown)
            bar.mMover = XeAutoMover(bar.mShownPos);
        bar.mState = c.state;
        mHost.mBarSounds.clear();
        mHost.mLevelSfx.clear();
        mHost.mInfoAlive = c.infoAlive;
        MouseAt(c.mouseX, c.mouseY);
        bar.Update();
        EXPECT_EQ(bar.mState, c.stateAfter);
        // Automatic moves never set busy, and the hide here plays no sound.
        EXPECT_FALSE(bar.mBusy);
        EXPECT_EQ(mHost.mBarSounds.size(), c.sounds);
        EXPECT_EQ(mHost.mLevelSfx.size(), c.sounds);
        // Clicks on the tab do nothing outside manual mode.
        EXPECT_FALSE(bar.OnMouseDown(520, int(bar.GetPos().y) - 2));
        EXPECT_EQ(bar.mState, c.stateAfter);
    }
}

TEST_F(ObjectBar, NoRuleFiresAndNoTabClickCountsWhileAnObjectIsHeld)
{
    // The fixture's object is held at the mouse for the first half of the test.
    mHost.mMouse.mMousedObj = &mHeld;
    // Shown by a script in manual mode: it stays.
    mBar.ShowBar(40, false);
    // Without the held object, the manual rule would start the hide on update 41.
    Run(100);
    EXPECT_EQ(mBar.mState, MvObjectBar::kShown);
    // While an object is held the tab refuses the click, but a click on the picture at 601 is
    // still taken without changing the state.
    EXPECT_FALSE(mBar.OnMouseDown(520, 597));
    EXPECT_TRUE(mBar.OnMouseDown(520, 601)); // still the bar's click
    EXPECT_EQ(mBar.mState, MvObjectBar::kShown);

    // Automatic mode: the mouse in the strip does not open it.
    MvObjectBar automatic;
    automatic.mMode = MvObjectBar::kModeAutomatic;
    automatic.Init(&mHost, kLevel);
    MouseAt(500, 760);
    automatic.Update();
    EXPECT_EQ(automatic.mState, MvObjectBar::kHidden);

    // Once nothing is held, the next update fires each rule: the automatic bar opens and the
    // manual one starts hiding.
    mHost.mMouse.mMousedObj = nullptr;
    automatic.Update();
    EXPECT_EQ(automatic.mState, MvObjectBar::kShowing);
    mBar.Update();
    EXPECT_EQ(mBar.mState, MvObjectBar::kHiding);
}

// A reversal slides back over the time already run, so it ends where the cut slide began.
TEST_F(ObjectBar, AReversalTakesAsLongAsTheSlideHadRun)
{
    struct Case
    {
        const char* name;
        bool fromShown;
        int ranBefore;
        int reversal; // updates the slide back takes
    };
    const Case cases[] = {
        {"show after 15 of a 40-update hide", true, 15, 15},
        {"hide after 15 of a 40-update show", false, 15, 15},
        {"show after 39 of 40", true, 39, 39},
        // Reversing before the first update: the full time.
        {"show before the hide has run", true, 0, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MvObjectBar bar;
        bar.Init(&mHost, kLevel);
        if (c.fromShown)
        {
            bar.mMover = XeAutoMover(bar.mShownPos);
            bar.mState = MvObjectBar::kShown;
            bar.HideBar(40, true);
        }
        else
            bar.ShowBar(40, true);
        for (int i = 0; i < c.ranBefore; ++i)
            bar.Update();
        if (c.fromShown)
            bar.ShowBar(40, true);
        else
            bar.HideBar(40, true);
        int took = 0;
        const int state = bar.mState;
        // The cap of 100 stops a bar stuck in one state from looping forever.
        while (bar.mState == state && took < 100)
        {
            bar.Update();
            ++took;
        }
        EXPECT_EQ(took, c.reversal);
        EXPECT_EQ(bar.GetPos().y, c.fromShown ? kShownY : kHiddenY);
    }
}

TEST_F(ObjectBar, SlotsSitInARowAndCloseUpOnRemoval)
{
    ShowAt(kShownY);
    EXPECT_EQ(mBar.AddSlot(7), 0);
    EXPECT_EQ(mBar.AddSlot(8), 1);
    EXPECT_EQ(mBar.AddSlot(9), 2);
    // Slots start at x 160 and step by the slot width of 56: 160, 216, 272; y is the shown top
    // plus 21: 621.
    const float xs[] = {160, 216, 272};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mBar.mSlots[i].GetPos().x, xs[i]);
        EXPECT_EQ(mBar.mSlots[i].GetPos().y, 621.0f);
        EXPECT_EQ(mBar.mSlots[i].mDim, Rect(int(xs[i]), 621, 56, 56));
        EXPECT_EQ(mBar.mSlots[i].mLevel, kLevel);
    }
    EXPECT_EQ(mBar.FindSlot(9), &mBar.mSlots[2]);
    EXPECT_EQ(mBar.FindSlot(10), nullptr);

    // The pointer must stay valid across the removal of an earlier slot.
    MvObjSlot* last = mBar.FindSlot(9);
    // An unknown id leaves the row unchanged.
    mBar.RemoveSlot(10); // no such slot
    ASSERT_EQ(mBar.mSlots.size(), 3u);
    mBar.RemoveSlot(7);
    ASSERT_EQ(mBar.mSlots.size(), 2u);
    EXPECT_EQ(mBar.FindSlot(9), last);
    // The row closes up in 10 updates: the slot is still moving after 9 and at rest after the
    // tenth.
    Run(9);
    EXPECT_TRUE(last->mMover.IsMoving());
    mBar.Update();
    EXPECT_FALSE(last->mMover.IsMoving());
    EXPECT_EQ(mBar.mSlots[0].GetPos().x, 160.0f);
    EXPECT_EQ(last->GetPos().x, 216.0f);
    EXPECT_EQ(last->GetPos().y, 621.0f);
    EXPECT_EQ(last->mDim.mX, 272); // the square it was added with

    // A slot added while the row moves goes behind the last slot's target;
    // one added to an empty bar that moves, at the bar's target.
    mBar.RemoveSlot(8);
    EXPECT_EQ(mBar.AddSlot(11), 1);
    EXPECT_EQ(mBar.mSlots[1].GetPos().x, 216.0f);
    // After one update of a show, the new slot is placed at the bar's shown target (y 621), not at
    // the bar's current y.
    MvObjectBar moving;
    moving.Init(&mHost, kLevel);
    moving.ShowBar(40, false);
    moving.Update();
    moving.AddSlot(1);
    EXPECT_EQ(moving.mSlots[0].GetPos().y, 621.0f);
}

TEST_F(ObjectBar, FifteenSlotsFillTheBarButASixteenthIsNotRefused)
{
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_TRUE(mBar.CanAddSlot()) << i;
        mBar.AddSlot(i);
    }
    // CanAddSlot reports full at 15, but AddSlot does not check it and appends a sixteenth at
    // index 15.
    EXPECT_FALSE(mBar.CanAddSlot());
    EXPECT_EQ(mBar.AddSlot(15), 15);
    EXPECT_EQ(mBar.mSlots.size(), 16u);
}

TEST_F(ObjectBar, ASlotHeldByPointerSurvivesOtherSlotsComingAndGoing)
{
    mBar.AddSlot(1);
    mBar.AddSlot(2);
    MvObjSlot* kept = mBar.FindSlot(2);
    kept->mImgName = "kept";
    for (int i = 3; i < 40; ++i)
        mBar.AddSlot(i);
    mBar.RemoveSlot(1);
    for (int i = 3; i < 40; ++i)
        mBar.RemoveSlot(i);
    ASSERT_EQ(mBar.mSlots.size(), 1u);
    // After 37 additions and 37 removals around it, the kept slot is at the same address with its
    // fields intact.
    EXPECT_EQ(&mBar.mSlots[0], kept);
    EXPECT_EQ(kept->mImgName, "kept");
    EXPECT_EQ(kept->mId, 2);

    // The level's own loops read the slots as a list of slots.
    int ids = 0;
    // Through a const bar the slots still iterate as MvObjSlot values.
    for (const MvObjSlot& slot : static_cast<const MvObjectBar&>(mBar).mSlots)
        ids += slot.mId;
    EXPECT_EQ(ids, 2);
}

TEST_F(ObjectBar, ObjectsInSlotsFollowTheirSlots)
{
    struct Case
    {
        const char* name;
        bool occupied;
        bool held;
        bool movingToSlot;
        float objectTimeLeft; // 0: the object stands still
        bool follows;
        int time;
    };
    // An object follows only if its slot is occupied and it is not held. One flying into its slot
    // keeps its remaining time (22.6 becomes 23); under 1 falls back to the slide's 40, as does a
    // move not marked as going to the slot.
    const Case cases[] = {
        {"occupied", true, false, false, 0, true, 40},
        {"not occupied", false, false, false, 0, false, 0},
        {"held at the mouse", true, true, false, 0, false, 0},
        {"flying in keeps its arrival time", true, false, true, 22.6f, true, 23},
        {"flying in and nearly there", true, false, true, 0.9999f, true, 40},
        {"moving but not to the slot", true, false, false, 22.6f, true, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MvObjectBar bar;
        bar.Init(&mHost, kLevel);
        bar.AddSlot(5);
        MorvessaObject obj;
        obj.mSmallImage = "SMALL"; // 40 by 30
        obj.mMover = XeAutoMover(XeVector2d(1, 2));
        if (c.objectTimeLeft > 0)
        {
            obj.mMover.SetupMove(XeVector2d(50, 50), XE_AMM_LINEAR, 100);
            obj.mMover.mAmAnimTimer = c.objectTimeLeft;
        }
        obj.mCsData.SetVal("MovingToSlot", c.movingToSlot);
        MvObjSlot& slot = bar.mSlots[0];
        slot.mOccupied = c.occupied;
        slot.mPobj = &obj;
        mHost.mMouse.mMousedObj = c.held ? &obj : nullptr;

        // ShowBar moves the slots and their objects at once, with no update in between.
        bar.ShowBar(40, false);
        // The slot's square is 56 by 56: the object sits centred in it.
        const XeVector2d slotTarget = slot.mMover.GetTarget();
        EXPECT_EQ(slotTarget.x, 160.0f);
        EXPECT_EQ(slotTarget.y, 621.0f);
        if (c.follows)
        {
            // Centred in the 56 square: 160 + (56 - 40) / 2 = 168 and 621 + (56 - 30) / 2 = 634.
            EXPECT_EQ(obj.mMover.GetTarget().x, 168.0f);
            EXPECT_EQ(obj.mMover.GetTarget().y, 634.0f);
            EXPECT_EQ(obj.mMover.mAmAnimTimer, float(c.time));
            EXPECT_EQ(obj.mMover.mAmMode, XE_AMM_DECCEL);
        }
        else
            EXPECT_NE(obj.mMover.GetTarget().y, 634.0f);
        // Cleared because the host is shared by every case.
        mHost.mMouse.mMousedObj = nullptr;
    }
}

TEST_F(ObjectBar, FindSlotByNameAndRelinkAfterARestore)
{
    MorvessaObject key, coin, stray;
    key.mName = "Key";
    key.mId = 7;
    coin.mName = "Coin";
    coin.mId = 8;
    stray.mId = 9;
    for (int id : {7, 8, 9, 10})
        mBar.AddSlot(id);
    mBar.mSlots[0].mPobj = &key; // not occupied: not found by name
    mBar.mSlots[1].mPobj = &key;
    mBar.mSlots[1].mOccupied = true;
    mBar.mSlots[2].mOccupied = true; // occupied without an object
    // Found by name only when the slot is occupied and has an object with that name; slot 0 is
    // skipped as unoccupied.
    EXPECT_EQ(mBar.FindSlot("Key"), &mBar.mSlots[1]);
    EXPECT_EQ(mBar.FindSlot("Coin"), nullptr);
    EXPECT_EQ(mBar.FindSlot(""), nullptr);

    for (MvObjSlot& slot : mBar.mSlots)
        slot.mLevel = nullptr;
    mBar.mSlots[3].mPobj = &stray;
    MorvessaObject twin = coin; // a later object with the same id loses
    // Each slot takes the first listed object whose id matches its own, skipping null entries, so
    // the twin with id 8 loses to coin. Slot 2 (id 9) finds none and keeps its null; slot 3 (id
    // 10) finds none and keeps stray. Every slot gets the bar's level back.
    mBar.RelinkSlots({nullptr, &key, &coin, &twin});
    EXPECT_EQ(mBar.mSlots[0].mPobj, &key);
    EXPECT_EQ(mBar.mSlots[1].mPobj, &coin);
    EXPECT_EQ(mBar.mSlots[2].mPobj, nullptr);
    EXPECT_EQ(mBar.mSlots[3].mPobj, &stray); // no match keeps its object
    for (const MvObjSlot& slot : mBar.mSlots)
        EXPECT_EQ(slot.mLevel, kLevel);
}

TEST_F(ObjectBar, AMovingSlotTakesTheMouseOverFromItsObject)
{
    MorvessaObject obj, other;
    mBar.AddSlot(1);
    mBar.mSlots[0].mPobj = &obj;
    struct Case
    {
        MorvessaObject* mouseOver;
        bool slotMoves;
        MorvessaObject* after;
    };
    // Move clears the mouse-over only when it points at the object of a slot that is moving; a
    // still slot or another object leaves it.
    for (const Case& c :
         {Case{&obj, true, nullptr}, Case{&obj, false, &obj}, Case{&other, true, &other}})
    {
        mHost.mMouse.mMouseOverObject = c.mouseOver;
        if (c.slotMoves)
            mBar.ShowBar(40, false);
        mBar.Move(0.5f);
        EXPECT_EQ(mHost.mMouse.mMouseOverObject, c.after);
        // Stops the slot and hides the bar so the next case's ShowBar starts a new move.
        mBar.mSlots[0].mMover.EndMove();
        mBar.mState = MvObjectBar::kHidden;
    }
}

TEST_F(ObjectBar, DrawsThePictureAndDimmedPlaceholders)
{
    // The bar rests at 600.7 and is drawn at y 600.
    ShowAt(600.7f);
    mBar.AddSlot(1);
    mBar.AddSlot(2);
    mBar.AddSlot(3);
    mBar.mSlots[0].mDraw = true;
    mBar.mSlots[0].mImgName = "PLACEHOLDER"; // two cels of 15 by 20
    mBar.mSlots[1].mDraw = true;             // no image name
    mBar.mSlots[2].mDraw = true;
    mBar.mSlots[2].mImgName = "PLACEHOLDER";
    // This slot is still at 272, since no update runs before Draw.
    mBar.MoveSlotTo(mBar.mSlots[2], XeVector2d(300.5f, 621), 10);

    RecordingImage dest(1024, 768);
    FrameworkX::Graphics g(&dest);
    mBar.Draw(&g);
    // Three calls: the picture and two placeholders; the slot with no image name draws nothing.
    ASSERT_EQ(dest.mCalls.size(), 3u);
    const auto& bar = dest.mCalls[0];
    EXPECT_EQ(bar.mKind, RecordingImage::Kind::kBlit);
    EXPECT_EQ(bar.mX, 0);
    EXPECT_EQ(bar.mY, 600);
    EXPECT_EQ(bar.mSrc, Rect(0, 0, 1024, kBarHeight));
    EXPECT_EQ(bar.mColor, FrameworkX::Color::White);

    const auto& still = dest.mCalls[1];
    EXPECT_EQ(still.mKind, RecordingImage::Kind::kBlit);
    // A 15 by 20 cel centred in the 56 square: (56 - 15) / 2 is 20 in whole pixels and (56 - 20) /
    // 2 = 18.
    EXPECT_EQ(still.mX, 160 + 20);
    EXPECT_EQ(still.mSrc, Rect(0, 0, 15, 20));
    EXPECT_EQ(still.mY, 621 + 18);
    // Placeholders are drawn tinted grey at alpha 180.
    EXPECT_EQ(still.mColor, FrameworkX::Color(100, 100, 100, 180));
    const auto& moving = dest.mCalls[2];
    EXPECT_EQ(moving.mKind, RecordingImage::Kind::kBlitF);
    // A moving slot is drawn with a float blit, keeping the half pixel: 272 + 20.5.
    EXPECT_FLOAT_EQ(float(moving.mX), 272 + 20.5f);
    EXPECT_EQ(moving.mSrc, Rect(0, 0, 15, 20)); // the first cel of a two-cel sheet
    EXPECT_EQ(moving.mColor, FrameworkX::Color(100, 100, 100, 180));

    // The state is given back.
    g.DrawImage(mHost.BarImage("SMALL"), 0, 0);
    EXPECT_EQ(dest.mCalls.back().mColor, FrameworkX::Color::White);
}

TEST_F(ObjectBar, ResetEmptiesTheBarAndKeepsItsLinks)
{
    mBar.AddSlot(1);
    mBar.ShowBar(40, true);
    // Set by hand so Reset's zeroing of the update count can be seen.
    mBar.mUpdateCount = 5;
    // Reset empties the slots, hides the bar at rest and clears busy, but keeps the level and host
    // from Init.
    mBar.Reset();
    EXPECT_TRUE(mBar.mSlots.empty());
    EXPECT_EQ(mBar.mState, MvObjectBar::kHidden);
    EXPECT_FALSE(mBar.mBusy);
    EXPECT_EQ(mBar.mUpdateCount, 0u);
    EXPECT_EQ(mBar.GetPos().y, kHiddenY);
    EXPECT_EQ(mBar.mLevel, kLevel);
    EXPECT_EQ(mBar.Host(), &mHost);

    // Moved, the bar keeps its host; the bar it came from has none.
    MvObjectBar moved = std::move(mBar);
    EXPECT_EQ(moved.Host(), &mHost);
    EXPECT_EQ(mBar.Host(), nullptr);
}

// The level's own bar: set up with the level, stepped in play, slots
// relinked to the level's objects after a restore.
TEST(LevelBar, TheLevelRunsItsBar)
{
    // The level fixture itself acts as the bar's host; the bar needs its picture before the level
    // lays it out.
    leveltest::LevelHostFixture host;
    host.AddImage(MvObjectBar::kImageId, 1024, 168);
    leveltest::LevelRun run(host);
    MvObjectBar& bar = run.mLevel.mBar;
    EXPECT_EQ(bar.mLevel, &run.mLevel);
    EXPECT_EQ(bar.mGobj, &host);
    ASSERT_NE(bar.Host(), nullptr);
    EXPECT_EQ(bar.mHiddenPos.y, 747.0f);
    run.Start();
    bar.ShowBar(40, true);
    bar.AddSlot(3);
    // 39 updates leave the 40-update show one short.
    run.Update(39);
    EXPECT_EQ(bar.mState, MvObjectBar::kShowing);
    // A fractional step moves the bar between its two positions without counting as an update.
    run.mLevel.UpdateF(1.0f);
    EXPECT_LT(bar.GetPos().y, 747.0f);
    EXPECT_GT(bar.GetPos().y, 600.0f);
    run.Update();
    EXPECT_EQ(bar.mState, MvObjectBar::kShown);
    EXPECT_EQ(bar.GetPos().y, 600.0f);
    // The slot added with the show was stepped by each of the 40 level updates.
    EXPECT_EQ(bar.mSlots[0].mUpdateCount, 40u);

    // The level's held object and mouse reach the bar's rules.
    ASSERT_FALSE(run.mLevel.mLevelObjs.empty());
    MorvessaObject* obj = run.mLevel.mLevelObjs[0];
    // A held level object keeps the bar shown; once released, the manual rule hides it on the next
    // update.
    run.mLevel.mMousedObj = obj;
    run.Update();
    EXPECT_EQ(bar.mState, MvObjectBar::kShown);
    run.mLevel.mMousedObj = nullptr;
    run.Update();
    EXPECT_EQ(bar.mState, MvObjectBar::kHiding);

    // Given a level object's id and no level, the slot relinks to that object and gets the level
    // back.
    bar.mSlots[0].mId = obj->mId;
    bar.mSlots[0].mLevel = nullptr;
    bar.RelinkSlots(run.mLevel.mLevelObjs);
    EXPECT_EQ(bar.mSlots[0].mPobj, obj);
    EXPECT_EQ(bar.mSlots[0].mLevel, &run.mLevel);
}

} // namespace
