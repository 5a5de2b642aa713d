/*
 * Each update runs the children first, then advances the fade and the slide one step; while the
 * slide is under way the widget takes the mover's position. Drawing takes its opacity from the
 * fade alone, with the colour's own alpha ignored.
 */
#include "screens/vu_text_widget.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "scripting/xe_script_app.h"

VuTextWidget::VuTextWidget(const FrameworkX::Color& color, float x, float y,
                           const std::string& fontId, const std::string& text)
    : mColor(color), mMover(XeVector2d(x, y)), mFont(XeGetFont(fontId)), mText(text)
{
}

void VuTextWidget::Update()
{
    FrameworkX::WidgetContainer::Update();
    mAlphaChgr.Change(1);
    mAlphaChgr.Update(1);
    mMover.Move(1);
    // Only while the slide runs does the widget follow the mover, at the nearest pixel: a position
    // of 12.6 becomes 13.
    if (mMover.IsMoving())
    {
        const XeVector2d pos = mMover.GetPos();
        // The plain widget move: ours would set the mover to the rounded
        // place and lose the fraction it is carrying.
        Widget::Resize(int(pos.x + 0.5f), int(pos.y + 0.5f), mWidth, mHeight);
    }
    mMover.Update(1);
}

void VuTextWidget::Draw(FrameworkX::Graphics* g)
{
    if (mFont == nullptr)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    int alpha = int(mAlphaChgr.GetVal());
    // The fade's value can fall outside 0..255, so it is clamped: 270 draws at 255.
    alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    g->SetColor(FrameworkX::Color(mColor.mRed, mColor.mGreen, mColor.mBlue, alpha));
    g->SetFont(mFont);
    // The text wraps at the widget's width, and its first line is drawn at the font's ascent so
    // that its top meets the widget's top.
    g->DrawStringWordWrapped(mText, 0, mFont->GetAscent(), mWidth, -1, -1, nullptr);
}

void VuTextWidget::Resize(int x, int y, int width, int height)
{
    mMover.SetCurrentPosition(XeVector2d(float(x), float(y)));
    Widget::Resize(x, y, width, height);
}

void VuTextWidget::Move(int x, int y)
{
    mMover.SetCurrentPosition(XeVector2d(float(x), float(y)));
    Widget::Resize(x, y, mWidth, mHeight);
}
