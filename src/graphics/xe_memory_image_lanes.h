// Vector row kernels of the memory-image blits, on 16-bit lanes of unpacked
// pixels (b, g, r, a per pixel). Included only by xe_memory_image_draw.cpp,
// twice: with XE_LANES_SSE2 defined (namespace Sse2, 4 pixels a step) and
// with XE_LANES_AVX2 inside an AVX2 target region (namespace Avx2, 8 pixels
// a step). Each kernel returns how many leading pixels it did; the caller
// finishes the rest. The values are those of the scalar forms to the bit.
//
// No include guard: it is meant to be included once per register width.

#if defined(XE_LANES_SSE2)
namespace Sse2
{
using Vec = __m128i;
constexpr int kPixels = 4;
constexpr int kFullMask = 0xFFFF;
inline Vec Load(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, Vec v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline Vec Zero()
{
    return _mm_setzero_si128();
}
inline Vec Set16(int v)
{
    return _mm_set1_epi16(static_cast<int16_t>(v));
}
inline Vec Set32(uint32_t v)
{
    return _mm_set1_epi32(static_cast<int>(v));
}
// The same four lanes for every pixel.
inline Vec Lanes(int b, int g, int r, int a)
{
    return _mm_set_epi16(int16_t(a), int16_t(r), int16_t(g), int16_t(b), int16_t(a), int16_t(r),
                         int16_t(g), int16_t(b));
}
inline Vec UnpackLo(Vec v)
{
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
inline Vec UnpackHi(Vec v)
{
    return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
inline Vec Pack(Vec lo, Vec hi)
{
    return _mm_packus_epi16(lo, hi);
}
inline Vec Add(Vec a, Vec b)
{
    return _mm_add_epi16(a, b);
}
inline Vec Sub(Vec a, Vec b)
{
    return _mm_sub_epi16(a, b);
}
inline Vec Mul(Vec a, Vec b)
{
    return _mm_mullo_epi16(a, b);
}
inline Vec MulHi(Vec a, Vec b)
{
    return _mm_mulhi_epu16(a, b);
}
template <int N> inline Vec Shr(Vec v)
{
    return _mm_srli_epi16(v, N);
}
template <int N> inline Vec Shl(Vec v)
{
    return _mm_slli_epi16(v, N);
}
inline Vec And(Vec a, Vec b)
{
    return _mm_and_si128(a, b);
}
inline Vec Or(Vec a, Vec b)
{
    return _mm_or_si128(a, b);
}
inline Vec AndNot(Vec a, Vec b)
{
    return _mm_andnot_si128(a, b);
}
inline Vec Xor(Vec a, Vec b)
{
    return _mm_xor_si128(a, b);
}
inline Vec LessThan(Vec a, Vec b)
{
    return _mm_cmplt_epi16(a, b);
}
inline Vec AddSat8(Vec a, Vec b)
{
    return _mm_adds_epu8(a, b);
}
inline int Equal32Mask(Vec a, Vec b)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b));
}
inline Vec BroadcastAlpha(Vec v)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}
#elif defined(XE_LANES_AVX2)
namespace Avx2
{
using Vec = __m256i;
constexpr int kPixels = 8;
constexpr int kFullMask = -1;
inline Vec Load(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint32_t* p, Vec v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline Vec Zero()
{
    return _mm256_setzero_si256();
}
inline Vec Set16(int v)
{
    return _mm256_set1_epi16(static_cast<int16_t>(v));
}
inline Vec Set32(uint32_t v)
{
    return _mm256_set1_epi32(static_cast<int>(v));
}
inline Vec Lanes(int b, int g, int r, int a)
{
    return _mm256_set_epi16(int16_t(a), int16_t(r), int16_t(g), int16_t(b), int16_t(a), int16_t(r),
                            int16_t(g), int16_t(b), int16_t(a), int16_t(r), int16_t(g), int16_t(b),
                            int16_t(a), int16_t(r), int16_t(g), int16_t(b));
}
// Unpacking and packing work within each 128-bit half, so a pack of the two
// unpacked halves gives the pixels back in their order.
inline Vec UnpackLo(Vec v)
{
    return _mm256_unpacklo_epi8(v, _mm256_setzero_si256());
}
inline Vec UnpackHi(Vec v)
{
    return _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
}
inline Vec Pack(Vec lo, Vec hi)
{
    return _mm256_packus_epi16(lo, hi);
}
inline Vec Add(Vec a, Vec b)
{
    return _mm256_add_epi16(a, b);
}
inline Vec Sub(Vec a, Vec b)
{
    return _mm256_sub_epi16(a, b);
}
inline Vec Mul(Vec a, Vec b)
{
    return _mm256_mullo_epi16(a, b);
}
inline Vec MulHi(Vec a, Vec b)
{
    return _mm256_mulhi_epu16(a, b);
}
template <int N> inline Vec Shr(Vec v)
{
    return _mm256_srli_epi16(v, N);
}
template <int N> inline Vec Shl(Vec v)
{
    return _mm256_slli_epi16(v, N);
}
inline Vec And(Vec a, Vec b)
{
    return _mm256_and_si256(a, b);
}
inline Vec Or(Vec a, Vec b)
{
    return _mm256_or_si256(a, b);
}
inline Vec AndNot(Vec a, Vec b)
{
    return _mm256_andnot_si256(a, b);
}
inline Vec Xor(Vec a, Vec b)
{
    return _mm256_xor_si256(a, b);
}
inline Vec LessThan(Vec a, Vec b)
{
    return _mm256_cmpgt_epi16(b, a);
}
inline Vec AddSat8(Vec a, Vec b)
{
    return _mm256_adds_epu8(a, b);
}
inline int Equal32Mask(Vec a, Vec b)
{
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b));
}
inline Vec BroadcastAlpha(Vec v)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF);
}
#else
#error "define XE_LANES_SSE2 or XE_LANES_AVX2 before including this file"
#endif

// ---------------------------------------------------------------------------
// Shared arithmetic

inline Vec BlueLanes()
{
    return Lanes(-1, 0, 0, 0);
}
inline Vec RedLanes()
{
    return Lanes(0, 0, -1, 0);
}

// (a * b) >> 8 for lanes whose product may need up to 24 bits.
inline Vec MulShift8(Vec a, Vec b)
{
    return Or(Shr<8>(Mul(a, b)), Shl<8>(MulHi(a, b)));
}

// x / 255 for lanes up to 255 * 255: (x + 1 + (x >> 8)) >> 8.
inline Vec Div255(Vec x)
{
    return Shr<8>(Add(Add(x, Set16(1)), Shr<8>(x)));
}

// True when every pixel of d has alpha 255.
inline bool AllOpaque(Vec d)
{
    return Equal32Mask(Or(d, Set32(0x00FFFFFF)), Set32(0xFFFFFFFFu)) == kFullMask;
}

// ---------------------------------------------------------------------------
// White source of alpha 1..254 onto opaque pixels: red and green as
// (d * (256 - a) + a * s) >> 8, blue with the two products shifted apart.

inline Vec BlendOntoOpaqueHalf(Vec s, Vec d)
{
    const Vec a = BroadcastAlpha(s);
    const Vec x = Mul(d, Sub(Set16(256), a));
    const Vec y = Mul(s, a);
    const Vec joint = Shr<8>(Add(x, y));
    const Vec apart = Add(Shr<8>(x), Shr<8>(y));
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
        const Vec lo = BlendOntoOpaqueHalf(UnpackLo(s4), UnpackLo(d4));
        const Vec hi = BlendOntoOpaqueHalf(UnpackHi(s4), UnpackHi(d4));
        Store(d + i, Or(Pack(lo, hi), opaque));
    }
    return i;
}

// ---------------------------------------------------------------------------
// Tint onto opaque pixels: w = a = colour alpha x source alpha / 255.

template <bool kGrey, bool kFullAlpha> inline Vec TintOntoOpaqueHalf(Vec s, Vec d, Vec k, Vec ca)
{
    // (255 * a) / 255 is a itself.
    const Vec w = kFullAlpha ? BroadcastAlpha(s) : Div255(Mul(ca, BroadcastAlpha(s)));
    const Vec x = Mul(d, Sub(Set16(256), w)); // d * (256 - w)
    const Vec sw = Mul(s, w);                 // at most 255 * 255
    // Green: (((s * w * k) >> 8) + d * (256 - w)) >> 8 in both forms.
    const Vec green = Shr<8>(Add(MulShift8(sw, k), x));
    Vec red, blue;
    if (kGrey)
    {
        const Vec t = Mul(Shr<8>(Mul(k, s)), w);
        red = Shr<8>(Add(t, x));
        blue = Add(Shr<8>(t), Shr<8>(x));
    }
    else
    {
        // Red: (s * w * k + 256 * x) >> 16, carried through 16-bit halves.
        const Vec lo = Mul(sw, k);
        const Vec hi = MulHi(sw, k);
        const Vec sum = Add(lo, Shl<8>(x));
        const Vec bias = Set16(0x8000);
        const Vec carry = LessThan(Xor(sum, bias), Xor(lo, bias)); // -1 where it wrapped
        red = Sub(Add(hi, Shr<8>(x)), carry);
        // Blue: ((s * w * k) >> 16) + (x >> 8).
        blue = Add(hi, Shr<8>(x));
    }
    const Vec blueLanes = BlueLanes();
    const Vec redLanes = RedLanes();
    return Or(Or(And(blueLanes, blue), And(redLanes, red)), AndNot(Or(blueLanes, redLanes), green));
}

template <bool kGrey, bool kFullAlpha>
inline int TintOntoOpaqueLoop(uint32_t* d, const uint32_t* s, int n, const Tint& t)
{
    const Vec opaque = Set32(0xFF000000u);
    const Vec k = Lanes(int(t.c.b), int(t.c.g), int(t.c.r), 0);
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
        const Vec lo = TintOntoOpaqueHalf<kGrey, kFullAlpha>(UnpackLo(s4), UnpackLo(d4), k, ca);
        const Vec hi = TintOntoOpaqueHalf<kGrey, kFullAlpha>(UnpackHi(s4), UnpackHi(d4), k, ca);
        Store(d + i, Or(Pack(lo, hi), opaque));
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
    Vec x = white ? s : Shr<8>(Mul(s, k));
    if (useAlpha)
        x = Shr<8>(Mul(x, BroadcastAlpha(s)));
    return x;
}

inline int Add(uint32_t* d, const uint32_t* s, int n, const AddFactors& f, bool white,
               bool useAlpha)
{
    const Vec rgb = Set32(0x00FFFFFF);
    const Vec k = Lanes(int(f.b), int(f.g), int(f.r), 0);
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
        const Vec lo = AddTermHalf(UnpackLo(s4), k, white, useAlpha);
        const Vec hi = AddTermHalf(UnpackHi(s4), k, white, useAlpha);
        Store(d + i, AddSat8(Load(d + i), And(Pack(lo, hi), rgb)));
    }
    return i;
}

} // namespace
