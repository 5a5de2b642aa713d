// The rune sequence's script opener over a running level of level_fixture.h:
// a bad call (no level, a record number the data tables lack, a rune sheet
// that is missing) throws and leaves the level as it was, with no dialog
// that could write a result; a good one reads its record from the tables.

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

TEST_F(SeqInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddSequenceWidget(nullptr, "StarsAligned", 0), std::runtime_error);
    // The fixture's tables hold one sequence, of two slots on "RUNES".
    for (int index : {1, 3, -1})
    {
        try
        {
            AddSequenceWidget(&Level(), "StarsAligned", index);
            ADD_FAILURE() << index << ": nothing thrown";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find("sequence " + std::to_string(index) +
                                                 " cannot be played: it has no slots"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_THROW(AddSequenceWidget(&Level(), "StarsAligned", 0),
                 FrameworkX::ResourceManagerException);
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
    EXPECT_FALSE(Level().mCsData.IfExistsBool("StarsAligned"));

    // With its rune sheet the record opens.
    mServices.AddImage("RUNES", 72, 90, 2);
    AddSequenceWidget(&Level(), "StarsAligned", 0);
    EXPECT_EQ(Level().mChildren.size(), children + 1);
}
