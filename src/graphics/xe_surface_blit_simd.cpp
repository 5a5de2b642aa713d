// Vector kernels of the hottest surface blits over whole rectangles, and the
// rows of rotated blits placed at a fraction of a pixel. Each gives exactly
// the values of its scalar formula; AVX2 is chosen at run time, SSE2 is
// always there on x86-64, other processors take scalar loops (and the
// rotated blits their general walk).

#include "graphics/xe_add_pixel.h"
#include "graphics/xe_simd.h"
#include "graphics/xe_surface_blit_ops.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

// Premultiplied over: each of d's channels scaled by f = 256 - alpha of n, then n added whole. d's
// top byte is masked away, so the result's top byte is n's. The channel sums carry no saturation.
inline uint32_t Blend32(uint32_t d, uint32_t n)
{
    // f runs 1..256. Alpha 255 gives f = 1, and (c * 1) >> 8 is 0 for any byte c, so d drops out.
    // Alpha 0 gives f = 256 and keeps d exactly. Example: alpha 0x80 gives f = 128, and a d byte
    // of 0xFF becomes 0xFF * 128 >> 8 = 127.
    const uint32_t f = 256 - (n >> 24);
    // Red and blue share one multiply. Blue's product is at most 0xFF * 256 = 0xFF00, which stays
    // below bit 16, and red's stays within 32 bits. The mask after the shift drops what each field
    // spilled into the byte below it.
    return ((((d & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu) + n +
           ((((d & 0x0000FF00u) * f) >> 8) & 0x0000FF00u);
}

// F-blend-565.
inline uint32_t Blend565(uint32_t d, uint32_t n)
{
    // The 256 - alpha factor is cut to 0..32 to match the >> 5. Alpha 0 gives 32 and keeps the
    // spread value whole; alpha 255 gives (1 >> 3) = 0 and clears it.
    const uint32_t t = ((((256 - (n >> 24)) >> 3) * Spread<kSpread565>(d)) >> 5) & kSpread565;
    return Fold(t) + n;
}

// The white stretched blend onto 5-6-5 masks in either channel order: the
// per-channel formula of the other 16-bit formats, not F-blend-565.
inline uint32_t BlendMasked565(uint32_t d, uint32_t n)
{
    const uint32_t f = 256 - (n >> 24);
    // The same f as Blend32 (1..256), applied to each 5-6-5 field separately by Scale, with n
    // added over the three kept fields.
    return n + Scale(d, 0xF800u, f) + Scale(d, 0x07E0u, f) + Scale(d, 0x001Fu, f);
}

// Each byte channel plus (n_c * k_c) >> 8, saturating; the top byte becomes
// 0. k = 256 is the plain saturating add.
inline uint32_t AddTint32(uint32_t d, uint32_t n, uint32_t kr, uint32_t kg, uint32_t kb)
{
    // Listed blue, green, red so that k[c] belongs to byte c at shift 8 * c.
    const uint32_t k[3] = {kb, kg, kr};
    // out starts at 0, and only the bytes 0..2 are ever ORed in, so the top byte comes out 0.
    uint32_t out = 0;
    // Example: a d byte of 200 and an n byte of 100 give 255 at k = 256 (300 clamped) and 250 at k
    // = 128 (200 + 50).
    for (int c = 0; c < 3; ++c)
        out |= std::min<uint32_t>(((d >> (8 * c)) & 0xFF) + ((((n >> (8 * c)) & 0xFF) * k[c]) >> 8),
                                  255)
               << (8 * c);
    return out;
}

// Whether an add leaves the pixel under n as it is, its top byte included.
inline bool AddLeaves(uint32_t n, ShadeEnds ends)
{
    // Under kStretch the whole word counts, so n = 0x01000000 is not left: the add still clears
    // d's top byte. Under the other ends only the low 24 bits count, and that value leaves d
    // untouched.
    return (n & (ends == ShadeEnds::kStretch ? 0xFFFFFFFFu : 0xFFFFFFu)) == 0;
}

// F-tint of one pixel on byte channels, c_r, c_g, c_b for the bytes 2, 1
// and 0; left where 'ends' says.
inline void TintPixel32(uint32_t& d, uint32_t v, uint32_t cr, uint32_t cg, uint32_t cb,
                        uint32_t alpha, ShadeEnds ends)
{
    const bool stretch = ends == ShadeEnds::kStretch;
    // The alpha is scaled by 255ths. A = 255 with alpha = 255 gives 255; A = 128 with alpha = 128
    // gives 64.
    const uint32_t A = v >> 24, scaled = A * alpha / 255;
    // Stretch skips pixels whose scaled alpha is 0. The other ends skip only where the value's own
    // alpha byte is 0.
    if ((stretch ? scaled : A) == 0)
        return;
    // Only for the unscaled fully opaque case is f 0, so that d vanishes exactly. Elsewhere f =
    // 256 - scaled, and scaled 255 leaves f = 1.
    const uint32_t f = !stretch && alpha == 255 && A == 255 ? 0 : 256 - scaled;
    auto ch = [&](int shift, uint32_t k)
    { return ((((d >> shift) & 0xFF) * f + ((v >> shift) & 0xFF) * k) >> 8) & 0xFF; };
    // d's top byte is not rebuilt, so it ends up 0.
    d = ch(16, cr) << 16 | ch(8, cg) << 8 | ch(0, cb);
}

// The stretch's tint of one pixel onto exact 5-6-5 masks (see
// TintStretch565).
inline void TintPixel565(uint16_t& d, uint32_t n, uint32_t kh, uint32_t km, uint32_t kl,
                         uint32_t alpha)
{
    // The same scaled alpha as TintPixel32's stretch case, with the same skip when it is 0.
    const uint32_t scaled = (n >> 24) * alpha / 255;
    if (scaled == 0)
        return;
    const uint32_t f = 256 - scaled;
    auto field = [&](int shift, uint32_t max, uint32_t k)
    { return ((((d >> shift) & max) * f + ((n >> shift) & max) * k) >> 8 & max) << shift; };
    d = uint16_t(field(11, 0x1F, kh) | field(5, 0x3F, km) | field(0, 0x1F, kl));
}

#if XE_SURFACE_SIMD

// The two headers are compiled once per width. XE_SB_SSE2 here, and XE_SB_AVX2 inside the AVX2
// region below, select the namespace Sse2 or Avx2 the same source lands in.
#define XE_SB_SSE2 1
#include "graphics/xe_surface_blit_lanes.h"
#include "graphics/xe_surface_blit_rotate_lanes.h"
#undef XE_SB_SSE2

XE_AVX2_REGION_BEGIN
#define XE_SB_AVX2 1
#include "graphics/xe_surface_blit_lanes.h"
#include "graphics/xe_surface_blit_rotate_lanes.h"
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
    // This first unaligned store covers bytes 0..31. i = 32 - (d & 31) is 1..32, so d + i sits on
    // a 32-byte boundary and nothing before it is missed. n must be at least 32 for this store and
    // the last one to stay in range.
    Store(d, Load(s));
    // Example: d ending in 0x08 gives i = 24. An aligned d gives i = 32.
    size_t i = 32 - (reinterpret_cast<uintptr_t>(d) & 31);
    for (; i + 64 <= n; i += 64)
    {
        const Vec a = Load(s + i), b = Load(s + i + 32);
        Store(d + i, a);
        Store(d + i + 32, b);
    }
    // At most one 32-byte step is left after the 64-byte loop.
    if (i + 32 <= n)
    {
        Store(d + i, Load(s + i));
        i += 32;
    }
    // The last store ends exactly at n and overlaps bytes already written. Example: n = 100 from
    // an aligned d runs the loop over 32..95, skips the 32-byte step, and stores 68..99 here.
    if (i < n)
        Store(d + n - 32, Load(s + n - 32));
}
XE_AVX2_REGION_END

// The table's value for a packed entry: row in the low 16 bits, column in
// the high.
inline uint32_t LookUp(const uint32_t* table, size_t stride, uint32_t entry)
{
    // The row is multiplied by stride in size_t, so the index cannot wrap at 32 bits.
    return table[size_t(entry & 0xFFFFu) * stride + (entry >> 16)];
}

// Four entries a step, their values doubled by unpacking them with
// themselves.
void LookUpPairsSse2(uint32_t* row0, uint32_t* row1, const uint32_t* entries, int n,
                     const uint32_t* table, size_t stride)
{
    // Each value is written twice, at 2 * i and 2 * i + 1, so row0 (and row1 when given) must hold
    // 2 * n entries.
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128i a =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(LookUp(table, stride, entries[i]))),
                               _mm_cvtsi32_si128(int(LookUp(table, stride, entries[i + 1]))));
        const __m128i b =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(LookUp(table, stride, entries[i + 2]))),
                               _mm_cvtsi32_si128(int(LookUp(table, stride, entries[i + 3]))));
        // a holds v0, v1, 0, 0. Unpacking it with itself gives v0 v0 v1 v1, and b gives v2 v2 v3
        // v3.
        const __m128i lo = _mm_unpacklo_epi32(a, a), hi = _mm_unpacklo_epi32(b, b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row0 + 2 * i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row0 + 2 * i + 4), hi);
        if (row1)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row1 + 2 * i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row1 + 2 * i + 4), hi);
        }
    }
    // The leftover entries (fewer than four) go one at a time with the same doubling.
    for (; i < n; ++i)
    {
        const uint32_t v = LookUp(table, stride, entries[i]);
        row0[2 * i] = row0[2 * i + 1] = v;
        if (row1)
            row1[2 * i] = row1[2 * i + 1] = v;
    }
}

// Eight entries a gather. Its signed 32-bit offsets hold every entry's
// while a row is shorter than 2^15 (rows and columns are below 2^16).
XE_AVX2_REGION_BEGIN
void LookUpPairsAvx2(uint32_t* row0, uint32_t* row1, const uint32_t* entries, int n,
                     const uint32_t* table, size_t stride)
{
    // With stride below 2^15, the largest offset is 0xFFFF * 0x7FFF + 0xFFFF = 2147450880, below
    // 2^31. That fits the gather's signed lanes, and the mullo's low 32 bits are exact. Larger
    // strides take the SSE2 path for the whole row.
    if (stride >= 0x8000u)
    {
        LookUpPairsSse2(row0, row1, entries, n, table, stride);
        return;
    }
    const __m256i rows = _mm256_set1_epi32(int(stride));
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const int* base = reinterpret_cast<const int*>(table);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + i));
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(e, low), rows),
                                            _mm256_srli_epi32(e, 16));
        // Scale 4 turns the element offsets into byte offsets from table.
        const __m256i v = _mm256_i32gather_epi32(base, at, 4);
        // Within each half: 0 0 1 1 and 2 2 3 3 (4 4 5 5 and 6 6 7 7).
        const __m256i lo = _mm256_unpacklo_epi32(v, v), hi = _mm256_unpackhi_epi32(v, v);
        // 0x20 joins the low halves of lo and hi into v0 v0 v1 v1 v2 v2 v3 v3. 0x31 below joins
        // the high halves into v4 through v7, each doubled.
        const __m256i first = _mm256_permute2x128_si256(lo, hi, 0x20);
        const __m256i second = _mm256_permute2x128_si256(lo, hi, 0x31);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row0 + 2 * i), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row0 + 2 * i + 8), second);
        if (row1)
        {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row1 + 2 * i), first);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row1 + 2 * i + 8), second);
        }
    }
    // The fewer than eight entries left are handed on with every pointer advanced past the done
    // ones.
    LookUpPairsSse2(row0 + 2 * i, row1 ? row1 + 2 * i : nullptr, entries + i, n - i, table, stride);
}
XE_AVX2_REGION_END

#define XE_SB_DISPATCH(call) XE_SIMD_DISPATCH(gUseAvx2, call)

#else

template <typename Fn> void EachPixel(const RectJob& r, Fn fn)
{
    // Destination rows step by mPitch from mDest and value rows by mStride from mValues. fn gets
    // the row start, the column and the value, and casts to its own pixel type.
    for (int row = 0; row < r.mHeight; ++row)
        for (int i = 0; i < r.mWidth; ++i)
            fn(r.mDest + ptrdiff_t(row) * r.mPitch, i, r.mValues[size_t(row) * r.mStride + i]);
}

#endif

} // namespace

#if XE_SURFACE_SIMD
// Defined after gUseAvx2 in the same file, so it is initialised from the processor check already
// made.
bool gWideLongCopy = gUseAvx2;
#else
bool gWideLongCopy = false;
#endif

void UseBaselineVectors(bool baseline)
{
#if XE_SURFACE_SIMD
    // baseline true forces SSE2 even on an AVX2 processor. false checks the processor again, and
    // gWideLongCopy follows.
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
                  // A value whose alpha byte is 0 leaves d untouched, even if its colour bytes are
                  // not 0.
                  if (n >= 0x01000000u)
                      *d = Blend32(*d, n);
              });
#endif
}

void CopyLongWide(void* to, const void* from, size_t n)
{
#if XE_SURFACE_SIMD
    // Calls the AVX2 copy without consulting gUseAvx2; gWideLongCopy is the flag kept in step with
    // it. n must be at least 32.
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

// Each sample s[c] becomes four copies starting at out + at[c]. The stores go in order of c, so
// where two targets overlap the later sample wins, in either build.
void GatherGrow(uint32_t* out, const uint32_t* s, const int* at, int count)
{
#if XE_SIMD_SSE2
    // Four samples a load, each spread to a whole register by a shuffle.
    int c = 0;
    for (; c + 4 <= count; c += 4)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
        // Shuffle masks 0x00, 0x55, 0xAA and 0xFF spread lanes 0, 1, 2 and 3 to all four lanes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at[c]), _mm_shuffle_epi32(v, 0x00));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at[c + 1]), _mm_shuffle_epi32(v, 0x55));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at[c + 2]), _mm_shuffle_epi32(v, 0xAA));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at[c + 3]), _mm_shuffle_epi32(v, 0xFF));
    }
    for (; c < count; ++c)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at[c]), _mm_set1_epi32(int(s[c])));
#else
    for (int c = 0; c < count; ++c)
        std::fill(out + at[c], out + at[c] + 4, s[c]);
#endif
}

int GatherLanes()
{
#if XE_SURFACE_SIMD
    // Read at each call, so it follows UseBaselineVectors. The value is the pixel count of one
    // vector at the width in use.
    return gUseAvx2 ? simd::Avx2::kPixels : simd::Sse2::kPixels;
#else
    return 0;
#endif
}

void GatherShifted(uint32_t* out, const uint32_t* s, const int* first, const int32_t* shifts,
                   int steps, int most)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(GatherShifted(out, s, first, shifts, steps, most));
#else
    // Not called: there are no lanes.
    (void)out, (void)s, (void)first, (void)shifts, (void)steps, (void)most;
#endif
}

#if !XE_SURFACE_SIMD
namespace
{
// The stretched row's spans pixel by pixel: opaque ones copied, the pixels
// of translucent ones not clear blended.
template <typename Pixel, typename Blend>
void EachSpanPixel(Pixel* d, const uint32_t* n, const StretchSpan* spans, size_t count, Blend blend)
{
    // Spans cover [mStart, mEnd). Opaque ones copy n narrowed to Pixel, which for 16-bit pixels is
    // its low 16 bits; in the others, only values with a nonzero alpha byte are blended.
    for (size_t k = 0; k < count; ++k)
        for (int i = spans[k].mStart; i < spans[k].mEnd; ++i)
            if (spans[k].mOpaque)
                d[i] = Pixel(n[i]);
            else if (n[i] >= 0x01000000u)
                d[i] = Pixel(blend(d[i], n[i]));
}
} // namespace
#endif

void StretchRow32(uint32_t* d, const uint32_t* n, int w, const StretchSpan* spans, size_t count)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(StretchRow32(d, n, w, spans, count));
#else
    (void)w;
    EachSpanPixel(d, n, spans, count, Blend32);
#endif
}

void StretchRow565(uint16_t* d, const uint32_t* n, int w, const StretchSpan* spans, size_t count)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(StretchRow565(d, n, w, spans, count));
#else
    (void)w;
    // The masked per-field blend, not Blend565.
    EachSpanPixel(d, n, spans, count, BlendMasked565);
#endif
}

void TintRect32(const RectJob& r, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha,
                ShadeEnds ends)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(TintRect(r, cr, cg, cb, alpha, ends));
#else
    EachPixel(r, [&](uint8_t* row, int i, uint32_t v)
              { TintPixel32(reinterpret_cast<uint32_t*>(row)[i], v, cr, cg, cb, alpha, ends); });
#endif
}

void TintShifted32(uint32_t* d, const uint32_t* s, const int* first, const int32_t* shifts,
                   int steps, int most, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha,
                   const uint32_t* beneath, bool opaque, int tail)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(
        TintShifted(d, s, first, shifts, steps, most, cr, cg, cb, alpha, beneath, opaque, tail));
#else
    // Not called: there are no lanes.
    (void)d, (void)s, (void)first, (void)shifts, (void)steps, (void)most;
    (void)cr, (void)cg, (void)cb, (void)alpha, (void)beneath, (void)opaque, (void)tail;
#endif
}

void AddRect32(const RectJob& r, ShadeEnds ends)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(AddRect(r, ends));
#else
    EachPixel(r,
              [&](uint8_t* row, int i, uint32_t n)
              {
                  uint32_t* d = reinterpret_cast<uint32_t*>(row) + i;
                  // With k = 256 each channel is a plain saturating add.
                  if (!AddLeaves(n, ends))
                      *d = AddTint32(*d, n, 256, 256, 256);
              });
#endif
}

void AddTintRect32(const RectJob& r, uint32_t kr, uint32_t kg, uint32_t kb)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(AddTintRect(r, kr, kg, kb));
#else
    EachPixel(r,
              [&](uint8_t* row, int i, uint32_t n)
              {
                  uint32_t* d = reinterpret_cast<uint32_t*>(row) + i;
                  // Only a value of exactly 0 is skipped. A value with just an alpha byte still
                  // clears d's top byte.
                  if (n != 0)
                      *d = AddTint32(*d, n, kr, kg, kb);
              });
#endif
}

void TintStretch565(const RectJob& r, uint32_t kh, uint32_t km, uint32_t kl, uint32_t alpha)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(TintStretch565(r, kh, km, kl, alpha));
#else
    EachPixel(r, [&](uint8_t* row, int i, uint32_t n)
              { TintPixel565(reinterpret_cast<uint16_t*>(row)[i], n, kh, km, kl, alpha); });
#endif
}

void AddStretch565(const RectJob& r, uint32_t kh, uint32_t km, uint32_t kl)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(AddStretch565(r, kh, km, kl));
#else
    EachPixel(r, [&](uint8_t* row, int i, uint32_t n)
              { AddPixel565(reinterpret_cast<uint16_t*>(row)[i], n, kh, km, kl); });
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
                  // The stored pixel is the low 16 bits of n, and only where n's alpha byte is
                  // nonzero.
                  if (n >= 0x01000000u)
                      reinterpret_cast<uint16_t*>(row)[i] = uint16_t(n);
              });
#endif
}

namespace
{
bool gGeneralRotateWalk = false;
}

bool UseSubpixelRows()
{
#if XE_SURFACE_SIMD
    // Subpixel rows are used unless UseGeneralRotateWalk(true) was called.
    return !gGeneralRotateWalk;
#else
    return false;
#endif
}

void UseGeneralRotateWalk(bool general)
{
    gGeneralRotateWalk = general;
}

// Without vector instructions the rotated blits never call these: they take
// their general walk instead (UseSubpixelRows).
void SubpixelSums(const SubpixelRow& r, uint32_t* rb, uint32_t* g, uint32_t* f)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(SubpixelSums(r, rb, g, f));
#else
    (void)r, (void)rb, (void)g, (void)f;
#endif
}

int SubpixelWrite565(uint16_t* d, const uint32_t* rb, const uint32_t* g, const uint32_t* f, int n,
                     const Subpixel565& how)
{
#if XE_SURFACE_SIMD
    // Chooses the width itself, by gUseAvx2, and returns what that width's kernel returns; 0
    // without vectors.
    if (gUseAvx2)
        return Avx2::SubpixelWrite565(d, rb, g, f, n, how);
    return Sse2::SubpixelWrite565(d, rb, g, f, n, how);
#else
    (void)d, (void)rb, (void)g, (void)f, (void)n, (void)how;
    return 0;
#endif
}

void SubpixelWhite32(uint32_t* d, const SubpixelRow& r)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(SubpixelWhite32(d, r));
#else
    (void)d, (void)r;
#endif
}

void SubpixelTint32(uint32_t* d, const SubpixelRow& r, uint32_t kr, uint32_t kg, uint32_t kb,
                    bool redLow)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(SubpixelTint32(d, r, kr, kg, kb, redLow));
#else
    (void)d, (void)r, (void)kr, (void)kg, (void)kb, (void)redLow;
#endif
}

void SubpixelAdd32(uint32_t* d, const SubpixelRow& r, uint32_t cr, uint32_t cg, uint32_t cb,
                   bool redLow)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(SubpixelAdd32(d, r, cr, cg, cb, redLow));
#else
    (void)d, (void)r, (void)cr, (void)cg, (void)cb, (void)redLow;
#endif
}

namespace
{
bool gScalarRotateWalk = false;
}

bool UseRotateKernels()
{
#if XE_SURFACE_SIMD
    // The rotate kernels run unless UseScalarRotateWalk(true) was called.
    return !gScalarRotateWalk;
#else
    return false;
#endif
}

void UseScalarRotateWalk(bool scalar)
{
    gScalarRotateWalk = scalar;
}

// Without vector instructions the general walk stays scalar (UseRotateKernels).
void RotateSums(const RotatedRow& r, uint32_t* rb, uint32_t* g, uint32_t* f)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(RotateSums(r, rb, g, f));
#else
    (void)r, (void)rb, (void)g, (void)f;
#endif
}

void RotateWhite32(uint32_t* d, const RotatedRow& r)
{
#if XE_SURFACE_SIMD
    XE_SB_DISPATCH(RotateWhite32(d, r));
#else
    (void)d, (void)r;
#endif
}

void RotateWhite32(uint32_t* d, const RotatedSourceRow& r)
{
#if XE_SURFACE_SIMD
    // This overload reads each pixel's four neighbours from the source's mCorner as the row goes,
    // instead of taking gathered rows.
    XE_SB_DISPATCH(RotateWhite32(d, r));
#else
    (void)d, (void)r;
#endif
}

} // namespace surface_blit

void LookUpPairs(uint32_t* row0, uint32_t* row1, const uint32_t* entries, int n,
                 const uint32_t* table, size_t stride)
{
#if XE_SURFACE_SIMD
    // Chooses the width by gUseAvx2 directly, outside surface_blit, so UseBaselineVectors also
    // steers it.
    if (surface_blit::gUseAvx2)
        surface_blit::LookUpPairsAvx2(row0, row1, entries, n, table, stride);
    else
        surface_blit::LookUpPairsSse2(row0, row1, entries, n, table, stride);
#else
    for (int i = 0; i < n; ++i)
    {
        const uint32_t entry = entries[i];
        // The same packed entry as LookUp: row in the low 16 bits, column in the high 16.
        const uint32_t v = table[size_t(entry & 0xFFFFu) * stride + (entry >> 16)];
        row0[2 * i] = row0[2 * i + 1] = v;
        if (row1)
            row1[2 * i] = row1[2 * i + 1] = v;
    }
#endif
}

} // namespace FrameworkX
