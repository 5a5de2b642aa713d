// The code lock's script opener over a running level of level_fixture.h,
// through the level's own puzzle host and the application's widget tree:
// what a bad call leaves behind, the level's keys and hover held while the
// lock is open, and a solve by mouse clicks that ends with the key in the
// level's custom data and the lock handed to the deferred delete.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "level/xe_game_object.h"
#include "platform/window.h"
#include "puzzles/contraptions/mv_cnb_widget.h"
#include "puzzles/contraptions/mv_level_puzzle_host.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// The panel (350 x 510) lies at (337, 84): digit d at column (d - 1) % 3,
// row (d - 1) / 3 of the keypad, enter below it.
FrameworkX::Point KeyCentre(int key)
{
    if (key == MvCnBWidget::kEnterId)
        return {337 + 48 + 40, 84 + 436 + 10};
    const int r = (key - 1) / 3, c = (key - 1) % 3;
    return {337 + 48 + 87 * c + 40, 84 + 165 + 87 * r + 40};
}

class CodeLockInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage("cnb_lock_bg", 350, 510);
        mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        mServices.AddImage("cnb_enter_button", 254, 50, 3);
        for (int d = 1; d <= 9; ++d)
            mServices.AddImage("cnb_" + std::to_string(d), 80, 80, 3);
        mServices.AddFont("MV_FONT_CNB", 16, 12);
        mServices.AddFont("MV_FONT_CNB1", 24, 18);
        SelectBoxServices(&mServices);
        // Its first-time help is the opener's, tested with the widget.
        XeXmlData::set_int(mHost.Profile(), "CodeLockHelpShown", 1);
        mRun.Start();
        mDesk = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mDesk, nullptr);
        mDesk->mCsData.SetVal("Answer", 472);
        Manager().AddChild(&Level());
        Manager().mHasFocus = true;
    }
    void TearDown() override
    {
        SelectBoxServices(nullptr);
        if (Manager().HasChild(&Level()))
            Manager().RemoveChild(&Level());
    }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    FrameworkX::WidgetManager& Manager() { return *mHost.mApp.mWidgetManager; }
    void Tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            Manager().RunUpdatePass();
            Manager().RunUpdatePassF(1);
        }
    }
    void Press(int key)
    {
        const FrameworkX::Point p = KeyCentre(key);
        Manager().MouseMove(p.mX, p.mY);
        Manager().MouseDown(p.mX, p.mY, 1);
        Manager().MouseUp(p.mX, p.mY, 1);
        Tick();
    }
    MvCnBWidget* Lock()
    {
        for (FrameworkX::Widget* child : Level().mChildren)
            if (auto* lock = dynamic_cast<MvCnBWidget*>(child))
                return lock;
        return nullptr;
    }

    // The door under the pointer: the zoom cursor, its name label from its
    // enter handler, and the lock from a click.
    void HoverableDoor()
    {
        mHost.Run("Obj.GetCursorInfo = function(o) "
                  "  return {[0] = o.mName == 'door', [1] = XeGobj.CURSOR_ZOOM} end "
                  "hooks['door:OnMouseEnter'] = function(o) "
                  "  o.mPdata:ShowObjInfo('Door', XeVector2d(30, 40)) end "
                  "hooks['door:OnClick'] = function(o) "
                  "  AddCnBLockWidget(o.mPdata, o, 'DeskOpen') return true end");
    }
    // The enter calls since the last look.
    int Enters()
    {
        int n = 0;
        for (const std::string& call : mHost.TakeCalls())
            n += call == "door:OnMouseEnter";
        return n;
    }
    bool HoverSounded()
    {
        for (const std::string& id : mServices.Sfx())
            if (id == "MvSFX_gen_InfoMouseOver")
                return true;
        return false;
    }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
    MvGameObject* mDesk = nullptr;
};

TEST_F(CodeLockInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddCnBLockWidget(nullptr, mDesk, "DeskOpen"), std::runtime_error);
    EXPECT_THROW(AddCnBLockWidget(&Level(), nullptr, "DeskOpen"), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddCnBLockWidget(&bare, mDesk, "DeskOpen"), std::runtime_error);
    mServices.mImages.erase("cnb_9");
    EXPECT_NO_THROW(AddCnBLockWidget(&Level(), mDesk, "DeskOpen"));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
}

TEST_F(CodeLockInLevel, SolvedByClicksWhileTheLevelKeysAreHeld)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    AddCnBLockWidget(&Level(), mDesk, "DeskOpen");
    MvCnBWidget* lock = Lock();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_POINTER);
    EXPECT_EQ(lock->mRules.mAnswer, 472);
    Tick(MvPuzzleWidget::kPanelOpenUpdates);

    // Neither pause nor menu while the lock is open.
    Level().KeyDown(platform::VK_SPACE);
    Level().KeyDown(platform::VK_ESCAPE);
    EXPECT_EQ(Level().mState, XeLevelPlayData::kStatePlay);

    for (int key : {4, 7, 2, MvCnBWidget::kEnterId})
        Press(key);
    EXPECT_EQ(lock->mState, MvCnBWidget::kSolvedWait);
    EXPECT_EQ(mServices.Sfx().back(), MvCnBWidget::kWonSound);
    // 100 + 200 updates after the enter, one of which ran with the click.
    Tick(MvCnBWidget::kSolvedWaitUpdates + MvCnBWidget::kSuccessTextUpdates - 2);
    EXPECT_FALSE(Level().mCsData.IfExistsBool("DeskOpen"));
    Tick();
    EXPECT_TRUE(Level().mCsData.GetBool("DeskOpen"));
    Tick(MvPuzzleWidget::kPanelCloseUpdates);
    EXPECT_EQ(Lock(), nullptr);
    bool deferred = false;
    for (const auto& entry : mHost.mApp.mDeferredDeletes)
        deferred = deferred || entry.second == lock;
    EXPECT_TRUE(deferred);
    // The level's keys are its own again.
    Level().KeyDown(platform::VK_SPACE);
    EXPECT_EQ(Level().mState, XeLevelPlayData::kStatePaused);
}

TEST_F(CodeLockInLevel, TheLevelsHostKeepsProfileValuesAndResults)
{
    MvLevelPuzzleHost host(Level());
    EXPECT_EQ(&host.PuzzleLevel(), &Level());
    EXPECT_EQ(host.PuzzleProfileInt("NoSuchKey", -1), -1);
    // A new profile starts with the help not shown.
    EXPECT_EQ(host.PuzzleProfileInt("SliderHelpShown", -1), 0);
    host.PuzzleSetProfileInt("SliderHelpShown", 1);
    EXPECT_EQ(host.PuzzleProfileInt("SliderHelpShown", -1), 1);
    host.PuzzleLevelData().SetVal("Solved", true);
    EXPECT_TRUE(Level().mCsData.GetBool("Solved"));
    EXPECT_EQ(host.PuzzleImage("cnb_1"), mServices.mImages["cnb_1"].get());
    EXPECT_THROW(host.PuzzleImage("nothing"), FrameworkX::ResourceManagerException);
    EXPECT_THROW(host.PuzzleFont("nothing"), FrameworkX::ResourceManagerException);
    host.PuzzlePlaySfx("MvSFX_cnbBtn");
    EXPECT_EQ(mServices.Sfx(), std::vector<std::string>{"MvSFX_cnbBtn"});
}

} // namespace

namespace
{

// The door lies at (10, 0), 40 by 40, under the lock's backdrop. A label
// the hover starts shows after its delay unless the level closes it.
TEST_F(CodeLockInLevel, TheLevelBelowTakesNoHoverUntilTheLockCloses)
{
    HoverableDoor();
    Manager().MouseMotion(18, 2);
    Tick();
    ASSERT_EQ(Enters(), 1);
    ASSERT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_ZOOM);

    // The click opens the lock; the button still held, the pointer drags
    // off and back over the door, the level's own capture.
    Manager().MouseDown(18, 2, 1);
    ASSERT_NE(Lock(), nullptr);
    for (const FrameworkX::Point p : {FrameworkX::Point{600, 600}, FrameworkX::Point{19, 3}})
    {
        Manager().MouseMotion(p.mX, p.mY);
        Tick();
    }
    Manager().MouseUp(19, 3, 1);
    Manager().MouseMotion(20, 4);
    Tick(MvObjInfoBox::kDelay + 10);
    EXPECT_EQ(Enters(), 0);
    EXPECT_FALSE(Level().mObjInfo.IsOpen());
    EXPECT_FALSE(HoverSounded());
    EXPECT_EQ(Level().mLpStats.mMouseObjIdx, -1);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_POINTER);

    // Closed, the lock gives the hover back with the next move.
    Lock()->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    Tick(MvPuzzleWidget::kPanelCloseUpdates);
    ASSERT_EQ(Lock(), nullptr);
    Manager().MouseMotion(18, 2);
    EXPECT_EQ(Enters(), 1);
    Tick();
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_ZOOM);
}

// A lock opened by a script just after the pointer came onto the door finds
// the door's label on its way in: it goes before it shows or sounds.
TEST_F(CodeLockInLevel, TheHoverShownWhenTheLockOpensGoes)
{
    HoverableDoor();
    Manager().MouseMotion(18, 2);
    ASSERT_TRUE(Level().mObjInfo.IsOpen());
    AddCnBLockWidget(&Level(), mDesk, "DeskOpen");
    Tick(MvObjInfoBox::kDelay + 10);
    EXPECT_FALSE(Level().mObjInfo.IsOpen());
    EXPECT_FALSE(HoverSounded());
}

} // namespace
