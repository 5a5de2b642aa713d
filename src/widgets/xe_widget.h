#pragma once
// The base of every screen, puzzle, control and dialog: visibility, the
// enabled state, focus and mouse state, a colour table, inner margins, tab
// neighbours, default input handlers and text helpers on top of the
// container.

#include "graphics/xe_color.h"
#include "widgets/xe_widget_container.h"

#include <string>
#include <vector>

namespace FrameworkX
{

class Image;

class Widget : public WidgetContainer
{
public:
    bool mVisible = true;
    // Can itself be found by the mouse; its children still can when false.
    bool mMouseVisible = true;
    // Gets no mouse events, and a point over it does not fall through.
    bool mDisabled = false;
    bool mHasFocus = false;
    // A mouse button pressed on it is still held.
    bool mIsDown = false;
    bool mIsOver = false;
    // Full invalidation never takes this widget for an opaque cover.
    bool mNoCoverStop = false;
    std::vector<Color> mColors;
    Margins mMargins; // the hit area's inset
    bool mHandCursor = false;
    // A mouse press gives the widget keyboard focus.
    bool mWantsFocus = false;
    Widget* mTabPrev = nullptr; // Shift+Tab
    Widget* mTabNext = nullptr; // Tab

    Widget() = default;
    ~Widget() override = default;

    virtual void OnZOrderChanged();
    virtual void SetVisible(bool visible);
    virtual void SetColorsRGBA(const int table[][4], int count);
    virtual void SetColorsRGB(const int table[][3], int count);
    virtual void SetColorAt(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& fallback);
    // Opaque black beyond the table.
    virtual const Color& GetColorAt(int index);
    virtual void SetDisabled(bool disabled);
    virtual void SetHandCursor(bool hand);
    virtual void ResizeTo(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool TakesFocusOnClick();
    virtual void DrawOverlayLayer(Graphics* g, int priority);
    virtual void DrawOverlay(Graphics* g);
    virtual void OnFocusGained();
    virtual void OnFocusLost();
    virtual void CharTyped(char c);
    // Tab moves the focus to a tab neighbour.
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    // button: 0 left, 1 right, 2 middle.
    virtual void MouseButtonDown(int x, int y, int button, int clickCount);
    // clickCount: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
    virtual void MouseDown(int x, int y, int clickCount);
    virtual void MouseButtonUp(int x, int y, int button, int clickCount);
    virtual void MouseUp(int x, int y, int clickCount);
    virtual void MouseReleased(int x, int y);
    // While the widget holds the mouse capture; local coordinates.
    virtual void MouseDrag(int x, int y);
    // In notches.
    virtual void MouseWheel(int delta);
    // The last test of a hit, in local coordinates.
    virtual bool AcceptsPoint(int x, int y);
    virtual Rect DrawCenteredLineShadowed(Graphics* g, int y, const std::string& text,
                                          const Color& main, const Color& shadow,
                                          const Point& offset);
    virtual Rect DrawCenteredLine(Graphics* g, int y, const std::string& text);
    // Tagged text under the widgets' colour-tag setting; the context's own
    // setting is put back afterwards.
    virtual int DrawTextJustified(Graphics* g, const std::string& text, int x, int y, int width,
                                  int justification, bool draw, int offset, int length);
    virtual int DrawTextWrapped(Graphics* g, const Rect& rect, const std::string& text,
                                int lineSpacing, int justification);
    virtual int MeasureWrappedHeight(Graphics* g, int width, const std::string& text,
                                     int lineSpacing);
    virtual int CountDigits(int n);
    // The strip holds the digits 0..9 side by side.
    virtual void DrawDigitStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing);
    // In the parent's coordinates.
    virtual bool ContainsPoint(int x, int y);
    virtual Rect GetInnerBounds();

    // Asks the manager to draw DrawOverlayLayer after the tree.
    void QueueOverlay();
};

// Whether widget text honours colour tags; shared by all widgets.
extern bool gWidgetColorTags;

// Places target relative to ref (its parent, or a widget in the same
// coordinates) by the bits of flags, applied in increasing order, then
// resizes it.
void LayoutRelative(WidgetContainer* ref, Widget* target, int flags, int dx, int dy);

} // namespace FrameworkX
