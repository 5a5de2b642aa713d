// The hydraulic panel's rules: the routes each valve pattern gives the
// junctions, the levers' verdicts, and bubbles followed through the pipes.

#include "puzzles/contraptions/mv_hydraulic_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

MvHydraulicRules WithValves(const std::string& pattern)
{
    MvHydraulicRules rules;
    for (int i = 0; i < MvHydraulicRules::kValveCount; ++i)
        rules.mValveOpen[i] = pattern[i] == '1';
    return rules;
}

// The active junctions as "id:dir" or "id:dir/second", by id.
std::string Routes(const MvHydraulicRules& rules)
{
    std::string out;
    for (const MvOilJunction& j : rules.mJunctions)
    {
        if (!j.mActive)
            continue;
        out += (out.empty() ? "" : " ") + std::to_string(j.mId) + ":" + std::to_string(j.mDir1);
        if (j.mDir2 != 0)
            out += "/" + std::to_string(j.mDir2);
    }
    return out;
}

TEST(HydraulicRules, EachValvePatternRoutesTheOil)
{
    // 1 right, 2 down, 3 left, 4 up, 0 an end, 5 hidden, 6 seen again.
    struct Case
    {
        const char* valves; // V1..V5
        bool flows;
        const char* routes;
    };
    const Case cases[] = {
        // V2 and V3 open stop everything, whatever the others show.
        {"01100", false, ""},
        {"11111", false, ""},
        {"01101", false, ""},
        {"10111", false, ""},
        {"01011", false, ""},
        // V1 without V3: across the top to the right outlet.
        {"10000", true, "1:2 2:0 5:1 6:1 7:4"},
        {"11001", true, "1:2 2:0 5:1 6:1 7:4"},
        // V1, V3 without V4: down the right, under the middle, up the left.
        {"10101", true, "0:0 1:2 3:4 4:3 5:1 6:2 8:4 9:6 10:5 11:3"},
        // V1, V3 without V5: round the bottom.
        {"10110", true, "0:0 1:2 3:4 5:1 6:1 7:2 12:4 13:6 14:5 15:3"},
        // Neither V4 nor V5: junction 6 splits the flow between both ways.
        {"10100", true, "0:0 1:2 3:4 4:3 5:1 6:2/1 7:2 8:4 9:6 10:5 11:3 12:4 13:6 14:5 15:3"},
        // Without V1 or V2: straight to the left outlet.
        {"00000", true, "0:0 1:2 3:4 4:3 5:3"},
        {"00111", true, "0:0 1:2 3:4 4:3 5:3"},
        // V2 without V1 and V4: under the middle, up the right.
        {"01001", true, "1:2 2:0 4:2 5:3 6:1 7:4 8:1 9:5 10:6 11:4"},
        // V2 without V1 and V5: round the bottom the other way.
        {"01010", true, "1:2 2:0 3:2 4:3 5:3 7:4 12:1 13:5 14:6 15:4"},
        // V2 alone: junction 4 splits it.
        {"01000", true, "1:2 2:0 3:2 4:2/3 5:3 6:1 7:4 8:1 9:5 10:6 11:4 12:1 13:5 14:6 15:4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.valves);
        MvHydraulicRules rules = WithValves(c.valves);
        EXPECT_EQ(rules.RouteOil(), c.flows);
        EXPECT_EQ(Routes(rules), c.routes);
        EXPECT_EQ(rules.mJunctions[MvHydraulicRules::kSourceJunction].mEmitting, c.flows);
    }
}

TEST(HydraulicRules, ARerouteClearsTheWaysButKeepsJunctionsActive)
{
    MvHydraulicRules rules = WithValves("10000");
    ASSERT_TRUE(rules.RouteOil());
    rules.mValveOpen = {false, true, true, false, false};
    EXPECT_FALSE(rules.RouteOil());
    // Still active, but ends now, and the source no longer emits.
    EXPECT_EQ(Routes(rules), "1:0 2:0 5:0 6:0 7:0");
    EXPECT_FALSE(rules.mJunctions[1].mEmitting);
}

TEST(HydraulicRules, LeversFlipOrTwitchByThePattern)
{
    const int N = MvHydraulicRules::kLeverNone, F = MvHydraulicRules::kLeverFlip,
              T = MvHydraulicRules::kLeverTwitch;
    struct Case
    {
        bool upperUp;
        bool lowerUp;
        const char* valves;
        int setupState;
        int upper;
        int lower;
    };
    const Case cases[] = {
        {true, true, "10101", 0, F, N},
        {true, true, "10100", 0, T, T},
        {true, true, "10110", 0, N, F},
        {false, false, "01001", 0, F, N},
        {false, false, "01000", 0, T, T},
        {false, false, "01010", 0, N, F},
        // The level's setup state 6..9 holds the lower lever down.
        {false, false, "01010", 5, N, F},
        {false, false, "01010", 6, N, T},
        {false, false, "01010", 9, N, T},
        {false, false, "01010", 10, N, F},
        // A pattern of the other position does nothing.
        {false, false, "10101", 0, N, N},
        {true, true, "01001", 0, N, N},
        {true, false, "01010", 0, N, F},
        {true, false, "10101", 0, F, N},
        {false, true, "10101", 0, N, N},
        {true, true, "00000", 0, N, N},
        {false, false, "11111", 0, N, N},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.valves) + " upper " + (c.upperUp ? "up" : "down") + " lower " +
                     (c.lowerUp ? "up" : "down") + " setup " + std::to_string(c.setupState));
        MvHydraulicRules rules = WithValves(c.valves);
        rules.mLeverUp = {c.upperUp, c.lowerUp};
        // A lever the pattern leaves alone keeps the command it had.
        rules.mLeverCommand = {7, 7};
        const std::array<int, 2> set = rules.CheckLevers(c.setupState);
        EXPECT_EQ(set[0], c.upper);
        EXPECT_EQ(set[1], c.lower);
        EXPECT_EQ(rules.mLeverCommand[0], c.upper == N ? 7 : c.upper);
        EXPECT_EQ(rules.mLeverCommand[1], c.lower == N ? 7 : c.lower);
    }
}

// Steps the bubbles and notes the motion each takes at the junction watched.
std::vector<int> MotionsAt(MvHydraulicRules& rules, int junction, int updates,
                           std::vector<std::vector<int>>* paths = nullptr)
{
    const auto zero = [] { return 0; };
    std::vector<int> motions;
    std::array<int, MvHydraulicRules::kBubbleCount> last{};
    last.fill(-1);
    std::map<int, std::vector<int>> open;
    for (int u = 0; u < updates; ++u)
    {
        rules.Emit(zero);
        rules.StepBubbles();
        for (int i = 0; i < MvHydraulicRules::kBubbleCount; ++i)
        {
            const MvOilBubble& b = rules.mBubbles[i];
            if (!b.mAlive || b.mLastJunction == last[i])
                continue;
            last[i] = b.mLastJunction;
            if (b.mLastJunction == MvHydraulicRules::kSourceJunction)
                open[i].clear();
            open[i].push_back(b.mLastJunction);
            if (b.mLastJunction == junction)
                motions.push_back(b.mMotion);
            if (paths && b.mMotion == kOilEnd)
                paths->push_back(open[i]);
        }
    }
    return motions;
}

TEST(HydraulicRules, JunctionSixSendsBubblesDownThenRightInTurn)
{
    MvHydraulicRules rules = WithValves("10100");
    ASSERT_TRUE(rules.RouteOil());
    std::vector<std::vector<int>> paths;
    const std::vector<int> motions = MotionsAt(rules, 6, 1500, &paths);
    ASSERT_GE(motions.size(), 4u);
    for (size_t i = 0; i < motions.size(); ++i)
        EXPECT_EQ(motions[i], i % 2 == 0 ? kOilDown : kOilRight) << "bubble " << i;
    // Both ways lead to the left outlet, where the bubbles end.
    const std::vector<int> down = {1, 5, 6, 11, 10, 9, 8, 4, 3, 0};
    const std::vector<int> round = {1, 5, 6, 7, 15, 14, 13, 12, 3, 0};
    ASSERT_GE(paths.size(), 2u);
    int downs = 0, rounds = 0;
    for (const std::vector<int>& path : paths)
    {
        downs += path == down;
        rounds += path == round;
    }
    EXPECT_EQ(downs + rounds, int(paths.size()));
    EXPECT_GE(downs, 1);
    EXPECT_GE(rounds, 1);
}

TEST(HydraulicRules, BubblesComeEveryNineteenUpdatesAndFadeOutWhenTheFlowStops)
{
    MvHydraulicRules rules = WithValves("10000");
    ASSERT_TRUE(rules.RouteOil());
    const auto zero = [] { return 0; };
    for (int u = 0; u < 18; ++u)
        rules.Emit(zero);
    EXPECT_EQ(rules.LiveBubbles(), 0);
    rules.Emit(zero);
    EXPECT_EQ(rules.LiveBubbles(), 1);
    const MvOilBubble& first = rules.mBubbles[0];
    EXPECT_FLOAT_EQ(first.mX, 243);
    EXPECT_FLOAT_EQ(first.mY, 46);
    EXPECT_EQ(first.mMotion, kOilDown);
    EXPECT_EQ(first.mWobble, 0);
    EXPECT_EQ(first.mPhase, 0);
    // A counter above 8 emits early when the number's remainder is above 8:
    // 19 % 10 is the first.
    const auto nineteen = [] { return 19; };
    for (int u = 0; u < 9; ++u)
        rules.Emit(nineteen);
    EXPECT_EQ(rules.LiveBubbles(), 1);
    rules.Emit(nineteen);
    EXPECT_EQ(rules.LiveBubbles(), 2);
    EXPECT_EQ(rules.mEmitCounter, 0);
    // 19 % 3 and an odd number: +1; truncate(19 * 3.14).
    EXPECT_EQ(rules.mBubbles[1].mWobble, 1);
    EXPECT_EQ(rules.mBubbles[1].mPhase, 59);
    for (int u = 0; u < 60; ++u)
        rules.StepBubbles();
    EXPECT_FLOAT_EQ(first.mAlpha.GetVal(), MvOilBubble::kAlpha);

    rules.mValveOpen = {false, true, true, false, false};
    ASSERT_FALSE(rules.RouteOil());
    const float x = first.mX, y = first.mY;
    for (int u = 0; u < MvHydraulicRules::kStopFadeUpdates - 1; ++u)
    {
        rules.Emit(zero);
        rules.StepBubbles();
    }
    EXPECT_EQ(rules.LiveBubbles(), 2);
    EXPECT_FLOAT_EQ(first.mX, x);
    EXPECT_FLOAT_EQ(first.mY, y);
    rules.StepBubbles();
    EXPECT_EQ(rules.LiveBubbles(), 0);
    for (int u = 0; u < 100; ++u)
        rules.Emit(zero);
    EXPECT_EQ(rules.LiveBubbles(), 0);
}

TEST(HydraulicRules, AFullPoolDropsTheNewBubble)
{
    MvHydraulicRules rules = WithValves("10000");
    ASSERT_TRUE(rules.RouteOil());
    for (MvOilBubble& b : rules.mBubbles)
        b.mAlive = true;
    const auto zero = [] { return 0; };
    for (int u = 0; u < 19; ++u)
        rules.Emit(zero);
    EXPECT_EQ(rules.mEmitCounter, 0);
    EXPECT_EQ(rules.LiveBubbles(), MvHydraulicRules::kBubbleCount);
}

} // namespace
