// The winding machine's script opener over a running level of
// level_fixture.h, through the level's own puzzle host: what a bad call
// leaves behind, and the opening leaving the cursor as it was.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "puzzles/contraptions/mv_winding_puzzle.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// Registers every picture the winding puzzle asks for on fake box services, then starts a level
// run over them.
class WindingInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage("MV_IMG_STG5_SC4_WIDGET_BG", 480, 160);
        mServices.AddImage("MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", 40, 40, 3);
        mServices.AddImage("MV_IMG_STG5_SC4_WIDGET_MARK", 42, 25, 4);
        mServices.AddImage("MV_IMG_STG5_SC4_SCR_CUPBOARD_MACHINE_LOADING", 64, 64);
        for (const std::string& id : MvWindingPuzzle::ButtonImages())
            mServices.AddImage(id, 36, 30, 4);
        // Services are selected before the run starts, and TearDown selects none again so no later
        // test sees this fixture's fakes.
        SelectBoxServices(&mServices);
        mRun.Start();
    }
    void TearDown() override { SelectBoxServices(nullptr); }

    XeLevelPlayData& Level() { return mRun.mLevel; }

    boxtest::FakeBoxServices mServices;
    // Declared before mRun, so it is already constructed when mRun is built from it.
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

TEST_F(WindingInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    // Recorded so the test can show that no failing call leaves a child on the level.
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddWindingPuzzleWidget(nullptr, "ClockWound", "3012"), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddWindingPuzzleWidget(&bare, "ClockWound", "3012"), std::runtime_error);
    // With one button picture gone the call returns normally but adds nothing, as the count check
    // below shows.
    mServices.mImages.erase("MV_IMG_STG5_SC4_WIDGET_BTN_02");
    EXPECT_NO_THROW(AddWindingPuzzleWidget(&Level(), "ClockWound", "3012"));
    EXPECT_EQ(Level().mChildren.size(), children);
}

TEST_F(WindingInLevel, OpensOverTheLevelLeavingTheCursorAsItWas)
{
    // Set before opening so the final check proves the opening left the cursor unchanged.
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    AddWindingPuzzleWidget(&Level(), "ClockWound", "3012");
    auto* puzzle = dynamic_cast<MvWindingPuzzle*>(Level().mChildren.back());
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->mWidth, Level().mWidth);
    EXPECT_EQ(puzzle->mHeight, Level().mHeight);
    // One step per character: "3012" gives {3, 0, 1, 2}.
    EXPECT_EQ(puzzle->mRules.Target(), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(puzzle->mKey, "ClockWound");
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
    // Taken off the level before deleting, so the level keeps no pointer to a freed widget.
    Level().RemoveChild(puzzle);
    delete puzzle;
}

} // namespace
