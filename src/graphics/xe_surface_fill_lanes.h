// Row kernels of the rectangle fills written once over a vector width, with
// the register wrappers of xe_simd.h. Included by xe_surface_fill_simd.cpp
// only: once with XE_SF_SSE2 for 128-bit lanes and once with XE_SF_AVX2
// (inside an avx2 target region) for 256-bit ones. No include guard on
// purpose.
//
// Every kernel gives exactly the values of the fill's pixel formula.

#if XE_SF_AVX2
namespace Avx2
{
using namespace simd::Avx2;
// Each 16-bit lane shifted by a count known only when drawing.
inline Vec Srl16By(Vec a, __m128i count)
{
    return _mm256_srl_epi16(a, count);
}
inline Vec Sll16By(Vec a, __m128i count)
{
    return _mm256_sll_epi16(a, count);
}
#else
namespace Sse2
{
using namespace simd::Sse2;
inline Vec Srl16By(Vec a, __m128i count)
{
    return _mm_srl_epi16(a, count);
}
inline Vec Sll16By(Vec a, __m128i count)
{
    return _mm_sll_epi16(a, count);
}
#endif

// Bytes of one register.
constexpr int kBytes = int(sizeof(Vec));

// n pixels of P from p, whole registers through op, the last few through a
// register's worth of scratch, so that nothing past them is read or written.
template <typename P, typename Op> inline void EachRegister(P* p, size_t n, const Op& op)
{
    constexpr size_t kPer = size_t(kBytes) / sizeof(P);
    size_t i = 0;
    for (; i + kPer <= n; i += kPer)
        Store(p + i, op(Load(p + i)));
    if (i < n)
    {
        P scratch[kPer] = {};
        std::memcpy(scratch, p + i, (n - i) * sizeof(P));
        Store(scratch, op(Load(scratch)));
        std::memcpy(p + i, scratch, (n - i) * sizeof(P));
    }
}

// The rectangle's rows, or, when they follow one another in memory, one
// row of all its pixels.
template <typename P, typename Op> inline void EachRow(const FillJob& job, const Op& op)
{
    if (job.mPitch == ptrdiff_t(job.mWidth) * ptrdiff_t(sizeof(P)))
    {
        EachRegister(reinterpret_cast<P*>(job.mDest), size_t(job.mWidth) * size_t(job.mHeight), op);
        return;
    }
    for (int y = 0; y < job.mHeight; ++y)
        EachRegister(reinterpret_cast<P*>(job.mDest + ptrdiff_t(y) * job.mPitch),
                     size_t(job.mWidth), op);
}

inline void SetRect32(const FillJob& job, uint32_t value)
{
    const Vec v = Set32(value);
    EachRow<uint32_t>(job, [v](Vec) { return v; });
}

inline void SetRect16(const FillJob& job, uint16_t value)
{
    const Vec v = Set16(value);
    EachRow<uint16_t>(job, [v](Vec) { return v; });
}

// Each byte channel kept as (c * keep) >> 8 where it lies: blue and red in
// the low and high 16-bit lanes of d & 0x00FF00FF, green in the low lane of
// d >> 8 (its high lane, byte 3, is masked off after the product), so that
// nothing is unpacked; every product stays below 2^16. The packed colour is
// added over all 32 bits, carries included, as the pixel formula adds.
inline void BlendRect32(const FillJob& job, uint32_t packed, uint32_t keep)
{
    const Vec k = Set16(int(keep));
    const Vec p = Set32(packed);
    const Vec lowBytes = Set32(0x00FF00FFu);
    const Vec green = Set32(0x0000FF00u);
    EachRow<uint32_t>(job,
                      [=](Vec d)
                      {
                          const Vec rb = Srl16<8>(Mul16(And(d, lowBytes), k));
                          const Vec g = And(Mul16(Srl16<8>(d), k), green);
                          return Add32(Or(rb, g), p);
                      });
}

// Each channel taken down to its value c, kept as (c * keep + max) >> 8 (at
// most 255 * 256 + 255, so within 16 bits) and put back in place.
inline void BlendRect16(const FillJob& job, uint16_t packed, uint32_t keep, const Channel16 ch[3])
{
    const Vec k = Set16(int(keep));
    const Vec p = Set16(packed);
    Vec max[3];
    __m128i shift[3];
    for (int c = 0; c < 3; ++c)
    {
        max[c] = Set16((1 << ch[c].mBits) - 1);
        shift[c] = _mm_cvtsi32_si128(ch[c].mShift);
    }
    EachRow<uint16_t>(job,
                      [&](Vec d)
                      {
                          Vec out = Zero();
                          for (int c = 0; c < 3; ++c)
                          {
                              const Vec v = And(Srl16By(d, shift[c]), max[c]);
                              const Vec kept = And(Srl16<8>(Add16(Mul16(v, k), max[c])), max[c]);
                              out = Or(out, Sll16By(kept, shift[c]));
                          }
                          return Add16(out, p);
                      });
}

} // namespace Sse2 or Avx2
