/*
 * A button drawn as centred text in its normal or hover colour over filled underline rows;
 * entering and leaving repaint it so the colour change shows.
 */
#include "widgets/xe_hyperlink.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"

namespace FrameworkX
{

HyperlinkWidget::HyperlinkWidget(ButtonListener* listener, int id) : ButtonWidget(id, listener)
{
    mHandCursor = true;
}

void HyperlinkWidget::Draw(Graphics* g)
{
    if (!mFont)
        mFont = MakeDefaultFont();
    const int width = mFont->StringWidth(mLabel);
    const int x = (mWidth - width) / 2;
    // Centres the ascent in the widget's height: ascent 12 and height 20 give a baseline at 15.
    const int y = (mFont->GetAscent() + mHeight) / 2 - 1;
    g->SetFont(mFont);
    g->SetColor(mIsOver ? mOverColor : mColor);
    g->DrawString(mLabel, x, y);
    // Each pass fills one pixel row the width of the label, starting mUnderlineOffset below the
    // baseline.
    for (int i = 0; i < mUnderlineSize; ++i)
        g->FillRect(x, y + mUnderlineOffset + i, width, 1);
}

void HyperlinkWidget::MouseEnter()
{
    ButtonWidget::MouseEnter();
    InvalidateFully();
}

void HyperlinkWidget::MouseLeave()
{
    ButtonWidget::MouseLeave();
    InvalidateFully();
}

} // namespace FrameworkX
