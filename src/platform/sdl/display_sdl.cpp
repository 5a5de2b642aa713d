// The display object on SDL. Frames reach the window one of two ways:
// - through the window's renderer, a streaming texture of the frame's format
//   uploaded and drawn over the window: on a graphics card, and whenever a 3D
//   device draws with that renderer (a window cannot mix its own surface with
//   a renderer);
// - through the window's own surface (SDL_GetWindowSurface, framebuffer
//   acceleration off), written with the rows that changed and handed over as
//   those bands: where the renderer draws on the processor. GL rasterised in
//   software (Mesa's llvmpipe, what SDL's default renderer gets on a machine
//   without a graphics card) costs an upload, a draw on further threads and a
//   swap, several times one copy of the frame; the surface costs about one.
//   The renderer is then given up, and made again when a 3D device asks.

#include "platform/display.h"
#include "platform/display_capture.h"
#include "platform/display_rows.h"
#include "platform/sdl/window_sdl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

std::atomic<int> gForcedPath{int(display_test::PresentPath::Auto)};

std::atomic<bool> gCaptureScreen{false};
std::mutex gCaptureMutex;
int gCaptureWidth = 0;
int gCaptureHeight = 0;
std::vector<uint32_t> gCapture;

void KeepCapture(int width, int height, std::vector<uint32_t>&& px)
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gCaptureWidth = width;
    gCaptureHeight = height;
    gCapture = std::move(px);
}

// The whole real window, not just the frame: the bars are read too.
void CaptureOutput(WindowNative& native)
{
    const SDL_Rect real = AimRendererAtWindow(native);
    std::vector<uint32_t> px(size_t(std::max(real.w, 0)) * size_t(std::max(real.h, 0)));
    const bool read =
        !px.empty() && SDL_RenderReadPixels(native.mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                            px.data(), real.w * 4) == 0;
    AimRendererAtFrame(native);
    if (read)
        KeepCapture(real.w, real.h, std::move(px));
    else
        KeepCapture(0, 0, {});
}

// The same from the window's own surface: its part the real window shows.
void CaptureSurface(const SDL_Surface* surface, int width, int height)
{
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    const int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) +
                               size_t(y) * size_t(surface->pitch) + size_t(x) * size_t(bpp);
            const Uint32 v = bpp == 2 ? *reinterpret_cast<const uint16_t*>(p)
                                      : *reinterpret_cast<const uint32_t*>(p);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(v, surface->format, &r, &g, &b);
            px[size_t(y) * size_t(width) + size_t(x)] =
                0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        }
    KeepCapture(width, height, std::move(px));
}

// The window surface's pixels as ours; false for a format frames cannot be
// written into.
bool WindowPixels(SDL_Surface* surface, PixelRows& out)
{
    const SDL_PixelFormat* f = surface->format;
    out.mPixels = static_cast<uint8_t*>(surface->pixels);
    out.mPitch = surface->pitch;
    out.mWidth = surface->w;
    out.mHeight = surface->h;
    out.mFormat = PixelFormat{int(f->BytesPerPixel) * 8, f->Rmask, f->Gmask, f->Bmask};
    out.mOpaqueBits = f->Amask;
    return out.mPixels && FrameRowWriter::CanWrite(out.mFormat);
}

bool SameView(const FrameView& a, const FrameView& b)
{
    return a.mLeft == b.mLeft && a.mTop == b.mTop && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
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

    // The texture and the renderer it was made by (gone with its window, or
    // when the renderer was given up).
    SDL_Texture* mTexture = nullptr;
    SDL_Renderer* mTextureRenderer = nullptr;
    uint32_t mTextureSerial = 0;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    Uint32 mTextureFormat = 0;
    // The renderer (by its serial) whose vertical sync was last set.
    uint32_t mVSyncSerial = 0;

    // The window's own surface: whether the last present went there, and
    // what it was written as then. Anything else, or a window event that may
    // have spoilt what it shows (set by the event watch, on whichever thread
    // queues the event), has the next present write it whole.
    bool mOnSurface = false;
    bool mSurfaceUnusable = false;
    SDL_Surface* mShownSurface = nullptr; // compared only, never read
    int mShownWidth = 0;
    int mShownHeight = 0;
    int mShownPitch = 0;
    int mShownAreaWidth = 0; // the part the real window shows
    int mShownAreaHeight = 0;
    Uint32 mShownFormat = 0;
    FrameView mShownView;
    int mShownFrameWidth = 0;
    int mShownFrameHeight = 0;
    PixelFormat mShownPixelFormat;
    // The renderer serial when the surface was written: a renderer made since
    // may have made the window anew, taking the surface with it.
    uint32_t mShownRendererSerial = 0;
    std::atomic<bool> mWriteWhole{true};
    std::atomic<uint32_t> mWindowId{0};
    bool mWatching = false;
    FrameRowWriter mRows;
    // 16-bit frame pixels as SDL turns them into the renderer's 32-bit
    // texels, so that both ways show the same colours.
    std::vector<uint32_t> mWiden;
    PixelFormat mWidenFormat;
    std::vector<SurfaceRect> mBands;
    std::vector<SDL_Rect> mSdlBands;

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

    // Bound to a window that is still there.
    bool Bound() const { return mNative && mNative->mWindow; }

    void DropTexture()
    {
        // A texture whose renderer is gone went with it.
        if (mTexture && Renderer() == mTextureRenderer &&
            mNative->mRendererSerial == mTextureSerial)
            SDL_DestroyTexture(mTexture);
        mTexture = nullptr;
        mTextureRenderer = nullptr;
    }

    void SetVSync(bool on)
    {
        if (SDL_Renderer* r = Renderer())
        {
            SDL_RenderSetVSync(r, on ? 1 : 0); // not every driver can; harmless then
            mVSyncSerial = mNative->mRendererSerial;
        }
    }

    void Watch(WindowNative& native);
    void ReadDesktop();
    bool UseWindowSurface();
    HResult PresentNow(const Surface& source, const SurfaceRect* rect);
    HResult PresentOnRenderer(const Surface& source, SurfaceRect r);
    HResult PresentOnSurface(const Surface& source, SurfaceRect r);
    const uint32_t* Widening(const PixelFormat& format);
    void KeepFrame(const Surface& source, SurfaceRect r);
    HResult PresentOrQueue(const SurfaceRect* rect);
    bool CanReadShown(const Surface& target) const;
};

namespace
{

// Window events after which the window's own surface is written whole: it
// was (re)shown or resized, and may show anything.
int WatchWindowEvents(void* data, SDL_Event* e)
{
    auto* d = static_cast<Display::Impl*>(data);
    if (e->type != SDL_WINDOWEVENT || e->window.windowID != d->mWindowId.load())
        return 0;
    switch (e->window.event)
    {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        d->mWriteWhole = true;
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

void Display::Impl::Watch(WindowNative& native)
{
    mWindowId = SDL_GetWindowID(native.mWindow);
    mWriteWhole = true;
    if (!mWatching)
        SDL_AddEventWatch(WatchWindowEvents, this);
    mWatching = true;
}

// Where frames go. A renderer that a 3D device draws with shows them, and so
// does one on a graphics card; a renderer that draws on the processor is given
// up for the window's own surface. Whether SDL's default renderer draws on the
// processor is learnt once, from the first one made.
bool Display::Impl::UseWindowSurface()
{
    WindowNative& n = *mNative;
    const auto forced = display_test::PresentPath(gForcedPath.load());
    if ((n.mRenderer && n.mRendererUsers > 0) || forced == display_test::PresentPath::Renderer ||
        mSurfaceUnusable)
        return false;
    bool onProcessor = forced == display_test::PresentPath::WindowSurface;
    if (!onProcessor)
    {
        if (n.mRenderer)
            onProcessor = n.mRendererOnProcessor;
        else if (DefaultRendererOnProcessor() >= 0)
            onProcessor = DefaultRendererOnProcessor() == 1;
        else
            // No renderer to be had leaves the surface as the only way.
            onProcessor = !WindowRenderer(n) || n.mRendererOnProcessor;
    }
    if (onProcessor && n.mRenderer)
    {
        DropTexture();
        DropWindowRenderer(n);
    }
    return onProcessor;
}

Display::Display() : mImpl(new Impl) {}

Display::~Display()
{
    if (mImpl->mWatching)
        SDL_DelEventWatch(WatchWindowEvents, mImpl.get());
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
        d.mOnSurface = false;
        d.mSurfaceUnusable = false;
        d.mShownSurface = nullptr;
        d.Watch(*d.mNative);
    }
    d.mClientWidth = window->ClientWidth();
    d.mClientHeight = window->ClientHeight();
    if (!d.UseWindowSurface() && !WindowRenderer(*d.mNative))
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
    if (!(d.mLevel & DDSCL_EXCLUSIVE) || !d.Bound())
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
    if (!d.Bound())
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

    if (!d.Bound())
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

HResult Display::Impl::PresentNow(const Surface& source, const SurfaceRect* rect)
{
    if (!Bound())
        return DDERR_NOCOOPERATIVELEVELSET;
    const SurfaceRect r = rect ? *rect : SurfaceRect{0, 0, source.Width(), source.Height()};
    if (!source.Inside(r))
        return DDERR_INVALIDRECT;
    const bool onSurface = UseWindowSurface();
    // Into the window's real size: SDL's idea of it can be the whole screen
    // while the window stayed as it was (a full-screen request nobody
    // carried out), and the mouse is mapped from the real size too.
    ReadDrawableSize(*mNative);
    const HResult hr = onSurface ? PresentOnSurface(source, r) : PresentOnRenderer(source, r);
    if (Failed(hr))
        return hr;
    ++mPresents;
    KeepFrame(source, r);
    return DD_OK;
}

HResult Display::Impl::PresentOnRenderer(const Surface& source, SurfaceRect r)
{
    SDL_Renderer* renderer = WindowRenderer(*mNative);
    if (!renderer)
        return DDERR_SURFACELOST;
    if (mVSyncSerial != mNative->mRendererSerial)
        SetVSync(mModeSet);
    const Uint32 format = SdlFormatOf(source.Format());
    if (mTexture && (mTextureRenderer != renderer || mTextureSerial != mNative->mRendererSerial ||
                     mTextureWidth != source.Width() || mTextureHeight != source.Height() ||
                     mTextureFormat != format))
        DropTexture();
    if (!mTexture)
    {
        mTexture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, source.Width(),
                                     source.Height());
        if (!mTexture)
            return DDERR_SURFACELOST;
        SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
        mTextureRenderer = renderer;
        mTextureSerial = mNative->mRendererSerial;
        mTextureWidth = source.Width();
        mTextureHeight = source.Height();
        mTextureFormat = format;
        mOnSurface = true; // a new texture holds nothing yet
    }
    // The texture missed what went to the window's own surface meanwhile.
    if (mOnSurface)
        r = SurfaceRect{0, 0, source.Width(), source.Height()};
    mOnSurface = false;

    const size_t bpp = size_t(source.Format().mBits / 8);
    SDL_Rect area{r.mLeft, r.mTop, r.mRight - r.mLeft, r.mBottom - r.mTop};
    const uint8_t* first = source.Row(r.mTop) + size_t(r.mLeft) * bpp;
    if (SDL_UpdateTexture(mTexture, &area, first, source.Pitch()) != 0)
        return DDERR_SURFACELOST;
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
    return DD_OK;
}

HResult Display::Impl::PresentOnSurface(const Surface& source, SurfaceRect r)
{
    SDL_Surface* surface = SDL_GetWindowSurface(mNative->mWindow);
    PixelRows window;
    if (!surface || !WindowPixels(surface, window))
    {
        // No surface of this window takes frames: the renderer it is.
        mSurfaceUnusable = true;
        return PresentOnRenderer(source, r);
    }
    // The video system shows the surface's top left in the real window,
    // which may be smaller than SDL believes.
    if (mNative->mDrawableWidth > 0 && mNative->mDrawableHeight > 0)
    {
        window.mWidth = std::min(window.mWidth, mNative->mDrawableWidth);
        window.mHeight = std::min(window.mHeight, mNative->mDrawableHeight);
    }
    const FrameView view = NativeFrameView(*mNative);
    const bool whole = mWriteWhole.exchange(false) || !mOnSurface || surface != mShownSurface ||
                       surface->w != mShownWidth || surface->h != mShownHeight ||
                       surface->pitch != mShownPitch || surface->format->format != mShownFormat ||
                       window.mWidth != mShownAreaWidth || window.mHeight != mShownAreaHeight ||
                       !SameView(view, mShownView) || source.Width() != mShownFrameWidth ||
                       source.Height() != mShownFrameHeight;
    PixelRows frame;
    frame.mPixels = const_cast<uint8_t*>(source.Row(0));
    frame.mPitch = source.Pitch();
    frame.mWidth = source.Width();
    frame.mHeight = source.Height();
    frame.mFormat = source.Format();
    mBands.clear();
    const auto start = std::chrono::steady_clock::now();
    // Until written in full the surface cannot be compared with.
    mOnSurface = false;
    if (!mRows.Write(frame, r, window, view, whole, mBands, Widening(frame.mFormat)))
        return DDERR_GENERIC;
    mOnSurface = true;
    mShownSurface = surface;
    mShownWidth = surface->w;
    mShownHeight = surface->h;
    mShownPitch = surface->pitch;
    mShownAreaWidth = window.mWidth;
    mShownAreaHeight = window.mHeight;
    mShownFormat = surface->format->format;
    mShownView = view;
    mShownFrameWidth = source.Width();
    mShownFrameHeight = source.Height();
    mShownPixelFormat = window.mFormat;
    mShownRendererSerial = mNative->mRendererSerial;
    if (gCaptureScreen)
        CaptureSurface(surface, window.mWidth, window.mHeight);
    if (mBands.empty())
        return DD_OK; // nothing that shows changed
    mSdlBands.clear();
    for (const SurfaceRect& b : mBands)
        mSdlBands.push_back(SDL_Rect{b.mLeft, b.mTop, b.mRight - b.mLeft, b.mBottom - b.mTop});
    if (SDL_UpdateWindowSurfaceRects(mNative->mWindow, mSdlBands.data(), int(mSdlBands.size())) !=
        0)
    {
        mOnSurface = false;
        return DDERR_SURFACELOST;
    }
    // SDL waits for the video system to have read the pixels, so the time
    // counts both sides' copies.
    mRows.Shown(
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    return DD_OK;
}

const uint32_t* Display::Impl::Widening(const PixelFormat& format)
{
    if (format.mBits != 16)
        return nullptr;
    if (mWiden.empty() || mWidenFormat != format)
    {
        std::vector<uint16_t> values(65536);
        for (size_t v = 0; v < values.size(); ++v)
            values[v] = uint16_t(v);
        mWiden.resize(values.size());
        // The renderer's texture for a 16-bit frame is RGB888, filled by
        // SDL_ConvertPixels.
        if (SDL_ConvertPixels(int(values.size()), 1, SdlFormatOf(format), values.data(),
                              int(values.size() * 2), SDL_PIXELFORMAT_RGB888, mWiden.data(),
                              int(mWiden.size() * 4)) != 0)
        {
            mWiden.clear();
            return nullptr;
        }
        mWidenFormat = format;
    }
    return mWiden.data();
}

// The kept frame follows what was shown: the rectangle presented, or all of
// the source when the frame kept so far has another size or format.
void Display::Impl::KeepFrame(const Surface& source, SurfaceRect r)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mKeep)
        return;
    PresentedFrame& f = mLastFrame;
    if (f.mWidth != source.Width() || f.mHeight != source.Height() ||
        f.mFormat != source.Format() || f.mPixels.size() != size_t(f.mWidth) * size_t(f.mHeight))
    {
        f.mWidth = source.Width();
        f.mHeight = source.Height();
        f.mFormat = source.Format();
        f.mPixels.assign(size_t(f.mWidth) * size_t(f.mHeight), 0);
        r = SurfaceRect{0, 0, f.mWidth, f.mHeight};
    }
    const bool narrow = source.Format().mBits == 16;
    for (int y = r.mTop; y < r.mBottom; ++y)
    {
        uint32_t* out = &f.mPixels[size_t(y) * size_t(f.mWidth)];
        const uint8_t* in = source.Row(y);
        if (narrow)
            for (int x = r.mLeft; x < r.mRight; ++x)
                out[x] = reinterpret_cast<const uint16_t*>(in)[x];
        else
            std::memcpy(out + r.mLeft, in + size_t(r.mLeft) * 4, size_t(r.mRight - r.mLeft) * 4);
    }
}

HResult Display::Impl::PresentOrQueue(const SurfaceRect* rect)
{
    if (!Bound())
        return DDERR_NOCOOPERATIVELEVELSET;
    if (std::this_thread::get_id() == mThread)
    {
        SurfacePtr primary = mPrimary.lock();
        if (!primary)
            return DDERR_INVALIDOBJECT;
        return PresentNow(*primary, rect);
    }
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

HResult Display::PresentFrom(const Surface& source, const SurfaceRect* rect)
{
    if (HResult f = TakeFailure(gFailPresent))
        return f;
    if (gSurfacesLost)
        return DDERR_SURFACELOST;
    Impl& d = *mImpl;
    if (!d.Bound())
        return DDERR_NOCOOPERATIVELEVELSET;
    SurfacePtr primary = d.mPrimary.lock();
    if (!primary)
        return DDERR_INVALIDOBJECT;
    if (source.Format() != primary->Format())
        return DDERR_INVALIDPIXELFORMAT;
    if (source.Width() != primary->Width() || source.Height() != primary->Height() ||
        std::this_thread::get_id() != d.mThread)
        return DDERR_INVALIDPARAMS;
    {
        // Waiting requests were for the primary's pixels, which this frame
        // overtakes.
        std::lock_guard<std::mutex> lock(d.mMutex);
        d.mPending = d.mPendingWhole = false;
    }
    return d.PresentNow(source, rect);
}

bool Display::PresentedOnWindowSurface() const
{
    return mImpl->mOnSurface;
}

// The frame written pixel for pixel at its own size, wholly inside the
// part of the surface the window shows, and nothing since that could have
// replaced the surface (a resize, a renderer).
bool Display::Impl::CanReadShown(const Surface& target) const
{
    const FrameView& v = mShownView;
    return Bound() && std::this_thread::get_id() == mThread && mOnSurface && !mWriteWhole &&
           !mNative->mRenderer && mNative->mRendererSerial == mShownRendererSerial &&
           mShownPixelFormat == target.Format() && mShownFrameWidth == target.Width() &&
           mShownFrameHeight == target.Height() && v.mWidth == target.Width() &&
           v.mHeight == target.Height() && v.mLeft >= 0 && v.mTop >= 0 &&
           v.mLeft + v.mWidth <= mShownAreaWidth && v.mTop + v.mHeight <= mShownAreaHeight;
}

bool Display::CanReadShown(const Surface& target) const
{
    return mImpl->CanReadShown(target);
}

HResult Display::ReadShown(Surface& target)
{
    Impl& d = *mImpl;
    if (!d.Bound() || std::this_thread::get_id() != d.mThread)
        return DDERR_INVALIDPARAMS;
    if (!d.CanReadShown(target))
        return DDERR_UNSUPPORTED;
    if (target.LockCount() > 0)
        return DDERR_SURFACEBUSY;
    // Still the surface written last (SDL makes it anew once it was
    // invalidated, and the new one holds nothing).
    SDL_Surface* surface = SDL_GetWindowSurface(d.mNative->mWindow);
    if (!surface || surface != d.mShownSurface || surface->w != d.mShownWidth ||
        surface->h != d.mShownHeight || surface->pitch != d.mShownPitch ||
        surface->format->format != d.mShownFormat || !surface->pixels)
        return DDERR_UNSUPPORTED;
    const size_t bpp = size_t(target.Format().mBits / 8);
    const size_t bytes = size_t(target.Width()) * bpp;
    const uint8_t* from = static_cast<const uint8_t*>(surface->pixels) +
                          size_t(d.mShownView.mTop) * size_t(surface->pitch) +
                          size_t(d.mShownView.mLeft) * bpp;
    for (int y = 0; y < target.Height(); ++y)
        std::memcpy(target.Row(y), from + size_t(y) * size_t(surface->pitch), bytes);
    return DD_OK;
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
    if (SurfacePtr primary = d.mPrimary.lock())
        d.PresentNow(*primary, whole ? nullptr : &r);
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
    gForcedPath = int(PresentPath::Auto);
    CaptureScreen(false);
}

void ForcePresentPath(PresentPath path)
{
    gForcedPath = int(path);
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
