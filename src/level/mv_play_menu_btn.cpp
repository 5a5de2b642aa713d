// The menu button's polygon rules: the base button's mouse handling runs only
// while the mouse is inside the polygon, so the base's hover, press and click
// (which go by the rectangle) never see the transparent corners.

#include "level/mv_play_menu_btn.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_polygon2d.h"

using namespace FrameworkX;

MvPlayMenuBtn::MvPlayMenuBtn(Image* picture, ButtonListener* listener)
    : XeWidgetButton(picture, 0, listener)
{
}

MvPlayMenuBtn::~MvPlayMenuBtn() = default;

bool MvPlayMenuBtn::InPoly(int x, int y) const
{
    // Converts the integer mouse position to a float vector and tests it against mPoly.
    return PointInPolygon(XeVector2d(static_cast<float>(x), static_cast<float>(y)), mPoly);
}

void MvPlayMenuBtn::MouseEnter()
{
    XeWidgetButton::MouseEnter();
    // Repaints on entry. mMouseInside is not set here; the next MouseMove decides whether the
    // pointer is inside the polygon.
    Invalidate();
}

void MvPlayMenuBtn::MouseLeave()
{
    XeWidgetButton::MouseLeave();
    // Clears both flags after the base's own leave handling, so ShowsDown is false and the next
    // entry starts unpressed.
    Invalidate();
    mMouseInside = false;
    mPressed = false;
}

void MvPlayMenuBtn::MouseMove(int x, int y)
{
    const bool inside = InPoly(x, y);
    // The looks follow the polygon, not the rectangle the tree goes by.
    if (inside != mMouseInside)
        Invalidate();
    mMouseInside = inside;
    // Only moves inside the polygon reach the base, so its hover state never starts in a
    // transparent corner.
    if (inside)
        XeWidgetButton::MouseMove(x, y);
}

void MvPlayMenuBtn::MouseDrag(int x, int y)
{
    // Tracks the polygon only and never forwards, so the down look drops while a held press is
    // dragged out.
    const bool inside = InPoly(x, y);
    if (inside != mMouseInside)
        Invalidate();
    mMouseInside = inside;
}

void MvPlayMenuBtn::MouseButtonDown(int x, int y, int button, int clickCount)
{
    // A press outside the polygon is dropped whole: mPressed stays false and the base never sees
    // it.
    if (!mMouseInside)
        return;
    mPressed = true;
    XeWidgetButton::MouseButtonDown(x, y, button, clickCount);
}

void MvPlayMenuBtn::MouseDown(int x, int y, int clickCount)
{
    if (!mMouseInside)
        return;
    mPressed = true;
    XeWidgetButton::MouseDown(x, y, clickCount);
}

void MvPlayMenuBtn::MouseButtonUp(int x, int y, int button, int clickCount)
{
    // A release outside the polygon never reaches the base, so no click fires.
    if (!mMouseInside)
        return;
    mPressed = false;
    XeWidgetButton::MouseButtonUp(x, y, button, clickCount);
}

void MvPlayMenuBtn::MouseUp(int x, int y, int clickCount)
{
    if (!mMouseInside)
        return;
    mPressed = false;
    XeWidgetButton::MouseUp(x, y, clickCount);
}

void MvPlayMenuBtn::MouseReleased(int x, int y)
{
    // The base always gets the release, so its held state ends even outside the polygon.
    if (mMouseInside)
        mPressed = false;
    XeWidgetButton::MouseReleased(x, y);
}

void MvPlayMenuBtn::Draw(Graphics* g)
{
    if (mNoDraw || !mVisible)
        return;
    GraphicsStateScope state(g);
    // A font is made only when there is a label to draw.
    if (!mFont && !mLabel.empty())
        mFont = MakeDefaultFont();
    const int alpha = XeFadeAlpha(mAlpha);
    if (alpha <= 0)
        return;

    const bool down = ShowsDown();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, alpha));
    // With no down image, a pressed button shows the over image shifted one pixel right and down.
    // Hover or a press held outside also shows the over image.
    if (down && HasLook(mDownCel, mDownImage))
        DrawLookImage(g, mDownImage, mDownCel, 0, 0);
    else if (down && HasLook(mOverCel, mOverImage))
        DrawLookImage(g, mOverImage, mOverCel, 1, 1);
    else if ((mMouseInside || mPressed) && HasLook(mOverCel, mOverImage))
        DrawLookImage(g, mOverImage, mOverCel, 0, 0);
    else if (HasLook(mNormalCel, mNormalImage))
        DrawLookImage(g, mNormalImage, mNormalCel, 0, 0);

    if (!mFont)
        return;
    const int height = mFont->GetHeight();
    int x = static_cast<int>(mLabelX - mFont->StringWidth(mLabel) / 2);
    // Example: a font height of 24 gives (24 - 4 - 1) / 2 = 9 in integer arithmetic, plus mLabelY.
    int y = static_cast<int>((height - height / 6 - 1) / 2 + mLabelY);
    if (down)
    {
        // The label shifts by the same one pixel as the down look.
        ++x;
        ++y;
    }
    // The label's highlight follows the polygon, not the rectangle.
    Color label = GetColorAt(mMouseInside ? COLOR_LABEL_HILITE : COLOR_LABEL);
    label.mAlpha = alpha;
    g->SetFont(mFont);
    g->SetColor(label);
    g->DrawString(mLabel, x, y);
}
