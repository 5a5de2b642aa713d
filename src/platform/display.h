#pragma once
// The display: surfaces in the screen's pixel format, shaped after what a
// DirectDraw user expects (create, lock, blit with colour key, flip, result
// codes), presented to the window.
//
// Surfaces are plain memory of our own. Presenting shows the primary surface
// (whole or a rectangle), or any surface of its size and format in its place
// (PresentFrom, which spares the copy into the primary). On a graphics card
// the window's renderer shows it through a texture; where the renderer would
// draw on the processor, the frame is written into the window's own pixels,
// only the rows that changed, with no renderer at all. Full screen is desktop
// full screen with a logical size, so callers always see the size they asked
// for and mouse coordinates arrive in that space.
//
// Threads: surfaces may be used from any thread under the caller's own lock.
// Everything that reaches the video system (cooperative level, mode, present,
// flip) belongs to the thread that set the cooperative level; a present asked
// from another thread is kept and carried out by PresentPending.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

class Window;

// HRESULT-style results with the values DirectX gives them, so that failure
// texts name them the same way. Negative = failure.
using HResult = int32_t;

constexpr HResult MakeDisplayError(uint32_t n)
{
    return HResult(0x88760000u + n);
}

constexpr HResult DD_OK = 0;
constexpr HResult DDERR_UNSUPPORTED = HResult(0x80004001u);
constexpr HResult DDERR_GENERIC = HResult(0x80004005u);
constexpr HResult DDERR_NOTINITIALIZED = HResult(0x800401F0u);
constexpr HResult DDERR_OUTOFMEMORY = HResult(0x8007000Eu);
constexpr HResult DDERR_INVALIDPARAMS = HResult(0x80070057u);
constexpr HResult DDERR_INVALIDMODE = MakeDisplayError(120);
constexpr HResult DDERR_INVALIDOBJECT = MakeDisplayError(130);
constexpr HResult DDERR_INVALIDPIXELFORMAT = MakeDisplayError(145);
constexpr HResult DDERR_INVALIDRECT = MakeDisplayError(150);
constexpr HResult DDERR_NOCOOPERATIVELEVELSET = MakeDisplayError(212);
constexpr HResult DDERR_NOEXCLUSIVEMODE = MakeDisplayError(225);
constexpr HResult DDERR_NOTFOUND = MakeDisplayError(255);
constexpr HResult DDERR_COLORKEYNOTSET = MakeDisplayError(400);
constexpr HResult DDERR_SURFACEBUSY = MakeDisplayError(430);
constexpr HResult DDERR_SURFACELOST = MakeDisplayError(450);
constexpr HResult DDERR_NODIRECTDRAWHW = MakeDisplayError(563);
constexpr HResult DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDisplayError(564);
constexpr HResult DDERR_NOHWND = MakeDisplayError(569);
constexpr HResult DDERR_NOTFLIPPABLE = MakeDisplayError(582);
constexpr HResult DDERR_NOTLOCKED = MakeDisplayError(584);
constexpr HResult DDERR_UNSUPPORTEDMODE = MakeDisplayError(590);

constexpr bool Failed(HResult hr)
{
    return hr < 0;
}

// ---------------------------------------------------------------------------
// Pixel formats

enum class PixelLayout
{
    XRGB8888,
    RGB565,
    RGB555,
    BGR565,
};

struct PixelFormat
{
    int mBits = 0; // 16 or 32
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;

    bool operator==(const PixelFormat& o) const
    {
        return mBits == o.mBits && mRedMask == o.mRedMask && mGreenMask == o.mGreenMask &&
               mBlueMask == o.mBlueMask;
    }
    bool operator!=(const PixelFormat& o) const { return !(*this == o); }
};

PixelFormat FormatOf(PixelLayout layout);

// "8888", "565", "555" or "bgr565" (case-insensitive); false for anything else.
bool ParseDisplayFormat(const std::string& text, PixelLayout& out);

// The layout asked for by XE_DISPLAY_FORMAT; false when unset or not understood.
bool DisplayFormatFromEnvironment(PixelLayout& out);

// Depth a desktop counts as: 24 bits stored in 4 bytes is 32-bit.
int DesktopDepth(int bitsPerPixel, int bytesPerPixel);

// A channel mask's lowest bit (32 for no bits) and its width.
inline int MaskLowBit(uint32_t mask)
{
    return mask ? __builtin_ctz(mask) : 32;
}
inline int MaskBitCount(uint32_t mask)
{
    return __builtin_popcount(mask);
}

// A pixel value as 0xFFRRGGBB; narrow channels are widened by repeating
// their top bits, so a 5-bit 31 gives 255.
uint32_t PixelToArgb(uint32_t pixel, const PixelFormat& format);

// ---------------------------------------------------------------------------
// Surfaces

// Rectangle of pixels left..right-1 by top..bottom-1.
struct SurfaceRect
{
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
};

struct LockedSurface
{
    uint8_t* mPixels = nullptr;
    int32_t mPitch = 0; // bytes from one row to the next
    int mWidth = 0;
    int mHeight = 0;
    int mBits = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
};

// Blt flags. DDBLT_WAIT is accepted for the callers' sake: blits never wait.
constexpr uint32_t DDBLT_WAIT = 1u << 0;
constexpr uint32_t DDBLT_KEYSRC = 1u << 1;    // skip source pixels equal to its colour key
constexpr uint32_t DDBLT_COLORFILL = 1u << 2; // fill the destination with a pixel value

// Lock flags; accepted, with no effect on memory surfaces.
constexpr uint32_t DDLOCK_WAIT = 1u << 0;
constexpr uint32_t DDLOCK_READONLY = 1u << 1;
constexpr uint32_t DDLOCK_WRITEONLY = 1u << 2;

class Surface
{
public:
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int32_t Pitch() const { return mPitch; }
    const PixelFormat& Format() const { return mFormat; }
    bool IsPrimary() const { return mPrimary; }

    // Pointer, pitch, size and format of the pixels. Locks nest; each
    // successful Lock pairs with one Unlock.
    HResult Lock(LockedSurface& out, uint32_t flags = 0);
    HResult Unlock();
    int LockCount() const { return mLockCount; }

    // Copies src's rectangle into this surface's rectangle (null = whole
    // surface), stretching nearest-neighbour when the sizes differ, skipping
    // source pixels equal to src's colour key with DDBLT_KEYSRC. With
    // DDBLT_COLORFILL, src is ignored and the rectangle is filled with
    // fillValue. A rectangle not wholly inside its surface fails with
    // DDERR_INVALIDRECT and copies nothing; a locked surface fails with
    // DDERR_SURFACEBUSY.
    HResult Blt(const SurfaceRect* dstRect, Surface* src, const SurfaceRect* srcRect,
                uint32_t flags, uint32_t fillValue = 0);

    // Source colour key (compared on the channel bits only).
    HResult SetColorKey(uint32_t key);
    void ClearColorKey() { mHasColorKey = false; }
    bool GetColorKey(uint32_t& key) const;

    // The back buffer of a primary made with one; DDERR_NOTFOUND otherwise.
    HResult GetAttachedSurface(std::shared_ptr<Surface>& out) const;

private:
    friend class Display;
    Surface(int width, int height, const PixelFormat& format, bool primary);
    bool Allocate();
    const uint8_t* Row(int y) const { return mPixels.get() + size_t(y) * size_t(mPitch); }
    uint8_t* Row(int y) { return mPixels.get() + size_t(y) * size_t(mPitch); }
    bool Inside(const SurfaceRect& r) const;
    void SwapPixels(Surface& other);

    int mWidth;
    int mHeight;
    int32_t mPitch = 0;
    PixelFormat mFormat;
    bool mPrimary;
    std::unique_ptr<uint8_t[]> mPixels;
    int mLockCount = 0;
    bool mHasColorKey = false;
    uint32_t mColorKey = 0;
    std::shared_ptr<Surface> mBackBuffer;
};

using SurfacePtr = std::shared_ptr<Surface>;

// ---------------------------------------------------------------------------
// The display object

// Cooperative levels.
constexpr uint32_t DDSCL_NORMAL = 1u << 0;
constexpr uint32_t DDSCL_FULLSCREEN = 1u << 1;
constexpr uint32_t DDSCL_EXCLUSIVE = 1u << 2;

// Surface caps. Memory placement and the 3D flag are accepted and have no
// effect: every surface is system memory.
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 1u << 0;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 1u << 1;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 1u << 2;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 1u << 3;
constexpr uint32_t DDSCAPS_3DDEVICE = 1u << 4;
constexpr uint32_t DDSCAPS_FLIP = 1u << 5;
constexpr uint32_t DDSCAPS_COMPLEX = 1u << 6;

struct SurfaceDesc
{
    uint32_t mCaps = 0;
    int mWidth = 0; // ignored for the primary, which covers the screen
    int mHeight = 0;
    int mBackBufferCount = 0; // primary with DDSCAPS_FLIP: 1
};

struct DesktopMode
{
    int mWidth = 0;
    int mHeight = 0;
    int mBits = 0;        // after the 24-in-4 rule
    int mRefreshRate = 0; // Hz; 0 = unknown
};

// A copy of the primary as it was last presented.
struct PresentedFrame
{
    int mWidth = 0;
    int mHeight = 0;
    PixelFormat mFormat;
    std::vector<uint32_t> mPixels; // raw pixel values, row after row, no gaps
};

class Display
{
public:
    // Starts the video system and makes a display (DDERR_NODIRECTDRAWHW when
    // there is no video system).
    static HResult Create(std::unique_ptr<Display>& out);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The desktop as read when the display was made or last given a window.
    DesktopMode GetDesktopMode() const;

    // Format every surface is made in now: XE_DISPLAY_FORMAT when set, else
    // from the mode's depth in full screen or the desktop's in a window.
    // Its depth is the desktop's (not 16 or 32) when that cannot be used.
    PixelFormat GetDisplayFormat() const;

    // DDSCL_NORMAL: windowed on the window. DDSCL_FULLSCREEN|DDSCL_EXCLUSIVE:
    // the window may take the screen with SetDisplayMode. DDSCL_NORMAL with
    // no window leaves full screen on the window bound before, if it is
    // still there.
    HResult SetCooperativeLevel(Window* window, uint32_t flags);
    // Desktop full screen showing width x height (logical size), vsync on.
    HResult SetDisplayMode(int width, int height, int bits);
    // Back to a plain window, vsync off.
    HResult RestoreDisplayMode();
    HResult GetMonitorFrequency(uint32_t& hz) const;
    HResult FlipToGDISurface() { return DD_OK; }

    // Offscreen surfaces of any size, or the primary (with one back buffer
    // when DDSCAPS_FLIP is given). The primary needs a cooperative level.
    HResult CreateSurface(const SurfaceDesc& desc, SurfacePtr& out);

    // Shows the primary: the rectangle (null = the whole surface) goes to
    // the window, scaled into the frame's place there.
    HResult Present(const SurfaceRect* rect = nullptr);
    // Shows source in place of the primary, which is left as it was (it no
    // longer holds what shows): a surface of the primary's size and format
    // (else DDERR_INVALIDPARAMS or DDERR_INVALIDPIXELFORMAT), on the
    // display's thread only (else DDERR_INVALIDPARAMS). Presents of the
    // primary still waiting are dropped.
    HResult PresentFrom(const Surface& source, const SurfaceRect* rect = nullptr);
    // The last present went to the window's own pixels, not its renderer.
    bool PresentedOnWindowSurface() const;
    // The window's own pixels hold the last frame presented unscaled, in
    // target's size and format, so ReadShown can copy it back. Display's
    // thread only.
    bool CanReadShown(const Surface& target) const;
    // Copies what the window shows of the last frame into target: on the
    // display's thread only (else DDERR_INVALIDPARAMS), DDERR_UNSUPPORTED
    // when CanReadShown is false or the window's pixels were lost since.
    HResult ReadShown(Surface& target);
    // Full screen: exchanges the primary with its back buffer and presents.
    HResult Flip();
    // Carries out a present asked for from another thread; call on the
    // display's thread. False when none was waiting.
    bool PresentPending();

    // Keeps a copy of each presented frame for ReadPresentedFrame (tests and
    // screenshots); off by default.
    void SetKeepPresentedFrame(bool keep);
    bool ReadPresentedFrame(PresentedFrame& out) const;

    // Number of presents carried out (for tests and statistics).
    uint64_t PresentCount() const;

    struct Impl;

private:
    Display();
    std::unique_ptr<Impl> mImpl;
};

// Failure injection for tests, process-wide. Each failure applies to the
// next matching call only.
namespace display_test
{
void FailNextSurfaceCreation(HResult hr = DDERR_SURFACELOST);
void FailNextModeSet(HResult hr = DDERR_SURFACELOST);
void FailNextPresent(HResult hr = DDERR_SURFACELOST);
// Loses the display as a device reset does: every present and flip fails with
// DDERR_SURFACELOST until a primary surface is made again.
void LoseSurfaces();
// Leaving a window (no window named) is never failed.
void FailNextCooperativeLevel(HResult hr = DDERR_SURFACELOST);
// Pretends the desktop reports this depth (bits, bytes per pixel) and
// refresh rate; bits 0 = the real desktop, refresh -1 = the real one.
void OverrideDesktop(int bitsPerPixel, int bytesPerPixel, int refreshRate);
// Where presents go: as the display chooses, or through the window's
// renderer, or into the window's own surface (unless a 3D device draws with
// the renderer, which then shows the frames).
enum class PresentPath
{
    Auto,
    Renderer,
    WindowSurface,
};
void ForcePresentPath(PresentPath path);
// Clears every pending failure and override.
void Reset();
} // namespace display_test

} // namespace platform
