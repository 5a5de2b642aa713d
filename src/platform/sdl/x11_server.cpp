/*
 * Answers questions about windows and the pointer straight from the X server, over an xcb
 * connection of its own, for the SDL back end. XcbOnce loads libxcb on first use, resolves its
 * functions and connects once, and keeps the result for the run. Every query goes through that one
 * shared Xcb record, and each function gives up (false, or true for XWindowChanged) when the
 * record is null. Size queries are counted in an atomic so tests can check how often the round
 * trip is made. XWindowChanged keeps the one watched window in a plain global, so it and the size
 * reads it gates belong to the main thread.
 */
#include "platform/sdl/x11_server.h"

#include "platform/posix/dl_symbol.h"

#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform
{

namespace
{

// The few xcb functions used, resolved from the library loaded at run time.
struct Xcb
{
    // The first ten functions must all resolve or no connection is made; the six test-only ones
    // below may stay null, and each function using them checks for that.
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_query_pointer) queryPointer = nullptr;
    decltype(&xcb_query_pointer_reply) queryPointerReply = nullptr;
    decltype(&xcb_get_geometry) getGeometry = nullptr;
    decltype(&xcb_get_geometry_reply) getGeometryReply = nullptr;
    decltype(&xcb_change_window_attributes) changeWindowAttributes = nullptr;
    decltype(&xcb_poll_for_event) pollForEvent = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    // Tests only.
    decltype(&xcb_warp_pointer) warpPointer = nullptr;
    decltype(&xcb_configure_window) configureWindow = nullptr;
    decltype(&xcb_get_image) getImage = nullptr;
    decltype(&xcb_get_image_reply) getImageReply = nullptr;
    decltype(&xcb_get_image_data) getImageData = nullptr;
    decltype(&xcb_get_image_data_length) getImageDataLength = nullptr;
    // Made once in XcbOnce and never disconnected afterwards; every function here shares it.
    xcb_connection_t* connection = nullptr;
};

// The connection, made once for the rest of the run; null where there is no
// X server or no libxcb.
const Xcb* XcbOnce()
{
    // A function-local static: the lambda runs on the first call only, and its result is kept,
    // null included, so a failed start is never retried.
    static Xcb* xcb = []() -> Xcb*
    {
        // Under any other video driver SDL's windows have no X window to ask about, so no library
        // is loaded and no connection made.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0)
            return nullptr;
        void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        Xcb* x = new Xcb;
        // Resolved without checking: a missing test-only function leaves its pointer null but does
        // not stop the rest.
        ResolveSymbol(lib, "xcb_warp_pointer", x->warpPointer);
        ResolveSymbol(lib, "xcb_configure_window", x->configureWindow);
        ResolveSymbol(lib, "xcb_get_image", x->getImage);
        ResolveSymbol(lib, "xcb_get_image_reply", x->getImageReply);
        ResolveSymbol(lib, "xcb_get_image_data", x->getImageData);
        ResolveSymbol(lib, "xcb_get_image_data_length", x->getImageDataLength);
        if (!ResolveSymbol(lib, "xcb_connect", x->connect) ||
            !ResolveSymbol(lib, "xcb_connection_has_error", x->hasError) ||
            !ResolveSymbol(lib, "xcb_disconnect", x->disconnect) ||
            !ResolveSymbol(lib, "xcb_query_pointer", x->queryPointer) ||
            !ResolveSymbol(lib, "xcb_query_pointer_reply", x->queryPointerReply) ||
            !ResolveSymbol(lib, "xcb_get_geometry", x->getGeometry) ||
            !ResolveSymbol(lib, "xcb_get_geometry_reply", x->getGeometryReply) ||
            !ResolveSymbol(lib, "xcb_change_window_attributes", x->changeWindowAttributes) ||
            !ResolveSymbol(lib, "xcb_poll_for_event", x->pollForEvent) ||
            !ResolveSymbol(lib, "xcb_flush", x->flush))
        {
            // A required function is missing: the record goes, and null is kept for the rest of
            // the run.
            delete x;
            return nullptr;
        }
        // The display SDL opened: both follow $DISPLAY.
        x->connection = x->connect(nullptr, nullptr);
        // xcb_connect reports failure through an error-flagged connection rather than null, so
        // hasError is what catches an unreachable server; that connection still has to be
        // released.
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

// Counts QueryXWindowSize calls that reach the server; atomic so the count can be read from any
// thread.
std::atomic<uint64_t> gSizeQueries{0};
// The window whose events our connection asked for (main thread).
uint32_t gWatchedWindow = 0;

} // namespace

uint32_t XWindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fills info only when its version field names the SDL the code was built
    // against, which SDL_VERSION sets.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info))
        return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return uint32_t(info.info.x11.window);
#endif
    return 0;
}

bool XServerAvailable()
{
    return XcbOnce() != nullptr;
}

bool QueryXWindowSize(uint32_t xWindow, int* width, int* height)
{
    // A 0 window returns false before the connection is even started.
    const Xcb* xcb = xWindow ? XcbOnce() : nullptr;
    if (!xcb)
        return false;
    // Counted before the request, so a request that gets no reply still counts as a round trip.
    ++gSizeQueries;
    xcb_get_geometry_reply_t* reply =
        xcb->getGeometryReply(xcb->connection, xcb->getGeometry(xcb->connection, xWindow), nullptr);
    if (!reply)
        return false;
    *width = reply->width;
    *height = reply->height;
    std::free(reply);
    // A zero width or height is still written out, but the answer is false, as for a window the
    // server cannot size.
    return *width > 0 && *height > 0;
}

bool XWindowChanged(uint32_t xWindow)
{
    const Xcb* xcb = xWindow ? XcbOnce() : nullptr;
    if (!xcb)
        return true;
    bool changed = false;
    // The first call, or a call for a window SDL made anew, watches that window and answers true,
    // since nothing was known about it before.
    if (xWindow != gWatchedWindow)
    {
        // Event masks are per client: SDL's own stay as they are.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb->changeWindowAttributes(xcb->connection, xWindow, XCB_CW_EVENT_MASK, &mask);
        // Flushed at once so the server starts reporting this window's changes before the queue
        // below is drained.
        xcb->flush(xcb->connection);
        gWatchedWindow = xWindow;
        changed = true;
    }
    // Replies the pointer queries of other threads read leave their events
    // queued here.
    while (xcb_generic_event_t* e = xcb->pollForEvent(xcb->connection))
    {
        // The top bit of response_type marks an event another client sent; masking it treats those
        // like the server's own.
        switch (e->response_type & 0x7F)
        {
        case XCB_CONFIGURE_NOTIFY:
            changed |= reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == xWindow;
            break;
        case XCB_MAP_NOTIFY:
            changed |= reinterpret_cast<xcb_map_notify_event_t*>(e)->window == xWindow;
            break;
        default:
            break;
        }
        std::free(e);
    }
    return changed;
}

uint64_t XWindowSizeQueries()
{
    return gSizeQueries.load();
}

bool PlaceXWindow(uint32_t xWindow, int x, int y, int width, int height)
{
    const Xcb* xcb = xWindow ? XcbOnce() : nullptr;
    if (!xcb || !xcb->configureWindow)
        return false;
    // X takes the values in the order of the mask bits: x, y, width, height.
    const uint32_t place[4] = {uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
    xcb->configureWindow(xcb->connection, xWindow,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         place);
    xcb->flush(xcb->connection);
    return true;
}

bool QueryXPointer(uint32_t xWindow, int* x, int* y)
{
    const Xcb* xcb = xWindow ? XcbOnce() : nullptr;
    if (!xcb)
        return false;
    xcb_query_pointer_reply_t* reply = xcb->queryPointerReply(
        xcb->connection, xcb->queryPointer(xcb->connection, xWindow), nullptr);
    if (!reply)
        return false;
    // Read before the reply is freed; the coordinates are written even when the pointer is on
    // another screen, but the answer is false then.
    const bool sameScreen = reply->same_screen != 0;
    *x = reply->win_x;
    *y = reply->win_y;
    std::free(reply);
    return sameScreen;
}

bool WarpXPointer(uint32_t xWindow, int x, int y)
{
    const Xcb* xcb = xWindow ? XcbOnce() : nullptr;
    if (!xcb || !xcb->warpPointer)
        return false;
    // Queries on this connection come after it: no round trip needed.
    xcb->warpPointer(xcb->connection, XCB_NONE, xWindow, 0, 0, 0, 0, int16_t(x), int16_t(y));
    return true;
}

bool ReadXWindowPixels(uint32_t xWindow, int* width, int* height, std::vector<uint32_t>& rgb)
{
    const Xcb* xcb = xWindow ? XcbOnce() : nullptr;
    int w = 0, h = 0;
    // The size is read first, so the image asked for covers the window exactly as the server has
    // it now.
    if (!xcb || !xcb->getImage || !xcb->getImageReply || !xcb->getImageData ||
        !xcb->getImageDataLength || !QueryXWindowSize(xWindow, &w, &h))
        return false;
    xcb_get_image_reply_t* reply =
        xcb->getImageReply(xcb->connection,
                           xcb->getImage(xcb->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xWindow, 0, 0,
                                         uint16_t(w), uint16_t(h), ~0u),
                           nullptr);
    if (!reply)
        return false;
    // Only the common true-colour layout: 24 bits in 32, little-endian.
    const size_t count = size_t(w) * size_t(h);
    // Anything else, a depth below 24 or data of another length, returns false and leaves rgb and
    // the sizes untouched. For a 640x480 window the data must be exactly 1228800 bytes.
    const bool usable = reply->depth >= 24 && size_t(xcb->getImageDataLength(reply)) == count * 4;
    if (usable)
    {
        rgb.resize(count);
        std::memcpy(rgb.data(), xcb->getImageData(reply), count * 4);
        // Clears the top byte, which the server may fill, so each pixel reads 0x00RRGGBB.
        for (uint32_t& p : rgb)
            p &= 0xFFFFFFu;
        *width = w;
        *height = h;
    }
    std::free(reply);
    return usable;
}

} // namespace platform
