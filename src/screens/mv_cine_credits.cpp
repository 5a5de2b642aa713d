/*
 * Runs the end-credits screen. Each constructor calls Start, which sizes the band and starts the
 * music. Trigger builds the entries from the services and starts the scroll. Update restarts the
 * scroll once the list has passed above the band and starts each entry's fades, while UpdateF
 * moves the scroll and the fades every frame. A key or click ends the screen, but only after
 * Trigger.
 */
#include "screens/mv_cine_credits.h"

#include "graphics/xe_graphics.h"
#include "screens/mv_credits_services.h"

#include <algorithm>

using FrameworkX::Color;

namespace
{

const Color kBandColor(25, 19, 19);

} // namespace

// mOwnServices is declared before mServices, so it is already built when the reference binds to
// it.
MvCineCredits::MvCineCredits(XeLevelHost* gobj)
    : mGobj(gobj), mOwnServices(MakeHostCreditsServices(*gobj)), mServices(*mOwnServices)
{
    Start();
}

MvCineCredits::MvCineCredits(MvCreditsServices& services) : mServices(services)
{
    Start();
}

void MvCineCredits::Start()
{
    // This leaves 100 pixels above and below the band; on a 600-high screen the band runs from 100
    // to 500.
    mBand = FrameworkX::Rect(0, 100, mServices.CreditsScreenWidth(),
                             mServices.CreditsScreenHeight() - 200);
    mServices.CreditsPlayMusic("XeMusicCredits", 30, 0.02f, 0.04f, true);
}

MvCineCredits::~MvCineCredits()
{
    // Trigger hid the cursor, so it is set back to the pointer here.
    mServices.CreditsSetCursor(kCursorPointer);
    RemoveAllChildren(false, true);
}

void MvCineCredits::Trigger()
{
    mEntries.clear();
    mTotalHeight = BuildCreditsEntries(mServices, mBand, mEntries);
    StartScroll();
    mState = kScrolling;
    mServices.CreditsSetCursor(kCursorNone);
}

// From just below the band until the whole list is above it. The time
// follows the number of lines, not their height; an empty list still takes
// one update, as a change needs a time.
void MvCineCredits::StartScroll()
{
    // For example, 40 entries at 150 each give 6000 updates, whatever their heights.
    const int time = std::max(1, int(mEntries.size()) * kScrollUpdatesPerEntry);
    mScroll.SetupChange(float(mBand.mY + mBand.mHeight + kStartBelow),
                        float(mBand.mY - mTotalHeight), time, XE_ANCM_LINEAR);
}

void MvCineCredits::Update()
{
    Widget::Update();
    mScroll.Update(1);
    // The scroll ends at mBand.mY minus the total height. A list with zero height ends exactly at
    // mBand.mY and so is not restarted.
    if (mState == kScrolling && !mScroll.IsChanging() && float(mBand.mY) > mScroll.GetVal())
        StartScroll();

    StartCreditsFades(mEntries, mScroll.GetVal(), mBand);
}

void MvCineCredits::UpdateF(float frac)
{
    mScroll.Change(frac);
    for (MvCreditsEntry& entry : mEntries)
        entry.Update(frac);
    Invalidate();
}

void MvCineCredits::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColor(Color::Black);
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(kBandColor);
    g->FillRect(mBand);
    g->ClipRect(mBand.mX, mBand.mY, mBand.mWidth, mBand.mHeight);
    for (const MvCreditsEntry& entry : mEntries)
        entry.Draw(0, mScroll.GetVal(), g);
}

void MvCineCredits::KeyDown(int)
{
    // Before Trigger the state is kBuilt, so keys and clicks are ignored.
    if (mState == kScrolling)
        mState = kEnded;
}

void MvCineCredits::MouseDown(int, int, int)
{
    if (mState == kScrolling)
        mState = kEnded;
}
