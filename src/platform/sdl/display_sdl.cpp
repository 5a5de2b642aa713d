// The display object on SDL: the window's renderer shows the primary surface
// through a streaming texture of the same pixel format.

#include "platform/display.h"
#include "platform/display_capture.h"
#include "platform/sdl/window_sdl.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform
{

namespace
{

std::atomic<HResult> gFailSurface{0};
std::atomic<HResult> gFailMode{0};
std::atomic<HResult> gFailPresent{0};
std::atomic<HResult> gFailCooperative{0};
std::atomic<int> gDesktopBits{0};
std::atomic<int> gDesktopBytes{0};
std::atomic<int> gDesktopRefresh{-1};
// The video system dropped what the renderer held (a device reset, or the
// test hook): presents fail until the display makes its primary surface anew.
std::atomic<bool> gSurfacesLost{false};

std::atomic<bool> gCaptureScreen{false};
std::mutex gCaptureMutex;
int gCaptureWidth = 0;
int gCaptureHeight = 0;
std::vector<uint32_t> gCapture;

// The whole real window, not just the frame: the bars are read too.
void CaptureOutput(WindowNative& native)
{
    const SDL_Rect real = AimRendererAtWindow(native);
    std::vector<uint32_t> px(size_t(std::max(real.w, 0)) * size_t(std::max(real.h, 0)));
    const bool read =
        !px.empty() && SDL_RenderReadPixels(native.mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                            px.data(), real.w * 4) == 0;
    AimRendererAtFrame(native);
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gCaptureWidth = read ? real.w : 0;
    gCaptureHeight = read ? real.h : 0;
    gCapture = read ? std::move(px) : std::vector<uint32_t>();
}

HResult TakeFailure(std::atomic<HResult>& slot)
{
    return slot.exchange(0);
}

Uint32 SdlFormatOf(const PixelFormat& f)
{
    if (f == FormatOf(PixelLayout::RGB565))
        return SDL_PIXELFORMAT_RGB565;
    if (f == FormatOf(PixelLayout::RGB555))
        return SDL_PIXELFORMAT_RGB555;
    if (f == FormatOf(PixelLayout::BGR565))
        return SDL_PIXELFORMAT_BGR565;
    return SDL_PIXELFORMAT_RGB888;
}

SurfaceRect Union(const SurfaceRect& a, const SurfaceRect& b)
{
    return {std::min(a.mLeft, b.mLeft), std::min(a.mTop, b.mTop), std::max(a.mRight, b.mRight),
            std::max(a.mBottom, b.mBottom)};
}

// Largest surface side and byte size handed out; beyond that the request is
// treated as out of memory.
constexpr int kMaxSide = 32768;
constexpr size_t kMaxBytes = size_t(1) << 30;

} // namespace

struct Display::Impl
{
    std::shared_ptr<WindowNative> mNative;
    int mClientWidth = 0;
    int mClientHeight = 0;
    std::thread::id mThread;
    uint32_t mLevel = 0;

    bool mModeSet = false;
    int mModeWidth = 0;
    int mModeHeight = 0;
    int mModeBits = 0;

    bool mHaveOverride = false;
    PixelLayout mOverride = PixelLayout::XRGB8888;

    // Read on the display's thread only, so surfaces can be made on any.
    DesktopMode mDesktop;
    std::weak_ptr<Surface> mPrimary;

    // The texture and the renderer it was made by (gone with its window).
    SDL_Texture* mTexture = nullptr;
    SDL_Renderer* mTextureRenderer = nullptr;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    Uint32 mTextureFormat = 0;

    std::mutex mMutex; // pending present and kept frame
    bool mPending = false;
    bool mPendingWhole = false;
    SurfaceRect mPendingRect;
    bool mKeep = false;
    PresentedFrame mLastFrame;
    std::atomic<uint64_t> mPresents{0};

    SDL_Renderer* Renderer() const
    {
        return mNative && mNative->mWindow ? mNative->mRenderer : nullptr;
    }

    void DropTexture()
    {
        // A texture whose renderer is gone went with it.
        if (mTexture && Renderer() == mTextureRenderer)
            SDL_DestroyTexture(mTexture);
        mTexture = nullptr;
        mTextureRenderer = nullptr;
    }

    void SetVSync(bool on)
    {
        if (SDL_Renderer* r = Renderer())
            SDL_RenderSetVSync(r, on ? 1 : 0); // not every driver can; harmless then
    }

    void ReadDesktop();
    HResult PresentNow(const SurfaceRect* rect);
    HResult PresentOrQueue(const SurfaceRect* rect);
};

Display::Display() : mImpl(new Impl) {}

Display::~Display()
{
    mImpl->DropTexture();
}

HResult Display::Create(std::unique_ptr<Display>& out)
{
    out.reset();
    if (!StartVideo(nullptr))
        return DDERR_NODIRECTDRAWHW;
    out.reset(new Display());
    out->mImpl->ReadDesktop();
    out->mImpl->mHaveOverride = DisplayFormatFromEnvironment(out->mImpl->mOverride);
    return DD_OK;
}

void Display::Impl::ReadDesktop()
{
    int index = 0;
    if (mNative && mNative->mWindow)
        index = std::max(0, SDL_GetWindowDisplayIndex(mNative->mWindow));
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(index, &dm) == 0)
    {
        mDesktop.mWidth = dm.w;
        mDesktop.mHeight = dm.h;
        mDesktop.mBits =
            DesktopDepth(int(SDL_BITSPERPIXEL(dm.format)), int(SDL_BYTESPERPIXEL(dm.format)));
        mDesktop.mRefreshRate = dm.refresh_rate;
    }
}

DesktopMode Display::GetDesktopMode() const
{
    DesktopMode m = mImpl->mDesktop;
    if (int bits = gDesktopBits.load())
        m.mBits = DesktopDepth(bits, gDesktopBytes.load());
    if (int hz = gDesktopRefresh.load(); hz >= 0)
        m.mRefreshRate = hz;
    return m;
}

PixelFormat Display::GetDisplayFormat() const
{
    if (mImpl->mModeSet)
    {
        if (mImpl->mHaveOverride)
            return FormatOf(mImpl->mOverride);
        return FormatOf(mImpl->mModeBits == 16 ? PixelLayout::RGB565 : PixelLayout::XRGB8888);
    }
    const int depth = GetDesktopMode().mBits;
    if (depth != 16 && depth != 32)
    {
        PixelFormat f;
        f.mBits = depth;
        if (depth == 24)
        {
            f.mRedMask = 0xFF0000u;
            f.mGreenMask = 0xFF00u;
            f.mBlueMask = 0xFFu;
        }
        return f;
    }
    if (mImpl->mHaveOverride)
        return FormatOf(mImpl->mOverride);
    return FormatOf(depth == 16 ? PixelLayout::RGB565 : PixelLayout::XRGB8888);
}

HResult Display::SetCooperativeLevel(Window* window, uint32_t flags)
{
    const bool normal = (flags & DDSCL_NORMAL) != 0;
    const bool full = (flags & DDSCL_FULLSCREEN) && (flags & DDSCL_EXCLUSIVE);
    if (normal == full)
        return DDERR_INVALIDPARAMS;
    Impl& d = *mImpl;
    if (!window && normal)
    {
        // No window named: leave the one bound, if it is still there, windowed.
        RestoreDisplayMode();
        d.mLevel = flags;
        return DD_OK;
    }
    if (HResult f = TakeFailure(gFailCooperative))
        return f;
    if (!window || !window->Native() || !window->Native()->mWindow)
        return DDERR_NOHWND;

    if (d.mNative != window->Native())
    {
        d.DropTexture();
        d.mNative = window->Native();
        d.mModeSet = false;
    }
    d.mClientWidth = window->ClientWidth();
    d.mClientHeight = window->ClientHeight();
    if (!WindowRenderer(*d.mNative))
        return DDERR_NODIRECTDRAWHW;
    d.mThread = std::this_thread::get_id();
    d.mLevel = flags;
    d.ReadDesktop();
    if (normal)
    {
        if (SDL_GetWindowFlags(d.mNative->mWindow) & SDL_WINDOW_FULLSCREEN)
            SDL_SetWindowFullscreen(d.mNative->mWindow, 0);
        d.mModeSet = false;
        SetFrameSize(*d.mNative, d.mClientWidth, d.mClientHeight);
        d.SetVSync(false);
    }
    return DD_OK;
}

HResult Display::SetDisplayMode(int width, int height, int bits)
{
    if (HResult f = TakeFailure(gFailMode))
        return f;
    Impl& d = *mImpl;
    if (!(d.mLevel & DDSCL_EXCLUSIVE) || !d.Renderer())
        return DDERR_NOEXCLUSIVEMODE;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        (bits != 16 && bits != 32))
        return DDERR_INVALIDMODE;
    if (SDL_SetWindowFullscreen(d.mNative->mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return DDERR_UNSUPPORTEDMODE;
    SetFrameSize(*d.mNative, width, height);
    d.SetVSync(true);
    d.mModeSet = true;
    d.mModeWidth = width;
    d.mModeHeight = height;
    d.mModeBits = bits;
    return DD_OK;
}

HResult Display::RestoreDisplayMode()
{
    Impl& d = *mImpl;
    if (!d.mModeSet)
        return DD_OK;
    d.mModeSet = false;
    if (!d.Renderer())
        return DD_OK;
    SDL_SetWindowFullscreen(d.mNative->mWindow, 0);
    SetFrameSize(*d.mNative, d.mClientWidth, d.mClientHeight);
    d.SetVSync(false);
    return DD_OK;
}

HResult Display::GetMonitorFrequency(uint32_t& hz) const
{
    const int rate = GetDesktopMode().mRefreshRate;
    hz = rate > 0 ? uint32_t(rate) : 0;
    return rate > 0 ? DD_OK : DDERR_UNSUPPORTED;
}

HResult Display::CreateSurface(const SurfaceDesc& desc, SurfacePtr& out)
{
    out.reset();
    if (HResult f = TakeFailure(gFailSurface))
        return f;
    Impl& d = *mImpl;
    const PixelFormat format = GetDisplayFormat();
    if (format.mBits != 16 && format.mBits != 32)
        return DDERR_INVALIDPIXELFORMAT;

    auto make = [&](int w, int h, bool primary, SurfacePtr& s) -> HResult
    {
        if (w <= 0 || h <= 0)
            return DDERR_INVALIDPARAMS;
        if (w > kMaxSide || h > kMaxSide ||
            size_t(w) * size_t(h) * size_t(format.mBits / 8) > kMaxBytes)
            return DDERR_OUTOFMEMORY;
        s.reset(new Surface(w, h, format, primary));
        if (!s->Allocate())
        {
            s.reset();
            return DDERR_OUTOFMEMORY;
        }
        return DD_OK;
    };

    if (!(desc.mCaps & DDSCAPS_PRIMARYSURFACE))
        return make(desc.mWidth, desc.mHeight, false, out);

    if (!d.Renderer())
        return DDERR_NOCOOPERATIVELEVELSET;
    if (!d.mPrimary.expired())
        return DDERR_PRIMARYSURFACEALREADYEXISTS;
    const bool flip = (desc.mCaps & DDSCAPS_FLIP) != 0;
    if (flip && !(d.mLevel & DDSCL_EXCLUSIVE))
        return DDERR_NOEXCLUSIVEMODE;
    if (flip != (desc.mBackBufferCount > 0) || desc.mBackBufferCount > 1)
        return DDERR_INVALIDPARAMS;
    const int w = d.mModeSet ? d.mModeWidth : d.mClientWidth;
    const int h = d.mModeSet ? d.mModeHeight : d.mClientHeight;
    SurfacePtr primary;
    if (HResult hr = make(w, h, true, primary); Failed(hr))
        return hr;
    if (flip)
    {
        if (HResult hr = make(w, h, false, primary->mBackBuffer); Failed(hr))
            return hr;
    }
    d.mPrimary = primary;
    if (gSurfacesLost.exchange(false))
        d.DropTexture();
    {
        std::lock_guard<std::mutex> lock(d.mMutex);
        d.mPending = false;
    }
    out = primary;
    return DD_OK;
}

HResult Display::Impl::PresentNow(const SurfaceRect* rect)
{
    SurfacePtr primary = mPrimary.lock();
    if (!primary)
        return DDERR_INVALIDOBJECT;
    SDL_Renderer* renderer = Renderer();
    if (!renderer)
        return DDERR_NOCOOPERATIVELEVELSET;
    SurfaceRect r = rect ? *rect : SurfaceRect{0, 0, primary->Width(), primary->Height()};
    if (!primary->Inside(r))
        return DDERR_INVALIDRECT;

    const Uint32 format = SdlFormatOf(primary->Format());
    if (mTexture && (mTextureRenderer != renderer || mTextureWidth != primary->Width() ||
                     mTextureHeight != primary->Height() || mTextureFormat != format))
        DropTexture();
    if (!mTexture)
    {
        mTexture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING,
                                     primary->Width(), primary->Height());
        if (!mTexture)
            return DDERR_SURFACELOST;
        SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
        mTextureRenderer = renderer;
        mTextureWidth = primary->Width();
        mTextureHeight = primary->Height();
        mTextureFormat = format;
        // A new texture holds nothing yet: upload everything.
        r = SurfaceRect{0, 0, primary->Width(), primary->Height()};
    }

    const size_t bpp = size_t(primary->Format().mBits / 8);
    SDL_Rect area{r.mLeft, r.mTop, r.mRight - r.mLeft, r.mBottom - r.mTop};
    const uint8_t* first = primary->Row(r.mTop) + size_t(r.mLeft) * bpp;
    if (SDL_UpdateTexture(mTexture, &area, first, primary->Pitch()) != 0)
        return DDERR_SURFACELOST;
    // Into the window's real size: SDL's idea of it can be the whole screen
    // while the window stayed as it was (a full-screen request nobody
    // carried out), and the mouse is mapped from the real size too.
    ReadDrawableSize(*mNative);
    AimRendererAtFrame(*mNative);
    // The texture has no alpha, so the copy replaces what it covers; the
    // clear (a full-screen fill) is needed only for the bars around it.
    const FrameView view = NativeFrameView(*mNative);
    if (view.mLeft != 0 || view.mTop != 0 || view.mWidth != mNative->mDrawableWidth ||
        view.mHeight != mNative->mDrawableHeight)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    if (SDL_RenderCopy(renderer, mTexture, nullptr, nullptr) != 0)
        return DDERR_SURFACELOST;
    if (gCaptureScreen)
        CaptureOutput(*mNative);
    SDL_RenderPresent(renderer);
    ++mPresents;

    std::lock_guard<std::mutex> lock(mMutex);
    if (mKeep)
    {
        PresentedFrame& f = mLastFrame;
        f.mWidth = primary->Width();
        f.mHeight = primary->Height();
        f.mFormat = primary->Format();
        f.mPixels.resize(size_t(f.mWidth) * size_t(f.mHeight));
        for (int y = 0; y < f.mHeight; ++y)
        {
            uint32_t* out = &f.mPixels[size_t(y) * size_t(f.mWidth)];
            const uint8_t* in = primary->Row(y);
            if (bpp == 2)
                for (int x = 0; x < f.mWidth; ++x)
                    out[x] = reinterpret_cast<const uint16_t*>(in)[x];
            else
                std::memcpy(out, in, size_t(f.mWidth) * 4);
        }
    }
    return DD_OK;
}

HResult Display::Impl::PresentOrQueue(const SurfaceRect* rect)
{
    if (!Renderer())
        return DDERR_NOCOOPERATIVELEVELSET;
    if (std::this_thread::get_id() == mThread)
        return PresentNow(rect);
    // The video system belongs to the display's thread: keep the request.
    std::lock_guard<std::mutex> lock(mMutex);
    if (!rect)
        mPendingWhole = true;
    else if (!mPending)
        mPendingRect = *rect;
    else
        mPendingRect = Union(mPendingRect, *rect);
    mPending = true;
    return DD_OK;
}

HResult Display::Present(const SurfaceRect* rect)
{
    if (HResult f = TakeFailure(gFailPresent))
        return f;
    if (gSurfacesLost)
        return DDERR_SURFACELOST;
    return mImpl->PresentOrQueue(rect);
}

HResult Display::Flip()
{
    if (HResult f = TakeFailure(gFailPresent))
        return f;
    if (gSurfacesLost)
        return DDERR_SURFACELOST;
    SurfacePtr primary = mImpl->mPrimary.lock();
    if (!primary || !primary->mBackBuffer)
        return DDERR_NOTFLIPPABLE;
    if (primary->LockCount() > 0 || primary->mBackBuffer->LockCount() > 0)
        return DDERR_SURFACEBUSY;
    primary->SwapPixels(*primary->mBackBuffer);
    return mImpl->PresentOrQueue(nullptr);
}

bool Display::PresentPending()
{
    Impl& d = *mImpl;
    if (std::this_thread::get_id() != d.mThread)
        return false;
    SurfaceRect r;
    bool whole;
    {
        std::lock_guard<std::mutex> lock(d.mMutex);
        if (!d.mPending && !d.mPendingWhole)
            return false;
        whole = d.mPendingWhole;
        r = d.mPendingRect;
        d.mPending = d.mPendingWhole = false;
    }
    d.PresentNow(whole ? nullptr : &r);
    return true;
}

void Display::SetKeepPresentedFrame(bool keep)
{
    std::lock_guard<std::mutex> lock(mImpl->mMutex);
    mImpl->mKeep = keep;
    if (!keep)
        mImpl->mLastFrame = PresentedFrame();
}

bool Display::ReadPresentedFrame(PresentedFrame& out) const
{
    std::lock_guard<std::mutex> lock(mImpl->mMutex);
    if (!mImpl->mKeep || mImpl->mLastFrame.mPixels.empty())
        return false;
    out = mImpl->mLastFrame;
    return true;
}

uint64_t Display::PresentCount() const
{
    return mImpl->mPresents.load();
}

void MarkSurfacesLost()
{
    gSurfacesLost = true;
}

namespace display_test
{

void LoseSurfaces()
{
    MarkSurfacesLost();
}

void FailNextSurfaceCreation(HResult hr)
{
    gFailSurface = hr;
}
void FailNextModeSet(HResult hr)
{
    gFailMode = hr;
}
void FailNextPresent(HResult hr)
{
    gFailPresent = hr;
}
void FailNextCooperativeLevel(HResult hr)
{
    gFailCooperative = hr;
}

void OverrideDesktop(int bitsPerPixel, int bytesPerPixel, int refreshRate)
{
    gDesktopBits = bitsPerPixel;
    gDesktopBytes = bytesPerPixel;
    gDesktopRefresh = refreshRate;
}

void Reset()
{
    gFailSurface = 0;
    gFailMode = 0;
    gFailPresent = 0;
    gFailCooperative = 0;
    gSurfacesLost = false;
    gDesktopBits = 0;
    gDesktopBytes = 0;
    gDesktopRefresh = -1;
    CaptureScreen(false);
}

void CaptureScreen(bool on)
{
    gCaptureScreen = on;
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gCaptureWidth = gCaptureHeight = 0;
    gCapture.clear();
}

bool ReadCapturedScreen(int& width, int& height, std::vector<uint32_t>& argb)
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    if (gCapture.empty())
        return false;
    width = gCaptureWidth;
    height = gCaptureHeight;
    argb = gCapture;
    return true;
}

} // namespace display_test

} // namespace platform
