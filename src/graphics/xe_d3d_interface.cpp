// The 3D device's life, its limits, the scene of each frame and the texture
// pieces of the images drawn through it.

#include "graphics/xe_d3d_interface.h"

#include "graphics/xe_dd_interface.h"
#include "graphics/xe_dx_errors.h"
#include "graphics/xe_memory_image.h"
#include "platform/settings_store.h"

#include <algorithm>

namespace FrameworkX
{

// Holds "label: error name" for the last failed device call. It is cleared at each device init and
// at the end of each scene.
std::string gLastD3DError;
// Set when BeginScene fails and cleared when one succeeds.
bool gRenderTargetFailed = false;
// The filter last set on the device, so SetLinearFilter skips repeats. It is reset to off at
// device init and at each scene's start.
bool gLinearFilter = false;

namespace
{

// Cap of the texture sides: larger pieces save nothing worth the memory.
constexpr int kMaxTextureSide = 1024;

} // namespace

D3DInterface::D3DInterface()
{
    ResetTextureLimits();
}

D3DInterface::~D3DInterface()
{
    // Cleanup ends the scene, drops every image's piece set and releases the device.
    Cleanup();
}

bool D3DInterface::CheckD3DError(const char* label, platform::HResult hr)
{
    // Returns true on failure, so callers can write "if (CheckD3DError(...)) return".
    if (!platform::Failed(hr))
        return false;
    gLastD3DError = std::string(label) + ": " + DXErrorName(hr);
    // A bad frame may fail hundreds of calls, and each write rewrites the
    // settings file: the first failure is stored at once, a later one of the
    // same frame when the frame ends, so the value still ends as the last.
    if (!mErrorStoredThisFrame)
    {
        mErrorStoredThisFrame = true;
        StoreLastError();
    }
    else
        mErrorPending = true;
    return true;
}

void D3DInterface::StoreLastError()
{
    mErrorPending = false;
    // Writes only with a host and a non-empty error; the size counts the terminating NUL.
    if (mHost && !gLastD3DError.empty())
        mHost->WriteSettingData("Test3D\\RuntimeError", platform::REG_SZ, gLastD3DError.c_str(),
                                uint32_t(gLastD3DError.size() + 1));
}

void D3DInterface::EndErrorFrame()
{
    // Writes any pending error and re-arms the immediate store for the next frame.
    if (mErrorPending)
        StoreLastError();
    mErrorStoredThisFrame = false;
}

bool D3DInterface::Init(DDInterface* display)
{
    // Each attempt at a device is a frame of its own for the stored error.
    EndErrorFrame();
    gLastD3DError.clear();
    mDisplay = display;
    mIsWindowed = display->mIsWindowed;
    std::unique_ptr<platform::Device3D> device;
    mHost = display->mApp;
    if (CheckD3DError("CreateDevice", platform::CreateDevice3D(display->mHWnd, device)))
        return false;
    return InitDevice(std::move(device), display->mWidth, display->mHeight, display->mApp);
}

bool D3DInterface::InitDevice(std::unique_ptr<platform::Device3D> device, int width, int height,
                              DisplayHost* host)
{
    // Any old device and its piece sets go first. When device is null, the interface is left with
    // none and returns false.
    Cleanup();
    EndErrorFrame();
    gLastD3DError.clear();
    mHost = host;
    mWidth = width;
    mHeight = height;
    mThread = std::this_thread::get_id();
    if (!device)
        return false;
    if (CheckD3DError("CreateSurface RenderTarget", device->CreateTarget(width, height)))
        return false;

    const platform::Device3DCaps& caps = device->Caps();
    if (caps.mMaxTextureWidth <= 0)
    {
        // A device that reports no maximum width gets 64 by 64 square textures.
        gMinTextureWidth = gMinTextureHeight = 64;
        gMaxTextureWidth = gMaxTextureHeight = 64;
        gMaxTextureAspect = 1;
    }
    else
    {
        gMaxTextureWidth = std::min(caps.mMaxTextureWidth, kMaxTextureSide);
        // A missing maximum height takes the maximum width; both are capped at 1024.
        gMaxTextureHeight = std::min(caps.mMaxTextureHeight > 0 ? caps.mMaxTextureHeight
                                                                : caps.mMaxTextureWidth,
                                     kMaxTextureSide);
        gMinTextureWidth = std::max(caps.mMinTextureWidth, 1);
        gMinTextureHeight = std::max(caps.mMinTextureHeight, 1);
        // An aspect of 0 is treated as 65536, which is effectively unlimited.
        gMaxTextureAspect = caps.mMaxTextureAspect > 0 ? caps.mMaxTextureAspect : 65536;
    }
    gTextureFormats = caps.mTextureFormats;
    gLinearFilter = false;
    device->SetLinearFilter(false);
    device->Clear(0xFF000000u);
    mD3DDevice = std::move(device);
    // Re-armed so that the first error after init is stored at once.
    mErrorStoredThisFrame = false;
    return true;
}

void D3DInterface::Cleanup()
{
    EndScene();
    std::set<MemoryImage*> images;
    {
        // The set is swapped out under the display lock, and the piece sets are deleted outside
        // it. Every image's mTextureData ends null, so the next PrepareImageTextures builds anew.
        std::unique_lock<platform::RecursiveLock> lock;
        if (mDisplay)
            lock = std::unique_lock<platform::RecursiveLock>(mDisplay->mDisplayLock);
        images.swap(mImageSet);
    }
    for (MemoryImage* image : images)
    {
        delete image->mTextureData;
        image->mTextureData = nullptr;
    }
    // Queued textures are destroyed while the device still exists.
    DestroyPendingTextures();
    mD3DDevice.reset();
}

bool D3DInterface::ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height)
{
    platform::TargetPixels target;
    // A failed read-back is no drawing error: 3D stays on.
    if (!mD3DDevice || platform::Failed(mD3DDevice->ReadTarget(target)) || target.mWidth <= 0 ||
        target.mHeight <= 0 ||
        target.mPixels.size() < size_t(target.mWidth) * size_t(target.mHeight))
        return false;
    // Channel scales a masked field to 0..255. For example, mask 0xF800 gives shift 11 and max 31;
    // a field of 31 gives 255, and 16 gives 4080 / 31, that is 131. A zero mask gives 0.
    struct Channel
    {
        uint32_t mMask;
        int mShift = 0;
        uint32_t mMax = 0;
        explicit Channel(uint32_t mask) : mMask(mask)
        {
            if (!mask)
                return;
            while (!((mask >> mShift) & 1))
                ++mShift;
            mMax = mask >> mShift;
        }
        uint32_t operator()(uint32_t v) const
        {
            return mMax ? ((v & mMask) >> mShift) * 255 / mMax : 0;
        }
    };
    const Channel red(target.mRedMask), green(target.mGreenMask), blue(target.mBlueMask);
    width = target.mWidth;
    height = target.mHeight;
    pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const uint32_t v = target.mPixels[i];
        // Output pixels are always opaque 0xAARRGGBB.
        pixels[i] = 0xFF000000u | red(v) << 16 | green(v) << 8 | blue(v);
    }
    return true;
}

bool D3DInterface::BeginScene()
{
    if (!mD3DDevice)
        return false;
    // With no device or a minimised window, it returns false without touching any state.
    if (mHost && mHost->IsWindowMinimized())
        return false;
    if (mSceneBegun)
        return true;
    if (platform::Failed(mD3DDevice->BeginScene()))
    {
        gRenderTargetFailed = true;
        return false;
    }
    gRenderTargetFailed = false;
    // Textures queued by RemoveImageTextures from other threads are destroyed here, on the
    // device's thread.
    DestroyPendingTextures();
    // Blend and filter are reset at the start of each scene, and gLinearFilter is kept matching
    // the device.
    mD3DDevice->SetBlend(platform::Blend3D::Alpha);
    mD3DDevice->SetLinearFilter(false);
    mSceneBegun = true;
    gLinearFilter = false;
    return true;
}

void D3DInterface::EndScene()
{
    if (!mSceneBegun)
        return;
    if (mD3DDevice)
        mD3DDevice->EndScene();
    mSceneBegun = false;
    // Each scene is one error frame: a pending error is written, then the text is cleared.
    EndErrorFrame();
    gLastD3DError.clear();
}

void D3DInterface::SetLinearFilter(bool linear)
{
    if (gLinearFilter == linear || !mD3DDevice)
        return;
    mD3DDevice->SetLinearFilter(linear);
    gLinearFilter = linear;
}

void D3DInterface::SetDrawMode(int mode)
{
    // Mode 0 is alpha blending; any other mode is additive.
    if (mD3DDevice)
        mD3DDevice->SetBlend(mode == 0 ? platform::Blend3D::Alpha : platform::Blend3D::Additive);
}

// ---------------------------------------------------------------------------
// Texture pieces

bool D3DInterface::PrepareImageTextures(MemoryImage* image)
{
    // Returns whether the image now has usable textures.
    if (!mD3DDevice || !image || image->mWidth <= 0 || image->mHeight <= 0)
        return false;
    TexturePieceSet* set = image->mTextureData;
    if (!set)
    {
        set = new TexturePieceSet(mD3DDevice.get());
        set->mOwner = this;
        image->mTextureData = set;
        std::unique_lock<platform::RecursiveLock> lock;
        if (mDisplay)
            lock = std::unique_lock<platform::RecursiveLock>(mDisplay->mDisplayLock);
        // The new set is registered under the display lock, so Cleanup can find and drop it.
        mImageSet.insert(image);
    }
    // Rebuilds when the set has never been built or its last build failed (format 0), or when the
    // size, the changed-bits count or the flags differ.
    if (set->mFormat == 0 || set->mImageWidth != image->mWidth ||
        set->mImageHeight != image->mHeight ||
        set->mBitsChangedCount != image->mBitsChangedCount ||
        set->mImageFlags != image->mTextureFlags)
        Build(image, *set);
    // The purge flag is not followed: the pixels must outlive the textures.
    return set->mFormat != 0;
}

bool D3DInterface::Build(MemoryImage* image, TexturePieceSet& set)
{
    image->DeleteSoftwareData();
    image->UpdateAlphaFlags();
    const uint32_t* bits = image->GetBits();
    const uint32_t format =
        ChooseTextureFormat(image->mHasAlpha || image->mHasTrans, image->mTextureFlags,
                            gTextureFormats);
    // The layout is redone only when the size, format or flags change; otherwise the existing
    // pieces are refilled.
    if (set.mImageWidth != image->mWidth || set.mImageHeight != image->mHeight ||
        set.mFormat != format || set.mImageFlags != image->mTextureFlags)
    {
        set.mFormat = format;
        set.mImageFlags = image->mTextureFlags;
        set.Layout(image->mWidth, image->mHeight);
    }
    const int bpp = platform::TextureBytesPerTexel(format);
    for (int row = 0; row < set.mRows; ++row)
        for (int column = 0; column < set.mColumns; ++column)
        {
            // Pieces are stored row by row.
            TexturePiece& piece = set.mPieces[size_t(row) * size_t(set.mColumns) + size_t(column)];
            if (!piece.mTexture)
            {
                // A failed creation is not an error of the frame: the image
                // is just not drawn in 3D.
                if (platform::Failed(mD3DDevice->CreateTexture(format, piece.mWidth,
                                                                piece.mHeight, piece.mTexture)) ||
                    !piece.mTexture)
                {
                    // A zero format makes the next PrepareImageTextures try again. Pieces already
                    // created stay in the set.
                    piece.mTexture = 0;
                    set.mFormat = 0;
                    return false;
                }
                // mTextureBytes counts the bytes of created textures only.
                set.mTextureBytes += int64_t(piece.mWidth) * piece.mHeight * bpp;
            }
            // Each piece's region is converted into mTexels, a buffer reused for every piece, and
            // uploaded with a pitch of width times bytes per texel.
            ConvertPieceTexels(bits, image->mWidth, image->mHeight, column * set.mPieceWidth,
                               row * set.mPieceHeight, piece.mWidth, piece.mHeight, format,
                               mTexels);
            // An upload failure is recorded as an error, but the build goes on.
            CheckD3DError("Lock Texture", mD3DDevice->UpdateTexture(piece.mTexture, mTexels.data(),
                                                                    piece.mWidth * bpp));
        }
    // Records what was built, so the next PrepareImageTextures check matches.
    set.mImageWidth = image->mWidth;
    set.mImageHeight = image->mHeight;
    set.mBitsChangedCount = image->mBitsChangedCount;
    set.mFormat = format;
    return true;
}

void D3DInterface::RemoveImageTextures(MemoryImage* image)
{
    if (!image)
        return;
    if (TexturePieceSet* set = image->mTextureData)
    {
        // Off the device's thread, the textures are queued for the next BeginScene and the set's
        // device is cleared before the set is deleted.
        if (std::this_thread::get_id() != mThread)
        {
            // The renderer belongs to the main thread: its next scene
            // destroys these.
            std::lock_guard<std::mutex> lock(mPendingMutex);
            for (TexturePiece& p : set->mPieces)
                if (p.mTexture)
                    mPendingTextures.push_back(p.mTexture);
            set->mDevice = nullptr;
        }
        delete set;
        image->mTextureData = nullptr;
    }
    // The image leaves mImageSet even when it had no set.
    std::unique_lock<platform::RecursiveLock> lock;
    if (mDisplay)
        lock = std::unique_lock<platform::RecursiveLock>(mDisplay->mDisplayLock);
    mImageSet.erase(image);
}

void D3DInterface::DestroyPendingTextures()
{
    std::vector<platform::TextureId> pending;
    {
        // The queue is swapped under the mutex and destroyed outside it. Without a device, the
        // queued ids are simply dropped.
        std::lock_guard<std::mutex> lock(mPendingMutex);
        pending.swap(mPendingTextures);
    }
    if (mD3DDevice)
        for (platform::TextureId t : pending)
            mD3DDevice->DestroyTexture(t);
}

bool D3DInterface::ReadBackImageTextures(MemoryImage*)
{
    // Always false: textures are never read back into the image.
    return false;
}

} // namespace FrameworkX
