// The jigsaw's script opener over a running level of level_fixture.h: a
// record short of 35 pieces (a number the data tables lack reads as an empty
// one) throws, leaving the level, its cursor and its custom data as they
// were.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

class JigsawInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SelectBoxServices(&mServices);
        mRun.Start();
    }
    void TearDown() override { SelectBoxServices(nullptr); }

    XeLevelPlayData& Level() { return mRun.mLevel; }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

} // namespace

TEST_F(JigsawInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddJigsawWidget(nullptr, "ChartMended", 0), std::runtime_error);
    // The fixture's tables hold one jigsaw record, of a single piece.
    for (int index : {0, 7, -1})
    {
        const std::string count = index == 0 ? "1" : "0";
        try
        {
            AddJigsawWidget(&Level(), "ChartMended", index);
            ADD_FAILURE() << index << ": nothing thrown";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find("jigsaw " + std::to_string(index) +
                                                 " cannot be played: it holds " + count +
                                                 " of 35 pieces"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
    EXPECT_FALSE(Level().mCsData.IfExistsBool("ChartMended"));
}
