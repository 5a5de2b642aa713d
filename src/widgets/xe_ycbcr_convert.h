#pragma once
// Y'CbCr to ARGB conversion of decoded video frames, for the video widget.

#include <cstdint>

namespace FrameworkX
{

// One plane of a decoded frame.
struct YCbCrPlane
{
    int mWidth = 0;
    int mHeight = 0;
    int mStride = 0;
    const uint8_t* mData = nullptr;
};

// BT.601 integer conversion of a whole frame into packed rows of luma-width
// opaque 0xAARRGGBB words. Chroma planes as wide as the luma plane (4:4:4) or
// half as wide (4:2:0, 4:2:2); row i takes chroma row i x chromaH / lumaH.
// Other layouts convert nothing (false).
bool ConvertYCbCrToRGB(const YCbCrPlane planes[3], uint32_t* dest);

// Converts with the SSE2 kernel even where the processor has AVX2, so that
// tests and benchmarks reach both. The result is the same either way.
void UseBaselineYCbCrVectors(bool baseline);

} // namespace FrameworkX
