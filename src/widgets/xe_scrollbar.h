#pragma once
// A scroll bar: a value from 0 to max - page moved by two arrow buttons, by
// paging on the track beside the thumb and by dragging the thumb. Holding an
// arrow or the track repeats its step, counted in updates.

#include "widgets/xe_button_widget.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

namespace FrameworkX
{

// An arrow button of the scroll bar. Id 0 points back (up or left), any other
// id forward, unless the arrow type says otherwise: 1 up, 3 left; types 3 and
// 4 draw a horizontal arrow.
class ScrollbuttonWidget : public ButtonWidget
{
public:
    bool mHorizontal = false;
    int mArrowType = 0;

    ScrollbuttonWidget(ButtonListener* listener, int id);

    void Draw(Graphics* g) override;
};

class ScrollbarWidget : public Widget, public ButtonListener
{
public:
    // Id 0, owned child.
    ScrollbuttonWidget* mUpButton;
    // Id 1, owned child.
    ScrollbuttonWidget* mDownButton;
    // Hidden, with the buttons, while there is nothing to scroll.
    bool mInvisibleIfNoScroll = false;
    int mId;
    double mValue = 0;
    double mMaxValue = 0;
    double mPageSize = 0;
    bool mHorizontal = false;
    bool mThumbDragging = false;
    int mGrabThumbPos = 0;
    int mGrabX = 0;
    int mGrabY = 0;
    // 0 none, 1 paging back, 2 paging forward.
    int mPressMode = 0;
    // Updates the track has been held.
    int mPageRepeat = 0;
    // Updates an arrow has been held.
    int mArrowRepeat = 0;
    // Where the mouse was last pressed or dragged.
    int mLastX = 0;
    int mLastY = 0;
    ScrollListener* mListener;

    // The bar and its buttons start disabled.
    ScrollbarWidget(int id, ScrollListener* listener);
    // Removes and deletes the buttons.
    ~ScrollbarWidget() override;

    virtual void SetInvisibleIfNoScroll(bool invisible);
    virtual void SetMaxValue(double value);
    virtual void SetPageSize(double size);
    // Always reports the (clamped) value.
    virtual void SetValue(double value);
    virtual void SetHorizontal(bool horizontal);
    // Sizes the bar and puts a square button of its thickness at each end.
    virtual void ResizeScrollbar(int x, int y, int width, int height);
    virtual bool AtBottom();
    virtual void GoToBottom();
    virtual void DrawThumb(Graphics* g, int x, int y, int width, int height);
    virtual int GetTrackSize();
    virtual int GetThumbSize();
    // Along the bar, from its start.
    virtual int GetThumbPosition();
    // Limits the value to 0..max - page, disables (and maybe hides) the bar
    // while there is nothing to scroll, and reports a changed value.
    virtual void ClampValue();
    virtual void SetThumbPosition(int position);
    // -1 before the thumb, 1 at or after its end, 0 on it.
    virtual int ThumbCompare(int x, int y);

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void MouseButtonUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    void ButtonPressed(int id) override;
    void ButtonHeld(int id) override;

private:
    void Report();
    void PageStep(int direction);
};

} // namespace FrameworkX
