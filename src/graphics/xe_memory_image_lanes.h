// Vector row kernels of the memory-image blits, on 16-bit lanes of unpacked
// pixels (b, g, r, a per pixel). Included only by xe_memory_image_draw.cpp,
// twice: with XE_LANES_SSE2 defined (namespace Sse2, 4 pixels a step) and
// with XE_LANES_AVX2 inside an AVX2 target region (namespace Avx2, 8 pixels
// a step). Each kernel returns how many leading pixels it did; the caller
// finishes the rest. The values are those of the scalar forms to the bit.
// The register wrappers they are written with come from xe_simd.h.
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

// x / 255 for lanes up to 255 * 255: (x + 1 + (x >> 8)) >> 8.
inline Vec Div255(Vec x)
{
    return Srl16<8>(Add16(Add16(x, Set16(1)), Srl16<8>(x)));
}

// True when every pixel of d has alpha 255.
inline bool AllOpaque(Vec d)
{
    return Bits(Eq32(Or(d, Set32(0x00FFFFFF)), Set32(0xFFFFFFFFu))) == kAllBits;
}

// ---------------------------------------------------------------------------
// White source of alpha 1..254 onto opaque pixels: red and green as
// (d * (256 - a) + a * s) >> 8, blue with the two products shifted apart.

inline Vec BlendOntoOpaqueHalf(Vec s, Vec d)
{
    const Vec a = BroadcastAlpha(s);
    const Vec x = Mul16(d, Sub16(Set16(256), a));
    const Vec y = Mul16(s, a);
    const Vec joint = Srl16<8>(Add16(x, y));
    const Vec apart = Add16(Srl16<8>(x), Srl16<8>(y));
    const Vec blue = BlueLanes();
    return Or(And(blue, apart), AndNot(blue, joint));
}

inline int BlendOntoOpaque(uint32_t* d, const uint32_t* s, int n)
{
    const Vec opaque = Set32(0xFF000000u);
    int i = 0;
    for (; i + kPixels <= n; i += kPixels)
    {
        const Vec s4 = Load(s + i);
        const Vec d4 = Load(d + i);
        const Vec lo = BlendOntoOpaqueHalf(Lo8(s4), Lo8(d4));
        const Vec hi = BlendOntoOpaqueHalf(Hi8(s4), Hi8(d4));
        Store(d + i, Or(PackU16(lo, hi), opaque));
    }
    return i;
}

// ---------------------------------------------------------------------------
// Tint onto opaque pixels: w = a = colour alpha x source alpha / 255.

template <bool kGrey, bool kFullAlpha> inline Vec TintOntoOpaqueHalf(Vec s, Vec d, Vec k, Vec ca)
{
    // (255 * a) / 255 is a itself.
    const Vec w = kFullAlpha ? BroadcastAlpha(s) : Div255(Mul16(ca, BroadcastAlpha(s)));
    const Vec x = Mul16(d, Sub16(Set16(256), w)); // d * (256 - w)
    const Vec sw = Mul16(s, w);                   // at most 255 * 255
    // Green: (((s * w * k) >> 8) + d * (256 - w)) >> 8 in both forms.
    const Vec green = Srl16<8>(Add16(MulShift8(sw, k), x));
    Vec red, blue;
    if (kGrey)
    {
        const Vec t = Mul16(Srl16<8>(Mul16(k, s)), w);
        red = Srl16<8>(Add16(t, x));
        blue = Add16(Srl16<8>(t), Srl16<8>(x));
    }
    else
    {
        // Red: (s * w * k + 256 * x) >> 16, carried through 16-bit halves.
        const Vec lo = Mul16(sw, k);
        const Vec hi = MulHiU16(sw, k);
        const Vec sum = Add16(lo, Sll16<8>(x));
        const Vec bias = Set16(0x8000);
        const Vec carry = Lt16(Xor(sum, bias), Xor(lo, bias)); // -1 where it wrapped
        red = Sub16(Add16(hi, Srl16<8>(x)), carry);
        // Blue: ((s * w * k) >> 16) + (x >> 8).
        blue = Add16(hi, Srl16<8>(x));
    }
    const Vec blueLanes = BlueLanes();
    const Vec redLanes = RedLanes();
    return Or(Or(And(blueLanes, blue), And(redLanes, red)), AndNot(Or(blueLanes, redLanes), green));
}

template <bool kGrey, bool kFullAlpha>
inline int TintOntoOpaqueLoop(uint32_t* d, const uint32_t* s, int n, const Tint& t)
{
    const Vec opaque = Set32(0xFF000000u);
    const Vec k = Set16x4(int(t.c.b), int(t.c.g), int(t.c.r), 0);
    const Vec ca = Set16(int(t.c.a));
    int i = 0;
    for (; i + kPixels <= n; i += kPixels)
    {
        const Vec d4 = Load(d + i);
        if (!AllOpaque(d4))
        {
            for (int j = i; j < i + kPixels; ++j)
                d[j] = TintPixel(d[j], s[j], t);
            continue;
        }
        const Vec s4 = Load(s + i);
        const Vec lo = TintOntoOpaqueHalf<kGrey, kFullAlpha>(Lo8(s4), Lo8(d4), k, ca);
        const Vec hi = TintOntoOpaqueHalf<kGrey, kFullAlpha>(Hi8(s4), Hi8(d4), k, ca);
        Store(d + i, Or(PackU16(lo, hi), opaque));
    }
    return i;
}

inline int TintOntoOpaque(uint32_t* d, const uint32_t* s, int n, const Tint& t)
{
    if (t.grey)
        return t.c.a == 255 ? TintOntoOpaqueLoop<true, true>(d, s, n, t)
                            : TintOntoOpaqueLoop<true, false>(d, s, n, t);
    return t.c.a == 255 ? TintOntoOpaqueLoop<false, true>(d, s, n, t)
                        : TintOntoOpaqueLoop<false, false>(d, s, n, t);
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
