// Where the mouse pointer is, for threads other than the main one. SDL learns
// of the pointer only as the main thread pumps its events, so the software
// cursor's thread would follow it no faster than the main loop runs. On X11
// the pointer is asked of the X server directly (x11_server.h). Everywhere,
// an SDL event watch keeps the position of the mouse events as they are
// queued. Positions come in window coordinates and are mapped into the frame
// the way the display shows it (FitFrame), from the sizes the main thread
// last read.

#include "platform/sdl/window_sdl.h"
#include "platform/sdl/x11_server.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace platform
{

namespace
{

struct Tracker
{
    std::mutex mLock;
    uint32_t mWindowId = 0;
    // The window's real size and the frame shown in it.
    int mDrawableWidth = 0;
    int mDrawableHeight = 0;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    uint32_t mXWindow = 0;
    bool mKnown = false;
    int mX = 0;
    int mY = 0;
    // The last position the X server gave, to tell a real move from none.
    bool mQueried = false;
    int mQueriedX = 0;
    int mQueriedY = 0;
    bool mWatching = false;

    void Map(int windowX, int windowY, int* x, int* y) const
    {
        MapPointerToClient(windowX, windowY, mDrawableWidth, mDrawableHeight, mFrameWidth,
                           mFrameHeight, x, y);
    }
};

Tracker& TheTracker()
{
    static Tracker* tracker = new Tracker; // used by the event watch to the end
    return *tracker;
}

// Called by SDL for every event queued, on the thread that queues it.
int WatchMouseEvents(void*, SDL_Event* event)
{
    int x = 0;
    int y = 0;
    uint32_t id = 0;
    switch (event->type)
    {
    case SDL_MOUSEMOTION:
        x = event->motion.x;
        y = event->motion.y;
        id = event->motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        x = event->button.x;
        y = event->button.y;
        id = event->button.windowID;
        break;
    default:
        return 1;
    }
    Tracker& t = TheTracker();
    std::lock_guard<std::mutex> lock(t.mLock);
    if (id == 0 || id != t.mWindowId)
        return 1;
    t.Map(x, y, &t.mX, &t.mY);
    t.mKnown = true;
    return 1;
}

} // namespace

FrameView FitFrame(int drawableWidth, int drawableHeight, int frameWidth, int frameHeight)
{
    FrameView v;
    v.mWidth = frameWidth;
    v.mHeight = frameHeight;
    if (drawableWidth <= 0 || drawableHeight <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return v;
    // The frame keeps its shape: scaled to the tighter side, which it fills,
    // and centred along the other (in whole numbers, so no rounding loses a
    // row of an exact fit).
    const int64_t dw = drawableWidth, dh = drawableHeight, fw = frameWidth, fh = frameHeight;
    if (dw * fh <= dh * fw)
    {
        v.mWidth = drawableWidth;
        v.mHeight = int(fh * dw / fw);
        v.mTop = (drawableHeight - v.mHeight) / 2;
    }
    else
    {
        v.mHeight = drawableHeight;
        v.mWidth = int(fw * dh / fh);
        v.mLeft = (drawableWidth - v.mWidth) / 2;
    }
    return v;
}

void MapPointerToClient(int windowX, int windowY, int windowWidth, int windowHeight,
                        int clientWidth, int clientHeight, int* x, int* y)
{
    *x = windowX;
    *y = windowY;
    if (windowWidth <= 0 || windowHeight <= 0 || clientWidth <= 0 || clientHeight <= 0 ||
        (windowWidth == clientWidth && windowHeight == clientHeight))
        return;
    const FrameView v = FitFrame(windowWidth, windowHeight, clientWidth, clientHeight);
    // One scale for both axes, the tighter side's.
    const double scale =
        std::min(double(windowWidth) / clientWidth, double(windowHeight) / clientHeight);
    *x = int((windowX - v.mLeft) / scale);
    *y = int((windowY - v.mTop) / scale);
}

void TrackPointerWindow(WindowNative& native)
{
    Tracker& t = TheTracker();
    bool watch = false;
    {
        std::lock_guard<std::mutex> lock(t.mLock);
        t.mWindowId = SDL_GetWindowID(native.mWindow);
        t.mXWindow = 0;
        t.mQueried = false;
        watch = !t.mWatching;
        t.mWatching = true;
    }
    // Before any renderer is made: the renderer's own watch may rescale
    // mouse events; it runs after this one, so positions arrive here in
    // window coordinates.
    if (watch)
        SDL_AddEventWatch(WatchMouseEvents, nullptr);
    RefreshPointerWindow(native);
}

void ForgetPointerWindow(const WindowNative& native)
{
    Tracker& t = TheTracker();
    std::lock_guard<std::mutex> lock(t.mLock);
    if (!native.mWindow || t.mWindowId != SDL_GetWindowID(native.mWindow))
        return;
    t.mWindowId = 0;
    t.mXWindow = 0;
    t.mQueried = false;
}

void RefreshPointerWindow(WindowNative& native)
{
    if (!native.mWindow)
        return;
    ReadDrawableSize(native);
    const uint32_t xWindow = XServerAvailable() ? XWindowOf(native.mWindow) : 0;
    Tracker& t = TheTracker();
    std::lock_guard<std::mutex> lock(t.mLock);
    if (t.mWindowId != SDL_GetWindowID(native.mWindow))
        return;
    t.mDrawableWidth = native.mDrawableWidth;
    t.mDrawableHeight = native.mDrawableHeight;
    t.mFrameWidth = native.mFrameWidth;
    t.mFrameHeight = native.mFrameHeight;
    if (xWindow != t.mXWindow)
        t.mQueried = false;
    t.mXWindow = xWindow;
}

void NotePostedPointer(int x, int y)
{
    Tracker& t = TheTracker();
    std::lock_guard<std::mutex> lock(t.mLock);
    if (t.mWindowId == 0)
        return;
    t.mX = x;
    t.mY = y;
    t.mKnown = true;
}

bool ReadPointer(int* x, int* y)
{
    Tracker& t = TheTracker();
    uint32_t xWindow = 0;
    {
        std::lock_guard<std::mutex> lock(t.mLock);
        if (t.mWindowId == 0)
            return false;
        xWindow = t.mXWindow;
    }
    // The connection was made on the main thread before any X window was noted.
    int wx = 0;
    int wy = 0;
    if (xWindow != 0 && QueryXPointer(xWindow, &wx, &wy))
    {
        std::lock_guard<std::mutex> lock(t.mLock);
        if (t.mXWindow == xWindow)
        {
            int qx = 0;
            int qy = 0;
            t.Map(wx, wy, &qx, &qy);
            if (!t.mQueried || qx != t.mQueriedX || qy != t.mQueriedY)
            {
                t.mX = qx;
                t.mY = qy;
                t.mKnown = true;
            }
            t.mQueried = true;
            t.mQueriedX = qx;
            t.mQueriedY = qy;
        }
    }
    std::lock_guard<std::mutex> lock(t.mLock);
    if (!t.mKnown || t.mWindowId == 0)
        return false;
    *x = t.mX;
    *y = t.mY;
    return true;
}

namespace window_test
{

void MovePointer(const Window& window, int x, int y)
{
    if (!window.Native() || !window.Native()->mWindow)
        return;
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window.Native()->mWindow);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

namespace
{
// The window's X window; 0 off X11.
uint32_t XWindowOfWindow(const Window& window)
{
    return XServerAvailable() && window.Native() && window.Native()->mWindow
               ? XWindowOf(window.Native()->mWindow)
               : 0;
}
} // namespace

bool WarpXPointer(const Window& window, int x, int y)
{
    const uint32_t xWindow = XWindowOfWindow(window);
    return xWindow && platform::WarpXPointer(xWindow, x, y);
}

bool ReadScreenPixels(const Window& window, int* width, int* height, std::vector<uint32_t>& rgb)
{
    const uint32_t xWindow = XWindowOfWindow(window);
    return xWindow && ReadXWindowPixels(xWindow, width, height, rgb);
}

bool PlaceXWindow(const Window& window, int x, int y, int width, int height)
{
    const uint32_t xWindow = XWindowOfWindow(window);
    return xWindow && platform::PlaceXWindow(xWindow, x, y, width, height);
}

uint64_t XWindowSizeQueries()
{
    return platform::XWindowSizeQueries();
}

} // namespace window_test

} // namespace platform
