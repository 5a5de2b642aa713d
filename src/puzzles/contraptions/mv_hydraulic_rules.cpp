// The hydraulic panel's rules: the valves' routes through the junctions,
// the bubbles along them and the levers' verdicts, as plain values stepped
// by the panel once per fixed update.

#include "puzzles/contraptions/mv_hydraulic_rules.h"

#include <cmath>

namespace
{

// kPlaces is indexed by junction id 0..15.
struct JunctionPlace
{
    float x;
    float y;
};

// Where the pipes meet on the panel; junction 1 is the source.
constexpr JunctionPlace kPlaces[MvHydraulicRules::kJunctionCount] = {
    {64, 57},   {243, 46},  {422, 57},  {64, 108},  {117, 108}, {243, 108}, {370, 108}, {422, 108},
    {117, 201}, {184, 201}, {302, 201}, {370, 201}, {64, 274},  {184, 274}, {302, 274}, {422, 274},
};

} // namespace

// --- Bubbles ------------------------------------------------------------------------------

void MvOilBubble::Spawn(float x, float y, int motion, const std::function<int()>& nextRandom)
{
    mAlive = true;
    mX = x;
    mY = y;
    mMoving = true;
    mFading = false;
    mVelX = 0;
    mVelY = 0;
    SetMotion(motion);
    mAlpha.SetupChange(0, kAlpha, kFadeInUpdates, XE_ANCM_LINEAR);
    // Three draws in order: 0..2 for the wobble, a sign, then 0..62 scaled by 3.14, so 10 gives
    // phase 31.
    mWobble = nextRandom() % 3;
    if (nextRandom() % 2 == 0)
        mWobble = -mWobble;
    mPhase = static_cast<int>(float(nextRandom() % 63) * 3.14f);
}

void MvOilBubble::SetMotion(int motion)
{
    mMotion = motion;
    switch (motion)
    {
    // Each direction is one pixel per update.
    case kOilRight:
        mVelX = 1, mVelY = 0;
        break;
    case kOilDown:
        mVelX = 0, mVelY = 1;
        break;
    case kOilLeft:
        mVelX = -1, mVelY = 0;
        break;
    case kOilUp:
        mVelX = 0, mVelY = -1;
        break;
    case kOilFadeOut:
        // Behind a fitting: on its way, unseen.
        mAlpha.SetupChange(mAlpha.GetVal(), 0, kFadeOutUpdates, XE_ANCM_LINEAR);
        break;
    // Both fades keep the velocity set before, so the bubble carries on through the fitting.
    case kOilFadeIn:
        mAlpha.SetupChange(0, kAlpha, kFadeInUpdates, XE_ANCM_LINEAR);
        break;
    default: // an end
        StopAndFade(kFadeOutUpdates);
        break;
    }
}

void MvOilBubble::StopAndFade(int time)
{
    mMoving = false;
    mFading = true;
    // Fades from the current alpha, so a bubble still fading in fades down from where it is.
    mAlpha.SetupChange(mAlpha.GetVal(), 0, time, XE_ANCM_LINEAR);
}

void MvOilBubble::Step()
{
    ++mPhase;
    if (mMoving)
    {
        mX += mVelX;
        mY += mVelY;
    }
    mAlpha.Change(1);
    mAlpha.Update(1);
    // Only StopAndFade sets mFading; a bubble faded out by kOilFadeOut stays alive, unseen, and
    // moves on.
    if (mFading && !mAlpha.IsChanging())
        mAlive = false;
}

// --- Junctions ----------------------------------------------------------------------------

void MvOilJunction::Route(MvOilBubble& bubble)
{
    // A dying bubble stays where it stopped.
    if (!bubble.mAlive || bubble.mFading || bubble.mLastJunction == mId)
        return;
    // Bubbles move whole pixels from whole-pixel points, so one in line with the junction passes
    // inside this range.
    if (std::fabs(bubble.mX - mX) >= 1 || std::fabs(bubble.mY - mY) >= 1)
        return;
    int direction = mDir1;
    // With a second direction, bubbles alternate: mDir1, then mDir2, then mDir1 again.
    if (mAlternate)
    {
        direction = mDir2;
        mAlternate = false;
    }
    else if (mDir2 != 0)
        mAlternate = true;
    bubble.mLastJunction = mId;
    bubble.SetMotion(direction);
}

// --- The panel's rules --------------------------------------------------------------------

MvHydraulicRules::MvHydraulicRules()
{
    InitJunctions();
}

void MvHydraulicRules::InitJunctions()
{
    for (int i = 0; i < kJunctionCount; ++i)
    {
        MvOilJunction& j = mJunctions[i];
        // Back to defaults, clearing mActive and any alternation.
        j = MvOilJunction();
        j.mId = i;
        j.mX = kPlaces[i].x;
        j.mY = kPlaces[i].y;
    }
}

std::string MvHydraulicRules::Pattern() const
{
    std::string pattern;
    // V1 first: valves 1 and 3 open give "10100".
    for (bool open : mValveOpen)
        pattern += open ? '1' : '0';
    return pattern;
}

bool MvHydraulicRules::RouteOil()
{
    for (MvOilJunction& j : mJunctions)
    {
        j.mDir1 = kOilEnd;
        j.mDir2 = 0;
        j.mEmitting = false;
        j.mAlternate = false;
    }
    const bool v1 = mValveOpen[0], v2 = mValveOpen[1], v3 = mValveOpen[2], v4 = mValveOpen[3],
               v5 = mValveOpen[4];
    // Blocked patterns such as "01100", "10111" or "01011": nothing flows, and bubbles in the
    // pipes stop and fade over 20 updates.
    if ((v2 && v3) || (v1 && v3 && v4 && v5) || (!v1 && v2 && v4 && v5))
    {
        for (MvOilBubble& b : mBubbles)
            if (b.mAlive)
                b.StopAndFade(kStopFadeUpdates);
        return false;
    }
    const auto set = [this](int id, int direction, int second = 0)
    {
        MvOilJunction& j = mJunctions[id];
        j.mActive = true;
        j.mDir1 = direction;
        j.mDir2 = second;
    };
    set(kSourceJunction, kOilDown);
    // With "00000" oil runs from the source (1) down to 5, left through 4 to 3, then up to 0,
    // where it stops.
    mJunctions[kSourceJunction].mEmitting = true;
    mJunctions[5].mActive = true;
    // Each branch's rows in order: a later row overwrites an earlier one.
    if (v1)
    {
        set(5, kOilRight);
        if (!v3)
        {
            set(6, kOilRight);
            set(7, kOilUp);
            set(2, kOilEnd);
        }
        if (v3 && !v5)
        {
            set(6, kOilRight);
            set(7, kOilDown);
            set(15, kOilLeft);
            set(14, kOilFadeOut);
            set(13, kOilFadeIn);
            set(12, kOilUp);
        }
        if (v3 && !v4)
        {
            set(6, kOilDown);
            set(11, kOilLeft);
            set(10, kOilFadeOut);
            set(9, kOilFadeIn);
            set(8, kOilUp);
            set(4, kOilLeft);
        }
        // Both outlets fed: junction 6 alternates bubbles down and right, overwriting the single
        // rows above.
        if (v3 && !v4 && !v5)
            set(6, kOilDown, kOilRight);
        if (v3)
        {
            set(3, kOilUp);
            set(0, kOilEnd);
        }
    }
    else
    {
        set(5, kOilLeft);
        if (!v2)
        {
            set(3, kOilUp);
            set(4, kOilLeft);
            set(0, kOilEnd);
        }
        if (v2 && !v5)
        {
            set(3, kOilDown);
            set(4, kOilLeft);
            set(12, kOilRight);
            set(13, kOilFadeOut);
            set(14, kOilFadeIn);
            set(15, kOilUp);
        }
        if (v2 && !v4)
        {
            set(4, kOilDown);
            set(8, kOilRight);
            set(9, kOilFadeOut);
            set(10, kOilFadeIn);
            set(11, kOilUp);
            set(6, kOilRight);
        }
        // Mirror of the V1 side: junction 4 alternates down and left.
        if (v2 && !v4 && !v5)
            set(4, kOilDown, kOilLeft);
        if (v2)
        {
            set(7, kOilUp);
            set(2, kOilEnd);
        }
    }
    return true;
}

std::array<int, 2> MvHydraulicRules::CheckLevers(int setupState)
{
    const std::string p = Pattern();
    std::array<int, 2> set{kLeverNone, kLeverNone};
    // The upper lever, then the lower one.
    if (mLeverUp[kUpper])
    {
        if (p == "10101")
            set[kUpper] = kLeverFlip;
        else if (p == "10100")
            set[kUpper] = kLeverTwitch;
    }
    else if (p == "01001")
        set[kUpper] = kLeverFlip;
    else if (p == "01000")
        set[kUpper] = kLeverTwitch;

    // "10100" twitches both levers when both are up; with the lower lever down, "01010" flips it
    // unless the setup state is 6..9.
    if (mLeverUp[kLower])
    {
        if (p == "10110")
            set[kLower] = kLeverFlip;
        else if (p == "10100")
            set[kLower] = kLeverTwitch;
    }
    else if (p == "01010")
        set[kLower] = setupState >= 6 && setupState <= 9 ? kLeverTwitch : kLeverFlip;
    else if (p == "01000")
        set[kLower] = kLeverTwitch;

    // Only real commands are stored, so an earlier pending command survives a pattern that moves
    // nothing.
    for (int lever : {kUpper, kLower})
        if (set[lever] != kLeverNone)
            mLeverCommand[lever] = set[lever];
    return set;
}

void MvHydraulicRules::Emit(const std::function<int()>& nextRandom)
{
    ++mEmitCounter;
    // The first eight calls after a spawn never spawn.
    if (mEmitCounter <= 8)
        return;
    // Calls 9..18 spawn by chance: at count 12, r % 12 must be 9..11, about 3 in 12 for r ≥ 0; the
    // 19th always passes.
    if (mEmitCounter <= 18 && nextRandom() % mEmitCounter <= 8)
        return;
    // The count restarts even when the source is not emitting, and no bubble is made for that
    // pass.
    mEmitCounter = 0;
    const MvOilJunction& source = mJunctions[kSourceJunction];
    if (!source.mActive || !source.mEmitting)
        return;
    MvOilBubble bubble;
    // The three random draws happen even when no slot is free and the bubble is dropped.
    bubble.Spawn(source.mX, source.mY, source.mDir1, nextRandom);
    // Marked as from the source so the source junction does not route it back at once.
    bubble.mLastJunction = source.mId;
    for (MvOilBubble& slot : mBubbles)
        if (!slot.mAlive)
        {
            slot = bubble;
            return;
        }
}

void MvHydraulicRules::StepBubbles()
{
    for (MvOilBubble& b : mBubbles)
        if (b.mAlive)
            b.Step();
    // Routing follows the step, so a bubble that has just reached a junction turns before it moves
    // again.
    for (MvOilJunction& j : mJunctions)
        if (j.mActive)
            for (MvOilBubble& b : mBubbles)
                j.Route(b);
}

int MvHydraulicRules::LiveBubbles() const
{
    int n = 0;
    for (const MvOilBubble& b : mBubbles)
        n += b.mAlive ? 1 : 0;
    return n;
}
