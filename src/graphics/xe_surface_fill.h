#pragma once
// Vector kernels of the flat rectangle fills (xe_surface_fill_simd.cpp),
// internal to xe_surface_draw.cpp and its tests. A translucent fill keeps
// each destination channel scaled by 256 - a and adds the packed colour; the
// kernels give exactly the values of the pixel-by-pixel formula in
// xe_surface_draw.cpp, which stays callable (UsePixelFills) so that tests can
// hold the two side by side.

#include <cstddef>
#include <cstdint>

namespace FrameworkX
{
namespace surface_fill
{

// A clipped rectangle of a locked surface.
struct FillJob
{
    uint8_t* mDest = nullptr; // first pixel of the rectangle
    ptrdiff_t mPitch = 0;     // bytes between rows (may be negative)
    int mWidth = 0;
    int mHeight = 0;
};

// A channel of a 16-bit pixel: mBits (1..8) bits from mShift, inside the low
// 16 bits.
struct Channel16
{
    int mShift = 0;
    int mBits = 0;
};

// Whether the kernels below run on this build and processor, unless the
// pixel loops were asked for.
bool HaveFillKernels();

// Every pixel set to the value.
void SetRect32(const FillJob& job, uint32_t value);
void SetRect16(const FillJob& job, uint16_t value);

// 32-bit pixels with three 8-bit channels in bytes 0, 1 and 2 (in any order):
// d = packed + sum over those bytes of (byte * keep) >> 8, with 32-bit
// wrap-around; keep is 1..256. Byte 3 of d comes from the sum alone.
void BlendRect32(const FillJob& job, uint32_t packed, uint32_t keep);

// 16-bit pixels: d = packed + sum over the channels of
// ((c * keep + max) >> 8 & max) << shift, c being the channel's value and
// max its largest; 16-bit wrap-around; keep is 1..256.
void BlendRect16(const FillJob& job, uint16_t packed, uint32_t keep, const Channel16 ch[3]);

// The vector width: the widest the processor has unless the baseline set is
// asked for (so that tests reach both; not thread-safe, call before drawing).
void UseBaselineFillVectors(bool baseline);
// The fills go pixel by pixel, as before the kernels (for tests that compare
// the two; not thread-safe).
void UsePixelFills(bool pixels);

} // namespace surface_fill
} // namespace FrameworkX
