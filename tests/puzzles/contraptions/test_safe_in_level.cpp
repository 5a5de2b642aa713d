// The wall safe's script opener over a running level of level_fixture.h,
// through the level's own puzzle host: a bad call leaves the level as it
// was; a good one lays the panel over it, and clicks on buttons 1, 3 and 4
// end with the key in the level's custom data.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_safe_slider.h"
#include "scripting/game/mv_puzzle_openers.h"
#include "widgets/xe_widget_button.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

class SafeInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage("s05_sc02_safe_bg", 600, 420);
        mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        for (int b = 1; b <= 6; ++b)
            mServices.AddImage(MvSafeSlider::BoltImage(b), 60, 120, 2);
        for (int b = 1; b <= 4; ++b)
            mServices.AddImage(MvSafeSlider::ButtonImage(b), 64, 64, 4);
        SelectBoxServices(&mServices);
        // Its first-time help is the opener's, tested with the widget.
        XeXmlData::set_int(mHost.Profile(), "SafeHelpShown", 1);
        mRun.Start();
        mSafe = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mSafe, nullptr);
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
    // A click in the middle of the panel's button.
    void Press(MvSafeSlider* safe, int button)
    {
        const XeWidgetButton* b = safe->mButtons[size_t(button - 1)];
        const int x = b->mX + b->mWidth / 2, y = b->mY + b->mHeight / 2;
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
    }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
    MvGameObject* mSafe = nullptr;
};

TEST_F(SafeInLevel, ABadCallThrowsAndAGoodOneIsSolvedByClicks)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddSafeSliderWidget(nullptr, mSafe, "SafeOpen"), std::runtime_error);
    EXPECT_THROW(AddSafeSliderWidget(&Level(), nullptr, "SafeOpen"), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddSafeSliderWidget(&bare, mSafe, "SafeOpen"), std::runtime_error);
    mServices.mImages.erase("s05_sc02_safe_sliders3");
    EXPECT_NO_THROW(AddSafeSliderWidget(&Level(), mSafe, "SafeOpen"));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);

    // The refused opening counted as solved.
    EXPECT_TRUE(Level().mCsData.GetBool("SafeOpen"));
    Level().mCsData.Clear();
    mServices.AddImage("s05_sc02_safe_sliders3", 60, 120, 2);
    AddSafeSliderWidget(&Level(), mSafe, "SafeOpen");
    ASSERT_EQ(Level().mChildren.size(), children + 1);
    auto* safe = dynamic_cast<MvSafeSlider*>(Level().mChildren.back());
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->mWidth, Level().mWidth);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_POINTER);
    Tick(MvPuzzleWidget::kPanelOpenUpdates);
    for (int button : {4, 3, 1})
    {
        Press(safe, button);
        Tick(MvSafeSlider::kFlipUpdates + 1);
    }
    EXPECT_EQ(safe->mState, MvSafeSlider::kClosing);
    EXPECT_FALSE(Level().mCsData.IfExistsBool("SafeOpen"));
    Tick(MvSafeSlider::kSolvedFadeUpdates);
    EXPECT_TRUE(Level().mCsData.GetBool("SafeOpen"));
}

} // namespace
