/*
 * Drives the board button once per update: one changer swings the shown frame, another fades the
 * alpha, and mouse events are filtered by the hit polygon before ButtonWidget sees them. Update
 * starts a swing when hovered, turns it at each end and ends it near frame 1 once the countdown is
 * spent, invalidating only when the rounded frame or the alpha changes. Draw combines the frame,
 * the fade and the hover into the image, the label and the additive highlight.
 */
#include "widgets/mv_widget_button.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_polygon2d.h"
#include "platform/random.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace FrameworkX;

namespace
{

constexpr int kFadeInTime = 20;
// The swing may stop once this many updates, plus up to kWobbleSpread - 1,
// have passed since it began.
constexpr int kWobbleMinTime = 500;
constexpr int kWobbleSpread = 100;

XeVector2d PointAt(int x, int y)
{
    return XeVector2d(static_cast<float>(x), static_cast<float>(y));
}

} // namespace

MvWidgetButton::MvWidgetButton(int id, MvWidgetButtonHost* owner, const std::string& imageName,
                               int ticksPerFrame, const std::string& hoverSound,
                               ButtonListener* listener, const std::string& highlightImage)
    : ButtonWidget(id, listener), mOwner(owner), mImageName(imageName),
      mTicksPerFrame(ticksPerFrame), mMaxFrame(mFrameTarget), mHoverSound(hoverSound),
      mHighlightImage(highlightImage), mShownFrame(mRestFrame)
{
}

MvWidgetButton::~MvWidgetButton() = default;

void MvWidgetButton::StartFadeIn()
{
    mFade.SetupChange(0, 1, kFadeInTime, XE_ANCM_LINEAR);
}

bool MvWidgetButton::InPolygon(const XeVector2d& point) const
{
    return PointInPolygon(point, mClickPoly);
}

int MvWidgetButton::ShownFrame() const
{
    // Rounds to the nearest frame, so a changer value of 1.6 shows frame 2; while idle the rest
    // frame is shown.
    return mAnimating ? static_cast<int>(std::floor(mFrameChgr.GetVal() + 0.5f)) : mRestFrame;
}

void MvWidgetButton::Update()
{
    if (mHovered && !mAnimating)
    {
        mAnimating = true;
        // Rand() % 100 + 500 gives a countdown of 500 to 599 updates, and it is decremented on
        // every Update whether swinging or not.
        mWobbleCountdown = platform::Rand() % kWobbleSpread + kWobbleMinTime;
    }
    mFrameChgr.Change(1);
    mFrameChgr.Update(1);
    mFade.Change(1);
    mFade.Update(1);

    --mWobbleCountdown;
    if (mAnimating)
    {
        const float value = mFrameChgr.GetVal();
        if (value == static_cast<float>(mFrameTarget))
        {
            // At an end: swing back to the other end.
            mFrameChgr.EndChange();
            float from = value;
            if (mFrameTarget == mMaxFrame)
            {
                mFrameTarget = 0;
                from = static_cast<float>(mMaxFrame);
            }
            else if (mFrameTarget == 0)
            {
                mFrameTarget = mMaxFrame;
                from = 0;
            }
            // From an end the swing crosses the whole strip: with 2 as the last frame and 10 ticks
            // per frame, going from 2 to 0 takes 20 updates; max(1, ...) keeps a zero-length
            // change from getting zero time.
            const int time =
                std::max(1, std::abs(mFrameTarget - static_cast<int>(value)) * mTicksPerFrame);
            mFrameChgr.SetupChange(from, static_cast<float>(mFrameTarget), time, XE_ANCM_LINEAR);
        }
        else if (!mFrameChgr.IsChanging())
        {
            // A new swing leaves the rest frame towards either end.
            mFrameTarget = platform::Rand() % 2 != 0 ? mMaxFrame : 0;
            const int time = std::max(1, std::abs(mFrameTarget - mRestFrame) * mTicksPerFrame);
            mFrameChgr.SetupChange(static_cast<float>(mRestFrame), static_cast<float>(mFrameTarget),
                                   time, XE_ANCM_LINEAR);
        }
        else if (static_cast<int>(value) == 1 && mWobbleCountdown <= 0)
        {
            // Stopping does not look at mHovered: a button that is still hovered starts a new
            // swing, with a new countdown, at the next Update.
            mAnimating = false;
            mFrameChgr.EndChange();
        }
    }

    XeFollowMover(*this, mMover);
    ButtonWidget::Update();

    // Only dirty widgets are redrawn: the swing and the fade must ask for it.
    const int frame = ShownFrame();
    const int alpha = XeFadeAlpha(mFade);
    if (frame != mShownFrame || alpha != mShownAlpha)
    {
        mShownFrame = frame;
        mShownAlpha = alpha;
        Invalidate();
    }
}

void MvWidgetButton::Draw(Graphics* g)
{
    if (mNoDraw)
        return;
    GraphicsStateScope state(g);
    // Inside means the mouse is over the widget and, when a polygon is set, the last point seen
    // lies in it; this picks the label colour and whether the highlight is drawn.
    const bool inside = mIsOver && (mClickPoly.empty() || InPolygon(mLastPoint));
    const int frame = ShownFrame();
    const int alpha = static_cast<int>(mFade.GetVal() * 255);
    // Below full opacity, images are tinted white at the fade's alpha, clamped to at least 0; at
    // 255 the graphics state is left alone.
    if (alpha < 255)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, std::max(alpha, 0)));
    }

    Image* image = mOwner ? mOwner->FindButtonImage(mImageName) : nullptr;
    if (image)
        g->DrawImage(image, 0, 0, image->GetCelRect(frame));

    if (!mLabel.empty() && mFont)
    {
        // In a state of its own, so that the highlight keeps the fade.
        GraphicsStateScope label(g);
        const int celWidth = image ? image->GetCelWidth() : mWidth;
        const int celHeight = image ? image->GetCelHeight() : mHeight;
        g->SetFont(mFont);
        g->SetColor(GetColorAt(inside ? COLOR_LABEL_HILITE : COLOR_LABEL));
        // Centred in the cel: a 60-pixel label in a 100-pixel cel starts at x 20, and the baseline
        // sits half the spare height down plus the ascent.
        g->DrawString(mLabel, (celWidth - mFont->StringWidth(mLabel)) / 2,
                      (celHeight - mFont->GetHeight()) / 2 + mFont->GetAscent());
    }

    if (inside && !mClickPoly.empty())
    {
        if (Image* highlight = mOwner ? mOwner->FindButtonImage(mHighlightImage) : nullptr)
        {
            g->SetDrawMode(DRAWMODE_ADDITIVE);
            g->DrawImage(highlight, 0, 0);
            g->SetDrawMode(DRAWMODE_NORMAL);
        }
    }
}

void MvWidgetButton::StartHover()
{
    mHovered = true;
    Invalidate();
    if (!mHoverSound.empty() && mOwner)
        mOwner->PlayHoverSound(mHoverSound);
    if (mListener)
        mListener->ButtonHoverStart(mId);
}

void MvWidgetButton::MouseEnter()
{
    Invalidate();
    // With a polygon set, hover is left to TrackPolygon, so entering the rectangle outside the
    // polygon starts nothing.
    if (mNoDraw || mDisabled || !mClickPoly.empty())
        return;
    StartHover();
}

void MvWidgetButton::MouseLeave()
{
    Invalidate();
    // The listener hears an end only for a hover whose start StartHover reported; the flag is
    // cleared in every case.
    if (!mNoDraw && !mDisabled && mHovered && mListener)
        mListener->ButtonHoverEnd(mId);
    mHovered = false;
}

void MvWidgetButton::TrackPolygon(int x, int y)
{
    mLastPoint = PointAt(x, y);
    if (mClickPoly.empty())
        return;
    const bool in = InPolygon(mLastPoint);
    if (in && !mHovered)
        StartHover();
    else if (!in && mHovered)
    {
        mHovered = false;
        Invalidate();
        if (mListener)
            mListener->ButtonHoverEnd(mId);
    }
}

void MvWidgetButton::MouseMove(int x, int y)
{
    ButtonWidget::MouseMove(x, y);
    TrackPolygon(x, y);
}

void MvWidgetButton::MouseDrag(int x, int y)
{
    TrackPolygon(x, y);
}

void MvWidgetButton::MouseDown(int x, int y, int clickCount)
{
    mLastPoint = PointAt(x, y);
    // Presses and releases outside the polygon never reach ButtonWidget, so they neither press nor
    // click the button.
    if (!mClickPoly.empty() && !InPolygon(mLastPoint))
        return;
    ButtonWidget::MouseDown(x, y, clickCount);
}

void MvWidgetButton::MouseUp(int x, int y, int clickCount)
{
    mLastPoint = PointAt(x, y);
    if (!mClickPoly.empty() && !InPolygon(mLastPoint))
        return;
    ButtonWidget::MouseUp(x, y, clickCount);
}

void MvWidgetButton::Move(int x, int y)
{
    ButtonWidget::Move(x, y);
    // Keeps mMover's current position at the widget's new place, so the mover that Update follows
    // agrees with a move made from outside.
    mMover.SetCurrentPosition(PointAt(x, y));
}

void MvWidgetButton::Resize(int x, int y, int width, int height)
{
    ButtonWidget::Resize(x, y, width, height);
    mMover.SetCurrentPosition(PointAt(x, y));
}
