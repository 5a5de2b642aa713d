// Vector kernels of the hottest surface blits over whole rectangles. Each
// gives exactly the values of its scalar formula; AVX2 is chosen at run time,
// SSE2 is always there on x86-64, other processors take scalar loops.

#include "graphics/xe_simd.h"
#include "graphics/xe_surface_blit_ops.h"

#include <cstring>

// Both widths, or scalar loops.
#if XE_SIMD_SSE2 && XE_SIMD_AVX2
#define XE_SURFACE_SIMD 1
#endif

namespace FrameworkX
{
namespace surface_blit
{

namespace
{

inline uint32_t Blend32(uint32_t d, uint32_t n)
{
    const uint32_t f = 256 - (n >> 24);
    return ((((d & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu) + n +
           ((((d & 0x0000FF00u) * f) >> 8) & 0x0000FF00u);
}

// F-blend-565.
inline uint32_t Blend565(uint32_t d, uint32_t n)
{
    const uint32_t t = ((((256 - (n >> 24)) >> 3) * Spread<kSpread565>(d)) >> 5) & kSpread565;
    return Fold(t) + n;
}

#if XE_SURFACE_SIMD

#define XE_SB_SSE2 1
#include "graphics/xe_surface_blit_lanes.h"
#undef XE_SB_SSE2

XE_AVX2_REGION_BEGIN
#define XE_SB_AVX2 1
#include "graphics/xe_surface_blit_lanes.h"
#undef XE_SB_AVX2
XE_AVX2_REGION_END

bool gUseAvx2 = simd::ProcessorHasAvx2();

// n bytes, n at least 32, 64 a step. The first and last steps overlap the
// others, so that the stores between them are aligned (a store across a cache
// line costs two).
XE_AVX2_REGION_BEGIN
void CopyLongAvx2(uint8_t* d, const uint8_t* s, size_t n)
{
    using namespace simd::Avx2;
    Store(d, Load(s));
    size_t i = 32 - (reinterpret_cast<uintptr_t>(d) & 31);
    for (; i + 64 <= n; i += 64)
    {
        const Vec a = Load(s + i), b = Load(s + i + 32);
        Store(d + i, a);
        Store(d + i + 32, b);
    }
    if (i + 32 <= n)
    {
        Store(d + i, Load(s + i));
        i += 32;
    }
    if (i < n)
        Store(d + n - 32, Load(s + n - 32));
}
XE_AVX2_REGION_END

#define XE_SB_DISPATCH(call)                                                                       \
    do                                                                                             \
    {                                                                                              \
        if (gUseAvx2)                                                                              \
            Avx2::call;                                                                            \
        else                                                                                       \
            Sse2::call;                                                                            \
    } while (false)

#else

template <typename Fn> void EachPixel(const RectJob& r, Fn fn)
{
    for (int row = 0; row < r.mHeight; ++row)
        for (int i = 0; i < r.mWidth; ++i)
            fn(r.mDest + ptrdiff_t(row) * r.mPitch, i, r.mValues[size_t(row) * r.mStride + i]);
}

#endif

} // namespace

#if XE_SURFACE_SIMD
bool gWideLongCopy = gUseAvx2;
#else
bool gWideLongCopy = false;
#endif

void UseBaselineVectors(bool baseline)
{
#if XE_SURFACE_SIMD
    gUseAvx2 = !baseline && simd::ProcessorHasAvx2();
    gWideLongCopy = gUseAvx2;
#else
    (void)baseline;
#endif
}

void OverRect32(const RectJob& r)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(OverRect(r));
#else
    EachPixel(r,
              [](uint8_t* row, int i, uint32_t n)
              {
                  uint32_t* d = reinterpret_cast<uint32_t*>(row) + i;
                  if (n >= 0x01000000u)
                      *d = Blend32(*d, n);
              });
#endif
}

void CopyLongWide(void* to, const void* from, size_t n)
{
#if XE_SURFACE_SIMD
    CopyLongAvx2(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), n);
#else
    std::memcpy(to, from, n);
#endif
}

void OverRect565(const RectJob& r)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(OverRect565(r));
#else
    EachPixel(r,
              [](uint8_t* row, int i, uint32_t n)
              {
                  uint16_t* d = reinterpret_cast<uint16_t*>(row) + i;
                  if (n >= 0x01000000u)
                      *d = uint16_t(Blend565(*d, n));
              });
#endif
}

void TintRect32(const RectJob& r, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(TintRect(r, cr, cg, cb, alpha));
#else
    EachPixel(r,
              [&](uint8_t* row, int i, uint32_t v)
              {
                  uint32_t* d = reinterpret_cast<uint32_t*>(row) + i;
                  const uint32_t A = v >> 24;
                  if (A == 0)
                      return;
                  const uint32_t f = alpha == 255 && A == 255 ? 0 : 256 - A * alpha / 255;
                  auto ch = [&](int shift, uint32_t k) {
                      return ((((*d >> shift) & 0xFF) * f + ((v >> shift) & 0xFF) * k) >> 8) & 0xFF;
                  };
                  *d = ch(16, cr) << 16 | ch(8, cg) << 8 | ch(0, cb);
              });
#endif
}

void AddRect32(const RectJob& r)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(AddRect(r));
#else
    EachPixel(r,
              [](uint8_t* row, int i, uint32_t n)
              {
                  uint32_t* d = reinterpret_cast<uint32_t*>(row) + i;
                  if ((n & 0xFFFFFF) == 0)
                      return;
                  uint32_t out = 0;
                  for (int shift = 0; shift < 24; shift += 8)
                      out |= std::min<uint32_t>(((*d >> shift) & 0xFF) + ((n >> shift) & 0xFF), 255)
                             << shift;
                  *d = out;
              });
#endif
}

void KeyedRect32(const RectJob& r)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(KeyedRect32(r));
#else
    EachPixel(r,
              [](uint8_t* row, int i, uint32_t n)
              {
                  if (n >= 0x01000000u)
                      reinterpret_cast<uint32_t*>(row)[i] = n;
              });
#endif
}

void KeyedRect16(const RectJob& r)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(KeyedRect16(r));
#else
    EachPixel(r,
              [](uint8_t* row, int i, uint32_t n)
              {
                  if (n >= 0x01000000u)
                      reinterpret_cast<uint16_t*>(row)[i] = uint16_t(n);
              });
#endif
}

} // namespace surface_blit
} // namespace FrameworkX
