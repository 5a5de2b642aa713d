#pragma once
// Thin wrappers over the integer vector instructions that the row kernels are
// written with, under the same names for both register widths, so that one
// kernel source serves both:
// - simd::Sse2: 128 bits, 4 pixels a register; XE_SIMD_SSE2 when present.
// - simd::Avx2: 256 bits, 8 pixels a register; XE_SIMD_AVX2 when present.
//   Compiled for AVX2 whatever the build targets: call it only from code in
//   an AVX2 target region, and only where the processor has AVX2.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define XE_SIMD_SSE2 1
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define XE_SIMD_AVX2 1
#endif
#endif

// Opens and closes a region compiled for AVX2 whatever the build targets.
// GCC takes a target pragma; clang ignores it and needs the attribute applied
// to every function of the region instead.
#if defined(__clang__)
#define XE_AVX2_REGION_BEGIN                                                                       \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define XE_AVX2_REGION_END _Pragma("clang attribute pop")
#else
#define XE_AVX2_REGION_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define XE_AVX2_REGION_END _Pragma("GCC pop_options")
#endif

// Calls the AVX2 form of a kernel (namespace Avx2) or its SSE2 form (Sse2).
#define XE_SIMD_DISPATCH(useAvx2, call)                                                            \
    do                                                                                             \
    {                                                                                              \
        if (useAvx2)                                                                               \
            Avx2::call;                                                                            \
        else                                                                                       \
            Sse2::call;                                                                            \
    } while (false)

namespace FrameworkX
{
namespace simd
{

#if XE_SIMD_AVX2
// Whether this processor runs the AVX2 forms. XE_NO_AVX2 set (and not "0")
// in the environment answers no, so that the SSE2 forms can be measured and
// run as on a machine without AVX2.
inline bool ProcessorHasAvx2()
{
    if (const char* off = std::getenv("XE_NO_AVX2"); off && *off && std::strcmp(off, "0") != 0)
        return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

// The memory image blits use the widest vectors the processor has unless the
// baseline ones are asked for (so that tests reach both; not thread-safe,
// call before drawing).
void UseBaselineMemoryImageVectors(bool baseline);

#if XE_SIMD_SSE2
namespace Sse2
{
using Vec = __m128i;
// 32-bit pixels a register.
constexpr int kPixels = 4;
// Bits() of a comparison true everywhere.
constexpr int kAllBits = 0xFFFF;

inline Vec Load(const void* p)
{
    return _mm_loadu_si128(static_cast<const Vec*>(p));
}
inline void Store(void* p, Vec v)
{
    _mm_storeu_si128(static_cast<Vec*>(p), v);
}
inline Vec Zero()
{
    return _mm_setzero_si128();
}
inline Vec Set16(int v)
{
    return _mm_set1_epi16(int16_t(v));
}
inline Vec Set32(uint32_t v)
{
    return _mm_set1_epi32(int(v));
}
inline Vec And(Vec a, Vec b)
{
    return _mm_and_si128(a, b);
}
inline Vec Or(Vec a, Vec b)
{
    return _mm_or_si128(a, b);
}
// ~a & b
inline Vec AndNot(Vec a, Vec b)
{
    return _mm_andnot_si128(a, b);
}
inline Vec Xor(Vec a, Vec b)
{
    return _mm_xor_si128(a, b);
}
inline Vec Add16(Vec a, Vec b)
{
    return _mm_add_epi16(a, b);
}
inline Vec Sub16(Vec a, Vec b)
{
    return _mm_sub_epi16(a, b);
}
// The low 16 bits of the products.
inline Vec Mul16(Vec a, Vec b)
{
    return _mm_mullo_epi16(a, b);
}
// The high 16 bits of the unsigned products.
inline Vec MulHiU16(Vec a, Vec b)
{
    return _mm_mulhi_epu16(a, b);
}
// Per 32-bit lane, the sum of the signed 16-bit products of its halves.
inline Vec MulAdd16(Vec a, Vec b)
{
    return _mm_madd_epi16(a, b);
}
inline Vec Add32(Vec a, Vec b)
{
    return _mm_add_epi32(a, b);
}
inline Vec Sub32(Vec a, Vec b)
{
    return _mm_sub_epi32(a, b);
}
// Unsigned saturating byte add.
inline Vec AddSat8(Vec a, Vec b)
{
    return _mm_adds_epu8(a, b);
}
template <int N> inline Vec Srl16(Vec a)
{
    return _mm_srli_epi16(a, N);
}
template <int N> inline Vec Sll16(Vec a)
{
    return _mm_slli_epi16(a, N);
}
template <int N> inline Vec Srl32(Vec a)
{
    return _mm_srli_epi32(a, N);
}
template <int N> inline Vec Sll32(Vec a)
{
    return _mm_slli_epi32(a, N);
}
template <int N> inline Vec Sra32(Vec a)
{
    return _mm_srai_epi32(a, N);
}
inline Vec Eq32(Vec a, Vec b)
{
    return _mm_cmpeq_epi32(a, b);
}
inline Vec Eq16(Vec a, Vec b)
{
    return _mm_cmpeq_epi16(a, b);
}
// Signed a < b per 16-bit lane.
inline Vec Lt16(Vec a, Vec b)
{
    return _mm_cmplt_epi16(a, b);
}
// The top bit of every byte.
inline int Bits(Vec a)
{
    return _mm_movemask_epi8(a);
}
// Whether a holds no bit of mask.
inline bool NoneSet(Vec a, Vec mask)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(a, mask), _mm_setzero_si128())) ==
           kAllBits;
}
// 32-bit values of a then b to 16 bits, saturated signed, in order.
inline Vec Pack32(Vec a, Vec b)
{
    return _mm_packs_epi32(a, b);
}
// mask ? a : b, the mask being all ones or all zeros per byte.
inline Vec Select(Vec mask, Vec a, Vec b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
// The high 16-bit lane of each 32-bit value in both its lanes.
inline Vec HighLanes16(Vec v)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xF5), 0xF5);
}
// The same for high lanes below 256: a byte moved.
inline Vec HighByteLanes16(Vec v)
{
    return HighLanes16(v);
}
// Signed maximum per 16-bit lane.
inline Vec Max16(Vec a, Vec b)
{
    return _mm_max_epi16(a, b);
}
// Signed minimum per 16-bit lane.
inline Vec Min16(Vec a, Vec b)
{
    return _mm_min_epi16(a, b);
}
// Signed a < b per 32-bit lane.
inline Vec Lt32(Vec a, Vec b)
{
    return _mm_cmplt_epi32(a, b);
}
// n / d per 32-bit lane, truncated, for n below 2^24 and d from 1 to 2^24:
// the single-precision quotient is within 2^-24 of its value relative, less
// than the 1/d that separates a quotient that is no whole number from the
// next one, so truncating it gives the integer quotient exactly.
inline Vec DivSmall32(Vec n, Vec d)
{
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(d)));
}
// The first n (0..kPixels) pixels at p, the others 'fill'. Read as one
// piece of 32 or 64 bits, not pixel by pixel through memory, whose scalar
// stores a vector load would wait for.
inline Vec LoadFirst(const uint32_t* p, int n, uint32_t fill)
{
    const Vec f = _mm_set1_epi32(int(fill));
    switch (n)
    {
    case 0:
        return f;
    case 1:
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p[0])), f), f);
    case 2:
        return _mm_unpacklo_epi64(
            _mm_loadl_epi64(static_cast<const Vec*>(static_cast<const void*>(p))), f);
    case 3:
        return _mm_unpacklo_epi64(
            _mm_loadl_epi64(static_cast<const Vec*>(static_cast<const void*>(p))),
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p[2])), f));
    default:
        return Load(p);
    }
}
// Stores the first n (0..kPixels) pixels of v at p.
inline void StoreFirst(uint32_t* p, Vec v, int n)
{
    Vec* at = static_cast<Vec*>(static_cast<void*>(p));
    switch (n)
    {
    case 0:
        return;
    case 1:
        p[0] = uint32_t(_mm_cvtsi128_si32(v));
        return;
    case 2:
        _mm_storel_epi64(at, v);
        return;
    case 3:
        _mm_storel_epi64(at, v);
        p[2] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
        return;
    default:
        Store(p, v);
    }
}
// The bytes of the low and high pixels (of each 128-bit half) as 16-bit
// channels, back to bytes (saturating unsigned), and each pixel's alpha
// channel in its four channels.
inline Vec LowChannels(Vec x)
{
    return _mm_unpacklo_epi8(x, Zero());
}
inline Vec HighChannels(Vec x)
{
    return _mm_unpackhi_epi8(x, Zero());
}
inline Vec ChannelBytes(Vec low, Vec high)
{
    return _mm_packus_epi16(low, high);
}
inline Vec AlphaChannels(Vec x)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
}
// The four 16-bit channels of every pixel, from two 32-bit halves.
inline Vec Channels16(uint32_t low, uint32_t high)
{
    return _mm_set_epi32(int(high), int(low), int(high), int(low));
}
// The two pixels from each of kPixels places: lane k of first is at[k][0],
// of second at[k][1].
inline Vec LoadPair(const uint32_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void LoadPairs(const uint32_t* const* at, Vec& first, Vec& second)
{
    const __m128 a = _mm_castsi128_ps(_mm_unpacklo_epi64(LoadPair(at[0]), LoadPair(at[1])));
    const __m128 b = _mm_castsi128_ps(_mm_unpacklo_epi64(LoadPair(at[2]), LoadPair(at[3])));
    first = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    second = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}
// The same from base + offsets[k].
inline void LoadPairs(const uint32_t* base, const uint32_t* offsets, Vec& first, Vec& second)
{
    const uint32_t* at[kPixels];
    for (int k = 0; k < kPixels; ++k)
        at[k] = base + offsets[k];
    LoadPairs(at, first, second);
}
} // namespace Sse2
#endif

#if XE_SIMD_AVX2
XE_AVX2_REGION_BEGIN
namespace Avx2
{
using Vec = __m256i;
constexpr int kPixels = 8;
constexpr int kAllBits = -1;

inline Vec Load(const void* p)
{
    return _mm256_loadu_si256(static_cast<const Vec*>(p));
}
inline void Store(void* p, Vec v)
{
    _mm256_storeu_si256(static_cast<Vec*>(p), v);
}
inline Vec Zero()
{
    return _mm256_setzero_si256();
}
inline Vec Set16(int v)
{
    return _mm256_set1_epi16(int16_t(v));
}
inline Vec Set32(uint32_t v)
{
    return _mm256_set1_epi32(int(v));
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
inline Vec Add16(Vec a, Vec b)
{
    return _mm256_add_epi16(a, b);
}
inline Vec Sub16(Vec a, Vec b)
{
    return _mm256_sub_epi16(a, b);
}
inline Vec Mul16(Vec a, Vec b)
{
    return _mm256_mullo_epi16(a, b);
}
inline Vec MulHiU16(Vec a, Vec b)
{
    return _mm256_mulhi_epu16(a, b);
}
inline Vec MulAdd16(Vec a, Vec b)
{
    return _mm256_madd_epi16(a, b);
}
inline Vec Add32(Vec a, Vec b)
{
    return _mm256_add_epi32(a, b);
}
inline Vec Sub32(Vec a, Vec b)
{
    return _mm256_sub_epi32(a, b);
}
inline Vec AddSat8(Vec a, Vec b)
{
    return _mm256_adds_epu8(a, b);
}
template <int N> inline Vec Srl16(Vec a)
{
    return _mm256_srli_epi16(a, N);
}
template <int N> inline Vec Sll16(Vec a)
{
    return _mm256_slli_epi16(a, N);
}
template <int N> inline Vec Srl32(Vec a)
{
    return _mm256_srli_epi32(a, N);
}
template <int N> inline Vec Sll32(Vec a)
{
    return _mm256_slli_epi32(a, N);
}
template <int N> inline Vec Sra32(Vec a)
{
    return _mm256_srai_epi32(a, N);
}
inline Vec Eq32(Vec a, Vec b)
{
    return _mm256_cmpeq_epi32(a, b);
}
inline Vec Eq16(Vec a, Vec b)
{
    return _mm256_cmpeq_epi16(a, b);
}
inline Vec Lt16(Vec a, Vec b)
{
    return _mm256_cmpgt_epi16(b, a);
}
inline int Bits(Vec a)
{
    return _mm256_movemask_epi8(a);
}
inline bool NoneSet(Vec a, Vec mask)
{
    return _mm256_testz_si256(a, mask) != 0;
}
// The pack works within halves; the permute puts the values back in order.
inline Vec Pack32(Vec a, Vec b)
{
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}
inline Vec Select(Vec mask, Vec a, Vec b)
{
    return _mm256_blendv_epi8(b, a, mask);
}
inline Vec HighLanes16(Vec v)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xF5), 0xF5);
}
inline Vec HighByteLanes16(Vec v)
{
    const Vec byte2 = _mm256_setr_epi8(2, -128, 2, -128, 6, -128, 6, -128, 10, -128, 10, -128, 14,
                                       -128, 14, -128, 2, -128, 2, -128, 6, -128, 6, -128, 10, -128,
                                       10, -128, 14, -128, 14, -128);
    return _mm256_shuffle_epi8(v, byte2);
}
inline Vec Max16(Vec a, Vec b)
{
    return _mm256_max_epi16(a, b);
}
inline Vec Min16(Vec a, Vec b)
{
    return _mm256_min_epi16(a, b);
}
inline Vec Lt32(Vec a, Vec b)
{
    return _mm256_cmpgt_epi32(b, a);
}
inline Vec DivSmall32(Vec n, Vec d)
{
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(d)));
}
inline Vec LowChannels(Vec x)
{
    return _mm256_unpacklo_epi8(x, Zero());
}
inline Vec HighChannels(Vec x)
{
    return _mm256_unpackhi_epi8(x, Zero());
}
inline Vec ChannelBytes(Vec low, Vec high)
{
    return _mm256_packus_epi16(low, high);
}
inline Vec AlphaChannels(Vec x)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
}
inline Vec Channels16(uint32_t low, uint32_t high)
{
    return _mm256_set_epi32(int(high), int(low), int(high), int(low), int(high), int(low),
                            int(high), int(low));
}
// The lanes below n all ones. Masked loads and stores touch only those:
// nothing past them is read or written, nor can fault.
inline Vec FirstLanes(int n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
inline Vec LoadFirst(const uint32_t* p, int n, uint32_t fill)
{
    const Vec m = FirstLanes(n);
    const Vec v = _mm256_maskload_epi32(static_cast<const int*>(static_cast<const void*>(p)), m);
    return fill == 0 ? v : _mm256_blendv_epi8(_mm256_set1_epi32(int(fill)), v, m);
}
inline void StoreFirst(uint32_t* p, Vec v, int n)
{
    _mm256_maskstore_epi32(static_cast<int*>(static_cast<void*>(p)), FirstLanes(n), v);
}
// Places 0, 1, 4, 5 in one register and 2, 3, 6, 7 in the other, so that
// the shuffle within halves puts the lanes in order.
inline void LoadPairs(const uint32_t* const* at, Vec& first, Vec& second)
{
    auto pairs = [at](int i, int j)
    {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[i])),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[j])));
    };
    const __m256 a = _mm256_castsi256_ps(
        _mm256_inserti128_si256(_mm256_castsi128_si256(pairs(0, 1)), pairs(4, 5), 1));
    const __m256 b = _mm256_castsi256_ps(
        _mm256_inserti128_si256(_mm256_castsi128_si256(pairs(2, 3)), pairs(6, 7), 1));
    first = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    second = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}
inline void LoadPairs(const uint32_t* base, const uint32_t* offsets, Vec& first, Vec& second)
{
    const uint32_t* at[kPixels];
    for (int k = 0; k < kPixels; ++k)
        at[k] = base + offsets[k];
    LoadPairs(at, first, second);
}
} // namespace Avx2
XE_AVX2_REGION_END
#endif

} // namespace simd
} // namespace FrameworkX
