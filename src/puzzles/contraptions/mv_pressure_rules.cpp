// The pressure gauge's needle and countdown.

#include "puzzles/contraptions/mv_pressure_rules.h"

#include <algorithm>

void MvPressureRules::Press(int direction)
{
    mNeedle += direction < 0 ? -kPressStep : kPressStep;
}

float MvPressureRules::Drift(int r)
{
    // Example: r = 0 gives +1.6 degrees, r = 32767 gives -1.6, and r = 16384 gives about -0.0001.
    return kDriftSpan - float(r) / float(kRandMax) * (2.0f * kDriftSpan);
}

bool MvPressureRules::Step(int r)
{
    --mCountdown;
    mNeedle += Drift(r);
    mNeedle = std::clamp(mNeedle, -kNeedleStop, kNeedleStop);
    return Test();
}

bool MvPressureRules::Test()
{
    // Failure is tested only while counting. The update that brings the countdown to 0 succeeds
    // whatever the needle shows.
    if (mCountdown > 0)
    {
        if (mNeedle > kSafeLimit || mNeedle < -kSafeLimit)
            mFailed = true;
        return mFailed;
    }
    mSucceeded = true;
    return true;
}
