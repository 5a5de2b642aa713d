// The skip button's fill, light and look cross-fade, and its two-pass draw.

#include "puzzles/contraptions/mv_widget_skip_button.h"

#include "graphics/xe_graphics.h"

#include <algorithm>

using FrameworkX::Color;
using FrameworkX::Graphics;
using FrameworkX::GraphicsStateScope;
using FrameworkX::Rect;

namespace
{

Color WithAlpha(Color color, int alpha)
{
    // Returns a copy of the colour with only its alpha replaced.
    color.mAlpha = alpha;
    return color;
}

} // namespace

MvWidgetSkipButton::MvWidgetSkipButton(FrameworkX::ButtonListener* listener,
                                       FrameworkX::Image* image, int id)
    : XeWidgetButton(image, id, listener)
{
}

void MvWidgetSkipButton::StartFade(int alphaFrames, float alphaFrom, float alphaTo, float lightFrom,
                                   float lightTo, int lightFrames)
{
    // std::max turns a zero or negative frame count into a one-update change.
    mAlpha.SetupChange(alphaFrom, alphaTo, std::max(1, alphaFrames), XE_ANCM_LINEAR);
    mLight.SetupChange(lightFrom, lightTo, std::max(1, lightFrames), XE_ANCM_LINEAR);
}

void MvWidgetSkipButton::StartFill(float from, float to, int frames)
{
    mFill.SetupChange(from, to, std::max(1, frames), XE_ANCM_LINEAR);
}

void MvWidgetSkipButton::SetDisabled(bool disabled)
{
    XeWidgetButton::SetDisabled(disabled);
    // Each enable or disable restarts the look fade from 0. While it runs, Draw fades the chosen
    // look in over the disabled one.
    mLookFade.SetupChange(0, 1, kLookFadeUpdates, XE_ANCM_LINEAR);
}

void MvWidgetSkipButton::Update()
{
    XeWidgetButton::Update();
    bool changed = false;
    for (XeAutoNumChgr* changer : {&mFill, &mLight, &mLookFade})
    {
        // Once changed is true, the || skips the later IsChanging calls, but all three changers
        // still advance. The frame a change ends on still invalidates.
        changed = changed || changer->IsChanging();
        changer->Change(1);
        changer->Update(1);
    }
    // Only dirty widgets are redrawn.
    if (changed)
        Invalidate();
}

Rect MvWidgetSkipButton::FillRect(float fill) const
{
    // With mHeight 80 and fill 0.25, top is 60 and height 20: the bottom quarter. A fill of 0
    // still gives a height of 1.
    const int top = static_cast<int>(float(mHeight) * (1.0f - fill));
    const int height = std::max(1, static_cast<int>(float(mHeight) * fill));
    return Rect(0, top, mWidth, height);
}

void MvWidgetSkipButton::Draw(Graphics* g)
{
    if (!mVisible || mNoDraw)
        return;
    const int alpha = XeFadeAlpha(mAlpha);
    if (alpha <= 0)
        return;
    const int lightValue = static_cast<int>(mLight.GetVal() * 255);
    // Light maps 0..1 onto 0..255; anything under 1 counts as unlit, and anything over 255 is
    // capped.
    const int light = lightValue < 1 ? 0 : std::min(lightValue, 255);
    // A negative fill counts as empty.
    const float fill = std::max(0.0f, mFill.GetVal());

    GraphicsStateScope state(g);
    // A default font is made only when there is a label to write and no font has been set.
    if (!mFont && !mLabel.empty())
        mFont = MakeDefaultFont();
    g->SetFont(mFont);
    // mInverted flips the pressed look both ways.
    const bool pressed = (mIsDown && mIsOver && !mDisabled) != mInverted;
    int x = 0;
    int y = 0;
    LabelOrigin(x, y);

    const bool imageLook = mNormalImage || mDownImage;
    auto drawLook = [&](int a)
    {
        if (imageLook)
        {
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, a));
            DrawImageLook(g, x, y, a, pressed);
        }
        else
            DrawPlainLook(g, x, y, a, pressed);
    };
    drawLook(alpha);
    // The filled part once more, lit, over the faint whole.
    if (fill > 0 && fill < 1 && light > 0)
    {
        GraphicsStateScope lit(g);
        const Rect r = FillRect(fill);
        // The second pass is clipped to the filled part, measured up from the bottom.
        g->ClipRect(r.mX, r.mY, r.mWidth, r.mHeight);
        drawLook(light);
    }
}

void MvWidgetSkipButton::DrawImageLook(Graphics* g, int x, int y, int alpha, bool pressed)
{
    const bool hasNormal = HasLook(mNormalCel, mNormalImage);
    const bool hasOver = HasLook(mOverCel, mOverImage);
    const bool hasDown = HasLook(mDownCel, mDownImage);
    const bool hasDisabled = HasLook(mDisabledCel, mDisabledImage);

    Color label;
    if (pressed)
    {
        // Pressed, the down look is drawn in place; the over or normal look stands in for it
        // shifted by one pixel. The label also moves one pixel.
        if (hasDown)
            DrawLookImage(g, mDownImage, mDownCel, 0, 0);
        else if (hasOver)
            DrawLookImage(g, mOverImage, mOverCel, 1, 1);
        else if (hasNormal)
            DrawLookImage(g, mNormalImage, mNormalCel, 1, 1);
        label = GetColorAt(COLOR_LABEL_HILITE);
        ++x;
        ++y;
    }
    else
    {
        // The chosen look: disabled, hovered or normal.
        FrameworkX::Image* image = nullptr;
        const Rect* cel = nullptr;
        if (mDisabled && hasDisabled)
        {
            image = mDisabledImage;
            cel = &mDisabledCel;
        }
        else if ((mIsOver || mIsDown) && hasOver)
        {
            image = mOverImage;
            cel = &mOverCel;
        }
        else if (hasNormal)
        {
            image = mNormalImage;
            cel = &mNormalCel;
        }
        // The cross-fade is used only when a disabled look exists; otherwise the chosen look is
        // drawn plainly.
        if (mLookFade.IsChanging() && hasDisabled)
        {
            // The disabled look underneath, the chosen one fading in over it.
            DrawLookImage(g, mDisabledImage, mDisabledCel, 0, 0);
            GraphicsStateScope fade(g);
            g->SetColorizeImages(true);
            // The fade scales the button's alpha: alpha 200 halfway through the fade draws at 100.
            g->SetColor(Color(255, 255, 255, static_cast<int>(float(alpha) * mLookFade.GetVal())));
            if (cel)
                DrawLookImage(g, image, *cel, 0, 0);
        }
        else if (cel)
            DrawLookImage(g, image, *cel, 0, 0);
        label = GetColorAt(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL);
    }
    // The label takes the button's alpha, not the fade's, so it never fades with the look.
    g->SetColor(WithAlpha(label, alpha));
    g->DrawString(mLabel, x, y);
}
