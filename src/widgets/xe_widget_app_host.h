#pragma once
// What the widget tree needs of the application: the cursor, the 3D state of
// the display and the deferred-delete list. The application implements
// WidgetAppHost; until one is selected, widgets use a built-in host that
// records the cursor, never runs 3D and keeps deferred widgets until told to
// delete them.

#include <vector>

namespace FrameworkX
{

class Widget;

// Cursor numbers, shared by the widgets and the application's cursor table.
enum CursorNumber
{
    CURSOR_POINTER = 0,
    CURSOR_HAND = 1,
    CURSOR_DRAGGING = 2,
    CURSOR_TEXT = 3,
    CURSOR_WAIT = 10,
    CURSOR_NONE = 11,
    CURSOR_ZOOM = 12,
    CURSOR_FORWARD = 13,
    CURSOR_RIGHT = 14,
    CURSOR_BACK = 15,
    CURSOR_LEFT = 16,
    CURSOR_DOWN = 17,
    CURSOR_UP = 18,
    CURSOR_GRAB = 19,
};

class WidgetAppHost
{
public:
    virtual ~WidgetAppHost() = default;

    // Stores the cursor number as the current one and shows it at once.
    virtual void ChangeCursor(int cursor) = 0;
    // The display draws with hardware 3D.
    virtual bool Is3DActive() = 0;
    // Takes a widget already removed from its parent and deletes it after the
    // current update step.
    virtual void DeferWidgetDelete(Widget* widget) = 0;
};

class DefaultWidgetAppHost : public WidgetAppHost
{
public:
    DefaultWidgetAppHost() = default;
    DefaultWidgetAppHost(const DefaultWidgetAppHost&) = delete;
    DefaultWidgetAppHost& operator=(const DefaultWidgetAppHost&) = delete;
    // Deletes whatever is still deferred.
    ~DefaultWidgetAppHost() override;

    void ChangeCursor(int cursor) override { mCursor = cursor; }
    bool Is3DActive() override { return false; }
    // A widget handed in twice is deleted once.
    void DeferWidgetDelete(Widget* widget) override;

    // Deletes the deferred widgets, oldest first.
    void FlushDeferredDeletes();

    int mCursor = CURSOR_POINTER;
    std::vector<Widget*> mDeferred;
};

// The host the widgets call: the selected one, else the built-in one.
WidgetAppHost* GetWidgetAppHost();
// Selects the host (the application, once it exists); null selects the
// built-in one again.
void SetWidgetAppHost(WidgetAppHost* host);
DefaultWidgetAppHost& GetDefaultWidgetAppHost();

} // namespace FrameworkX
