// The rune sequence's script opener over a running level of level_fixture.h:
// a bad call (no level, a record number the data tables lack, a rune sheet
// that is missing) leaves no puzzle over the level; a good one reads its
// record from the tables.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

class SeqInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage("sc03_seq_widget", 564, 300);
        mServices.AddImage("sc03_seq_widget_bg", 564, 300);
        mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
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

TEST_F(SeqInLevel, ABadCallLeavesNoSequenceOverTheLevel)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddSequenceWidget(nullptr, "StarsAligned", 0), std::runtime_error);
    // The fixture's tables hold one sequence, of two slots on "RUNES", which
    // is missing.
    for (int index : {1, 3, -1})
        EXPECT_NO_THROW(AddSequenceWidget(&Level(), "StarsAligned", index));
    EXPECT_NO_THROW(AddSequenceWidget(&Level(), "StarsAligned", 0));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
    Level().mCsData.Clear();

    // With its rune sheet the record opens.
    mServices.AddImage("RUNES", 72, 90, 2);
    AddSequenceWidget(&Level(), "StarsAligned", 0);
    EXPECT_EQ(Level().mChildren.size(), children + 1);
}
