#pragma once
// The screen's pixel format, which images read to turn their colours into
// the display's own pixels. The display device fills it from its surfaces.

#include <cstdint>

namespace FrameworkX
{

struct NativeDisplay
{
    int mRGBBits = 0; // 16 or 32 once known
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    int mRedBits = 0;
    int mGreenBits = 0;
    int mBlueBits = 0;
    int mRedShift = 0;
    int mGreenShift = 0;
    int mBlueShift = 0;

    virtual ~NativeDisplay() = default;

    // Takes the bit count and channel masks; each shift is the lowest set bit
    // of its mask and each width runs up to the highest. A zero mask leaves
    // its channel's shift and width as they were.
    void SetPixelFormat(int rgbBits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

    // The formats a display can have: 32-bit XRGB, 16-bit 5-6-5 and 5-5-5.
    static NativeDisplay Format8888();
    static NativeDisplay Format565();
    static NativeDisplay Format555();
};

} // namespace FrameworkX
