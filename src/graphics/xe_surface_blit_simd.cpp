// Vector row kernels of the hottest surface blits. Each gives exactly the
// values of its scalar formula; AVX2 is chosen at run time, SSE2 is always
// there on x86-64, and other processors take the scalar loops.

#include "graphics/xe_surface_blit_ops.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define XE_SURFACE_SIMD 1
#endif

namespace FrameworkX
{
namespace surface_blit
{

namespace
{

inline uint32_t Blend32(uint32_t d, uint32_t n)
{
    const uint32_t f = 256 - (n >> 24);
    return ((((d & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu) + n +
           ((((d & 0x0000FF00u) * f) >> 8) & 0x0000FF00u);
}

#if XE_SURFACE_SIMD

bool DetectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
const bool kHasAvx2 = DetectAvx2();

// F-blend-32 of four pixels. Every product d_c * (256 - A) is below 2^16, so
// 16-bit lanes are exact; at A = 255 it yields N itself, the copy.
inline __m128i Blend4(__m128i d, __m128i n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c256 = _mm_set1_epi16(256);
    const __m128i a = _mm_srli_epi32(n, 24);
    const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i fLo = _mm_sub_epi16(c256, _mm_unpacklo_epi32(a2, a2));
    const __m128i fHi = _mm_sub_epi16(c256, _mm_unpackhi_epi32(a2, a2));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), fLo), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), fHi), 8);
    const __m128i kept = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
    return _mm_add_epi32(kept, n);
}

// The low 16 bits of each of eight values, in order.
inline __m128i Low16(__m128i a, __m128i b)
{
    a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
    b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    return _mm_packs_epi32(a, b);
}

inline __m128i Load(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline void Store(void* p, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Lanes whose alpha byte is 0 become all ones.
inline __m128i Clear4(__m128i n)
{
    return _mm_cmpeq_epi32(_mm_srli_epi32(n, 24), _mm_setzero_si128());
}

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

int OverRow32Sse2(uint32_t* d, const uint32_t* n, int len)
{
    int i = 0;
    for (; i + 4 <= len; i += 4)
    {
        const __m128i s = Load(n + i);
        const __m128i clear = Clear4(s);
        const int bits = _mm_movemask_epi8(clear);
        if (bits == 0xFFFF)
            continue;
        const __m128i dd = Load(d + i);
        Store(d + i, Select(clear, dd, Blend4(dd, s)));
    }
    return i;
}

int KeyedRow32Sse2(uint32_t* d, const uint32_t* n, int len)
{
    int i = 0;
    for (; i + 4 <= len; i += 4)
    {
        const __m128i s = Load(n + i);
        const __m128i clear = Clear4(s);
        const int bits = _mm_movemask_epi8(clear);
        if (bits == 0xFFFF)
            continue;
        Store(d + i, bits == 0 ? s : Select(clear, Load(d + i), s));
    }
    return i;
}

int CopyRow16Sse2(uint16_t* d, const uint32_t* n, int len)
{
    int i = 0;
    for (; i + 8 <= len; i += 8)
        Store(d + i, Low16(Load(n + i), Load(n + i + 4)));
    return i;
}

int KeyedRow16Sse2(uint16_t* d, const uint32_t* n, int len)
{
    int i = 0;
    for (; i + 8 <= len; i += 8)
    {
        const __m128i a = Load(n + i), b = Load(n + i + 4);
        const __m128i clear = _mm_packs_epi32(Clear4(a), Clear4(b));
        const int bits = _mm_movemask_epi8(clear);
        if (bits == 0xFFFF)
            continue;
        const __m128i s = Low16(a, b);
        Store(d + i, bits == 0 ? s : Select(clear, Load(d + i), s));
    }
    return i;
}

// 256-bit forms. The byte unpacks and packs work within each 128-bit half,
// and so do the alpha spreads, so the pixel order stays put.
__attribute__((target("avx2"))) int OverRow32Avx2(uint32_t* d, const uint32_t* n, int len)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c256 = _mm256_set1_epi16(256);
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i full = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= len; i += 8)
    {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i));
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        const int clearBits = _mm256_movemask_epi8(clear);
        if (clearBits == -1)
            continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, full)) == -1)
        {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), s);
            continue;
        }
        const __m256i dd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        const __m256i fLo = _mm256_sub_epi16(c256, _mm256_unpacklo_epi32(a2, a2));
        const __m256i fHi = _mm256_sub_epi16(c256, _mm256_unpackhi_epi32(a2, a2));
        const __m256i lo =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dd, zero), fLo), 8);
        const __m256i hi =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dd, zero), fHi), 8);
        const __m256i out =
            _mm256_add_epi32(_mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb), s);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            clearBits == 0 ? out : _mm256_blendv_epi8(out, dd, clear));
    }
    return i;
}

__attribute__((target("avx2"))) int KeyedRow32Avx2(uint32_t* d, const uint32_t* n, int len)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= len; i += 8)
    {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i));
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), zero);
        const int bits = _mm256_movemask_epi8(clear);
        if (bits == -1)
            continue;
        __m256i out = s;
        if (bits != 0)
            out = _mm256_blendv_epi8(
                s, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)), clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    return i;
}

// Sixteen values' low 16 bits, in order (the pack works per half).
__attribute__((target("avx2"))) inline __m256i Low16x16(__m256i a, __m256i b)
{
    a = _mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16);
    b = _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16);
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

__attribute__((target("avx2"))) int CopyRow16Avx2(uint16_t* d, const uint32_t* n, int len)
{
    int i = 0;
    for (; i + 16 <= len; i += 16)
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(d + i),
            Low16x16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i)),
                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i + 8))));
    return i;
}

__attribute__((target("avx2"))) int KeyedRow16Avx2(uint16_t* d, const uint32_t* n, int len)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 16 <= len; i += 16)
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i + 8));
        const __m256i clear = _mm256_permute4x64_epi64(
            _mm256_packs_epi32(_mm256_cmpeq_epi32(_mm256_srli_epi32(a, 24), zero),
                               _mm256_cmpeq_epi32(_mm256_srli_epi32(b, 24), zero)),
            0xD8);
        const int bits = _mm256_movemask_epi8(clear);
        if (bits == -1)
            continue;
        __m256i out = Low16x16(a, b);
        if (bits != 0)
            out = _mm256_blendv_epi8(
                out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)), clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    return i;
}

#endif

} // namespace

void OverRow32(uint32_t* d, const uint32_t* n, int len)
{
    int i = 0;
#if XE_SURFACE_SIMD
    if (kHasAvx2)
        i = OverRow32Avx2(d, n, len);
    i += OverRow32Sse2(d + i, n + i, len - i);
#endif
    for (; i < len; ++i)
        if (n[i] >= 0x01000000u)
            d[i] = Blend32(d[i], n[i]);
}

void CopyRow16(uint16_t* d, const uint32_t* n, int len)
{
    int i = 0;
#if XE_SURFACE_SIMD
    if (kHasAvx2)
        i = CopyRow16Avx2(d, n, len);
    i += CopyRow16Sse2(d + i, n + i, len - i);
#endif
    for (; i < len; ++i)
        d[i] = uint16_t(n[i]);
}

void KeyedRow32(uint32_t* d, const uint32_t* n, int len)
{
    int i = 0;
#if XE_SURFACE_SIMD
    if (kHasAvx2)
        i = KeyedRow32Avx2(d, n, len);
    i += KeyedRow32Sse2(d + i, n + i, len - i);
#endif
    for (; i < len; ++i)
        if (n[i] >= 0x01000000u)
            d[i] = n[i];
}

void KeyedRow16(uint16_t* d, const uint32_t* n, int len)
{
    int i = 0;
#if XE_SURFACE_SIMD
    if (kHasAvx2)
        i = KeyedRow16Avx2(d, n, len);
    i += KeyedRow16Sse2(d + i, n + i, len - i);
#endif
    for (; i < len; ++i)
        if (n[i] >= 0x01000000u)
            d[i] = uint16_t(n[i]);
}

} // namespace surface_blit
} // namespace FrameworkX
