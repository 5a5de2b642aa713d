#pragma once
// A value from 0 to 1 set by dragging a thumb along a track, or by clicking
// the track beside the thumb.

#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

namespace FrameworkX
{

class Image;

class Slider : public Widget
{
public:
    SliderListener* mListener;
    double mValue = 0;
    int mId;
    // Three cels side by side (stacked when vertical): start, middle, end.
    Image* mTrackImage;
    Image* mThumbImage;
    bool mDragging = false;
    // Where the thumb was grabbed, from its corner.
    int mGrabOffsetX = 0;
    int mGrabOffsetY = 0;
    bool mHorizontal = true;

    Slider(Image* track, Image* thumb, int id, SliderListener* listener);

    // Clamps to 0..1; no listener call.
    virtual void SetValue(double value);
    // Tells a slider from other widgets; nothing asks yet.
    virtual bool IsSlider() { return true; }

    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseReleased(int x, int y) override;
    void MouseDrag(int x, int y) override;

    // The thumb's corner in the slider's coordinates.
    int GetThumbX() const;
    int GetThumbY() const;

private:
    int ThumbWidth() const;
    int ThumbHeight() const;
    // The point lies on the thumb along the slider's axis.
    bool OnThumb(int x, int y) const;
    void SetCursor(int cursor);
};

} // namespace FrameworkX
