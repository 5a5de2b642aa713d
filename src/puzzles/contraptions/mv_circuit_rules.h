#pragma once
// The electric circuit's rules: a square grid of wire pieces and breakers,
// a start plug and an end plug on its border, the piece the player carries,
// and the current traced from the start through the pieces. No widget and
// no drawing; the widget (mv_circuit_puzzle.h) places, bounces and draws
// what this holds.
//
// Directions are directions of travel: 0 down, 1 left, 2 up, 3 right. Each
// piece joins two sides of its cell, so a current entering from the border
// can never run in a circle: the trace always ends.

#include <functional>
#include <string>
#include <vector>

class MvCircuitInfo;

class MvCircuitRules
{
public:
    enum Kind
    {
        kEmpty = 0,
        kBreaker = 1,
        kTopLeft = 2,
        kTopRight = 3,
        kBottomRight = 4,
        kBottomLeft = 5,
        kLeftRight = 6,
        kTopBottom = 7,
    };
    enum Direction
    {
        kDown = 0,
        kLeft = 1,
        kUp = 2,
        kRight = 3,
    };
    // The border a plug sits on.
    enum Side
    {
        kTopSide = 0,
        kLeftSide = 1,
        kBottomSide = 2,
        kRightSide = 3,
    };
    // What a press or a release in the grid did.
    enum Move
    {
        kNothing = 0,
        kPicked,   // a piece taken into the hand
        kKept,     // released over its own cell: still in the hand
        kSwapped,  // put down on another piece, which went to the source
        kReturned, // put back on its source cell
        kBlocked,  // put down on a breaker: back to its source; the breaker bounces
        kRefused,  // a press on a cell without a piece: it bounces
    };
    static constexpr int kLooseTries = 10000;
    static constexpr int kBreakerTries = 1000;
    // Larger grids could not be shown on a panel, and their squares would
    // overflow the cell indices.
    static constexpr int kMaxSize = 64;

    struct Cell
    {
        int kind = kEmpty;
        bool lit = false;
        bool blocked = false;
    };

    // Empty when the record can be played; else why not, for the log: a
    // size of 0 or less (or beyond kMaxSize), a start or an end outside the
    // grid or off its border, more breakers than the cells other than the
    // start and the end can take.
    static std::string CheckRecord(const MvCircuitInfo& info);

    // A piece of that kind met by a current travelling in dir: when it joins
    // the side the current enters by, (row, col) moves one cell on in the
    // outgoing direction, dir becomes it and the answer is true; otherwise
    // nothing changes.
    static bool Pass(int kind, int& row, int& col, int& dir);

    // Builds the grid of a record that CheckRecord accepted, with rand
    // (0..32767) for the breakers, the loose pieces and the fill. False when
    // the breakers could not all be placed within kBreakerTries draws: the
    // grid is then discarded.
    bool Build(const MvCircuitInfo& info, const std::function<int()>& rand);
    // A grid of the given kinds, row by row from the top, for a record that
    // CheckRecord accepted; the plugs are placed as Build places them.
    void Lay(const MvCircuitInfo& info, const std::vector<int>& kinds);

    // True when index lies outside the grid, or when every neighbour of it
    // inside the grid is a breaker.
    bool IsWalledIn(int index) const;

    // Lights the cells the current passes and marks a breaker that stops it;
    // true when the current leaves the grid through the end plug, travelling
    // away from the grid.
    bool TraceCurrent();

    // A single left click on a cell.
    Move Press(int row, int col);
    // The button coming up over a cell, after a press that picked a piece.
    Move Release(int row, int col);
    // The carried piece back to its source (the mouse left the grid).
    void ReturnCarried();

    bool HasGrid() const { return mSize > 0; }
    int Size() const { return mSize; }
    const Cell& At(int row, int col) const { return mCells[size_t(row * mSize + col)]; }
    Cell& At(int row, int col) { return mCells[size_t(row * mSize + col)]; }
    bool Inside(int row, int col) const
    {
        return row >= 0 && col >= 0 && row < mSize && col < mSize;
    }

    int mStartRow = 0;
    int mStartCol = 0;
    int mStartDir = kDown;
    Side mStartSide = kTopSide;
    // The cell just outside the grid beyond the end cell.
    int mEndRow = 0;
    int mEndCol = 0;
    int mEndDir = kUp;
    Side mEndSide = kTopSide;

    bool mCarrying = false;
    int mCarried = kEmpty;
    int mCarryRow = 0;
    int mCarryCol = 0;

private:
    void PlacePlugs(const MvCircuitInfo& info);
    void PutCarriedBack();

    int mSize = 0;
    std::vector<Cell> mCells;
};
