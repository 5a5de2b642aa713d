#include "platform/sdl/window_sdl.h"

namespace platform
{

namespace
{

// cp1252 code points of bytes 0x80..0x9F (0 = unassigned, shown as '?').
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string Cp1252ToUtf8(const std::string& in)
{
    std::string out;
    for (unsigned char c : in)
    {
        uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0)
            cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : '?';
        if (cp < 0x80)
            out += char(cp);
        else if (cp < 0x800)
        {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        }
        else
        {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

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
