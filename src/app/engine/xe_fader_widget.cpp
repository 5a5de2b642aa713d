/*
 * Steps a black full-screen veil through darkening, a midpoint and brightening, one step per
 * update. A wait state counts mLeft down and then jumps to mAfterWait. VeilAlpha maps mLeft and
 * mTotal to the veil's opacity. Draw stops once the fader is finished.
 */
#include "app/engine/xe_fader_widget.h"

#include "graphics/xe_graphics.h"

#include <stdexcept>

XeFader::XeFader(XeGobj* app, XeCoordinator* coordinator, FrameworkX::Widget* incoming,
                 FrameworkX::Widget* outgoing)
    : mApp(app), mCoordinator(coordinator), mBgWidget(incoming), mOutWidget(outgoing)
{
    if (!app)
        throw std::runtime_error("XeFader(): Null sdata!");
}

void XeFader::Start()
{
    mFadeState = kStartDarken;
    mActive = true;
    mFinished = false;
}

void XeFader::Update()
{
    switch (mFadeState)
    {
    case kStartDarken:
        mFadingIn = false;
        mMidpoint = false;
        mTotal = mLeft = kDarkenUpdates;
        mAfterWait = kStartBrighten;
        mFadeState = kWait;
        break;
    case kWait:
        // It is decremented first, so a length of 50 spends 50 updates in kWait.
        if (--mLeft <= 0)
            mFadeState = mAfterWait;
        break;
    case kStartBrighten:
        mMidpoint = true;
        mFadingIn = true;
        mTotal = mLeft = kBrightenUpdates;
        mAfterWait = kDone;
        mFadeState = kWait;
        break;
    case kDone:
        mFinished = true;
        break;
    default:
        break;
    }
}

void XeFader::UpdateF(float)
{
    Invalidate();
}

int XeFader::VeilAlpha() const
{
    // A fader drawn after its start but before its first update has no
    // length yet: it is at the very beginning, fully transparent.
    if (mTotal <= 0)
        return mFadingIn ? 255 : 0;
    // Darkening with mTotal 50 and mLeft 30 gives (50-30)*255/50 = 102. Brightening with mTotal 80
    // and mLeft 20 gives 20*255/80 = 63.
    return mFadingIn ? mLeft * 255 / mTotal : (mTotal - mLeft) * 255 / mTotal;
}

void XeFader::Draw(FrameworkX::Graphics* g)
{
    if (!mActive || mFinished)
        return;
    FrameworkX::GraphicsStateScope state(g);
    g->SetColor(FrameworkX::Color(0, 0, 0, VeilAlpha()));
    g->FillRect(0, 0, mWidth, mHeight);
}
