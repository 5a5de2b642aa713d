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
    // The renderer draws on the processor (SDL's software renderer, or GL
    // rasterised in software): set when it is made.
    bool mRendererOnProcessor = false;
    // 3D devices drawing with the renderer: while there are any it stays,
    // and the display presents through it too (the window's own surface
    // cannot be mixed with a renderer).
    int mRendererUsers = 0;
    // Counts the renderers made for the window: a texture of an earlier one
    // is gone even where a new renderer has the same address.
    uint32_t mRendererSerial = 0;
    // The frame the window shows (what the game draws): the client size,
    // then whatever the display sets.
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    // The window's real size as last read (ReadDrawableSize); 0 until then.
    int mDrawableWidth = 0;
    int mDrawableHeight = 0;
    // What that read followed, on X11: the X window asked, and the count of
    // window and display events then (an event since has it read again).
    uint32_t mSizeXWindow = 0;
    uint32_t mSizeEvents = 0;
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
// Destroys the window's renderer (and the textures it made), so that the
// window's own surface can show frames; nothing may use it any more.
void DropWindowRenderer(WindowNative& native);

// What a renderer is: its name, and under OpenGL the vendor and renderer
// strings after it; and whether it draws on the processor. Call right after
// making it, while its GL context is current.
struct RendererIdentity
{
    std::string mName;
    std::string mDescription;
    bool mOnProcessor = false;
};
RendererIdentity DescribeRenderer(SDL_Renderer* renderer);
// Whether the renderer SDL picks by default for a window draws on the
// processor, as learnt from the first one made: 1 yes, 0 no, -1 not known.
int DefaultRendererOnProcessor();

// Reads the window's real size (main thread). SDL's own idea of it follows
// every full-screen request at once, carried out or not; on X11 the server
// is asked, elsewhere the renderer's output (or the window) tells. Asking the
// server is a round trip, made only when something may have changed the size
// since it was last asked: a window or display event, the server's own
// report of the window reconfigured, or a mode change (again).
void ReadDrawableSize(WindowNative& native, bool again = false);
// The display's frame size from now on (main thread).
void SetFrameSize(WindowNative& native, int width, int height);
// Where the frame shows in the window, from the sizes last read.
FrameView NativeFrameView(const WindowNative& native);

// The window's real area in the renderer's coordinates. The renderer sizes
// its output from SDL's idea of the window (believed), which a full-screen
// request nobody carried out makes larger than the real one; GL renderers
// count their output from its bottom, so the real window is its bottom part.
SDL_Rect RealArea(int realWidth, int realHeight, int believedHeight, bool countsFromBottom);
// Aims the window's renderer (its window as the target) at the frame's place
// in the real window, scaled: drawing in frame coordinates, or copying over
// the whole viewport, lands where the mouse mapping expects it.
void AimRendererAtFrame(WindowNative& native);
// Aims it at the whole real window, unscaled (reading back what shows);
// the real size is returned.
SDL_Rect AimRendererAtWindow(WindowNative& native);

// The pointer tracker behind ReadPointer, told by the window code (main
// thread) which window is the newest.
void TrackPointerWindow(WindowNative& native);
void ForgetPointerWindow(const WindowNative& native);
// Reads the window's sizes (ReadDrawableSize) for the mapping of pointer
// positions and, on X11, its X window (a renderer may make the window anew).
void RefreshPointerWindow(WindowNative& native);
// A posted mouse record's position (client coordinates).
void NotePostedPointer(int x, int y);

// The renderer lost its textures (a device reset): presents fail until the
// display makes its primary surface again.
void MarkSurfacesLost();

} // namespace platform
