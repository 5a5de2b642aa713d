/*
 * Runs the menu's five-sparkle night-sky effect. The constructor scatters the sparkles and fetches
 * their picture; Update advances each sparkle's state machine once per fixed update; Move fades
 * and turns them once per drawn frame; Draw paints each one scaled, turned and tinted by its
 * alpha. Fading is done by Move alone: Update only notices when a fading sparkle's alpha has
 * reached zero, then places it anew on the following update.
 */
#include "screens/mv_menu_twinkle.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "platform/random.h"
#include "screens/mv_menu_services.h"

#include <algorithm>

using FrameworkX::Color;
using FrameworkX::Graphics;

namespace
{

// Two chances in three.
bool Likely()
{
    return platform::Rand() % 3 != 0;
}

} // namespace

MvMenuTwinkle::MvMenuTwinkle(MvMenuServices* gobj) : mGobj(gobj)
{
    mSparkles.resize(kSparkles);
    for (MvMenuSparkle& s : mSparkles)
    {
        Place(s);
        s.mSize = kMinSize;
        s.mIdleTimer = kIdleUpdates;
        // Growing updates before shrinking starts, 0..99; a timer of 0 or 1 shrinks after a single
        // growing step, since the decrement comes before the check.
        s.mGrowTimer = platform::Rand() % 100;
        s.mShrinking = false;
        s.mSpin = platform::Rand() % 2 == 0 ? 1 : -1;
    }
    mImage = gobj->MenuImage(kImageId);
}

void MvMenuTwinkle::Place(MvMenuSparkle& s)
{
    // A screen of no size puts every sparkle at its corner.
    const int w = std::max(1, mGobj->MenuScreenWidth());
    const int h = std::max(1, mGobj->MenuScreenHeight());
    s.mX = float(platform::Rand() % w);
    s.mY = float(platform::Rand() % h);
    s.mState = MvMenuSparkle::kResting;
    s.mAngle = 1;
    s.mAlpha = kRestAlpha;
}

void MvMenuTwinkle::Update()
{
    for (MvMenuSparkle& s : mSparkles)
    {
        switch (s.mState)
        {
        case MvMenuSparkle::kResting:
            // A resting sparkle tries once every kIdleUpdates (500) updates, and two times in
            // three starts twinkling one size larger.
            if (--s.mIdleTimer <= 0)
            {
                s.mIdleTimer = kIdleUpdates;
                if (Likely())
                {
                    s.mSize += 1;
                    s.mState = MvMenuSparkle::kTwinkling;
                }
            }
            break;
        case MvMenuSparkle::kTwinkling:
            if (s.mShrinking)
            {
                // Shrinking takes one size per update while alpha drops by 20, never under the
                // resting 100; from kMaxSize 15 down to 2 that is 13 updates. Back at rest, one
                // sparkle in three goes on to fade away.
                s.mAlpha = std::max(kRestAlpha, s.mAlpha - 20);
                s.mSize -= 1;
                if (s.mSize <= kMinSize)
                {
                    s.mSize = kMinSize;
                    s.mShrinking = false;
                    s.mState = MvMenuSparkle::kResting;
                    if (platform::Rand() % 3 == 0)
                        s.mState = MvMenuSparkle::kFading;
                }
            }
            else
            {
                // Growing: alpha rises by 1 per update up to 255, size by 1 on two updates in
                // three, capped at kMaxSize.
                s.mAlpha = std::min(255, s.mAlpha + 1);
                --s.mGrowTimer;
                if (Likely())
                    s.mSize = std::min(kMaxSize, s.mSize + 1);
                if (s.mGrowTimer <= 0)
                {
                    s.mShrinking = true;
                    s.mGrowTimer = platform::Rand() % 100;
                }
            }
            break;
        case MvMenuSparkle::kFading:
            if (s.mAlpha <= 0)
                s.mState = MvMenuSparkle::kRespawning;
            break;
        case MvMenuSparkle::kRespawning:
            // Place puts it back to resting at alpha 100 and angle 1; its size is already kMinSize
            // from shrinking and its idle timer was reset when it began twinkling.
            Place(s);
            s.mSpin = platform::Rand() % 2 == 0 ? 1 : -1;
            break;
        default:
            break;
        }
    }
}

void MvMenuTwinkle::Move(float)
{
    // A step per drawn frame, whatever part of an update it covers.
    for (MvMenuSparkle& s : mSparkles)
    {
        // Several frames between two updates must not take the alpha below 0.
        if (s.mState == MvMenuSparkle::kFading && s.mAlpha > 0)
            --s.mAlpha;
        // One degree per drawn frame in the spin direction, wrapped so the angle stays within
        // ±360.
        s.mAngle += float(s.mSpin);
        if (s.mAngle > 360)
            s.mAngle -= 360;
        else if (s.mAngle < -360)
            s.mAngle += 360;
    }
}

void MvMenuTwinkle::Draw(Graphics* g)
{
    if (!mImage)
        return;
    FrameworkX::GraphicsStateScope state(g);
    // Colorizing lets each sparkle's colour alpha tint the picture; the state scope restores the
    // rest.
    g->SetColorizeImages(true);
    const FrameworkX::Rect cel = mImage->GetCelRect(0);
    for (const MvMenuSparkle& s : mSparkles)
    {
        FrameworkX::Transform2D transform;
        // At rest 2 / 35 ≈ 0.06 of the picture's size, fully grown 15 / 35 ≈ 0.43.
        transform.Scale(s.mSize / kImageScale, s.mSize / kImageScale);
        transform.RotateDeg(-s.mAngle);
        g->SetColor(Color(255, 255, 255, s.mAlpha));
        g->DrawImageTransformedF(mImage, transform, cel, s.mX, s.mY);
    }
    g->SetColorizeImages(false);
}
