// The pressure gauge's script opener over a running level of
// level_fixture.h, through the level's own puzzle host: a bad call leaves
// the level as it was, a good one lays the gauge over it and leaves the
// cursor alone.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "puzzles/contraptions/mv_pressure_controller.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

class PressureInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage(MvPressureController::kBgImage, 320, 320);
        mServices.AddImage(MvPressureController::kLeftImage, 56, 40, 4);
        mServices.AddImage(MvPressureController::kRightImage, 56, 40, 4);
        mServices.AddImage(MvPressureController::kNeedleImage, 12, 140);
        mServices.AddImage(MvPressureController::kNeedleCoverImage, 40, 40);
        mServices.AddImage(MvPressureController::kCloseImage, 40, 40, 3);
        SelectBoxServices(&mServices);
        mRun.Start();
    }
    void TearDown() override { SelectBoxServices(nullptr); }

    XeLevelPlayData& Level() { return mRun.mLevel; }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

TEST_F(PressureInLevel, ABadCallThrowsAndAGoodOneLaysTheGaugeOverTheLevel)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddPressureControllerWidget(nullptr, "Ok", "Lost", false), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddPressureControllerWidget(&bare, "Ok", "Lost", false), std::runtime_error);
    mServices.mImages.erase(MvPressureController::kNeedleCoverImage);
    EXPECT_NO_THROW(AddPressureControllerWidget(&Level(), "Ok", "Lost", false));
    EXPECT_EQ(Level().mChildren.size(), children);

    mServices.AddImage(MvPressureController::kNeedleCoverImage, 40, 40);
    AddPressureControllerWidget(&Level(), "Ok", "Lost", true);
    ASSERT_EQ(Level().mChildren.size(), children + 1);
    auto* gauge = dynamic_cast<MvPressureController*>(Level().mChildren.back());
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->mState, MvPressureController::kOpening);
    EXPECT_TRUE(gauge->mBlocked);
    EXPECT_EQ(gauge->mKey, "Ok");
    EXPECT_EQ(gauge->mFailKey, "Lost");
    EXPECT_EQ(gauge->mWidth, Level().mWidth);
    EXPECT_EQ(gauge->mPanelPos.y, float(Level().mHeight - 320 - 80));
    // Unlike every other puzzle's opener, this one keeps the cursor.
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
}

} // namespace
