// The rune sequence's dialog on the fake host: the opening and its layout,
// a solve whose key waits for the last roll and the closing fade, the fixed
// slot's dialog on every click, the hint dialogs, and records refused
// before anything is added.

#include "puzzles/boards/mv_seq_puzzle.h"

#include "gamedata/xe_data_manager.h"
#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace puzzletest;

namespace
{

MvSequenceInfo Record(std::vector<int> fixed = {0, 0, 0, 0})
{
    MvSequenceInfo record;
    record.mSolution = {2, 0, 3, 1};
    record.mInitial = {0, 1, 0, 2};
    record.mFixed = std::move(fixed);
    record.mImageId = "MV_IMG_S0_STAR_RUNES";
    return record;
}

// The panel (564 x 300) at ((1024 - 564) / 2, (768 - 300) / 2) = (230, 234);
// four runes of 72 x 90 with gaps of 35.6 from x 279, at y 343. With rand
// always 0 the order is 0 1 2 3 4 5.
class SeqTest : public PuzzleFixture
{
protected:
    SeqTest()
    {
        mHost->AddImage("sc03_seq_widget", 564, 300);
        mHost->AddImage("sc03_seq_widget_bg", 564, 300);
        mHost->AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 3);
        mHost->AddImage("MV_IMG_S0_STAR_RUNES", 72, 90, 6);
        platform::SetRandSource([] { return 0; });
    }

    MvSeqPuzzle* Open(const MvSequenceInfo& record = Record(), int number = 0)
    {
        return MvSeqPuzzle::OpenOver(mHost, "StarsAligned", number, record);
    }

    static void ClickSlot(MvSeqPuzzle* puzzle, int slot)
    {
        const FrameworkX::Rect& r = puzzle->mRules.Slots()[size_t(slot)].mRect;
        puzzle->MouseDown(r.mX + 30, r.mY + 40, 1);
    }

    bool Solved() { return mHost->mLevelData.IfExistsBool("StarsAligned"); }
};

} // namespace

TEST_F(SeqTest, SolvesAfterTheLastRollAndTheClosingFade)
{
    MvSeqPuzzle* puzzle = Open();
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    EXPECT_EQ(puzzle->mPanelPos.x, 230);
    EXPECT_EQ(puzzle->mPanelPos.y, 234);
    EXPECT_EQ(puzzle->mCloseButton->mX, 230 + 564 - 23);
    EXPECT_EQ(puzzle->mCloseButton->mY, 234 + 300);
    EXPECT_FALSE(puzzle->mCloseButton->mDisabled);
    EXPECT_EQ(puzzle->mRules.Order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(puzzle->mRules.Slots()[0].mRect, FrameworkX::Rect(314, 343, 72, 90));
    EXPECT_EQ(puzzle->mRules.Slots()[3].mRect, FrameworkX::Rect(637, 343, 72, 90));
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{
                                 "cursor 0",
                                 "profile SequenceHelpShown=1",
                                 "dialog 0 MV_INTF_SEQPHELP|MV_HELP_SEQ_HELP04",
                             }));

    // Rolls to 2 0 3 1 from 0 1 0 2, starting while the dialog fades in;
    // a click on a rolling slot is lost.
    const int rolls[4] = {2, 5, 3, 5};
    for (int slot = 0; slot < 4; ++slot)
        for (int i = 0; i < rolls[slot]; ++i)
        {
            ClickSlot(puzzle, slot);
            ClickSlot(puzzle, slot);
            if (slot < 3 || i < rolls[slot] - 1)
                Step(MvRuneSlot::kRollTime);
        }
    EXPECT_EQ(mHost->Calls("sfx MvSFX_RuneSlideNumLock").size(), 15u);
    EXPECT_EQ(puzzle->mRules.Rolls(), 15);
    // The last rune settles in 20 updates; the next sees the row right and
    // closes, 25 more write the key.
    Step(MvRuneSlot::kRollTime);
    EXPECT_EQ(puzzle->mState, MvSeqPuzzle::kPlaying);
    Step(1);
    EXPECT_EQ(puzzle->mState, MvSeqPuzzle::kClosing);
    EXPECT_TRUE(puzzle->mCloseButton->mDisabled);
    Step(24);
    EXPECT_FALSE(Solved());
    EXPECT_TRUE(mHost->Calls("defer").empty());
    Step(1);
    EXPECT_TRUE(Solved());
    EXPECT_TRUE(mHost->mLevelData.GetBool("StarsAligned"));
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    Step(30);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(SeqTest, TheHelpComesWithTheFirstOpeningOnly)
{
    Open();
    mHost->mCalls.clear();
    Open();
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{"cursor 0"}));
}

TEST_F(SeqTest, AFixedSlotExplainsOnEveryClickAndNeverMoves)
{
    MvSequenceInfo record = Record({0, 1, 0, 0});
    record.mInitial[1] = 0; // on its solution
    MvSeqPuzzle* puzzle = Open(record);
    mHost->mCalls.clear();
    for (int i = 0; i < 3; ++i)
    {
        ClickSlot(puzzle, 1);
        Step(MvRuneSlot::kRollTime);
    }
    EXPECT_EQ(puzzle->mRules.Slots()[1].mCel, 0);
    const std::string dialog = "dialog 7301 MV_HELP_SEQ_HELP01|MV_HELP_SEQ_HELP02";
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{dialog, "sfx MvSFX_gen_DoesNotWork", dialog,
                                                       "sfx MvSFX_gen_DoesNotWork", dialog,
                                                       "sfx MvSFX_gen_DoesNotWork"}));
    EXPECT_EQ(puzzle->mRules.Rolls(), 0);
    // Closed unsolved: nothing written; the dialog goes with the puzzle.
    puzzle->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    Step(25);
    EXPECT_FALSE(Solved());
    mHost->ClearUp();
    EXPECT_EQ(mHost->Calls("close-dialog").size(), 1u);
}

TEST_F(SeqTest, HintsOnTheTwentyEighthFortyNinthAndSeventiethRoll)
{
    MvSeqPuzzle* puzzle = Open(Record(), 7);
    std::vector<int> hints;
    for (int roll = 1; roll <= 75; ++roll)
    {
        const size_t before = mHost->Calls("dialog").size();
        ClickSlot(puzzle, 0);
        if (mHost->Calls("dialog").size() > before)
        {
            hints.push_back(roll);
            EXPECT_EQ(mHost->mCalls.back(), "dialog 7302 MV_HELP_SEQ_HELP03|MV_HELP_SEQ_07");
        }
        Step(MvRuneSlot::kRollTime);
    }
    EXPECT_EQ(hints, (std::vector<int>{28, 49, 70}));
    EXPECT_FALSE(Solved());
}

TEST_F(SeqTest, BrokenRecordsAreRefusedBeforeAnythingIsAdded)
{
    MvSequenceInfo uneven = Record();
    uneven.mInitial.pop_back();
    MvSequenceInfo unknownSheet = Record();
    unknownSheet.mImageId = "NO_SUCH_SHEET";
    // Lists empty but a sheet that exists: no slots would read as solved.
    MvSequenceInfo noSlots;
    noSlots.mImageId = "MV_IMG_S0_STAR_RUNES";
    MvSequenceInfo offSheet = Record();
    offSheet.mSolution[2] = 6;
    struct Case
    {
        const char* name;
        MvSequenceInfo record;
        const char* message;
    };
    const Case cases[] = {
        // A number naming no record reads as the data manager's empty one.
        {"bad index", MvDataManager().GetSequenceInfo(3), "sequence 0 cannot be played"},
        {"empty with a sheet", noSlots, "no slots"},
        {"lists of different lengths", uneven, "4 solution, 3 starting"},
        {"unknown sheet", unknownSheet, "NO_SUCH_SHEET"},
        {"rune off the sheet", offSheet, "slot 2 names a rune"},
        {"fixed off its solution", Record({0, 0, 1, 0}), "slot 2 is fixed"},
    };
    for (const Case& c : cases)
    {
        mHost->mCalls.clear();
        std::string message = "nothing thrown";
        try
        {
            Open(c.record);
        }
        catch (const std::runtime_error& e)
        {
            message = e.what();
        }
        catch (const FrameworkX::ResourceManagerException& e)
        {
            message = e.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        EXPECT_TRUE(mHost->mLevel.mChildren.empty()) << c.name;
        EXPECT_TRUE(mHost->mCalls.empty()) << c.name;
        Step(60);
        EXPECT_FALSE(Solved()) << c.name;
        mHost->ClearUp();
    }
}
