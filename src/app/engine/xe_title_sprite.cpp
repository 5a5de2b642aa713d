/*
 * Drives one title logo from kIdle through kShowing and kFadingOut to kDone, one step per fixed
 * update in Update, while Move carries the sprite's and particles' smooth motion. Start begins the
 * sequence and Skip cuts it to a short fade-out.
 */
#include "app/engine/xe_title_sprite.h"

#include <algorithm>
#include <utility>

XeTitleSprite::XeTitleSprite(XeTitleSprite&& other) noexcept
    : mState(other.mState), mCounter(other.mCounter), mFadeOutTime(other.mFadeOutTime),
      mSprite(other.mSprite), mParticles(std::move(other.mParticles))
{
    // The image goes with the sprite: the moved-from one must not release it.
    other.mSprite.mOwnsImage = false;
}

XeTitleSprite& XeTitleSprite::operator=(XeTitleSprite&& other) noexcept
{
    if (this == &other)
        return *this;
    // The target's own particle system and image are let go first, as its destructor would, before
    // it takes over the other's.
    DeleteParticleSystem(mParticles);
    mSprite.ReleaseImage();
    mState = other.mState;
    mCounter = other.mCounter;
    mFadeOutTime = other.mFadeOutTime;
    mSprite = other.mSprite;
    mParticles = std::move(other.mParticles);
    other.mSprite.mOwnsImage = false;
    return *this;
}

XeTitleSprite::~XeTitleSprite()
{
    DeleteParticleSystem(mParticles);
    mSprite.ReleaseImage();
}

void XeTitleSprite::Start(int fadeOutTime, int showTime)
{
    mFadeOutTime = fadeOutTime;
    // Start(60, 400) stays kShowing for 400 + kFadeInTime updates, then fades out over 60.
    mCounter = showTime + kFadeInTime;
    mState = kShowing;
    mSprite.FadeIn();
}

void XeTitleSprite::Update()
{
    ++mSprite.mAnimTime;
    mSprite.mMover.Update(1);
    mSprite.mRotation.Update(1);
    mSprite.mScale.Update(1);
    mSprite.mAlpha.Update(1);
    UpdateParticleSystem(mParticles, 1);
    switch (mState)
    {
    case kShowing:
        if (--mCounter <= 0)
        {
            mState = kFadingOut;
            mCounter = mFadeOutTime;
            // A fade-out time of 0 still fades over one update; the counter at 0 then ends
            // kFadingOut on the next update.
            mSprite.FadeOut(std::max(1, mFadeOutTime));
        }
        break;
    case kFadingOut:
        if (--mCounter <= 0)
            mState = kDone;
        break;
    default:
        break;
    }
}

void XeTitleSprite::Move(float dt)
{
    mSprite.Update(dt);
    MoveParticleSystem(mParticles, dt);
}

void XeTitleSprite::Draw(FrameworkX::Graphics* g)
{
    if (mState == kShowing || mState == kFadingOut)
        XeSimpleSprite::Draw(g, mSprite);
}

void XeTitleSprite::Skip()
{
    if (mState == kFadingOut)
        return;
    // Half the fade-out time: 60 gives 30, and the last logo's 1 gives 0, raised to 1.
    const int t = std::max(1, mFadeOutTime / 2);
    mSprite.FadeOut(t);
    mCounter = t;
    mState = kFadingOut;
}
