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

// The window's size as the X server has it; false when it cannot tell. A
// round trip to the server: the window code keeps what it read (below).
bool QueryXWindowSize(uint32_t xWindow, int* width, int* height);

// Whether the server reported the window changed (reconfigured, mapped)
// since the last call, from the events of our own connection: no round trip.
// SDL sends no event when the size it already believes in comes true late
// (a window manager carrying out a full-screen request after the fact); the
// server tells every client that asks. The first call for a window asks for
// its events and answers true, as does a call for another window. Main
// thread.
bool XWindowChanged(uint32_t xWindow);

// Size queries made so far (tests: no round trip per poll or present).
uint64_t XWindowSizeQueries();

// Moves and resizes the window behind SDL's back, as a window manager
// would (tests).
bool PlaceXWindow(uint32_t xWindow, int x, int y, int width, int height);

// The pointer over the window, in its coordinates; false when the server
// cannot tell or the pointer is on another screen.
bool QueryXPointer(uint32_t xWindow, int* x, int* y);

// Moves the pointer over the window behind SDL's back (tests).
bool WarpXPointer(uint32_t xWindow, int x, int y);

// The window's pixels as the X server shows them, 0x00RRGGBB row after row
// (tests: what reaches the screen, whatever the renderer believes).
bool ReadXWindowPixels(uint32_t xWindow, int* width, int* height, std::vector<uint32_t>& rgb);

} // namespace platform
