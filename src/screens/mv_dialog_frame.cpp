/*
 * Animates a dialog box through a chain of timed states. StartOpen and StartClose enter the chain,
 * and each call of Update counts mTimer down by one and, at zero, starts the next changer and
 * state; opening therefore takes 30 + 15 + 10 = 55 updates. Update steps the changers by one and
 * runs the state timers, Move passes the frame's dt to their Change, and Draw centres the current
 * width and height in the full rectangle. Init leaves the image null, so nothing is drawn until
 * Setup. The free functions pace a dialog's controls against its own timer.
 */
#include "screens/mv_dialog_frame.h"

#include "app/framework/xe_app_base.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "scripting/xe_script_app.h"
#include "widgets/xe_dialog.h"
#include "widgets/xe_widget.h"

void MvDialogFrame::Init()
{
    mState = kSetUp;
    mTimer = 0;
    mUpdateCount = 0;
    mBoxImage = nullptr;
    mAlphaChgr.Reset();
    mWidthChgr.Reset();
    mHeightChgr.Reset();
    mStartWidth = 0;
    mStartHeight = 0;
    mX = 0;
    mFullWidth = 0;
    mY = 0;
    mFullHeight = 0;
}

void MvDialogFrame::Setup(int x, int y, int fullWidth, int fullHeight, int startWidth,
                          int startHeight, const std::string& boxImageId)
{
    mX = x;
    mY = y;
    mFullWidth = fullWidth;
    mFullHeight = fullHeight;
    mStartWidth = startWidth;
    mStartHeight = startHeight;
    // Writing mAncVal directly puts the box at its collapsed size and fully transparent without
    // starting any change.
    mWidthChgr.mAncVal = float(startWidth);
    mHeightChgr.mAncVal = float(startHeight);
    mAlphaChgr.mAncVal = 0;
    mBoxImage = XeGetImage(boxImageId);
}

void MvDialogFrame::StartOpen()
{
    mState = kFadingIn;
    mTimer = kFadeInUpdates;
    mAlphaChgr.SetChangeMode(XE_ANCM_LINEAR);
    mAlphaChgr.SetValues(0, 255);
    // The alpha change and the state timer both last kFadeInUpdates, so the widening starts as the
    // fade ends.
    mAlphaChgr.StartChange(kFadeInUpdates);
}

void MvDialogFrame::StartClose(int frames)
{
    mState = kCollapsing;
    mTimer = frames;
    const float height = mHeightChgr.GetVal();
    // Reset stops a grow that may still be running, and the collapse starts from the height
    // reached so far. For example, closing 4 updates into the 10-update grow shrinks from that
    // partial height.
    mHeightChgr.Reset();
    mHeightChgr.SetChangeMode(XE_ANCM_ACCEL);
    mHeightChgr.SetValues(height, float(mStartHeight));
    mHeightChgr.StartChange(frames);
}

void MvDialogFrame::Update()
{
    // mUpdateCount picks the box's animation cel in Draw.
    ++mUpdateCount;
    mAlphaChgr.Update(1);
    mWidthChgr.Update(1);
    mHeightChgr.Update(1);

    switch (mState)
    {
    case kFadingIn:
        if (--mTimer <= 0)
        {
            mState = kWidening;
            mTimer = kWidenUpdates;
            // Starts from the current width rather than mStartWidth, so the change continues from
            // wherever the width stands.
            mWidthChgr.SetupChange(mWidthChgr.GetVal(), float(mFullWidth), kWidenUpdates,
                                   XE_ANCM_ACCEL);
        }
        break;
    case kWidening:
        if (--mTimer <= 0)
        {
            mState = kGrowing;
            mTimer = kGrowUpdates;
            mHeightChgr.SetupChange(mHeightChgr.GetVal(), float(mFullHeight), kGrowUpdates,
                                    XE_ANCM_ACCEL);
        }
        break;
    case kGrowing:
        if (--mTimer <= 0)
            mState = kOpen;
        break;
    case kCollapsing:
        if (--mTimer <= 0)
        {
            mState = kFadingOut;
            mTimer = kFadeOutUpdates;
            mAlphaChgr.SetupChange(mAlphaChgr.GetVal(), 0, kFadeOutUpdates, XE_ANCM_LINEAR);
        }
        break;
    case kFadingOut:
        if (--mTimer <= 0)
            mState = kClosed;
        break;
    default: // set up, open, closed: waiting for the owner
        break;
    }
}

void MvDialogFrame::Move(float dt)
{
    // Only running changes move; the timers stay with Update.
    mAlphaChgr.Change(dt);
    mWidthChgr.Change(dt);
    mHeightChgr.Change(dt);
}

bool MvDialogFrame::IsStill() const
{
    return mState == kOpen && !mAlphaChgr.IsChanging() && !mWidthChgr.IsChanging() &&
           !mHeightChgr.IsChanging() &&
           (!mBoxImage || (mBoxImage->mRows * mBoxImage->mCols <= 1 && !mBoxImage->mAnimation));
}

void MvDialogFrame::Draw(FrameworkX::Graphics& g)
{
    const float width = mWidthChgr.GetVal();
    const float height = mHeightChgr.GetVal();
    // Centred in the full rectangle: a full width of 400, a current width of 100 and mX 50 give x
    // = 50 + 150 = 200.
    const int x = int(float(mX) + (float(mFullWidth) - width) * 0.5f);
    const int y = int(float(mY) + (float(mFullHeight) - height) * 0.5f);

    const int alpha = int(mAlphaChgr.GetVal());
    if (alpha < 255)
    {
        g.SetColorizeImages(true);
        // Negative alphas are clamped to 0 for the colour.
        g.SetColor(FrameworkX::Color(255, 255, 255, alpha < 0 ? 0 : alpha));
    }
    // The colour state has already been changed even when there is no image to draw.
    if (mBoxImage == nullptr)
        return;
    const FrameworkX::Rect dest(x, y, int(width), int(height));
    DrawNineSlice(g, mBoxImage->GetAnimCelRect(mUpdateCount), mBoxImage, dest);
}

void MvDialogFrame::DrawNineSlice(FrameworkX::Graphics& g, const FrameworkX::Rect& src,
                                  FrameworkX::Image* image, const FrameworkX::Rect& dest)
{
    // The graphics' own nine-slice has this layout and draws nothing for an
    // empty source, where the tile count would divide by zero.
    if (image != nullptr)
        g.DrawNineSlice(dest, src, image);
}

void ShowNextControl(const std::vector<FrameworkX::Widget*>& controls, int timer, int step,
                     int& shown)
{
    // step must not be zero. With step 5 and the timer counting 20, 19 and down, the calls at 20,
    // 15, 10, 5 and 0 each show one more control until all are shown.
    if (timer % step != 0 || shown >= int(controls.size()))
        return;
    controls[size_t(shown)]->SetDisabled(false);
    controls[size_t(shown)]->SetVisible(true);
    ++shown;
}

void HideLastControl(const std::vector<FrameworkX::Widget*>& controls, int timer, int step,
                     int& shown)
{
    if (timer % step != 0 || shown <= 0)
        return;
    // Decrement first: shown counts controls, so the last one shown sits at index shown - 1.
    --shown;
    controls[size_t(shown)]->SetDisabled(true);
    controls[size_t(shown)]->SetVisible(false);
}

void DisableControls(const std::vector<FrameworkX::Widget*>& controls)
{
    for (FrameworkX::Widget* control : controls)
        control->SetDisabled(true);
}
