// The fifteen puzzle's rules: the order in which a tile looks for the gap,
// presses that find none, the shuffle's count of moves with its bounds, and
// the win test.

#include "puzzles/boards/mv_fifteen_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <string>
#include <vector>

namespace
{

MvFifteenBoard Solved(bool easy)
{
    MvFifteenBoard board;
    board.Build(easy, 100, 50, 96, 96);
    return board;
}

// Answers the numbers in order, then keeps answering the last one.
struct Script
{
    std::deque<int> values;
    int last = 0;
    int asked = 0;
    int operator()()
    {
        ++asked;
        if (!values.empty())
        {
            last = values.front();
            values.pop_front();
        }
        return last;
    }
};

// Where each tile stands, as "number:row,col" in home order.
std::string Places(const MvFifteenBoard& board)
{
    std::string out = " ";
    for (int i = 0; i < board.TileCount(); ++i)
        out += std::to_string(board.mTiles[i].mNumber) + ":" +
               std::to_string(board.mTiles[i].mRow) + "," + std::to_string(board.mTiles[i].mCol) +
               " ";
    return out;
}

} // namespace

TEST(FifteenBoard, BuildsTheSolvedBoardInPlace)
{
    MvFifteenBoard board = Solved(false);
    EXPECT_EQ(board.mCells[0][0].mHome, 1);
    EXPECT_EQ(board.mCells[3][3].mCurrent, 0);
    EXPECT_FLOAT_EQ(board.mCells[2][3].mX, 100 + 3 * 96);
    EXPECT_FLOAT_EQ(board.mCells[2][3].mY, 50 + 2 * 96);
    EXPECT_TRUE(board.IsSolved());

    MvFifteenBoard easy = Solved(true);
    EXPECT_EQ(easy.TileCount(), 8);
    EXPECT_EQ(easy.mCells[2][2].mCurrent, 0);
    // Out of play: never empty.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(easy.mCells[3][i].mCurrent, -1);
        EXPECT_EQ(easy.mCells[i][3].mHome, -1);
    }
    EXPECT_TRUE(easy.IsSolved());
}

TEST(FifteenBoard, ATileTakesTheFirstEmptyNeighbourLeftRightUpDown)
{
    struct Case
    {
        bool easy;
        int tile;
        std::vector<std::pair<int, int>> empties; // cells emptied besides the gap
        bool moves;
        int row, col; // the target
    };
    // Tile 6 stands at (1, 1); the gap is the last cell of the board.
    const Case cases[] = {
        {false, 6, {{1, 0}, {1, 2}, {0, 1}, {2, 1}}, true, 1, 0},
        {false, 6, {{1, 2}, {0, 1}, {2, 1}}, true, 1, 2},
        {false, 6, {{0, 1}, {2, 1}}, true, 0, 1},
        {false, 6, {{2, 1}}, true, 2, 1},
        // No empty neighbour: nothing to do.
        {false, 6, {}, false, 0, 0},
        {false, 1, {}, false, 0, 0},
        {false, 15, {}, true, 3, 3},
        {false, 12, {}, true, 3, 3},
        // Easy mode: the fourth column and row are never a target.
        {true, 8, {}, true, 2, 2},
        {true, 6, {}, true, 2, 2},
        {true, 3, {}, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("tile " + std::to_string(c.tile) + " empties " +
                     std::to_string(c.empties.size()) + (c.easy ? " easy" : ""));
        MvFifteenBoard board = Solved(c.easy);
        for (auto [r, col] : c.empties)
            board.mCells[r][col].mCurrent = 0;
        ASSERT_EQ(board.CanMove(c.tile), c.moves);
        EXPECT_EQ(board.mSelected, c.tile - 1);
        if (c.moves)
        {
            EXPECT_EQ(board.mMoveTarget.mRow, c.row);
            EXPECT_EQ(board.mMoveTarget.mCol, c.col);
            board.DoMove();
            EXPECT_EQ(board.mCells[c.row][c.col].mCurrent, c.tile);
            EXPECT_EQ(board.TileOf(c.tile)->mRow, c.row);
            EXPECT_EQ(board.TileOf(c.tile)->mCol, c.col);
            EXPECT_FALSE(board.IsSolved());
        }
    }
}

TEST(FifteenBoard, ANumberNoTileHasSelectsAndMovesNothing)
{
    for (bool easy : {false, true})
    {
        MvFifteenBoard board = Solved(easy);
        ASSERT_TRUE(board.CanMove(easy ? 8 : 15));
        const MvFifteenCell target = board.mMoveTarget;
        for (int n : {0, -3, easy ? 9 : 16, 99})
        {
            EXPECT_FALSE(board.CanMove(n)) << n;
            EXPECT_EQ(board.mSelected, (easy ? 8 : 15) - 1);
        }
        // The earlier search still stands.
        EXPECT_EQ(board.mMoveTarget.mRow, target.mRow);
        EXPECT_EQ(board.mMoveTarget.mCol, target.mCol);
    }
}

TEST(FifteenBoard, ShuffleMakesCountPlusOneMovesNeverRepeatingATile)
{
    struct Case
    {
        bool easy;
        int count;
        std::deque<int> draws;
        int moves;
        const char* places; // "" when solved
    };
    const Case cases[] = {
        // 0 -> tile 1 (never first), 14 -> tile 15.
        {false, 0, {0, 14}, 1, "15:3,3"},
        // The second 15 is skipped (same tile twice), 10 -> tile 11 moves down.
        {false, 1, {14, 14, 10}, 2, "11:3,2 15:3,3"},
        // Tiles that cannot move are drawn and skipped.
        {false, 1, {0, 2, 14, 1, 10}, 2, "11:3,2 15:3,3"},
        // Easy: modulo 8; 15 -> tile 8, 4 -> tile 5 moves down.
        {true, 1, {15, 4}, 2, "5:2,1 8:2,2"},
        {false, -1, {}, 0, ""},
        {false, INT_MIN, {}, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("count " + std::to_string(c.count));
        MvFifteenBoard board = Solved(c.easy);
        Script script{c.draws};
        std::string note;
        EXPECT_EQ(board.Shuffle(c.count, std::ref(script), &note), c.moves);
        EXPECT_EQ(script.asked, int(c.draws.size()));
        EXPECT_EQ(board.IsSolved(), *c.places == 0);
        // The moved tiles stand where the case says.
        const std::string places = Places(board);
        std::string want = c.places;
        for (size_t at = 0; at < want.size();)
        {
            const size_t end = std::min(want.find(' ', at), want.size());
            EXPECT_NE(places.find(" " + want.substr(at, end - at) + " "), std::string::npos)
                << want.substr(at, end - at) << " in " << places;
            at = end + 1;
        }
        // Negative counts are reported.
        EXPECT_EQ(note.empty(), c.count >= 0) << note;
    }
}

TEST(FifteenBoard, AbsurdCountsAndAStuckSourceEndTheShuffle)
{
    // A huge count is bounded and reported.
    MvFifteenBoard board = Solved(false);
    unsigned state = 7;
    auto lcg = [&state]
    {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) & 0x7FFFFF);
    };
    std::string note;
    EXPECT_EQ(board.Shuffle(INT_MAX, lcg, &note), MvFifteenBoard::kMaxShuffleMoves + 1);
    EXPECT_NE(note.find("InitialSlides 2147483647"), std::string::npos) << note;
    // Each tile still stands on its own cell, and the gap is the one cell left.
    int empty = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            empty += board.mCells[r][c].mCurrent == 0;
    EXPECT_EQ(empty, 1);
    for (const MvFifteenTile& tile : board.mTiles)
        EXPECT_EQ(board.CellOf(tile).mCurrent, tile.mNumber);

    // A source that only ever names tile 1 never finds a move: the shuffle
    // gives up instead of looping.
    MvFifteenBoard stuck = Solved(false);
    Script ones{{0}};
    note.clear();
    EXPECT_EQ(stuck.Shuffle(14, std::ref(ones), &note), 0);
    EXPECT_EQ(ones.asked, MvFifteenBoard::kMaxFruitlessDraws);
    EXPECT_NE(note.find("no move"), std::string::npos) << note;
    EXPECT_TRUE(stuck.IsSolved());
}
