// Where the mouse pointer is, for threads other than the main one. SDL learns
// of the pointer only as the main thread pumps its events, so the software
// cursor's thread would follow it no faster than the main loop runs. On X11
// the pointer is asked of the X server directly, over an xcb connection of
// our own (xcb is thread-safe, and SDL's Xlib connection stays with the main
// thread); libxcb is loaded at run time, as SDL loads its X11 libraries, so
// the program still starts where there is none. Everywhere, an SDL event
// watch keeps the position of the mouse events as they are queued.

#include "platform/posix/dl_symbol.h"
#include "platform/sdl/window_sdl.h"

#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform
{

namespace
{

// The few xcb functions used, resolved from the library loaded at run time.
struct Xcb
{
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_query_pointer) queryPointer = nullptr;
    decltype(&xcb_query_pointer_reply) queryPointerReply = nullptr;
    decltype(&xcb_warp_pointer) warpPointer = nullptr; // tests only
    xcb_connection_t* connection = nullptr;
};

struct Tracker
{
    std::mutex mLock;
    uint32_t mWindowId = 0;
    int mWindowWidth = 0;
    int mWindowHeight = 0;
    int mClientWidth = 0;
    int mClientHeight = 0;
    uint32_t mXWindow = 0;
    bool mKnown = false;
    int mX = 0;
    int mY = 0;
    // The last position the X server gave, to tell a real move from none.
    bool mQueried = false;
    int mQueriedX = 0;
    int mQueriedY = 0;
    bool mWatching = false;
};

Tracker& TheTracker()
{
    static Tracker* tracker = new Tracker; // used by the event watch to the end
    return *tracker;
}

// The connection, made once for the rest of the run; null where there is no
// X server or no libxcb. First called on the main thread.
const Xcb* XcbOnce()
{
    static Xcb* xcb = []() -> Xcb*
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0)
            return nullptr;
        void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        Xcb* x = new Xcb;
        ResolveSymbol(lib, "xcb_warp_pointer", x->warpPointer);
        if (!ResolveSymbol(lib, "xcb_connect", x->connect) ||
            !ResolveSymbol(lib, "xcb_connection_has_error", x->hasError) ||
            !ResolveSymbol(lib, "xcb_disconnect", x->disconnect) ||
            !ResolveSymbol(lib, "xcb_query_pointer", x->queryPointer) ||
            !ResolveSymbol(lib, "xcb_query_pointer_reply", x->queryPointerReply))
        {
            delete x;
            return nullptr;
        }
        // The display SDL opened: both follow $DISPLAY.
        x->connection = x->connect(nullptr, nullptr);
        if (!x->connection || x->hasError(x->connection))
        {
            if (x->connection)
                x->disconnect(x->connection);
            delete x;
            return nullptr;
        }
        return x;
    }();
    return xcb;
}

uint32_t XWindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return uint32_t(info.info.x11.window);
#endif
    return 0;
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
    MapPointerToClient(x, y, t.mWindowWidth, t.mWindowHeight, t.mClientWidth, t.mClientHeight,
                       &t.mX, &t.mY);
    t.mKnown = true;
    return 1;
}

} // namespace

void MapPointerToClient(int windowX, int windowY, int windowWidth, int windowHeight,
                        int clientWidth, int clientHeight, int* x, int* y)
{
    *x = windowX;
    *y = windowY;
    if (windowWidth <= 0 || windowHeight <= 0 || clientWidth <= 0 || clientHeight <= 0 ||
        (windowWidth == clientWidth && windowHeight == clientHeight))
        return;
    // The client area keeps its shape: scaled to the tighter side, centred
    // along the other.
    const double want = double(clientWidth) / clientHeight;
    const double real = double(windowWidth) / windowHeight;
    double scale;
    int offsetX = 0;
    int offsetY = 0;
    if (std::fabs(want - real) < 0.0001)
        scale = double(windowWidth) / clientWidth;
    else if (want > real)
    {
        scale = double(windowWidth) / clientWidth;
        offsetY = (windowHeight - int(std::floor(clientHeight * scale))) / 2;
    }
    else
    {
        scale = double(windowHeight) / clientHeight;
        offsetX = (windowWidth - int(std::floor(clientWidth * scale))) / 2;
    }
    *x = int((windowX - offsetX) / scale);
    *y = int((windowY - offsetY) / scale);
}

void TrackPointerWindow(WindowNative& native, int clientWidth, int clientHeight)
{
    Tracker& t = TheTracker();
    bool watch = false;
    {
        std::lock_guard<std::mutex> lock(t.mLock);
        t.mWindowId = SDL_GetWindowID(native.mWindow);
        t.mClientWidth = clientWidth;
        t.mClientHeight = clientHeight;
        SDL_GetWindowSize(native.mWindow, &t.mWindowWidth, &t.mWindowHeight);
        t.mXWindow = 0;
        t.mQueried = false;
        watch = !t.mWatching;
        t.mWatching = true;
    }
    // Before any renderer is made: its own watch, which rescales mouse
    // events for the renderer's logical size, then runs after this one, so
    // positions arrive here in window coordinates.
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
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(native.mWindow, &width, &height);
    const uint32_t xWindow = XcbOnce() ? XWindowOf(native.mWindow) : 0;
    Tracker& t = TheTracker();
    std::lock_guard<std::mutex> lock(t.mLock);
    if (t.mWindowId != SDL_GetWindowID(native.mWindow))
        return;
    t.mWindowWidth = width;
    t.mWindowHeight = height;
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
    int ww = 0, wh = 0, cw = 0, ch = 0;
    {
        std::lock_guard<std::mutex> lock(t.mLock);
        if (t.mWindowId == 0)
            return false;
        xWindow = t.mXWindow;
        ww = t.mWindowWidth;
        wh = t.mWindowHeight;
        cw = t.mClientWidth;
        ch = t.mClientHeight;
    }
    // Made on the main thread before any X window was noted.
    const Xcb* xcb = xWindow != 0 ? XcbOnce() : nullptr;
    if (xcb)
    {
        xcb_query_pointer_reply_t* reply = xcb->queryPointerReply(
            xcb->connection, xcb->queryPointer(xcb->connection, xWindow), nullptr);
        if (reply)
        {
            int qx = 0;
            int qy = 0;
            const bool sameScreen = reply->same_screen != 0;
            if (sameScreen)
                MapPointerToClient(reply->win_x, reply->win_y, ww, wh, cw, ch, &qx, &qy);
            std::free(reply);
            std::lock_guard<std::mutex> lock(t.mLock);
            if (sameScreen && t.mXWindow == xWindow)
            {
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

bool WarpXPointer(const Window& window, int x, int y)
{
    const Xcb* xcb = XcbOnce();
    const uint32_t xWindow = xcb && window.Native() && window.Native()->mWindow
                                 ? XWindowOf(window.Native()->mWindow)
                                 : 0;
    if (!xWindow || !xcb->warpPointer)
        return false;
    // Queries on this connection come after it: no round trip needed.
    xcb->warpPointer(xcb->connection, XCB_NONE, xWindow, 0, 0, 0, 0, int16_t(x), int16_t(y));
    return true;
}

} // namespace window_test

} // namespace platform
