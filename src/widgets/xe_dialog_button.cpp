/*
 * Paints a dialog button from its component image. With cels set, it picks the disabled, pressed,
 * hover or normal cel and nine-slices it across the bounds, fading the hover cel in by
 * mHoverAlpha; without cels it nine-slices the whole image. The label is centred on top, and while
 * pressed the content is shifted by the press offset.
 */
#include "widgets/xe_dialog_button.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_sys_font.h"

namespace FrameworkX
{

namespace
{

const int kDialogButtonColors[][3] = {
    {255, 255, 255}, // label
    {255, 255, 255}, // label while hovered
    {0, 0, 0},       // dark edge
    {255, 255, 255}, // light edge
    {132, 132, 132}, // shadow
    {212, 212, 212}, // face
};

} // namespace

DialogButton::DialogButton(Image* componentImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage)
{
    mHandCursor = true;
    SetColorsRGB(kDialogButtonColors, 6);
}

void DialogButton::Draw(Graphics* g)
{
    if (mNoDraw)
        return;
    if (!mComponentImage)
    {
        ButtonWidget::Draw(g);
        return;
    }
    // The font is made lazily and only when there is a label to draw, so a button without a label
    // never creates one.
    if (!mFont && !mLabel.empty())
        mFont = new SysFont(nullptr, "Arial Unicode MS", 12, DEFAULT_CHARSET);

    const bool pressed = IsPressedLook();
    const Rect area(0, 0, mWidth, mHeight);
    if (mNormalCel.mWidth != 0)
    {
        if (mDisabled && mDisabledCel.mWidth != 0 && mDisabledCel.mHeight != 0)
            g->DrawNineSlice(area, mDisabledCel, mComponentImage);
        else if (pressed)
            g->DrawNineSlice(area, mDownCel, mComponentImage);
        else if (mHoverAlpha > 0)
        {
            // While the hover fade is partial, the normal cel stays underneath. The over cel is
            // drawn tinted with alpha mHoverAlpha * 255, and the colorize flag and colour are then
            // put back.
            if (mHoverAlpha < 1)
                g->DrawNineSlice(area, mNormalCel, mComponentImage);
            const bool wasColorizing = g->GetColorizeImages();
            const Color oldColor = g->GetColor();
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(mHoverAlpha * 255)));
            g->DrawNineSlice(area, mOverCel, mComponentImage);
            g->SetColorizeImages(wasColorizing);
            g->SetColor(oldColor);
        }
        else if (mIsOver)
            g->DrawNineSlice(area, mOverCel, mComponentImage);
        else
            g->DrawNineSlice(area, mNormalCel, mComponentImage);
        // Shifting after the frame is drawn moves only the label; in the cel-less branch below,
        // the whole image shifts too.
        if (pressed)
            g->Translate(mPressOffsetX, mPressOffsetY);
    }
    else
    {
        if (pressed)
            g->Translate(mPressOffsetX, mPressOffsetY);
        g->DrawNineSlice(area, mComponentImage);
    }

    if (mFont)
    {
        const int ascent = mFont->GetAscent();
        const int x = (mWidth - mFont->StringWidth(mLabel)) / 2 + mTextOffsetX;
        // Example: ascent 12, height 30 and no padding put the baseline at (12 + 30 - 2 - 0 - 1) /
        // 2 = 19.
        const int y =
            (ascent + mHeight - ascent / 6 - mFont->GetAscentPadding() - 1) / 2 + mTextOffsetY;
        g->SetFont(mFont);
        g->SetColor(GetColorAt(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
        g->DrawString(mLabel, x, y);
    }
    // Undoes the press shift so the caller's translation is left as it was.
    if (pressed)
        g->Translate(-mPressOffsetX, -mPressOffsetY);
}

} // namespace FrameworkX
