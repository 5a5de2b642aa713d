// The jigsaw's script opener over a running level of level_fixture.h: a
// record it cannot open (a number the data tables lack reads as an empty
// one) leaves no jigsaw over the level and its cursor as it was.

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

TEST_F(JigsawInLevel, ABadCallLeavesNoJigsawOverTheLevel)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddJigsawWidget(nullptr, "ChartMended", 0), std::runtime_error);
    // The fixture's tables hold one jigsaw record, whose pictures are
    // missing; the others name none.
    for (int index : {0, 7, -1})
        EXPECT_NO_THROW(AddJigsawWidget(&Level(), "ChartMended", index));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
}
