// The pressure gauge's rules: the test at the zone's edges and at the end of
// the countdown, the stops after a press beyond them, and the drift over the
// shared 0..32767 generator.

#include "puzzles/contraptions/mv_pressure_rules.h"

#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(PressureRules, TheTestKeepsTheZoneEdgesInsideUntilTheCountdownEnds)
{
    struct Case
    {
        float needle;
        int countdown;
        bool ended, failed, succeeded;
    };
    const Case cases[] = {
        {34.0f, 5, false, false, false},    // exactly on the edge: inside
        {-34.0f, 5, false, false, false},   // the other edge
        {0.0f, 2999, false, false, false},  // the first tested update
        {34.001f, 5, true, true, false},    // beyond
        {-34.001f, 1, true, true, false},   // beyond, on the last tested update
        {40.0f, 0, true, false, true},      // the countdown out: whatever the needle shows
        {-40.0f, -3, true, false, true},
        {0.0f, 0, true, false, true},
    };
    for (const Case& c : cases)
    {
        MvPressureRules rules;
        rules.mNeedle = c.needle;
        rules.mCountdown = c.countdown;
        EXPECT_EQ(rules.Test(), c.ended) << c.needle << " " << c.countdown;
        EXPECT_EQ(rules.mFailed, c.failed) << c.needle << " " << c.countdown;
        EXPECT_EQ(rules.mSucceeded, c.succeeded) << c.needle << " " << c.countdown;
    }
}

TEST(PressureRules, PressesGoPastTheStopsUntilTheNextUpdateClampsAndTests)
{
    MvPressureRules rules;
    rules.Start();
    EXPECT_EQ(rules.mCountdown, MvPressureRules::kCountdownUpdates);
    for (int i = 0; i < 11; ++i)
        rules.Press(1);
    EXPECT_FLOAT_EQ(rules.mNeedle, 44.0f); // no clamp at the press
    EXPECT_TRUE(rules.Step(16384));        // 44 - 0.0000488: clamped to 40, and out
    EXPECT_FLOAT_EQ(rules.mNeedle, 40.0f);
    EXPECT_TRUE(rules.mFailed);
    EXPECT_EQ(rules.mCountdown, MvPressureRules::kCountdownUpdates - 1);

    // On the countdown's last update the same needle succeeds.
    MvPressureRules last;
    last.mCountdown = 1;
    for (int i = 0; i < 12; ++i)
        last.Press(-1);
    EXPECT_TRUE(last.Step(0));
    EXPECT_FLOAT_EQ(last.mNeedle, -40.0f);
    EXPECT_TRUE(last.mSucceeded);
    EXPECT_FALSE(last.mFailed);

    // Inside the zone play goes on.
    MvPressureRules inside;
    inside.Start();
    inside.Press(-1);
    EXPECT_FALSE(inside.Step(32767));
    EXPECT_FLOAT_EQ(inside.mNeedle, -5.6f);
}

TEST(PressureRules, TheDriftSpansItsRangeOverTheSharedGenerator)
{
    EXPECT_FLOAT_EQ(MvPressureRules::Drift(0), 1.6f);
    EXPECT_FLOAT_EQ(MvPressureRules::Drift(32767), -1.6f);
    EXPECT_NEAR(MvPressureRules::Drift(16383), 0.0f, 1e-4f);

    // The generator the puzzles share runs 0..32767, so its drift stays
    // within +-1.6 and balances out; one of a wider range would throw the
    // needle to its stop on the first update.
    platform::SeedRand(2024);
    double sum = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i)
    {
        const float drift = MvPressureRules::Drift(platform::Rand());
        ASSERT_LE(std::fabs(drift), 1.6f + 1e-6f);
        sum += drift;
    }
    EXPECT_LT(std::fabs(sum / draws), 0.05);
}

} // namespace
