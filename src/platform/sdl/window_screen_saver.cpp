// The screen saver on SDL and X11. SDL switches the desktop's screen saver and
// its monitor power saving together (on X11 by the screen-saver extension and
// the desktop's inhibit service). What the desktop is set to and how long it
// has been idle SDL does not tell: on X11 they are asked of the X server
// (the core screen-saver time-out, the screen-saver extension's state and
// idle time) over an Xlib connection of our own, used by the main thread only;
// libX11 and libXss are loaded at run time, as SDL loads them.

#include "platform/screen_saver.h"

#include "platform/posix/dl_symbol.h"

#include <SDL.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <dlfcn.h>

#include <cstring>

namespace platform
{

namespace
{

struct X11ScreenSaver
{
    decltype(&XGetScreenSaver) getScreenSaver = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XScreenSaverQueryExtension) queryExtension = nullptr;
    decltype(&XScreenSaverAllocInfo) allocInfo = nullptr;
    decltype(&XScreenSaverQueryInfo) queryInfo = nullptr;
    Display* display = nullptr;
    XScreenSaverInfo* info = nullptr;
};

// Made once; null where the video system is not X11 or a library is missing.
X11ScreenSaver* X11Once()
{
    static X11ScreenSaver* x = []() -> X11ScreenSaver*
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0)
            return nullptr;
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        void* xss = dlopen("libXss.so.1", RTLD_NOW | RTLD_LOCAL);
        decltype(&XOpenDisplay) open = nullptr;
        auto* s = new X11ScreenSaver;
        const bool ok = ResolveSymbol(x11, "XOpenDisplay", open) &&
                        ResolveSymbol(x11, "XGetScreenSaver", s->getScreenSaver) &&
                        ResolveSymbol(x11, "XFree", s->free) &&
                        ResolveSymbol(xss, "XScreenSaverQueryExtension", s->queryExtension) &&
                        ResolveSymbol(xss, "XScreenSaverAllocInfo", s->allocInfo) &&
                        ResolveSymbol(xss, "XScreenSaverQueryInfo", s->queryInfo);
        if (ok)
            s->display = open(nullptr);
        int event = 0, error = 0;
        if (!s->display || !s->queryExtension(s->display, &event, &error) ||
            !(s->info = s->allocInfo()))
        {
            // What was loaded stays loaded for the run, as SDL's own libraries.
            delete s;
            return nullptr;
        }
        return s;
    }();
    return x;
}

struct Pretended
{
    bool mOn = false;
    bool mActive = false;
    uint32_t mTimeoutSeconds = 0;
    uint32_t mIdleMs = 0;
    bool mRunning = false;
} gOverride;

bool gAllowed = false;

// The extension's view of now: state and idle time.
bool QueryInfo(X11ScreenSaver* x)
{
    return x && x->queryInfo(x->display, DefaultRootWindow(x->display), x->info) != 0;
}

} // namespace

bool ReadScreenSaverSettings(ScreenSaverSettings& out)
{
    out = ScreenSaverSettings();
    if (gOverride.mOn)
    {
        out.mActive = gOverride.mActive;
        out.mTimeoutSeconds = gOverride.mTimeoutSeconds;
        return true;
    }
    X11ScreenSaver* x = X11Once();
    if (!x)
        return false;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    x->getScreenSaver(x->display, &timeout, &interval, &blanking, &exposures);
    // A time-out of 0 switches the X server's screen saver off; one switched
    // off by the extension counts as off too.
    out.mActive = timeout > 0 && (!QueryInfo(x) || x->info->state != ScreenSaverDisabled);
    out.mTimeoutSeconds = timeout > 0 ? uint32_t(timeout) : 0;
    return true;
}

bool IsScreenSaverRunning()
{
    if (gOverride.mOn)
        return gOverride.mRunning;
    X11ScreenSaver* x = X11Once();
    return QueryInfo(x) && x->info->state == ScreenSaverOn;
}

bool ReadDesktopIdleMs(uint32_t* ms)
{
    if (gOverride.mOn)
    {
        *ms = gOverride.mIdleMs;
        return true;
    }
    X11ScreenSaver* x = X11Once();
    if (!QueryInfo(x))
        return false;
    *ms = uint32_t(x->info->idle);
    return true;
}

void AllowScreenSaver(bool screenSaver, bool monitorPower)
{
    gAllowed = screenSaver && monitorPower;
    if (gAllowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool IsScreenSaverAllowed()
{
    return gAllowed;
}

namespace screen_saver_test
{

void Override(bool active, uint32_t timeoutSeconds, uint32_t idleMs, bool running)
{
    gOverride.mOn = true;
    gOverride.mActive = active;
    gOverride.mTimeoutSeconds = timeoutSeconds;
    gOverride.mIdleMs = idleMs;
    gOverride.mRunning = running;
}

void Reset()
{
    gOverride = {};
}

} // namespace screen_saver_test

} // namespace platform
