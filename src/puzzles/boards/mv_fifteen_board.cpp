// The fifteen puzzle's cell table, moves, shuffle and win test.

#include "puzzles/boards/mv_fifteen_board.h"

void MvFifteenBoard::Build(bool easy, float x, float y, float w, float h)
{
    mEasy = easy;
    mSelected = -1;
    mMoveTarget = MvFifteenCell();
    // All 16 cells are reset to out of play (-1) first; the second pass numbers only the active
    // Side() x Side() ones, so easy mode leaves the fourth row and column at -1.
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
        {
            MvFifteenCell& cell = mCells[r][c];
            cell = MvFifteenCell();
            cell.mRow = r;
            cell.mCol = c;
            cell.mHome = cell.mCurrent = -1;
        }
    const int side = Side();
    int number = 1;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
        {
            MvFifteenCell& cell = mCells[r][c];
            cell.mX = x + float(c) * w;
            cell.mY = y + float(r) * h;
            const bool gap = r == side - 1 && c == side - 1;
            // On the 3 x 3 board, cells (0,0) to (2,1) get 1 to 8 and (2,2) gets the gap 0; tile n
            // goes to mTiles[n - 1].
            cell.mHome = cell.mCurrent = gap ? 0 : number;
            if (!gap)
                mTiles[number - 1] = MvFifteenTile{number, r, c};
            ++number;
        }
}

const MvFifteenTile* MvFifteenBoard::TileOf(int number) const
{
    if (number < 1 || number > TileCount())
        return nullptr;
    return &mTiles[number - 1];
}

bool MvFifteenBoard::CanMove(int number)
{
    // An unknown number moves nothing: it must not act on the tile that the
    // last search left selected.
    if (!TileOf(number))
        return false;
    mSelected = number - 1;
    const MvFifteenTile& tile = mTiles[mSelected];
    const int tries[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}; // left, right, up, down
    for (const auto& d : tries)
    {
        const int r = tile.mRow + d[0];
        const int c = tile.mCol + d[1];
        // Bounds use kSize, not Side(): in easy mode a neighbour in the fourth row or column
        // passes this test but holds -1, never 0, so it is never chosen.
        if (r < 0 || r >= kSize || c < 0 || c >= kSize)
            continue;
        if (mCells[r][c].mCurrent == 0)
        {
            mMoveTarget = mCells[r][c];
            return true;
        }
    }
    return false;
}

void MvFifteenBoard::DoMove()
{
    if (mSelected < 0)
        return;
    MvFifteenTile& tile = mTiles[mSelected];
    // Uses the mSelected and mMoveTarget left by CanMove; the cell the tile leaves becomes the
    // gap.
    mCells[mMoveTarget.mRow][mMoveTarget.mCol].mCurrent = tile.mNumber;
    mCells[tile.mRow][tile.mCol].mCurrent = 0;
    tile.mRow = mMoveTarget.mRow;
    tile.mCol = mMoveTarget.mCol;
}

int MvFifteenBoard::Shuffle(int count, const std::function<int()>& random, std::string* note)
{
    if (count > kMaxShuffleMoves)
    {
        if (note)
            *note = "MvFifteenPuzzle: InitialSlides " + std::to_string(count) + " shuffles only " +
                    std::to_string(kMaxShuffleMoves + 1) + " moves";
        count = kMaxShuffleMoves;
    }
    else if (count < 0 && note)
        *note = "MvFifteenPuzzle: InitialSlides " + std::to_string(count) + " shuffles nothing";
    const int tiles = TileCount();
    int moves = 0;
    int previous = 1;
    int fruitless = 0;
    // moves <= count gives count + 1 moves (one for 0, none for a negative count); previous
    // starting at 1 keeps tile 1 from moving first.
    while (moves <= count)
    {
        if (fruitless >= kMaxFruitlessDraws)
        {
            if (note)
                *note = "MvFifteenPuzzle: the random source found no move after " +
                        std::to_string(moves) + " of " + std::to_string(count + 1) + " moves";
            break;
        }
        const int drawn = random();
        // Folds any draw into 1..tiles: with 15 tiles, -1 gives (-1 + 15) % 15 + 1 = 15 and 30
        // gives 1.
        const int n = (drawn % tiles + tiles) % tiles + 1;
        if (n != previous && CanMove(n))
        {
            DoMove();
            ++moves;
            previous = n;
            fruitless = 0;
        }
        else
            ++fruitless;
    }
    return moves;
}

bool MvFifteenBoard::IsSolved() const
{
    for (int i = 0; i < TileCount(); ++i)
        if (CellOf(mTiles[i]).mHome != mTiles[i].mNumber)
            return false;
    return true;
}
