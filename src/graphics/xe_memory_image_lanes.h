// Vector row kernels of the memory-image blits, on the 16-bit lanes of the
// pixels as they lie: blue and red in those of p & 0x00FF00FF, green and
// alpha in those of p >> 8. Included only by xe_memory_image_draw.cpp,
// twice: with XE_LANES_SSE2 defined (namespace Sse2, 4 pixels a step) and
// with XE_LANES_AVX2 inside an AVX2 target region (namespace Avx2, 8 pixels
// a step). Each kernel does the whole span, or, where it says so, returns
// how many leading pixels it did and the caller finishes the rest. The
// values are those of the scalar forms to the bit. The register wrappers
// they are written with come from xe_simd.h.
//
// No include guard: it is meant to be included once per register width.

#if defined(XE_LANES_SSE2)
namespace Sse2
{
using namespace simd::Sse2;
#elif defined(XE_LANES_AVX2)
namespace Avx2
{
using namespace simd::Avx2;
#else
#error "define XE_LANES_SSE2 or XE_LANES_AVX2 before including this file"
#endif

// ---------------------------------------------------------------------------
// Shared arithmetic

// x / 255 for any 16-bit lane: (x * 0x8081) >> 23.
inline Vec Div255(Vec x)
{
    return Srl16<7>(MulHiU16(x, Set16(0x8081)));
}

// True when every pixel of d has alpha 255.
inline bool AllOpaque(Vec d)
{
    return Bits(Eq32(Or(d, Set32(0x00FFFFFF)), Set32(0xFFFFFFFFu))) == kAllBits;
}

// Every pixel of a span through step(s, d), however short. A last partial
// step is taken as a whole one ending at the last pixel, worked out from the
// pixels as they are now and stored last: the pixels it shares with the step
// before come out the same either way. A span shorter than a step reads its
// missing pixels as a transparent black source onto opaque black, which the
// steps leave alone and the opaque test passes.
template <typename Step> inline void EveryPixel(uint32_t* d, const uint32_t* s, int n, Step step)
{
    if (n < kPixels)
    {
        StoreFirst(d, step(LoadFirst(s, n, 0), LoadFirst(d, n, 0xFF000000u)), n);
        return;
    }
    const int whole = n - n % kPixels;
    Vec last = Zero();
    if (whole < n)
        last = step(Load(s + n - kPixels), Load(d + n - kPixels));
    int i = 0;
    // Four steps a turn: a loop this short runs faster with fewer turns.
    for (; i + 4 * kPixels <= whole; i += 4 * kPixels)
    {
        const Vec a = step(Load(s + i), Load(d + i));
        const Vec b = step(Load(s + i + kPixels), Load(d + i + kPixels));
        const Vec c = step(Load(s + i + 2 * kPixels), Load(d + i + 2 * kPixels));
        const Vec e = step(Load(s + i + 3 * kPixels), Load(d + i + 3 * kPixels));
        Store(d + i, a);
        Store(d + i + kPixels, b);
        Store(d + i + 2 * kPixels, c);
        Store(d + i + 3 * kPixels, e);
    }
    for (; i < whole; i += kPixels)
        Store(d + i, step(Load(s + i), Load(d + i)));
    if (whole < n)
        Store(d + n - kPixels, last);
}

// ---------------------------------------------------------------------------
// White source of alpha 1..254 onto opaque pixels: red and green as
// (d * (256 - a) + a * s) >> 8, blue as (d * (256 - a) >> 8) + (a * s >> 8).
// The channels stay where they lie in the pixel: blue and red in the low and
// high 16-bit lanes of p & 0x00FF00FF, green in the low lane of p >> 8.

inline Vec BlendOntoOpaqueStep(Vec s, Vec d)
{
    const Vec rbMask = Set32(0x00FF00FF);
    const Vec sg = Srl16<8>(s);    // green, alpha
    const Vec a = HighLanes16(sg); // alpha, alpha
    const Vec ia = Sub16(Set16(256), a);
    // Blue's product of the source with its low byte cleared: the sum's
    // high byte is then the two high bytes added, as blue wants.
    const Vec x = Mul16(And(d, rbMask), ia);
    const Vec y = And(Mul16(And(s, rbMask), a), Set32(0xFFFFFF00u));
    const Vec rb = Srl16<8>(Add16(x, y));
    // d * (256 - a) + a * s = 256 * d + a * (s - d), below 2^16 however the
    // difference wraps.
    const Vec dg = Srl16<8>(d);
    const Vec g = Add16(And(d, Set32(0x0000FF00)), Mul16(Sub16(sg, dg), a));
    return Or(Or(rb, And(g, Set32(0x0000FF00))), Set32(0xFF000000u));
}

// Every pixel of the span, n at least kPixels: a last partial step is taken
// as a whole one ending at the last pixel, worked out from the pixels as they
// are before any is stored. EveryPixel's four steps a turn measured 3-10%
// slower for this heavier step with SSE2, so it keeps a loop of one.
inline void BlendOntoOpaque(uint32_t* d, const uint32_t* s, int n)
{
    const int whole = n - n % kPixels;
    Vec last = Zero();
    if (whole < n)
        last = BlendOntoOpaqueStep(Load(s + n - kPixels), Load(d + n - kPixels));
    for (int i = 0; i < whole; i += kPixels)
        Store(d + i, BlendOntoOpaqueStep(Load(s + i), Load(d + i)));
    if (whole < n)
        Store(d + n - kPixels, last);
}

// One register of a white row onto opaque pixels, any source alpha: 0
// leaves the pixel, 255 copies the source, the others blend as above.
inline Vec WhiteOntoOpaqueStep(Vec s, Vec d)
{
    const Vec a = Srl32<24>(s);
    const Vec out = Select(Eq32(a, Set32(255)), s, BlendOntoOpaqueStep(s, d));
    return Select(Eq32(a, Zero()), d, out);
}

// A white row onto opaque pixels, any source alpha. Blocks are tested whole,
// so the short runs of a sprite's edge cost no branch each (used with AVX2).
// Returns the pixels done.
inline int WhiteOntoOpaque(uint32_t* d, const uint32_t* s, int n)
{
    const Vec full = Set32(255);
    int i = 0;
    for (; i + kPixels <= n; i += kPixels)
    {
        const Vec s4 = Load(s + i);
        const Vec a = Srl32<24>(s4);
        const Vec clear = Eq32(a, Zero());
        const int clearBits = Bits(clear);
        if (clearBits == kAllBits)
            continue;
        const Vec copy = Eq32(a, full);
        const int copyBits = Bits(copy);
        if (copyBits == kAllBits)
        {
            Store(d + i, s4);
            continue;
        }
        const Vec d4 = Load(d + i);
        Vec out = BlendOntoOpaqueStep(s4, d4);
        if (copyBits != 0)
            out = Select(copy, s4, out);
        if (clearBits != 0)
            out = Select(clear, d4, out);
        Store(d + i, out);
    }
    return i;
}

// ---------------------------------------------------------------------------
// Tint: the over step with a = colour alpha x source alpha / 255. The
// channels stay where they lie, as in BlendOntoOpaqueStep: blue and red in
// the lanes of p & 0x00FF00FF, green in the low lane of p >> 8, each pixel's
// weight w spread to both lanes of its 32 bits.
//
// Red and green are ((s * w * k) >> 8 + d * (256 - w)) >> 8, which is also
// the coloured red's (s * w * k + 256 * d * (256 - w)) >> 16; blue takes
// the high bytes of the two terms apart. s * w fits 16 bits and k * 256 too,
// so (s * w * k) >> 8 is one high multiply.

// The colour's factors in the lanes of the channels.
struct TintFactors
{
    Vec rb;    // blue and red: k * 256
    Vec g;     // green: k * 256, 0 under alpha
    Vec alpha; // ceil(65536 * colour alpha / 255), for the high multiply
};

inline TintFactors MakeTintFactors(const Tint& t)
{
    // (sa * m) >> 16 is (ca * sa) / 255 for every sa to 255 and ca to 254:
    // m overshoots ca / 255 by at most 254 / 65536 / 255, which moves
    // sa * ca / 255 less than the 1 / 255 that can lie below the next whole.
    const uint32_t m = (uint32_t(t.c.a) * 65536 + 254) / 255;
    return {Set32(t.c.b * 256 | t.c.r * 256 << 16), Set32(t.c.g * 256), Set16(int(m))};
}

// Red, green and blue of a register of pixels for weights w in both lanes
// of each pixel (0..255); the alpha byte comes out 0.
template <bool kGrey> inline Vec TintChannels(Vec s, Vec d, Vec w, const TintFactors& f)
{
    const Vec rbMask = Set32(0x00FF00FF);
    const Vec iw = Sub16(Set16(256), w);
    const Vec sRb = And(s, rbMask);
    // The source term of blue and red: (s * w * k) >> 8, or for grey
    // ((k * s) >> 8) * w. Blue keeps only its high byte.
    const Vec t = kGrey ? Mul16(MulHiU16(sRb, f.rb), w) : MulHiU16(Mul16(sRb, w), f.rb);
    const Vec x = Mul16(And(d, rbMask), iw);
    const Vec rb = Srl16<8>(Add16(And(t, Set32(0xFFFFFF00u)), x));
    // Green's sum has green in its high byte, where it lies in the pixel.
    const Vec tg = MulHiU16(Mul16(Srl16<8>(s), w), f.g);
    const Vec g = Add16(tg, Mul16(Srl16<8>(d), iw));
    return Or(rb, And(g, Set32(0x0000FF00)));
}

template <bool kGrey, bool kFullAlpha> inline Vec TintStep(Vec s, Vec d, const TintFactors& f)
{
    // The source alpha in both lanes, then a = (colour alpha x it) / 255;
    // (255 * sa) / 255 is sa itself.
    const Vec sa = HighLanes16(Srl16<8>(s));
    const Vec a = kFullAlpha ? sa : MulHiU16(sa, f.alpha);
    if (AllOpaque(d))
    {
        // Onto opaque pixels the over step keeps alpha 255 and w is a.
        return Or(TintChannels<kGrey>(s, d, a, f), Set32(0xFF000000u));
    }
    // outA = dA + ((255 - dA) * a) / 255; w = (a * 255) / outA, and 0 where
    // outA is 0 (a is 0 there too).
    const Vec a32 = Srl32<16>(a);
    const Vec dA = Srl32<24>(d);
    const Vec outA = Add32(dA, Div255(Mul16(Sub32(Set32(255), dA), a32)));
    const Vec w = DivSmall32(Mul16(a32, Set32(255)), Max16(outA, Set32(1)));
    return Or(TintChannels<kGrey>(s, d, Or(w, Sll32<16>(w)), f), Sll32<24>(outA));
}

template <bool kGrey, bool kFullAlpha>
inline void TintLoop(uint32_t* d, const uint32_t* s, int n, const Tint& t)
{
    const TintFactors f = MakeTintFactors(t);
    EveryPixel(d, s, n, [&](Vec s4, Vec d4) { return TintStep<kGrey, kFullAlpha>(s4, d4, f); });
}

// Every pixel of the span.
inline void TintPixels(uint32_t* d, const uint32_t* s, int n, const Tint& t)
{
    if (t.grey)
        return t.c.a == 255 ? TintLoop<true, true>(d, s, n, t) : TintLoop<true, false>(d, s, n, t);
    return t.c.a == 255 ? TintLoop<false, true>(d, s, n, t) : TintLoop<false, false>(d, s, n, t);
}

// ---------------------------------------------------------------------------
// Additive

#include "graphics/xe_add_pixel_lanes.h"

template <bool kWhite, bool kAlpha>
inline void AddLoop(uint32_t* d, const uint32_t* s, int n, const AddFactors& k)
{
    const AddLanes f = MakeAddLanes(k);
    EveryPixel(d, s, n, [&](Vec s4, Vec d4) { return AddStep<kWhite, kAlpha>(s4, d4, f); });
}

// Every pixel of the span.
inline void AddPixels(uint32_t* d, const uint32_t* s, int n, const AddFactors& k, bool white,
                      bool useAlpha)
{
    if (white)
        return useAlpha ? AddLoop<true, true>(d, s, n, k) : AddLoop<true, false>(d, s, n, k);
    return useAlpha ? AddLoop<false, true>(d, s, n, k) : AddLoop<false, false>(d, s, n, k);
}

} // namespace
