#include "widgets/xe_auto_numc.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Sequence
{
    const char* name;
    int mode;
    float from, to;
    int time;
    std::vector<float> values; // after each Change(1) + Update(1)
};

TEST(XeAutoNumChgr, ModeSequencesLandOnTheTarget)
{
    const Sequence cases[] = {
        {"linear",
         XE_ANCM_LINEAR,
         0,
         1,
         10,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1}},
        {"accel", XE_ANCM_ACCEL, 0, 100, 4, {6.25f, 25, 56.25f, 100}},
        {"deccel", XE_ANCM_DECCEL, 0, 100, 4, {43.75f, 75, 93.75f, 100}},
        // Default factor 1.1: past the target by 1/120 at 11/12 of the time.
        {"overshoot",
         XE_ANCM_OVERSHOOT,
         0,
         120,
         12,
         {21, 40, 57, 72, 85, 96, 105, 112, 117, 120, 121, 120}},
        {"downwards", XE_ANCM_DECCEL, 10, -10, 2, {-5, -10}},
    };
    for (const Sequence& c : cases)
    {
        SCOPED_TRACE(c.name);
        XeAutoNumChgr n;
        n.SetOverShootScale(2.0f); // SetupChange goes back to the default factor
        n.SetupChange(c.from, c.to, c.time, c.mode);
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            bool last = i + 1 == c.values.size();
            EXPECT_TRUE(n.IsChanging());
            EXPECT_FALSE(n.FinishedChange());
            n.Change(1);
            n.Update(1);
            EXPECT_NEAR(n.GetVal(), c.values[i], 1e-4) << "tick " << i + 1;
            EXPECT_EQ(n.IsChanging(), !last);
        }
        EXPECT_EQ(n.GetVal(), c.to); // exactly
        EXPECT_TRUE(n.FinishedChange());
        EXPECT_EQ(n.mAncState, 0);
        EXPECT_EQ(n.mAncVel, 0);
        n.Change(1); // idle: nothing moves
        EXPECT_EQ(n.GetVal(), c.to);
    }
}

// The integration is exact for constant acceleration, so owners that step in
// fractions of a tick pass through the same values at whole ticks.
TEST(XeAutoNumChgr, FractionalStepsFollowTheSameCurve)
{
    XeAutoNumChgr whole, halves, quarters;
    for (XeAutoNumChgr* n : {&whole, &halves, &quarters})
        n->SetupChange(0, 120, 12, XE_ANCM_OVERSHOOT);
    for (int tick = 1; tick <= 12; ++tick)
    {
        whole.Change(1);
        whole.Update(1);
        for (int k = 0; k < 2; ++k)
        {
            halves.Change(0.5f);
            halves.Update(0.5f);
        }
        for (int k = 0; k < 4; ++k)
            quarters.Change(0.25f);
        quarters.Update(1);
        EXPECT_NEAR(halves.GetVal(), whole.GetVal(), 1e-3) << tick;
        EXPECT_NEAR(quarters.GetVal(), whole.GetVal(), 1e-3) << tick;
    }
    EXPECT_TRUE(halves.FinishedChange());
    EXPECT_TRUE(quarters.FinishedChange());
}

TEST(XeAutoNumChgr, FlagsStopsAndFactors)
{
    XeAutoNumChgr n(5);
    EXPECT_EQ(n.GetVal(), 5);
    EXPECT_EQ(n.mAncPval, 5);
    EXPECT_TRUE(n.FinishedChange()); // never started
    EXPECT_FALSE(n.IsChanging());
    EXPECT_EQ(n.mAncOverShoot, 1.1f);

    // A factor of 2 set by hand is used by StartChange.
    n.SetValues(0, 120);
    n.SetChangeMode(XE_ANCM_OVERSHOOT);
    n.SetOverShootScale(2);
    n.StartChange(12);
    EXPECT_FLOAT_EQ(n.mAncVel, 40);
    EXPECT_FLOAT_EQ(n.mAncAccel, -5);

    // EndChange stops where the value is.
    n.Change(1);
    n.Change(1);
    EXPECT_FLOAT_EQ(n.GetVal(), 70);
    n.EndChange();
    EXPECT_FLOAT_EQ(n.GetVal(), 70);
    EXPECT_FLOAT_EQ(n.mAncPval, 70);
    EXPECT_TRUE(n.FinishedChange());
    EXPECT_EQ(n.mAncAnimTimer, 0);

    // Integrating without Update runs on past the target.
    n.SetupChange(0, 1, 10, XE_ANCM_LINEAR);
    for (int i = 0; i < 12; ++i)
        n.Change(1);
    EXPECT_NEAR(n.GetVal(), 1.2f, 1e-5);

    // Modes the number changer does not know keep the velocity set by hand.
    n.SetValues(0, 50);
    n.SetVelAccel(2, 0);
    n.SetChangeMode(7);
    n.StartChange(3);
    n.Change(1);
    n.Update(1);
    n.Change(1);
    n.Update(1);
    EXPECT_FLOAT_EQ(n.GetVal(), 4);
    n.Change(1);
    n.Update(1);
    EXPECT_FLOAT_EQ(n.GetVal(), 50);

    n.Reset();
    EXPECT_EQ(n.GetVal(), 0);
    EXPECT_EQ(n.mAncMode, XE_ANCM_NONE);
    EXPECT_EQ(n.mAncOverShoot, 1.1f);
    EXPECT_TRUE(n.FinishedChange());
}

TEST(XeAutoNumChgr, ImpossibleStartsAreRefused)
{
    XeAutoNumChgr n;
    n.SetTarget(1);
    try
    {
        n.StartChange(10);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_NE(std::string(e.what()).find("mAncMode != XE_ANCM_NONE"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("xe_auto_numc"), std::string::npos);
    }
    n.SetChangeMode(XE_ANCM_LINEAR);
    EXPECT_THROW(n.StartChange(0), std::runtime_error);
    EXPECT_TRUE(n.FinishedChange()); // nothing started
}

} // namespace
