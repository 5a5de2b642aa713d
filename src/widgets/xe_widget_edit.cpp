/*
 * Adds an alpha fade and a position animator to the toolkit text field. Each Update steps the fade
 * and the mover by one unit, moves the field after the mover, and marks the field dirty only when
 * the rounded 0..255 alpha changes. GetDrawColor then stamps that alpha onto every colour the
 * field asks for.
 */
#include "widgets/xe_widget_edit.h"

#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <cmath>

using namespace FrameworkX;

XeWidgetEdit::XeWidgetEdit(EditListener* listener) : EditWidget(2, listener) {}

void XeWidgetEdit::StartAlphaFade(int fromAlpha, int toAlpha, int time)
{
    mAlpha.SetupChange(fromAlpha / 255.0f, toAlpha / 255.0f, time, XE_ANCM_LINEAR);
}

int XeWidgetEdit::DrawAlpha() const
{
    // Rounds the 0..1 fade to the nearest step and clamps anything outside 0..1: a fade of 0.5
    // gives lround(127.5) = 128.
    return std::clamp(static_cast<int>(std::lround(mAlpha.GetVal() * 255)), 0, 255);
}

Color XeWidgetEdit::GetDrawColor(int index)
{
    Color color = GetColorAt(index);
    color.mAlpha = DrawAlpha();
    return color;
}

void XeWidgetEdit::Update()
{
    mAlpha.Change(1);
    mAlpha.Update(1);
    XeFollowMover(*this, mMover);
    // Only dirty widgets are redrawn: a fade must ask for it.
    const int alpha = DrawAlpha();
    if (alpha != mShownAlpha)
    {
        mShownAlpha = alpha;
        Invalidate();
    }
    EditWidget::Update();
}

void XeWidgetEdit::Move(int x, int y)
{
    EditWidget::Move(x, y);
    mMover.SetCurrentPosition(XeVector2d(static_cast<float>(x), static_cast<float>(y)));
}

void XeWidgetEdit::Resize(int x, int y, int width, int height)
{
    EditWidget::Resize(x, y, width, height);
    mMover.SetCurrentPosition(XeVector2d(static_cast<float>(x), static_cast<float>(y)));
}
