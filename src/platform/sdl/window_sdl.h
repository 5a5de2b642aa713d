#pragma once
// What the platform's SDL code shares about a window. The renderer belongs to
// the window and goes before it; both pointers are null once the window is
// destroyed, and stay null.

#include "platform/window.h"

#include <SDL.h>

#include <string>

namespace platform
{

struct WindowNative
{
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
};

// Starts the video system once for the whole run; false with the reason in
// *error when it cannot start. It stays up (with its GL library loaded) until
// the process ends: windows and displays come and go with every screen-mode
// switch, and unloading the drivers each time costs time and leaks memory
// inside them.
bool StartVideo(std::string* error);

// The window's renderer, made on first use; null when the window is gone or
// no renderer can be had (SDL_GetError tells why).
SDL_Renderer* WindowRenderer(WindowNative& native);

// The pointer tracker behind ReadPointer, told by the window code (main
// thread) which window is the newest and how large it is now.
void TrackPointerWindow(WindowNative& native, int clientWidth, int clientHeight);
void ForgetPointerWindow(const WindowNative& native);
// Picks up the window's size and, on X11, its X window (a renderer may make
// the window anew).
void RefreshPointerWindow(WindowNative& native);
// A posted mouse record's position (client coordinates).
void NotePostedPointer(int x, int y);

// The renderer lost its textures (a device reset): presents fail until the
// display makes its primary surface again.
void MarkSurfacesLost();

} // namespace platform
