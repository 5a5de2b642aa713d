// The ball-maze arcade's rules: reading the grid, placing the cells and the
// ball, and the rolling step.

#include "puzzles/boards/mv_arcade_maze.h"

#include <algorithm>

// Returns an empty string when the maze is usable, else a reason; the size checks come before
// CanWin because Load copies exactly kRows by kCols cells and would read past shorter rows.
std::string MvArcadeMaze::Refusal(const MvArcadeInfo* info)
{
    if (!info)
        return "no arcade maze";
    const std::string size = std::to_string(kRows) + " x " + std::to_string(kCols);
    if (info->mRows < kRows || info->mCols < kCols || info->mCells.size() < size_t(kRows))
        return "the arcade maze is smaller than " + size;
    for (int row = 0; row < kRows; ++row)
        if (info->mCells[size_t(row)].size() < size_t(kCols))
            return "row " + std::to_string(row) + " of the arcade maze has fewer than " +
                   std::to_string(kCols) + " cells";
    if (!CanWin(*info))
        return "the ball cannot roll from its start out through the arcade maze's exit";
    return std::string();
}

bool MvArcadeMaze::CanWin(const MvArcadeInfo& info)
{
    // The ball rolls until it bumps: search the cells it can come to rest
    // in from the start.
    MvArcadeMaze maze;
    maze.Load(info);
    // One flag per cell, indexed row * kCols + col, marks rest positions already queued, so each
    // is expanded at most once and the search ends.
    std::vector<bool> seen(size_t(kRows * kCols), false);
    std::vector<std::pair<int, int>> todo = {{kStartRow, kStartCol}};
    seen[size_t(kStartRow * kCols + kStartCol)] = true;
    while (!todo.empty())
    {
        const auto [row, col] = todo.back();
        todo.pop_back();
        for (const int direction : {kUp, kRight, kLeft, kDown})
        {
            // Each direction restarts from the popped rest cell, because the previous roll moved
            // the shared ball position.
            maze.mRow = row;
            maze.mCol = col;
            StepKind step = kMoved;
            // Step returns kMoved for each cell crossed, so the roll goes on until it bumps, wins
            // or fails.
            while (step == kMoved)
                step = maze.Step(direction);
            if (step == kWon)
                return true;
            // A fall through the fail cell is a dead end, not a resting place, so nothing is
            // queued for it.
            if (step == kFailed)
                continue;
            const size_t at = size_t(maze.mRow * kCols + maze.mCol);
            if (!seen[at])
            {
                seen[at] = true;
                todo.emplace_back(maze.mRow, maze.mCol);
            }
        }
    }
    return false;
}

void MvArcadeMaze::Load(const MvArcadeInfo& info)
{
    mCells.assign(size_t(kRows), std::vector<MvArcadeCell>());
    for (int row = 0; row < kRows; ++row)
    {
        const std::vector<MvArcadeCell>& from = info.mCells[size_t(row)];
        // Only the first kCols cells of each of the first kRows rows are copied; any extra rows or
        // columns in the info are ignored.
        mCells[size_t(row)].assign(from.begin(), from.begin() + kCols);
    }
}

void MvArcadeMaze::PlaceCells(const XeVector2d& panel)
{
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
        {
            MvArcadeCell& cell = mCells[size_t(row)][size_t(col)];
            cell.mX = panel.x + kGridX + float(col) * kCellWidth;
            cell.mY = panel.y + kGridY + float(row) * kCellHeight;
            cell.mW = kCellWidth;
            cell.mH = kCellHeight;
        }
}

// Returns true when the requested position was out of range and had to be clamped: row -1 becomes
// 0 and reports true.
bool MvArcadeMaze::PlaceBall(int row, int col)
{
    mRow = std::clamp(row, 0, kRows - 1);
    mCol = std::clamp(col, 0, kCols - 1);
    return mRow != row || mCol != col;
}

MvArcadeMaze::StepKind MvArcadeMaze::Step(int direction)
{
    const MvArcadeCell& cell = Cell(mRow, mCol);
    switch (direction)
    {
    case kUp:
        // Up and left bump at the grid edge even when the cell's side is open.
        if (!cell.mUp || mRow == 0)
            return kBumped;
        --mRow;
        return kMoved;
    case kDown:
        if (!cell.mDown)
            return kBumped;
        // The fail and win exits sit behind the wall test, so the cell's side must be open for
        // them; the edge bump is checked only after them.
        if (mRow == kFailRow && mCol == kFailCol)
            return kFailed;
        if (mRow == kRows - 1)
            return kBumped;
        ++mRow;
        return kMoved;
    case kLeft:
        if (!cell.mLeft || mCol == 0)
            return kBumped;
        --mCol;
        return kMoved;
    case kRight:
        if (!cell.mRight)
            return kBumped;
        if (mRow == kWinRow && mCol == kWinCol)
            return kWon;
        if (mCol == kCols - 1)
            return kBumped;
        ++mCol;
        return kMoved;
    // An unknown direction neither moves nor bumps the ball.
    default:
        return kStill;
    }
}
