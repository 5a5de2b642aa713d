/*
 * Checks the number lock's rules without a host: a code read as three digits, stage counts and
 * picture change times, where the wheels sit in their area, how starting digits are drawn, when
 * the lock counts as solved, and how clicks turn, wrap or are refused. Script feeds the rules'
 * random draws in a fixed order, Lock builds the several-stage layout on it, and RollTo clicks a
 * wheel and then steps until its roll ends, since the tests show a rolling wheel refuses clicks.
 */
#include "puzzles/contraptions/mv_numlock_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Answers the numbers in turn, then repeats the last.
std::function<int()> Script(std::vector<int> numbers)
{
    // The position is held through a shared pointer because the lambda is not mutable, and so
    // every copy of the returned function moves the same counter.
    auto next = std::make_shared<size_t>(0);
    return [numbers, next]()
    {
        // Past the last number the index stays on it, so {5} answers 5 to every draw.
        const int n = numbers[std::min(*next, numbers.size() - 1)];
        ++*next;
        return n;
    };
}

// The several-stage layout: area 198, 131, 108, 46 at the panel corner (0, 0),
// wheels 22 by 42.
MvNumlockRules Lock(int code, bool enabled, std::vector<int> start)
{
    MvNumlockRules lock(code, enabled);
    lock.CreateWheels({198, 131, 108, 46}, 22, 42, Script(std::move(start)));
    return lock;
}

// Clicks wheel i until it shows digit, letting each roll end.
void RollTo(MvNumlockRules& lock, size_t i, int digit)
{
    // Ten clicks cycle a wheel through every digit, so a digit it never shows ends the loop
    // instead of clicking forever.
    for (int n = 0; n < 10 && lock.Wheels()[i].mDigit != digit; ++n)
    {
        const FrameworkX::Rect& r = lock.Wheels()[i].mRect;
        // Click answers the index of the wheel it turned, so a click that lands off the wheel
        // stops the test here.
        ASSERT_EQ(lock.Click(r.mX + 1, r.mY + 1, 1), int(i));
        for (int t = 0; t < MvNumlockWheel::kRollTime; ++t)
            lock.Step(1);
    }
}

} // namespace

TEST(NumlockRules, ReadsTheCodeAsThreeDigits)
{
    struct Case
    {
        int code;
        std::vector<int> digits;
        bool warned;
    };
    const Case cases[] = {
        {123, {1, 2, 3}, false}, {7, {0, 0, 7}, false},   {0, {0, 0, 0}, false},
        {40, {0, 4, 0}, false},  {999, {9, 9, 9}, false}, {1234, {2, 3, 4}, true},
        {-5, {0, 0, 5}, true},
    };
    for (const Case& c : cases)
    {
        std::string warning;
        // For example, 1234 keeps its last three digits, 2 3 4, and -5 reads as 0 0 5; both warn
        // with the code in the text.
        EXPECT_EQ(MvNumlockRules::CodeDigits(c.code, &warning), c.digits) << c.code;
        EXPECT_EQ(!warning.empty(), c.warned) << c.code;
        if (c.warned)
        {
            EXPECT_NE(warning.find(std::to_string(c.code)), std::string::npos) << warning;
        }
    }
}

TEST(NumlockRules, AStageCountBelowOneCountsAsOne)
{
    EXPECT_EQ(MvNumlockRules::StageCount(0), 1);
    EXPECT_EQ(MvNumlockRules::StageCount(-2), 1);
    EXPECT_EQ(MvNumlockRules::StageCount(3), 3);
    // The change time is 60 divided by the stage count, with a count below one taken as one: 60 /
    // 3 = 20, and 60 / 7 truncates to 8.
    EXPECT_EQ(MvNumlockRules::ChangeTime(0), 60);
    EXPECT_EQ(MvNumlockRules::ChangeTime(3), 20);
    EXPECT_EQ(MvNumlockRules::ChangeTime(7), 8);
}

TEST(NumlockRules, SpacesTheWheelsEvenlyInTheirArea)
{
    struct Case
    {
        FrameworkX::Rect area;
        int w, h;
        std::vector<int> xs;
        int y;
    };
    // The gap is the area's width less three wheel widths, halved: (264 - 180) / 2 = 42 and (108 -
    // 66) / 2 = 21. Any spare height is halved too: (46 - 42) / 2 = 2, and none in the first case.
    const Case cases[] = {
        {{174, 172, 264, 63}, 60, 63, {174, 276, 378}, 172}, // one stage: 42 apart
        {{198, 131, 108, 46}, 22, 42, {198, 241, 284}, 133}, // several: 21 apart, 2 down
    };
    for (const Case& c : cases)
    {
        MvNumlockRules lock(123, true);
        lock.CreateWheels(c.area, c.w, c.h, Script({5}));
        ASSERT_EQ(lock.Wheels().size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(lock.Wheels()[i].mRect, FrameworkX::Rect(c.xs[i], c.y, c.w, c.h)) << i;
            EXPECT_EQ(lock.Wheels()[i].mDigit, 5);
        }
    }
}

TEST(NumlockRules, AtMostOneWheelStartsRight)
{
    // 1 2 9 and 1 2 3 match twice or more and are drawn again; 1 5 6 once.
    MvNumlockRules lock = Lock(123, true, {1, 2, 9, 1, 2, 3, 11, 15, 32766});
    std::vector<int> digits;
    for (const MvNumlockWheel& w : lock.Wheels())
        digits.push_back(w.mDigit);
    // The draws 11, 15 and 32766 land as 1, 5 and 6, their last decimal digits.
    EXPECT_EQ(digits, (std::vector<int>{1, 5, 6}));
}

TEST(NumlockRules, SolvesWhenTheWheelsReadTheCodeLeftToRight)
{
    struct Case
    {
        int code;
        bool enabled;
        std::vector<int> wheels;
        bool solved;
    };
    const Case cases[] = {
        {123, true, {1, 2, 3}, true},   {123, true, {3, 2, 1}, false}, {7, true, {0, 0, 7}, true},
        {123, false, {1, 2, 3}, false}, {375, true, {3, 7, 5}, true},
    };
    for (const Case& c : cases)
    {
        // Every wheel starts at 4, so RollTo reaches any digit within ten clicks. A disabled lock
        // stays unsolved even when its digits are right.
        MvNumlockRules lock = Lock(c.code, c.enabled, {4, 4, 4});
        for (size_t i = 0; i < 3; ++i)
            RollTo(lock, i, c.wheels[i]);
        EXPECT_EQ(lock.CheckSolved(), c.solved) << c.code;
        EXPECT_EQ(lock.IsSolved(), c.solved) << c.code;
    }
}

TEST(NumlockRules, WheelsWrapAndIgnoreClicksWhileRolling)
{
    MvNumlockRules lock = Lock(123, true, {9, 9, 4});
    const FrameworkX::Rect first = lock.Wheels()[0].mRect;
    const FrameworkX::Rect second = lock.Wheels()[1].mRect;
    // The rect's top-left corner counts as on the wheel.
    EXPECT_EQ(lock.Click(first.mX, first.mY, 1), 0);
    EXPECT_EQ(lock.Wheels()[0].mDigit, 0); // 9 wraps to 0
    EXPECT_TRUE(lock.Wheels()[0].IsMoving());
    // The digit drops in from one wheel height above.
    EXPECT_EQ(lock.Wheels()[0].mPosition.GetPos().y, float(first.mY - first.mHeight));

    // One step short of kRollTime the wheel is still rolling, so each click on it is refused.
    for (int t = 0; t < MvNumlockWheel::kRollTime - 1; ++t)
    {
        lock.Step(1);
        EXPECT_EQ(lock.Click(first.mX, first.mY, 1), -1) << t;
    }
    EXPECT_EQ(lock.Click(second.mX, second.mY, 1), 1); // another wheel still counts
    lock.Step(1);
    EXPECT_FALSE(lock.Wheels()[0].IsMoving());
    EXPECT_EQ(lock.Wheels()[0].mPosition.GetPos().y, float(first.mY));
    EXPECT_EQ(lock.Click(first.mX, first.mY, 1), 0);
    EXPECT_EQ(lock.Wheels()[0].mDigit, 1);
    EXPECT_EQ(lock.Wheels()[1].mDigit, 0);
    // Between the wheels nothing turns.
    EXPECT_EQ(lock.Click(first.mX + first.mWidth, first.mY, 1), -1);
}

// Clicking quickly makes every second click a double click (count 2): it
// turns the wheel as a single click does. Other buttons turn nothing.
TEST(NumlockRules, ALeftClickTurnsAWheelWhateverItsCount)
{
    struct Case
    {
        int clickCount;
        int turned;
    };
    // Counts 1 and 2 turn wheel 0 from 4 to 5; negative counts and 3 turn nothing.
    const Case cases[] = {{1, 0}, {2, 0}, {-1, -1}, {-2, -1}, {3, -1}};
    for (const Case& c : cases)
    {
        MvNumlockRules lock = Lock(123, true, {4, 4, 4});
        const FrameworkX::Rect first = lock.Wheels()[0].mRect;
        EXPECT_EQ(lock.Click(first.mX, first.mY, c.clickCount), c.turned) << c.clickCount;
        EXPECT_EQ(lock.Wheels()[0].mDigit, c.turned == 0 ? 5 : 4) << c.clickCount;
    }
}
