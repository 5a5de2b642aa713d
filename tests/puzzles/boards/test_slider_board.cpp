#include "puzzles/boards/mv_slider_board.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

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

MvSliderEntry Entry(int id, int dir, MvCellRect rect)
{
    return Entry(id, dir, rect, rect);
}

// A 6 by 6 board (58-pixel cells) with the panel at the level's corner, so
// the board starts at (47, 43):
//   0 key, horizontal, cells (0,2)-(1,2), target (4,2): pixels 47,159 -> 279
//   1 vertical, column 3, rows 1-2: x 221, y 101..216, across the key's row
//   2 horizontal, three cells on row 5 from column 1: x 105..278, y 333
//   3 vertical, column 5, rows 3-5: x 337, y 217..390
MvSliderLayout Board(bool withBlocker = true)
{
    MvSliderLayout layout;
    layout.mRows = 6;
    layout.mCols = 6;
    layout.mKey = 0;
    layout.mEntries.push_back(Entry(0, 1, {0, 2, 2, 1}, {4, 2, 2, 1}));
    if (withBlocker)
        layout.mEntries.push_back(Entry(1, 2, {3, 1, 1, 2}));
    layout.mEntries.push_back(Entry(2, 1, {1, 5, 3, 1}));
    layout.mEntries.push_back(Entry(3, 2, {5, 3, 1, 3}));
    return layout;
}

// Drags in mouse steps of at most 10 pixels (well under half a cell), so the
// block follows the mouse exactly until something stops it.
void DragTo(MvSliderBoard& board, int fromX, int fromY, int toX, int toY)
{
    int x = fromX;
    int y = fromY;
    while ((x != toX || y != toY) && board.HeldBlock() >= 0)
    {
        x += std::max(-10, std::min(10, toX - x));
        y += std::max(-10, std::min(10, toY - y));
        board.Drag(x, y);
    }
}

} // namespace

TEST(SliderBoard, BuildsBlocksInPixelsFromTheCellsAndThePanel)
{
    MvSliderBoard board;
    board.Build(Board(), 100, 50);
    EXPECT_EQ(board.Origin().x, 147);
    EXPECT_EQ(board.Origin().y, 93);
    ASSERT_EQ(board.Blocks().size(), 4u);
    const MvSliderBlock& key = board.Blocks()[0];
    EXPECT_TRUE(key.mIsKey);
    EXPECT_EQ(key.mCellSize, 58);
    EXPECT_EQ(key.mRect, FrameworkX::Rect(147, 209, 116, 58));
    EXPECT_EQ(key.mTargetRect, FrameworkX::Rect(379, 209, 116, 58));
    EXPECT_EQ(board.Blocks()[1].mRect, FrameworkX::Rect(321, 151, 58, 116));
    EXPECT_FALSE(board.Blocks()[1].mIsKey);
}

TEST(SliderBoard, PicksEachBlockPicture)
{
    struct Case
    {
        int dir;
        MvCellRect rect;
        bool isKey;
        const char* image;
    };
    const Case cases[] = {
        {1, {0, 0, 3, 1}, true, "MV_IMG_CMN_SLIDER_KEY_3"},
        {1, {0, 0, 2, 1}, true, "MV_IMG_CMN_SLIDER_KEY_2"},
        {2, {0, 0, 1, 3}, true, "MV_IMG_CMN_SLIDER_KEY_2"},
        {1, {0, 0, 3, 1}, false, "MV_IMG_CMN_SLIDER_HORZ_3"},
        {1, {0, 0, 2, 1}, false, "MV_IMG_CMN_SLIDER_HORZ_2"},
        {2, {0, 0, 1, 3}, false, "MV_IMG_CMN_SLIDER_VERT_3"},
        {2, {0, 0, 1, 2}, false, "MV_IMG_CMN_SLIDER_VERT_2"},
        {3, {0, 0, 1, 3}, false, "MV_IMG_CMN_SLIDER_VERT_2"}, // not 2: the short picture
    };
    for (const Case& c : cases)
        EXPECT_EQ(MvSliderBoard::BlockImage(Entry(0, c.dir, c.rect), c.isKey), c.image)
            << c.dir << " " << c.rect.mW << "x" << c.rect.mH << " key " << c.isKey;
}

TEST(SliderBoard, RefusesLayoutsThatCannotBePlayed)
{
    struct Case
    {
        const char* name;
        int rows, cols, key;
        bool entries;
        bool ok;
    };
    const Case cases[] = {
        {"good", 6, 6, 0, true, true},          {"no columns", 6, 0, 0, true, false},
        {"no rows", 0, 6, 0, true, false},      {"a bad record's answers", 1, -1, 1, false, false},
        {"no key block", 6, 6, 9, true, false}, {"no blocks", 6, 6, 0, false, false},
        {"more columns than pixels", 6, 351, 0, true, false},
        {"more rows than pixels", INT_MAX, 6, 0, true, false},
    };
    for (const Case& c : cases)
    {
        MvSliderLayout layout = Board();
        layout.mRows = c.rows;
        layout.mCols = c.cols;
        layout.mKey = c.key;
        if (!c.entries)
            layout.mEntries.clear();
        EXPECT_EQ(MvSliderBoard::CheckLayout(layout).empty(), c.ok) << c.name;
    }

    // A block (or its target) must lie wholly on the board: its cells are
    // multiplied into pixels.
    struct Off
    {
        const char* name;
        MvCellRect rect;
        bool target;
        bool ok;
    };
    const Off offs[] = {
        {"the board's last column", {5, 1, 1, 2}, false, true},
        {"the board's last row", {3, 4, 1, 2}, true, true},
        {"past the right edge", {5, 1, 2, 2}, false, false},
        {"past the bottom edge", {3, 5, 1, 2}, true, false},
        {"left of the board", {-1, 1, 1, 2}, false, false},
        {"above the board", {3, -1, 1, 2}, true, false},
        {"no width", {3, 1, 0, 2}, false, false},
        {"a cell far beyond the int range's pixels", {INT_MAX, 1, 1, 2}, false, false},
        {"a size far beyond it", {3, 1, 1, INT_MAX}, true, false},
    };
    for (const Off& c : offs)
    {
        MvSliderLayout layout = Board();
        (c.target ? layout.mEntries[1].mTarget : layout.mEntries[1].mRect) = c.rect;
        EXPECT_EQ(MvSliderBoard::CheckLayout(layout).empty(), c.ok) << c.name;
    }
}

TEST(SliderBoard, GrabsOnASingleLeftClickAndLetsGoOnALeftRelease)
{
    MvSliderBoard board;
    board.Build(Board(), 0, 0);
    board.Grab(50, 170, 2);
    EXPECT_EQ(board.HeldBlock(), -1);
    board.Grab(40, 170, 1); // left of the board
    EXPECT_EQ(board.HeldBlock(), -1);
    board.Grab(163, 170, 1); // the key's right edge is outside it
    EXPECT_EQ(board.HeldBlock(), -1);
    board.Grab(230, 170, 1);
    EXPECT_EQ(board.HeldBlock(), 1);
    board.Release(-1);
    EXPECT_EQ(board.HeldBlock(), 1);
    board.Release(2);
    EXPECT_EQ(board.HeldBlock(), -1);
}

TEST(SliderBoard, AFastDragTrailsTheMouseByHalfACellPerEvent)
{
    MvSliderBoard board;
    board.Build(Board(false), 0, 0);
    board.Grab(50, 170, 1);
    const float step = 350.0f / 12.0f;
    board.Drag(250, 170);
    EXPECT_FLOAT_EQ(board.Blocks()[0].mPos.x, 47 + step);
    board.Drag(250, 170);
    EXPECT_FLOAT_EQ(board.Blocks()[0].mPos.x, 47 + 2 * step);
    EXPECT_EQ(board.Blocks()[0].mRect.mX, int(47 + 2 * step));
    board.Drag(50, 170); // back: the same half cell the other way
    EXPECT_FLOAT_EQ(board.Blocks()[0].mPos.x, 47 + step);
    board.Drag(100, 170); // within reach: the block meets the mouse
    EXPECT_FLOAT_EQ(board.Blocks()[0].mPos.x, 97);
    EXPECT_FLOAT_EQ(board.Blocks()[0].mPos.y, 159); // a horizontal block never moves in y
}

TEST(SliderBoard, LeavingTheBandDropsTheBlockWhereItIs)
{
    struct Case
    {
        int grabX, grabY, dragX, dragY;
        bool held;
    };
    const Case cases[] = {
        {50, 170, 60, 158, false}, // above the key's row
        {50, 170, 60, 217, false}, // below it: the bottom edge is outside
        {50, 170, 60, 216, true},
        {230, 110, 220, 130, false}, // left of the vertical block's column
        {230, 110, 279, 130, false},
        {230, 110, 278, 105, true},
    };
    for (const Case& c : cases)
    {
        MvSliderBoard board;
        board.Build(Board(), 0, 0);
        board.Grab(c.grabX, c.grabY, 1);
        const int held = board.HeldBlock();
        ASSERT_GE(held, 0);
        const XeVector2d before = board.Blocks()[size_t(held)].mPos;
        board.Drag(c.dragX, c.dragY);
        EXPECT_EQ(board.HeldBlock() >= 0, c.held) << c.dragX << "," << c.dragY;
        if (!c.held)
        {
            EXPECT_EQ(board.Blocks()[size_t(held)].mPos.x, before.x);
        }
    }
}

TEST(SliderBoard, APushStopsFlushDropsTheBlockAndFlashesTheOther)
{
    MvSliderBoard board;
    board.Build(Board(), 0, 0);
    board.Grab(50, 170, 1);
    DragTo(board, 50, 170, 100, 170);
    EXPECT_EQ(board.HeldBlock(), 0);
    board.Drag(120, 170); // the key would reach x 117: its right edge 233 passes 221
    EXPECT_EQ(board.HeldBlock(), -1);
    EXPECT_EQ(board.Blocks()[0].mPos.x, 221 - 116);
    EXPECT_EQ(board.Blocks()[0].mRect.mX, 105);
    EXPECT_EQ(board.Blocks()[1].mFlash, 10);
    EXPECT_EQ(board.Blocks()[2].mFlash, 0);
    board.Drag(130, 170); // dropped: the drag does nothing more
    EXPECT_EQ(board.Blocks()[0].mPos.x, 105);
    for (int i = 0; i < 4; ++i)
        board.StepFlashes(2.5f);
    EXPECT_LE(board.Blocks()[1].mFlash, 0);

    // A vertical block pushed down stops on top of the one below.
    MvSliderBoard down;
    down.Build(Board(), 0, 0);
    down.Grab(230, 110, 1);
    DragTo(down, 230, 110, 230, 330);
    EXPECT_EQ(down.HeldBlock(), -1);
    EXPECT_EQ(down.Blocks()[1].mPos.y, 333 - 116);
    EXPECT_EQ(down.Blocks()[2].mFlash, 10);

    // Pushed left, a block stops against the other's right edge.
    MvSliderLayout layout = Board(false);
    layout.mEntries[0].mRect.mX = 3;                      // the key at x 221
    layout.mEntries.push_back(Entry(4, 2, {1, 1, 1, 2})); // column 1: x 105..162
    MvSliderBoard left;
    left.Build(layout, 0, 0);
    left.Grab(225, 170, 1);
    DragTo(left, 225, 170, 100, 170);
    EXPECT_EQ(left.HeldBlock(), -1);
    EXPECT_EQ(left.Blocks()[0].mPos.x, 163);
    EXPECT_EQ(left.Blocks()[3].mFlash, 10);
}

TEST(SliderBoard, TheKeySolvesOnlyPastItsTargetLessFourAndIsPulledBackToIt)
{
    struct Case
    {
        int mouseX;
        bool solved;
        float keyX;
    };
    // The key's target starts at x 279; the grab is 3 pixels into the key.
    const Case cases[] = {
        {278, false, 275}, // target x - 4: overlapping, not solved
        {279, true, 276},
        {285, true, 279}, // asked for 282: pulled back to the target
    };
    for (const Case& c : cases)
    {
        MvSliderBoard board;
        board.Build(Board(false), 0, 0);
        board.Grab(50, 170, 1);
        DragTo(board, 50, 170, c.mouseX, 170);
        EXPECT_EQ(board.IsSolved(), c.solved) << c.mouseX;
        EXPECT_EQ(board.Blocks()[0].mPos.x, c.keyX) << c.mouseX;
        EXPECT_EQ(board.Blocks()[0].mRect.mX, int(c.keyX)) << c.mouseX;
    }
}

TEST(SliderBoard, BlocksStayOnTheBoard)
{
    struct Case
    {
        const char* name;
        int grabX, grabY, toX, toY;
        size_t block;
        FrameworkX::Rect rect;
    };
    const Case cases[] = {
        {"horizontal to the right edge", 110, 340, 600, 340, 2, {397 - 174, 333, 174, 58}},
        {"vertical to the bottom edge", 340, 220, 340, 700, 3, {337, 393 - 174, 58, 174}},
        {"key to the left edge", 50, 170, 0, 170, 0, {47, 159, 116, 58}},
        {"vertical to the top edge", 340, 220, 340, 0, 3, {337, 43, 58, 174}},
    };
    for (const Case& c : cases)
    {
        // The key and the block under test alone, so nothing stops it first.
        const MvSliderLayout full = Board();
        MvSliderLayout layout = full;
        layout.mEntries = {full.mEntries[0]};
        if (c.block != 0)
            layout.mEntries.push_back(full.mEntries[c.block]);
        MvSliderBoard board;
        board.Build(layout, 0, 0);
        const int held = c.block == 0 ? 0 : 1;
        board.Grab(c.grabX, c.grabY, 1);
        // Each drag keeps the mouse on the block's band.
        for (int i = 0; i < 40; ++i)
            board.Drag(c.toX, c.toY);
        EXPECT_EQ(board.HeldBlock(), held) << c.name;
        const FrameworkX::Rect& r = board.Blocks()[size_t(held)].mRect;
        EXPECT_EQ(r.mX, c.rect.mX) << c.name;
        EXPECT_EQ(r.mY, c.rect.mY) << c.name;
    }
}

TEST(SliderBoard, TheCollisionStepNeedsAHeldBlock)
{
    MvSliderBoard board;
    board.Build(Board(), 0, 0);
    XeVector2d pos(100, 100);
    try
    {
        board.CollisonAdjustments(pos);
        FAIL() << "no throw";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "MvSliderPuzzle::CollisonAdjustments(): No moused slider!");
    }
}
