/*
 * Moves a 2D point to a target in a set number of ticks. StartMove derives each axis's starting
 * velocity and constant acceleration from the distance and the time according to the mode, Move
 * steps the point by them, and Update counts the time down and snaps to the target when it runs
 * out. SetupMove sets the target and mode before calling StartMove; EndMove stops in place.
 */
#include "widgets/xe_auto_mov.h"

#include <stdexcept>
#include <string>

namespace
{

// Compiled-in check, thrown so that a script's bad request is a script error.
void Check(bool ok, const char* expr)
{
    if (!ok)
        throw std::runtime_error(std::string("Assertion failed in xe_auto_mov: ") + expr);
}

// Velocity and acceleration of one axis covering d in t ticks.
void Linear(float d, float t, float& v, float& a)
{
    v = d / t;
    a = 0;
}

// Starting from rest, d = a*t*t/2 gives a = 2d/(t*t); for example, 100 units in 10 ticks gives a =
// 2.
void Accel(float d, float t, float& v, float& a)
{
    v = 0;
    a = 2 * d / (t * t);
}

void Deccel(float d, float t, float& v, float& a)
{
    // Starts at 2d/t and slows to zero at t, covering 2d - d = d.
    v = 2 * d / t;
    a = -v / t;
}

void Overshoot(float d, float t, float k, float& v, float& a)
{
    // Reaches d at t for any k; k = 1 gives the same motion as Deccel.
    v = 2 * k * d / t;
    a = 2 * (d - t * v) / (t * t);
}

} // namespace

void XeAutoMover::SetPositions(const XeVector2d& current, const XeVector2d& target)
{
    mAmPos = current;
    mAmPpos = current;
    mAmTpos = target;
}

void XeAutoMover::SetVelAccel(const XeVector2d& vel, const XeVector2d& accel)
{
    mAmVel = vel;
    mAmAccel = accel;
}

void XeAutoMover::StartMove(int time)
{
    // Throws before any state changes, so a refused start leaves a running move untouched.
    Check(mAmMode != XE_AMM_NONE, "mAmMode != XE_AMM_NONE");
    mAmStartedMove = true;
    mAmMoving = true;
    mAmEndedMove = false;
    mAmAnimTimer = float(time);
    mAmState = 3;

    const float t = float(time);
    const float dx = mAmTpos.x - mAmPos.x;
    const float dy = mAmTpos.y - mAmPos.y;
    XeVector2d& v = mAmVel;
    XeVector2d& a = mAmAccel;
    const bool computed = mAmMode >= XE_AMM_LINEAR && mAmMode <= XE_AMM_ACCELY;
    if (computed && time <= 0)
    {
        // No time to move in: stand still until the first Update lands on the
        // target, instead of dividing by zero.
        v = XeVector2d();
        a = XeVector2d();
        return;
    }
    switch (mAmMode)
    {
    case XE_AMM_LINEAR:
        Linear(dx, t, v.x, a.x);
        Linear(dy, t, v.y, a.y);
        break;
    case XE_AMM_ACCEL:
        Accel(dx, t, v.x, a.x);
        Accel(dy, t, v.y, a.y);
        break;
    case XE_AMM_DECCEL:
        Deccel(dx, t, v.x, a.x);
        Deccel(dy, t, v.y, a.y);
        break;
    case XE_AMM_OVERSHOOT:
        Overshoot(dx, t, mAmOverShoot, v.x, a.x);
        Overshoot(dy, t, mAmOverShoot, v.y, a.y);
        break;
    case XE_AMM_ACCELX:
        Accel(dx, t, v.x, a.x);
        Linear(dy, t, v.y, a.y);
        break;
    case XE_AMM_ACCELY:
        Linear(dx, t, v.x, a.x);
        Accel(dy, t, v.y, a.y);
        break;
    // The indefinite preset gets state 4, which Update neither counts down nor ends, so only
    // EndMove or a new start stops it.
    case XE_AMM_PRESET_INDEFNITE:
        mAmState = 4;
        break;
    default: // XE_AMM_PRESET_TIMED and unknown modes keep the preset motion
        break;
    }
}

void XeAutoMover::Move(float dt)
{
    if (!mAmMoving)
        return;
    mAmPpos = mAmPos;
    // This step is exact for constant acceleration, so calling Move(1) once per tick follows the
    // derived path to the target up to float rounding.
    mAmPos.x += dt * (mAmVel.x + mAmAccel.x * dt / 2);
    mAmPos.y += dt * (mAmVel.y + mAmAccel.y * dt / 2);
    mAmVel.x += mAmAccel.x * dt;
    mAmVel.y += mAmAccel.y * dt;
}

void XeAutoMover::Update(float dt)
{
    if (mAmState == 3)
    {
        mAmAnimTimer -= dt;
        if (mAmAnimTimer > 0)
            return;
    }
    else if (mAmState != 2)
        return;
    // State 2 snaps at once and state 3 once its timer is spent; position, previous position and
    // motion are reset together.
    mAmPos = mAmTpos;
    mAmPpos = mAmTpos;
    mAmVel = XeVector2d();
    mAmAccel = XeVector2d();
    mAmState = 0;
    mAmMoving = false;
    mAmEndedMove = true;
}

void XeAutoMover::EndMove()
{
    // Stops where the point is, not at the target.
    mAmPpos = mAmPos;
    mAmVel = XeVector2d();
    mAmAccel = XeVector2d();
    mAmState = 0;
    mAmMoving = false;
    mAmEndedMove = true;
}

void XeAutoMover::SetupMove(const XeVector2d& target, int mode, int time)
{
    mAmTpos = target;
    mAmMode = mode;
    StartMove(time);
}

void XeAutoMover::SetupMove(const XeVector2d& from, const XeVector2d& to, int mode, int time)
{
    mAmPos = from;
    mAmPpos = from;
    mAmTpos = to;
    mAmMode = mode;
    StartMove(time);
}
