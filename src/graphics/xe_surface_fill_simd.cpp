// Vector kernels of the flat rectangle fills. A menu or panel dims the whole
// screen under it with a translucent fill every frame; pixel by pixel that
// cost several full-frame copies, in registers it costs about one. AVX2 is
// chosen at run time, SSE2 is always there on x86-64; other processors keep
// the pixel loops of xe_surface_draw.cpp (HaveFillKernels answers no).
// Kept apart from the blit kernels: the fills share no formula with them.

#include "graphics/xe_surface_fill.h"

#include "graphics/xe_simd.h"

#include <cstring>

#if XE_SIMD_SSE2 && XE_SIMD_AVX2
#define XE_FILL_SIMD 1
#endif

namespace FrameworkX
{
namespace surface_fill
{

namespace
{

bool gPixelFills = false;

#if XE_FILL_SIMD

#define XE_SF_SSE2 1
#include "graphics/xe_surface_fill_lanes.h"
#undef XE_SF_SSE2

XE_AVX2_REGION_BEGIN
#define XE_SF_AVX2 1
#include "graphics/xe_surface_fill_lanes.h"
#undef XE_SF_AVX2
XE_AVX2_REGION_END

bool gUseAvx2 = simd::ProcessorHasAvx2();

#define XE_SF_DISPATCH(call) XE_SIMD_DISPATCH(gUseAvx2, call)

#else

// Never called: HaveFillKernels answers no.
#define XE_SF_DISPATCH(call)                                                                       \
    do                                                                                             \
    {                                                                                              \
    } while (false)

#endif

} // namespace

bool HaveFillKernels()
{
#if XE_FILL_SIMD
    return !gPixelFills;
#else
    return false;
#endif
}

void SetRect32(const FillJob& job, uint32_t value)
{
    (void)job, (void)value;
    XE_SF_DISPATCH(SetRect32(job, value));
}

void SetRect16(const FillJob& job, uint16_t value)
{
    (void)job, (void)value;
    XE_SF_DISPATCH(SetRect16(job, value));
}

void BlendRect32(const FillJob& job, uint32_t packed, uint32_t keep)
{
    (void)job, (void)packed, (void)keep;
    XE_SF_DISPATCH(BlendRect32(job, packed, keep));
}

void BlendRect16(const FillJob& job, uint16_t packed, uint32_t keep, const Channel16 ch[3])
{
    (void)job, (void)packed, (void)keep, (void)ch;
    XE_SF_DISPATCH(BlendRect16(job, packed, keep, ch));
}

void UseBaselineFillVectors(bool baseline)
{
#if XE_FILL_SIMD
    gUseAvx2 = !baseline && simd::ProcessorHasAvx2();
#else
    (void)baseline;
#endif
}

void UsePixelFills(bool pixels)
{
    gPixelFills = pixels;
}

} // namespace surface_fill
} // namespace FrameworkX
