// Vector row kernels of the memory-image blits, on 16-bit lanes of unpacked
// pixels (b, g, r, a per pixel). Included only by xe_memory_image_draw.cpp,
// twice: with XE_LANES_SSE2 defined (namespace Sse2, 4 pixels a step) and
// with XE_LANES_AVX2 inside an AVX2 target region (namespace Avx2, 8 pixels
// a step). Each kernel returns how many leading pixels it did and the caller
// finishes the rest, or, where it says so, does the whole span. The values
// are those of the scalar forms to the bit. The register wrappers they are
// written with come from xe_simd.h.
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

inline Vec BlueLanes()
{
    return Set16x4(-1, 0, 0, 0);
}
inline Vec RedLanes()
{
    return Set16x4(0, 0, -1, 0);
}

// (a * b) >> 8 for lanes whose product may need up to 24 bits.
inline Vec MulShift8(Vec a, Vec b)
{
    return Or(Srl16<8>(Mul16(a, b)), Sll16<8>(MulHiU16(a, b)));
}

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
// are before any is stored.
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
// Tint: the over step with a = colour alpha x source alpha / 255. Alphas,
// weights and output alphas are worked out per pixel in 32-bit lanes, the
// channels in 16-bit ones.

// a for each pixel of s, in 32-bit lanes.
template <bool kFullAlpha> inline Vec TintAlpha(Vec s, Vec ca)
{
    // (255 * a) / 255 is a itself.
    const Vec sa = Srl32<24>(s);
    return kFullAlpha ? sa : Div255(Mul16(ca, sa));
}

// The channels of unpacked pixels, w being each pixel's weight in its four
// lanes. Red and green are both (((s * w * k) >> 8) + d * (256 - w)) >> 8
// in the coloured form: (s * w * k + 256 * x) >> 16 is the same number.
template <bool kGrey> inline Vec TintHalf(Vec s, Vec d, Vec w, Vec k)
{
    const Vec x = Mul16(d, Sub16(Set16(256), w)); // d * (256 - w)
    const Vec sw = Mul16(s, w);                   // at most 255 * 255
    if (kGrey)
    {
        const Vec green = Srl16<8>(Add16(MulShift8(sw, k), x));
        const Vec t = Mul16(Srl16<8>(Mul16(k, s)), w);
        const Vec red = Srl16<8>(Add16(t, x));
        const Vec blue = Add16(Srl16<8>(t), Srl16<8>(x));
        const Vec redLanes = RedLanes();
        return TakeBlue(Or(And(redLanes, red), AndNot(redLanes, green)), blue);
    }
    const Vec lo = Mul16(sw, k);
    const Vec hi = MulHiU16(sw, k); // (s * w * k) >> 16
    const Vec redGreen = Srl16<8>(Add16(Or(Srl16<8>(lo), Sll16<8>(hi)), x));
    const Vec blue = Add16(hi, Srl16<8>(x));
    return TakeBlue(redGreen, blue);
}

// Red, green and blue of a register of pixels for weights w in 32-bit lanes;
// the alpha bytes are left to the caller.
template <bool kGrey> inline Vec TintChannels(Vec s, Vec d, Vec w, Vec k)
{
    const Vec w2 = Or(w, Sll32<16>(w)); // the weight in both halves
    const Vec lo = TintHalf<kGrey>(Lo8(s), Lo8(d), Lo32(w2), k);
    const Vec hi = TintHalf<kGrey>(Hi8(s), Hi8(d), Hi32(w2), k);
    return PackU16(lo, hi);
}

template <bool kGrey, bool kFullAlpha> inline Vec TintStep(Vec s, Vec d, Vec k, Vec ca)
{
    const Vec a = TintAlpha<kFullAlpha>(s, ca);
    if (AllOpaque(d))
    {
        // Onto opaque pixels the over step keeps alpha 255 and w is a.
        return Or(TintChannels<kGrey>(s, d, a, k), Set32(0xFF000000u));
    }
    // outA = dA + ((255 - dA) * a) / 255; w = (a * 255) / outA, and 0 where
    // outA is 0 (a is 0 there too).
    const Vec dA = Srl32<24>(d);
    const Vec outA = Add32(dA, Div255(Mul16(Sub32(Set32(255), dA), a)));
    const Vec w = DivSmall32(Mul16(a, Set32(255)), Max16(outA, Set32(1)));
    return Or(And(TintChannels<kGrey>(s, d, w, k), Set32(0x00FFFFFF)), Sll32<24>(outA));
}

template <bool kGrey, bool kFullAlpha>
inline void TintLoop(uint32_t* d, const uint32_t* s, int n, const Tint& t)
{
    const Vec k = Set16x4(int(t.c.b), int(t.c.g), int(t.c.r), 0);
    const Vec ca = Set32(t.c.a);
    if (n < kPixels)
    {
        // Missing pixels count as opaque, so the opaque test still holds.
        const Vec out =
            TintStep<kGrey, kFullAlpha>(LoadFirst(s, n, 0), LoadFirst(d, n, 0xFF000000u), k, ca);
        StoreFirst(d, out, n);
        return;
    }
    // A last partial step is taken as a whole one ending at the last pixel,
    // worked out from the pixels as they are now and stored last: the
    // pixels it shares with the step before come out the same either way.
    const int whole = n - n % kPixels;
    Vec last = Zero();
    if (whole < n)
        last = TintStep<kGrey, kFullAlpha>(Load(s + n - kPixels), Load(d + n - kPixels), k, ca);
    for (int i = 0; i < whole; i += kPixels)
        Store(d + i, TintStep<kGrey, kFullAlpha>(Load(s + i), Load(d + i), k, ca));
    if (whole < n)
        Store(d + n - kPixels, last);
}

// Every pixel of the span.
inline void TintPixels(uint32_t* d, const uint32_t* s, int n, const Tint& t)
{
    if (t.grey)
        return t.c.a == 255 ? TintLoop<true, true>(d, s, n, t) : TintLoop<true, false>(d, s, n, t);
    return t.c.a == 255 ? TintLoop<false, true>(d, s, n, t) : TintLoop<false, false>(d, s, n, t);
}

// ---------------------------------------------------------------------------
// Additive: the saturating byte add is sat(d + x) exactly; the alpha lane
// adds 0, so the destination alpha stays.

inline Vec AddTermHalf(Vec s, Vec k, bool white, bool useAlpha)
{
    // For white, (256 * s) >> 8 is s: no multiply needed.
    Vec x = white ? s : Srl16<8>(Mul16(s, k));
    if (useAlpha)
        x = Srl16<8>(Mul16(x, BroadcastAlpha(s)));
    return x;
}

inline int Add(uint32_t* d, const uint32_t* s, int n, const AddFactors& f, bool white,
               bool useAlpha)
{
    const Vec rgb = Set32(0x00FFFFFF);
    const Vec k = Set16x4(int(f.b), int(f.g), int(f.r), 0);
    int i = 0;
    if (white && !useAlpha)
    {
        for (; i + kPixels <= n; i += kPixels)
            Store(d + i, AddSat8(Load(d + i), And(Load(s + i), rgb)));
        return i;
    }
    for (; i + kPixels <= n; i += kPixels)
    {
        const Vec s4 = Load(s + i);
        const Vec lo = AddTermHalf(Lo8(s4), k, white, useAlpha);
        const Vec hi = AddTermHalf(Hi8(s4), k, white, useAlpha);
        Store(d + i, AddSat8(Load(d + i), And(PackU16(lo, hi), rgb)));
    }
    return i;
}

} // namespace
