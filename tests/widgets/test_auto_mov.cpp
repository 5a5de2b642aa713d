#include "widgets/xe_auto_mov.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

void Step(XeAutoMover& m)
{
    m.Move(1);
    m.Update(1);
}

// From (0, 0) to (100, 40) in 4 ticks, each mode per axis.
TEST(XeAutoMover, ModeSequencesPerAxis)
{
    struct Case
    {
        const char* name;
        int mode;
        float x[4];
        float y[4];
    } cases[] = {
        {"linear", XE_AMM_LINEAR, {25, 50, 75, 100}, {10, 20, 30, 40}},
        {"accel", XE_AMM_ACCEL, {6.25f, 25, 56.25f, 100}, {2.5f, 10, 22.5f, 40}},
        {"deccel", XE_AMM_DECCEL, {43.75f, 75, 93.75f, 100}, {17.5f, 30, 37.5f, 40}},
        {"overshoot", XE_AMM_OVERSHOOT, {47.5f, 80, 97.5f, 100}, {19, 32, 39, 40}},
        {"accel x", XE_AMM_ACCELX, {6.25f, 25, 56.25f, 100}, {10, 20, 30, 40}},
        {"accel y", XE_AMM_ACCELY, {25, 50, 75, 100}, {2.5f, 10, 22.5f, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XeAutoMover m;
        EXPECT_TRUE(m.FinishedMove());
        m.SetupMove(XeVector2d(0, 0), XeVector2d(100, 40), c.mode, 4);
        EXPECT_TRUE(m.IsMoving());
        EXPECT_FALSE(m.FinishedMove());
        for (int i = 0; i < 4; ++i)
        {
            Step(m);
            EXPECT_NEAR(m.GetPos().x, c.x[i], 1e-4) << i + 1;
            EXPECT_NEAR(m.GetPos().y, c.y[i], 1e-4) << i + 1;
        }
        EXPECT_EQ(m.GetPos().x, 100);
        EXPECT_EQ(m.GetPos().y, 40);
        EXPECT_FALSE(m.IsMoving());
        EXPECT_TRUE(m.FinishedMove());
        EXPECT_EQ(m.GetVel().x, 0);
    }
}

TEST(XeAutoMover, PresetMotion)
{
    // Untimed: runs on the preset velocity and acceleration until EndMove.
    XeAutoMover m;
    m.SetVelAccel(XeVector2d(1, 0), XeVector2d(0, 2));
    m.SetTarget(XeVector2d(5, 5));
    m.SetMovementMode(XE_AMM_PRESET_INDEFNITE);
    m.StartMove(5);
    EXPECT_EQ(m.mAmState, 4);
    for (int i = 0; i < 20; ++i)
        Step(m);
    EXPECT_FLOAT_EQ(m.GetPos().x, 20);
    EXPECT_FLOAT_EQ(m.GetPos().y, 400);
    EXPECT_FALSE(m.FinishedMove());
    float timer = m.mAmAnimTimer;
    m.EndMove();
    EXPECT_TRUE(m.FinishedMove());
    EXPECT_FLOAT_EQ(m.GetPos().x, 20);
    EXPECT_EQ(m.GetVel().x, 0);
    EXPECT_EQ(m.GetAccel().y, 0);
    EXPECT_EQ(m.mAmAnimTimer, timer); // EndMove leaves the timer

    // Timed: the preset motion for the time, then a jump to the target.
    m.SetPositions(XeVector2d(0, 0), XeVector2d(100, 100));
    m.SetVelAccel(XeVector2d(1, 1), XeVector2d(0, 0));
    m.SetMovementMode(XE_AMM_PRESET_TIMED);
    m.StartMove(3);
    Step(m);
    Step(m);
    EXPECT_FLOAT_EQ(m.GetPos().x, 2);
    Step(m);
    EXPECT_EQ(m.GetPos().x, 100);
    EXPECT_EQ(m.GetPos().y, 100);
    EXPECT_TRUE(m.FinishedMove());
}

TEST(XeAutoMover, StopsRestartsAndTimeZero)
{
    // EndMove halfway leaves the mover where it is.
    XeAutoMover m(XeVector2d(10, 10));
    EXPECT_EQ(m.GetTarget().x, 10);
    m.SetupMove(XeVector2d(50, 10), XE_AMM_LINEAR, 4);
    Step(m);
    Step(m);
    m.EndMove();
    EXPECT_FLOAT_EQ(m.GetPos().x, 30);
    EXPECT_TRUE(m.FinishedMove());
    EXPECT_EQ(m.GetVel().x, 0);
    Step(m);
    EXPECT_FLOAT_EQ(m.GetPos().x, 30);

    // The one-point SetupMove starts from where the mover is and keeps the
    // overshoot factor set before.
    m.SetOverShootScale(2);
    m.SetupMove(XeVector2d(130, 10), XE_AMM_OVERSHOOT, 12);
    EXPECT_FLOAT_EQ(m.GetVel().x, 2 * 2 * 100 / 12.0f);

    // Time 0: at the target after the first update, and never off the map.
    for (int mode = XE_AMM_LINEAR; mode <= XE_AMM_ACCELY; ++mode)
    {
        XeAutoMover z;
        z.SetupMove(XeVector2d(1, 2), XeVector2d(7, 9), mode, 0);
        z.Move(1);
        EXPECT_TRUE(std::isfinite(z.GetPos().x)) << mode;
        z.Update(1);
        EXPECT_EQ(z.GetPos().x, 7) << mode;
        EXPECT_EQ(z.GetPos().y, 9) << mode;
        EXPECT_TRUE(z.FinishedMove());
    }

    // State 2 ends at the next Update without counting.
    XeAutoMover s;
    s.SetupMove(XeVector2d(0, 0), XeVector2d(3, 3), XE_AMM_LINEAR, 100);
    s.mAmState = 2;
    s.Update(0);
    EXPECT_EQ(s.GetPos().x, 3);
    EXPECT_TRUE(s.FinishedMove());

    XeAutoMover none;
    EXPECT_THROW(none.StartMove(5), std::runtime_error);
    none.Reset();
    EXPECT_EQ(none.mAmOverShoot, 1.1f);
}

} // namespace
