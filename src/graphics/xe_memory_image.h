#pragma once
// SKELETON: the memory image. Extended to the full class by the images work;
// the names here are fixed (the rasteriser reads exactly these).

#include "graphics/xe_image.h"

#include <cstdint>
#include <vector>

namespace FrameworkX
{

class MemoryImage : public Image
{
public:
    uint32_t* mBits = nullptr;
    bool mForcedAlphaFlags = false;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mAlphaFlagsStale = false;

    ~MemoryImage() override { delete[] mBits; }

    // Recomputes mHasTrans/mHasAlpha from the pixels when stale.
    virtual void UpdateAlphaFlags()
    {
        if (!mAlphaFlagsStale || mForcedAlphaFlags)
            return;
        mHasTrans = mHasAlpha = false;
        if (!mBits)
            mHasTrans = true;
        else
            for (int i = 0; i < mWidth * mHeight; ++i)
            {
                uint32_t a = mBits[i] >> 24;
                if (a == 0)
                    mHasTrans = true;
                else if (a != 255)
                    mHasAlpha = true;
            }
        mAlphaFlagsStale = false;
    }

    // 32-bit ARGB pixels, width x height, no gap; null when none can be had.
    virtual uint32_t* GetBits() { return mBits; }

    // Test convenience until the real allocation arrives.
    void Create(int w, int h)
    {
        delete[] mBits;
        mWidth = w;
        mHeight = h;
        mBits = new uint32_t[size_t(w) * size_t(h) + 1]();
        mAlphaFlagsStale = true;
    }
};

} // namespace FrameworkX
