// Cursors on SDL: colour cursors from ARGB pixels, the system shapes, and
// hiding the cursor. A cursor without an SDL object stands for SDL's default
// cursor (video drivers without cursor support, such as the headless ones,
// make none).

#include "platform/cursor.h"
#include "platform/sdl/window_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

namespace platform
{

struct Cursor::Native
{
    SDL_Cursor* mCursor = nullptr;
    // One of the system's shapes: lives until the process ends.
    bool mSystem = false;
};

namespace
{

const Cursor* gShown = nullptr;

bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

SDL_SystemCursor SdlShape(SystemCursor which)
{
    switch (which)
    {
    case SystemCursor::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::No:
        return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::Arrow:
        break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

constexpr int kSystemCount = int(SystemCursor::Hand) + 1;

} // namespace

Cursor::Cursor() : mNative(new Native) {}

Cursor::~Cursor()
{
    if (gShown == this)
    {
        if (mNative->mSystem)
            gShown = nullptr; // the run is ending
        else
            ShowCursor(System(SystemCursor::Arrow));
    }
    if (mNative->mCursor)
        SDL_FreeCursor(mNative->mCursor);
}

std::unique_ptr<Cursor> Cursor::CreateColor(const CursorPixels& pixels, std::string* error)
{
    if (pixels.mWidth <= 0 || pixels.mHeight <= 0 || pixels.mWidth > kMaxCursorSide ||
        pixels.mHeight > kMaxCursorSide ||
        pixels.mPixels.size() != size_t(pixels.mWidth) * size_t(pixels.mHeight))
    {
        Fail(error, "cursor pixels of a wrong size");
        return nullptr;
    }
    if (!StartVideo(error))
        return nullptr;
    // SDL reads the pixels while making the cursor and keeps its own copy.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels.mPixels.data()), pixels.mWidth, pixels.mHeight, 32,
        pixels.mWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
    {
        Fail(error, std::string("cursor surface: ") + SDL_GetError());
        return nullptr;
    }
    // SDL refuses a hot spot outside the picture.
    const int hotX = std::clamp(pixels.mHotX, 0, pixels.mWidth - 1);
    const int hotY = std::clamp(pixels.mHotY, 0, pixels.mHeight - 1);
    SDL_Cursor* made = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    // A video driver without any cursor (no default one either) cannot show
    // one: the cursor then stands for the default, as on such drivers
    // every cursor does.
    if (!made && SDL_GetDefaultCursor())
    {
        Fail(error, std::string("colour cursor: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Cursor> cursor(new Cursor());
    cursor->mNative->mCursor = made;
    return cursor;
}

std::unique_ptr<Cursor> Cursor::CreateMonochrome(const uint8_t* andPlane, const uint8_t* xorPlane,
                                                 int width, int height, int hotX, int hotY,
                                                 std::string* error)
{
    CursorPixels pixels;
    pixels.mWidth = width;
    pixels.mHeight = height;
    pixels.mHotX = hotX;
    pixels.mHotY = hotY;
    pixels.mPixels = MonochromeToArgb(andPlane, xorPlane, width, height);
    return CreateColor(pixels, error);
}

std::unique_ptr<Cursor> Cursor::FromFile(const std::string& path, std::string* error)
{
    CursorPixels pixels;
    if (!LoadCursorFile(path, pixels, error))
        return nullptr;
    std::string why;
    std::unique_ptr<Cursor> cursor = CreateColor(pixels, &why);
    if (!cursor)
        Fail(error, path + ": " + why);
    return cursor;
}

const Cursor* Cursor::System(SystemCursor which)
{
    // Kept until the process ends, as the system's own shapes are.
    static std::unique_ptr<Cursor> shapes[kSystemCount];
    std::unique_ptr<Cursor>& slot = shapes[int(which)];
    if (!slot)
    {
        slot.reset(new Cursor());
        slot->mNative->mSystem = true;
        if (StartVideo(nullptr))
            slot->mNative->mCursor = SDL_CreateSystemCursor(SdlShape(which));
    }
    return slot.get();
}

void ShowCursor(const Cursor* cursor)
{
    gShown = cursor;
    if (!cursor)
    {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* sdl = cursor->mNative->mCursor;
    if (!sdl)
        sdl = SDL_GetDefaultCursor();
    if (sdl)
        SDL_SetCursor(sdl);
    SDL_ShowCursor(SDL_ENABLE);
}

const Cursor* ShownCursor()
{
    return gShown;
}

} // namespace platform
