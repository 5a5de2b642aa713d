/*
 * Implements the engine button's fade, its mover-following and its drawing on top of ButtonWidget.
 * Update advances the alpha fade and the mover by one step each call and invalidates only when the
 * truncated drawing alpha changes. Draw picks the image look when a normal or down image exists,
 * else the plain framed look, and draws nothing at alpha zero. Image looks are cels of
 * mNormalImage drawn by DrawLookImage, one to one when a cel matches the button's size and as a
 * nine-slice otherwise.
 */
#include "widgets/xe_widget_button.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"

#include <stdexcept>
#include <string>

using namespace FrameworkX;

namespace
{

// Compiled-in check, thrown so that a script's bad request is a script error.
void Check(bool ok, const char* expr)
{
    if (!ok)
        throw std::runtime_error(std::string("Assertion failed in xe_widget_button: ") + expr);
}

Color WithAlpha(Color color, int alpha)
{
    color.mAlpha = alpha;
    return color;
}

} // namespace

int XeFadeAlpha(const XeAutoNumChgr& fade)
{
    // Truncates toward zero: a value of 0.5 gives 127.5 and then 127. Only the top is clamped;
    // Draw treats any result of zero or less as invisible.
    const int alpha = static_cast<int>(fade.GetVal() * 255);
    return alpha > 255 ? 255 : alpha;
}

void XeFollowMover(Widget& widget, XeAutoMover& mover)
{
    mover.Move(1);
    if (mover.IsMoving())
    {
        const XeVector2d p = mover.GetPos();
        // Adding 0.5 before truncation rounds a non-negative position to the nearest pixel, 10.6
        // to 11; the size is kept as it is.
        widget.Widget::Resize(static_cast<int>(p.x + 0.5f), static_cast<int>(p.y + 0.5f),
                              widget.mWidth, widget.mHeight);
    }
    mover.Update(1);
}

XeWidgetButton::XeWidgetButton(Image* image, int id, ButtonListener* listener)
    : ButtonWidget(id, listener)
{
    Check(image != nullptr, "pBtnImg");
    mNormalImage = image;
    const int celWidth = image->GetCelWidth();
    const int celHeight = image->GetCelHeight();
    // An image smaller than its grid has empty cels: it counts as one look.
    const int cels = celWidth > 0 && celHeight > 0
                         ? (image->GetWidth() / celWidth) * (image->GetHeight() / celHeight)
                         : 1;
    // With fewer than two cels no cel rect is set here, so every look keeps its default rect.
    if (cels >= 2)
    {
        mNormalCel = image->GetCelRect(0);
        mOverCel = image->GetCelRect(1);
    }
    if (cels >= 3)
        mDownCel = image->GetCelRect(2);
    if (cels >= 4)
        mDisabledCel = image->GetCelRect(3);
}

XeWidgetButton::XeWidgetButton(ButtonListener* listener, int id) : ButtonWidget(id, listener) {}

XeWidgetButton::~XeWidgetButton() = default;

void XeWidgetButton::SetImageCels(Image* image, int normalCel, int overCel, int disabledCel)
{
    Check(image != nullptr, "pBtnImg");
    mNormalImage = image;
    mNormalCel = image->GetCelRect(normalCel);
    mOverCel = image->GetCelRect(overCel);
    mDisabledCel = image->GetCelRect(disabledCel);
    // Whatever indices are passed, the pressed look is always cel 2 of the image.
    mDownCel = image->GetCelRect(2);
}

void XeWidgetButton::StartAlphaFade(int fromAlpha, int toAlpha, int time)
{
    // Alphas of 0..255 become 0..1 for the fade; time is the number of updates, each of which
    // advances it by one step.
    mAlpha.SetupChange(fromAlpha / 255.0f, toAlpha / 255.0f, time, XE_ANCM_LINEAR);
}

void XeWidgetButton::Update()
{
    mAlpha.Change(1);
    mAlpha.Update(1);
    ButtonWidget::Update();
    XeFollowMover(*this, mMover);
    // Only dirty widgets are redrawn: a fade must ask for it.
    const int alpha = XeFadeAlpha(mAlpha);
    if (alpha != mShownAlpha)
    {
        mShownAlpha = alpha;
        Invalidate();
    }
}

void XeWidgetButton::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // Puts the mover at the new position, so a running glide starts over from here; XeFollowMover
    // goes through Widget::Resize to avoid this.
    mMover.SetCurrentPosition(XeVector2d(static_cast<float>(x), static_cast<float>(y)));
}

void XeWidgetButton::MouseEnter()
{
    if (mHandCursor)
        SetHandCursor(true);
}

void XeWidgetButton::Draw(Graphics* g)
{
    if (mNoDraw)
        return;
    GraphicsStateScope state(g);
    // The default font is made once, the first time a label needs one, and kept in mFont for later
    // draws.
    if (!mFont && !mLabel.empty())
        mFont = MakeDefaultFont();

    // Pressed means held, under the mouse and enabled; mInverted flips it, so an inverted button
    // that nobody holds shows the pressed look.
    const bool pressed = (mIsDown && mIsOver && !mDisabled) != mInverted;

    int x = 0;
    int y = 0;
    LabelOrigin(x, y);

    const int alpha = XeFadeAlpha(mAlpha);
    // Returning here is safe for state: the scope above restores the graphics state on every exit.
    if (alpha <= 0)
        return;
    g->SetFont(mFont);
    if (mNormalImage || mDownImage)
    {
        // Colorizing with white at the fade alpha leaves the image colours unchanged and scales
        // only their opacity.
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, alpha));
        DrawImageLook(g, x, y, alpha, pressed);
    }
    else
        DrawPlainLook(g, x, y, alpha, pressed);
}

void XeWidgetButton::DrawImageLook(Graphics* g, int x, int y, int alpha, bool pressed)
{
    const bool hasNormal = HasLook(mNormalCel, mNormalImage);
    const bool hasOver = HasLook(mOverCel, mOverImage);
    const bool hasDown = HasLook(mDownCel, mDownImage);
    const bool hasDisabled = HasLook(mDisabledCel, mDisabledImage);

    Color label;
    if (pressed)
    {
        // Without a pressed cel, the hover or normal look is drawn one pixel down and right to
        // suggest a press; the label shifts by the same pixel below.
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
        if (mDisabled && hasDisabled)
            DrawLookImage(g, mDisabledImage, mDisabledCel, 0, 0);
        else if (mHoverAlpha > 0 && hasOver)
        {
            // Cross-fade: the normal look shows underneath only while the hover is partly faded
            // in. Example: alpha 255 and mHoverAlpha 0.5 draw the hover look at alpha 127 over the
            // normal one.
            if (hasNormal && mHoverAlpha < 1)
                DrawLookImage(g, mNormalImage, mNormalCel, 0, 0);
            // Its own scope puts back the colour, so the label below uses the full fade alpha
            // again.
            GraphicsStateScope hover(g);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(alpha * mHoverAlpha)));
            DrawLookImage(g, mOverImage, mOverCel, 0, 0);
        }
        else if ((mIsOver || mIsDown) && hasOver)
            DrawLookImage(g, mOverImage, mOverCel, 0, 0);
        else if (hasNormal)
            DrawLookImage(g, mNormalImage, mNormalCel, 0, 0);
        // The label turns to the highlight colour whenever the mouse is over, even when the button
        // is disabled.
        label = GetColorAt(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL);
    }
    g->SetColor(WithAlpha(label, alpha));
    g->DrawString(mLabel, x, y);
}

void XeWidgetButton::DrawPlainLook(Graphics* g, int x, int y, int alpha, bool pressed)
{
    // Every plain-look colour comes from the colour table with its alpha replaced by the fade's.
    auto color = [&](int index) { g->SetColor(WithAlpha(GetColorAt(index), alpha)); };
    const int w = mWidth;
    const int h = mHeight;
    // With mNoFrame, neither background nor edges are drawn; the label still is.
    if (!mNoFrame)
    {
        color(COLOR_BKG);
        g->FillRect(0, 0, w, h);
        // Pressed, the light and dark edges swap and the shadow moves inside
        // the top-left corner.
        color(pressed ? COLOR_DARK_OUTLINE : COLOR_LIGHT_OUTLINE);
        // The top and left edges stop one pixel short, so the corners belong to the bottom and
        // right edges drawn next.
        g->FillRect(0, 0, w - 1, 1);
        g->FillRect(0, 0, 1, h - 1);
        color(pressed ? COLOR_LIGHT_OUTLINE : COLOR_DARK_OUTLINE);
        g->FillRect(0, h - 1, w, 1);
        g->FillRect(w - 1, 0, 1, h);
        color(COLOR_MEDIUM_OUTLINE);
        // The medium line sits inside the top-left edges when pressed and inside the bottom-right
        // edges otherwise.
        if (pressed)
        {
            g->FillRect(1, 1, w - 3, 1);
            g->FillRect(1, 1, 1, h - 3);
        }
        else
        {
            g->FillRect(1, h - 2, w - 2, 1);
            g->FillRect(w - 2, 1, 1, h - 2);
        }
    }
    if (pressed)
    {
        ++x;
        ++y;
    }
    color(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL);
    g->DrawString(mLabel, x, y);
}

void XeWidgetButton::DrawLookImage(Graphics* g, Image* image, const Rect& cel, int x, int y)
{
    Image* source = image;
    Rect src;
    // A cel with a non-zero width always comes from mNormalImage, whatever image is passed;
    // without a cel, the passed image is drawn whole.
    if (cel.mWidth != 0)
    {
        source = mNormalImage;
        src = cel;
    }
    else if (image)
        src = Rect(0, 0, image->GetWidth(), image->GetHeight());
    if (!source)
        return;
    // At exactly the button's size the source is drawn one to one at (x, y); any other size is
    // stretched as a nine-slice to the button's full size at (x, y).
    if (src.mWidth == mWidth && src.mHeight == mHeight)
        g->DrawImage(source, x, y, src);
    else
        g->DrawNineSlice(Rect(x, y, mWidth, mHeight), src, source);
}
