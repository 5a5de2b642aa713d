#pragma once
// A locked surface of the tests' own in a display format, with the display's
// additive clamp tables, for the software drawers and blits.

#include "graphics/xe_native_display.h"
#include "graphics/xe_surface_blit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace xetest
{

// A channel's clamp table: 2 * max + 1 entries, entry i = min(i, max).
inline std::vector<int> AddTable(int bits)
{
    const int max = (1 << bits) - 1;
    std::vector<int> t(size_t(2 * max + 1));
    for (int i = 0; i < int(t.size()); ++i)
        t[size_t(i)] = std::min(i, max);
    return t;
}

class TestSurface
{
public:
    // Rows are padBytes wider than their pixels, so code that ignores the
    // pitch shows; the pixels and the padding start as zero.
    TestSurface(const FrameworkX::NativeDisplay& format, int width, int height, int padBytes,
                bool rgbOrder)
        : mDisplay(format), mBits(format.mRGBBits)
    {
        mAddR = AddTable(mDisplay.mRedBits);
        mAddG = AddTable(mDisplay.mGreenBits);
        mAddB = AddTable(mDisplay.mBlueBits);
        const int pitch = width * (mBits / 8) + padBytes;
        mBytes.assign(size_t(pitch) * size_t(height), 0);
        mTarget.mBits = mBytes.data();
        mTarget.mPitch = pitch;
        mTarget.mWidth = width;
        mTarget.mHeight = height;
        mTarget.mBitCount = mBits;
        mTarget.mFormat = &mDisplay;
        mTarget.mRedAddTable = mAddR.data();
        mTarget.mGreenAddTable = mAddG.data();
        mTarget.mBlueAddTable = mAddB.data();
        mTarget.mRGBOrder = rgbOrder;
    }
    // The target points into the surface itself.
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    uint32_t Get(int x, int y) const
    {
        const uint8_t* p = mBytes.data() + size_t(y) * size_t(mTarget.mPitch);
        if (mBits == 32)
        {
            uint32_t v;
            std::memcpy(&v, p + size_t(x) * 4, 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, p + size_t(x) * 2, 2);
        return v;
    }

    void Set(int x, int y, uint32_t v)
    {
        uint8_t* p = mBytes.data() + size_t(y) * size_t(mTarget.mPitch);
        if (mBits == 32)
            std::memcpy(p + size_t(x) * 4, &v, 4);
        else
        {
            const uint16_t s = uint16_t(v);
            std::memcpy(p + size_t(x) * 2, &s, 2);
        }
    }

    FrameworkX::NativeDisplay mDisplay;
    std::vector<int> mAddR, mAddG, mAddB;
    std::vector<uint8_t> mBytes;
    FrameworkX::SurfaceTarget mTarget;
    int mBits;
};

} // namespace xetest
