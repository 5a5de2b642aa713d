#pragma once
// The per-pixel stages shared by every fill routine: texel fetches, colour
// modulation, opaque stores and the mixes of the four destination formats.
//
// All colour arithmetic is unsigned 32-bit: products are truncated by logical
// shifts, a weight of 0..255 divides by 256, and nothing is rounded.

#include "graphics/swraster/xe_raster.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define XE_RASTER_LANES 1
#if defined(__x86_64__) && defined(__GNUC__)
#define XE_RASTER_AVX2 1
#endif
#endif

namespace FrameworkX
{
namespace Raster
{

enum class Format : unsigned
{
    Argb8888 = 0,
    Rgb888 = 1,
    Rgb565 = 2,
    Rgb555 = 3,
};

template <Format F> struct PixelOf
{
    using Type = uint32_t;
    static constexpr int kShift = 2;
};
template <> struct PixelOf<Format::Rgb565>
{
    using Type = uint16_t;
    static constexpr int kShift = 1;
};
template <> struct PixelOf<Format::Rgb555>
{
    using Type = uint16_t;
    static constexpr int kShift = 1;
};

// The fill routines use the widest span kernels the processor has unless the
// baseline ones are asked for (so that tests reach both; not thread-safe,
// call before drawing).
void UseBaselineRasterVectors(bool baseline);

// The nearest-texel blending members draw their spans a vector at a time
// unless their pixel loop is asked for (so that tests and benchmarks can
// compare the two; not thread-safe, call before drawing).
void UseNearestPixelLoop(bool loop);
extern bool gNearestPixelLoop;
inline bool UseNearestSpans()
{
    return !gNearestPixelLoop;
}

// The span of n 32-bit pixels of the textured routine without other
// features: the nearest texels from the texture coordinates (u, v) of the
// first pixel and their steps, stored opaque. False, having done nothing,
// where the routine's own pixel loop is the one to use.
bool CopyTexels(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                const SpanTexture& t);

// Clears the fraction of a 16.16 value: toward minus infinity.
constexpr int32_t FixedFloor(int32_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFF0000u);
}

// The texel at (u >> 16, v >> 16) by one flat index, 0 outside the texture.
// A column past the row's end reads on in the next row; negative
// coordinates read as large unsigned ones.
inline uint32_t FetchNearest(const SpanTexture& t, uint32_t u, uint32_t v)
{
    uint32_t index = (v >> 16) * static_cast<uint32_t>(t.width) + (u >> 16);
    return index < t.texelCount ? t.bits[index] : 0u;
}

// Four texels around (u - 0.5, v - 0.5) weighted by distance and by their
// own alpha. The result stays weighted by the alphas (premultiplied); its
// alpha is at most 254 and each channel lies below it.
inline uint32_t FetchBilinear(const SpanTexture& t, uint32_t u, uint32_t v)
{
    int32_t su = static_cast<int32_t>(u - 0x8000u);
    int32_t sv = static_cast<int32_t>(v - 0x8000u);
    int32_t column = FixedFloor(su) >> 16;
    int32_t row = FixedFloor(sv) >> 16;
    uint32_t width = static_cast<uint32_t>(t.width);
    uint32_t i00 = static_cast<uint32_t>(row) * width + static_cast<uint32_t>(column);
    uint32_t i10 = i00 + 1;
    uint32_t i01 = i00 + width;
    uint32_t i11 = i01 + 1;
    uint32_t t00 = i00 < t.texelCount ? t.bits[i00] : 0u;
    uint32_t t10 = i10 < t.texelCount ? t.bits[i10] : 0u;
    uint32_t t01 = i01 < t.texelCount ? t.bits[i01] : 0u;
    uint32_t t11 = i11 < t.texelCount ? t.bits[i11] : 0u;

    // Bit 0 set keeps 0x10000 - f within 16 bits, so every product fits.
    uint32_t fu = (static_cast<uint32_t>(su) & 0xFFFEu) + 1;
    uint32_t fv = (static_cast<uint32_t>(sv) & 0xFFFEu) + 1;
    uint32_t w00 = ((0x10000u - fu) * (0x10000u - fv)) >> 16;
    uint32_t w10 = (fu * (0x10000u - fv)) >> 16;
    uint32_t w01 = ((0x10000u - fu) * fv) >> 16;
    uint32_t w11 = (fu * fv) >> 16;

    uint32_t a00 = (w00 * (t00 >> 24)) >> 16;
    uint32_t a10 = (w10 * (t10 >> 24)) >> 16;
    uint32_t a01 = (w01 * (t01 >> 24)) >> 16;
    uint32_t a11 = (w11 * (t11 >> 24)) >> 16;
    uint32_t alpha = a00 + a10 + a01 + a11;

    uint32_t red = ((t00 & 0xFF0000u) * a00 + (t10 & 0xFF0000u) * a10 + (t01 & 0xFF0000u) * a01 +
                    (t11 & 0xFF0000u) * a11) &
                   0xFF000000u;
    uint32_t green = ((t00 & 0xFF00u) * a00 + (t10 & 0xFF00u) * a10 + (t01 & 0xFF00u) * a01 +
                      (t11 & 0xFF00u) * a11) &
                     0xFF0000u;
    uint32_t blue =
        ((t00 & 0xFFu) * a00 + (t10 & 0xFFu) * a10 + (t01 & 0xFFu) * a01 + (t11 & 0xFFu) * a11) &
        0xFF00u;
    return (alpha << 24) | ((red | green | blue) >> 8);
}

// Red, green and blue of a colour each multiplied by its modulator and
// shifted down by 8, keeping bits 8..15 of every product.
inline uint32_t ModulateRgb(uint32_t c, uint32_t mr, uint32_t mg, uint32_t mb)
{
    uint32_t r = ((((c >> 16) & 0xFFu) * mr) >> 8) & 0xFFu;
    uint32_t g = ((((c >> 8) & 0xFFu) * mg) >> 8) & 0xFFu;
    uint32_t b = (((c & 0xFFu) * mb) >> 8) & 0xFFu;
    return (r << 16) | (g << 8) | b;
}

// Each channel times an alpha factor, >> 8. A factor above 255 can only come
// from an interpolated alpha that wrapped below zero; the channel is then
// held at 255 instead of spilling into its neighbour.
inline uint32_t ScaleRgb(uint32_t c, uint32_t factor)
{
    uint32_t r = (((c >> 16) & 0xFFu) * factor) >> 8;
    uint32_t g = (((c >> 8) & 0xFFu) * factor) >> 8;
    uint32_t b = ((c & 0xFFu) * factor) >> 8;
    r = r > 255 ? 255 : r;
    g = g > 255 ? 255 : g;
    b = b > 255 ? 255 : b;
    return (r << 16) | (g << 8) | b;
}

inline uint16_t Pack565(uint32_t c)
{
    return static_cast<uint16_t>(((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) |
                                 ((c >> 3) & 0x001Fu));
}

inline uint16_t Pack555(uint32_t c)
{
    return static_cast<uint16_t>(((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) |
                                 ((c >> 3) & 0x001Fu));
}

// Opaque store of a colour whose red, green and blue are 0..255.
template <Format F> inline void StoreOpaque(typename PixelOf<F>::Type* p, uint32_t c)
{
    if constexpr (F == Format::Rgb565)
        *p = Pack565(c);
    else if constexpr (F == Format::Rgb555)
        *p = Pack555(c);
    else
        *p = c | 0xFF000000u;
}

// ceil(2^32 / c) for c in 1..256: (n * kRecip[c]) >> 32 equals n / c for
// every n below 2^24, which bounds every numerator of the ARGB mix.
struct ReciprocalTable
{
    uint64_t value[257];
    constexpr ReciprocalTable() : value()
    {
        value[0] = 0;
        for (uint64_t c = 1; c <= 256; ++c)
            value[c] = ((uint64_t(1) << 32) + c - 1) / c;
    }
};
inline constexpr ReciprocalTable kReciprocal{};

inline uint32_t DivideBy(uint32_t n, uint32_t c)
{
    return static_cast<uint32_t>((uint64_t(n) * kReciprocal.value[c]) >> 32);
}

// Lays source terms (the source channels already weighted by A) over a
// destination that carries its own alpha. The combined alpha C is also the
// divisor; with A and the destination alpha both 0 there is nothing to lay
// and the pixel is left as it is. Channels are held at 255.
inline void MixArgbTerms(uint32_t* p, uint32_t a, uint32_t sr, uint32_t sg, uint32_t sb)
{
    uint32_t dst = *p;
    uint32_t d = dst >> 24;
    uint32_t w = 256 - a;
    uint32_t c = 256 - (((256 - d) * w) >> 8);
    if (c == 0)
        return;
    uint32_t dr = ((((dst >> 16) & 0xFFu) * d) >> 8) * w;
    uint32_t dg = ((((dst >> 8) & 0xFFu) * d) >> 8) * w;
    uint32_t db = (((dst & 0xFFu) * d) >> 8) * w;
    uint32_t r = DivideBy(256 * sr + dr, c);
    uint32_t g = DivideBy(256 * sg + dg, c);
    uint32_t b = DivideBy(256 * sb + db, c);
    r = r > 255 ? 255 : r;
    g = g > 255 ? 255 : g;
    b = b > 255 ? 255 : b;
    *p = ((c - 1) << 24) | (r << 16) | (g << 8) | b;
}

// The mix of a source colour s (red, green, blue 0..255) with blend alpha a.
// Weighting: s is at full strength and the mix weights it by a.
// Premultiplied: s is already weighted and is added as it is.
template <Format F, bool kPremultiplied>
inline void Mix(typename PixelOf<F>::Type* p, uint32_t a, uint32_t s)
{
    if constexpr (F == Format::Argb8888)
    {
        uint32_t r = (s >> 16) & 0xFFu, g = (s >> 8) & 0xFFu, b = s & 0xFFu;
        if constexpr (!kPremultiplied)
        {
            // Over an opaque pixel the combined alpha is 256 for any a of 1
            // or more, so the quotient is a shift and the channels can be
            // weighted in pairs; no channel can pass 254 here.
            const uint32_t dst = *p;
            if ((dst >> 24) == 255 && a != 0)
            {
                const uint32_t w = 256 - a;
                uint32_t drb = (((dst & 0xFF00FFu) * 255) >> 8) & 0xFF00FFu;
                uint32_t dg = (((dst & 0xFF00u) * 255) >> 8) & 0xFF00u;
                drb = ((drb * w) >> 8) & 0xFF00FFu;
                dg = ((dg * w) >> 8) & 0xFF00u;
                const uint32_t srb = (((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
                const uint32_t sg = (((s & 0xFF00u) * a) >> 8) & 0xFF00u;
                *p = 0xFF000000u | (drb + srb + dg + sg);
                return;
            }
            r = (r * a) >> 8;
            g = (g * a) >> 8;
            b = (b * a) >> 8;
        }
        MixArgbTerms(p, a, r, g, b);
    }
    else if constexpr (F == Format::Rgb888)
    {
        uint32_t dst = *p;
        uint32_t k = 255 - a;
        uint32_t dterm =
            ((((dst & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) | ((((dst & 0xFF00u) * k) >> 8) & 0xFF00u);
        if constexpr (!kPremultiplied)
        {
            uint32_t sterm =
                ((((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) | ((((s & 0xFF00u) * a) >> 8) & 0xFF00u);
            *p = (dterm + sterm) | 0xFF000000u;
        }
        else
        {
            // In range a premultiplied channel never passes a, so the sum
            // stays below 256; held there regardless.
            uint32_t r = ((dterm >> 16) & 0xFFu) + ((s >> 16) & 0xFFu);
            uint32_t g = ((dterm >> 8) & 0xFFu) + ((s >> 8) & 0xFFu);
            uint32_t b = (dterm & 0xFFu) + (s & 0xFFu);
            r = r > 255 ? 255 : r;
            g = g > 255 ? 255 : g;
            b = b > 255 ? 255 : b;
            *p = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    else
    {
        constexpr bool k565 = F == Format::Rgb565;
        constexpr uint32_t kRb = k565 ? 0xF81Fu : 0x7C1Fu;
        constexpr uint32_t kG = k565 ? 0x07E0u : 0x03E0u;
        constexpr uint32_t kR = k565 ? 0xF800u : 0x7C00u;
        uint32_t dst = *p;
        uint32_t w = (255 - a) >> 3;
        uint32_t dterm = ((((dst & kRb) * w) >> 5) & kRb) | ((((dst & kG) * w) >> 5) & kG);
        if constexpr (!kPremultiplied)
        {
            uint32_t t = (((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
            uint32_t sterm;
            if constexpr (k565)
                sterm = ((t >> 3) & 0x001Fu) | ((t >> 8) & kR) | ((((s & 0xFF00u) * a) >> 13) & kG);
            else
                sterm = ((t >> 3) & 0x001Fu) | ((t >> 9) & kR) | ((((s & 0xFF00u) * a) >> 14) & kG);
            *p = static_cast<uint16_t>(dterm + sterm);
        }
        else
        {
            uint32_t sterm = k565 ? Pack565(s) : Pack555(s);
            // Field by field, held at the field's maximum (never reached in range).
            uint32_t r = (dterm & kR) + (sterm & kR);
            uint32_t g = (dterm & kG) + (sterm & kG);
            uint32_t b = (dterm & 0x1Fu) + (sterm & 0x1Fu);
            r = r > kR ? kR : r;
            g = g > kG ? kG : g;
            b = b > 0x1Fu ? 0x1Fu : b;
            *p = static_cast<uint16_t>(r | g | b);
        }
    }
}

// The untextured vertex-coloured mix: A = alpha >> 16 (8..240) and the
// colour from its 16.16 channels. In ARGB the source terms keep the
// fraction bits of green and red; elsewhere only the integer parts count.
template <Format F>
inline void MixVertexColor(typename PixelOf<F>::Type* p, uint32_t a, uint32_t r, uint32_t g,
                           uint32_t b)
{
    if constexpr (F == Format::Argb8888)
    {
        uint32_t sb = ((b >> 16) * a) >> 8;
        uint32_t sg = ((g >> 8) * a) >> 16;
        uint32_t sr = (r * a) >> 24;
        MixArgbTerms(p, a, sr, sg, sb);
    }
    else
    {
        uint32_t s = (((r >> 16) & 0xFFu) << 16) | (((g >> 16) & 0xFFu) << 8) | ((b >> 16) & 0xFFu);
        Mix<F, false>(p, a, s);
    }
}

#if defined(XE_RASTER_LANES)

// The same arithmetic with each channel in a 16-bit lane: every product of
// two bytes (or of a byte and 256) fits a lane, so the results are equal bit
// for bit to the packed integer forms above.
inline __m128i Lanes(uint32_t c)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), _mm_setzero_si128());
}

inline uint32_t Bytes(__m128i v)
{
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

inline __m128i MulShift8(__m128i a, __m128i b)
{
    return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8);
}

inline __m128i Splat(uint32_t v)
{
    return _mm_set1_epi16(static_cast<short>(v));
}

// The weighting-form mix of the 32-bit formats, s in lanes at full strength.
template <Format F> inline void MixLanes(uint32_t* p, uint32_t a, __m128i s)
{
    const uint32_t dst = *p;
    if constexpr (F == Format::Rgb888)
    {
        const __m128i mixed =
            _mm_add_epi16(MulShift8(s, Splat(a)), MulShift8(Lanes(dst), Splat(255 - a)));
        *p = Bytes(mixed) | 0xFF000000u;
    }
    else
    {
        if ((dst >> 24) == 255 && a != 0)
        {
            const __m128i d = MulShift8(Lanes(dst), Splat(255));
            const __m128i mixed =
                _mm_add_epi16(MulShift8(s, Splat(a)), MulShift8(d, Splat(256 - a)));
            *p = Bytes(mixed) | 0xFF000000u;
            return;
        }
        const uint32_t c = Bytes(s);
        MixArgbTerms(p, a, (((c >> 16) & 0xFFu) * a) >> 8, (((c >> 8) & 0xFFu) * a) >> 8,
                     ((c & 0xFFu) * a) >> 8);
    }
}

#endif

} // namespace Raster
} // namespace FrameworkX
