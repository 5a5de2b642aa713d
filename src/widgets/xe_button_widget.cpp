/*
 * Implements the push button. Each mouse handler forwards its event to the listener, if there is
 * one, and invalidates where the look can change. Update steps the hover fade by mFadeInSpeed or
 * mFadeOutSpeed once per tick. Draw picks an image look, blends the hover look over the normal one
 * by mHoverAlpha, or draws a bevel from the colour table, and then draws the label at LabelOrigin.
 */
#include "widgets/xe_button_widget.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_sys_font.h"
#include "widgets/xe_widget_manager.h"

namespace FrameworkX
{

namespace
{

// The rows follow the ButtonColor indices 0 to 5.
const int kButtonColors[][3] = {
    {0, 0, 0},       // label
    {0, 0, 0},       // label while hovered or pressed
    {0, 0, 0},       // dark bevel edge
    {255, 255, 255}, // light bevel edge
    {132, 132, 132}, // inner shadow
    {212, 212, 212}, // face
};

// Ten steps of 0.1 add up to a little less than 1: a fade ends where it is
// this close to its end.
constexpr double kAlphaSnap = 1e-9;

} // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mListener(listener)
{
    mTranslucent = true;
    SetColorsRGB(kButtonColors, 6);
}

ButtonWidget::~ButtonWidget()
{
    // Only the font is owned; the look images are left alone.
    delete mFont;
}

Font* ButtonWidget::MakeDefaultFont()
{
    // The caller owns the new font; Draw stores it in mFont, so the destructor frees it.
    return new SysFont(nullptr, "Arial Unicode MS", 10, ANSI_CHARSET);
}

void ButtonWidget::Update()
{
    Widget::Update();
    // Sent on every update for as long as the press stays over the button.
    if (mIsDown && mIsOver && mListener)
        mListener->ButtonHeld(mId);
    // The fade-out runs only with the mouse neither over nor pressed. The early return keeps a
    // fade-in from running in the same tick.
    if (!mIsDown && !mIsOver && mHoverAlpha > 0)
    {
        if (mFadeOutSpeed > 0)
        {
            mHoverAlpha -= mFadeOutSpeed;
            if (mHoverAlpha < kAlphaSnap)
                mHoverAlpha = 0;
        }
        else
            mHoverAlpha = 0;
        Invalidate();
        return;
    }
    // Example: with speed 0.1, ten updates reach just under 1, and kAlphaSnap turns that into
    // exactly 1.
    if (mIsOver && mFadeInSpeed > 0 && mHoverAlpha < 1)
    {
        mHoverAlpha += mFadeInSpeed;
        if (mHoverAlpha > 1 - kAlphaSnap)
            mHoverAlpha = 1;
        Invalidate();
    }
}

bool ButtonWidget::HoverChangesLook()
{
    if (mIsDown || HasLook(mOverCel, mOverImage))
        return true;
    return GetColorAt(COLOR_LABEL) != GetColorAt(COLOR_LABEL_HILITE);
}

void ButtonWidget::MouseEnter()
{
    // Without a fade-in, leftover alpha from a fade-out is dropped, so Draw shows the full hover
    // look at once.
    if (mFadeInSpeed == 0 && mHoverAlpha > 0)
        mHoverAlpha = 0;
    if (HoverChangesLook())
        Invalidate();
    if (mListener)
        mListener->ButtonHoverStart(mId);
}

void ButtonWidget::MouseLeave()
{
    if (mFadeOutSpeed == 0)
    {
        if (mHoverAlpha > 0)
            mHoverAlpha = 0;
    }
    else if (mHoverAlpha == 0)
    {
        // Fade out from full even when the look never faded in.
        mHoverAlpha = 1;
    }
    if (HoverChangesLook())
        Invalidate();
    if (mListener)
        mListener->ButtonHoverEnd(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    if (mListener)
        mListener->ButtonHoverMove(mId, x, y);
}

void ButtonWidget::MouseButtonDown(int, int, int, int clickCount)
{
    if (mListener)
        mListener->ButtonPressedWithCount(mId, clickCount);
    Invalidate();
}

void ButtonWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

void ButtonWidget::MouseButtonUp(int, int, int, int)
{
    // A click counts only when the button is released over itself and the manager has focus.
    if (mIsOver && mManager && mManager->mHasFocus && mListener)
        mListener->ButtonClicked(mId);
    Invalidate();
}

void ButtonWidget::MouseUp(int x, int y, int clickCount)
{
    Widget::MouseUp(x, y, clickCount);
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    if (HasLook(mDisabledCel, mDisabledImage))
        Invalidate();
}

void ButtonWidget::DrawLookImage(Graphics* g, Image* image, const Rect& cel, int x, int y)
{
    // With a cel, the image argument is ignored and nothing is drawn if mNormalImage is unset.
    if (cel.mWidth != 0)
    {
        if (mNormalImage)
            g->DrawImage(mNormalImage, x, y, cel);
    }
    else if (image)
        g->DrawImage(image, x, y);
}

void ButtonWidget::SetFont(Font* font)
{
    delete mFont;
    // Passing nullptr clears the font; Draw makes a default one again if the label is not empty.
    mFont = font ? font->Clone() : nullptr;
    Invalidate();
}

bool ButtonWidget::IsPressedLook()
{
    // Unlike Draw, this ignores mInverted.
    return mIsDown && mIsOver && !mDisabled;
}

void ButtonWidget::LabelOrigin(int& x, int& y) const
{
    x = 0;
    y = 0;
    if (!mFont)
        return;
    const int width = mFont->StringWidth(mLabel);
    if (mLabelJustify == 0)
        x = (mWidth - width) / 2;
    else if (mLabelJustify == 1)
        x = mWidth - width;
    const int ascent = mFont->GetAscent();
    // Example: ascent 12 and height 24 give (12 + 24 - 2 - 1) / 2 = 16, the baseline.
    y = (ascent + mHeight - ascent / 6 - 1) / 2;
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mNoDraw)
        return;
    if (!mFont && !mLabel.empty())
        mFont = MakeDefaultFont();

    // The inequality acts as an exclusive or: mInverted flips the result.
    const bool pressed = (mIsDown && mIsOver && !mDisabled) != mInverted;

    int labelX = 0;
    int labelY = 0;
    LabelOrigin(labelX, labelY);
    if (mFont)
        g->SetFont(mFont);

    const bool hasNormal = HasLook(mNormalCel, mNormalImage);
    const bool hasOver = HasLook(mOverCel, mOverImage);
    const bool hasDown = HasLook(mDownCel, mDownImage);
    const bool hasDisabled = HasLook(mDisabledCel, mDisabledImage);

    // The image path needs the normal or the down image; cels alone do not select it.
    if (mNormalImage || mDownImage)
    {
        if (pressed)
        {
            // Without a down look, the over or normal look is drawn one pixel lower and to the
            // right, so it still looks pushed in.
            if (hasDown)
                DrawLookImage(g, mDownImage, mDownCel, 0, 0);
            else if (hasOver)
                DrawLookImage(g, mOverImage, mOverCel, 1, 1);
            else
                DrawLookImage(g, mNormalImage, mNormalCel, 1, 1);
            g->SetColor(GetColorAt(COLOR_LABEL_HILITE));
            ++labelX;
            ++labelY;
        }
        else
        {
            if (mDisabled && hasDisabled)
                DrawLookImage(g, mDisabledImage, mDisabledCel, 0, 0);
            else if (mHoverAlpha > 0 && hasOver)
            {
                // The normal look shows underneath only while the fade is partial; the over look
                // is tinted white with mHoverAlpha as its alpha.
                if (hasNormal && mHoverAlpha < 1)
                    DrawLookImage(g, mNormalImage, mNormalCel, 0, 0);
                g->SetColorizeImages(true);
                g->SetColor(Color(255, 255, 255, static_cast<int>(mHoverAlpha * 255)));
                DrawLookImage(g, mOverImage, mOverCel, 0, 0);
                g->SetColorizeImages(false);
            }
            else if ((mIsOver || mIsDown) && hasOver)
                DrawLookImage(g, mOverImage, mOverCel, 0, 0);
            else if (hasNormal)
                DrawLookImage(g, mNormalImage, mNormalCel, 0, 0);
            g->SetColor(GetColorAt(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
        }
    }
    else
    {
        if (!mNoFrame)
        {
            g->SetColor(GetColorAt(COLOR_BKG));
            g->FillRect(0, 0, mWidth, mHeight);
        }
        // Pressed, the light and dark edges swap and the shadow moves inside
        // the top-left corner.
        if (!mNoFrame)
        {
            // Top and left edges, one pixel short of the bottom-right corner.
            g->SetColor(GetColorAt(pressed ? COLOR_DARK_OUTLINE : COLOR_LIGHT_OUTLINE));
            g->FillRect(0, 0, mWidth - 1, 1);
            g->FillRect(0, 0, 1, mHeight - 1);
            g->SetColor(GetColorAt(pressed ? COLOR_LIGHT_OUTLINE : COLOR_DARK_OUTLINE));
            g->FillRect(0, mHeight - 1, mWidth, 1);
            g->FillRect(mWidth - 1, 0, 1, mHeight);
            g->SetColor(GetColorAt(COLOR_MEDIUM_OUTLINE));
            // The pressed shadow runs along the inner top and left; the unpressed one along the
            // inner bottom and right.
            if (pressed)
            {
                g->FillRect(1, 1, mWidth - 3, 1);
                g->FillRect(1, 1, 1, mHeight - 3);
            }
            else
            {
                g->FillRect(1, mHeight - 2, mWidth - 2, 1);
                g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
            }
        }
        g->SetColor(GetColorAt(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
        if (pressed)
        {
            ++labelX;
            ++labelY;
        }
    }

    // There is no font only when the label is empty and none was set.
    if (mFont)
        g->DrawString(mLabel, labelX, labelY);
}

} // namespace FrameworkX
