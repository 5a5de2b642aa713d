// The vault dials' rules: turns of each ring on both dials, the shuffle's
// refusal to take back its last move and its bounds, and the knob's cels.

#include "puzzles/contraptions/mv_vault_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <string>

namespace
{

struct Dial
{
    const char* name;
    const MvVaultLayout& layout;
    size_t pegs;
    size_t ringLength;
};

const Dial kDials[] = {{"hard", MvVaultLayout::Hard(), 10, 6},
                       {"easy", MvVaultLayout::Easy(), 13, 7}};

// An arrangement far from home: a few moves of both rings.
MvVaultRules Scrambled(const MvVaultLayout& layout)
{
    MvVaultRules rules(layout);
    for (int move : {0, 2, 2, 1, 3, 0, 2})
        rules.Rotate(move);
    return rules;
}

TEST(VaultRules, ARingComesBackAfterAsManyTurnsAsItHasPlaces)
{
    for (const Dial& dial : kDials)
        for (int move = 0; move < MvVaultRules::kMoveCount; ++move)
        {
            SCOPED_TRACE(std::string(dial.name) + " move " + std::to_string(move));
            MvVaultRules rules = Scrambled(dial.layout);
            const std::vector<int> start = rules.mSlots;
            for (size_t turn = 1; turn < dial.ringLength; ++turn)
            {
                EXPECT_EQ(rules.Rotate(move).size(), dial.ringLength);
                EXPECT_NE(rules.mSlots, start) << "after " << turn;
            }
            rules.Rotate(move);
            EXPECT_EQ(rules.mSlots, start);
        }
}

TEST(VaultRules, ATurnAndItsInverseRestoreTheArrangement)
{
    for (const Dial& dial : kDials)
        for (int move = 0; move < MvVaultRules::kMoveCount; ++move)
        {
            SCOPED_TRACE(std::string(dial.name) + " move " + std::to_string(move));
            MvVaultRules rules = Scrambled(dial.layout);
            const std::vector<int> start = rules.mSlots;
            const int inverse = move ^ 1;
            EXPECT_TRUE(MvVaultRules::Undoes(inverse, move));
            rules.Rotate(move);
            EXPECT_FALSE(rules.Solved());
            rules.Rotate(inverse);
            EXPECT_EQ(rules.mSlots, start);
        }
    MvVaultRules home(MvVaultLayout::Hard());
    home.Rotate(0);
    home.Rotate(1);
    EXPECT_TRUE(home.Solved());
}

TEST(VaultRules, TurnsFollowTheRingsAndTheSharedPlacesPassPegsOn)
{
    struct Case
    {
        const char* name;
        const MvVaultLayout& layout;
        std::vector<int> moves;
        std::vector<int> slots;
    };
    const Case cases[] = {
        // Left clockwise: 0 -> 1 -> 2 -> 7 -> 8 -> 9 -> 0.
        {"hard left cw", MvVaultLayout::Hard(), {0}, {9, 0, 1, 3, 4, 5, 6, 2, 7, 8}},
        {"hard left acw", MvVaultLayout::Hard(), {1}, {1, 2, 7, 3, 4, 5, 6, 8, 9, 0}},
        // Right clockwise: 4 -> 5 -> 6 -> 7 -> 2 -> 3 -> 4.
        {"hard right cw", MvVaultLayout::Hard(), {2}, {0, 1, 7, 2, 3, 4, 5, 6, 8, 9}},
        // Peg 2 rides the left ring onto place 7, then the right ring on to 2.
        {"hard left then right", MvVaultLayout::Hard(), {0, 2}, {9, 0, 2, 1, 3, 4, 5, 6, 7, 8}},
        // Easy left clockwise: 0 -> 1 -> 2 -> 3 -> 10 -> 11 -> 12 -> 0.
        {"easy left cw", MvVaultLayout::Easy(), {0}, {12, 0, 1, 2, 4, 5, 6, 7, 8, 9, 3, 10, 11}},
        // Easy right anticlockwise: against 6 -> 7 -> 8 -> 9 -> 3 -> 4 -> 5.
        {"easy right acw", MvVaultLayout::Easy(), {3}, {0, 1, 2, 4, 5, 6, 7, 8, 9, 3, 10, 11, 12}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MvVaultRules rules(c.layout);
        for (int move : c.moves)
            rules.Rotate(move);
        EXPECT_EQ(rules.mSlots, c.slots);
    }
    // A move that is none of the four changes nothing.
    MvVaultRules rules(MvVaultLayout::Hard());
    EXPECT_TRUE(rules.Rotate(4).empty());
    EXPECT_TRUE(rules.Rotate(-1).empty());
    EXPECT_TRUE(rules.Solved());
}

TEST(VaultRules, TheStepsNameEachPegsStartAndTarget)
{
    MvVaultRules rules(MvVaultLayout::Hard());
    rules.Rotate(0);
    const std::vector<MvVaultStep> steps = rules.Rotate(1);
    ASSERT_EQ(steps.size(), 6u);
    for (const MvVaultStep& step : steps)
    {
        EXPECT_EQ(rules.mSlots[step.mTo], step.mPeg);
        EXPECT_NE(step.mFrom, step.mTo);
    }
    // Peg 2 stood on place 7 and goes home to 2.
    EXPECT_EQ(steps[3].mPeg, 2);
    EXPECT_EQ(steps[3].mFrom, 7);
    EXPECT_EQ(steps[3].mTo, 2);
}

TEST(VaultRules, TheShuffleNeverTakesBackItsLastMoveAndIsBounded)
{
    struct Case
    {
        const char* name;
        int count;
        std::vector<int> draws;
        std::vector<int> applied;
    };
    const Case cases[] = {
        // 1 after 0 and 0 after 1 are drawn again; so are 3 after 2 and 2
        // after 3. Draws are taken modulo 4.
        {"undo drawn again", 4, {0, 1, 5, 0, 2, 3, 7, 6}, {0, 0, 2, 2}},
        {"right then left", 3, {3, 2, 0, 1, 4}, {3, 0, 0}},
        // A count of 0 or below still makes one move, so the dial never
        // opens solved.
        {"zero", 0, {2}, {2}},
        {"negative", -50, {1}, {1}},
        {"INT_MIN", INT_MIN, {3}, {3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::deque<int> draws(c.draws.begin(), c.draws.end());
        MvVaultRules rules(MvVaultLayout::Hard());
        const std::vector<int> applied = rules.Shuffle(c.count,
                                                       [&]
                                                       {
                                                           if (draws.empty())
                                                           {
                                                               ADD_FAILURE()
                                                                   << "drew beyond the script";
                                                               return 0;
                                                           }
                                                           const int d = draws.front();
                                                           draws.pop_front();
                                                           return d;
                                                       });
        EXPECT_EQ(applied, c.applied);
        EXPECT_TRUE(draws.empty());
        EXPECT_FALSE(rules.Solved());
    }

    // A huge count is cut to the bound; the moves come from a plain
    // generator and none takes back the one before.
    unsigned state = 12345;
    MvVaultRules rules(MvVaultLayout::Easy());
    const std::vector<int> applied = rules.Shuffle(INT_MAX,
                                                   [&]
                                                   {
                                                       state = state * 1103515245u + 12345u;
                                                       return int((state >> 1) & 0x7fffffff);
                                                   });
    ASSERT_EQ(applied.size(), size_t(MvVaultRules::kMaxShuffle));
    for (size_t i = 1; i < applied.size(); ++i)
        EXPECT_FALSE(MvVaultRules::Undoes(applied[i], applied[i - 1])) << i;
    // Whatever the moves, the places still hold every peg once.
    std::vector<int> sorted = rules.mSlots;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(sorted[i], int(i));
}

TEST(VaultRules, TheKnobRestsOnItsQuarterCelsBothWays)
{
    const auto turns = [](bool clockwise)
    {
        std::vector<int> cels;
        float angle = 0;
        for (int i = 0; i < 5; ++i)
        {
            float start = 0, end = 0;
            MvVaultKnobTurn::From(angle, clockwise, start, end);
            angle = end;
            cels.push_back(MvVaultKnobTurn::Cel(angle));
        }
        return cels;
    };
    // The fifth clockwise turn starts again from cel 0.
    EXPECT_EQ(turns(true), (std::vector<int>{10, 20, 29, 39, 10}));
    EXPECT_EQ(turns(false), (std::vector<int>{29, 20, 10, 0, 29}));
    // Back and forth returns to the cel it left.
    float start = 0, end = 0;
    MvVaultKnobTurn::From(29.25f, true, start, end);
    MvVaultKnobTurn::From(end, false, start, end);
    EXPECT_EQ(MvVaultKnobTurn::Cel(end), 29);
    // Out-of-range angles still name a cel of the picture.
    EXPECT_EQ(MvVaultKnobTurn::Cel(-3), 0);
    EXPECT_EQ(MvVaultKnobTurn::Cel(48.75f), 39);
}

} // namespace
