// The rune sequence's rules: the shuffled order and its wrap shared by every
// slot, refusals of fixed and rolling slots, the solve waiting for the last
// roll, the hint rolls and the records that cannot be played.

#include "puzzles/boards/mv_seq_rules.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{

// Builds a record from three per-slot lists, matched index for index. Every record here names the
// sheet "RUNES", and Loaded passes the rune size directly.
MvSequenceInfo Record(std::vector<int> solution, std::vector<int> initial, std::vector<int> fixed)
{
    MvSequenceInfo record;
    record.mSolution = std::move(solution);
    record.mInitial = std::move(initial);
    record.mFixed = std::move(fixed);
    record.mImageId = "RUNES";
    return record;
}

// Panel at (230, 234), runes 72 x 90.
MvSeqRules Loaded(const MvSequenceInfo& record, std::vector<int> order)
{
    // Places the slots on a band from x 279 at y 343 for this panel. Each gap is (466 - slots ×
    // 72) / (slots + 1), so two slots give 107.33 and x positions 386.33 and 565.67, cut to 386
    // and 565.
    MvSeqRules rules;
    rules.Load(record, std::move(order), 230, 234, 72, 90);
    return rules;
}

// Clicks 5 pixels inside the slot's top-left corner, so the hit lands on the rune.
void Click(MvSeqRules& rules, int slot)
{
    const FrameworkX::Rect& r = rules.Slots()[size_t(slot)].mRect;
    rules.ClickAt(r.mX + 5, r.mY + 5);
}

// Runs one roll's worth of single updates so every rolling slot has settled and the next click is
// accepted rather than missed.
void Settle(MvSeqRules& rules)
{
    for (int i = 0; i < MvRuneSlot::kRollTime; ++i)
        rules.Step(1);
}

} // namespace

TEST(SeqRules, ShuffleTakesThePoolEntryAtRandModuloItsSize)
{
    // Each call to the fake rand hands out the next queued number, so the order of draws shows in
    // the result.
    std::deque<int> numbers = {5, 0, 3, 7};
    const auto rand = [&numbers]
    {
        const int n = numbers.front();
        numbers.pop_front();
        return n;
    };
    // Pools 0123 -> 1, 023 -> 0, 23 -> 3, 2.
    EXPECT_EQ(MvSeqRules::ShuffledOrder(4, rand), (std::vector<int>{1, 0, 3, 2}));
    // Four draws for four entries: even the last pool of one takes a number, since 7 % 1 = 0.
    EXPECT_TRUE(numbers.empty());
}

TEST(SeqRules, SlotsShareTheOrderAndWrapAround)
{
    // The order {1,0,3,2} is longer than the two slots, and the solution rune 5 is not in it, so
    // clicking never solves this row.
    MvSeqRules rules = Loaded(Record({5, 5}, {3, 1}, {0, 0}), {1, 0, 3, 2});
    // Four slots' worth of band: the gap is (466 - 2 * 72) / 3.
    ASSERT_EQ(rules.Slots().size(), 2u);
    EXPECT_EQ(rules.Slots()[0].mRect, FrameworkX::Rect(386, 343, 72, 90));
    EXPECT_EQ(rules.Slots()[1].mRect, FrameworkX::Rect(565, 343, 72, 90));
    // Each slot starts at the order position that holds its starting rune: 3 is at position 2 and
    // 1 is at position 0.
    EXPECT_EQ(rules.Slots()[0].mOrderIndex, 2);
    EXPECT_EQ(rules.Slots()[1].mOrderIndex, 0);

    std::vector<int> first, second;
    for (int i = 0; i < 5; ++i)
    {
        // Both slots roll before settling, since a roll only blocks clicks on its own slot. Slot 0
        // moves through positions 3, 0, 1, 2, 3, which gives runes 2, 1, 0, 3, 2 and wraps at the
        // order's length.
        Click(rules, 0);
        Click(rules, 1);
        first.push_back(rules.Slots()[0].mCel);
        second.push_back(rules.Slots()[1].mCel);
        Settle(rules);
    }
    EXPECT_EQ(first, (std::vector<int>{2, 1, 0, 3, 2}));
    EXPECT_EQ(second, (std::vector<int>{0, 3, 2, 1, 0}));
    // Each accepted click counts, five for each slot.
    EXPECT_EQ(rules.Rolls(), 10);
}

TEST(SeqRules, FixedAndRollingSlotsRefuseAndTheSolveWaitsForTheRoll)
{
    // Slot 1 is fixed and already on its solution, 4. Slot 0 needs one roll, from 0 to 1, along
    // the order {0,1,4}.
    MvSeqRules rules = Loaded(Record({1, 4}, {0, 4}, {0, 1}), {0, 1, 4});
    // A click on a fixed slot neither changes its rune nor starts a roll.
    Click(rules, 1);
    EXPECT_EQ(rules.Slots()[1].mCel, 4);
    EXPECT_FALSE(rules.Slots()[1].IsRolling());

    const FrameworkX::Rect fixed = rules.Slots()[1].mRect;
    // The rect's own top-left pixel counts as a hit.
    EXPECT_EQ(rules.ClickAt(fixed.mX, fixed.mY), MvSeqRules::Click::kFixed);
    const FrameworkX::Rect slot = rules.Slots()[0].mRect;
    EXPECT_EQ(rules.ClickAt(slot.mX, slot.mY), MvSeqRules::Click::kRolled);
    EXPECT_EQ(rules.Slots()[0].mCel, 1);
    // The previous rune is kept while the new one slides in.
    EXPECT_EQ(rules.Slots()[0].mPrevCel, 0);
    // Rolling: a second click is lost and the row is not solved yet.
    EXPECT_EQ(rules.ClickAt(slot.mX, slot.mY), MvSeqRules::Click::kMissed);
    EXPECT_EQ(rules.Slots()[0].mCel, 1);
    EXPECT_EQ(rules.Rolls(), 1);
    // The rune rises from one cel below to its place.
    rules.Step(1);
    // Each update lifts the rune a twentieth of its 90-pixel height from one cel below. With
    // slot.mY at 343, it sits at 433 - 4.5 after the first update.
    EXPECT_FLOAT_EQ(rules.Slots()[0].mMover.GetPos().y, float(slot.mY) + 90 - 90.0f / 20);
    // Both runes match the solution from the click on, yet IsSolved stays false until the roll's
    // last update.
    for (int i = 1; i < MvRuneSlot::kRollTime; ++i)
    {
        EXPECT_FALSE(rules.IsSolved()) << i;
        rules.Step(1);
    }
    EXPECT_TRUE(rules.IsSolved());
    EXPECT_FLOAT_EQ(rules.Slots()[0].mMover.GetPos().y, float(slot.mY));
    // Beside the slots nothing is hit.
    EXPECT_EQ(rules.ClickAt(slot.mX - 1, slot.mY), MvSeqRules::Click::kMissed);
}

// Hints fall on roll 7 × slots and every 21 rolls after that. Four slots give 28, 49, 70, 91; one
// slot starts at 7; six slots start at 42.
TEST(SeqRules, HintsAtSevenRollsPerSlotThenEveryTwentyOne)
{
    struct Case
    {
        int slots;
        std::vector<int> hints; // within rolls 1..100
    };
    for (const Case& c :
         {Case{4, {28, 49, 70, 91}}, Case{1, {7, 28, 49, 70, 91}}, Case{6, {42, 63, 84}}})
    {
        std::vector<int> got;
        for (int roll = 1; roll <= 100; ++roll)
            if (MvSeqRules::IsHintRoll(roll, c.slots))
                got.push_back(roll);
        EXPECT_EQ(got, c.hints) << c.slots;
    }
    // The rules raise it on those rolls.
    MvSeqRules rules = Loaded(Record({1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}), {0, 2, 1});
    std::vector<int> due;
    for (int roll = 1; roll <= 70; ++roll)
    {
        Click(rules, 0);
        if (rules.HintDue())
            due.push_back(roll);
        Settle(rules);
    }
    EXPECT_EQ(due, (std::vector<int>{28, 49, 70}));
}

TEST(SeqRules, RecordsThatCannotBePlayed)
{
    struct Case
    {
        const char* name;
        MvSequenceInfo record;
        const char* problem; // "" when playable
    };
    const Case cases[] = {
        {"playable", Record({2, 0, 3, 1}, {0, 1, 0, 2}, {0, 0, 0, 0}), ""},
        {"fixed on its solution", Record({2, 0}, {2, 1}, {1, 0}), ""},
        {"empty", MvSequenceInfo(), "no slots"},
        {"initial short", Record({2, 0, 3}, {0, 1}, {0, 0, 0}),
         "3 solution, 2 starting and 3 fixed"},
        {"fixed long", Record({2, 0}, {0, 1}, {0, 0, 0}), "2 solution, 2 starting and 3 fixed"},
        {"solution off the sheet", Record({2, 6}, {0, 1}, {0, 0}), "slot 1 names a rune"},
        {"initial below the sheet", Record({2, 0}, {-1, 1}, {0, 0}), "slot 0 names a rune"},
        {"fixed off its solution", Record({2, 0}, {0, 1}, {0, 1}), "slot 1 is fixed off"},
    };
    for (const Case& c : cases)
    {
        // CheckRecord is given a sheet of 6 runes, so 6 and -1 both fall outside it. A fixed slot
        // passes only when its starting rune equals its solution.
        const std::string problem = MvSeqRules::CheckRecord(c.record, 6);
        if (*c.problem)
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        else
            EXPECT_EQ(problem, "") << c.name;
    }
}
