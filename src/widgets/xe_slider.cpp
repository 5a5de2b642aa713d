/*
 * Shows a value from 0 to 1 as a thumb image placed along a track image, horizontally or
 * vertically. The track image is cut into three equal cels, two ends and a middle tiled between
 * them. Pressing on the thumb starts a drag that reports each changed value; pressing elsewhere
 * jumps the value there, and the release reports it. The cursor switches between pointer and
 * dragging as the mouse goes over the thumb.
 */
#include "widgets/xe_slider.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_manager.h"

namespace FrameworkX
{

Slider::Slider(Image* track, Image* thumb, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(track), mThumbImage(thumb)
{
}

// Clamps and redraws but reports nothing to the listener.
void Slider::SetValue(double value)
{
    if (value < 0)
        value = 0;
    else if (value > 1)
        value = 1;
    mValue = value;
    InvalidateFully();
}

int Slider::ThumbWidth() const
{
    return mThumbImage ? mThumbImage->GetWidth() : 0;
}

int Slider::ThumbHeight() const
{
    return mThumbImage ? mThumbImage->GetHeight() : 0;
}

// The thumb travels the width less its own; for width 200, thumb 20 and value 0.5 it sits at 90.
// Across the track it is centred.
int Slider::GetThumbX() const
{
    if (mHorizontal)
        return static_cast<int>((mWidth - ThumbWidth()) * mValue);
    return (mWidth - ThumbWidth()) / 2;
}

int Slider::GetThumbY() const
{
    if (mHorizontal)
        return (mHeight - ThumbHeight()) / 2;
    return static_cast<int>((mHeight - ThumbHeight()) * mValue);
}

bool Slider::OnThumb(int x, int y) const
{
    if (mHorizontal)
        return x >= GetThumbX() && x < GetThumbX() + ThumbWidth();
    return y >= GetThumbY() && y < GetThumbY() + ThumbHeight();
}

// The manager's app when the slider is attached to one, otherwise the global host.
void Slider::SetCursor(int cursor)
{
    (mManager ? mManager->App() : GetWidgetAppHost())->ChangeCursor(cursor);
}

void Slider::Draw(Graphics* g)
{
    if (mTrackImage)
    {
        if (mHorizontal)
        {
            const int cw = mTrackImage->GetWidth() / 3;
            const int ch = mTrackImage->GetHeight();
            const int y = (mHeight - ch) / 2;
            // A track image under three pixels wide gives cels of 0 and nothing is drawn, which
            // also keeps the tile count from dividing by 0.
            if (cw > 0)
            {
                g->DrawImage(mTrackImage, 0, y, Rect(0, 0, cw, ch));
                // A copy, so the clip for the middle does not narrow g for the end cel and thumb.
                Graphics middle(*g);
                middle.ClipRect(cw, y, mWidth - 2 * cw, ch);
                // For width 95 and cel 10 there are 8 tiles from 10 to 90, the last cut off by the
                // clip at 85 so it does not cover the right end.
                const int tiles = (mWidth - cw - 1) / cw;
                for (int i = 0; i < tiles; ++i)
                    middle.DrawImage(mTrackImage, cw * (i + 1), y, Rect(cw, 0, cw, ch));
                g->DrawImage(mTrackImage, mWidth - cw, y, Rect(2 * cw, 0, cw, ch));
            }
        }
        else
        {
            const int cw = mTrackImage->GetWidth();
            const int ch = mTrackImage->GetHeight() / 3;
            if (ch > 0)
            {
                g->DrawImage(mTrackImage, 0, 0, Rect(0, 0, cw, ch));
                Graphics middle(*g);
                middle.ClipRect(0, ch, cw, mHeight - 2 * ch);
                const int tiles = (mHeight - ch - 1) / ch;
                for (int i = 0; i < tiles; ++i)
                    middle.DrawImage(mTrackImage, 0, ch * (i + 1), Rect(0, ch, cw, ch));
                g->DrawImage(mTrackImage, 0, mHeight - ch, Rect(0, 2 * ch, cw, ch));
            }
        }
    }
    if (mThumbImage)
        g->DrawImage(mThumbImage, GetThumbX(), GetThumbY());
}

void Slider::MouseLeave()
{
    // During a drag the dragging cursor is kept when the mouse leaves.
    if (!mDragging)
        SetCursor(CURSOR_POINTER);
}

void Slider::MouseMove(int x, int y)
{
    SetCursor(OnThumb(x, y) ? CURSOR_DRAGGING : CURSOR_POINTER);
}

void Slider::MouseDown(int x, int y, int)
{
    if (OnThumb(x, y))
    {
        SetCursor(CURSOR_DRAGGING);
        mDragging = true;
        mGrabOffsetX = x - GetThumbX();
        mGrabOffsetY = y - GetThumbY();
        return;
    }
    // The thumb jumps to the point; the release reports the value.
    const int length = mHorizontal ? mWidth : mHeight;
    // The value is the point's fraction of the full length, and SetValue clamps it.
    if (length > 0)
        SetValue(static_cast<double>(mHorizontal ? x : y) / length);
}

void Slider::MouseDrag(int x, int y)
{
    if (!mDragging)
        return;
    const int travel = mHorizontal ? mWidth - ThumbWidth() : mHeight - ThumbHeight();
    // A thumb as long as the track has nowhere to go.
    if (travel <= 0)
        return;
    // The thumb's leading edge over the travel; the grab offset keeps the grabbed point under the
    // mouse.
    double v = static_cast<double>(mHorizontal ? x - mGrabOffsetX : y - mGrabOffsetY) / travel;
    if (v < 0)
        v = 0;
    else if (v > 1)
        v = 1;
    // An unchanged value is neither reported nor redrawn.
    if (v == mValue)
        return;
    mValue = v;
    if (mListener)
        mListener->SliderValueChanged(mId, v);
    InvalidateFully();
}

void Slider::MouseReleased(int, int)
{
    mDragging = false;
    SetCursor(CURSOR_POINTER);
    // Reported on every release, so a drag's last value is reported a second time.
    if (mListener)
        mListener->SliderValueChanged(mId, mValue);
}

} // namespace FrameworkX
