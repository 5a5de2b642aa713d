// Row kernels of the surface blits written once over a vector width.
// Included by xe_surface_blit_simd.cpp only: once with XE_SB_SSE2 for
// 128-bit lanes and once with XE_SB_AVX2 (inside an avx2 target region) for
// 256-bit ones. No include guard on purpose.
//
// Every kernel gives exactly its scalar formula's values. The byte unpacks
// and packs of AVX2 work within each 128-bit half; the pixel order survives
// because the per-pixel spreads are done the same way.

#if XE_SB_AVX2
namespace Avx2
{
using R = __m256i;
constexpr int kLanes = 8;
constexpr int kAll = -1;
inline R Load(const void* p)
{
    return _mm256_loadu_si256(static_cast<const R*>(p));
}
inline void Store(void* p, R v)
{
    _mm256_storeu_si256(static_cast<R*>(p), v);
}
inline R Zero()
{
    return _mm256_setzero_si256();
}
inline R Set32(uint32_t v)
{
    return _mm256_set1_epi32(int(v));
}
inline R Set16(uint16_t v)
{
    return _mm256_set1_epi16(short(v));
}
inline R Set16x4(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    return _mm256_setr_epi16(short(a), short(b), short(c), short(d), short(a), short(b), short(c),
                             short(d), short(a), short(b), short(c), short(d), short(a), short(b),
                             short(c), short(d));
}
inline R And(R a, R b)
{
    return _mm256_and_si256(a, b);
}
inline R Or(R a, R b)
{
    return _mm256_or_si256(a, b);
}
inline R Add32(R a, R b)
{
    return _mm256_add_epi32(a, b);
}
inline R Sub32(R a, R b)
{
    return _mm256_sub_epi32(a, b);
}
inline R Add16(R a, R b)
{
    return _mm256_add_epi16(a, b);
}
inline R Sub16(R a, R b)
{
    return _mm256_sub_epi16(a, b);
}
inline R Mul16(R a, R b)
{
    return _mm256_mullo_epi16(a, b);
}
inline R AddSat8(R a, R b)
{
    return _mm256_adds_epu8(a, b);
}
template <int N> inline R Srl32(R a)
{
    return _mm256_srli_epi32(a, N);
}
template <int N> inline R Sll32(R a)
{
    return _mm256_slli_epi32(a, N);
}
template <int N> inline R Sra32(R a)
{
    return _mm256_srai_epi32(a, N);
}
template <int N> inline R Srl16(R a)
{
    return _mm256_srli_epi16(a, N);
}
inline R Eq32(R a, R b)
{
    return _mm256_cmpeq_epi32(a, b);
}
inline int Bits(R a)
{
    return _mm256_movemask_epi8(a);
}
inline R Lo8(R a)
{
    return _mm256_unpacklo_epi8(a, Zero());
}
inline R Hi8(R a)
{
    return _mm256_unpackhi_epi8(a, Zero());
}
inline R Lo32(R a)
{
    return _mm256_unpacklo_epi32(a, a);
}
inline R Hi32(R a)
{
    return _mm256_unpackhi_epi32(a, a);
}
inline R PackU16(R a, R b)
{
    return _mm256_packus_epi16(a, b);
}
// Signed pack of two rows of 32-bit values into 16-bit ones, in order.
inline R Pack32(R a, R b)
{
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}
// mask ? a : b, the mask being all ones or all zeros per byte.
inline R Select(R mask, R a, R b)
{
    return _mm256_blendv_epi8(b, a, mask);
}
#else
namespace Sse2
{
using R = __m128i;
constexpr int kLanes = 4;
constexpr int kAll = 0xFFFF;
inline R Load(const void* p)
{
    return _mm_loadu_si128(static_cast<const R*>(p));
}
inline void Store(void* p, R v)
{
    _mm_storeu_si128(static_cast<R*>(p), v);
}
inline R Zero()
{
    return _mm_setzero_si128();
}
inline R Set32(uint32_t v)
{
    return _mm_set1_epi32(int(v));
}
inline R Set16(uint16_t v)
{
    return _mm_set1_epi16(short(v));
}
inline R Set16x4(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    return _mm_setr_epi16(short(a), short(b), short(c), short(d), short(a), short(b), short(c),
                          short(d));
}
inline R And(R a, R b)
{
    return _mm_and_si128(a, b);
}
inline R Or(R a, R b)
{
    return _mm_or_si128(a, b);
}
inline R Add32(R a, R b)
{
    return _mm_add_epi32(a, b);
}
inline R Sub32(R a, R b)
{
    return _mm_sub_epi32(a, b);
}
inline R Add16(R a, R b)
{
    return _mm_add_epi16(a, b);
}
inline R Sub16(R a, R b)
{
    return _mm_sub_epi16(a, b);
}
inline R Mul16(R a, R b)
{
    return _mm_mullo_epi16(a, b);
}
inline R AddSat8(R a, R b)
{
    return _mm_adds_epu8(a, b);
}
template <int N> inline R Srl32(R a)
{
    return _mm_srli_epi32(a, N);
}
template <int N> inline R Sll32(R a)
{
    return _mm_slli_epi32(a, N);
}
template <int N> inline R Sra32(R a)
{
    return _mm_srai_epi32(a, N);
}
template <int N> inline R Srl16(R a)
{
    return _mm_srli_epi16(a, N);
}
inline R Eq32(R a, R b)
{
    return _mm_cmpeq_epi32(a, b);
}
inline int Bits(R a)
{
    return _mm_movemask_epi8(a);
}
inline R Lo8(R a)
{
    return _mm_unpacklo_epi8(a, Zero());
}
inline R Hi8(R a)
{
    return _mm_unpackhi_epi8(a, Zero());
}
inline R Lo32(R a)
{
    return _mm_unpacklo_epi32(a, a);
}
inline R Hi32(R a)
{
    return _mm_unpackhi_epi32(a, a);
}
inline R PackU16(R a, R b)
{
    return _mm_packus_epi16(a, b);
}
inline R Pack32(R a, R b)
{
    return _mm_packs_epi32(a, b);
}
inline R Select(R mask, R a, R b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
#endif

// Lanes whose alpha byte is 0.
inline R Clear(R n)
{
    return Eq32(Srl32<24>(n), Zero());
}

// The low 16 bits of each 32-bit value of a and then b.
inline R Low16(R a, R b)
{
    return Pack32(Sra32<16>(Sll32<16>(a)), Sra32<16>(Sll32<16>(b)));
}

// Each pixel's 32-bit value f in all four of its 16-bit channel lanes, for
// the low and the high pixels of the byte unpacks.
inline void Spread16(R f, R& lo, R& hi)
{
    const R f2 = Or(f, Sll32<16>(f));
    lo = Lo32(f2);
    hi = Hi32(f2);
}

// d_c * f + n_c * c per 16-bit channel lane, shifted down by 8, packed back
// to bytes. Both products are below 2^16, and the sum wraps modulo 2^16,
// which keeps the bits 8..15 that the formulas' masks keep.
inline R MixBytes(R d, R n, R f, R c)
{
    R fLo, fHi;
    Spread16(f, fLo, fHi);
    const R lo = Srl16<8>(Add16(Mul16(Lo8(d), fLo), Mul16(Lo8(n), c)));
    const R hi = Srl16<8>(Add16(Mul16(Hi8(d), fHi), Mul16(Hi8(n), c)));
    return PackU16(lo, hi);
}

// d_c * f per 16-bit channel lane, shifted down by 8, packed back to bytes.
inline R KeepBytes(R d, R f)
{
    R fLo, fHi;
    Spread16(f, fLo, fHi);
    return PackU16(Srl16<8>(Mul16(Lo8(d), fLo)), Srl16<8>(Mul16(Hi8(d), fHi)));
}

inline uint8_t* RowBytes(const RectJob& r, int row)
{
    return r.mDest + ptrdiff_t(row) * r.mPitch;
}

// F-blend-32 (alpha 255 gives N, the copy); alpha 0 leaves the pixel.
void OverRect(const RectJob& r)
{
    const R rgb = Set32(0x00FFFFFF);
    const R full = Set32(255);
    const R c256 = Set32(256);
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + kLanes <= r.mWidth; i += kLanes)
        {
            const R s = Load(n + i);
            const R a = Srl32<24>(s);
            const R clear = Eq32(a, Zero());
            const int clearBits = Bits(clear);
            if (clearBits == kAll)
                continue;
            if (Bits(Eq32(a, full)) == kAll)
            {
                Store(d + i, s);
                continue;
            }
            const R dd = Load(d + i);
            const R out = Add32(And(KeepBytes(dd, Sub32(c256, a)), rgb), s);
            Store(d + i, clearBits == 0 ? out : Select(clear, dd, out));
        }
        for (; i < r.mWidth; ++i)
            if (n[i] >= 0x01000000u)
                d[i] = Blend32(d[i], n[i]);
    }
}

// F-tint and F-grey-32 on byte channels: f = 256 - A * a / 255, or 0 for
// alpha 255 under an opaque colour; c_r, c_g, c_b per channel lane.
void TintRect(const RectJob& r, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha)
{
    const R rgb = Set32(0x00FFFFFF);
    const R full = Set32(255);
    const R c256 = Set32(256);
    const R one = Set32(1);
    const R colourAlpha = Set32(alpha);
    const R c = Set16x4(uint16_t(cb), uint16_t(cg), uint16_t(cr), 0);
    const bool opaqueColour = alpha == 255;
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + kLanes <= r.mWidth; i += kLanes)
        {
            const R s = Load(n + i);
            const R a = Srl32<24>(s);
            const R clear = Eq32(a, Zero());
            const int clearBits = Bits(clear);
            if (clearBits == kAll)
                continue;
            // A * a / 255 as (x + 1 + (x >> 8)) >> 8, exact below 65535.
            const R x = Mul16(a, colourAlpha);
            R f = Sub32(c256, Srl32<8>(Add32(Add32(x, one), Srl32<8>(x))));
            if (opaqueColour)
                f = Select(Eq32(a, full), Zero(), f);
            const R dd = Load(d + i);
            const R out = And(MixBytes(dd, s, f, c), rgb);
            Store(d + i, clearBits == 0 ? out : Select(clear, dd, out));
        }
        for (; i < r.mWidth; ++i)
        {
            const uint32_t v = n[i], A = v >> 24;
            if (A == 0)
                continue;
            const uint32_t f = opaqueColour && A == 255 ? 0 : 256 - A * alpha / 255;
            const uint32_t dv = d[i];
            auto ch = [&](int shift, uint32_t k)
            { return ((((dv >> shift) & 0xFF) * f + ((v >> shift) & 0xFF) * k) >> 8) & 0xFF; };
            d[i] = ch(16, cr) << 16 | ch(8, cg) << 8 | ch(0, cb);
        }
    }
}

// F-add on byte channels: the clamp tables are saturation. Black pixels stay.
void AddRect(const RectJob& r)
{
    const R rgb = Set32(0x00FFFFFF);
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + kLanes <= r.mWidth; i += kLanes)
        {
            const R s = Load(n + i);
            const R black = Eq32(And(s, rgb), Zero());
            const int blackBits = Bits(black);
            if (blackBits == kAll)
                continue;
            const R dd = Load(d + i);
            const R out = And(AddSat8(dd, s), rgb);
            Store(d + i, blackBits == 0 ? out : Select(black, dd, out));
        }
        for (; i < r.mWidth; ++i)
            if ((n[i] & 0xFFFFFF) != 0)
            {
                uint32_t out = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    out |=
                        std::min<uint32_t>(((d[i] >> shift) & 0xFF) + ((n[i] >> shift) & 0xFF), 255)
                        << shift;
                d[i] = out;
            }
    }
}

void KeyedRect32(const RectJob& r)
{
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + kLanes <= r.mWidth; i += kLanes)
        {
            const R s = Load(n + i);
            const R clear = Clear(s);
            const int bits = Bits(clear);
            if (bits == kAll)
                continue;
            Store(d + i, bits == 0 ? s : Select(clear, Load(d + i), s));
        }
        for (; i < r.mWidth; ++i)
            if (n[i] >= 0x01000000u)
                d[i] = n[i];
    }
}

void CopyRect16(const RectJob& r)
{
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint16_t* d = reinterpret_cast<uint16_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + 2 * kLanes <= r.mWidth; i += 2 * kLanes)
            Store(d + i, Low16(Load(n + i), Load(n + i + kLanes)));
        for (; i < r.mWidth; ++i)
            d[i] = uint16_t(n[i]);
    }
}

void KeyedRect16(const RectJob& r)
{
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint16_t* d = reinterpret_cast<uint16_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + 2 * kLanes <= r.mWidth; i += 2 * kLanes)
        {
            const R a = Load(n + i), b = Load(n + i + kLanes);
            const R clear = Pack32(Clear(a), Clear(b));
            const int bits = Bits(clear);
            if (bits == kAll)
                continue;
            const R s = Low16(a, b);
            Store(d + i, bits == 0 ? s : Select(clear, Load(d + i), s));
        }
        for (; i < r.mWidth; ++i)
            if (n[i] >= 0x01000000u)
                d[i] = uint16_t(n[i]);
    }
}

} // namespace Avx2 / Sse2
