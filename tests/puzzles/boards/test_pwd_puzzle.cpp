// The password grid's dialog on the fake host: its layout, a solve whose key
// waits for the check and the closing fade, a wrong check freeing the grid,
// a close during the check's wait, short rows, an empty record built
// without the opener, and records refused before anything is added.

#include "puzzles/boards/mv_pwd_puzzle.h"

#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_puzzle_data.h"
#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace puzzletest;

namespace
{

// The default rows spell the password EBB with ids counted row by row from 1: id 2 is the E of
// TEAR, id 5 the B of BOLD and id 11 the B of WEBS, so the tests pick 2, 5 and 11 to solve.
// Passing other rows keeps 4 columns, 3 rows and "EBB".
MvPasswordInfo Record(std::vector<std::string> rows = {"TEAR", "BOLD", "WEBS"})
{
    MvPasswordInfo record;
    record.mColumns = 4;
    record.mRows = 3;
    record.mRowTexts = std::move(rows);
    record.mExtraRow = "EBB";
    return record;
}

// The panel (330 x 330) at ((1024 - 330) / 2, (768 - 330) / 2) = (347, 219);
// letters of 52 x 52 with gaps (275 - 208) / 5 = 13 across and
// (275 - 156) / 4 = 29 down.
class PwdTest : public PuzzleFixture
{
protected:
    // OpenOver looks these resources up, and the refusal test shows that it throws without the
    // letter picture or the font. The letter picture has four cels: 0 normal, 1 hovered, 2 picked,
    // and 3 for a row locked by another pick.
    PwdTest()
    {
        mHost->AddImage("MV_IMG_CMN_PASSWORD_BG", 330, 330);
        mHost->AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 3);
        mHost->AddImage("MV_IMG_CMN_PWORD_BTN", 52, 52, 4);
        mHost->AddFont("MV_FONT_DLG_BUTTON");
    }

    // The puzzle writes its result to the "LockerOpen" level-data key; 0 is the record's index.
    MvPwdPuzzle* Open(const MvPasswordInfo& record = Record())
    {
        return MvPwdPuzzle::OpenOver(mHost, "LockerOpen", 0, record);
    }

    // Returns null when no letter has that id, as happens when a short row left some letters
    // unbuilt.
    static XeWidgetButton* Letter(MvPwdPuzzle* puzzle, int id)
    {
        for (XeWidgetButton* button : puzzle->mButtons)
            if (button->mId == id)
                return button;
        return nullptr;
    }

    // Calls ButtonClicked directly, so no mouse position or hit test is involved.
    void Click(MvPwdPuzzle* puzzle, std::initializer_list<int> ids)
    {
        for (int id : ids)
            puzzle->ButtonClicked(id);
    }

    bool Solved() { return mHost->mLevelData.IfExistsBool("LockerOpen"); }
    // Each wrong check plays this sound once, so the number of these calls is the number of wrong
    // checks.
    size_t Wrong() { return mHost->Calls("sfx MvSFX_gen_DoesNotWork").size(); }

    // The cel's source rectangle, compared below with the cel rectangles each letter button uses.
    FrameworkX::Rect Cel(int cel)
    {
        return mHost->PuzzleImage("MV_IMG_CMN_PWORD_BTN")->GetCelRect(cel);
    }
};

} // namespace

TEST_F(PwdTest, SolvesTwentyFiveUpdatesAfterTheLastPickAndAfterTheFade)
{
    MvPwdPuzzle* puzzle = Open();
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    // The profile's first opening says how the grid is read.
    EXPECT_EQ(mHost->Calls("dialog"),
              std::vector<std::string>{"dialog 0 MV_INTF_PWDHELP|MV_HELP_PWD_01"});
    EXPECT_EQ(puzzle->mPanelPos.x, 347);
    EXPECT_EQ(puzzle->mPanelPos.y, 219);
    // 657 across, which is 20 in from the panel's right edge, and 549 down, which is the panel's
    // bottom edge.
    EXPECT_EQ(puzzle->mCloseButton->mX, 347 + 330 - 20);
    EXPECT_EQ(puzzle->mCloseButton->mY, 219 + 330);
    ASSERT_EQ(puzzle->mButtons.size(), 12u);
    XeWidgetButton* six = Letter(puzzle, 6); // row 1, column 1
    ASSERT_NE(six, nullptr);
    // With 25 and 21 as the grid's corner in the panel, letters step by 52 plus one gap: x = 347 +
    // 25 + 13 + 65 = 450 and y = 219 + 21 + 29 + 81 = 350.
    EXPECT_EQ(six->mX, 347 + 25 + 13 * 2 + 52);
    EXPECT_EQ(six->mY, 219 + 21 + 29 * 2 + 52);
    EXPECT_EQ(six->mLabel, "O");
    EXPECT_EQ(Letter(puzzle, 12)->mLabel, "S");
    EXPECT_FALSE(six->mDisabled);

    // Waits out the 25-update opening before any pick.
    Step(25);
    Click(puzzle, {2, 5, 11});
    EXPECT_EQ(mHost->Calls("sfx MvSFX_ButtonClicked").size(), 3u);
    // The third pick starts the 25-update wait, so after 24 updates nothing has been compared yet.
    Step(24);
    EXPECT_EQ(puzzle->mState, MvPwdPuzzle::kPlaying);
    Step(1);
    EXPECT_EQ(puzzle->mState, MvPwdPuzzle::kClosing);
    EXPECT_EQ(Wrong(), 0u);
    // The closing fade also lasts 25 updates; the key is written only on its last update, the same
    // update that removes the puzzle from the level.
    Step(24);
    EXPECT_FALSE(Solved());
    Step(1);
    EXPECT_TRUE(Solved());
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
}

TEST_F(PwdTest, APickLocksItsRowAndAWrongCheckFreesTheGrid)
{
    MvPwdPuzzle* puzzle = Open();
    Step(25);
    Click(puzzle, {1});
    XeWidgetButton* picked = Letter(puzzle, 1);
    EXPECT_TRUE(picked->mDisabled);
    // The picked letter shows cel 2 whether or not it counts as disabled.
    EXPECT_EQ(picked->mNormalCel, Cel(2));
    EXPECT_EQ(picked->mDisabledCel, Cel(2));
    for (int id : {2, 3, 4})
    {
        EXPECT_TRUE(Letter(puzzle, id)->mDisabled) << id;
        EXPECT_EQ(Letter(puzzle, id)->mDisabledCel, Cel(3)) << id;
    }
    EXPECT_FALSE(Letter(puzzle, 5)->mDisabled);

    // Together with the T picked above, this spells T, B, W against EBB, so the check must fail.
    Click(puzzle, {5, 9});
    Step(24);
    EXPECT_EQ(Wrong(), 0u);
    EXPECT_TRUE(mHost->Calls("info").empty());
    Step(1);
    EXPECT_EQ(Wrong(), 1u);
    // The wrong word is said, above the panel, as well as heard.
    EXPECT_EQ(mHost->Calls("info"), std::vector<std::string>{"info MV_HELP_PWD_WRONG|2|250"});
    EXPECT_EQ(puzzle->mState, MvPwdPuzzle::kPlaying);
    // A wrong check clears every pick, so each letter is enabled again with its normal and hovered
    // cels.
    for (XeWidgetButton* button : puzzle->mButtons)
    {
        EXPECT_FALSE(button->mDisabled) << button->mId;
        EXPECT_EQ(button->mNormalCel, Cel(0)) << button->mId;
        EXPECT_EQ(button->mOverCel, Cel(1)) << button->mId;
    }
    // No row is picked now, so no further check runs however long the puzzle updates.
    Step(60);
    EXPECT_FALSE(Solved());
    EXPECT_EQ(Wrong(), 1u);
}

TEST_F(PwdTest, ClosingDuringTheWaitChecksNothingAndWritesNothing)
{
    MvPwdPuzzle* puzzle = Open();
    Step(25);
    Click(puzzle, {2, 5, 11});
    Step(10);
    // After 10 of the 25 waiting updates. Closing leaves the picks locked rather than freeing the
    // grid.
    puzzle->ButtonClicked(MvPwdPuzzle::kCloseButtonId);
    EXPECT_TRUE(Letter(puzzle, 1)->mDisabled);
    // 40 updates cover the 15 remaining waiting updates and the 25-update fade, yet no comparison
    // ever runs.
    Step(40);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_FALSE(Solved());
    EXPECT_EQ(Wrong(), 0u);
}

TEST_F(PwdTest, ShortRowsBuildTheLettersTheyHaveAndLog)
{
    // Row 0 has only 2 of its 4 letters, so ids 3 and 4 are never built. Ids keep their places, so
    // id 5 is still the B of BOLD and 2, 5, 11 still spell EBB.
    MvPwdPuzzle* puzzle = Open(Record({"TE", "BOLD", "WEBS"}));
    EXPECT_EQ(puzzle->mButtons.size(), 10u);
    EXPECT_EQ(Letter(puzzle, 3), nullptr);
    EXPECT_EQ(Letter(puzzle, 5)->mLabel, "B");
    EXPECT_EQ(mHost->Calls("log ").size(), 1u);
    Click(puzzle, {3}); // no such letter: nothing but the click
    Step(25);
    Click(puzzle, {2, 5, 11});
    // 25 updates of waiting plus 25 of fading.
    Step(50);
    EXPECT_TRUE(Solved());
}

// 52-pixel letters: the 275-pixel grid holds 5 of them each way.
TEST_F(PwdTest, AGridLargerThanItsRectangleBuildsWhatFitsAndLogs)
{
    struct Case
    {
        int rows, columns;
        size_t built;
        const char* log;
    };
    const Case cases[] = {
        {5, 5, 25, nullptr},
        {1000, 1000, 25,
         "log MvPwdPuzzle: password 0 is 1000 x 1000 letters; the grid shows 5 x 5"},
        {2, 50, 10, "log MvPwdPuzzle: password 0 is 2 x 50 letters; the grid shows 2 x 5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        // Cleared for each case so that only this case's log lines are counted.
        mHost->mCalls.clear();
        MvPasswordInfo record;
        record.mRows = c.rows;
        record.mColumns = c.columns;
        record.mRowTexts.assign(size_t(c.rows), std::string(size_t(c.columns), 'A'));
        record.mExtraRow = std::string(size_t(c.rows), 'A');
        MvPwdPuzzle* puzzle = Open(record);
        EXPECT_EQ(puzzle->mButtons.size(), c.built);
        const std::vector<std::string> logs = mHost->Calls("log ");
        if (c.log)
        {
            ASSERT_EQ(logs.size(), 1u);
            // rfind at position 0 returns 0 only when the log line begins with the expected text.
            EXPECT_EQ(logs[0].rfind(c.log, 0), 0u) << logs[0];
        }
        else
            EXPECT_TRUE(logs.empty());
        // The last letter still lies inside the grid.
        const XeWidgetButton* last = puzzle->mButtons.back();
        EXPECT_LE(last->mX + last->mWidth, 347 + MvPwdPuzzle::kGridX + MvPwdPuzzle::kGridSize);
        EXPECT_LE(last->mY + last->mHeight, 219 + MvPwdPuzzle::kGridY + MvPwdPuzzle::kGridSize);
        // Each case's puzzle is closed and faded out before the next case opens its own.
        puzzle->ButtonClicked(MvPwdPuzzle::kCloseButtonId);
        Step(25);
        EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    }
}

TEST_F(PwdTest, AnEmptyRecordBuiltDirectlyCanOnlyBeClosed)
{
    auto owned = std::make_unique<MvPwdPuzzle>(mHost, "LockerOpen", 5);
    // Released from the unique_ptr so that the pointer given to the level is not also deleted by
    // the test.
    MvPwdPuzzle* puzzle = owned.release();
    puzzle->Resize(0, 0, 1024, 768);
    mHost->mLevel.AddChild(puzzle);
    puzzle->Layout();
    // A fresh data manager's record 5 has no letters, so no buttons are built.
    puzzle->BuildLetters(MvDataManager().GetPasswordInfo(5));
    EXPECT_TRUE(puzzle->mButtons.empty());
    // With no letters nothing can be picked, so 200 updates never reach a check and the state
    // stays kPlaying.
    Step(200);
    EXPECT_EQ(puzzle->mState, MvPwdPuzzle::kPlaying);
    EXPECT_FALSE(Solved());
    puzzle->ButtonClicked(MvPwdPuzzle::kCloseButtonId);
    Step(25);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_FALSE(Solved());
}

TEST_F(PwdTest, RefusedBeforeAnythingIsAdded)
{
    MvPasswordInfo noColumns = Record();
    noColumns.mColumns = 0;
    struct Case
    {
        const char* name;
        MvPasswordInfo record;
        const char* missing; // a resource taken away, or null
        const char* message;
    };
    const Case cases[] = {
        {"index past the table", MvDataManager().GetPasswordInfo(1), nullptr, "has no letters"},
        {"negative index", MvDataManager().GetPasswordInfo(-1), nullptr, "has no letters"},
        {"no columns", noColumns, nullptr, "has no letters"},
        {"no letter picture", Record(), "MV_IMG_CMN_PWORD_BTN", "MV_IMG_CMN_PWORD_BTN"},
        {"no font", Record(), "MV_FONT_DLG_BUTTON", "MV_FONT_DLG_BUTTON"},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh host so that one resource can be left out without touching the
        // fixture's host.
        auto host = std::make_shared<FakePuzzleHost>();
        host->AddImage("MV_IMG_CMN_PASSWORD_BG", 330, 330);
        host->AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 3);
        if (!c.missing || std::string(c.missing) != "MV_IMG_CMN_PWORD_BTN")
            host->AddImage("MV_IMG_CMN_PWORD_BTN", 52, 52, 4);
        if (!c.missing || std::string(c.missing) != "MV_FONT_DLG_BUTTON")
            host->AddFont("MV_FONT_DLG_BUTTON");
        std::string message = "nothing thrown";
        try
        {
            MvPwdPuzzle::OpenOver(host, "LockerOpen", 1, c.record);
        }
        catch (const std::exception& e)
        {
            message = e.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        EXPECT_TRUE(host->mLevel.mChildren.empty()) << c.name;
        // The refusal happens before any sound, dialog or log call reaches the host.
        EXPECT_TRUE(host->mCalls.empty()) << c.name;
        host->ClearUp();
    }
}
