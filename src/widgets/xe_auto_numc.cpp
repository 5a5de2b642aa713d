/*
 * Implements the stepping of XeAutoNumChgr. StartChange derives a starting velocity and a constant
 * acceleration from the mode so that the value lands on the target after the given ticks. Change
 * integrates that motion, and Update counts the timer down and then snaps to the target. EndChange
 * stops in place, and SetupChange clears every field before starting again.
 */
#include "widgets/xe_auto_numc.h"

#include <stdexcept>
#include <string>

namespace
{

// Compiled-in check; a failure is thrown so that a script asking for an
// impossible change gets a script error instead of ending the game.
void Check(bool ok, const char* expr)
{
    if (!ok)
        throw std::runtime_error(std::string("Assertion failed in xe_auto_numc: ") + expr);
}

} // namespace

void XeAutoNumChgr::SetValues(float current, float target)
{
    mAncVal = current;
    mAncPval = current;
    mAncTval = target;
}

void XeAutoNumChgr::SetVelAccel(float vel, float accel)
{
    mAncVel = vel;
    mAncAccel = accel;
}

void XeAutoNumChgr::StartChange(int time)
{
    Check(mAncMode != XE_ANCM_NONE, "mAncMode != XE_ANCM_NONE");
    // Guards the divisions by t and t * t below.
    Check(time > 0, "time > 0");
    mAncStartedChg = true;
    mAncChanging = true;
    mAncDone = false;
    mAncAnimTimer = float(time);
    mAncState = 3;

    // Overshoot example: d = 10, t = 10, scale 1.1 gives vel 2.2 and accel -0.24; the value peaks
    // near 10.08 at about tick 9.2 and is back at 10 at tick 10.
    const float t = float(time);
    const float d = mAncTval - mAncVal;
    switch (mAncMode)
    {
    case XE_ANCM_LINEAR:
        mAncVel = d / t;
        mAncAccel = 0;
        break;
    case XE_ANCM_ACCEL:
        mAncVel = 0;
        mAncAccel = 2 * d / (t * t);
        break;
    case XE_ANCM_DECCEL:
        mAncVel = 2 * d / t;
        mAncAccel = -mAncVel / t;
        break;
    case XE_ANCM_OVERSHOOT:
        mAncVel = 2 * mAncOverShoot * d / t;
        mAncAccel = 2 * (d - t * mAncVel) / (t * t);
        break;
    default: // velocity and acceleration as they were
        break;
    }
}

void XeAutoNumChgr::Change(float dt)
{
    if (!mAncChanging)
        return;
    // Exact for constant acceleration, whatever dt is.
    mAncPval = mAncVal;
    // The position step uses the velocity from before this tick, so it must come before the
    // velocity update.
    mAncVal += dt * (mAncVel + mAncAccel * dt / 2);
    mAncVel += mAncAccel * dt;
}

void XeAutoNumChgr::Update(float dt)
{
    if (mAncState != 3)
        return;
    mAncAnimTimer -= dt;
    // Snapping at the end removes any drift that float integration has built up.
    if (mAncAnimTimer > 0)
        return;
    mAncVal = mAncTval;
    mAncPval = mAncTval;
    mAncVel = 0;
    mAncAccel = 0;
    mAncState = 0;
    mAncChanging = false;
    mAncDone = true;
}

void XeAutoNumChgr::EndChange()
{
    // The target is left as it was; only the motion stops.
    mAncPval = mAncVal;
    mAncVel = 0;
    mAncAccel = 0;
    mAncAnimTimer = 0;
    mAncState = 0;
    mAncChanging = false;
    mAncDone = true;
}

void XeAutoNumChgr::SetupChange(float from, float to, int time, int mode)
{
    mAncAnimTimer = 0;
    mAncState = 0;
    mAncVel = 0;
    mAncAccel = 0;
    mAncStartedChg = false;
    mAncChanging = false;
    mAncDone = false;
    // Any overshoot scale set before is lost here.
    mAncOverShoot = kDefaultOverShoot;
    mAncVal = from;
    mAncPval = from;
    mAncTval = to;
    mAncMode = mode;
    // Can still throw, with the fields above already overwritten.
    StartChange(time);
}
