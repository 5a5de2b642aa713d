// The sliding blocks' dialog on the fake host: the opening's order and its
// one-time help, records refused before anything is made, the close button
// from the first update, and the solve's timing by stepping updates.

#include "puzzles/boards/mv_slider_puzzle.h"

#include "gamedata/xe_puzzle_files.h"
#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace puzzletest;

namespace
{

MvSliderEntry Entry(int id, int dir, MvCellRect rect, MvCellRect target)
{
    MvSliderEntry e;
    e.mId = id;
    e.mDir = dir;
    e.mRect = rect;
    e.mTarget = target;
    return e;
}

// The key from cells (0,2)-(1,2) to (4,2), and a vertical block off its row.
MvSliderLayout SmallLayout()
{
    MvSliderLayout layout;
    layout.mRows = 6;
    layout.mCols = 6;
    layout.mKey = 7;
    layout.mEntries.push_back(Entry(3, 2, {5, 3, 1, 2}, {5, 3, 1, 2}));
    layout.mEntries.push_back(Entry(7, 1, {0, 2, 2, 1}, {4, 2, 2, 1}));
    return layout;
}

// The panel is 444 x 436: at ((1024 - 444) / 2, 768 - 436 - 80) = (290, 252),
// so the board starts at (337, 295) and the key at (337, 411), its target at
// x 569.
class SliderTest : public PuzzleFixture
{
protected:
    SliderTest()
    {
        mHost->AddImage("MV_IMG_CMN_SLIDER_BG", 444, 436);
        mHost->AddImage("MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", 40, 40, 3);
        for (const char* id :
             {"MV_IMG_CMN_SLIDER_KEY_2", "MV_IMG_CMN_SLIDER_KEY_3", "MV_IMG_CMN_SLIDER_HORZ_2",
              "MV_IMG_CMN_SLIDER_HORZ_3", "MV_IMG_CMN_SLIDER_VERT_2", "MV_IMG_CMN_SLIDER_VERT_3"})
            mHost->AddImage(id, 58, 58);
    }

    MvSliderPuzzle* Open(const MvSliderLayout& layout = SmallLayout())
    {
        return MvSliderPuzzle::OpenOver(mHost, 0, "DrawerFreed", layout);
    }

    // Drags the key to x (its left edge) in small steps and lets go.
    void DragKey(MvSliderPuzzle* puzzle, int x)
    {
        puzzle->MouseDown(340, 420, 1);
        for (int mx = 340; mx < x + 3; mx = std::min(mx + 10, x + 3))
            puzzle->MouseDrag(std::min(mx + 10, x + 3), 420);
        puzzle->MouseUp(x + 3, 420, 1);
    }
};

} // namespace

TEST_F(SliderTest, OpensOverTheLevelWithTheHelpTheFirstTimeOnly)
{
    MvSliderPuzzle* puzzle = Open();
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    EXPECT_EQ(mHost->mLevel.mChildren.back(), puzzle);
    EXPECT_EQ(puzzle->mWidth, 1024);
    EXPECT_EQ(puzzle->mHeight, 768);
    EXPECT_EQ(puzzle->mPanelPos.x, 290);
    EXPECT_EQ(puzzle->mPanelPos.y, 252);
    EXPECT_EQ(puzzle->mCloseButton->mX, 290 + 444 - 40);
    EXPECT_EQ(puzzle->mCloseButton->mY, 252);
    EXPECT_EQ(puzzle->mBoard.Blocks()[1].mRect, FrameworkX::Rect(337, 411, 116, 58));
    EXPECT_EQ(puzzle->mBoard.Blocks()[1].mTargetRect.mX, 569);
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{
                                 "cursor 0",
                                 "profile SliderHelpShown=1",
                                 "dialog 0 MV_INTF_SLIPHELP|MV_S00_SC1_HELP13",
                             }));

    // Per profile value: missing or 0 or less shows it, above 0 does not.
    struct Case
    {
        int value; // -99: missing
        bool shown;
    };
    for (const Case& c :
         {Case{-99, true}, Case{0, true}, Case{-3, true}, Case{1, false}, Case{2, false}})
    {
        mHost->ClearUp();
        mHost->mCalls.clear();
        mHost->mProfile.clear();
        if (c.value != -99)
            mHost->mProfile["SliderHelpShown"] = c.value;
        Open();
        EXPECT_EQ(mHost->Calls("dialog").size(), c.shown ? 1u : 0u) << c.value;
        EXPECT_EQ(mHost->mProfile["SliderHelpShown"], c.shown ? 1 : c.value) << c.value;
        mHost->mCalls.clear();
        Open(); // the next opening for the same profile
        EXPECT_TRUE(mHost->Calls("dialog").empty()) << c.value;
    }
}

TEST_F(SliderTest, RefusesABadRecordBeforeAddingAnything)
{
    struct Case
    {
        const char* name;
        MvSliderLayout layout;
        const char* missingImage;
        const char* message;
    };
    MvSliderLayout noWidth = SmallLayout();
    noWidth.mCols = 0;
    MvSliderLayout noHeight = SmallLayout();
    noHeight.mRows = 0;
    MvSliderLayout noKey = SmallLayout();
    noKey.mKey = 1;
    const Case cases[] = {
        // A record number the table does not have reads as the accessors'
        // answers for one.
        {"bad index", MvSliderLayoutOf({}, 4), "", "slider puzzle 0 cannot be played"},
        {"width 0", noWidth, "", "0 by 6 cells"},
        {"height 0", noHeight, "", "6 by 0 cells"},
        {"no key block", noKey, "", "no block has the key id 1"},
        {"a block's picture missing", SmallLayout(), "MV_IMG_CMN_SLIDER_KEY_2",
         "MV_IMG_CMN_SLIDER_KEY_2"},
        {"the panel missing", SmallLayout(), "MV_IMG_CMN_SLIDER_BG", "MV_IMG_CMN_SLIDER_BG"},
    };
    for (const Case& c : cases)
    {
        if (*c.missingImage)
            mHost->mImages.erase(c.missingImage);
        mHost->mCalls.clear();
        try
        {
            Open(c.layout);
            ADD_FAILURE() << c.name << ": opened";
        }
        catch (const std::exception& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
        EXPECT_TRUE(mHost->mLevel.mChildren.empty()) << c.name;
        EXPECT_TRUE(mHost->mCalls.empty()) << c.name; // no cursor, no help, no profile change
        if (*c.missingImage)
            mHost->AddImage(c.missingImage, 58, 58);
    }
}

TEST_F(SliderTest, TheCloseButtonWorksFromTheFirstUpdateAndWritesNothing)
{
    MvSliderPuzzle* puzzle = Open();
    EXPECT_EQ(puzzle->mState, MvSliderPuzzle::kOpening);
    EXPECT_FALSE(puzzle->mCloseButton->mDisabled);
    Step(3);
    puzzle->ButtonClicked(0);
    EXPECT_EQ(puzzle->mState, MvSliderPuzzle::kClosing);
    EXPECT_TRUE(puzzle->mCloseButton->mDisabled);
    Step(MvPuzzleWidget::kDialogFadeUpdates - 1);
    EXPECT_EQ(mHost->mLevel.mChildren.size(), 1u);
    Step(1);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_EQ(puzzle->mState, MvSliderPuzzle::kGone);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("DrawerFreed"));
    // Gone: later updates and clicks do nothing.
    puzzle->Update();
    puzzle->ButtonClicked(0);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(SliderTest, SolvingClosesOnTheNextUpdateAndWritesTheKeyAfterTheFade)
{
    MvSliderPuzzle* puzzle = Open();
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    EXPECT_EQ(puzzle->mState, MvSliderPuzzle::kPlaying);

    DragKey(puzzle, 565); // target x - 4: not yet
    Step(1);
    EXPECT_EQ(puzzle->mState, MvSliderPuzzle::kPlaying);

    puzzle->MouseDown(570, 420, 1);
    puzzle->MouseDrag(575, 420); // asks for x 570: past 565, held back at 569
    EXPECT_EQ(puzzle->mBoard.Blocks()[1].mPos.x, 569);
    EXPECT_EQ(puzzle->mState, MvSliderPuzzle::kPlaying);
    Step(1);
    EXPECT_EQ(puzzle->mState, MvSliderPuzzle::kClosing);
    EXPECT_TRUE(puzzle->mCloseButton->mDisabled);
    Step(MvPuzzleWidget::kDialogFadeUpdates - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("DrawerFreed"));
    Step(1);
    EXPECT_TRUE(mHost->mLevelData.GetBool("DrawerFreed"));
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(SliderTest, TheGamesRecordsCanBePlayed)
{
    std::vector<MvSliderPuzzleInfo> table;
    LoadSliderPuzzleData("/", XE_TEST_DATA_DIR "/../game/data/puzzles/slider", table);
    ASSERT_EQ(table.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        const MvSliderLayout layout = MvSliderLayoutOf(table, i);
        EXPECT_EQ(MvSliderBoard::CheckLayout(layout), "") << i;
        EXPECT_EQ(layout.mCols, 6) << i; // the block pictures are drawn in 58-pixel cells
        MvSliderBoard board;
        board.Build(layout, 0, 0);
        // No two blocks overlap at the start.
        const auto& blocks = board.Blocks();
        for (size_t a = 0; a < blocks.size(); ++a)
            for (size_t b = a + 1; b < blocks.size(); ++b)
                EXPECT_FALSE(blocks[a].mRect.Intersects(blocks[b].mRect)) << i << ": " << a << b;
    }
}
