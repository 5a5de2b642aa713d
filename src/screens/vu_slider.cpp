/*
 * Draws the track's cel 0 centred in the widget, then cel 1 at the same place cut short to the
 * value's share. The thumb goes last, placed along the slider's axis at the value's share of the
 * room it leaves free and centred across it.
 */
#include "screens/vu_slider.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"

VuSlider::VuSlider(FrameworkX::Image* track, FrameworkX::Image* thumb, int id,
                   FrameworkX::SliderListener* listener)
    : Slider(track, thumb, id, listener)
{
}

void VuSlider::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    if (mTrackImage == nullptr || mThumbImage == nullptr ||
        (mTrackImage->mRows <= 1 && mTrackImage->mCols <= 1))
    {
        Slider::Draw(g);
        return;
    }

    const int celW = mTrackImage->GetCelWidth();
    const int celH = mTrackImage->GetCelHeight();
    // Centring: a 200-wide widget with a 180-wide cel gives tx 10.
    const int tx = (mWidth - celW) / 2;
    const int ty = (mHeight - celH) / 2;
    g->DrawImage(mTrackImage, tx, ty, mTrackImage->GetCelRect(0));

    FrameworkX::Rect filled = mTrackImage->GetCelRect(1);
    const int thumbW = mThumbImage->GetWidth();
    const int thumbH = mThumbImage->GetHeight();
    int thumbX, thumbY;
    if (mHorizontal)
    {
        // The fill keeps cel 1 from its left edge: value 0.5 over a 180-wide cel keeps 90 pixels,
        // and a 20-wide thumb in a 200-wide widget lands at x 90.
        filled.mWidth = int(celW * mValue);
        thumbX = int((mWidth - thumbW) * mValue);
        thumbY = (mHeight - thumbH) / 2;
    }
    else
    {
        filled.mHeight = int(celH * mValue);
        thumbX = (mWidth - thumbW) / 2;
        thumbY = int((mHeight - thumbH) * mValue);
    }
    // A value of 0 leaves an empty rectangle, and that draw is skipped.
    if (filled.mWidth > 0 && filled.mHeight > 0)
        g->DrawImage(mTrackImage, tx, ty, filled);
    g->DrawImage(mThumbImage, thumbX, thumbY);
}
