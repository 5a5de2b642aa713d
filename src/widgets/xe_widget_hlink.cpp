/*
 * Adds an alpha fade and a position animator to the toolkit hyperlink, and draws the label itself.
 * Update steps the fade and the mover by one unit each, and redraws the whole widget whenever the
 * shown alpha changes. Draw places the label by its justification, centres it vertically on the
 * font ascent, and draws the underline rows in the same faded colour.
 */
#include "widgets/xe_widget_hlink.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <stdexcept>
#include <string>

using namespace FrameworkX;

namespace
{

// Compiled-in check, thrown so that a script's bad request is a script error.
void Check(bool ok, const char* expr)
{
    if (!ok)
        throw std::runtime_error(std::string("Assertion failed in xe_widget_hlink: ") + expr);
}

} // namespace

XeWidgetHyperlink::XeWidgetHyperlink(int id, ButtonListener* listener)
    : HyperlinkWidget(listener, id)
{
    mHandCursor = true;
}

void XeWidgetHyperlink::StartAlphaFade(int fromAlpha, int toAlpha, int time)
{
    mAlpha.SetupChange(fromAlpha / 255.0f, toAlpha / 255.0f, time, XE_ANCM_LINEAR);
}

void XeWidgetHyperlink::Update()
{
    mAlpha.Change(1);
    mAlpha.Update(1);
    XeFollowMover(*this, mMover);
    // Only dirty widgets are redrawn: a fade must ask for it.
    const int alpha = XeFadeAlpha(mAlpha);
    if (alpha != mShownAlpha)
    {
        mShownAlpha = alpha;
        InvalidateFully();
    }
    HyperlinkWidget::Update();
}

void XeWidgetHyperlink::Draw(Graphics* g)
{
    if (!mFont)
        mFont = MakeDefaultFont();
    Check(mFont != nullptr, "mFont");
    const int width = mFont->StringWidth(mLabel);
    int x = 0;
    // Justify 0 centres the label, 1 right-aligns it, and any other value leaves it at the left
    // edge. For a 100-wide link with a 60-wide label, the label starts at 20 when centred and at
    // 40 when right-aligned.
    if (mLabelJustify == 0)
        x = (mWidth - width) / 2;
    else if (mLabelJustify == 1)
        x = mWidth - width;
    // Baseline: with an ascent of 12 and a height of 30, y = (12 + 30) / 2 - 1 = 20.
    const int y = (mFont->GetAscent() + mHeight) / 2 - 1;
    Color color = mIsOver ? mOverColor : mColor;
    color.mAlpha = std::max(0, XeFadeAlpha(mAlpha));
    g->SetFont(mFont);
    g->SetColor(color);
    g->DrawString(mLabel, x, y);
    // Rows stack downward from mUnderlineOffset below the baseline, each one pixel high and as
    // wide as the label.
    const int lines = mUnderlineSize >= 1 ? mUnderlineSize : mIsOver ? 1 : 0;
    for (int i = 0; i < lines; ++i)
        g->FillRect(x, y + mUnderlineOffset + i, width, 1);
}

void XeWidgetHyperlink::Move(int x, int y)
{
    HyperlinkWidget::Move(x, y);
    mMover.SetCurrentPosition(XeVector2d(static_cast<float>(x), static_cast<float>(y)));
}

void XeWidgetHyperlink::Resize(int x, int y, int width, int height)
{
    HyperlinkWidget::Resize(x, y, width, height);
    mMover.SetCurrentPosition(XeVector2d(static_cast<float>(x), static_cast<float>(y)));
}
