// The slider panel's rules: the coupling table, the tolerance test, the
// positions kept in hundredths and what odd custom data does.

#include "../fake_puzzle_host.h"

#include "gamedata/xe_custom_data.h"
#include "puzzles/contraptions/mv_slider_panel_rules.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

using puzzletest::FakePuzzleHost;

// Five sliders at the given hundredths, targets 50, tolerance "Error".
MvSliderPanelRules Panel(FakePuzzleHost& host, std::array<int, 5> values, int error = 4,
                         int count = 5)
{
    MvCustomData data;
    data.SetVal("Count", count);
    data.SetVal("Error", error);
    for (int id = 1; id <= 5; ++id)
    {
        data.SetVal(MvSliderPanelRules::ValueKey(id), values[size_t(id - 1)]);
        data.SetVal(MvSliderPanelRules::TargetKey(id), 50);
    }
    return MvSliderPanelRules::FromData(data, host);
}

std::array<double, 5> Values(const MvSliderPanelRules& rules)
{
    std::array<double, 5> out{-1, -1, -1, -1, -1};
    for (size_t i = 0; i < rules.mSliders.size(); ++i)
        out[i] = rules.mSliders[i].mValue;
    return out;
}

TEST(SliderPanelRules, EachSliderDrivesItsCoupledSliders)
{
    struct Case
    {
        std::array<int, 5> start;
        int moved; // id
        double to;
        std::array<double, 5> expected;
    };
    const std::array<int, 5> even{20, 20, 20, 20, 20};
    const Case cases[] = {
        {even, 1, 0.5, {0.5, 0.4, 0.3, 0.2, 0.2}},
        {even, 2, 0.7, {0.2, 0.7, 0.5, 0.4, 0.2}},
        {even, 4, 0.6, {0.4, 0.2, 0.2, 0.6, 0.44}},
        {even, 1, 1.0, {1.0, 0.7333333, 0.4666667, 0.2, 0.2}},
        {even, 2, 0.0, {0.2, 0.0, 0.08, 0.12, 0.2}},
        // Sliders 3 and 5 drive nothing.
        {even, 3, 0.9, {0.2, 0.2, 0.9, 0.2, 0.2}},
        {even, 5, 0.0, {0.2, 0.2, 0.2, 0.2, 0.0}},
        // Driven sliders stop at the ends.
        {{20, 90, 20, 20, 20}, 1, 0.5, {0.5, 1.0, 0.3, 0.2, 0.2}},
        {{5, 20, 20, 20, 20}, 4, 0.0, {0.0, 0.2, 0.2, 0.0, 0.08}},
        // The moved slider itself is held to 0..1.
        {even, 3, 1.5, {0.2, 0.2, 1.0, 0.2, 0.2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slider " << c.moved << " to " << c.to);
        FakePuzzleHost host;
        MvSliderPanelRules rules = Panel(host, c.start);
        rules.Move(c.moved - 1, c.to);
        const std::array<double, 5> got = Values(rules);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-6) << "slider " << i + 1;
    }
}

TEST(SliderPanelRules, DrivenSlidersDriveNothingAndRememberWhereTheyWent)
{
    FakePuzzleHost host;
    MvSliderPanelRules rules = Panel(host, {20, 20, 20, 20, 20});
    // Slider 1 drags 2 and 3 along, not 2's own followers (4).
    EXPECT_EQ(rules.Move(0, 0.5), (std::vector<int>{1, 2}));
    EXPECT_NEAR(rules.mSliders[3].mValue, 0.2, 1e-9);
    // A drag of 2 counts from where 1 left it (0.4), not from 0.2.
    rules.Move(1, 0.5);
    EXPECT_NEAR(rules.mSliders[3].mValue, 0.24, 1e-9);
    EXPECT_NEAR(rules.mSliders[2].mValue, 0.36, 1e-9);
    // The release repeats the last value: nothing moves again.
    EXPECT_EQ(rules.Move(1, 0.5), (std::vector<int>{3, 2}));
    EXPECT_NEAR(rules.mSliders[3].mValue, 0.24, 1e-9);
    EXPECT_NEAR(rules.mSliders[2].mValue, 0.36, 1e-9);
    // Small drag steps add up to the same as one.
    for (double v : {0.6, 0.65, 0.7})
        rules.Move(1, v);
    EXPECT_NEAR(rules.mSliders[3].mValue, 0.32, 1e-9);
}

TEST(SliderPanelRules, TheToleranceTest)
{
    struct Case
    {
        int error;
        int value; // slider 3's hundredths; the others on target
        bool solved;
    };
    const Case cases[] = {
        {0, 50, true}, {0, 51, false}, {0, 49, false}, {4, 53, true},
        {4, 47, true}, {4, 55, false}, {4, 45, false}, {100, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "error " << c.error << " value " << c.value);
        FakePuzzleHost host;
        EXPECT_EQ(Panel(host, {50, 50, c.value, 50, 50}, c.error).IsSolved(), c.solved);
    }
    // "Error" 0 means exactly: a value a hair off the target is out.
    FakePuzzleHost host;
    MvSliderPanelRules rules = Panel(host, {50, 50, 50, 50, 50}, 0);
    rules.Move(4, 0.5 + 1e-9);
    EXPECT_FALSE(rules.IsSolved());
    rules.Move(4, 0.5);
    EXPECT_TRUE(rules.IsSolved());
}

TEST(SliderPanelRules, PositionsAreKeptInWholeHundredthsAtOrBelow)
{
    EXPECT_EQ(MvSliderPanelRules::Hundredths(0.576), 57);
    EXPECT_EQ(MvSliderPanelRules::Hundredths(0.579999), 57);
    EXPECT_EQ(MvSliderPanelRules::Hundredths(0.0), 0);
    EXPECT_EQ(MvSliderPanelRules::Hundredths(1.0), 100);
    // Every stored hundredth comes back as itself: an unmoved slider does
    // not slip a hundredth at each reopening (0.57, 0.29, ... times 100 fall
    // just short of the whole number).
    for (int n = 0; n <= 100; ++n)
        EXPECT_EQ(MvSliderPanelRules::Hundredths(n / 100.0), n) << n;

    FakePuzzleHost host;
    MvSliderPanelRules rules = Panel(host, {57, 29, 0, 100, 20});
    rules.Move(4, 0.576);
    MvCustomData data;
    rules.Store(data);
    for (auto [id, kept] : {std::pair{1, 57}, {2, 29}, {3, 0}, {4, 100}, {5, 57}})
        EXPECT_EQ(data.GetInt(MvSliderPanelRules::ValueKey(id)), kept) << id;
}

TEST(SliderPanelRules, OddCustomDataIsLoggedAndHeldToItsRange)
{
    {
        // Three sliders: 1 still drives 2 and 3, 2 drives only 3.
        FakePuzzleHost host;
        MvSliderPanelRules rules = Panel(host, {20, 20, 20, 20, 20}, 4, 3);
        ASSERT_EQ(rules.mSliders.size(), 3u);
        EXPECT_EQ(host.Calls("log ").size(), 1u);
        EXPECT_EQ(rules.Move(1, 0.7), (std::vector<int>{2}));
        EXPECT_NEAR(rules.mSliders[2].mValue, 0.5, 1e-9);
        EXPECT_TRUE(rules.Move(3, 0.5).empty());
        MvCustomData data;
        rules.Store(data);
        EXPECT_FALSE(data.IfExistsInt("Value_4"));
    }
    for (int count : {7, -2})
    {
        FakePuzzleHost host;
        MvSliderPanelRules rules = Panel(host, {20, 20, 20, 20, 20}, 4, count);
        EXPECT_EQ(rules.mSliders.size(), count > 0 ? 5u : 0u) << count;
        EXPECT_EQ(host.Calls("log ").size(), 1u) << count;
    }
    {
        FakePuzzleHost host;
        MvSliderPanelRules rules = Panel(host, {130, -5, 100, 0, 50}, -3);
        EXPECT_EQ(host.Calls("log ").size(), 3u);
        EXPECT_EQ(Values(rules), (std::array<double, 5>{1.0, 0.0, 1.0, 0.0, 0.5}));
        EXPECT_EQ(rules.mTolerance, 0.0);
    }
    {
        // Nothing but "Count": every slider at 0 on a target of 0, solved.
        FakePuzzleHost host;
        MvCustomData data;
        data.SetVal("Count", 5);
        MvSliderPanelRules rules = MvSliderPanelRules::FromData(data, host);
        EXPECT_TRUE(host.Calls("log ").empty());
        EXPECT_EQ(Values(rules), (std::array<double, 5>{0, 0, 0, 0, 0}));
        EXPECT_TRUE(rules.IsSolved());
    }
}

} // namespace
