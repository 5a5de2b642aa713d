// The electric circuit's script opener over a running level of
// level_fixture.h, whose data holds one circuit record (start 2, end 22,
// three breakers, 5 x 5): a bad call leaves the level as it was, the record
// is found by its index, and an index naming none opens the panel already
// solved with an error in the level's log.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "puzzles/contraptions/mv_circuit_puzzle.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

class CircuitInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage("MV_IMG_S0_CIRCUIT_PANEL", 340, 340);
        mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        mServices.AddImage("MvImg_S0_sc6_scr_circuit_breaker", 48, 48);
        for (int i = 0; i < 6; ++i)
            mServices.AddImage("MV_IMG_CMN_piece_" + std::to_string(i), 48, 48, 3);
        for (int i = 1; i <= 4; ++i)
            mServices.AddImage("MV_IMG_CMN_plug_" + std::to_string(i), 48, 48, 4);
        SelectBoxServices(&mServices);
        mRun.Start();
    }
    void TearDown() override { SelectBoxServices(nullptr); }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    MvCircuitPuzzle* Panel()
    {
        for (FrameworkX::Widget* child : Level().mChildren)
            if (auto* panel = dynamic_cast<MvCircuitPuzzle*>(child))
                return panel;
        return nullptr;
    }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

TEST_F(CircuitInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddElectricPuzzleWidget(nullptr, "PowerOn", "MV_IMG_S0_CIRCUIT_PANEL", 0),
                 std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddElectricPuzzleWidget(&bare, "PowerOn", "MV_IMG_S0_CIRCUIT_PANEL", 0),
                 std::runtime_error);
    EXPECT_NO_THROW(AddElectricPuzzleWidget(&Level(), "PowerOn", "NO_SUCH_PANEL", 0));
    mServices.mImages.erase("MV_IMG_CMN_piece_5");
    EXPECT_NO_THROW(AddElectricPuzzleWidget(&Level(), "PowerOn", "MV_IMG_S0_CIRCUIT_PANEL", 0));
    EXPECT_EQ(Level().mChildren.size(), children);
}

TEST_F(CircuitInLevel, TheRecordOfTheIndexIsBuiltAndAMissingOneIsLogged)
{
    AddElectricPuzzleWidget(&Level(), "PowerOn", "MV_IMG_S0_CIRCUIT_PANEL", 0);
    MvCircuitPuzzle* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mRules.Size(), 5);
    EXPECT_EQ(panel->mRules.mStartCol, 2);
    EXPECT_EQ(panel->mRules.mEndRow, 5);
    EXPECT_FALSE(panel->mSolved);
    Level().RemoveChild(panel);
    delete panel;

    AddElectricPuzzleWidget(&Level(), "PowerOn", "MV_IMG_S0_CIRCUIT_PANEL", 1);
    panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->mSolved);
    EXPECT_FALSE(panel->mRules.HasGrid());
    EXPECT_NE(mHost.LogText().find("MvCircuitPuzzle: error: there is no circuit 1"),
              std::string::npos);
}

} // namespace
