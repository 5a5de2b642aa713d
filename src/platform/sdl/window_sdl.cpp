#include "platform/sdl/window_sdl.h"

#include "platform/sdl/window_messages.h"
#include "platform/sdl/x11_server.h"

#include <atomic>
#include <cstring>

namespace platform
{

namespace
{

bool gVideoStarted = false;
// -1 until the first default renderer is made (see DefaultRendererOnProcessor).
std::atomic<int> gDefaultOnProcessor{-1};

// Window and display events queued so far that may change a window's real
// size (counted by the event watch below, on whichever thread queues them).
std::atomic<uint32_t> gSizeEvents{1};

int CountSizeEvents(void*, SDL_Event* e)
{
    if (e->type == SDL_DISPLAYEVENT)
        ++gSizeEvents;
    else if (e->type == SDL_WINDOWEVENT)
        switch (e->window.event)
        {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            ++gSizeEvents;
            break;
        default:
            break;
        }
    return 0;
}

struct WorkAreaOverride
{
    std::atomic<int> mX{0}, mY{0}, mWidth{0}, mHeight{0};
} gWorkArea;

} // namespace

bool StartVideo(std::string* error)
{
    if (gVideoStarted)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        if (error)
            *error = std::string("video system: ") + SDL_GetError();
        return false;
    }
    // Not every video driver has GL; the renderer then does without.
    SDL_GL_LoadLibrary(nullptr);
    // The software renderer draws into the window itself, not through a GL
    // texture, so its output counts from the top like the window (RealArea).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_AddEventWatch(CountSizeEvents, nullptr);
    gVideoStarted = true;
    return true;
}

std::unique_ptr<Window> Window::Create(const std::string& title, int clientWidth, int clientHeight,
                                       bool fullScreen, std::string* error)
{
    if (!StartVideo(error))
        return nullptr;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(Cp1252ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight, flags);
    if (!w)
    {
        if (error)
            *error = std::string("window: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> win(new Window());
    win->mNative = std::make_shared<WindowNative>();
    win->mNative->mWindow = w;
    win->mClientWidth = clientWidth;
    win->mClientHeight = clientHeight;
    win->mNative->mFrameWidth = clientWidth;
    win->mNative->mFrameHeight = clientHeight;
    win->mInput.reset(new Input());
    TrackPointerWindow(*win->mNative);
    // Typed characters arrive as text events.
    SDL_StartTextInput();
    WatchSessionEnd();
    return win;
}

Window::~Window()
{
    if (!mNative || !mNative->mWindow)
        return;
    ForgetPointerWindow(*mNative);
    // The renderer (and the textures it made) must go before its window.
    if (mNative->mRenderer)
        SDL_DestroyRenderer(mNative->mRenderer);
    mNative->mRenderer = nullptr;
    SDL_DestroyWindow(mNative->mWindow);
    mNative->mWindow = nullptr;
}

bool Window::IsFullScreen() const
{
    return (SDL_GetWindowFlags(mNative->mWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::Show()
{
    SDL_ShowWindow(mNative->mWindow);
}

void Window::Hide()
{
    SDL_HideWindow(mNative->mWindow);
}

bool Window::IsVisible() const
{
    return (SDL_GetWindowFlags(mNative->mWindow) & SDL_WINDOW_SHOWN) != 0;
}

bool Window::VideoAvailable(std::string* error)
{
    return StartVideo(error);
}

bool Window::GetWorkArea(int* x, int* y, int* width, int* height)
{
    if (gWorkArea.mWidth > 0)
    {
        *x = gWorkArea.mX;
        *y = gWorkArea.mY;
        *width = gWorkArea.mWidth;
        *height = gWorkArea.mHeight;
        return true;
    }
    if (!StartVideo(nullptr))
        return false;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0)
        return false;
    *x = r.x;
    *y = r.y;
    *width = r.w;
    *height = r.h;
    return true;
}

void Window::GetBorders(int* left, int* top, int* right, int* bottom) const
{
    int t = 0, l = 0, b = 0, r = 0;
    // Drivers without decorations (or that cannot tell) leave them at 0.
    if (mNative->mWindow && SDL_GetWindowBordersSize(mNative->mWindow, &t, &l, &b, &r) != 0)
        t = l = b = r = 0;
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
}

void Window::SetFramePosition(int x, int y)
{
    if (!mNative->mWindow)
        return;
    int l, t, r, b;
    GetBorders(&l, &t, &r, &b);
    SDL_SetWindowPosition(mNative->mWindow, x + l, y + t);
    // The video system reports no move it made itself; the program still
    // hears of it, as it would of a drag.
    PostMessage({WM_MOVE, 0, MakeLParam(x + l, y + t)});
}

void Window::GetFramePosition(int* x, int* y) const
{
    int cx = 0, cy = 0;
    if (mNative->mWindow)
        SDL_GetWindowPosition(mNative->mWindow, &cx, &cy);
    int l, t, r, b;
    GetBorders(&l, &t, &r, &b);
    *x = cx - l;
    *y = cy - t;
}

bool Window::IsMinimized() const
{
    return mNative->mWindow && (SDL_GetWindowFlags(mNative->mWindow) & SDL_WINDOW_MINIMIZED);
}

bool Window::IsMaximized() const
{
    return mNative->mWindow && (SDL_GetWindowFlags(mNative->mWindow) & SDL_WINDOW_MAXIMIZED);
}

bool Window::HasInputFocus() const
{
    return mNative->mWindow && SDL_GetKeyboardFocus() == mNative->mWindow;
}

void Window::Raise()
{
    if (!mNative->mWindow)
        return;
    if (IsMinimized())
        SDL_RestoreWindow(mNative->mWindow);
    SDL_RaiseWindow(mNative->mWindow);
}

SDL_Renderer* WindowRenderer(WindowNative& native)
{
    if (!native.mRenderer && native.mWindow)
    {
        // A GL renderer may remake the window, which then comes back where it
        // was first opened: keep the place it was moved to.
        int x = 0, y = 0;
        SDL_GetWindowPosition(native.mWindow, &x, &y);
        native.mRenderer = SDL_CreateRenderer(native.mWindow, -1, 0);
        if (native.mRenderer)
        {
            ++native.mRendererSerial;
            native.mRendererOnProcessor = DescribeRenderer(native.mRenderer).mOnProcessor;
            gDefaultOnProcessor = native.mRendererOnProcessor ? 1 : 0;
        }
        int nx = x, ny = y;
        SDL_GetWindowPosition(native.mWindow, &nx, &ny);
        if (native.mRenderer && !(SDL_GetWindowFlags(native.mWindow) & SDL_WINDOW_FULLSCREEN) &&
            (nx != x || ny != y))
            SDL_SetWindowPosition(native.mWindow, x, y);
    }
    return native.mRenderer;
}

void DropWindowRenderer(WindowNative& native)
{
    if (native.mRenderer)
        SDL_DestroyRenderer(native.mRenderer);
    native.mRenderer = nullptr;
    native.mRendererOnProcessor = false;
}

RendererIdentity DescribeRenderer(SDL_Renderer* renderer)
{
    RendererIdentity id;
    SDL_RendererInfo info;
    std::memset(&info, 0, sizeof info);
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0)
        return id;
    id.mName = info.name ? info.name : "";
    id.mDescription = id.mName;
    id.mOnProcessor = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (id.mName.compare(0, 6, "opengl") == 0)
    {
        // The renderer's context is current on this thread.
        using GetString = const unsigned char* (*)(unsigned);
        auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        if (glGetString)
            for (unsigned what : {0x1F00u /* vendor */, 0x1F01u /* renderer */})
                if (const unsigned char* s = glGetString(what))
                    id.mDescription += std::string(", ") + reinterpret_cast<const char*>(s);
    }
    // GL drivers that rasterise on the processor are no graphics card either.
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (id.mDescription.find(cpu) != std::string::npos)
            id.mOnProcessor = true;
    return id;
}

int DefaultRendererOnProcessor()
{
    return gDefaultOnProcessor.load();
}

void ReadDrawableSize(WindowNative& native, bool again)
{
    if (!native.mWindow)
        return;
    int w = 0;
    int h = 0;
    const uint32_t xWindow = XServerAvailable() ? XWindowOf(native.mWindow) : 0;
    const uint32_t events = gSizeEvents.load();
    // The server's report is taken whatever else holds: its events queue up.
    const bool changed = xWindow != 0 && XWindowChanged(xWindow);
    if (xWindow != 0 && !again && !changed && xWindow == native.mSizeXWindow &&
        events == native.mSizeEvents && native.mDrawableWidth > 0 && native.mDrawableHeight > 0)
        return;
    if (xWindow != 0 && QueryXWindowSize(xWindow, &w, &h))
    {
        native.mSizeXWindow = xWindow;
        native.mSizeEvents = events;
    }
    else
    {
        native.mSizeXWindow = 0;
        if (!native.mRenderer || SDL_GetRendererOutputSize(native.mRenderer, &w, &h) != 0)
            SDL_GetWindowSize(native.mWindow, &w, &h);
    }
    native.mDrawableWidth = w;
    native.mDrawableHeight = h;
}

void SetFrameSize(WindowNative& native, int width, int height)
{
    native.mFrameWidth = width;
    native.mFrameHeight = height;
    ReadDrawableSize(native, true);
    RefreshPointerWindow(native);
}

FrameView NativeFrameView(const WindowNative& native)
{
    return FitFrame(native.mDrawableWidth, native.mDrawableHeight, native.mFrameWidth,
                    native.mFrameHeight);
}

SDL_Rect RealArea(int realWidth, int realHeight, int believedHeight, bool countsFromBottom)
{
    return SDL_Rect{0, countsFromBottom ? believedHeight - realHeight : 0, realWidth, realHeight};
}

namespace
{
// The window's real area in the renderer's coordinates; its size when not
// read yet is the renderer's own.
SDL_Rect RealAreaOf(WindowNative& native)
{
    int bw = 0;
    int bh = 0;
    SDL_GetRendererOutputSize(native.mRenderer, &bw, &bh);
    if (native.mDrawableWidth <= 0 || native.mDrawableHeight <= 0)
        return SDL_Rect{0, 0, bw, bh};
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(native.mRenderer, &info);
    const bool fromBottom = info.name && std::strncmp(info.name, "opengl", 6) == 0;
    return RealArea(native.mDrawableWidth, native.mDrawableHeight, bh, fromBottom);
}
} // namespace

SDL_Rect AimRendererAtWindow(WindowNative& native)
{
    if (!native.mRenderer)
        return SDL_Rect{0, 0, 0, 0};
    // No logical size: SDL's would be fitted into its own idea of the window.
    SDL_RenderSetLogicalSize(native.mRenderer, 0, 0);
    SDL_RenderSetScale(native.mRenderer, 1.0f, 1.0f);
    SDL_Rect real = RealAreaOf(native);
    SDL_RenderSetViewport(native.mRenderer, &real);
    return real;
}

void AimRendererAtFrame(WindowNative& native)
{
    if (!native.mRenderer)
        return;
    const SDL_Rect real = AimRendererAtWindow(native);
    const FrameView v = NativeFrameView(native);
    if (native.mFrameWidth <= 0 || native.mFrameHeight <= 0 || v.mWidth <= 0 || v.mHeight <= 0)
        return;
    // The viewport is given in scaled units: set it unscaled, then scale.
    SDL_Rect viewport{real.x + v.mLeft, real.y + v.mTop, v.mWidth, v.mHeight};
    SDL_RenderSetViewport(native.mRenderer, &viewport);
    SDL_RenderSetScale(native.mRenderer, float(v.mWidth) / float(native.mFrameWidth),
                       float(v.mHeight) / float(native.mFrameHeight));
}

namespace window_test
{

void OverrideWorkArea(int x, int y, int width, int height)
{
    gWorkArea.mX = x;
    gWorkArea.mY = y;
    gWorkArea.mHeight = height;
    gWorkArea.mWidth = width;
}

} // namespace window_test

} // namespace platform
