#include "graphics/xe_dd_interface.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace FrameworkX
{

std::atomic<bool> gDisplayRGBOrder{false};

namespace
{

using Guard = std::lock_guard<platform::RecursiveLock>;

// Developer trace of the display set-up, on standard error when
// XE_DEBUG_OUTPUT is set.
void DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugOutput(const char* format, ...)
{
    static const bool enabled = std::getenv("XE_DEBUG_OUTPUT") != nullptr;
    if (!enabled)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, stderr);
}

void DebugSize(const char* label, int w, int h, const AspectRatio& a)
{
    DebugOutput("%s%4lu x %4lu [%2d:%2d]\n", label, static_cast<unsigned long>(w),
                static_cast<unsigned long>(h), a.mNumerator, a.mDenominator);
}

void FillAddTable(std::vector<int>& table, int bits)
{
    const int max = (1 << bits) - 1;
    table.assign(size_t(2 * max + 1), 0);
    for (int i = 0; i < int(table.size()); ++i)
        table[size_t(i)] = i < max ? i : max;
}

void FillConvTable(int (&table)[256], uint32_t mask)
{
    for (uint32_t v = 0; v < 256; ++v)
        table[v] = int((v * mask / 255u) & mask);
}

} // namespace

DDInterface::DDInterface(DisplayHost* app)
    : mApp(app), mCursorWidth(app->GetCursorAreaWidth()), mCursorHeight(app->GetCursorAreaHeight())
{
    Graphics::SetIs3DTargetTest(&DDImage::Is3DTarget);
    mD3DInterface = std::make_unique<D3DInterface>();
}

DDInterface::~DDInterface()
{
    Cleanup();
    mD3DInterface.reset();
    mD3DTester.reset();
}

bool DDInterface::RunD3DTest(platform::Window* window)
{
    if (mD3DTester || !(mApp->IsHardware3DTestWanted() || mApp->IsAutoEnable3D()))
        return false;
    mD3DTester = std::make_unique<D3DTester>();
    mD3DTester->SetVidMemory(mApp->GetRecVidMem3D(), mApp->GetMinVidMem3D());
    mD3DTester->Run(window, mApp);
    const D3DTester& t = *mD3DTester;
    if (mApp->IsAutoEnable3D() && t.mFailureReason.empty() && t.mWarning.empty())
        mIs3D = true;
    else if (!t.mFailureReason.empty())
        mIs3D = false;
    else if (t.mFreshResult && !t.mWarning.empty())
        mIs3D = false;
    std::string line = "Hardware 3D test";
    line += t.mFreshResult ? ": " : " (cached): ";
    line += t.mFailureReason.empty() ? "passed" : "failed: " + t.mFailureReason;
    if (!t.mWarning.empty())
        line += "; warning: " + t.mWarning;
    line += t.mCardDescription.empty() ? "" : " [" + t.mCardDescription + "]";
    mApp->LogDisplayLine(line);
    return true;
}

void DDInterface::Remove3DData(MemoryImage* image)
{
    if (mD3DInterface)
        mD3DInterface->RemoveImageTextures(image);
}

std::string DDInterface::ResultToString(int result)
{
    switch (result)
    {
    case RESULT_OK:
        return "RESULT_OK";
    case RESULT_FAIL:
        return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL:
        return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL:
        return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL:
        return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL:
        return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH:
        return "RESULT_INVALID_COLORDEPTH";
    default:
        return "RESULT_UNKNOWN";
    }
}

bool DDInterface::CheckDXError(HRESULT hr, const std::string& what)
{
    if (hr >= 0)
        return false;
    mErrorString = what + ": " + DXErrorName(hr);
    return true;
}

bool DDInterface::IsWiderAspect(const AspectRatio& a, const AspectRatio& b)
{
    // An unknown size (0:0) is wider than nothing.
    if (a.mDenominator == 0 || b.mDenominator == 0)
        return false;
    return b.mNumerator * a.mDenominator / b.mDenominator < a.mNumerator ||
           b.mNumerator < a.mNumerator * b.mDenominator / a.mDenominator;
}

TRect<int> DDInterface::WidescreenPresentation(int drawWidth, int drawHeight, int desktopWidth,
                                               int desktopHeight)
{
    const int w = drawWidth * desktopHeight / drawHeight;
    return TRect<int>((desktopWidth - w) / 2, 0, w, desktopHeight);
}

HRESULT DDInterface::CreateSurface(const platform::SurfaceDesc& desc, platform::SurfacePtr& out)
{
    Guard lock(mDisplayLock);
    out.reset();
    if (!mDD)
        return platform::DDERR_NOTINITIALIZED;
    HRESULT hr = mDD->CreateSurface(desc, out);
    if (platform::Failed(hr))
        return hr;
    const platform::PixelFormat screen = mDD->GetDisplayFormat();
    gDisplayRGBOrder = screen.mBlueMask < screen.mGreenMask && screen.mGreenMask < screen.mRedMask;
    if (screen.mBits != 16 && screen.mBits != 32)
    {
        out.reset();
        return platform::DDERR_INVALIDPIXELFORMAT;
    }
    return hr;
}

int DDInterface::Init(platform::Window* window, bool windowed)
{
    Guard lock(mDisplayLock);
    mInitialized = false;
    Cleanup();

    // One display object serves every use, so there is no second interface
    // to ask for.
    if (CheckDXError(platform::Display::Create(mDD), "DirectDrawCreateEx"))
        return RESULT_DD_CREATE_FAIL;
    if (RunD3DTest(window) && mD3DTester->mFreshResult)
        mApp->Hardware3DTested();

    // Geometry.
    mHWnd = window;
    mWidth = mApp->GetDrawWidth();
    mHeight = mApp->GetDrawHeight();
    mAspect.Set(mWidth, mHeight);
    const platform::DesktopMode desktop = mDD->GetDesktopMode();
    mDesktopWidth = desktop.mWidth;
    mDesktopHeight = desktop.mHeight;
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mIsWidescreen = false;
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mPresentationRect = TRect<int>(0, 0, mWidth, mHeight);
    mApp->SetMouseMapGame(TRect<int>(0, 0, mWidth, mHeight));
    mFullScreenBits = mApp->GetFullScreenBits();
    mIsWindowed = windowed;
    mHasCursorArea = false;
    mScreenOnPrimary = true;
    mMoveWaiting = false;
    mMovedArea = Rect();
    mScreenComplete = false;
    mCheckPresents = std::getenv("XE_CHECK_PRESENTS") != nullptr;
    mCheckFrame.clear();
    DebugSize("Application requests ", mWidth, mHeight, mAspect);

    platform::SurfaceDesc draw;
    draw.mCaps = mIs3D ? platform::DDSCAPS_OFFSCREENPLAIN | platform::DDSCAPS_3DDEVICE |
                             platform::DDSCAPS_VIDEOMEMORY
                       : platform::DDSCAPS_OFFSCREENPLAIN | platform::DDSCAPS_SYSTEMMEMORY;
    draw.mWidth = mWidth;
    draw.mHeight = mHeight;
    const uint32_t primary3D = mIs3D ? platform::DDSCAPS_3DDEVICE : 0;

    if (windowed)
    {
        DebugSize("Window is            ", mDisplayWidth, mDisplayHeight, mDisplayAspect);
        mDD->SetCooperativeLevel(window, platform::DDSCL_NORMAL);
        platform::SurfaceDesc primary;
        primary.mCaps = platform::DDSCAPS_PRIMARYSURFACE | primary3D;
        HRESULT hr = CreateSurface(primary, mPrimarySurface);
        if (hr == platform::DDERR_INVALIDPIXELFORMAT)
            return RESULT_INVALID_COLORDEPTH;
        if (CheckDXError(hr, "CreateSurface Windowed Primary"))
            return RESULT_SURFACE_FAIL;
        if (CheckDXError(CreateSurface(draw, mDrawSurface), "CreateSurface Windowed DrawSurface"))
            return RESULT_SURFACE_FAIL;
        // Copies to the window are clipped by the renderer: no clipper to make.
    }
    else
    {
        DebugSize("Desktop is           ", mDesktopWidth, mDesktopHeight, mDesktopAspect);
        if (mIs3D && IsWiderAspect(mDesktopAspect, mAspect))
        {
            mIsWidescreen = true;
            mDisplayWidth = mDesktopWidth;
            mDisplayHeight = mDesktopHeight;
            mDisplayAspect = mDesktopAspect;
            mPresentationRect =
                WidescreenPresentation(mWidth, mHeight, mDesktopWidth, mDesktopHeight);
        }
        DebugSize("Display is           ", mDisplayWidth, mDisplayHeight, mDisplayAspect);
        if (CheckDXError(mDD->SetCooperativeLevel(window, platform::DDSCL_FULLSCREEN |
                                                              platform::DDSCL_EXCLUSIVE),
                         "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        if (CheckDXError(mDD->SetDisplayMode(mDisplayWidth, mDisplayHeight, mFullScreenBits),
                         "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;
        platform::SurfaceDesc primary;
        primary.mCaps = platform::DDSCAPS_PRIMARYSURFACE | platform::DDSCAPS_FLIP |
                        platform::DDSCAPS_COMPLEX | primary3D;
        primary.mBackBufferCount = 1;
        if (CheckDXError(CreateSurface(primary, mPrimarySurface),
                         "CreateSurface FullScreen Primary"))
            return RESULT_SURFACE_FAIL;
        if (CheckDXError(mPrimarySurface->GetAttachedSurface(mSecondarySurface),
                         "GetAttachedSurface"))
            return RESULT_SURFACE_FAIL;
        if (mIsWidescreen)
        {
            mPrimarySurface->Blt(nullptr, nullptr, nullptr, platform::DDBLT_COLORFILL, 0);
            mSecondarySurface->Blt(nullptr, nullptr, nullptr, platform::DDBLT_COLORFILL, 0);
        }
        if (CheckDXError(CreateSurface(draw, mDrawSurface), "CreateSurface FullScreen DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (!mApp->IsFullScreenPageFlip())
            mDD->FlipToGDISurface();
    }
    DebugSize("Draw buffer is       ", mWidth, mHeight, mAspect);

    uint32_t hz = 0;
    HRESULT hr = mDD->GetMonitorFrequency(hz);
    if (platform::Failed(hr) || hz < 60)
    {
        mApp->SetVSyncBroken();
        hz = 60;
    }
    else if (hz > 100)
    {
        mApp->SetVSyncBroken();
        hz = 100;
    }
    mRefreshRate = hz;
    mMillisPerFrame = 1000u / hz;

    platform::SurfaceDesc area;
    area.mCaps = platform::DDSCAPS_OFFSCREENPLAIN | platform::DDSCAPS_SYSTEMMEMORY;
    area.mWidth = mCursorWidth;
    area.mHeight = mCursorHeight;
    if (CheckDXError(CreateSurface(area, mOldCursorArea), "CreateSurface OldCursorArea"))
        return RESULT_SURFACE_FAIL;
    if (CheckDXError(CreateSurface(area, mNewCursorArea), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    mOldCursorAreaImage.reset(AdoptSurface(mOldCursorArea));
    mNewCursorAreaImage.reset(AdoptSurface(mNewCursorArea));

    if (mPrimarySurface)
    {
        const platform::PixelFormat f = mPrimarySurface->Format();
        if (f.mBits != 16 && f.mBits != 32)
            return RESULT_INVALID_COLORDEPTH;
        SetPixelFormat(f.mBits, f.mRedMask, f.mGreenMask, f.mBlueMask);
        BuildTables();
    }

    mScreenImage.reset(AdoptSurface(mDrawSurface));

    if (mIs3D && !mD3DInterface->Init(this))
    {
        mErrorString = "3D init error: " + gLastD3DError;
        mApp->LogDisplayLine(mErrorString);
        return RESULT_3D_FAIL;
    }
    if (mIs3D)
        mApp->LogDisplayLine("3D drawing started: " +
                             mD3DInterface->mD3DDevice->Identity().mDescription);

    mInitialized = true;
    return RESULT_OK;
}

bool DDInterface::DrawSurfaceFitsScreen() const
{
    return mPrimarySurface && mDrawSurface &&
           mPresentationRect == TRect<int>(0, 0, mWidth, mHeight) &&
           mPrimarySurface->Width() == mWidth && mPrimarySurface->Height() == mHeight &&
           mDrawSurface->Format() == mPrimarySurface->Format();
}

bool DDInterface::PresentsFromDrawSurface() const
{
    return !mCursorImage && DrawSurfaceFitsScreen();
}

DDImage* DDInterface::AdoptSurface(const platform::SurfacePtr& surface)
{
    DDImage* image = new DDImage(this);
    image->SetSurface(surface);
    // Opaque: drawn into its surface, never through the memory path.
    image->ForceAlphaFlags(false, false);
    return image;
}

void DDInterface::BuildTables()
{
    FillAddTable(mRedAddTable, mRedBits);
    FillAddTable(mGreenAddTable, mGreenBits);
    FillAddTable(mBlueAddTable, mBlueBits);
    FillConvTable(mRedConvTable, mRedMask);
    FillConvTable(mGreenConvTable, mGreenMask);
    FillConvTable(mBlueConvTable, mBlueMask);
}

void DDInterface::Cleanup()
{
    Guard lock(mDisplayLock);
    mInitialized = false;
    mScreenComplete = false;
    if (mD3DInterface)
        mD3DInterface->Cleanup();
    mOldCursorAreaImage.reset();
    mNewCursorAreaImage.reset();
    mOldCursorArea.reset();
    mNewCursorArea.reset();
    mScreenImage.reset();
    mDrawSurface.reset();
    mSecondarySurface.reset();
    mPrimarySurface.reset();
    if (mDD)
    {
        // The window may be gone already: the display leaves whatever window
        // it still has.
        mDD->SetCooperativeLevel(nullptr, platform::DDSCL_NORMAL);
        mDD.reset();
    }
}

Rect DDInterface::PartToSend(const Rect* redrawn) const
{
    const Rect all(0, 0, mWidth, mHeight);
    // Only where the draw buffer lands on the screen surface unmoved and
    // unscaled do its parts map one to one.
    if (!redrawn || !mScreenComplete || mPresentationRect != all || !mPrimarySurface ||
        mPrimarySurface->Width() != mWidth || mPrimarySurface->Height() != mHeight)
        return all;
    // Where the cursor was last drawn: the screen shows it there (or shows
    // it no more and must be told).
    const Rect part = redrawn->Intersection(all).Cover(
        CursorArea(mCursorDrawnX, mCursorDrawnY).Intersection(all));
    // A present needs something to send; so rare a case may send it all.
    return part.mWidth > 0 && part.mHeight > 0 ? part : all;
}

void DDInterface::CheckUnsentPart(const Rect& sent)
{
    if (!mCheckPresents || mCheckFrame.empty() || !mDrawSurface)
        return;
    platform::LockedSurface l;
    if (platform::Failed(mDrawSurface->Lock(l)))
        return;
    const size_t bpp = size_t(l.mBits / 8);
    const size_t rowBytes = size_t(mWidth) * bpp;
    for (int y = 0; y < mHeight; ++y)
    {
        const uint8_t* now = l.mPixels + size_t(y) * size_t(l.mPitch);
        const uint8_t* was = mCheckFrame.data() + size_t(y) * rowBytes;
        // The row's spans outside the part sent.
        const bool inside = y >= sent.mY && y < sent.mY + sent.mHeight && sent.mWidth > 0;
        const int spans[2][2] = {{0, inside ? sent.mX : mWidth},
                                 {inside ? sent.mX + sent.mWidth : mWidth, mWidth}};
        for (const auto& span : spans)
        {
            const size_t from = size_t(span[0]) * bpp;
            if (span[1] <= span[0] ||
                std::memcmp(now + from, was + from, size_t(span[1] - span[0]) * bpp) == 0)
                continue;
            int x = span[0];
            while (std::memcmp(now + size_t(x) * bpp, was + size_t(x) * bpp, bpp) == 0)
                ++x;
            std::fprintf(stderr,
                         "present check: the frame changed at %d,%d, outside the part sent "
                         "(%d,%d %dx%d)\n",
                         x, y, sent.mX, sent.mY, sent.mWidth, sent.mHeight);
            std::abort();
        }
    }
    mDrawSurface->Unlock();
}

void DDInterface::KeepCheckFrame()
{
    platform::LockedSurface l;
    if (!mCheckPresents || !mDrawSurface || platform::Failed(mDrawSurface->Lock(l)))
        return;
    const size_t rowBytes = size_t(mWidth) * size_t(l.mBits / 8);
    mCheckFrame.resize(rowBytes * size_t(mHeight));
    for (int y = 0; y < mHeight; ++y)
        std::memcpy(mCheckFrame.data() + size_t(y) * rowBytes,
                    l.mPixels + size_t(y) * size_t(l.mPitch), rowBytes);
    mDrawSurface->Unlock();
}

bool DDInterface::Redraw(const Rect* redrawn)
{
    Guard lock(mDisplayLock);
    if (!mInitialized)
        return false;
    mInRedraw = true;

    const platform::SurfaceRect src{0, 0, mWidth, mHeight};
    const platform::SurfaceRect dst{mPresentationRect.mX, mPresentationRect.mY,
                                    mPresentationRect.mX + mPresentationRect.mWidth,
                                    mPresentationRect.mY + mPresentationRect.mHeight};
    const auto toSurface = [](const Rect& r)
    { return platform::SurfaceRect{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight}; };
    // What is sent of the draw buffer; its place on the screen is the same
    // unless all of it is sent (PartToSend).
    Rect part = PartToSend(redrawn);
    const bool whole = part == Rect(0, 0, mWidth, mHeight);
    if (!mIs3D)
        CheckUnsentPart(part);
    const bool flip = !mApp->IsSystemPopupShown() && mApp->IsFullScreenPageFlip();
    const Rect all(0, 0, mWidth, mHeight);
    // The present shows the cursor where it is now.
    mMoveWaiting = false;
    bool failed;
    if (mIs3D)
    {
        if (!gLastD3DError.empty())
        {
            // A device call failed in this frame: the application restores
            // the display without 3D.
            mApp->LogDisplayLine("3D drawing failed, back to software: " + gLastD3DError);
            mInRedraw = false;
            mIs3D = false;
            mScreenComplete = false;
            return false;
        }
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        MemoryImage* cursor = dynamic_cast<MemoryImage*>(mCursorImage);
        failed = !mD3DInterface->PresentFrame(dst, cursor, cursor ? CursorCel() : Rect(),
                                              mCursorDrawnX, mCursorDrawnY);
        if (failed)
            mErrorString = "Redraw 3D: " + gLastD3DError;
    }
    else if (PresentsFromDrawSurface())
    {
        // No cursor to draw, and the frame goes to the screen as it is.
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        mHasCursorArea = false;
        // Moves of the cursor thread not yet shown are overtaken too.
        if (!whole)
            part = part.Cover(mMovedArea);
        const platform::SurfaceRect sent = part == all ? dst : toSurface(part);
        const HRESULT hr = mDD->PresentFrom(*mDrawSurface, &sent);
        if (!platform::Failed(hr))
            mScreenOnPrimary = false;
        // Failures name the step this present stands for.
        failed = CheckDXError(hr, mIsWindowed ? "Redraw Windowed"
                                  : flip      ? "Redraw FullScreen Flip"
                                              : "Redraw FullScreen Blt");
    }
    else if ((mIsWindowed || flip) && DrawSurfaceFitsScreen())
    {
        // The frame goes to the screen as it is with the cursor drawn in, as
        // without a cursor. The screen surface is brought up to date only
        // when the cursor thread must move the cursor before the next present
        // (PresentPending), from what the window shows.
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        DrawCursor(mDrawSurface.get(), false);
        // The part covers where the cursor was shown (PartToSend) and moved
        // to by the cursor thread, and where it is drawn now.
        if (!whole)
            part = part.Cover(mMovedArea)
                       .Cover(CursorArea(mCursorDrawnX, mCursorDrawnY).Intersection(all));
        const platform::SurfaceRect sent = part == all ? dst : toSurface(part);
        HRESULT hr = mDD->PresentFrom(*mDrawSurface, &sent);
        bool onPrimary = false;
        if (!platform::Failed(hr) && !mDD->CanReadShown(*mPrimarySurface))
        {
            // What the window shows cannot be read back (a renderer, a scaled
            // view): the screen surface takes the frame now, as it always did.
            const bool some = mScreenOnPrimary && part != all;
            const platform::SurfaceRect to = some ? sent : dst;
            const platform::SurfaceRect from = some ? sent : src;
            hr = mPrimarySurface->Blt(&to, mDrawSurface.get(), &from, platform::DDBLT_WAIT);
            onPrimary = !platform::Failed(hr);
        }
        // A failed present may have left the window anything.
        mScreenOnPrimary = onPrimary;
        if (mHasCursorArea)
        {
            RestoreCursorArea(mDrawSurface.get());
            // The saved pixels are also what lies under the cursor on screen.
            mHasCursorArea = true;
        }
        failed = CheckDXError(hr, mIsWindowed ? "Redraw Windowed" : "Redraw FullScreen Flip");
    }
    else if (mIsWindowed || flip)
    {
        // Full screen too: a flip would copy the whole frame into the back
        // buffer and compare all of it with the screen at every present, for
        // the same pixels on the screen surface and the screen.
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        // The cursor is in the frame only for the copy to the screen, which
        // takes the part sent: the rest of the screen surface holds the
        // frame already, unless the screen was shown from the draw surface.
        DrawCursor(mDrawSurface.get(), false);
        if (!whole && mScreenOnPrimary)
            part = part.Cover(
                CursorArea(mCursorDrawnX, mCursorDrawnY).Intersection(Rect(0, 0, mWidth, mHeight)));
        else
            part = Rect(0, 0, mWidth, mHeight);
        const bool all = part == Rect(0, 0, mWidth, mHeight);
        const platform::SurfaceRect to = all ? dst : toSurface(part);
        const platform::SurfaceRect from = all ? src : toSurface(part);
        HRESULT hr = mPrimarySurface->Blt(&to, mDrawSurface.get(), &from, platform::DDBLT_WAIT);
        if (mHasCursorArea)
        {
            RestoreCursorArea(mDrawSurface.get());
            // The saved pixels are also what lies under the cursor on screen.
            mHasCursorArea = true;
        }
        if (!platform::Failed(hr))
            hr = mDD->Present(&to);
        mScreenOnPrimary = true;
        failed = CheckDXError(hr, mIsWindowed ? "Redraw Windowed" : "Redraw FullScreen Flip");
    }
    else
    {
        // The part sent covers the cursor shown on the screen surface.
        const bool all = whole || !mScreenOnPrimary;
        const platform::SurfaceRect to = all ? dst : toSurface(part);
        const platform::SurfaceRect from = all ? src : toSurface(part);
        HRESULT hr = mPrimarySurface->Blt(&to, mDrawSurface.get(), &from, platform::DDBLT_WAIT);
        // The frame covered the cursor and what was saved under it: the
        // cursor thread must draw afresh, not restore stale pixels.
        mHasCursorArea = false;
        if (!platform::Failed(hr))
            hr = mDD->Present(&to);
        mScreenOnPrimary = true;
        failed = CheckDXError(hr, "Redraw FullScreen Blt");
    }
    mScreenComplete = !failed && !mIs3D;
    mMovedArea = Rect();
    if (mScreenComplete)
        KeepCheckFrame();
    mInRedraw = false;
    return !failed;
}

} // namespace FrameworkX
