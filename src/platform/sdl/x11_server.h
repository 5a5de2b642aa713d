#pragma once
// What the SDL back end asks the X server itself, where SDL cannot tell or
// tells wrong: where the pointer is (for threads other than the main one),
// and how large a window really is. SDL takes a full-screen request as done
// the moment it is made and sizes its renderer for the whole screen; with no
// window manager to carry it out (a kiosk, a bare X server), or one that
// refuses it, the window keeps its size, and only the server knows.
//
// The server is reached over an xcb connection of our own (xcb is
// thread-safe, and SDL's Xlib connection stays with the main thread); libxcb
// is loaded at run time, as SDL loads its X11 libraries, so the program
// still starts where there is none.

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform
{

// The X window of an SDL window; 0 when it has none (another video driver).
uint32_t XWindowOf(SDL_Window* window);

// Whether an X server is reachable (the video driver is x11 and libxcb
// loads). The connection is made on the first call, which the main thread
// makes.
bool XServerAvailable();

// The window's size as the X server has it; false when it cannot tell.
bool QueryXWindowSize(uint32_t xWindow, int* width, int* height);

// The pointer over the window, in its coordinates; false when the server
// cannot tell or the pointer is on another screen.
bool QueryXPointer(uint32_t xWindow, int* x, int* y);

// Moves the pointer over the window behind SDL's back (tests).
bool WarpXPointer(uint32_t xWindow, int x, int y);

// The window's pixels as the X server shows them, 0x00RRGGBB row after row
// (tests: what reaches the screen, whatever the renderer believes).
bool ReadXWindowPixels(uint32_t xWindow, int* width, int* height, std::vector<uint32_t>& rgb);

} // namespace platform
