// The fifteen puzzle's script opener over a running level of level_fixture.h,
// through the level's own puzzle host and the application's widget tree:
// what a bad call leaves behind, and tiles that move on the press of either
// mouse button.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "level/xe_game_object.h"
#include "puzzles/boards/mv_fifteen_puzzle.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// Mouse events reach the fifteen puzzle here through the application's widget manager, because the
// level that hosts it is added as one of the manager's children.
class FifteenInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage("sc06_scr_puzzle_bg", 460, 500);
        mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        // Each tile picture is 96 by 96, so the tests press a tile at its top-left plus 48, its
        // middle.
        for (int n = 1; n <= 15; ++n)
            mServices.AddImage(MvFifteenPuzzle::TileImage(n), 96, 96, 3);
        mServices.AddImage(MvSkipHint::kImage, 120, 40, 4);
        mServices.AddFont(MvSkipHint::kFont, 16, 12);
        // The services are selected before the level starts and deselected in TearDown, so no
        // later test is left holding this fixture's fake.
        SelectBoxServices(&mServices);
        // Its first-time help is the opener's, tested with the widget.
        XeXmlData::set_int(mHost.Profile(), "FifteenHelpShown", 1);
        mRun.Start();
        // The cast gives null if "door" is missing or is not an MvGameObject, and the assertion
        // then ends the test before anything uses mBox.
        mBox = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mBox, nullptr);
        // This gives the board a shuffle of several moves, so at least one tile stands next to the
        // gap when play begins.
        mBox->mCsData.SetVal("InitialSlides", 14);
        Manager().AddChild(&Level());
        Manager().mHasFocus = true;
    }
    void TearDown() override
    {
        SelectBoxServices(nullptr);
        // The level may already have been removed, so it is only removed while the manager still
        // holds it.
        if (Manager().HasChild(&Level()))
            Manager().RemoveChild(&Level());
    }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    FrameworkX::WidgetManager& Manager() { return *mHost.mApp.mWidgetManager; }
    // Each count is one full pass of the widget tree: the plain update, then the one given a frame
    // of 1.
    void Tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            Manager().RunUpdatePass();
            Manager().RunUpdatePassF(1);
        }
    }
    // This returns null once the puzzle has closed and left the level's children, which is how the
    // tests see that it has gone.
    MvFifteenPuzzle* Puzzle()
    {
        for (FrameworkX::Widget* child : Level().mChildren)
            if (auto* puzzle = dynamic_cast<MvFifteenPuzzle*>(child))
                return puzzle;
        return nullptr;
    }
    // A tile next to the gap, or null.
    MvFifteenPuzzleButton* MovableTile(MvFifteenPuzzle* puzzle)
    {
        for (int n = 1; n <= 15; ++n)
        {
            // CanMove is asked of a fresh copy of the board for each number, so the puzzle's own
            // board is never the object it is called on.
            MvFifteenBoard probe = puzzle->mBoard;
            if (probe.CanMove(n))
                return puzzle->TileButton(n);
        }
        return nullptr;
    }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    // Members are built in declaration order, so mHost exists before mRun is built from it.
    LevelRun mRun{mHost};
    MvGameObject* mBox = nullptr;
};

} // namespace

TEST_F(FifteenInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    // A known cursor is set first, so any cursor change left by a refused or failed call shows up
    // in the last check.
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddFifteenPuzzleWidget(nullptr, mBox, "BoxOpen"), std::runtime_error);
    EXPECT_THROW(AddFifteenPuzzleWidget(&Level(), nullptr, "BoxOpen"), std::runtime_error);
    // A level with no host is the third kind of call that must throw.
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddFifteenPuzzleWidget(&bare, mBox, "BoxOpen"), std::runtime_error);
    // With this picture gone the opener returns without throwing, but it adds no child and leaves
    // the cursor as it was.
    mServices.mImages.erase("sc06_scr_puzzle_15");
    EXPECT_NO_THROW(AddFifteenPuzzleWidget(&Level(), mBox, "BoxOpen"));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
}

TEST_F(FifteenInLevel, ATileMovesOnThePressOfEitherButtonNotOnTheRelease)
{
    // Each pass opens its own puzzle and closes it at the end, so the second pass starts with no
    // puzzle on the level.
    for (int clickCount : {1, -1}) // left, right
    {
        SCOPED_TRACE(clickCount);
        AddFifteenPuzzleWidget(&Level(), mBox, "BoxOpen");
        MvFifteenPuzzle* puzzle = Puzzle();
        ASSERT_NE(puzzle, nullptr);
        Tick(MvPuzzleWidget::kPanelOpenUpdates);
        ASSERT_EQ(puzzle->mState, MvFifteenPuzzle::kPlaying);
        MvFifteenPuzzleButton* tile = MovableTile(puzzle);
        ASSERT_NE(tile, nullptr);
        const int x = tile->mX + 48, y = tile->mY + 48;
        Manager().MouseMove(x, y);
        // The state is checked right after the press and before the release, which shows that the
        // press alone starts the slide.
        Manager().MouseDown(x, y, clickCount);
        EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kSliding);
        EXPECT_EQ(puzzle->mSelectedTile, tile);
        Manager().MouseUp(x, y, clickCount);
        // The extra update after the slide is the one it takes for the puzzle to return to
        // playing.
        Tick(MvFifteenPuzzle::kSlideUpdates + 1);
        EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kPlaying);
        // After the slide the tile's button stands exactly on the cell that the board now gives
        // its number.
        const MvFifteenCell& cell = puzzle->mBoard.CellOf(*puzzle->mBoard.TileOf(tile->mNumber));
        EXPECT_EQ(tile->mX, int(cell.mX));
        EXPECT_EQ(tile->mY, int(cell.mY));

        // The close button's press closes; nothing is written.
        const FrameworkX::Rect close(puzzle->mCloseButton->mX, puzzle->mCloseButton->mY,
                                     puzzle->mCloseButton->mWidth, puzzle->mCloseButton->mHeight);
        Manager().MouseMove(close.mX + 5, close.mY + 5);
        Manager().MouseDown(close.mX + 5, close.mY + 5, 1);
        Manager().MouseUp(close.mX + 5, close.mY + 5, 1);
        // The release has already happened, but it is the press that started the closing.
        EXPECT_EQ(puzzle->mState, MvFifteenPuzzle::kClosing);
        Tick(MvPuzzleWidget::kPanelCloseUpdates);
        EXPECT_EQ(Puzzle(), nullptr);
        EXPECT_FALSE(Level().mCsData.IfExistsBool("BoxOpen"));
    }
}
