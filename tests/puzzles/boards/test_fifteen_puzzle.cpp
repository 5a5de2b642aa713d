// The fifteen puzzle on the fake host: the shuffle's count of moves from
// "InitialSlides" (absurd ones logged and bounded), presses that find no
// gap, the buttons asleep through a slide and the update after it, the win
// tested only when a slide ends, the close without a result, and the easy
// board with its skip button (the only board that offers it).

#include "puzzles/boards/mv_fifteen_puzzle.h"

#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_widget_skip_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace puzzletest;

namespace
{

class FifteenTest : public PuzzleFixture
{
protected:
    FifteenTest()
    {
        mHost->AddImage("sc06_scr_puzzle_bg", 460, 500);
        mHost->AddImage("MV_IMG_CMN_BOOK_CLOSE", 60, 30, 3);
        for (int n = 1; n <= 15; ++n)
            mHost->AddImage(MvFifteenPuzzle::TileImage(n), 96, 96, 3);
        mHost->AddImage(MvSkipHint::kImage, 120, 40, 4);
        mHost->AddFont(MvSkipHint::kFont);
        mHost->mProfile["ShowHints"] = 1;
    }
    MvFifteenPuzzle* Open(int slides, std::deque<int> draws, bool easy = false)
    {
        mObject.mCsData.SetVal("InitialSlides", slides);
        mObject.mCsData.SetVal("EasyMode", easy);
        mHost->mNextRandoms = std::move(draws);
        return MvFifteenPuzzle::OpenOver(mHost, &mObject, "BoxOpen");
    }
    // Updates the puzzle and then its buttons, as the widget tree does.
    void Tick(MvFifteenPuzzle* puzzle, int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const bool onLevel = puzzle->mParent != nullptr;
            Step(1);
            if (onLevel)
                for (FrameworkX::Widget* child : puzzle->mChildren)
                    child->Update();
        }
    }
    // The close button and every tile (the skip button has its own tests).
    static bool AllDisabled(const MvFifteenPuzzle* puzzle, bool disabled)
    {
        bool all = puzzle->mCloseButton->mDisabled == disabled;
        for (XeWidgetButton* button : puzzle->mButtons)
            if (dynamic_cast<MvFifteenPuzzleButton*>(button))
                all = all && button->mDisabled == disabled;
        return all;
    }
    static size_t Tiles(const MvFifteenPuzzle* puzzle)
    {
        size_t n = 0;
        for (XeWidgetButton* button : puzzle->mButtons)
            n += dynamic_cast<MvFifteenPuzzleButton*>(button) != nullptr;
        return n;
    }

    MvGameObject mObject{nullptr, nullptr};
};

} // namespace

TEST_F(FifteenTest, OpensCentredWithTheButtonsAsleepUntilTheOpeningEnds)
{
    // Tile 15 makes the one move of a count of 0.
    MvFifteenPuzzle* puzzle = Open(0, {14});
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    EXPECT_EQ(mHost->Calls("cursor 0").size(), 2u); // the opener's and the constructor's
    EXPECT_FLOAT_EQ(puzzle->mPanelPos.x, 282);
    EXPECT_FLOAT_EQ(puzzle->mPanelPos.y, 134);
    // The close button below the panel's right edge; the board centred.
    EXPECT_EQ(puzzle->mCloseButton->mX, 282 + 460 - 60);
    EXPECT_EQ(puzzle->mCloseButton->mY, 134 + 500);
    EXPECT_EQ(Tiles(puzzle), 15u);
    EXPECT_EQ(puzzle->mTiles[0][0]->mX, 282 + 230 - 192);
    EXPECT_EQ(puzzle->mTiles[0][0]->mY, 134 + 250 - 192);
    EXPECT_EQ(puzzle->mTiles[3][3], nullptr);
    // The moved tile jumped to its new cell.
    MvFifteenPuzzleButton* fifteen = puzzle->TileButton(15);
    EXPECT_EQ(fifteen, puzzle->mTiles[3][2]);
    EXPECT_EQ(fifteen->mCol, 3);
    EXPECT_EQ(fifteen->mX, 320 + 3 * 96);
    // The first opening says what the tiles want.
    EXPECT_EQ(mHost->Calls("dialog 0 MV_INTF_FIFTEENHELP|MV_INTF_FIFTEENHELP_BODY").size(), 1u);
    EXPECT_EQ(mHost->mProfile["FifteenHelpShown"], 1);

    Tick(puzzle, MvPuzzleWidget::kPanelOpenUpdates - 1);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kOpening);
    EXPECT_TRUE(AllDisabled(puzzle, true));
    puzzle->ButtonPressed(15);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kOpening);
    Tick(puzzle);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kPlaying);
    EXPECT_TRUE(AllDisabled(puzzle, false));
}

TEST_F(FifteenTest, InitialSlidesGiveCountPlusOneMovesAndAbsurdOnesAreLoggedAndBounded)
{
    std::mt19937 twister(5);
    std::deque<int> many;
    for (int i = 0; i < 400000; ++i)
        many.push_back(int(twister() >> 1));
    struct Case
    {
        int slides;
        std::deque<int> draws;
        bool solved;
        bool logged;
    };
    const Case cases[] = {
        {0, {14}, false, false},
        {-1, {}, true, true},
        {INT_MIN, {}, true, true},
        {INT_MAX, many, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slides);
        mHost->mCalls.clear();
        MvFifteenPuzzle* puzzle = Open(c.slides, c.draws);
        EXPECT_EQ(puzzle->mBoard.IsSolved(), c.solved);
        EXPECT_EQ(mHost->Calls("log MvFifteenPuzzle: InitialSlides").size(), c.logged ? 1u : 0u);
        if (c.slides == 0)
        {
            EXPECT_TRUE(mHost->mNextRandoms.empty());
        }
        if (c.slides == INT_MAX)
        {
            EXPECT_LT(mHost->mNextRandoms.size(), many.size());
        }
        // Every button stands on the cell the rules give it.
        for (int n = 1; n <= 15; ++n)
        {
            const MvFifteenPuzzleButton* tile = puzzle->TileButton(n);
            const MvFifteenCell& cell = puzzle->mBoard.CellOf(*puzzle->mBoard.TileOf(n));
            EXPECT_EQ(tile->mX, int(cell.mX));
            EXPECT_EQ(tile->mY, int(cell.mY));
            EXPECT_EQ(cell.mCurrent, n);
        }
        mHost->ClearUp();
    }
}

TEST_F(FifteenTest, ATileWithoutAnEmptyNeighbourDoesNothing)
{
    MvFifteenPuzzle* puzzle = Open(0, {14});
    Tick(puzzle, MvPuzzleWidget::kPanelOpenUpdates);
    for (int n : {1, 6, 12, 16, 42})
        puzzle->ButtonPressed(n);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kPlaying);
    EXPECT_TRUE(AllDisabled(puzzle, false));
    EXPECT_TRUE(mHost->Calls("sfx").empty());
    EXPECT_EQ(puzzle->TileButton(15)->mCol, 3);
}

TEST_F(FifteenTest, ASlideKeepsTheButtonsAsleepUntilOneUpdateAfterItAndWinsOnlyAtItsEnd)
{
    // Tiles 15 then 11 moved: 11 back up, then 15 back left solves.
    MvFifteenPuzzle* puzzle = Open(1, {14, 10});
    Tick(puzzle, MvPuzzleWidget::kPanelOpenUpdates);
    MvFifteenPuzzleButton* eleven = puzzle->TileButton(11);
    const int x = eleven->mX;
    const int y = eleven->mY;
    puzzle->ButtonPressed(11);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kSliding);
    EXPECT_TRUE(AllDisabled(puzzle, true));
    Tick(puzzle, MvFifteenPuzzle::kSlideUpdates / 2);
    EXPECT_EQ(eleven->mX, x);
    EXPECT_EQ(eleven->mY, y - 48);
    Tick(puzzle, MvFifteenPuzzle::kSlideUpdates / 2);
    EXPECT_EQ(eleven->mY, y - 96);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kOpening);
    EXPECT_TRUE(AllDisabled(puzzle, true));
    Tick(puzzle);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kPlaying);
    EXPECT_TRUE(AllDisabled(puzzle, false));

    // The last slide: the board is solved as it starts, the win comes at its
    // end.
    puzzle->ButtonPressed(15);
    EXPECT_TRUE(puzzle->mBoard.IsSolved());
    Tick(puzzle, MvFifteenPuzzle::kSlideUpdates - 1);
    EXPECT_FALSE(puzzle->mSolved);
    EXPECT_TRUE(mHost->Calls("sfx").empty());
    Tick(puzzle);
    EXPECT_TRUE(puzzle->mSolved);
    EXPECT_EQ(mHost->Calls("sfx"), std::vector<std::string>{"sfx MvSFX_gen_GoodJob"});
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kClosing);
    EXPECT_TRUE(AllDisabled(puzzle, true));
    Tick(puzzle, MvPuzzleWidget::kPanelCloseUpdates - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("BoxOpen"));
    Tick(puzzle);
    EXPECT_TRUE(mHost->mLevelData.GetBool("BoxOpen"));
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kGone);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    Tick(puzzle, 5);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(FifteenTest, TheCloseButtonClosesWithoutAResult)
{
    MvFifteenPuzzle* puzzle = Open(0, {14});
    Tick(puzzle, MvPuzzleWidget::kPanelOpenUpdates);
    puzzle->ButtonPressed(MvPuzzleWidget::kCloseButtonId);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kClosing);
    EXPECT_TRUE(AllDisabled(puzzle, true));
    // Nothing acts during the closing.
    puzzle->ButtonPressed(15);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kClosing);
    Tick(puzzle, MvPuzzleWidget::kPanelCloseUpdates);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kGone);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("BoxOpen"));
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
}

TEST_F(FifteenTest, TheEasyBoardIsThreeByThreeCentredOnThePanel)
{
    // 15 -> tile 8 (modulo 8).
    MvFifteenPuzzle* puzzle = Open(0, {15}, true);
    EXPECT_TRUE(puzzle->mEasyMode);
    EXPECT_EQ(Tiles(puzzle), 8u);
    EXPECT_EQ(puzzle->TileButton(9), nullptr);
    EXPECT_EQ(puzzle->mTiles[0][0]->mX, 282 + 230 - 144);
    EXPECT_EQ(puzzle->mTiles[0][0]->mY, 134 + 250 - 144);
    EXPECT_EQ(puzzle->TileButton(8)->mCol, 2);
    Tick(puzzle, MvPuzzleWidget::kPanelOpenUpdates);
    puzzle->ButtonPressed(8);
    Tick(puzzle, MvFifteenPuzzle::kSlideUpdates);
    EXPECT_TRUE(puzzle->mSolved);
}

TEST_F(FifteenTest, AMissingPictureThrowsBeforeAnythingIsMade)
{
    mHost->mImages.erase("sc06_scr_puzzle_12");
    mObject.mCsData.SetVal("InitialSlides", 0);
    EXPECT_THROW(MvFifteenPuzzle::OpenOver(mHost, &mObject, "BoxOpen"),
                 FrameworkX::ResourceManagerException);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_TRUE(mHost->Calls("cursor").empty());
    // The easy board needs only tiles 1 to 8, but the skip button's picture.
    mObject.mCsData.SetVal("EasyMode", true);
    mHost->mImages.erase(MvSkipHint::kImage);
    EXPECT_THROW(MvFifteenPuzzle::OpenOver(mHost, &mObject, "BoxOpen"),
                 FrameworkX::ResourceManagerException);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    mHost->AddImage(MvSkipHint::kImage, 120, 40, 4);
    mHost->mNextRandoms = {15};
    EXPECT_NE(MvFifteenPuzzle::OpenOver(mHost, &mObject, "BoxOpen"), nullptr);
}

TEST_F(FifteenTest, TheEasyBoardsSkipButtonFillsSleepsThroughSlidesAndSolves)
{
    // Tiles 8 then 5 moved.
    MvFifteenPuzzle* puzzle = Open(1, {15, 4}, true);
    MvWidgetSkipButton* skip = puzzle->mSkipHint.Button();
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->mId, MvFifteenPuzzle::kSkipId);
    EXPECT_EQ(skip->mX, 282);
    EXPECT_EQ(skip->mY, 134 + 500);
    EXPECT_TRUE(skip->mVisible);
    Tick(puzzle, MvPuzzleWidget::kPanelOpenUpdates);
    // Filling: it stays asleep while the tiles wake.
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_FALSE(puzzle->TileButton(5)->mDisabled);
    int updates = 0;
    while (skip->mDisabled && updates < 13000)
    {
        Tick(puzzle);
        ++updates;
    }
    EXPECT_NEAR(updates, puzzle->mSkipHint.FullFillUpdates(), 2);
    EXPECT_TRUE(mObject.mCsData.GetBool("HintButtonShowing"));

    // A slide puts it to sleep with the tiles; it wakes one update after.
    puzzle->ButtonPressed(5);
    EXPECT_TRUE(skip->mDisabled);
    Tick(puzzle, MvFifteenPuzzle::kSlideUpdates);
    EXPECT_TRUE(skip->mDisabled);
    Tick(puzzle);
    EXPECT_FALSE(skip->mDisabled);

    // Skipping closes as a solution does, without the good-job sound.
    puzzle->ButtonPressed(MvFifteenPuzzle::kSkipId);
    EXPECT_TRUE(puzzle->mSolved);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kClosing);
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_TRUE(AllDisabled(puzzle, true));
    Tick(puzzle, MvPuzzleWidget::kPanelCloseUpdates - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("BoxOpen"));
    Tick(puzzle);
    EXPECT_TRUE(mHost->mLevelData.GetBool("BoxOpen"));
    EXPECT_TRUE(mHost->Calls("sfx").empty());
}

TEST_F(FifteenTest, TheFullBoardNeverShowsFillsOrTakesTheSkip)
{
    MvFifteenPuzzle* puzzle = Open(0, {14});
    MvWidgetSkipButton* skip = puzzle->mSkipHint.Button();
    ASSERT_NE(skip, nullptr);
    Tick(puzzle, MvPuzzleWidget::kPanelOpenUpdates + puzzle->mSkipHint.FullFillUpdates() + 100);
    EXPECT_FALSE(skip->mVisible);
    EXPECT_TRUE(skip->mDisabled);
    // Nothing that a later easy opening would take for a filled button.
    EXPECT_FALSE(mObject.mCsData.IfExistsBool("HintButtonShowing"));
    EXPECT_FALSE(mObject.mCsData.IfExistsFloat("StoredFillPercentage"));
    puzzle->ButtonPressed(MvFifteenPuzzle::kSkipId);
    EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kPlaying);
    EXPECT_FALSE(puzzle->mSolved);
}
