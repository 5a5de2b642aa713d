#pragma once
// The ball-maze arcade's rules: a 13 x 18 maze of cells with open or walled
// sides, the ball's cell, and one rolling step at a time. A step either
// moves the ball one cell, bumps it against a wall, or lets it leave through
// one of the two openings in the outer wall: right of (4, 17) wins, below
// (12, 16) fails. Any other open outer side is taken as a wall, so the ball
// never leaves the grid.
//
// The maze is read from the data tables' first arcade record; a record
// smaller than the grid, with rows missing cells, or whose ball can never
// reach the winning opening is refused before a machine is made.

#include "gamedata/xe_puzzle_data.h"
#include "graphics/xe_geometry.h"

#include <string>
#include <vector>

class MvArcadeMaze
{
public:
    static constexpr int kRows = 13;
    static constexpr int kCols = 18;
    static constexpr int kStartRow = 1;
    static constexpr int kStartCol = 0;
    static constexpr int kWinRow = 4;
    static constexpr int kWinCol = 17;
    static constexpr int kFailRow = 12;
    static constexpr int kFailCol = 16;
    // Where the maze's top-left cell lies on the panel, and a cell's size.
    static constexpr float kGridX = 82.0f;
    static constexpr float kGridY = 135.0f;
    static constexpr float kCellWidth = 38.5f;
    static constexpr float kCellHeight = 38.5384f;

    enum Direction
    {
        kNoDirection = 0,
        kUp = 1,
        kRight = 2,
        kLeft = 3,
        kDown = 4,
    };
    enum StepKind
    {
        kStill, // no direction
        kMoved, // the ball is now in the next cell
        kBumped,
        kWon,
        kFailed,
    };

    std::vector<std::vector<MvArcadeCell>> mCells; // [row][col], kRows x kCols
    int mRow = kStartRow;
    int mCol = kStartCol;

    // Empty when the record covers the grid; otherwise why it does not.
    static std::string Refusal(const MvArcadeInfo* info);
    // Whether the ball, rolling from its start until it bumps each time, can
    // leave through the winning opening (the record must cover the grid).
    static bool CanWin(const MvArcadeInfo& info);
    // The grid part of the record (which must pass Refusal).
    void Load(const MvArcadeInfo& info);
    // Every cell's rectangle on screen for the panel at that place.
    void PlaceCells(const XeVector2d& panel);
    // The cell is put inside the grid; true when it had to move.
    bool PlaceBall(int row, int col);

    // One rolling step from the ball's cell in the direction; a move updates
    // mRow/mCol to the cell the ball is heading for.
    StepKind Step(int direction);

    const MvArcadeCell& Cell(int row, int col) const { return mCells[size_t(row)][size_t(col)]; }
};
