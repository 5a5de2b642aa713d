// The electric circuit's rules: building the grid from a record and the
// random source, the current's trace and the player's moves.

#include "puzzles/contraptions/mv_circuit_rules.h"

#include "gamedata/xe_puzzle_data.h"

#include <iterator>
#include <utility>

namespace
{

// Row and column steps of the four directions of travel.
constexpr int kRowStep[4] = {1, 0, -1, 0};
// Index d of both tables is the Direction value d: down adds a row, left takes a column, up takes
// a row, right adds a column.
constexpr int kColStep[4] = {0, -1, 0, 1};

// True for an index in the outer ring of a size x size grid; for size 3 only index 4 (row 1, col
// 1) is off the border.
bool OnBorder(int index, int size)
{
    const int row = index / size;
    const int col = index % size;
    return row == 0 || col == 0 || row == size - 1 || col == size - 1;
}

// The border a cell lies on, the row rules first (a corner takes its row).
MvCircuitRules::Side SideOf(int row, int col, int size)
{
    // The checks run top, left, bottom, right, so corner (0, size-1) counts as top but corner
    // (size-1, 0) counts as left.
    if (row == 0)
        return MvCircuitRules::kTopSide;
    if (col == 0)
        return MvCircuitRules::kLeftSide;
    if (row == size - 1)
        return MvCircuitRules::kBottomSide;
    return MvCircuitRules::kRightSide;
}

} // namespace

std::string MvCircuitRules::CheckRecord(const MvCircuitInfo& info)
{
    const int size = info.mSize;
    if (size <= 0 || size > kMaxSize)
        return "its size " + std::to_string(size) + " cannot make a grid";
    const int cells = size * size;
    for (const auto& [name, index] : {std::pair<const char*, int>{"start", info.mStart},
                                      std::pair<const char*, int>{"end", info.mEnd}})
    {
        // The range test comes first because OnBorder's division only places an index inside the
        // grid.
        if (index < 0 || index >= cells)
            return std::string("its ") + name + " " + std::to_string(index) +
                   " lies outside the grid of " + std::to_string(cells) + " cells";
        if (!OnBorder(index, size))
            return std::string("its ") + name + " " + std::to_string(index) +
                   " is not on the grid's border";
    }
    // Start and end may share a cell, which then bars one cell, not two; size 3 with two plugs
    // leaves 9 - 2 = 7 free cells.
    const int free = cells - (info.mStart == info.mEnd ? 1 : 2);
    if (info.mBreakers > free)
        return "its " + std::to_string(info.mBreakers) + " breakers do not fit in " +
               std::to_string(free) + " cells";
    return std::string();
}

bool MvCircuitRules::Pass(int kind, int& row, int& col, int& dir)
{
    // -1 means the piece does not join the side the current enters by; kEmpty, kBreaker and any
    // other kind fall to default and keep it.
    int out = -1;
    switch (kind)
    {
    // Going down enters by the top side and going right by the left side; kTopLeft at (2, 3) met
    // going down sends the current to (2, 2) with dir 1.
    case kTopLeft:
        out = dir == kDown ? kLeft : dir == kRight ? kUp : -1;
        break;
    case kTopRight:
        out = dir == kDown ? kRight : dir == kLeft ? kUp : -1;
        break;
    case kBottomRight:
        out = dir == kUp ? kRight : dir == kLeft ? kDown : -1;
        break;
    case kBottomLeft:
        out = dir == kUp ? kLeft : dir == kRight ? kDown : -1;
        break;
    case kLeftRight:
        out = dir == kLeft || dir == kRight ? dir : -1;
        break;
    case kTopBottom:
        out = dir == kUp || dir == kDown ? dir : -1;
        break;
    default:
        break;
    }
    // On refusal row, col and dir stay as they were, so the caller still holds the cell that
    // stopped the current.
    if (out < 0)
        return false;
    row += kRowStep[out];
    col += kColStep[out];
    dir = out;
    return true;
}

bool MvCircuitRules::Build(const MvCircuitInfo& info, const std::function<int()>& rand)
{
    mSize = info.mSize;
    mCells.assign(size_t(mSize * mSize), Cell());
    mCarrying = false;

    // Breakers: a draw that walls the start or the end in is taken back
    // uncounted; a cell drawn twice counts twice.
    int count = 0;
    // Every draw spends a try, even one rejected for hitting a plug or walling one in, so the loop
    // stops after kBreakerTries draws.
    int tries = kBreakerTries;
    while (count < info.mBreakers)
    {
        if (tries <= 0)
            break;
        --tries;
        const int col = rand() % mSize;
        const int row = rand() % mSize;
        const int index = row * mSize + col;
        if (index == info.mStart || index == info.mEnd)
            continue;
        At(row, col).kind = kBreaker;
        // The breaker is undone when it leaves either plug with no non-breaker neighbour inside
        // the grid.
        if (IsWalledIn(info.mStart) || IsWalledIn(info.mEnd))
            At(row, col).kind = kEmpty;
        else
            ++count;
    }
    if (count < info.mBreakers)
    {
        // A size of 0 makes HasGrid false, so TraceCurrent then answers false at once.
        mSize = 0;
        mCells.clear();
        return false;
    }

    // Two loose pieces of each kind, then every empty cell filled.
    static constexpr int kLoose[] = {2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    int placed = 0;
    // Draws landing on taken cells are wasted; pieces still unplaced after kLooseTries draws are
    // skipped without failing the build.
    for (int left = kLooseTries; placed < int(std::size(kLoose)) && left > 0; --left)
    {
        const int col = rand() % mSize;
        const int row = rand() % mSize;
        if (At(row, col).kind == kEmpty)
            At(row, col).kind = kLoose[placed++];
    }
    for (Cell& cell : mCells)
        if (cell.kind == kEmpty)
            cell.kind = rand() % 6 + kTopLeft;
    PlacePlugs(info);
    return true;
}

void MvCircuitRules::Lay(const MvCircuitInfo& info, const std::vector<int>& kinds)
{
    mSize = info.mSize;
    mCells.assign(size_t(mSize * mSize), Cell());
    mCarrying = false;
    // Extra kinds are ignored; cells left without one stay kEmpty.
    for (size_t i = 0; i < mCells.size() && i < kinds.size(); ++i)
        mCells[i].kind = kinds[i];
    PlacePlugs(info);
}

void MvCircuitRules::PlacePlugs(const MvCircuitInfo& info)
{
    mStartRow = info.mStart / mSize;
    mStartCol = info.mStart % mSize;
    mStartSide = SideOf(mStartRow, mStartCol, mSize);
    static constexpr int kInward[4] = {kDown, kRight, kUp, kLeft};
    mStartDir = kInward[mStartSide];

    mEndRow = info.mEnd / mSize;
    mEndCol = info.mEnd % mSize;
    mEndSide = SideOf(mEndRow, mEndCol, mSize);
    // Size 4, end 7 is (1, 3) on the right side, so mEndDir is kRight and the target becomes (1,
    // 4), just outside.
    static constexpr int kOutward[4] = {kUp, kLeft, kDown, kRight};
    mEndDir = kOutward[mEndSide];
    mEndRow += kRowStep[mEndDir];
    mEndCol += kColStep[mEndDir];
}

bool MvCircuitRules::IsWalledIn(int index) const
{
    if (index < 0 || index >= mSize * mSize)
        return true;
    const int row = index / mSize;
    const int col = index % mSize;
    for (int dir = 0; dir < 4; ++dir)
    {
        const int r = row + kRowStep[dir];
        const int c = col + kColStep[dir];
        // Neighbours outside the grid are skipped, so a corner is walled in by breakers on its two
        // inner neighbours.
        if (Inside(r, c) && At(r, c).kind != kBreaker)
            return false;
    }
    return true;
}

bool MvCircuitRules::TraceCurrent()
{
    for (Cell& cell : mCells)
        cell.lit = cell.blocked = false;
    if (!HasGrid())
        return false;
    int row = mStartRow;
    int col = mStartCol;
    int dir = mStartDir;
    Cell* stop = nullptr;
    // Each cell can be crossed at most twice, once per pair of sides.
    for (int steps = 2 * mSize * mSize + 1; steps > 0; --steps)
    {
        // Always inside the grid: the start cell is, and the loop breaks as soon as Pass steps
        // outside.
        Cell& cell = At(row, col);
        if (!Pass(cell.kind, row, col, dir))
        {
            stop = &cell;
            break;
        }
        cell.lit = true;
        if (!Inside(row, col))
            break;
    }
    // A current stopped inside the grid never matches, since the target cell lies outside it.
    if (row == mEndRow && col == mEndCol && dir == mEndDir)
        return true;
    // Only a breaker is marked; an empty cell left by a carried piece stops the current unmarked.
    if (stop && stop->kind == kBreaker)
        stop->blocked = true;
    return false;
}

void MvCircuitRules::PutCarriedBack()
{
    if (!mCarrying)
        return;
    mCarrying = false;
    At(mCarryRow, mCarryCol).kind = mCarried;
}

void MvCircuitRules::ReturnCarried()
{
    PutCarriedBack();
}

MvCircuitRules::Move MvCircuitRules::Press(int row, int col)
{
    if (!Inside(row, col))
        return kNothing;
    Cell& target = At(row, col);
    if (mCarrying)
    {
        // The source cell, empty while carried, takes the target's piece and the target takes the
        // carried one.
        if (target.kind >= kTopLeft)
        {
            mCarrying = false;
            At(mCarryRow, mCarryCol).kind = target.kind;
            target.kind = mCarried;
            return kSwapped;
        }
        // Over an empty cell (the source included) or a breaker the piece goes home; only a
        // breaker answers kBlocked.
        PutCarriedBack();
        return target.kind == kBreaker ? kBlocked : kReturned;
    }
    if (target.kind >= kTopLeft)
    {
        mCarrying = true;
        mCarried = target.kind;
        mCarryRow = row;
        mCarryCol = col;
        // The emptied source now stops a trace; its lit mark is cleared at once.
        target.kind = kEmpty;
        target.lit = false;
        return kPicked;
    }
    return kRefused;
}

MvCircuitRules::Move MvCircuitRules::Release(int row, int col)
{
    if (!mCarrying || !Inside(row, col))
        return kNothing;
    if (row == mCarryRow && col == mCarryCol)
        return kKept;
    // Over another piece the release swaps as a press would; over an empty cell or a breaker it
    // answers kReturned, never kBlocked.
    if (At(row, col).kind >= kTopLeft)
        return Press(row, col);
    PutCarriedBack();
    return kReturned;
}
