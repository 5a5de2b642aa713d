/*
 * Base behaviour of a widget. Changes of visibility, size and enabled state invalidate its area
 * and let the manager refresh its hover state. A growable colour table falls back to opaque black.
 * Mouse calls carrying a click count are turned into button and count calls. There are text and
 * digit-strip drawing helpers. LayoutRelative places a widget against a reference one from a set
 * of bit flags.
 */
#include "widgets/xe_widget.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "platform/window.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace FrameworkX
{

// Applied to the context by ColorTagScope for the tagged and wrapped text helpers only.
bool gWidgetColorTags = true;

namespace
{

// Static, because GetColorAt returns a reference to it.
const Color kOpaqueBlack(0, 0, 0, 255);

// Switches the context to the widgets' colour-tag setting for a block.
class ColorTagScope
{
public:
    explicit ColorTagScope(Graphics* g) : mGraphics(g), mSaved(g->mColorTags)
    {
        g->mColorTags = gWidgetColorTags;
    }
    // Restoring in the destructor puts the context back on every return path.
    ~ColorTagScope() { mGraphics->mColorTags = mSaved; }
    ColorTagScope(const ColorTagScope&) = delete;
    ColorTagScope& operator=(const ColorTagScope&) = delete;

private:
    Graphics* mGraphics;
    bool mSaved;
};

} // namespace

void Widget::OnZOrderChanged() {}

void Widget::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    // Hiding invalidates fully so the area it leaves is repainted. The hover is refreshed because
    // what lies under the mouse may have changed.
    if (visible)
        Invalidate();
    else
        InvalidateFully();
    if (mManager)
        mManager->RefreshHover();
}

void Widget::SetColorsRGBA(const int table[][4], int count)
{
    // The table is rebuilt from the given rows only; colours past count are dropped.
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColorAt(i, Color(table[i][0], table[i][1], table[i][2], table[i][3]));
    Invalidate();
}

void Widget::SetColorsRGB(const int table[][3], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColorAt(i, Color(table[i][0], table[i][1], table[i][2], 255));
    Invalidate();
}

void Widget::SetColorAt(int index, const Color& color)
{
    // A negative index is ignored. A larger one grows the table, with default-constructed colours
    // in any gap.
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= mColors.size())
        mColors.resize(static_cast<size_t>(index) + 1);
    mColors[static_cast<size_t>(index)] = color;
    Invalidate();
}

Color Widget::GetColorOr(int index, const Color& fallback)
{
    // Out of range, including negative, gives the caller's fallback.
    if (index >= 0 && static_cast<size_t>(index) < mColors.size())
        return mColors[static_cast<size_t>(index)];
    return fallback;
}

const Color& Widget::GetColorAt(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < mColors.size())
        return mColors[static_cast<size_t>(index)];
    return kOpaqueBlack;
}

void Widget::SetDisabled(bool disabled)
{
    if (disabled == mDisabled)
        return;
    mDisabled = disabled;
    // The manager's ReleaseWidget is called when disabling. When enabling under the last mouse
    // position, a replayed MouseMove updates the hover state without the mouse moving.
    if (disabled && mManager)
        mManager->ReleaseWidget(this);
    Invalidate();
    if (!disabled && mManager && ContainsPoint(mManager->mLastMouseX, mManager->mLastMouseY))
        mManager->MouseMove(mManager->mLastMouseX, mManager->mLastMouseY);
}

void Widget::SetHandCursor(bool hand)
{
    if (mManager)
        mManager->App()->ChangeCursor(hand ? CURSOR_HAND : CURSOR_POINTER);
}

void Widget::ResizeTo(const Rect& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (x == mX && y == mY && width == mWidth && height == mHeight)
        return;
    // The old area is invalidated before the move and the new one after, so both get repainted.
    InvalidateFully();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    Invalidate();
    if (mManager)
        mManager->RefreshHover();
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::TakesFocusOnClick()
{
    return mWantsFocus;
}

void Widget::DrawOverlayLayer(Graphics* g, int)
{
    DrawOverlay(g);
}

void Widget::DrawOverlay(Graphics*) {}

void Widget::OnFocusGained()
{
    mHasFocus = true;
}

void Widget::OnFocusLost()
{
    mHasFocus = false;
}

void Widget::CharTyped(char) {}

void Widget::KeyDown(int key)
{
    // Only Tab does anything here, and only with a manager and a neighbour. Shift picks mTabPrev,
    // otherwise mTabNext.
    if (key != platform::VK_TAB || !mManager)
        return;
    Widget* target = mManager->IsKeyDown(platform::VK_SHIFT) ? mTabPrev : mTabNext;
    if (target)
        mManager->SetFocusWidget(target);
}

void Widget::KeyUp(int) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int, int) {}

void Widget::MouseButtonDown(int, int, int, int) {}

void Widget::MouseDown(int x, int y, int clickCount)
{
    // A count of 3 becomes (2, 1), a negative count becomes (1, -count), and any other becomes (0,
    // count). Example: -2 is passed as 1 and 2.
    if (clickCount == 3)
        MouseButtonDown(x, y, 2, 1);
    else if (clickCount < 0)
        MouseButtonDown(x, y, 1, -clickCount);
    else
        MouseButtonDown(x, y, 0, clickCount);
}

void Widget::MouseButtonUp(int, int, int, int) {}

void Widget::MouseUp(int x, int y, int clickCount)
{
    // MouseReleased runs before the button call, with the same mapping as MouseDown.
    MouseReleased(x, y);
    if (clickCount == 3)
        MouseButtonUp(x, y, 2, 1);
    else if (clickCount < 0)
        MouseButtonUp(x, y, 1, -clickCount);
    else
        MouseButtonUp(x, y, 0, clickCount);
}

void Widget::MouseReleased(int, int) {}

void Widget::MouseDrag(int, int) {}

void Widget::MouseWheel(int) {}

bool Widget::AcceptsPoint(int, int)
{
    return true;
}

Rect Widget::DrawCenteredLineShadowed(Graphics* g, int y, const std::string& text,
                                      const Color& main, const Color& shadow, const Point& offset)
{
    Font* font = g->GetFont();
    if (!font)
        return Rect();
    const int w = font->StringWidth(text);
    // Centred in the widget's width, with an odd pixel going to the right. Text wider than the
    // widget gets a negative x.
    const int x = (mWidth - w) / 2;
    // The shadow is drawn first so the main text covers it.
    g->SetColor(shadow);
    g->DrawString(text, x + offset.mX, y + offset.mY);
    g->SetColor(main);
    g->DrawString(text, x, y);
    // The rectangle covers both draws; y is the baseline, so its top lies an ascent above.
    // Example: offset (2, -3) gives (x, y - 3 - ascent, w + 2, height + 3).
    return Rect(x + std::min(offset.mX, 0), y + std::min(offset.mY, 0) - font->GetAscent(),
                w + std::abs(offset.mX), font->GetHeight() + std::abs(offset.mY));
}

Rect Widget::DrawCenteredLine(Graphics* g, int y, const std::string& text)
{
    Font* font = g->GetFont();
    if (!font)
        return Rect();
    const int w = font->StringWidth(text);
    const int x = (mWidth - w) / 2;
    g->DrawString(text, x, y);
    return Rect(x, y - font->GetAscent(), w, font->GetHeight());
}

int Widget::DrawTextJustified(Graphics* g, const std::string& text, int x, int y, int width,
                              int justification, bool draw, int offset, int length)
{
    ColorTagScope tags(g);
    return g->DrawTaggedString(text, x, y, width, justification, draw, offset, length, 0xFFFFFFFFu);
}

int Widget::DrawTextWrapped(Graphics* g, const Rect& rect, const std::string& text, int lineSpacing,
                            int justification)
{
    ColorTagScope tags(g);
    return g->DrawWrappedText(rect, text, lineSpacing, justification, nullptr);
}

int Widget::MeasureWrappedHeight(Graphics* g, int width, const std::string& text, int lineSpacing)
{
    return g->GetWordWrappedHeight(width, text, lineSpacing, nullptr);
}

int Widget::CountDigits(int n)
{
    // The long long power cannot overflow near INT_MAX. Example: 1000 passes p = 10, 100, 1000 and
    // gives 4; any n below 10, negative included, gives 1.
    int digits = 1;
    for (long long p = 10; p <= n; p *= 10)
        ++digits;
    return digits;
}

void Widget::DrawDigitStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing)
{
    if (!strip)
        return;
    // The strip is ten equal cels, in order of the digit they show.
    const int celWidth = strip->GetWidth() / 10;
    // A sign has no cel: negative numbers show their magnitude.
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(number)));
    int s = 0;
    for (char ch : digits)
    {
        const int digit = ch - '0';
        // A copy of the context, so each cel's clip stays off g.
        Graphics cel(*g);
        cel.ClipRect(x + s, y, celWidth, strip->GetHeight());
        // The whole strip is shifted left by the digit's cels behind the one-cel clip. Example:
        // digit 7 with 12-pixel cels is drawn at x + s - 84.
        cel.DrawImage(strip, x + s - celWidth * digit, y);
        s += celWidth + spacing;
    }
}

bool Widget::ContainsPoint(int x, int y)
{
    // Half-open, in the same coordinates as mX and mY.
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInnerBounds()
{
    return Rect(mX + mMargins.mLeft, mY + mMargins.mTop, mWidth - mMargins.mRight - mMargins.mLeft,
                mHeight - mMargins.mBottom - mMargins.mTop);
}

void Widget::QueueOverlay()
{
    if (mManager)
        mManager->QueueOverlay(this);
}

void LayoutRelative(WidgetContainer* ref, Widget* target, int flags, int dx, int dy)
{
    if (!ref || !target)
        return;
    // When ref is the target's parent, its edges are taken from 0, since the target's position is
    // in the parent's coordinates.
    const bool isParent = ref == target->mParent;
    const int rx = isParent ? 0 : ref->mX;
    const int ry = isParent ? 0 : ref->mY;
    const int rw = ref->mWidth;
    const int rh = ref->mHeight;
    int x = target->mX;
    int y = target->mY;
    int w = target->mWidth;
    int h = target->mHeight;
    // The flags apply in this order and later ones overwrite earlier ones. So the size flags come
    // before the edge flags that use w or h. Example: 0x2000|0x8000 against a 100x50 parent with a
    // 20x10 target and no offsets gives x 80, y 40.
    if (flags & 0x1)
        w = rw;
    if (flags & 0x2)
        h = rh;
    if (flags & 0x10)
        x = dx;
    if (flags & 0x20)
        y = dy;
    if (flags & 0x40)
        w = 0;
    if (flags & 0x80)
        h = 0;
    if (flags & 0x100)
        y = ry - h + dy;
    if (flags & 0x200)
        y = ry + rh + dy;
    if (flags & 0x400)
        x = rx + rw + dx;
    if (flags & 0x800)
        x = rx - w + dx;
    if (flags & 0x1000)
        x = rx + dx;
    if (flags & 0x2000)
        x = rx + rw - w + dx;
    if (flags & 0x4000)
        y = ry + dy;
    if (flags & 0x8000)
        y = ry + rh - h + dy;
    // These four stretch an edge to the reference using the x or y already chosen above.
    if (flags & 0x10000)
        w = rx + rw - x;
    if (flags & 0x20000)
        w = rx - x;
    if (flags & 0x40000)
        h = ry - y;
    if (flags & 0x80000)
        h = ry + rh - y;
    if (flags & 0x100000)
        x = rx + (rw - w) / 2 + dx;
    if (flags & 0x200000)
        y = ry + (rh - h) / 2 + dy;
    target->Resize(x, y, w, h);
}

} // namespace FrameworkX
