/*
 * Copies a rectangle of an image's pixels into a buffer and can write it back later. Reach gives
 * direct pixel access, either through a locked surface of 2 or 4 bytes per pixel or through a
 * memory image's 4-byte bits. Each successful Reach is paired with a Release, which unlocks the
 * surface or marks memory bits changed. Take fills the buffer, Put restores it, and Fits checks
 * whether restoring is still possible.
 */
#include "screens/mv_under_dialog.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_memory_image.h"

#include <cstring>

using FrameworkX::DDImage;
using FrameworkX::Image;
using FrameworkX::MemoryImage;
using FrameworkX::Rect;

bool MvScreenCopy::Reach(Image* image, Pixels* out)
{
    if (auto* dd = dynamic_cast<DDImage*>(image))
    {
        // A surface takes the drawing whenever there is one; without one the
        // bits below do. Never build one here.
        if (dd->mSurface)
        {
            if (dd->Is3DTarget() || !dd->LockSurface())
                return false;
            const platform::LockedSurface& locked = dd->mLockedDesc;
            // Only 16- or 32-bit surfaces pass: 32 bits gives 4 bytes and 16 gives 2, while 24
            // gives 3 and is rejected after unlocking.
            const int bytes = locked.mBits / 8;
            if (!locked.mPixels || (bytes != 2 && bytes != 4) ||
                locked.mWidth != image->GetWidth() || locked.mHeight != image->GetHeight())
            {
                dd->UnlockSurface();
                return false;
            }
            *out = {locked.mPixels, locked.mPitch, bytes, locked.mWidth, locked.mHeight};
            return true;
        }
    }
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (!memory || !memory->mBits)
        return false;
    const int w = memory->GetWidth();
    *out = {reinterpret_cast<uint8_t*>(memory->mBits), w * 4, 4, w, memory->GetHeight()};
    return true;
}

void MvScreenCopy::Release(Image* image, bool changed)
{
    auto* dd = dynamic_cast<DDImage*>(image);
    if (dd && dd->mSurface)
    {
        dd->UnlockSurface();
        return;
    }
    if (changed)
        static_cast<MemoryImage*>(image)->MarkBitsChanged();
}

bool MvScreenCopy::Take(Image* image, const Rect& rect)
{
    // Clearing first means any failure below leaves nothing held, so Holds and Fits return false.
    Clear();
    Pixels pixels;
    if (!image || rect.mWidth <= 0 || rect.mHeight <= 0 || !Reach(image, &pixels))
        return false;
    if (rect.mX < 0 || rect.mY < 0 || rect.mX + rect.mWidth > pixels.mWidth ||
        rect.mY + rect.mHeight > pixels.mHeight)
    {
        Release(image, false);
        return false;
    }
    // The buffer is packed without padding: a 100-pixel-wide rect at 4 bytes gives 400 bytes per
    // row.
    const size_t row = size_t(rect.mWidth) * size_t(pixels.mBytes);
    mData.resize(row * size_t(rect.mHeight));
    for (int y = 0; y < rect.mHeight; ++y)
        std::memcpy(mData.data() + row * size_t(y),
                    pixels.mData + ptrdiff_t(rect.mY + y) * pixels.mPitch +
                        ptrdiff_t(rect.mX) * pixels.mBytes,
                    row);
    Release(image, false);
    mImage = image;
    mRect = rect;
    mBytes = pixels.mBytes;
    return true;
}

bool MvScreenCopy::Put(Image* image) const
{
    Pixels pixels;
    if (!Holds(image, mRect) || !Reach(image, &pixels))
        return false;
    // The surface may have been made again in another format meanwhile.
    const bool fits = pixels.mBytes == mBytes && mRect.mX + mRect.mWidth <= pixels.mWidth &&
                      mRect.mY + mRect.mHeight <= pixels.mHeight;
    if (fits)
    {
        const size_t row = size_t(mRect.mWidth) * size_t(mBytes);
        for (int y = 0; y < mRect.mHeight; ++y)
            std::memcpy(pixels.mData + ptrdiff_t(mRect.mY + y) * pixels.mPitch +
                            ptrdiff_t(mRect.mX) * mBytes,
                        mData.data() + row * size_t(y), row);
    }
    // Memory bits are marked changed only when pixels were actually written.
    Release(image, fits);
    return fits;
}

bool MvScreenCopy::Holds(const Image* image, const Rect& rect) const
{
    // This compares only the image pointer and the rect; pixel size and bounds are checked by Fits
    // and Put.
    return !mData.empty() && image == mImage && rect == mRect;
}

bool MvScreenCopy::Fits(Image* image) const
{
    Pixels pixels;
    if (mData.empty() || image != mImage || !Reach(image, &pixels))
        return false;
    const bool fits = pixels.mBytes == mBytes && mRect.mX + mRect.mWidth <= pixels.mWidth &&
                      mRect.mY + mRect.mHeight <= pixels.mHeight;
    Release(image, false);
    return fits;
}

void MvScreenCopy::Clear()
{
    mData.clear();
    mImage = nullptr;
    mRect = Rect();
}
