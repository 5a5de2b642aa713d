// Span kernels of the fill routines that do better than their pixel loop:
// the nearest-texel copy along one texel row without per-pixel tests, the
// nearest and bilinear blends several pixels at a time, and AVX2 forms chosen at run
// time. Each stores exactly what the routine's own pixel loop stores.

#include "graphics/swraster/xe_raster_fill.h"

#if XE_RASTER_LANES
#include "graphics/xe_simd.h"
#endif

#include <algorithm>
#include <type_traits>

namespace FrameworkX
{
namespace Raster
{

bool gNearestPixelLoop = false;

void UseNearestPixelLoop(bool loop)
{
    gNearestPixelLoop = loop;
}

#if XE_RASTER_AVX2

namespace
{
bool gUseAvx2 = simd::ProcessorHasAvx2();
} // namespace

XE_AVX2_REGION_BEGIN
namespace
{

// The nearest texels of eight pixels, opaque: the index is
// (v >> 16) * width + (u >> 16) wrapping at 32 bits, and an index not below
// the texel count reads 0.
inline __m256i OpaqueTexels(__m256i u, __m256i v, __m256i width, __m256i count,
                            const uint32_t* bits)
{
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), width),
                                           _mm256_srli_epi32(u, 16));
    const __m256i sign = _mm256_set1_epi32(int(0x80000000u));
    const __m256i inside =
        _mm256_cmpgt_epi32(_mm256_xor_si256(count, sign), _mm256_xor_si256(index, sign));
    // Only the lanes inside are read; the count is at most 2^31, so their
    // indices are positive as the gather takes them.
    const __m256i texels = _mm256_mask_i32gather_epi32(
        _mm256_setzero_si256(), reinterpret_cast<const int*>(bits), index, inside, 4);
    return _mm256_or_si256(texels, _mm256_set1_epi32(int(0xFF000000u)));
}

// Eight texels from (u >> 16) of one row, where the first lane holds the
// smallest column and the others lie at most 7 columns past it: one load
// and a permute.
inline __m256i OpaqueRowTexels(__m256i u, const uint32_t* row)
{
    const __m256i column = _mm256_srli_epi32(u, 16);
    const int first = _mm256_cvtsi256_si32(column);
    const __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
    const __m256i texel =
        _mm256_permutevar8x32_epi32(texels, _mm256_sub_epi32(column, _mm256_set1_epi32(first)));
    return _mm256_or_si256(texel, _mm256_set1_epi32(int(0xFF000000u)));
}

// n of at least 8. row is null, or every pixel reads from it at (u >> 16)
// with u not wrapping, du from 0 to one texel, and 8 texels readable from
// the last column read.
void CopyTexelsWide(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                    const SpanTexture& t, const uint32_t* row)
{
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i width = _mm256_set1_epi32(t.width);
    const __m256i count = _mm256_set1_epi32(int(t.texelCount));
    const __m256i du8 = _mm256_set1_epi32(int(du * 8u));
    const __m256i dv8 = _mm256_set1_epi32(int(dv * 8u));
    // Pixel i's values are those of the first plus i steps, wrapping as
    // the step by step additions do.
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(int(u)),
                                  _mm256_mullo_epi32(_mm256_set1_epi32(int(du)), steps));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(int(v)),
                                  _mm256_mullo_epi32(_mm256_set1_epi32(int(dv)), steps));
    // The pixels stored do not depend on the destination, so a last partial
    // step is taken as a whole one ending at the last pixel.
    const uint32_t back = uint32_t(n - 8);
    const __m256i lastU = _mm256_add_epi32(uu, _mm256_set1_epi32(int(du * back)));
    const __m256i lastV = _mm256_add_epi32(vv, _mm256_set1_epi32(int(dv * back)));
    const int whole = n - n % 8;
    if (row)
    {
        for (int i = 0; i < whole; i += 8)
        {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), OpaqueRowTexels(uu, row));
            uu = _mm256_add_epi32(uu, du8);
        }
        if (whole < n)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 8), OpaqueRowTexels(lastU, row));
        return;
    }
    for (int i = 0; i < whole; i += 8)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i),
                            OpaqueTexels(uu, vv, width, count, t.bits));
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
    if (whole < n)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 8),
                            OpaqueTexels(lastU, lastV, width, count, t.bits));
}

} // namespace
XE_AVX2_REGION_END

void UseBaselineRasterVectors(bool baseline)
{
    gUseAvx2 = !baseline && simd::ProcessorHasAvx2();
}

#else

void UseBaselineRasterVectors(bool) {}

#endif

#if XE_RASTER_LANES

namespace
{

// The pixel loop over part of a span, for what the lanes leave to it. Kept
// out of the avx2 region so that it runs anywhere.
using PixelLoop = void (*)(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                           const PixelContext& c);

template <Format F, unsigned FL>
void LoopPixels(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                const PixelContext& c)
{
    uint32_t s[6] = {u, v};
    for (int i = 0; i < n; ++i)
    {
        ShadePixel<F, FL>(p + i, s, c);
        s[kU] += du;
        s[kV] += dv;
    }
}

// The start of the texel row every pixel of n from (u, v) stepping (du, dv)
// reads, where that row can be read `lanes` texels at a time: v does not
// change, u steps by 0 to one texel and does not wrap, and the lanes
// texels from each pixel's column lie inside the texture (so each pixel's
// texel is the one FetchNearest finds). Null otherwise.
inline const uint32_t* RowTexels(const SpanTexture& t, int n, uint32_t u, uint32_t v, uint32_t du,
                                 uint32_t dv, int lanes)
{
    if (dv != 0 || du > 0x10000u || n < lanes)
        return nullptr;
    const uint64_t last = uint64_t(u) + uint64_t(du) * uint64_t(n - 1);
    if (last > 0xFFFFFFFFu)
        return nullptr;
    const uint32_t rowStart = (v >> 16) * uint32_t(t.width);
    if (uint64_t(rowStart) + (last >> 16) + uint64_t(lanes) > t.texelCount)
        return nullptr;
    return t.bits + rowStart;
}

// RowTexels for a span whose v may also drift within the row (an upright
// sprite's often steps by its rounding, -1), with u stepping any way when
// its texels are read one at a time (lanes 1), backwards included.
inline const uint32_t* DriftingRowTexels(const SpanTexture& t, int n, uint32_t u, uint32_t v,
                                         uint32_t du, uint32_t dv, int lanes)
{
    if (n < lanes || (lanes > 1 && du > 0x10000u))
        return nullptr;
    // A turned span's v passes a texel within a few pixels: turned away
    // before the rest.
    const uint32_t drift = int32_t(dv) < 0 ? 0u - dv : dv;
    if (uint64_t(drift) * uint32_t(n - 1) > 0xFFFFu)
        return nullptr;
    const int64_t lastU = int64_t(u) + int64_t(int32_t(du)) * (n - 1);
    const int64_t lastV = int64_t(v) + int64_t(int32_t(dv)) * (n - 1);
    if (lastU < 0 || lastU > 0xFFFFFFFF || lastV < 0 || lastV > 0xFFFFFFFF ||
        (lastV >> 16) != (v >> 16))
        return nullptr;
    const uint32_t rowStart = (v >> 16) * uint32_t(t.width);
    const int64_t column = std::max<int64_t>(u, lastU) >> 16;
    if (uint64_t(rowStart) + uint64_t(column) + uint64_t(lanes) > t.texelCount)
        return nullptr;
    return t.bits + rowStart;
}

// Whether every pixel of n from (u, v) stepping (du, dv) reads inside a
// texture of rows narrower than 2^15: u and v do not wrap within the span,
// each pixel's column and row lie below 2^15, and its index
// row * width + column (at most the last row's and last column's) lies
// below the texel count. Most spans are found so within the context's box
// of whole rows.
inline bool InsideTexels(const PixelContext& c, int n, uint32_t u, uint32_t v, int32_t du,
                         int32_t dv)
{
    const SpanTexture& t = c.texture;
    const int64_t lastU = int64_t(u) + int64_t(du) * (n - 1);
    const int64_t lastV = int64_t(v) + int64_t(dv) * (n - 1);
    if (u < c.boxU && v < c.boxV && uint64_t(lastU) < c.boxU && uint64_t(lastV) < c.boxV)
        return true;
    if (t.width < 0 || t.width >= 0x8000 || lastU < 0 || lastV < 0)
        return false;
    const int64_t column = std::max<int64_t>(u, lastU) >> 16;
    const int64_t row = std::max<int64_t>(v, lastV) >> 16;
    return column < 0x8000 && row < 0x8000 && row * t.width + column < int64_t(t.texelCount);
}

#include "graphics/swraster/xe_raster_bilinear_lanes.h"
#include "graphics/swraster/xe_raster_nearest_lanes.h"

#if XE_RASTER_AVX2
XE_AVX2_REGION_BEGIN
#define XE_RASTER_WIDE_LANES 1
#include "graphics/swraster/xe_raster_bilinear_lanes.h"
#include "graphics/swraster/xe_raster_nearest_lanes.h"
#undef XE_RASTER_WIDE_LANES
XE_AVX2_REGION_END
#endif

} // namespace

template <Format F, unsigned FL>
void BilinearSpan(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                  const PixelContext& c)
{
    constexpr bool kTinted = Features<FL>::kColor;
    const PixelLoop loop = &LoopPixels<F, FL>;
    // Without texels every pixel reads 0 and is skipped.
    if (c.texture.texelCount == 0)
        return;
    // The lanes hold a product of a channel and a modulator of at most 255.
    if (kTinted && (c.alpha | c.red | c.green | c.blue) > 255)
    {
        loop(p, n, u, v, uint32_t(du), uint32_t(dv), c);
        return;
    }
#if XE_RASTER_AVX2
    // The gather takes signed indices; the count bounds those it reads.
    if (gUseAvx2 && c.texture.texelCount <= 0x80000000u)
    {
        Avx2::BilinearSpanLanes<F, kTinted>(p, n, u, v, uint32_t(du), uint32_t(dv), c, loop);
        return;
    }
#endif
    Sse2::BilinearSpanLanes<F, kTinted>(p, n, u, v, uint32_t(du), uint32_t(dv), c, loop);
}

template <Format F, unsigned FL>
void NearestSpan(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                 const PixelContext& c)
{
    constexpr bool kTinted = Features<FL>::kColor;
    const PixelLoop loop = &LoopPixels<F, FL>;
    if (kTinted && (c.alpha | c.red | c.green | c.blue) > 255)
    {
        loop(p, n, u, v, uint32_t(du), uint32_t(dv), c);
        return;
    }
    // A member that draws its texels opaque reads each as opaque.
    constexpr bool kOpaque = !Features<FL>::kBlend;
#if XE_RASTER_AVX2
    if (gUseAvx2 && c.texture.texelCount <= 0x80000000u)
    {
        using namespace Avx2;
        if (const uint32_t* row =
                DriftingRowTexels(c.texture, n, u, v, uint32_t(du), uint32_t(dv), kPixels))
            NearestSpanLanes<F, kTinted, Opaque<kOpaque, RowFetch>>(p, n, u, v, uint32_t(du),
                                                                    uint32_t(dv), c, loop, row);
        else
            NearestSpanLanes<F, kTinted, Opaque<kOpaque, NearestFetch>>(
                p, n, u, v, uint32_t(du), uint32_t(dv), c, loop, nullptr);
        return;
    }
#endif
    using namespace Sse2;
    // The narrow registers read each texel on its own, whatever the step.
    if (const uint32_t* row =
            DriftingRowTexels(c.texture, n, u, v, uint32_t(du), uint32_t(dv), 1))
        NearestSpanLanes<F, kTinted, Opaque<kOpaque, RowFetch>>(p, n, u, v, uint32_t(du),
                                                                uint32_t(dv), c, loop, row);
    else if (InsideTexels(c, n, u, v, du, dv))
        NearestSpanLanes<F, kTinted, Opaque<kOpaque, InsideNearestFetch>>(
            p, n, u, v, uint32_t(du), uint32_t(dv), c, loop, nullptr);
    else if (SmallNearestFetch::Takes(c.texture))
        NearestSpanLanes<F, kTinted, Opaque<kOpaque, SmallNearestFetch>>(
            p, n, u, v, uint32_t(du), uint32_t(dv), c, loop, nullptr);
    else
        NearestSpanLanes<F, kTinted, Opaque<kOpaque, NearestFetch>>(p, n, u, v, uint32_t(du),
                                                                    uint32_t(dv), c, loop, nullptr);
}

namespace
{

// NearestAddSpan in the narrow registers, out of line: the wide ones'
// dispatch then needs no registers saved.
template <Format F, unsigned FL>
XE_RASTER_NOINLINE void NearestAddSpanNarrow(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du,
                                             int32_t dv, const PixelContext& c)
{
    constexpr bool kTinted = Features<FL>::kColor;
    constexpr bool kAlpha = Features<FL>::kAddAlpha;
    const PixelLoop loop = &LoopPixels<F, FL>;
    using namespace Sse2;
    if (const uint32_t* row = RowTexels(c.texture, n, u, v, uint32_t(du), uint32_t(dv), kPixels))
        NearestAddSpanLanes<kTinted, kAlpha, RowFetch>(p, n, u, v, uint32_t(du), uint32_t(dv), c,
                                                       loop, row);
    else if (InsideTexels(c, n, u, v, du, dv))
        NearestAddSpanLanes<kTinted, kAlpha, InsideNearestFetch>(p, n, u, v, uint32_t(du),
                                                                 uint32_t(dv), c, loop, nullptr);
    else if (SmallNearestFetch::Takes(c.texture))
        NearestAddSpanLanes<kTinted, kAlpha, SmallNearestFetch>(p, n, u, v, uint32_t(du),
                                                                uint32_t(dv), c, loop, nullptr);
    else
        NearestAddSpanLanes<kTinted, kAlpha, NearestFetch>(p, n, u, v, uint32_t(du), uint32_t(dv),
                                                           c, loop, nullptr);
}

} // namespace

template <Format F, unsigned FL>
void NearestAddSpan(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                    const PixelContext& c)
{
#if XE_RASTER_AVX2
    constexpr bool kTinted = Features<FL>::kColor;
    constexpr bool kAlpha = Features<FL>::kAddAlpha;
    // A short span inside the texture (a small halo's) takes one masked
    // block; others narrower than the wide registers take the narrow ones
    // rather than the pixel loop.
    if (gUseAvx2 && n < Avx2::kPixels && InsideTexels(c, n, u, v, du, dv))
    {
        Avx2::NearestAddShortSpan<kTinted, kAlpha>(p, n, u, v, uint32_t(du), uint32_t(dv), c);
        return;
    }
    if (gUseAvx2 && n >= Avx2::kPixels && c.texture.texelCount <= 0x80000000u)
    {
        const PixelLoop loop = &LoopPixels<F, FL>;
        using namespace Avx2;
        if (const uint32_t* row =
                RowTexels(c.texture, n, u, v, uint32_t(du), uint32_t(dv), kPixels))
            NearestAddSpanLanes<kTinted, kAlpha, RowFetch>(p, n, u, v, uint32_t(du), uint32_t(dv),
                                                           c, loop, row);
        // A turned span inside a sprite's texture (a halo's) reads its
        // texels with plain loads rather than the gather.
        else if (InsideTexels(c, n, u, v, du, dv))
            NearestAddSpanLanes<kTinted, kAlpha, InsideNearestFetch>(
                p, n, u, v, uint32_t(du), uint32_t(dv), c, loop, nullptr);
        else
            NearestAddSpanLanes<kTinted, kAlpha, NearestFetch>(p, n, u, v, uint32_t(du),
                                                               uint32_t(dv), c, loop, nullptr);
        return;
    }
#endif
    NearestAddSpanNarrow<F, FL>(p, n, u, v, du, dv, c);
}

template <Format F, unsigned FL> auto AddSpanFor() -> decltype(PixelContext::addSpan)
{
#if XE_RASTER_AVX2
    if (gUseAvx2)
        return &NearestAddSpan<F, FL>;
#endif
    return &NearestAddSpanNarrow<F, FL>;
}

template void NearestAddSpan<Format::Argb8888, TRIFILL_TEXTURED | kFillAdditive>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);
template void NearestAddSpan<Format::Argb8888, TRIFILL_TEXTURED | kFillAdditive | TRIFILL_COLOR>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);
template void NearestAddSpan<Format::Argb8888, TRIFILL_TEXTURED | kFillAdditive | kFillAddAlpha>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);
template void
NearestAddSpan<Format::Argb8888, TRIFILL_TEXTURED | kFillAdditive | kFillAddAlpha | TRIFILL_COLOR>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);

template auto AddSpanFor<Format::Argb8888, TRIFILL_TEXTURED | kFillAdditive>()
    -> decltype(PixelContext::addSpan);
template auto AddSpanFor<Format::Argb8888, TRIFILL_TEXTURED | kFillAdditive | TRIFILL_COLOR>()
    -> decltype(PixelContext::addSpan);
template auto AddSpanFor<Format::Argb8888, TRIFILL_TEXTURED | kFillAdditive | kFillAddAlpha>()
    -> decltype(PixelContext::addSpan);
template auto
AddSpanFor<Format::Argb8888, TRIFILL_TEXTURED | kFillAdditive | kFillAddAlpha | TRIFILL_COLOR>()
    -> decltype(PixelContext::addSpan);

template void NearestSpan<Format::Argb8888, TRIFILL_TEXTURED | TRIFILL_BLEND>(uint32_t*, int,
                                                                              uint32_t, uint32_t,
                                                                              int32_t, int32_t,
                                                                              const PixelContext&);
template void NearestSpan<Format::Argb8888, TRIFILL_TEXTURED | TRIFILL_BLEND | TRIFILL_COLOR>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);
template void NearestSpan<Format::Rgb888, TRIFILL_TEXTURED | TRIFILL_BLEND>(uint32_t*, int,
                                                                            uint32_t, uint32_t,
                                                                            int32_t, int32_t,
                                                                            const PixelContext&);
template void NearestSpan<Format::Rgb888, TRIFILL_TEXTURED | TRIFILL_BLEND | TRIFILL_COLOR>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);
template void NearestSpan<Format::Argb8888, TRIFILL_TEXTURED | TRIFILL_COLOR>(uint32_t*, int,
                                                                              uint32_t, uint32_t,
                                                                              int32_t, int32_t,
                                                                              const PixelContext&);
template void NearestSpan<Format::Rgb888, TRIFILL_TEXTURED | TRIFILL_COLOR>(uint32_t*, int,
                                                                            uint32_t, uint32_t,
                                                                            int32_t, int32_t,
                                                                            const PixelContext&);

template void BilinearSpan<Format::Argb8888, TRIFILL_TEXTURED | TRIFILL_BLEND | TRIFILL_BILINEAR>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);
template void
BilinearSpan<Format::Argb8888, TRIFILL_TEXTURED | TRIFILL_BLEND | TRIFILL_BILINEAR | TRIFILL_COLOR>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);
template void BilinearSpan<Format::Rgb888, TRIFILL_TEXTURED | TRIFILL_BLEND | TRIFILL_BILINEAR>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);
template void
BilinearSpan<Format::Rgb888, TRIFILL_TEXTURED | TRIFILL_BLEND | TRIFILL_BILINEAR | TRIFILL_COLOR>(
    uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);

#endif

namespace
{

#if XE_RASTER_LANES

// Four texels from t: the first, then each moved on by one where the
// pattern's bit for that step is set.
template <int kPattern> XE_RASTER_INLINE __m128i Spread(__m128i t)
{
    constexpr int o1 = kPattern & 1;
    constexpr int o2 = o1 + ((kPattern >> 1) & 1);
    constexpr int o3 = o2 + ((kPattern >> 2) & 1);
    return _mm_shuffle_epi32(t, (o1 << 2) | (o2 << 4) | (o3 << 6));
}

// `groups` fours of pixels that all share one pattern: a load and a fixed
// shuffle each.
template <int kPattern>
void SpreadRun(uint32_t* p, int groups, uint32_t u, uint32_t du4, const uint32_t* row)
{
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (int g = 0; g < groups; ++g, u += du4)
    {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (u >> 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * g),
                         _mm_or_si128(Spread<kPattern>(t), opaque));
    }
}

using SpreadRunFn = void (*)(uint32_t*, int, uint32_t, uint32_t, const uint32_t*);
constexpr SpreadRunFn kSpreadRuns[8] = {SpreadRun<0>, SpreadRun<1>, SpreadRun<2>, SpreadRun<3>,
                                        SpreadRun<4>, SpreadRun<5>, SpreadRun<6>, SpreadRun<7>};

// The opening pixels of a row where u steps by at most one texel, four at a
// time. The columns of four pixels rise by 0 or 1 a pixel, so they read at
// most the four texels from the first one's: one load, spread by one of
// eight fixed shuffles. Which one depends only on the fraction f of the
// first pixel's u, and changes only where f + k * du (k = 1..3) passes a
// whole texel; from one four to the next f moves by 4 * du modulo a texel.
// Where that drift is small, long runs of fours share a shuffle and each
// run is copied with no per-pixel work. Returns how many pixels it stored:
// none where the drift is large, and none past the last pixel whose load
// stays inside the readable texels.
int SpreadRow(uint32_t* p, int n, uint32_t u, uint32_t du, const uint32_t* row, int64_t readable)
{
    // The drift, signed; past a sixteenth of a texel the runs grow too short
    // to pay for finding them.
    const int32_t drift = int32_t(((4 * du) + 0x8000u) & 0xFFFFu) - 0x8000;
    if (drift > 0x1000 || drift < -0x1000 || readable < 4)
        return 0;
    // Pixel i loads from u + i * du >> 16, which must stay at most readable - 4.
    const int64_t room = ((readable - 3) << 16) - int64_t(u);
    if (room <= 0)
        return 0;
    if (du != 0 && room < int64_t(du) * n)
        n = int((room + du - 1) / du);
    // The fractions at which a pattern bit changes.
    uint32_t edges[3];
    for (uint32_t k = 1; k <= 3; ++k)
        edges[k - 1] = (0u - k * du) & 0xFFFFu;
    int groups = n / 4;
    uint32_t* const start = p;
    while (groups > 0)
    {
        const uint32_t f = u & 0xFFFFu;
        const uint32_t o1 = (f + du) >> 16;
        const uint32_t o2 = (f + 2 * du) >> 16;
        const uint32_t o3 = (f + 3 * du) >> 16;
        const int pattern = int(o1 | ((o2 - o1) << 1) | ((o3 - o2) << 2));
        // The fractions around f with no edge between them.
        uint32_t lo = 0;
        uint32_t hi = 0x10000;
        for (uint32_t e : edges)
        {
            if (e == 0)
                continue;
            if (e <= f)
                lo = e > lo ? e : lo;
            else
                hi = e < hi ? e : hi;
        }
        int run = groups;
        if (drift > 0)
            run = int(std::min<uint32_t>(uint32_t(groups), (hi - 1 - f) / uint32_t(drift) + 1));
        else if (drift < 0)
            run = int(std::min<uint32_t>(uint32_t(groups), (f - lo) / uint32_t(-drift) + 1));
        const uint32_t du4 = 4 * du;
        kSpreadRuns[pattern](p, run, u, du4, row);
        p += 4 * run;
        u += uint32_t(run) * du4;
        groups -= run;
    }
    return int(p - start);
}

#endif

// n pixels reading one texel row at u >> 16, u stepping by du without
// wrapping; `readable` texels lie from the row's start to the texture's end.
void CopyRow(uint32_t* p, int n, uint32_t u, int32_t du, const uint32_t* row, int64_t readable,
             const SpanTexture& t)
{
#if XE_RASTER_AVX2
    // Eight texels at a time: each step's columns lie within eight of its
    // first when du is at most one texel.
    const int64_t lastColumn = (int64_t(u) + int64_t(du) * (n - 1)) >> 16;
    if (gUseAvx2 && n >= 8 && du >= 0 && du <= 0x10000 && lastColumn + 7 < readable)
    {
        CopyTexelsWide(p, n, u, 0, uint32_t(du), 0, t, row);
        return;
    }
#else
    (void)readable;
    (void)t;
#endif
    int i = 0;
#if XE_RASTER_LANES
    if (du >= 0 && du <= 0x10000)
    {
        i = SpreadRow(p, n, u, uint32_t(du), row, readable);
        u += uint32_t(i) * uint32_t(du);
    }
    // Texels read one by one and stored four together: some two fifths
    // fewer instructions a pixel than one at a time.
    const uint32_t du1 = uint32_t(du);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4)
    {
        const uint32_t a = row[u >> 16];
        const uint32_t b = row[(u + du1) >> 16];
        const uint32_t c = row[(u + 2 * du1) >> 16];
        const uint32_t d = row[(u + 3 * du1) >> 16];
        u += 4 * du1;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i),
                         _mm_or_si128(_mm_setr_epi32(int(a), int(b), int(c), int(d)), opaque));
    }
#endif
    for (; i < n; ++i, u += uint32_t(du))
        p[i] = row[u >> 16] | 0xFF000000u;
}

} // namespace

bool CopyTexels(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                const SpanTexture& t)
{
    // Where u and v do not wrap within the span, each run of pixels in one
    // texel row reads that row at u >> 16, and needs no test where every
    // index lies inside the texture. A span across a few rows (a texture
    // drawn nearly level, or the fixed-point steps of a level one) is cut
    // at each row it enters.
    const int64_t lastU = int64_t(u) + int64_t(du) * (n - 1);
    const int64_t lastV = int64_t(v) + int64_t(dv) * (n - 1);
    const int64_t rowsCrossed = (lastV >> 16) - (v >> 16);
    if (lastU >= 0 && lastU <= 0xFFFFFFFF && lastV >= 0 && lastV <= 0xFFFFFFFF &&
        rowsCrossed >= -2 && rowsCrossed <= 2)
    {
        int64_t uu = u;
        int64_t vv = v;
        while (n > 0)
        {
            const int64_t rowNumber = vv >> 16;
            // The pixels up to the next row, or the rest of the span where
            // it ends in this one (v moves one way, so it never comes back).
            int64_t m = n;
            if (rowNumber != lastV >> 16)
                m = dv > 0 ? std::min<int64_t>(n, ((rowNumber + 1) * 65536 - vv + dv - 1) / dv)
                           : std::min<int64_t>(n, (vv - rowNumber * 65536) / -int64_t(dv) + 1);
            // The index wraps at 32 bits as the pixel loop's does; a sum
            // below the count is the same either way.
            const uint32_t rowIndex =
                static_cast<uint32_t>(rowNumber) * static_cast<uint32_t>(t.width);
            const int64_t last = uu + int64_t(du) * (m - 1);
            if (rowIndex + (std::max(uu, last) >> 16) < t.texelCount)
                CopyRow(p, int(m), uint32_t(uu), du, t.bits + rowIndex,
                        int64_t(t.texelCount) - rowIndex, t);
            else
                for (int64_t k = 0; k < m; ++k)
                    p[k] = FetchNearest(t, uint32_t(uu + int64_t(du) * k),
                                        uint32_t(vv + int64_t(dv) * k)) |
                           0xFF000000u;
            p += m;
            n -= int(m);
            uu += int64_t(du) * m;
            vv += int64_t(dv) * m;
        }
        return true;
    }
#if XE_RASTER_AVX2
    // The gather takes signed indices; the count bounds those it reads.
    if (gUseAvx2 && n >= 8 && t.texelCount <= 0x80000000u)
    {
        CopyTexelsWide(p, n, u, v, uint32_t(du), uint32_t(dv), t, nullptr);
        return true;
    }
#endif
    return false;
}

} // namespace Raster
} // namespace FrameworkX
