// The slider panel's script opener over a running level of level_fixture.h,
// through the level's own puzzle host: what a bad call leaves behind, and an
// odd slider count opening all the same.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_slider_panel.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// Pictures are registered with the box services before the level starts, then the object named
// "door" is given five sliders; Value_2 of 40 puts slider 2 at 0.4.
class SliderPanelInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage("sc11_panel_bg", 420, 340);
        mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        mServices.AddImage("sc11_panel_slider1", 300, 20);
        mServices.AddImage("sc11_panel_telltale", 20, 20);
        for (int id = 1; id <= 5; ++id)
        {
            mServices.AddImage("track" + std::to_string(id), 300, 20);
            mServices.AddImage("thumb" + std::to_string(id), 24, 28);
        }
        SelectBoxServices(&mServices);
        mRun.Start();
        mLamp = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mLamp, nullptr);
        mLamp->mCsData.SetVal("Count", 5);
        mLamp->mCsData.SetVal("SliderPrefix", "track");
        mLamp->mCsData.SetVal("ThumbPrefix", "thumb");
        mLamp->mCsData.SetVal("Value_2", 40);
    }
    // Deselects the services so no later test runs over this fixture's ones.
    void TearDown() override { SelectBoxServices(nullptr); }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    // Returns the first slider panel among the level's children, or null if none is open.
    MvSliderPanel* Panel()
    {
        for (FrameworkX::Widget* child : Level().mChildren)
            if (auto* panel = dynamic_cast<MvSliderPanel*>(child))
                return panel;
        return nullptr;
    }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
    MvGameObject* mLamp = nullptr;
};

TEST_F(SliderPanelInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    // A null level, a null object and a bare level each throw, and none of them changes the level.
    EXPECT_THROW(AddSliderPanelWidget(nullptr, mLamp, "LampFocused"), std::runtime_error);
    EXPECT_THROW(AddSliderPanelWidget(&Level(), nullptr, "LampFocused"), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddSliderPanelWidget(&bare, mLamp, "LampFocused"), std::runtime_error);
    // A prefix naming no picture.
    mLamp->mCsData.SetVal("ThumbPrefix", "knob");
    // A prefix with no pictures does not throw out of the opener, yet no panel is added, the hand
    // cursor stays, Value_2 keeps 40 and no Value_1 is written.
    EXPECT_NO_THROW(AddSliderPanelWidget(&Level(), mLamp, "LampFocused"));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
    EXPECT_EQ(mLamp->mCsData.GetInt("Value_2"), 40);
    EXPECT_FALSE(mLamp->mCsData.IfExistsInt("Value_1"));
}

TEST_F(SliderPanelInLevel, OpensWithTheSlidersTheObjectHas)
{
    for (int count : {5, 2})
    {
        SCOPED_TRACE(count);
        mLamp->mCsData.SetVal("Count", count);
        AddSliderPanelWidget(&Level(), mLamp, "LampFocused");
        MvSliderPanel* panel = Panel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->mSliders.size(), size_t(count));
        // Whatever the count, slider 2 opens at the stored 0.4 and the panel is still opening
        // right after the call.
        EXPECT_DOUBLE_EQ(panel->mSliders[1]->mValue, 0.4);
        EXPECT_EQ(panel->mState, MvSliderPanel::kOpening);
        // The test removes and deletes the panel itself, so the next pass finds only the panel it
        // opens.
        Level().RemoveChild(panel);
        delete panel;
    }
}

} // namespace
