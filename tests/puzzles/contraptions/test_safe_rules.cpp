// The wall safe's rules: which bolts each button flips and in what order,
// a press undone by a second one, and the one choice of buttons that opens
// the safe, in any order.

#include "puzzles/contraptions/mv_safe_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

TEST(SafeRules, EachButtonFlipsItsBoltsInOrderAndOtherIdsNone)
{
    const std::vector<std::vector<int>> flips = {{}, {4, 3, 1}, {2, 6, 3}, {5, 3, 2}, {6, 3}, {}};
    for (int button = 0; button <= 5; ++button)
    {
        MvSafeRules rules;
        EXPECT_EQ(rules.Press(button), flips[size_t(button)]) << "button " << button;
        for (int bolt = 1; bolt <= MvSafeRules::kBoltCount; ++bolt)
        {
            const auto& f = flips[size_t(button)];
            EXPECT_EQ(rules.IsSet(bolt), std::find(f.begin(), f.end(), bolt) != f.end())
                << "button " << button << " bolt " << bolt;
        }
    }
    MvSafeRules rules;
    EXPECT_TRUE(rules.Press(-1).empty());
    EXPECT_TRUE(rules.Press(134).empty());
}

TEST(SafeRules, TheSameButtonTwiceRestoresEveryBolt)
{
    for (int first = 1; first <= MvSafeRules::kButtonCount; ++first)
        for (int button = 1; button <= MvSafeRules::kButtonCount; ++button)
        {
            MvSafeRules rules;
            rules.Press(first);
            const auto before = rules.mSet;
            rules.Press(button);
            rules.Press(button);
            EXPECT_EQ(rules.mSet, before) << first << " then " << button << " twice";
        }
}

TEST(SafeRules, OnlyButtonsOneThreeAndFourOpenItInAnyOrder)
{
    std::vector<int> order = {1, 3, 4};
    do
    {
        MvSafeRules rules;
        for (size_t i = 0; i < order.size(); ++i)
        {
            EXPECT_FALSE(rules.AllSet());
            rules.Press(order[i]);
        }
        EXPECT_TRUE(rules.AllSet()) << order[0] << order[1] << order[2];
    } while (std::next_permutation(order.begin(), order.end()));

    // Every other choice of buttons, each pressed once, leaves a bolt unset.
    for (int mask = 0; mask < 16; ++mask)
    {
        MvSafeRules rules;
        for (int button = 1; button <= 4; ++button)
            if (mask & (1 << (button - 1)))
                rules.Press(button);
        EXPECT_EQ(rules.AllSet(), mask == 0b1101) << "buttons mask " << mask;
    }
}

} // namespace
