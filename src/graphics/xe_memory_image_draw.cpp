// Software drawing into memory images: fills, lines, coverage spans, plain,
// additive and colourised blits, bilinear rotated and sub-pixel blits, fast
// and filtered stretching, and matrix and triangle drawing through the
// software rasteriser. All pixel arithmetic is integer and works on the
// image's 32-bit ARGB pixels.
//
// The plain, colourised and additive blits are the game's hot paths: they
// walk the source's run-length alpha table (skipping transparent runs and
// copying opaque ones whole) and work on several pixels at a time with SSE2,
// or AVX2 when the processor has it, computing exactly the values of the
// scalar code.

#include "graphics/xe_add_pixel.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_simd.h"
#include "graphics/xe_smooth_line.h"
#include "graphics/xe_surface_blit_ops.h"

#include "graphics/swraster/xe_raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace FrameworkX
{

namespace
{

// ---------------------------------------------------------------------------
// Arithmetic

// min(n, 255) for n in 0..510: the additive steps add two channels.
struct SaturateTable
{
    uint8_t mValue[511];
    constexpr SaturateTable() : mValue()
    {
        for (int i = 0; i < 511; ++i)
            mValue[i] = static_cast<uint8_t>(i < 255 ? i : 255);
    }
};
constexpr SaturateTable kSaturate;

inline uint32_t Sat(uint32_t n)
{
    return kSaturate.mValue[n];
}

// ceil(2^32 / d), so that (n * r) >> 32 equals n / d for every n up to
// 255 * 255 (the error term n * (r * d - 2^32) stays below 2^32). Entry 0 is 0:
// a zero alpha then gives a zero weight, which leaves the pixel as it was,
// exactly what "draw nothing" would.
struct ReciprocalTable
{
    uint64_t mValue[256];
    constexpr ReciprocalTable() : mValue()
    {
        for (uint64_t d = 1; d < 256; ++d)
            mValue[d] = ((uint64_t(1) << 32) + d - 1) / d;
    }
};
constexpr ReciprocalTable kReciprocal;

// Output alpha of the over step for source alpha a onto destination alpha dA.
inline uint32_t OverAlpha(uint32_t a, uint32_t dA)
{
    return dA + ((255 - dA) * a) / 255;
}

// The source's weight in the over step: (a * 255) / outA.
inline uint32_t OverWeight(uint32_t a, uint32_t outA)
{
    return static_cast<uint32_t>((uint64_t(a * 255) * kReciprocal.mValue[outA]) >> 32);
}

inline uint32_t ChA(uint32_t p)
{
    return p >> 24;
}
inline uint32_t ChR(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
inline uint32_t ChG(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
inline uint32_t ChB(uint32_t p)
{
    return p & 0xFF;
}
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Colour components as the pixel arithmetic may use them: scripts can set
// any int, and a channel past 255 would spill into its neighbours.
struct Channels
{
    uint32_t r, g, b, a;
};

inline uint32_t Clamp255(int v)
{
    return v < 0 ? 0u : (v > 255 ? 255u : static_cast<uint32_t>(v));
}

Channels ChannelsOf(const Color& c)
{
    return {Clamp255(c.mRed), Clamp255(c.mGreen), Clamp255(c.mBlue), Clamp255(c.mAlpha)};
}

// The additive routines' factors for a colour: white adds each value whole.
AddFactors AddFactorsOf(const Color& color)
{
    if (color == Color::White)
        return {256, 256, 256};
    const Channels c = ChannelsOf(color);
    return {c.a * c.r / 255, c.a * c.g / 255, c.a * c.b / 255};
}

// The over step of one pixel with every channel as
// (s * w + d * (256 - w)) >> 8.
inline uint32_t OverPlain(uint32_t d, uint32_t a, uint32_t sr, uint32_t sg, uint32_t sb)
{
    const uint32_t outA = OverAlpha(a, ChA(d));
    const uint32_t w = OverWeight(a, outA);
    const uint32_t iw = 256 - w;
    return Pack(outA, (sr * w + ChR(d) * iw) >> 8, (sg * w + ChG(d) * iw) >> 8,
                (sb * w + ChB(d) * iw) >> 8);
}

// The over step of the white blits: blue keeps its two products apart.
inline uint32_t OverWhite(uint32_t d, uint32_t s)
{
    const uint32_t outA = OverAlpha(ChA(s), ChA(d));
    const uint32_t w = OverWeight(ChA(s), outA);
    const uint32_t iw = 256 - w;
    return Pack(outA, (w * ChR(s) + iw * ChR(d)) >> 8, (w * ChG(s) + iw * ChG(d)) >> 8,
                ((ChB(d) * iw) >> 8) + ((w * ChB(s)) >> 8));
}

// Truncation toward zero of a coordinate that fits an int.
inline int Trunc(double v)
{
    return static_cast<int>(v);
}

// Line end points beyond this are rejected: the drawing context clips lines
// to the image, and the integer walks must not overflow.
constexpr double kMaxCoordinate = 1e9;

bool UsableCoordinates(std::initializer_list<double> values)
{
    for (double v : values)
        if (!(std::fabs(v) <= kMaxCoordinate)) // also false for NaN
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Source images

// Reads a source's pixels through its palette when it is palettised, else
// through its 32-bit bits.
struct Source
{
    MemoryImage* mImage = nullptr;
    const uint32_t* mBits = nullptr;
    const uint32_t* mPalette = nullptr;
    const uint8_t* mIndices = nullptr;
    int mWidth = 0;
    int mHeight = 0;

    uint32_t At(int x, int y) const
    {
        const size_t i = size_t(y) * size_t(mWidth) + size_t(x);
        return mBits ? mBits[i] : mPalette[mIndices[i]];
    }

    // count pixels of row y from column x, expanded into scratch when the
    // source is palettised.
    const uint32_t* Row(int x, int y, int count, std::vector<uint32_t>& scratch) const
    {
        const size_t i = size_t(y) * size_t(mWidth) + size_t(x);
        if (mBits)
            return mBits + i;
        if (scratch.size() < size_t(count))
            scratch.resize(size_t(count));
        const uint8_t* idx = mIndices + i;
        for (int j = 0; j < count; ++j)
            scratch[j] = mPalette[idx[j]];
        return scratch.data();
    }
};

// Marks the image drawn; false when it is not a memory image or yields no
// pixels (a surface that cannot be locked).
bool OpenSource(Image* image, Source& out)
{
    if (!image)
        return false;
    image->mDrawn = true;
    MemoryImage* mem = dynamic_cast<MemoryImage*>(image);
    if (!mem)
        return false;
    out.mImage = mem;
    out.mWidth = mem->GetWidth();
    out.mHeight = mem->GetHeight();
    if (mem->mPalette && mem->mColorIndices)
    {
        out.mPalette = mem->mPalette;
        out.mIndices = mem->mColorIndices;
        return true;
    }
    out.mBits = mem->GetBits();
    return out.mBits != nullptr;
}

// A source rectangle that is empty or reaches outside its image draws nothing.
bool InsideSource(const Rect& src, const Source& source)
{
    return src.mX >= 0 && src.mY >= 0 && src.mWidth > 0 && src.mHeight > 0 &&
           int64_t(src.mX) + src.mWidth <= source.mWidth &&
           int64_t(src.mY) + src.mHeight <= source.mHeight;
}

// The part of r inside both the rectangle `within` and (0, 0, width,
// height), computed without int overflow; (0, 0, 0, 0) when empty.
Rect IntersectBounds(const Rect& r, const Rect& within, int width, int height)
{
    const int64_t x0 = std::max<int64_t>({r.mX, within.mX, 0});
    const int64_t y0 = std::max<int64_t>({r.mY, within.mY, 0});
    const int64_t x1 =
        std::min<int64_t>({int64_t(r.mX) + r.mWidth, int64_t(within.mX) + within.mWidth, width});
    const int64_t y1 =
        std::min<int64_t>({int64_t(r.mY) + r.mHeight, int64_t(within.mY) + within.mHeight, height});
    if (x1 <= x0 || y1 <= y0)
        return Rect(0, 0, 0, 0);
    return Rect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

Rect IntersectBounds(const Rect& r, int width, int height)
{
    return IntersectBounds(r, Rect(0, 0, width, height), width, height);
}

thread_local std::vector<uint32_t> tRowScratch;

// ---------------------------------------------------------------------------
// Row kernels of the plain and additive blits. d and s point at n pixels;
// rl at the source's run-length alpha bytes of the same pixels.
//
// Each kernel has a scalar form, which is the reference, and vector forms
// that give the same values to the last bit: SSE2 (always present on
// x86-64) and AVX2 (chosen at run time when the processor has it).

// Calls fn(start, length) for every run whose alpha is not 0.
template <typename Fn>
inline void ForEachVisibleRun(const uint32_t* s, const uint8_t* rl, int n, Fn fn)
{
    int i = 0;
    while (i < n)
    {
        const int run = std::min<int>(rl[i], n - i);
        if (ChA(s[i]) != 0)
            fn(i, run);
        i += run;
    }
}

// Calls fn(start, length) for spans that together hold every pixel except
// transparent runs of at least kSkipRun pixels. For kernels on which a
// transparent pixel leaves the destination as it was, sweeping through a
// short transparent run costs less than stopping for it.
constexpr int kSkipRun = 16;

template <typename Fn>
inline void ForEachDrawnSpan(const uint32_t* s, const uint8_t* rl, int n, Fn fn)
{
    // A row this short (a glyph's) holds no run long enough to skip, unless
    // it is transparent all through.
    if (n < kSkipRun)
    {
        if (ChA(s[0]) != 0 || rl[0] < n)
            fn(0, n);
        return;
    }
    int i = 0;
    int from = 0;
    while (i < n)
    {
        const int run = std::min<int>(rl[i], n - i);
        if (ChA(s[i]) == 0 && run >= kSkipRun)
        {
            if (i > from)
                fn(from, i - from);
            from = i + run;
        }
        i += run;
    }
    if (n > from)
        fn(from, n - from);
}

inline uint32_t BlendOntoOpaque(uint32_t d, uint32_t s)
{
    const uint32_t a = ChA(s);
    const uint32_t ia = 256 - a;
    return Pack(255, (ChR(d) * ia + a * ChR(s)) >> 8, (ChG(d) * ia + a * ChG(s)) >> 8,
                ((ChB(d) * ia) >> 8) + ((a * ChB(s)) >> 8));
}

// The colour of a colourised blit.
struct Tint
{
    Channels c;
    bool grey; // r = g = b: its own rounding
};

// The scalar form; the vector ones give the same values.
[[maybe_unused]] inline uint32_t TintPixel(uint32_t d, uint32_t s, const Tint& t)
{
    const uint32_t a = (t.c.a * ChA(s)) / 255;
    const uint32_t outA = OverAlpha(a, ChA(d));
    const uint32_t w = OverWeight(a, outA);
    const uint32_t iw = 256 - w;
    const uint32_t sr = ChR(s), sg = ChG(s), sb = ChB(s);
    const uint32_t dr = ChR(d), dg = ChG(d), db = ChB(d);
    if (t.grey)
    {
        const uint32_t k = t.c.r;
        return Pack(outA, (((k * sr) >> 8) * w + dr * iw) >> 8,
                    (((sg * w * k) >> 8) + dg * iw) >> 8,
                    ((((k * sb) >> 8) * w) >> 8) + ((db * iw) >> 8));
    }
    return Pack(outA, (sr * w * t.c.r + 256 * dr * iw) >> 16,
                (((w * sg * t.c.g) >> 8) + iw * dg) >> 8,
                ((w * sb * t.c.b) >> 16) + ((iw * db) >> 8));
}

#if XE_SIMD_SSE2
// Vector forms work on 16-bit lanes of the pixels as they lie. The kernels
// are written once over the wrappers of xe_simd.h and built for 128-bit
// registers and, below, for 256-bit ones; the arithmetic is the same.
#define XE_LANES_SSE2 1
#include "graphics/xe_memory_image_lanes.h"
#undef XE_LANES_SSE2
#endif

#if XE_SIMD_AVX2
XE_AVX2_REGION_BEGIN
#define XE_LANES_AVX2 1
#include "graphics/xe_memory_image_lanes.h"
#undef XE_LANES_AVX2
XE_AVX2_REGION_END

bool gUseAvx2 = simd::ProcessorHasAvx2();
#endif

// Pixels of alpha 1..254 onto an opaque destination.
void BlendRunOntoOpaque(uint32_t* d, const uint32_t* s, int n)
{
#if XE_SIMD_AVX2
    if (gUseAvx2 && n >= Avx2::kPixels)
        return Avx2::BlendOntoOpaque(d, s, n);
#endif
#if XE_SIMD_SSE2
    if (n >= Sse2::kPixels)
        return Sse2::BlendOntoOpaque(d, s, n);
#endif
    for (int i = 0; i < n; ++i)
        d[i] = BlendOntoOpaque(d[i], s[i]);
}

// Copies an opaque run. Sprite rows hold short runs, for which a call to
// memcpy costs more than the copy.
inline void CopyRun(uint32_t* d, const uint32_t* s, int n)
{
#if XE_SIMD_SSE2
    if (n < 4)
    {
        for (int i = 0; i < n; ++i)
            d[i] = s[i];
        return;
    }
    if (n <= 64)
    {
        // Four pixels a step; the last step overlaps the one before it.
        for (int i = 0; i < n - 4; i += 4)
            Sse2::Store(d + i, Sse2::Load(s + i));
        Sse2::Store(d + n - 4, Sse2::Load(s + n - 4));
        return;
    }
#endif
    std::memcpy(d, s, size_t(n) * sizeof(uint32_t));
}

// White blit onto a destination without alpha or transparency: opaque
// pixels are copied, transparent ones skipped, the others blended. AVX2
// takes whole blocks of 8 and the runs the rest. The runs are walked
// otherwise: a translucent run too short for a vector step of its own (a
// sprite's edge) is blended with the pixels after it in one step that keeps
// or copies those, and the walk goes on from where the step ended.
void RowWhiteOntoOpaque(uint32_t* d, const uint32_t* s, const uint8_t* rl, int n)
{
    int i = 0;
#if XE_SIMD_AVX2
    if (gUseAvx2)
        i = Avx2::WhiteOntoOpaque(d, s, n);
#endif
    while (i < n)
    {
        const int run = std::min<int>(rl[i], n - i);
        const uint32_t a = ChA(s[i]);
        if (a == 255)
            CopyRun(d + i, s + i, run);
        else if (a != 0)
        {
#if XE_SIMD_SSE2
            if (run < Sse2::kPixels && i + Sse2::kPixels <= n)
            {
                Sse2::Store(d + i, Sse2::WhiteOntoOpaqueStep(Sse2::Load(s + i), Sse2::Load(d + i)));
                i += Sse2::kPixels;
                continue;
            }
#endif
            BlendRunOntoOpaque(d + i, s + i, run);
        }
        i += run;
    }
}

// White blit onto a destination with alpha: the over step.
void RowWhiteOver(uint32_t* d, const uint32_t* s, const uint8_t* rl, int n)
{
    ForEachVisibleRun(s, rl, n,
                      [&](int start, int run)
                      {
                          for (int i = start; i < start + run; ++i)
                              d[i] = OverWhite(d[i], s[i]);
                      });
}

// Colourised blit: the over step with a = colour alpha x source alpha / 255.
// The vector forms do the whole span, a short one or a partial last step
// included.
void TintSpan(uint32_t* d, const uint32_t* s, int n, const Tint& t)
{
#if XE_SIMD_AVX2
    if (gUseAvx2)
        return Avx2::TintPixels(d, s, n, t);
#endif
#if XE_SIMD_SSE2
    Sse2::TintPixels(d, s, n, t);
#else
    for (int i = 0; i < n; ++i)
        d[i] = TintPixel(d[i], s[i], t);
#endif
}

void RowTint(uint32_t* d, const uint32_t* s, const uint8_t* rl, int n, const Tint& t)
{
    // A source alpha of 0 gives a = 0 and w = 0: the pixel stays.
    ForEachDrawnSpan(s, rl, n, [&](int start, int run) { TintSpan(d + start, s + start, run, t); });
}

// The vector forms do the whole span, a short one or a partial last step
// included.
void AddSpan(uint32_t* d, const uint32_t* s, int n, const AddFactors& k, bool white, bool useAlpha)
{
#if XE_SIMD_AVX2
    if (gUseAvx2 && n >= Avx2::kPixels)
        return Avx2::AddPixels(d, s, n, k, white, useAlpha);
#endif
#if XE_SIMD_SSE2
    Sse2::AddPixels(d, s, n, k, white, useAlpha);
#else
    (void)white;
    for (int i = 0; i < n; ++i)
        d[i] = AddPixel(d[i], s[i], k, useAlpha);
#endif
}

void RowAdd(uint32_t* d, const uint32_t* s, const uint8_t* rl, int n, const AddFactors& k,
            bool white, bool useAlpha)
{
    if (!useAlpha)
    {
        // Every pixel adds its colour, whatever its alpha.
        AddSpan(d, s, n, k, white, false);
        return;
    }
    // Scaled by a source alpha of 0, a pixel adds nothing. Only the leading
    // transparent runs (a sprite's margin) are stepped over: the add is cheap
    // enough that walking every run costs more than skipping the others saves.
    int i = 0;
    while (i < n && ChA(s[i]) == 0)
        i += rl[i];
    if (i < n)
        AddSpan(d + i, s + i, n - i, k, white, true);
}

// ---------------------------------------------------------------------------
// Bilinear sampling of the rotated blit

// Cuts the row's index range [first, last] to the pixels whose 2 x 2
// neighbourhood lies inside n source pixels along one axis, for a 16.16
// position p0 at index 0 advancing by dp. False when nothing is left.
bool CutToSource(int64_t p0, int64_t dp, int64_t n, bool firstAxis, int64_t& first, int64_t& last)
{
    if (dp == 0)
        return p0 >= 0 && p0 < (n - 1) * 65536;
    if (dp > 0)
    {
        if ((p0 >> 16) >= n - 1)
            return false;
        first = std::max(first, (65536 - p0) / dp);
        last = std::min(last, (n * 65536 - p0 - 0x17FFF) / dp);
        return true;
    }
    if (p0 < 0)
        return false;
    first = std::max(first, (n * 65536 - p0 - 0x27FFF) / dp);
    last = std::min(last, firstAxis ? (0x7FFF - p0) / dp : -(p0 / dp));
    return true;
}

// ---------------------------------------------------------------------------
// Filtered stretch

// For each destination index along one axis, the source pixels it reads and
// their weights, which sum to 65536.
struct AxisTaps
{
    std::vector<int> mFirst;
    std::vector<int> mCount;
    std::vector<int> mOffset; // into mWeights
    std::vector<uint32_t> mWeights;
};

// srcStart/srcLen: the source rectangle along the axis; destLen: the full
// destination length; clipOffset/clipLen: the drawn part of the destination.
// A destination no larger than the source averages the source pixels each
// sample covers; a larger one interpolates so that the first and last samples
// fall on the first and last source pixels. Samples are placed by the
// unclipped mapping, so a clipped stretch draws the same pixels as the
// matching part of an unclipped one.
void BuildAxisTaps(int srcStart, int srcLen, int destLen, int64_t clipOffset, int clipLen,
                   AxisTaps& taps)
{
    taps.mFirst.resize(size_t(clipLen));
    taps.mCount.resize(size_t(clipLen));
    taps.mOffset.resize(size_t(clipLen));
    taps.mWeights.clear();
    for (int j = 0; j < clipLen; ++j)
    {
        const int64_t dIndex = int64_t(clipOffset) + j;
        taps.mOffset[j] = int(taps.mWeights.size());
        if (destLen <= srcLen)
        {
            const double scale = double(srcLen) / double(destLen);
            const double lo = double(dIndex) * scale;
            const double hi = std::min(double(dIndex + 1) * scale, double(srcLen));
            int i0 = std::max(0, int(std::floor(lo)));
            int i1 = std::min(srcLen - 1, int(std::ceil(hi)) - 1);
            if (i1 < i0)
                i1 = i0 = std::min(std::max(i0, 0), srcLen - 1);
            const double span = hi - lo;
            const size_t base = taps.mWeights.size();
            size_t biggest = base;
            int64_t sum = 0;
            for (int i = i0; i <= i1; ++i)
            {
                const double cover = std::min(hi, double(i + 1)) - std::max(lo, double(i));
                const uint32_t w =
                    span > 0 ? uint32_t(std::max(0.0, cover / span * 65536.0 + 0.5)) : 0;
                taps.mWeights.push_back(w);
                if (w > taps.mWeights[biggest])
                    biggest = taps.mWeights.size() - 1;
                sum += w;
            }
            // Rounding leftovers go to the largest share, so a flat colour
            // stays exactly itself.
            taps.mWeights[biggest] = uint32_t(int64_t(taps.mWeights[biggest]) + 65536 - sum);
            taps.mFirst[j] = srcStart + i0;
            taps.mCount[j] = i1 - i0 + 1;
        }
        else
        {
            const double pos =
                destLen > 1 ? double(dIndex) * double(srcLen - 1) / double(destLen - 1) : 0.0;
            int i = std::min(std::max(0, int(std::floor(pos))), srcLen - 1);
            const uint32_t f =
                uint32_t(std::min(65536.0, std::max(0.0, (pos - i) * 65536.0 + 0.5)));
            taps.mFirst[j] = srcStart + i;
            if (i + 1 < srcLen && f > 0)
            {
                taps.mWeights.push_back(65536 - f);
                taps.mWeights.push_back(f);
                taps.mCount[j] = 2;
            }
            else
            {
                taps.mWeights.push_back(65536);
                taps.mCount[j] = 1;
            }
        }
    }
}

} // namespace

namespace simd
{
void UseBaselineMemoryImageVectors(bool baseline)
{
#if XE_SIMD_AVX2
    gUseAvx2 = !baseline && simd::ProcessorHasAvx2();
#else
    (void)baseline;
#endif
}
} // namespace simd

// ---------------------------------------------------------------------------
// Fills

void MemoryImage::FillRect(const Rect& rect, const Color& color, int)
{
    const Rect r = IntersectBounds(rect, mWidth, mHeight);
    const Channels c = ChannelsOf(color);
    // A zero alpha draws nothing (and would divide by zero on a transparent pixel).
    if (r.mWidth <= 0 || c.a == 0)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    // Onto an opaque pixel the over step keeps alpha 255 and its weight is
    // the same for every pixel: a screen-wide translucent fill (a dialog's
    // backdrop) runs without a division per pixel.
    const uint32_t w = OverWeight(c.a, 255);
    const uint32_t iw = 256 - w;
    const uint32_t wr = c.r * w, wg = c.g * w, wb = c.b * w;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
    {
        uint32_t* d = bits + size_t(y) * size_t(mWidth) + size_t(r.mX);
        if (c.a == 255)
            std::fill_n(d, r.mWidth, Pack(255, c.r, c.g, c.b));
        else
            for (int i = 0; i < r.mWidth; ++i)
            {
                const uint32_t p = d[i];
                d[i] = ChA(p) == 255 ? Pack(255, (wr + ChR(p) * iw) >> 8, (wg + ChG(p) * iw) >> 8,
                                            (wb + ChB(p) * iw) >> 8)
                                     : OverPlain(p, c.a, c.r, c.g, c.b);
            }
    }
    MarkBitsChanged();
}

void MemoryImage::ClearRect(const Rect& rect)
{
    const Rect r = IntersectBounds(rect, mWidth, mHeight);
    if (r.mWidth <= 0)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        std::fill_n(bits + size_t(y) * size_t(mWidth) + size_t(r.mX), r.mWidth, 0u);
    MarkBitsChanged();
}

void MemoryImage::FillSpansCoverage(const ScanSpan* spans, int count, const Color& color, int,
                                    const uint8_t* coverage, int coverX, int coverY, int coverPitch,
                                    int coverHeight)
{
    if (!spans || !coverage || count <= 0 || coverPitch <= 0)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    const Channels c = ChannelsOf(color);
    for (int k = 0; k < count; ++k)
    {
        const ScanSpan& span = spans[k];
        const int64_t row = int64_t(span.y) - coverY;
        if (span.y < 0 || span.y >= mHeight || row < 0 || row >= coverHeight)
            continue;
        // Only pixels inside both the image and the coverage rows are read.
        const int64_t x0 = std::max<int64_t>({span.x, 0, int64_t(coverX)});
        const int64_t x1 =
            std::min<int64_t>({int64_t(span.x) + span.width, mWidth, int64_t(coverX) + coverPitch});
        uint32_t* d = bits + size_t(span.y) * size_t(mWidth);
        const uint8_t* cover = coverage + size_t(row) * size_t(coverPitch);
        for (int64_t x = x0; x < x1; ++x)
        {
            const uint32_t a = (c.a * (uint32_t(cover[x - coverX]) + 1)) >> 8;
            d[x] = OverPlain(d[x], a, c.r, c.g, c.b);
        }
    }
    MarkBitsChanged();
}

// ---------------------------------------------------------------------------
// Lines

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode)
{
    if (!UsableCoordinates({x1, y1, x2, y2}))
        return;
    // Straight lines are fills, blended normally whatever the mode.
    if (y1 == y2)
    {
        const int left = Trunc(std::min(x1, x2));
        FillRect(Rect(left, Trunc(y1), Trunc(std::max(x1, x2)) - left + 1, 1), color, mode);
        return;
    }
    if (x1 == x2)
    {
        const int top = Trunc(std::min(y1, y2));
        FillRect(Rect(Trunc(x1), top, 1, Trunc(std::max(y1, y2)) - top + 1), color, mode);
        return;
    }
    uint32_t* bits = GetBits();
    if (!bits)
        return;

    const Channels c = ChannelsOf(color);
    const bool additive = mode == DRAWMODE_ADDITIVE;
    // Opaque normal lines round each channel down a step (255 becomes 254).
    const uint32_t solid =
        Pack(255, (c.r * 255 + 127) >> 8, (c.g * 255 + 127) >> 8, (c.b * 255 + 127) >> 8);
    const uint32_t pr = ((((c.a * c.r + 128) >> 8) * 255 + 127) >> 8);
    const uint32_t pg = ((((c.a * c.g + 128) >> 8) * 255 + 127) >> 8);
    const uint32_t pb = ((((c.a * c.b + 128) >> 8) * 255 + 127) >> 8);
    const uint32_t ia = 256 - c.a;
    const uint32_t addR = c.a * c.r / 255, addG = c.a * c.g / 255, addB = c.a * c.b / 255;
    auto plot = [&](int px, int py)
    {
        if (px < 0 || py < 0 || px >= mWidth || py >= mHeight)
            return;
        uint32_t& d = bits[size_t(py) * size_t(mWidth) + size_t(px)];
        if (additive)
            d = Pack(255, Sat(ChR(d) + addR), Sat(ChG(d) + addG), Sat(ChB(d) + addB));
        else if (c.a == 255)
            d = solid;
        else
            d = Pack(255, ((ChR(d) * ia + 127) >> 8) + pr, ((ChG(d) * ia + 127) >> 8) + pg,
                     ((ChB(d) * ia + 127) >> 8) + pb);
    };

    // Walk the major axis from the end with the smaller major coordinate.
    const bool yMajor = std::fabs(x2 - x1) <= std::fabs(y2 - y1);
    if (yMajor ? y2 < y1 : x2 < x1)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double startMajor = yMajor ? y1 : x1;
    const double endMajor = yMajor ? y2 : x2;
    const double startMinor = yMajor ? x1 : y1;
    const double endMinor = yMajor ? x2 : y2;
    const double minorLow = std::min(startMinor, endMinor);
    const double minorHigh = std::max(startMinor, endMinor);
    const int minorStep = endMinor >= startMinor ? 1 : -1;
    const double along = std::fabs(endMajor - startMajor);
    const double across = std::fabs(endMinor - startMinor);
    const int64_t stay = int64_t(2 * across);
    const int64_t step = int64_t(2 * (across - along));
    const double frac = startMinor - Trunc(startMinor);
    int64_t e = int64_t(frac * double(stay) + double(int64_t(2 * across - along)));

    int major = Trunc(startMajor);
    int minor = Trunc(startMinor);
    yMajor ? plot(minor, major) : plot(major, minor);
    for (++major; major <= endMajor; ++major)
    {
        if (e < 1)
            e += stay;
        else
        {
            minor += minorStep;
            if (minor < minorLow || minor > minorHigh)
                break;
            e += step;
        }
        yMajor ? plot(minor, major) : plot(major, minor);
    }
    MarkBitsChanged();
}

void MemoryImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                                 int mode)
{
    if (!UsableCoordinates({x1, y1, x2, y2}))
        return;
    if (y1 == y2 || x1 == x2)
    {
        DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    if (mode != DRAWMODE_NORMAL)
    {
        MarkBitsChanged();
        return;
    }

    const Channels c = ChannelsOf(color);
    WalkSmoothLine(x1, y1, x2, y2, mWidth, mHeight,
                   [&](int px, int py, uint32_t cover)
                   {
                       uint32_t& d = bits[size_t(py) * size_t(mWidth) + size_t(px)];
                       d = OverPlain(d, (cover * c.a) / 255, c.r, c.g, c.b);
                   });
    MarkBitsChanged();
}

// ---------------------------------------------------------------------------
// Plain and additive blits

void MemoryImage::Blit(Image* image, int x, int y, const Rect& src, const Color& color, int mode)
{
    Source source;
    if (!OpenSource(image, source) || !InsideSource(src, source))
        return;
    if (mode != DRAWMODE_NORMAL && mode != DRAWMODE_ADDITIVE)
        return;
    // The caller clips; the image bounds are kept whatever it passes.
    const Rect dest = IntersectBounds(Rect(x, y, src.mWidth, src.mHeight), mWidth, mHeight);
    if (dest.mWidth <= 0)
        return;
    const int sx = src.mX + (dest.mX - x);
    const int sy = src.mY + (dest.mY - y);
    const int w = dest.mWidth;

    const uint8_t* runs = source.mImage->GetRLAlpha();
    if (!runs)
        return;
    const bool sourceHasAlpha = source.mImage->mHasAlpha;
    uint32_t* bits = GetBits();
    if (!bits)
        return;

    const bool white = color == Color::White;
    const Channels c = ChannelsOf(color);
    const Tint tint{c, c.r == c.g && c.g == c.b};
    const AddFactors add = AddFactorsOf(color);
    const bool ontoOpaque = !mHasAlpha && !mHasTrans;

    for (int row = 0; row < dest.mHeight; ++row)
    {
        uint32_t* d = bits + size_t(dest.mY + row) * size_t(mWidth) + size_t(dest.mX);
        const uint32_t* s = source.Row(sx, sy + row, w, tRowScratch);
        const uint8_t* rl = runs + size_t(sy + row) * size_t(source.mWidth) + size_t(sx);
        if (mode == DRAWMODE_ADDITIVE)
            RowAdd(d, s, rl, w, add, white, sourceHasAlpha);
        else if (!white)
            RowTint(d, s, rl, w, tint);
        else if (ontoOpaque)
            RowWhiteOntoOpaque(d, s, rl, w);
        else
            RowWhiteOver(d, s, rl, w);
    }
    MarkBitsChanged();
}

// ---------------------------------------------------------------------------
// Rotated and sub-pixel blits

void MemoryImage::BlitF(Image* image, float x, float y, const Rect& src, const Rect& clip,
                        const Color& color, int mode)
{
    BlitRotated(image, x, y, src, clip, color, mode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                              const Color& color, int mode, double angle, float centerX,
                              float centerY)
{
    Source source;
    if (!OpenSource(image, source) || !InsideSource(src, source))
        return;
    if (mode != DRAWMODE_NORMAL && mode != DRAWMODE_ADDITIVE)
        return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle) ||
        !std::isfinite(centerX) || !std::isfinite(centerY))
        return;

    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    const double px = x, py = y, cx = centerX, cy = centerY;

    // Bounding box of the turned source rectangle, within the clip.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int corner = 0; corner < 4; ++corner)
    {
        const double u = (corner & 1) ? src.mWidth : 0;
        const double v = (corner & 2) ? src.mHeight : 0;
        const double X = px + cx + (u - cx) * cosA + (v - cy) * sinA;
        const double Y = py + cy + (v - cy) * cosA - (u - cx) * sinA;
        if (corner == 0 || X < minX)
            minX = X;
        if (corner == 0 || X > maxX)
            maxX = X;
        if (corner == 0 || Y < minY)
            minY = Y;
        if (corner == 0 || Y > maxY)
            maxY = Y;
    }
    const Rect area = IntersectBounds(clip, mWidth, mHeight);
    const DRect box = DRect(minX, minY, maxX - minX, maxY - minY)
                          .Intersection(DRect(area.mX, area.mY, area.mWidth, area.mHeight));
    if (!(box.mWidth > 0 && box.mHeight > 0))
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;

    const bool colored = color != Color::White;
    const bool additive = mode == DRAWMODE_ADDITIVE;
    const Channels c = ChannelsOf(color);
    // The additive tint scales the sum by colour alpha x channel instead of
    // weighting the samples by the colour alpha.
    const uint32_t addR = c.a * c.r / 255, addG = c.a * c.g / 255, addB = c.a * c.b / 255;
    const uint32_t weightAlpha = colored && !additive ? c.a : 256;

    const int x0 = Trunc(box.mX);
    const int y0 = Trunc(box.mY);
    const int64_t lastIndex = int64_t(box.mWidth - 1);
    const int64_t rows = int64_t(box.mHeight - 1) + 1;
    const int64_t du = ToFixed16(cosA);
    const int64_t dv = ToFixed16(sinA);

    // One destination pixel from the weights' total A and the channel sums.
    auto write = [&](uint32_t& out, uint32_t A, uint32_t sr, uint32_t sg, uint32_t sb)
    {
        if (A == 0)
            return;
        if (additive)
        {
            if (colored)
            {
                sr = (sr * addR) >> 16;
                sg = (sg * addG) >> 16;
                sb = (sb * addB) >> 16;
            }
            else
            {
                sr >>= 8;
                sg >>= 8;
                sb >>= 8;
            }
            out = (out & 0xFF000000u) | Sat(ChR(out) + sr) << 16 | Sat(ChG(out) + sg) << 8 |
                  Sat(ChB(out) + sb);
            return;
        }
        sr >>= 8;
        sg >>= 8;
        sb >>= 8;
        if (colored)
        {
            sr = (sr * (c.r + 1)) >> 8;
            sg = (sg * (c.g + 1)) >> 8;
            sb = (sb * (c.b + 1)) >> 8;
        }
        if (A >= 251)
        {
            out = Pack(255, sr, sg, sb);
            return;
        }
        const uint32_t dA = ChA(out);
        const uint32_t k = ((256 - dA) * (256 - A)) >> 8;
        const uint32_t keep = 256 - A;
        const uint32_t div = 256 - k;
        // Onto an opaque pixel k is 0: a shift in place of the division.
        auto mix = [&](uint32_t dc, uint32_t sc)
        {
            const uint32_t n = (((dc * dA) >> 8) * keep) + 256 * sc;
            return std::min<uint32_t>(255, k == 0 ? n >> 8 : n / div);
        };
        out = Pack(255 - k, mix(ChR(out), sr), mix(ChG(out), sg), mix(ChB(out), sb));
    };
    // A step of exactly one source pixel a destination pixel (angle 0, a
    // position with a fraction): the row's weights are the same for all its
    // pixels, and the surface blits' vector rows form the same sums.
    const bool subpixel = du == 0x10000 && dv == 0 && surface_blit::UseSubpixelRows();
    thread_local std::vector<uint32_t> tTop, tBottom, tSums;

    for (int64_t j = 0; j < rows; ++j)
    {
        const int64_t Y = y0 + j;
        const double dX = double(x0) - px - cx;
        const double dY = double(Y) - py - cy;
        const int64_t u0 = ToFixed16(cx + dX * cosA - dY * sinA);
        const int64_t v0 = ToFixed16(cy + dX * sinA + dY * cosA);
        int64_t first = 0, last = lastIndex;
        if (!CutToSource(u0, du, src.mWidth, true, first, last) ||
            !CutToSource(v0, dv, src.mHeight, false, first, last) || first > last)
            continue;

        uint32_t* d = bits + size_t(Y) * size_t(mWidth) + size_t(x0);
        int64_t u = u0 + first * du;
        int64_t v = v0 + first * dv;
        if (subpixel)
        {
            surface_blit::SubpixelRow r;
            r.mCount = int(last - first + 1);
            const int sxi = src.mX + int(u >> 16);
            const int syi = src.mY + int(v >> 16);
            r.mTop = source.Row(sxi, syi, r.mCount + 1, tTop);
            r.mBottom = source.Row(sxi, syi + 1, r.mCount + 1, tBottom);
            const uint32_t fx = (uint32_t(u) & 0xFFFE) + 1;
            const uint32_t fy = (uint32_t(v) & 0xFFFE) + 1;
            r.mWeights[0] = ((65536 - fx) * (65536 - fy)) >> 16;
            r.mWeights[1] = (fx * (65536 - fy)) >> 16;
            r.mWeights[2] = ((65536 - fx) * fy) >> 16;
            r.mWeights[3] = (fx * fy) >> 16;
            r.mWeightAlpha = weightAlpha;
            const size_t n = size_t(r.mCount);
            tSums.resize(3 * n);
            uint32_t* rb = tSums.data();
            uint32_t* g = rb + n;
            uint32_t* f = g + n;
            surface_blit::SubpixelSums(r, rb, g, f);
            d += first;
            for (size_t i = 0; i < n; ++i)
                write(d[i], 256 - f[i], rb[i] >> 16, g[i] >> 8, rb[i] & 0xFFFF);
            continue;
        }
        for (int64_t i = first; i <= last; ++i, u += du, v += dv)
        {
            const int sxi = src.mX + int(u >> 16);
            const int syi = src.mY + int(v >> 16);
            const uint32_t fx = (uint32_t(u) & 0xFFFE) + 1;
            const uint32_t fy = (uint32_t(v) & 0xFFFE) + 1;
            const uint32_t p[4] = {source.At(sxi, syi), source.At(sxi + 1, syi),
                                   source.At(sxi, syi + 1), source.At(sxi + 1, syi + 1)};
            const uint32_t wt[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                                    ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
            uint32_t A = 0, sr = 0, sg = 0, sb = 0;
            for (int q = 0; q < 4; ++q)
            {
                uint32_t W = (wt[q] * ChA(p[q])) >> 16;
                if (weightAlpha != 256)
                    W = (W * weightAlpha) >> 8;
                A += W;
                sr += ChR(p[q]) * W;
                sg += ChG(p[q]) * W;
                sb += ChB(p[q]) * W;
            }
            write(d[i], A, sr, sg, sb);
        }
    }
    MarkBitsChanged();
}

// ---------------------------------------------------------------------------
// Stretched blits

void MemoryImage::BlitStretched(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                                const Color& color, int mode, bool fastStretch)
{
    Source source;
    if (!OpenSource(image, source) || !InsideSource(src, source))
        return;
    if (dest.mWidth <= 0 || dest.mHeight <= 0)
        return;
    const Rect clipped = IntersectBounds(dest, clip, mWidth, mHeight);
    if (clipped.mWidth <= 0 || clipped.mHeight <= 0)
        return;
    // The source part that maps onto the clipped destination.
    const double scaleX = double(src.mWidth) / dest.mWidth;
    const double scaleY = double(src.mHeight) / dest.mHeight;
    const double sx = src.mX + (clipped.mX - int64_t(dest.mX)) * scaleX;
    const double sy = src.mY + (clipped.mY - int64_t(dest.mY)) * scaleY;
    const double sw = src.mWidth + (clipped.mWidth - int64_t(dest.mWidth)) * scaleX;
    const double sh = src.mHeight + (clipped.mHeight - int64_t(dest.mHeight)) * scaleY;
    if (!(sw > 0) || !(sh > 0))
        return;

    if (fastStretch)
    {
        if (color != Color::White)
            return;
        uint32_t* bits = GetBits();
        if (!bits)
            return;
        // Nearest source column and row of each destination pixel, kept
        // inside the source rectangle against rounding.
        std::vector<int> cols(size_t(clipped.mWidth));
        for (int j = 0; j < clipped.mWidth; ++j)
            cols[j] = std::min(std::max(Trunc(sx + j * sw / clipped.mWidth), src.mX),
                               src.mX + src.mWidth - 1);
        for (int i = 0; i < clipped.mHeight; ++i)
        {
            const int row = std::min(std::max(Trunc(sy + i * sh / clipped.mHeight), src.mY),
                                     src.mY + src.mHeight - 1);
            uint32_t* d = bits + size_t(clipped.mY + i) * size_t(mWidth) + size_t(clipped.mX);
            for (int j = 0; j < clipped.mWidth; ++j)
                d[j] = OverWhite(d[j], source.At(cols[j], row));
        }
        MarkBitsChanged();
        return;
    }

    // Two passes, horizontal then vertical. White in the normal mode is laid
    // straight over the pixels; any other colour or the additive mode takes
    // the resampled part through Blit, as the surfaces' smooth stretch does.
    if (mode != DRAWMODE_NORMAL && mode != DRAWMODE_ADDITIVE)
        return;
    const bool plain = mode == DRAWMODE_NORMAL && color == Color::White;
    AxisTaps across, down;
    BuildAxisTaps(src.mX, src.mWidth, dest.mWidth, int64_t(clipped.mX) - dest.mX, clipped.mWidth,
                  across);
    BuildAxisTaps(src.mY, src.mHeight, dest.mHeight, int64_t(clipped.mY) - dest.mY, clipped.mHeight,
                  down);
    const int rowFirst = down.mFirst.front();
    const int rowEnd = down.mFirst.back() + down.mCount.back();
    const size_t cw = size_t(clipped.mWidth);

    // Each channel times the summed weights (65536): its upper 16 bits are
    // the 8-bit value.
    std::vector<uint32_t> pass(size_t(rowEnd - rowFirst) * cw * 4);
    for (int r = rowFirst; r < rowEnd; ++r)
    {
        uint32_t* acc = pass.data() + size_t(r - rowFirst) * cw * 4;
        for (size_t j = 0; j < cw; ++j)
        {
            uint32_t a = 0, red = 0, g = 0, b = 0;
            const uint32_t* w = across.mWeights.data() + across.mOffset[j];
            for (int t = 0; t < across.mCount[j]; ++t)
            {
                const uint32_t p = source.At(across.mFirst[j] + t, r);
                a += ChA(p) * w[t];
                red += ChR(p) * w[t];
                g += ChG(p) * w[t];
                b += ChB(p) * w[t];
            }
            acc[j * 4 + 0] = a;
            acc[j * 4 + 1] = red;
            acc[j * 4 + 2] = g;
            acc[j * 4 + 3] = b;
        }
    }

    std::unique_ptr<MemoryImage> part;
    uint32_t* bits = nullptr;
    if (plain)
        bits = GetBits();
    else
    {
        part = std::make_unique<MemoryImage>(mApp);
        part->Allocate(clipped.mWidth, clipped.mHeight);
        bits = part->GetBits();
    }
    if (!bits)
        return;
    for (int i = 0; i < clipped.mHeight; ++i)
    {
        uint32_t* d = plain ? bits + size_t(clipped.mY + i) * size_t(mWidth) + size_t(clipped.mX)
                            : bits + size_t(i) * cw;
        const uint32_t* w = down.mWeights.data() + down.mOffset[i];
        const size_t base = size_t(down.mFirst[i] - rowFirst);
        for (size_t j = 0; j < cw; ++j)
        {
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int t = 0; t < down.mCount[i]; ++t)
            {
                const uint32_t* acc = pass.data() + ((base + t) * cw + j) * 4;
                for (int q = 0; q < 4; ++q)
                    sum[q] += uint64_t(acc[q] >> 8) * w[t];
            }
            uint32_t v[4];
            for (int q = 0; q < 4; ++q)
                v[q] = uint32_t(std::min<uint64_t>(255, (sum[q] + (1u << 23)) >> 24));
            const uint32_t a = v[0];
            if (!plain)
            {
                d[j] = Pack(a, v[1], v[2], v[3]);
                continue;
            }
            if (a == 0)
                continue;
            const uint32_t dA = ChA(d[j]);
            const uint32_t ia = 256 - a;
            d[j] = Pack(dA + ((255 - dA) * a) / 255, ((ChR(d[j]) * ia) >> 8) + ((a * v[1]) >> 8),
                        ((ChG(d[j]) * ia) >> 8) + ((a * v[2]) >> 8),
                        ((ChB(d[j]) * ia) >> 8) + ((a * v[3]) >> 8));
        }
    }
    if (part)
    {
        part->MarkBitsChanged();
        MemoryImage::Blit(part.get(), clipped.mX, clipped.mY,
                          Rect(0, 0, clipped.mWidth, clipped.mHeight), color, mode);
        return;
    }
    MarkBitsChanged();
}

// ---------------------------------------------------------------------------
// Matrix and triangle drawing through the software rasteriser

namespace
{

// 0x888 only when the destination's alpha flags are forced and both clear.
int RasterFormat(const MemoryImage& image)
{
    return image.mForcedAlphaFlags && !image.mHasTrans && !image.mHasAlpha ? 0x888 : 0x8888;
}

// A nearest additive draw covering this many times its texture's texel
// count adds what each texel adds, worked out once per texel, rather than
// scaling every texel it reads.
constexpr double kScaledAddArea = 4.0;
thread_local std::vector<uint32_t> tScaledAdd;

// The values a white additive draw of nearest texels adds exactly as the
// draw of `texels` with the colour (and, with useAlpha, their alpha) does:
// AddPixel onto black. Null when there is nothing to read.
const uint32_t* ScaledAddValues(const uint32_t* texels, size_t count, const Color& color,
                                bool useAlpha)
{
    if (!texels || count == 0 || count > (size_t(1) << 26))
        return nullptr;
    // The rasteriser's factors, from the colour clamped as it clamps it.
    const AddFactors k = AddFactorsOf(color);
    tScaledAdd.assign(count, 0u);
    for (size_t done = 0; done < count;)
    {
        const int n = int(std::min<size_t>(count - done, size_t(1) << 20));
        AddSpan(tScaledAdd.data() + done, texels + done, n, k, color == Color::White, useAlpha);
        done += size_t(n);
    }
    return tScaledAdd.data();
}

// Textures up to this many texels get windows.
constexpr double kWindowTexels = 1 << 16;
thread_local std::vector<int32_t> tWindowColumns;

// Floor of a value known to lie well inside the int range.
int32_t FloorToInt(double v)
{
    const int32_t t = int32_t(v);
    return t - (double(t) > v);
}

// The window of a pre-scaled additive draw of a whole width x height
// texture through `matrix`, the texture's centre landing at (cx, cy):
// every texel that adds anything lies within a disc about the texture's
// centre (found from each texel row's first and last such texel, the
// farther corner of either), and the matrix stretches no distance more
// than its larger singular value, so pixels outside the disc's image
// grown by a margin for the rasteriser's rounding add 0. False where no
// texel adds anything; window->columns null where no window cuts the quad.
bool AddWindowOf(const uint32_t* scaled, int width, int height, const Matrix3x3& matrix, double cx,
                 double cy, const TriangleVertex (&strip)[4], const Rect& area, AddWindow* window)
{
    window->columns = nullptr;
    // Squared distances in half texels, so exact.
    auto reach = [&](int i, int j)
    {
        const int64_t ax = std::max(std::abs(2 * i - width), std::abs(2 * i + 2 - width));
        const int64_t ay = std::max(std::abs(2 * j - height), std::abs(2 * j + 2 - height));
        return ax * ax + ay * ay;
    };
    // Whether any of the four values from p adds something.
    auto adds4 = [](const uint32_t* p)
    {
        uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 2, 8);
        return ((a | b) & 0x00FFFFFF00FFFFFFull) != 0;
    };
    int64_t farthest = -1;
    for (int j = 0; j < height; ++j)
    {
        const uint32_t* row = scaled + size_t(j) * size_t(width);
        int first = 0;
        while (first + 4 <= width && !adds4(row + first))
            first += 4;
        while (first < width && (row[first] & 0xFFFFFFu) == 0)
            ++first;
        if (first == width)
            continue;
        // The steps stop at the four holding `first` at the latest.
        int last = width - 1;
        while (last >= 3 && !adds4(row + last - 3))
            last -= 4;
        while ((row[last] & 0xFFFFFFu) == 0)
            --last;
        farthest = std::max(farthest, std::max(reach(first, j), reach(last, j)));
    }
    if (farthest < 0)
        return false;
    // The singular values of the matrix's linear part.
    const double a = matrix.m[0][0], b = matrix.m[0][1], c = matrix.m[1][0], d = matrix.m[1][1];
    const double q = std::hypot((a + d) / 2, (c - b) / 2);
    const double r = std::hypot((a - d) / 2, (c + b) / 2);
    const double stretch = q + r, squeeze = std::fabs(q - r);
    // A squeezed quad's triangles take their steps from a few rounded
    // pixels: no margin is sure there.
    if (!(squeeze >= 0.25) || !(stretch < 1024.0) || !(std::fabs(cx) < 1e6) ||
        !(std::fabs(cy) < 1e6))
        return true;
    const double radius = (std::sqrt(double(farthest)) / 2 + 1.0 / 16) * stretch + 1.0;
    const double radius2 = radius * radius;
    bool cuts = false;
    for (const TriangleVertex& v : strip)
        cuts = cuts || (v.x - cx) * (v.x - cx) + (v.y - cy) * (v.y - cy) > radius2;
    if (!cuts)
        return true;
    const double x0 = area.mX, x1 = double(area.mX) + area.mWidth;
    const int top = std::max(area.mY, FloorToInt(cy - radius));
    const int bottom = int(
        std::min<int64_t>(int64_t(area.mY) + area.mHeight, int64_t(FloorToInt(cy + radius)) + 1));
    if (top >= bottom)
        return false;
    tWindowColumns.resize(size_t(bottom - top) * 2);
    int32_t* columns = tWindowColumns.data();
    for (int y = top; y < bottom; ++y, columns += 2)
    {
        const double h2 = radius2 - (y - cy) * (y - cy);
        if (!(h2 >= 0))
        {
            columns[0] = columns[1] = area.mX;
            continue;
        }
        const double h = std::sqrt(h2);
        columns[0] = FloorToInt(std::clamp(cx - h, x0, x1));
        columns[1] = FloorToInt(std::clamp(cx + h, x0 - 1, x1 - 1)) + 1;
    }
    window->top = top;
    window->bottom = bottom;
    window->columns = tWindowColumns.data();
    return true;
}

} // namespace

void MemoryImage::RasterizeMatrix(const Rect& area, void* bits, int pitch, int format,
                                  MemoryImage* texture, float x, float y, const Matrix3x3& matrix,
                                  const Color& color, const Rect& src, bool linearBlend,
                                  const AdditiveSource* additive)
{
    // Factors of 1 or less add 0 to every channel (a faded particle's): the
    // pixels, their alpha included, stay as they are.
    if (additive && color != Color::White)
    {
        const AddFactors k = AddFactorsOf(color);
        if (k.r <= 1 && k.g <= 1 && k.b <= 1)
            return;
    }
    const float hw = src.mWidth / 2.0f;
    const float hh = src.mHeight / 2.0f;
    const float tw = float(texture->GetWidth());
    const float th = float(texture->GetHeight());
    const float u0 = src.mX / tw, u1 = (src.mX + src.mWidth) / tw;
    const float v0 = src.mY / th, v1 = (src.mY + src.mHeight) / th;
    const float corners[4][4] = {
        {-hw, -hh, u0, v0}, {hw, -hh, u1, v0}, {-hw, hh, u0, v1}, {hw, hh, u1, v1}};
    TriangleVertex strip[4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3 p = matrix.TransformVector3({corners[i][0], corners[i][1], 1.0f});
        strip[i].x = p.x + x - 0.5f;
        strip[i].y = p.y + y - 0.5f;
        strip[i].u = corners[i][2];
        strip[i].v = corners[i][3];
        strip[i].color = 0;
    }
    // A large nearest additive draw into 32-bit pixels that scales its
    // texels adds them pre-scaled instead.
    if (additive && (format == 0x8888 || format == 0x888) && (additive->values || !linearBlend))
    {
        texture->UpdateAlphaFlags();
        const bool useAlpha = !additive->values && texture->mHasAlpha;
        const double texels = double(texture->GetWidth()) * double(texture->GetHeight());
        const double drawn = std::fabs(double(matrix.m[0][0]) * matrix.m[1][1] -
                                       double(matrix.m[0][1]) * matrix.m[1][0]) *
                             double(src.mWidth) * double(src.mHeight);
        if ((color != Color::White || useAlpha) && drawn >= kScaledAddArea * texels)
        {
            const uint32_t* texelValues = additive->values ? additive->values : texture->GetBits();
            if (const uint32_t* scaled =
                    ScaledAddValues(texelValues, size_t(texels), color, useAlpha))
            {
                AdditiveSource add{scaled};
                AddWindow window{};
                if (src == Rect(0, 0, texture->GetWidth(), texture->GetHeight()) &&
                    texels <= kWindowTexels)
                {
                    const Vector3 centre = matrix.TransformVector3({0.0f, 0.0f, 1.0f});
                    if (!AddWindowOf(scaled, src.mWidth, src.mHeight, matrix,
                                     double(centre.x) + x - 0.5, double(centre.y) + y - 0.5, strip,
                                     area, &window))
                        return;
                    if (window.columns)
                        add.window = &window;
                }
                RasterizeTriangleStrip(area, Color::White, strip, 4, texture, bits, pitch, format,
                                       false, false, &add);
                return;
            }
        }
    }
    RasterizeTriangleStrip(area, color, strip, 4, texture, bits, pitch, format, linearBlend, false,
                           additive);
}

void MemoryImage::RasterizeTriangles(const Rect& area, void* bits, int pitch, int format,
                                     MemoryImage* texture, const TriangleVertex (*triangles)[3],
                                     int count, const Color& color, float tx, float ty,
                                     bool linearBlend)
{
    for (int t = 0; t < count; ++t)
    {
        TriangleVertex v[3];
        bool vertexColor = false;
        for (int k = 0; k < 3; ++k)
        {
            v[k] = triangles[t][k];
            v[k].x += tx;
            v[k].y += ty;
            vertexColor = vertexColor || v[k].color != 0;
        }
        RasterizeTriangleStrip(area, color, v, 3, texture, bits, pitch, format, linearBlend,
                               vertexColor);
    }
}

void MemoryImage::BlitMatrix(Image* image, float x, float y, const Matrix3x3& matrix,
                             const Rect& clip, const Color& color, int mode, const Rect& src,
                             bool linearBlend)
{
    if (!image)
        return;
    image->mDrawn = true;
    MemoryImage* texture = dynamic_cast<MemoryImage*>(image);
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0)
        return;
    if (mWidth > INT_MAX / 4)
        return;
    const Rect area = IntersectBounds(clip, mWidth, mHeight);
    if (area.mWidth <= 0)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    // Added as the plain additive blit adds: the texture's own pixels.
    const AdditiveSource add{nullptr};
    RasterizeMatrix(area, bits, mWidth * 4, RasterFormat(*this), texture, x, y, matrix, color, src,
                    linearBlend, mode == DRAWMODE_ADDITIVE ? &add : nullptr);
    MarkBitsChanged();
}

void MemoryImage::BlitTriangles(Image* texture, const TriangleVertex (*triangles)[3], int count,
                                const Rect& clip, const Color& color, int, float tx, float ty,
                                bool linearBlend)
{
    MemoryImage* source = nullptr;
    if (texture)
    {
        texture->mDrawn = true;
        source = dynamic_cast<MemoryImage*>(texture);
        if (!source)
            return;
    }
    if (!triangles || count <= 0 || mWidth > INT_MAX / 4)
        return;
    const Rect area = IntersectBounds(clip, mWidth, mHeight);
    if (area.mWidth <= 0)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    RasterizeTriangles(area, bits, mWidth * 4, RasterFormat(*this), source, triangles, count, color,
                       tx, ty, linearBlend);
    MarkBitsChanged();
}

} // namespace FrameworkX
