#pragma once
// The fifteen puzzle's rules: the 4 x 4 cell table (3 x 3 in easy mode, the
// fourth row and column then out of play), where each tile stands, the
// search for a tile's empty neighbour, the move, the shuffle from the solved
// order and the win test. No widget and no drawing, so the puzzle's tables
// run headless; the widget (mv_fifteen_puzzle.h) moves its tile buttons to
// what this holds.

#include <functional>
#include <string>

struct MvFifteenCell
{
    // Top-left corner on screen.
    float mX = 0;
    float mY = 0;
    int mRow = 0;
    int mCol = 0;
    // The tile that belongs here: 0 for the gap's home, -1 out of play.
    int mHome = 0;
    // The tile now here: 0 is empty, -1 out of play (never empty, never a
    // move target).
    int mCurrent = 0;
};

// A tile as the rules see it: its number and the cell it is in now.
struct MvFifteenTile
{
    int mNumber = 0;
    int mRow = 0;
    int mCol = 0;
};

class MvFifteenBoard
{
public:
    static constexpr int kSize = 4;
    // A shuffle asked for more moves makes this many (and says so); more
    // shuffles nothing further and would only keep the panel from opening.
    static constexpr int kMaxShuffleMoves = 10000;
    // Draws of the random source without a legal move before the shuffle
    // gives up: a working source finds one within a few draws.
    static constexpr int kMaxFruitlessDraws = 1000;

    // The board's side: 4, or 3 in easy mode.
    int Side() const { return mEasy ? 3 : 4; }
    // 15, or 8 in easy mode.
    int TileCount() const { return Side() * Side() - 1; }

    // The solved board: the cells of the active board numbered row by row
    // from 1, the last one the gap; cell (r, c) at (x + c w, y + r h).
    void Build(bool easy, float x, float y, float w, float h);

    // Finds the tile of that number (it becomes the selected tile) and its
    // first empty neighbour in the order left, right, up, down, which
    // becomes the move target. A number no tile has selects nothing and
    // finds no move.
    bool CanMove(int number);
    // Moves the selected tile to the move target of the last successful
    // CanMove.
    void DoMove();
    // count + 1 random legal moves from the current board, never the same
    // tile twice in a row and never tile 1 first; random answers values >= 0.
    // A negative count makes none; a count above kMaxShuffleMoves makes
    // that many. Returns the moves made; `note` (may be null) gets a line
    // when the count was bounded or the random source found no moves.
    int Shuffle(int count, const std::function<int()>& random, std::string* note);
    // Every tile stands on the cell whose home is its number.
    bool IsSolved() const;

    const MvFifteenCell& CellOf(const MvFifteenTile& tile) const
    {
        return mCells[tile.mRow][tile.mCol];
    }
    // The tile of that number, or null.
    const MvFifteenTile* TileOf(int number) const;

    bool mEasy = false;
    MvFifteenCell mCells[kSize][kSize];
    // Home order (tile n at index n - 1); TileCount() of them.
    MvFifteenTile mTiles[kSize * kSize - 1];
    // The tile of the last CanMove that found its number, or -1.
    int mSelected = -1;
    MvFifteenCell mMoveTarget;
};
