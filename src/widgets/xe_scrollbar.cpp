/*
 * Draws and runs a scroll bar with two square arrow buttons at its ends. Value, maximum and page
 * size are doubles, and every setter passes through ClampValue, which keeps the value within
 * 0..max - page, enables or disables (and may hide) the bar and buttons, and reports a changed
 * value. The thumb's size and position are worked out on each call from the track, the bar length
 * less the two buttons. Presses on the track page once and set mPressMode, and Update repeats the
 * paging while the mouse stays on that side; the buttons call back through ButtonPressed and
 * ButtonHeld.
 */
#include "widgets/xe_scrollbar.h"

#include "graphics/xe_graphics.h"

#include <algorithm>

namespace FrameworkX
{

namespace
{

const Color kFace(212, 212, 212);
const Color kShadow(132, 132, 132);
const Color kTrack(232, 232, 232);
const Color kTrackHeld(48, 48, 48);
const Color kWhite(255, 255, 255);
const Color kBlack(0, 0, 0);

// Track held this many updates before the first repeat, then every five.
constexpr int kPageRepeatStart = 25;
constexpr int kPageRepeatAgain = 20;
// An arrow held this many updates steps once per update from then on.
constexpr int kArrowRepeatStart = 25;

} // namespace

ScrollbuttonWidget::ScrollbuttonWidget(ButtonListener* listener, int id)
    : ButtonWidget(id, listener)
{
}

// Unpressed, the face gets a raised bevel: white top and left inside, black bottom and right
// outside, shadow just within them; pressed, only a shadow outline.
void ScrollbuttonWidget::Draw(Graphics* g)
{
    const int w = mWidth;
    const int h = mHeight;
    const bool pressed = IsPressedLook();
    g->SetColor(kFace);
    g->FillRect(0, 0, w, h);
    if (pressed)
    {
        g->SetColor(kShadow);
        g->DrawRect(0, 0, w - 1, h - 1);
    }
    else
    {
        g->SetColor(kWhite);
        g->FillRect(1, 1, w - 2, 1);
        g->FillRect(1, 1, 1, h - 2);
        g->SetColor(kBlack);
        g->FillRect(0, h - 1, w, 1);
        g->FillRect(w - 1, 0, 1, h);
        g->SetColor(kShadow);
        g->FillRect(1, h - 2, w - 2, 1);
        g->FillRect(w - 2, 1, 1, h - 2);
    }

    g->SetColor(mDisabled ? kShadow : kBlack);
    // Rows of 1, 3, 5 and 7 pixels; pressed, the arrow moves right and down.
    const int p = pressed ? 1 : 0;
    // For h 16, unpressed, an up arrow has rows 1, 3, 5, 7 wide at y 6..9, a down arrow the same
    // rows at y 9..6. Rows start at w / 2 - i - 1, so each is centred on column w / 2 - 1, or w /
    // 2 when pressed.
    if (!mHorizontal && mArrowType != 3 && mArrowType != 4)
    {
        const bool down = mId != 0 && mArrowType != 1;
        for (int i = 0; i < 4; ++i)
        {
            const int x = w / 2 - i - (1 - p);
            const int y = down ? (h - 4) / 2 + p - i + 3 : i + (h - 4) / 2 + p;
            g->FillRect(x, y, 2 * i + 1, 1);
        }
    }
    else
    {
        const bool right = mId != 0 && mArrowType != 3;
        for (int i = 0; i < 4; ++i)
        {
            const int y = h / 2 - i - (1 - p);
            const int x = right ? (w - 4) / 2 + p - i + 3 : i + (w - 4) / 2 + p;
            g->FillRect(x, y, 1, 2 * i + 1);
        }
    }
}

// The buttons report to this bar with ids 0 and 1, which ButtonPressed and ButtonHeld read as back
// and forward.
ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener)
    : mUpButton(new ScrollbuttonWidget(this, 0)), mDownButton(new ScrollbuttonWidget(this, 1)),
      mId(id), mListener(listener)
{
    SetDisabled(true);
    mUpButton->SetDisabled(true);
    mDownButton->SetDisabled(true);
    AddChild(mUpButton);
    AddChild(mDownButton);
}

// The buttons are removed from the child list before they are deleted, so the list holds no
// deleted widget.
ScrollbarWidget::~ScrollbarWidget()
{
    RemoveChild(mUpButton);
    RemoveChild(mDownButton);
    delete mUpButton;
    delete mDownButton;
}

void ScrollbarWidget::Report()
{
    if (mListener)
        mListener->ScrollPositionChanged(mId, mValue);
}

// Setting false shows nothing again at once; the next ClampValue sets visibility by whether there
// is something to scroll.
void ScrollbarWidget::SetInvisibleIfNoScroll(bool invisible)
{
    mInvisibleIfNoScroll = invisible;
    if (invisible)
    {
        SetVisible(false);
        mUpButton->SetVisible(false);
        mDownButton->SetVisible(false);
    }
}

void ScrollbarWidget::SetMaxValue(double value)
{
    mMaxValue = value;
    ClampValue();
    Invalidate();
}

void ScrollbarWidget::SetPageSize(double size)
{
    mPageSize = size;
    ClampValue();
    Invalidate();
}

// A value that needs clamping is reported twice: once by ClampValue, which sees it change, and
// once here.
void ScrollbarWidget::SetValue(double value)
{
    mValue = value;
    ClampValue();
    Report();
    Invalidate();
}

// Only the arrows' direction follows; the buttons are placed by the next ResizeScrollbar.
void ScrollbarWidget::SetHorizontal(bool horizontal)
{
    mHorizontal = horizontal;
    mUpButton->mHorizontal = horizontal;
    mDownButton->mHorizontal = horizontal;
    Invalidate();
}

// For a vertical bar 16 by 200 the buttons sit at y 0 and 184, leaving a track of 168.
void ScrollbarWidget::ResizeScrollbar(int x, int y, int width, int height)
{
    Resize(x, y, width, height);
    if (mHorizontal)
    {
        mUpButton->Resize(0, 0, height, height);
        mDownButton->Resize(width - height, 0, height, height);
    }
    else
    {
        mUpButton->Resize(0, 0, width, width);
        mDownButton->Resize(0, height - width, width, width);
    }
}

bool ScrollbarWidget::AtBottom()
{
    // Within one unit of the end counts as the bottom.
    return mMaxValue - mPageSize - mValue <= 1;
}

void ScrollbarWidget::GoToBottom()
{
    mValue = mMaxValue - mPageSize;
    ClampValue();
    SetValue(mValue);
}

void ScrollbarWidget::DrawThumb(Graphics* g, int x, int y, int width, int height)
{
    g->SetColor(kFace);
    g->FillRect(x, y, width, height);
    g->SetColor(kWhite);
    g->FillRect(x + 1, y + 1, width - 2, 1);
    g->FillRect(x + 1, y + 1, 1, height - 2);
    g->SetColor(kBlack);
    g->FillRect(x, y + height - 1, width, 1);
    g->FillRect(x + width - 1, y, 1, height);
    g->SetColor(kShadow);
    g->FillRect(x + 1, y + height - 2, width - 2, 1);
    g->FillRect(x + width - 2, y + 1, 1, height - 2);
}

int ScrollbarWidget::GetTrackSize()
{
    // The buttons are square, so the up button's width is its length along the bar either way.
    return (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth;
}

// For track 168, page 50, max 200 the thumb is 168 * 50 / 200 = 42. For page 10 of max 1000 it
// would be 2, raised to 8. Below a page of content it is 0 and Draw leaves it out.
int ScrollbarWidget::GetThumbSize()
{
    if (mMaxValue < mPageSize)
        return 0;
    const int track = GetTrackSize();
    // With nothing at all to show (max and page 0) the thumb fills the track,
    // as it does whenever the page equals the maximum.
    const int size = mMaxValue > 0 ? static_cast<int>(track * mPageSize / mMaxValue + 0.5) : track;
    return std::max(size, 8);
}

int ScrollbarWidget::GetThumbPosition()
{
    const int start = mUpButton->mWidth;
    if (mMaxValue <= mPageSize)
        return start;
    // With track 168, thumb 42, value 75 of a range of 150, the thumb sits 126 * 0.5 = 63 past the
    // up button, at 79.
    return static_cast<int>((GetTrackSize() - GetThumbSize()) * mValue / (mMaxValue - mPageSize) +
                            0.5) +
           start;
}

void ScrollbarWidget::ClampValue()
{
    const double old = mValue;
    // The upper limit is applied first, so when max is below page the value ends at 0, not at a
    // negative.
    if (mValue > mMaxValue - mPageSize)
        mValue = mMaxValue - mPageSize;
    if (mValue < 0)
        mValue = 0;
    const bool nothingToScroll = mMaxValue <= mPageSize;
    SetDisabled(nothingToScroll);
    mUpButton->SetDisabled(nothingToScroll);
    mDownButton->SetDisabled(nothingToScroll);
    if (mInvisibleIfNoScroll)
    {
        SetVisible(!nothingToScroll);
        mUpButton->SetVisible(!nothingToScroll);
        mDownButton->SetVisible(!nothingToScroll);
    }
    if (mValue != old)
        Report();
}

void ScrollbarWidget::SetThumbPosition(int position)
{
    const int travel = GetTrackSize() - GetThumbSize();
    // A thumb that fills the track cannot be moved.
    if (travel <= 0)
        return;
    // The inverse of GetThumbPosition, without its rounding; SetValue clamps the result and
    // reports it.
    SetValue((mMaxValue - mPageSize) * (position - mUpButton->mWidth) / travel);
}

int ScrollbarWidget::ThumbCompare(int x, int y)
{
    // Only the coordinate along the bar counts; the button areas compare as before or after the
    // thumb.
    const int at = mHorizontal ? x : y;
    const int thumb = GetThumbPosition();
    if (at < thumb)
        return -1;
    if (at >= thumb + GetThumbSize())
        return 1;
    return 0;
}

void ScrollbarWidget::PageStep(int direction)
{
    SetValue(mValue + direction * mPageSize);
}

// A disabled bar only records the mouse position. A track press pages once at once; repeats come
// from Update.
void ScrollbarWidget::MouseButtonDown(int x, int y, int, int)
{
    if (!mDisabled)
    {
        const int side = ThumbCompare(x, y);
        if (side == -1)
        {
            PageStep(-1);
            mPressMode = 1;
            mPageRepeat = 0;
        }
        else if (side == 1)
        {
            PageStep(1);
            mPressMode = 2;
            mPageRepeat = 0;
        }
        else
        {
            mThumbDragging = true;
            mGrabX = x;
            mGrabY = y;
            // The thumb's position at the grab lets MouseDrag move it by the mouse's displacement,
            // so it does not jump to the pointer.
            mGrabThumbPos = GetThumbPosition();
        }
    }
    mLastX = x;
    mLastY = y;
}

void ScrollbarWidget::MouseButtonUp(int, int, int, int)
{
    mPressMode = 0;
    mThumbDragging = false;
    Invalidate();
}

void ScrollbarWidget::MouseDrag(int x, int y)
{
    if (mThumbDragging)
        SetThumbPosition(mGrabThumbPos + (mHorizontal ? x - mGrabX : y - mGrabY));
    mLastX = x;
    // Update reads this position to decide whether the mouse is still on the paging side.
    mLastY = y;
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (mPressMode == 0)
        return;
    // Paging goes on while the mouse stays on the side it started from.
    const int side = mPressMode == 1 ? -1 : 1;
    // The thumb moving under the mouse makes the comparison no longer give the starting side, so
    // paging stops once the thumb reaches the mouse.
    if (ThumbCompare(mLastX, mLastY) == side)
    {
        if (++mPageRepeat == kPageRepeatStart)
        {
            PageStep(side);
            mPageRepeat = kPageRepeatAgain;
        }
    }
    else
    {
        mPressMode = 0;
        Invalidate();
    }
}

void ScrollbarWidget::ButtonPressed(int id)
{
    mArrowRepeat = 0;
    // An arrow steps by one unit of the value; id 0 steps back.
    SetValue(mValue + (id == 0 ? -1 : 1));
}

void ScrollbarWidget::ButtonHeld(int id)
{
    if (++mArrowRepeat >= kArrowRepeatStart)
    {
        SetValue(mValue + (id == 0 ? -1 : 1));
        // Pinned one below the start, so each later call reaches the start again and steps.
        mArrowRepeat = kArrowRepeatStart - 1;
    }
}

void ScrollbarWidget::Draw(Graphics* g)
{
    const int length = mHorizontal ? mWidth : mHeight;
    const int thumb = GetThumbPosition();
    const int size = GetThumbSize();
    // Spans run from 0 to the bar's full length, so they also cover the button areas.
    auto span = [&](int from, int to)
    {
        if (mHorizontal)
            g->FillRect(from, 0, to - from, mHeight);
        else
            g->FillRect(0, from, mWidth, to - from);
    };
    g->SetColor(mPressMode == 1 ? kTrackHeld : kTrack);
    span(0, thumb);
    // With no thumb, the two track spans meet at the thumb position, the end of the up button.
    if (size > 0)
    {
        if (mHorizontal)
            DrawThumb(g, thumb, 0, size, mHeight);
        else
            DrawThumb(g, 0, thumb, mWidth, size);
    }
    g->SetColor(mPressMode == 2 ? kTrackHeld : kTrack);
    span(thumb + size, length);
}

} // namespace FrameworkX
