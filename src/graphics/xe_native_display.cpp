/*
 * Sets a NativeDisplay's bit count and channel masks, then works out each channel's shift and
 * width from its mask. The three factory functions build fixed formats through that same setter.
 */
#include "graphics/xe_native_display.h"

namespace FrameworkX
{

namespace
{

void AnalyseMask(uint32_t mask, int& shift, int& bits)
{
    // Returning here keeps the loops from running past bit 31 when there is no set bit to stop on.
    if (mask == 0)
        return;
    int low = 0;
    while (!(mask & (1u << low)))
        ++low;
    int high = 31;
    while (!(mask & (1u << high)))
        --high;
    // For the 5-6-5 green mask 0x07E0, the lowest set bit is 5 and the highest is 10, so the shift
    // is 5 and the width is 6.
    shift = low;
    bits = high - low + 1;
}

} // namespace

void NativeDisplay::SetPixelFormat(int rgbBits, uint32_t redMask, uint32_t greenMask,
                                   uint32_t blueMask)
{
    mRGBBits = rgbBits;
    mRedMask = redMask;
    mGreenMask = greenMask;
    mBlueMask = blueMask;
    AnalyseMask(redMask, mRedShift, mRedBits);
    AnalyseMask(greenMask, mGreenShift, mGreenBits);
    AnalyseMask(blueMask, mBlueShift, mBlueBits);
}

NativeDisplay NativeDisplay::Format8888()
{
    NativeDisplay d;
    d.SetPixelFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
    return d;
}

NativeDisplay NativeDisplay::Format565()
{
    NativeDisplay d;
    d.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
    return d;
}

NativeDisplay NativeDisplay::Format555()
{
    NativeDisplay d;
    d.SetPixelFormat(16, 0x7C00, 0x03E0, 0x001F);
    return d;
}

} // namespace FrameworkX
