// Y'CbCr to ARGB of whole frames. Every path gives exactly the integer
// formula of ConvertPixel for every input: AVX2 where the processor has it
// (chosen at run time), SSE2 otherwise on x86-64, and scalar code for the
// pixels left at the end of a row and on other processors.
//
// Rows are taken in pairs where both use the same chroma row (4:2:0), so the
// vector kernels work out the chroma terms once for the two rows.

#include "widgets/xe_ycbcr_convert.h"

#include "graphics/xe_simd.h"

#include <atomic>
#include <cstddef>

namespace FrameworkX
{

namespace
{

inline uint32_t Clamp255(int v)
{
    return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One pixel: luma per pixel, chroma per chroma sample; shift is 1 when
// chroma is half as wide.
template <int Shift>
inline void ConvertPixel(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int j,
                         uint32_t* out)
{
    const int u = int(cb[j >> Shift]) - 128;
    const int v = int(cr[j >> Shift]) - 128;
    const int c = 298 * int(y[j]) - 4768 + 128;
    const int r = (c + 409 * v) >> 8;
    const int g = (c - 100 * u - 208 * v) >> 8;
    const int b = (c + 516 * u) >> 8;
    out[j] = 0xFF000000u | (Clamp255(r) << 16) | (Clamp255(g) << 8) | Clamp255(b);
}

#if XE_SIMD_AVX2
// The AVX2 kernel stays exactly on the formula in 16-bit lanes. Each
// channel is floor(S / 256) with S = 298 Y + (chroma term) - 4640, and
// floor(S / 256) = floor((floor(S / 2) - 16384) / 128) + 128. As 298 Y is
// even, floor(S / 2) - 16384 splits into a luma part 149 (Y - 125) and a
// chroma part, both within 16 bits; their saturating sum is exact wherever
// the channel lies in 0..255 (S in 0..65535) and saturates on the right side
// elsewhere, so a shift by 7, a signed saturating pack to -128..127 and the
// flip of the top bit give the clamped channel. The blue chroma part
// (258 Cb' - 79) does not fit in 16 bits: it is added as two halves of the
// same sign, so a sum that saturates on the first stays saturated.
// The luma part leaves -79 of the -2320 - 16384 to the chroma parts. The
// constants, with Cb' = Cb - 128 and Cr' = Cr - 128 folded in so that
// products may wrap but each part ends within 16 bits:
//   red   floor(409 Cr' / 2) - 79 = 204 Cr + (Cr >> 1) - 26255
//   green -50 Cb' - 104 Cr' - 79  = -50 Cb - 104 Cr + 19633
//   blue  129 Cb' - 40 and 129 Cb' - 39, that is 129 Cb - 16552 and + 1
//   luma  149 (Y - 125) = 149 Y - 18625
constexpr int kRedBias = -26255;
constexpr int kGreenBias = 19633;
constexpr int kBlueBias = -16552;
constexpr int kLumaBias = -18625;
#endif

#if XE_SIMD_SSE2
// The SSE2 kernel takes each channel as floor(S / 2) in full rather than
// less 16384: a luma part 149 Y - 7168 and a chroma part, both within 16
// bits, whose saturating sum is exact for channels -256..255 and saturates
// on the right side elsewhere, so a shift by 7 and an unsigned saturating
// pack give the clamped channel with no flip of the top bit. With these
// constants blue's two chroma halves are equal, and only three chroma parts
// are widened for half-width chroma. The products come from samples in the
// high byte of each lane through an unsigned high multiply, which gives
// floor(409 Cr / 2) exactly as well:
//   red   floor(409 Cr' / 2) - 2320 + 7168 = floor(409 Cr / 2) - 21328
//   green -50 Cb' - 104 Cr' - 2320 + 7168  = 24560 - 50 Cb - 104 Cr
//   blue  twice 129 Cb' + 2424             = 129 Cb - 14088
// The luma part costs no add: -7168 is -28 x 256, and the 16-bit product
// 149 (Y + 84 x 256) is 149 Y + 228 x 256 = 149 Y - 7168 modulo 65536, so the
// byte 84 goes into the high byte of each lane where the unpack would put 0.
constexpr int kSse2LumaHigh = 84;
constexpr int kSse2RedBias = -21328;
constexpr int kSse2GreenBias = 24560;
constexpr int kSse2BlueBias = -14088;

// The chroma parts for 8 lanes.
struct ChromaSse2
{
    __m128i r, g, b;
};

// From Cb and Cr times 256 (the sample in the high byte of each lane).
inline ChromaSse2 ChromaPartsSse2(__m128i u8, __m128i v8)
{
    ChromaSse2 c;
    c.r = _mm_add_epi16(_mm_mulhi_epu16(v8, _mm_set1_epi16(short(409 * 128))),
                        _mm_set1_epi16(kSse2RedBias));
    c.g = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(kSse2GreenBias),
                                      _mm_mulhi_epu16(u8, _mm_set1_epi16(50 * 256))),
                        _mm_mulhi_epu16(v8, _mm_set1_epi16(104 * 256)));
    c.b = _mm_add_epi16(_mm_mulhi_epu16(u8, _mm_set1_epi16(short(129 * 256))),
                        _mm_set1_epi16(kSse2BlueBias));
    return c;
}

// Each lane of the 4 lanes' parts twice: lo for the first 4, hi for the next.
inline void WidenSse2(const ChromaSse2& h, ChromaSse2& lo, ChromaSse2& hi)
{
    lo.r = _mm_unpacklo_epi16(h.r, h.r);
    hi.r = _mm_unpackhi_epi16(h.r, h.r);
    lo.g = _mm_unpacklo_epi16(h.g, h.g);
    hi.g = _mm_unpackhi_epi16(h.g, h.g);
    lo.b = _mm_unpacklo_epi16(h.b, h.b);
    hi.b = _mm_unpackhi_epi16(h.b, h.b);
}

inline __m128i ChannelSse2(__m128i luma, __m128i part)
{
    return _mm_srai_epi16(_mm_adds_epi16(luma, part), 7);
}

inline __m128i BlueSse2(__m128i luma, __m128i part)
{
    return _mm_srai_epi16(_mm_adds_epi16(_mm_adds_epi16(luma, part), part), 7);
}

inline void Pixels16Sse2(const uint8_t* y, const ChromaSse2& lo, const ChromaSse2& hi,
                         uint32_t* out)
{
    const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i high = _mm_set1_epi8(char(kSse2LumaHigh));
    const __m128i k149 = _mm_set1_epi16(149);
    const __m128i aLo = _mm_mullo_epi16(_mm_unpacklo_epi8(yv, high), k149);
    const __m128i aHi = _mm_mullo_epi16(_mm_unpackhi_epi8(yv, high), k149);
    const __m128i b = _mm_packus_epi16(BlueSse2(aLo, lo.b), BlueSse2(aHi, hi.b));
    const __m128i g = _mm_packus_epi16(ChannelSse2(aLo, lo.g), ChannelSse2(aHi, hi.g));
    const __m128i r = _mm_packus_epi16(ChannelSse2(aLo, lo.r), ChannelSse2(aHi, hi.r));
    // Memory order B, G, R, A: the words 0xAARRGGBB.
    const __m128i alpha = _mm_set1_epi8(char(0xFF));
    const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
    const __m128i raLo = _mm_unpacklo_epi8(r, alpha), raHi = _mm_unpackhi_epi8(r, alpha);
    __m128i* dst = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(bgLo, raLo));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bgLo, raLo));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bgHi, raHi));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bgHi, raHi));
}

// Sixteen pixels a step of Rows rows that share one chroma row, from pixel
// j (even); returns where it stopped.
template <int Shift, int Rows>
int ConvertRowsSse2(const uint8_t* const y[], const uint8_t* cb, const uint8_t* cr, int j,
                    int width, uint32_t* const out[])
{
    const __m128i zero = _mm_setzero_si128();
    for (; j + 16 <= width; j += 16)
    {
        ChromaSse2 lo, hi;
        if (Shift)
        {
            // Eight samples, each for two pixels side by side.
            const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + j / 2));
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + j / 2));
            WidenSse2(ChromaPartsSse2(_mm_unpacklo_epi8(zero, u), _mm_unpacklo_epi8(zero, v)), lo,
                      hi);
        }
        else
        {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + j));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + j));
            lo = ChromaPartsSse2(_mm_unpacklo_epi8(zero, u), _mm_unpacklo_epi8(zero, v));
            hi = ChromaPartsSse2(_mm_unpackhi_epi8(zero, u), _mm_unpackhi_epi8(zero, v));
        }
        for (int k = 0; k < Rows; ++k)
            Pixels16Sse2(y[k] + j, lo, hi, out[k] + j);
    }
    return j;
}
#endif

#if XE_SIMD_AVX2
// 32 pixels a step, on the centred channel form described with kRedBias.
XE_AVX2_REGION_BEGIN

// The chroma parts for 16 lanes.
struct ChromaAvx2
{
    __m256i r, g, b1, b2;
};

// From the samples Cb and Cr (0..255) in 16-bit lanes.
inline ChromaAvx2 ChromaPartsAvx2(__m256i u, __m256i v)
{
    ChromaAvx2 c;
    c.r = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(204)), _mm256_srli_epi16(v, 1)),
        _mm256_set1_epi16(kRedBias));
    c.g = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(-50)),
                                            _mm256_mullo_epi16(v, _mm256_set1_epi16(-104))),
                           _mm256_set1_epi16(kGreenBias));
    c.b1 = _mm256_add_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(129)),
                            _mm256_set1_epi16(kBlueBias));
    c.b2 = _mm256_add_epi16(c.b1, _mm256_set1_epi16(1));
    return c;
}

// Pixel groups of four in the order that makes the in-lane unpacks and
// packs below come out in memory order: lane half 0 takes groups 0, 2, 4, 6.
inline __m256i GroupOrderAvx2(__m256i v)
{
    return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
}

// The 32 samples of 4:4:4 chroma in the lanes of the luma.
inline void FullChromaAvx2(const uint8_t* p, __m256i& lo, __m256i& hi)
{
    const __m256i v = GroupOrderAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    lo = _mm256_unpacklo_epi8(v, _mm256_setzero_si256());
    hi = _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
}

// The 16 samples of half-width chroma, each in the lanes of its two pixels.
inline void HalfChromaAvx2(const uint8_t* p, __m256i& lo, __m256i& hi)
{
    const __m256i v =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    // Lanes of lo hold pixels 0-3, 8-11 | 4-7, 12-15; of hi 16-19, 24-27 |
    // 20-23, 28-31 (see GroupOrderAvx2). -1 zeroes the high byte.
    const __m256i takeLo =
        _mm256_setr_epi8(0, -1, 0, -1, 1, -1, 1, -1, 4, -1, 4, -1, 5, -1, 5, -1, //
                         2, -1, 2, -1, 3, -1, 3, -1, 6, -1, 6, -1, 7, -1, 7, -1);
    const __m256i takeHi =
        _mm256_setr_epi8(8, -1, 8, -1, 9, -1, 9, -1, 12, -1, 12, -1, 13, -1, 13, -1, //
                         10, -1, 10, -1, 11, -1, 11, -1, 14, -1, 14, -1, 15, -1, 15, -1);
    lo = _mm256_shuffle_epi8(v, takeLo);
    hi = _mm256_shuffle_epi8(v, takeHi);
}

inline __m256i ChannelAvx2(__m256i luma, __m256i part)
{
    return _mm256_srai_epi16(_mm256_adds_epi16(luma, part), 7);
}

// The top bit flipped: -128..127 to 0..255.
inline __m256i UnsignAvx2(__m256i v)
{
    return _mm256_xor_si256(v, _mm256_set1_epi8(char(0x80)));
}

inline void Pixels32Avx2(const uint8_t* y, const ChromaAvx2& lo, const ChromaAvx2& hi,
                         uint32_t* out)
{
    const __m256i yv = GroupOrderAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y)));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k149 = _mm256_set1_epi16(149);
    const __m256i lumaBias = _mm256_set1_epi16(kLumaBias);
    const __m256i aLo =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(yv, zero), k149), lumaBias);
    const __m256i aHi =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(yv, zero), k149), lumaBias);
    const __m256i r =
        UnsignAvx2(_mm256_packs_epi16(ChannelAvx2(aLo, lo.r), ChannelAvx2(aHi, hi.r)));
    const __m256i g =
        UnsignAvx2(_mm256_packs_epi16(ChannelAvx2(aLo, lo.g), ChannelAvx2(aHi, hi.g)));
    const __m256i b =
        UnsignAvx2(_mm256_packs_epi16(ChannelAvx2(_mm256_adds_epi16(aLo, lo.b1), lo.b2),
                                      ChannelAvx2(_mm256_adds_epi16(aHi, hi.b1), hi.b2)));
    // Memory order B, G, R, A: the words 0xAARRGGBB.
    const __m256i alpha = _mm256_set1_epi8(char(0xFF));
    const __m256i bgLo = _mm256_unpacklo_epi8(b, g), bgHi = _mm256_unpackhi_epi8(b, g);
    const __m256i raLo = _mm256_unpacklo_epi8(r, alpha), raHi = _mm256_unpackhi_epi8(r, alpha);
    __m256i* dst = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(dst + 0, _mm256_unpacklo_epi16(bgLo, raLo));
    _mm256_storeu_si256(dst + 1, _mm256_unpackhi_epi16(bgLo, raLo));
    _mm256_storeu_si256(dst + 2, _mm256_unpacklo_epi16(bgHi, raHi));
    _mm256_storeu_si256(dst + 3, _mm256_unpackhi_epi16(bgHi, raHi));
}

// Rows rows that share one chroma row; returns the pixels done in each.
template <int Shift, int Rows>
int ConvertRowsAvx2(const uint8_t* const y[], const uint8_t* cb, const uint8_t* cr, int width,
                    uint32_t* const out[])
{
    int j = 0;
    for (; j + 32 <= width; j += 32)
    {
        __m256i uLo, uHi, vLo, vHi;
        if (Shift)
        {
            HalfChromaAvx2(cb + j / 2, uLo, uHi);
            HalfChromaAvx2(cr + j / 2, vLo, vHi);
        }
        else
        {
            FullChromaAvx2(cb + j, uLo, uHi);
            FullChromaAvx2(cr + j, vLo, vHi);
        }
        const ChromaAvx2 lo = ChromaPartsAvx2(uLo, vLo);
        const ChromaAvx2 hi = ChromaPartsAvx2(uHi, vHi);
        for (int k = 0; k < Rows; ++k)
            Pixels32Avx2(y[k] + j, lo, hi, out[k] + j);
    }
    return j;
}

XE_AVX2_REGION_END

std::atomic<bool> gUseAvx2{simd::ProcessorHasAvx2()};
#endif

template <int Shift, int Rows>
void ConvertRows(const uint8_t* const y[], const uint8_t* cb, const uint8_t* cr, int width,
                 uint32_t* const out[], bool avx2)
{
    int j = 0;
#if XE_SIMD_AVX2
    if (avx2)
        j = ConvertRowsAvx2<Shift, Rows>(y, cb, cr, width, out);
#else
    (void)avx2;
#endif
#if XE_SIMD_SSE2
    j = ConvertRowsSse2<Shift, Rows>(y, cb, cr, j, width, out);
#endif
    // The rest one by one; the chroma index stays that of the whole row.
    for (int k = 0; k < Rows; ++k)
        for (int i = j; i < width; ++i)
            ConvertPixel<Shift>(y[k], cb, cr, i, out[k]);
}

template <int Shift>
void ConvertFrame(const YCbCrPlane& yp, const YCbCrPlane& cbp, const YCbCrPlane& crp,
                  uint32_t* dest, bool avx2)
{
    // 4:2:2 has full-height chroma: the row is scaled, not halved.
    auto chromaRow = [&](int i) { return int(int64_t(i) * cbp.mHeight / yp.mHeight); };
    for (int i = 0; i < yp.mHeight;)
    {
        const int ci = chromaRow(i);
        const uint8_t* cb = cbp.mData + ptrdiff_t(ci) * cbp.mStride;
        const uint8_t* cr = crp.mData + ptrdiff_t(ci) * crp.mStride;
        const bool pair = i + 1 < yp.mHeight && chromaRow(i + 1) == ci;
        const int second = pair ? i + 1 : i;
        const uint8_t* y[2] = {yp.mData + ptrdiff_t(i) * yp.mStride,
                               yp.mData + ptrdiff_t(second) * yp.mStride};
        uint32_t* out[2] = {dest + ptrdiff_t(i) * yp.mWidth, dest + ptrdiff_t(second) * yp.mWidth};
        if (pair)
            ConvertRows<Shift, 2>(y, cb, cr, yp.mWidth, out, avx2);
        else
            ConvertRows<Shift, 1>(y, cb, cr, yp.mWidth, out, avx2);
        i += pair ? 2 : 1;
    }
}

} // namespace

void UseBaselineYCbCrVectors(bool baseline)
{
#if XE_SIMD_AVX2
    gUseAvx2.store(!baseline && simd::ProcessorHasAvx2(), std::memory_order_relaxed);
#else
    (void)baseline;
#endif
}

bool ConvertYCbCrToRGB(const YCbCrPlane planes[3], uint32_t* dest)
{
    const YCbCrPlane& yp = planes[0];
    const YCbCrPlane& cbp = planes[1];
    const YCbCrPlane& crp = planes[2];
    if (yp.mWidth <= 0 || yp.mHeight <= 0 || cbp.mWidth != crp.mWidth ||
        cbp.mHeight != crp.mHeight || cbp.mHeight <= 0 || cbp.mHeight > yp.mHeight)
        return false;
    bool avx2 = false;
#if XE_SIMD_AVX2
    avx2 = gUseAvx2.load(std::memory_order_relaxed);
#endif
    if (cbp.mWidth == yp.mWidth)
        ConvertFrame<0>(yp, cbp, crp, dest, avx2);
    else if (cbp.mWidth == (yp.mWidth + 1) / 2)
        ConvertFrame<1>(yp, cbp, crp, dest, avx2);
    else
        return false;
    return true;
}

} // namespace FrameworkX
