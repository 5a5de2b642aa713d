#include "platform/sdl/window_sdl.h"

#include "platform/sdl/window_messages.h"

namespace platform
{

namespace
{

bool gVideoStarted = false;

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
    win->mInput.reset(new Input());
    // Typed characters arrive as text events.
    SDL_StartTextInput();
    WatchSessionEnd();
    return win;
}

Window::~Window()
{
    if (!mNative || !mNative->mWindow)
        return;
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

SDL_Renderer* WindowRenderer(WindowNative& native)
{
    if (!native.mRenderer && native.mWindow)
        native.mRenderer = SDL_CreateRenderer(native.mWindow, -1, 0);
    return native.mRenderer;
}

} // namespace platform
