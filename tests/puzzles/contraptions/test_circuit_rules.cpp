// The electric circuit's rules: the pieces' pass table, where the plugs go,
// the current's trace (the end's direction, a stopping breaker), the moves
// of the carried piece, the records that cannot be played and the grids
// built from the random source.

#include "puzzles/contraptions/mv_circuit_rules.h"

#include "gamedata/xe_puzzle_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace
{

using R = MvCircuitRules;

MvCircuitInfo Record(int start, int end, int breakers, int size)
{
    MvCircuitInfo info;
    info.mStart = start;
    info.mEnd = end;
    info.mBreakers = breakers;
    info.mSize = size;
    return info;
}

// The C library's generator of the range the puzzles assume.
std::function<int()> Lcg(unsigned seed)
{
    return [s = seed]() mutable
    {
        s = s * 214013u + 2531011u;
        return int((s >> 16) & 0x7FFF);
    };
}

} // namespace

TEST(CircuitRules, EachKindPassesOnlyTheDirectionsItJoins)
{
    // Per kind, the outgoing direction for travel down, left, up, right
    // (-1: refused).
    const int table[8][4] = {
        {-1, -1, -1, -1},           // empty
        {-1, -1, -1, -1},           // breaker
        {R::kLeft, -1, -1, R::kUp}, // top and left
        {R::kRight, R::kUp, -1, -1},
        {-1, R::kDown, R::kRight, -1},
        {-1, -1, R::kLeft, R::kDown},
        {-1, R::kLeft, -1, R::kRight},
        {R::kDown, -1, R::kUp, -1},
    };
    const int rowStep[4] = {1, 0, -1, 0};
    const int colStep[4] = {0, -1, 0, 1};
    for (int kind = 0; kind < 8; ++kind)
        for (int dir = 0; dir < 4; ++dir)
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " dir " << dir);
            int row = 5, col = 5, d = dir;
            const int out = table[kind][dir];
            EXPECT_EQ(R::Pass(kind, row, col, d), out >= 0);
            if (out < 0)
            {
                EXPECT_EQ(std::tie(row, col, d), std::make_tuple(5, 5, dir));
                continue;
            }
            EXPECT_EQ(d, out);
            EXPECT_EQ(row, 5 + rowStep[out]);
            EXPECT_EQ(col, 5 + colStep[out]);
        }
}

TEST(CircuitRules, PlugsTakeTheRowRulesBeforeTheColumnRules)
{
    struct Case
    {
        int start, end;
        int startSide, startDir, endSide, endDir, endRow, endCol;
    };
    // A 4 x 4 grid; the corners 0 and 3 are top-row cells, 12 is a left
    // cell (column 0 comes before the bottom row), 15 a bottom cell.
    const Case cases[] = {
        {0, 15, R::kTopSide, R::kDown, R::kBottomSide, R::kDown, 4, 3},
        {12, 3, R::kLeftSide, R::kRight, R::kTopSide, R::kUp, -1, 3},
        {15, 12, R::kBottomSide, R::kUp, R::kLeftSide, R::kLeft, 3, -1},
        {7, 11, R::kRightSide, R::kLeft, R::kRightSide, R::kRight, 2, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " end " << c.end);
        R rules;
        rules.Lay(Record(c.start, c.end, 0, 4), std::vector<int>(16, R::kLeftRight));
        EXPECT_EQ(rules.mStartRow, c.start / 4);
        EXPECT_EQ(rules.mStartCol, c.start % 4);
        EXPECT_EQ(rules.mStartSide, c.startSide);
        EXPECT_EQ(rules.mStartDir, c.startDir);
        EXPECT_EQ(rules.mEndSide, c.endSide);
        EXPECT_EQ(rules.mEndDir, c.endDir);
        EXPECT_EQ(rules.mEndRow, c.endRow);
        EXPECT_EQ(rules.mEndCol, c.endCol);
    }
}

// A 3 x 3 grid entered at the top middle (travelling down) and left through
// the top-right corner (upwards): down through (0,1), right at (1,1), up at
// (1,2), and the corner's piece decides.
class CircuitTraceTest : public ::testing::Test
{
protected:
    void Lay(int corner, int middle = R::kTopRight)
    {
        mRules.Lay(Record(1, 2, 0, 3), {R::kLeftRight, R::kTopBottom, corner, //
                                        R::kLeftRight, middle, R::kTopLeft,   //
                                        R::kLeftRight, R::kLeftRight, R::kLeftRight});
    }
    std::vector<bool> Lit() const
    {
        std::vector<bool> lit;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                lit.push_back(mRules.At(r, c).lit);
        return lit;
    }

    R mRules;
};

TEST_F(CircuitTraceTest, SolvesOnlyWhenTheCurrentLeavesThroughTheEndPlugOutwards)
{
    const std::vector<bool> path = {false, true, true, false, true, true, false, false, false};
    Lay(R::kTopBottom);
    EXPECT_TRUE(mRules.TraceCurrent());
    EXPECT_EQ(Lit(), path);

    // Out of the end cell along the border, to the right: not solved.
    Lay(R::kBottomRight);
    EXPECT_FALSE(mRules.TraceCurrent());
    EXPECT_EQ(Lit(), path);

    // The start cell's piece refuses the current: nothing lit.
    mRules.At(0, 1).kind = R::kLeftRight;
    EXPECT_FALSE(mRules.TraceCurrent());
    EXPECT_EQ(Lit(), std::vector<bool>(9, false));
}

TEST_F(CircuitTraceTest, ABreakerStopsTheCurrentAndIsMarkedUntilItNoLongerDoes)
{
    Lay(R::kTopBottom, R::kBreaker);
    EXPECT_FALSE(mRules.TraceCurrent());
    EXPECT_TRUE(mRules.At(1, 1).blocked);
    EXPECT_EQ(Lit(),
              std::vector<bool>({false, true, false, false, false, false, false, false, false}));
    // A piece that refuses stops it unmarked.
    mRules.At(1, 1).kind = R::kLeftRight;
    EXPECT_FALSE(mRules.TraceCurrent());
    EXPECT_FALSE(mRules.At(1, 1).blocked);
}

TEST_F(CircuitTraceTest, TheCarriedPieceMovesOnlyBetweenPieceCells)
{
    Lay(R::kTopBottom, R::kBreaker);
    // Clicked and released on its own cell: still in the hand, its cell
    // empty, the current stopped there.
    EXPECT_EQ(mRules.Press(0, 1), R::kPicked);
    EXPECT_EQ(mRules.Release(0, 1), R::kKept);
    EXPECT_TRUE(mRules.mCarrying);
    EXPECT_EQ(mRules.At(0, 1).kind, R::kEmpty);
    EXPECT_FALSE(mRules.TraceCurrent());
    // The next click on another piece swaps the two.
    EXPECT_EQ(mRules.Press(2, 0), R::kSwapped);
    EXPECT_FALSE(mRules.mCarrying);
    EXPECT_EQ(mRules.At(0, 1).kind, R::kLeftRight);
    EXPECT_EQ(mRules.At(2, 0).kind, R::kTopBottom);

    // Put down on a breaker or on its own cell, it goes back; a breaker
    // itself cannot be taken.
    EXPECT_EQ(mRules.Press(0, 0), R::kPicked);
    EXPECT_EQ(mRules.Press(1, 1), R::kBlocked);
    EXPECT_EQ(mRules.At(0, 0).kind, R::kLeftRight);
    EXPECT_EQ(mRules.At(1, 1).kind, R::kBreaker);
    EXPECT_EQ(mRules.Press(0, 0), R::kPicked);
    EXPECT_EQ(mRules.Press(0, 0), R::kReturned);
    EXPECT_EQ(mRules.At(0, 0).kind, R::kLeftRight);
    EXPECT_EQ(mRules.Press(1, 1), R::kRefused);
    // Released over a breaker, or taken out of the grid: back home.
    EXPECT_EQ(mRules.Press(2, 2), R::kPicked);
    EXPECT_EQ(mRules.Release(1, 1), R::kReturned);
    EXPECT_EQ(mRules.At(2, 2).kind, R::kLeftRight);
    EXPECT_EQ(mRules.Press(2, 2), R::kPicked);
    mRules.ReturnCarried();
    EXPECT_FALSE(mRules.mCarrying);
    EXPECT_EQ(mRules.At(2, 2).kind, R::kLeftRight);
}

TEST(CircuitRules, RecordsThatCannotMakeAGridAreRefused)
{
    EXPECT_EQ(R::CheckRecord(Record(2, 22, 3, 5)), "");
    EXPECT_EQ(R::CheckRecord(Record(0, 0, 0, 1)), "");
    EXPECT_EQ(R::CheckRecord(Record(0, 3, 2, 2)), "");
    const MvCircuitInfo bad[] = {
        Record(0, 0, 0, 0),      // no size
        Record(0, 0, 0, -3),     // negative size
        Record(0, 0, 0, 100000), // its square would overflow
        Record(-1, 22, 3, 5),    // start outside
        Record(2, 25, 3, 5),     // end outside
        Record(12, 22, 3, 5),    // start in the middle
        Record(2, 6, 3, 5),      // end in the middle
        Record(0, 3, 3, 2),      // three breakers for two free cells
        Record(0, 0, 1, 1),      // a breaker where only the plugs' cell is
    };
    for (const MvCircuitInfo& info : bad)
    {
        SCOPED_TRACE(testing::Message() << info.mStart << " " << info.mEnd << " " << info.mBreakers
                                        << " " << info.mSize);
        EXPECT_NE(R::CheckRecord(info), "");
    }
}

TEST(CircuitRules, BuiltGridsAreFullWithTheirBreakersAndNeverWallAPlugIn)
{
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        const MvCircuitInfo info = Record(2, 22, 3, 5);
        R rules;
        ASSERT_TRUE(rules.Build(info, Lcg(seed)));
        int breakers = 0;
        int loose[8] = {};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
            {
                const int kind = rules.At(r, c).kind;
                ASSERT_GE(kind, R::kBreaker);
                ASSERT_LE(kind, R::kTopBottom);
                breakers += kind == R::kBreaker;
                ++loose[kind];
            }
        // A cell drawn twice counts twice, so there may be fewer.
        EXPECT_GE(breakers, 1);
        EXPECT_LE(breakers, 3);
        for (int kind = R::kTopLeft; kind <= R::kTopBottom; ++kind)
            EXPECT_GE(loose[kind], 2);
        EXPECT_NE(rules.At(0, 2).kind, R::kBreaker);
        EXPECT_NE(rules.At(4, 2).kind, R::kBreaker);
        EXPECT_FALSE(rules.IsWalledIn(info.mStart));
        EXPECT_FALSE(rules.IsWalledIn(info.mEnd));
    }
    // The same seed builds the same grid.
    R a, b;
    a.Build(Record(5, 30, 4, 6), Lcg(7));
    b.Build(Record(5, 30, 4, 6), Lcg(7));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(a.At(r, c).kind, b.At(r, c).kind);
}

TEST(CircuitRules, ABreakerThatWouldWallAPlugInIsDrawnAgain)
{
    // 3 x 3, the start in the top-left corner: after a breaker right of
    // it, one below it would wall it in and is taken back; the next draw
    // counts. Draws come as column, then row; the fill follows.
    const std::vector<int> draws = {1, 0, 0, 1, 1, 2};
    size_t next = 0;
    std::function<int()> fill = Lcg(3);
    R rules;
    ASSERT_TRUE(rules.Build(Record(0, 8, 2, 3),
                            [&] { return next < draws.size() ? draws[next++] : fill(); }));
    EXPECT_EQ(rules.At(0, 1).kind, R::kBreaker);
    EXPECT_NE(rules.At(1, 0).kind, R::kBreaker);
    EXPECT_EQ(rules.At(2, 1).kind, R::kBreaker);
    EXPECT_FALSE(rules.IsWalledIn(0));
}

TEST(CircuitRules, BreakersThatCannotBePlacedLeaveNoGrid)
{
    // Every draw lands on the start cell.
    R rules;
    EXPECT_FALSE(rules.Build(Record(0, 3, 2, 2), [] { return 0; }));
    EXPECT_FALSE(rules.HasGrid());
    EXPECT_FALSE(rules.TraceCurrent());
    EXPECT_EQ(rules.Press(0, 0), R::kNothing);
}
