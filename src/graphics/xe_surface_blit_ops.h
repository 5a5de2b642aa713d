#pragma once
// Per-pixel formulas of the surface blitters and the pieces the loop
// templates are built from. Internal to xe_surface_blit*.cpp (the memory
// image's rotated blit shares the sub-pixel rows).
//
// N is a native value: alpha in the top byte, the colour premultiplied and
// packed with the display's masks below it. P is a 0xAARRGGBB pixel. All
// arithmetic is 32-bit unsigned and wraps on purpose where the formulas rely
// on it (the spread-form blends subtract before they multiply).

#include "graphics/xe_surface_blit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FrameworkX
{
namespace surface_blit
{

constexpr uint32_t kSpread565 = 0x07E0F81Fu;
constexpr uint32_t kSpread555 = 0x03E07C1Fu;

// The 16-bit pixel with its green field moved to the high half.
template <uint32_t S> inline uint32_t Spread(uint32_t x)
{
    return ((x & 0xFFFFu) * 0x10001u) & S;
}

// Back from the spread form; the caller keeps the low 16 bits.
inline uint32_t Fold(uint32_t t)
{
    return t | (t >> 16);
}

struct Channel
{
    uint32_t mMask = 0;
    int mShift = 0;
    int mBits = 0;
    const int* mAdd = nullptr;
};

// Everything a loop needs about the destination format and the colour.
struct Context
{
    Channel mRed, mGreen, mBlue;
    // The colour and its premultiplied channels c = channel * alpha / 255.
    uint32_t mR = 255, mG = 255, mB = 255, mA = 255;
    uint32_t mCR = 255, mCG = 255, mCB = 255;

    explicit Context(const SurfaceTarget& t, const Color& color)
    {
        const NativeDisplay& f = *t.mFormat;
        mRed = {f.mRedMask, f.mRedShift, f.mRedBits, t.mRedAddTable};
        mGreen = {f.mGreenMask, f.mGreenShift, f.mGreenBits, t.mGreenAddTable};
        mBlue = {f.mBlueMask, f.mBlueShift, f.mBlueBits, t.mBlueAddTable};
        mR = uint32_t(std::clamp(color.mRed, 0, 255));
        mG = uint32_t(std::clamp(color.mGreen, 0, 255));
        mB = uint32_t(std::clamp(color.mBlue, 0, 255));
        mA = uint32_t(std::clamp(color.mAlpha, 0, 255));
        mCR = mR * mA / 255;
        mCG = mG * mA / 255;
        mCB = mB * mA / 255;
    }

    bool HasAddTables() const { return mRed.mAdd && mGreen.mAdd && mBlue.mAdd; }

    // Three 8-bit channels in the bytes 0, 1 and 2, in any order.
    bool IsByteChannels() const
    {
        auto at = [](const Channel& ch)
        {
            return ch.mBits == 8 && (ch.mShift == 0 || ch.mShift == 8 || ch.mShift == 16)
                       ? 1u << ch.mShift
                       : 0u;
        };
        return (at(mRed) | at(mGreen) | at(mBlue)) == 0x10101u;
    }
};

// ---------------------------------------------------------------------------
// Mask-generic channel helpers

// ((d & m) * f) >> 8 & m
inline uint32_t Scale(uint32_t d, uint32_t m, uint32_t f)
{
    return (((d & m) * f) >> 8) & m;
}

// F-blend-16 and the white stretched blend: N plus the destination kept by
// 256 - A, channel by channel.
inline uint32_t BlendMasked(const Context& c, uint32_t d, uint32_t n)
{
    const uint32_t f = 256 - (n >> 24);
    return n + Scale(d, c.mRed.mMask, f) + Scale(d, c.mGreen.mMask, f) + Scale(d, c.mBlue.mMask, f);
}

// F-tint, opaque case.
inline uint32_t TintOpaque(const Context& c, uint32_t n)
{
    return ((((n & c.mRed.mMask) * c.mCR) >> 8) & c.mRed.mMask) +
           ((((n & c.mGreen.mMask) * c.mCG) >> 8) & c.mGreen.mMask) +
           ((((n & c.mBlue.mMask) * c.mCB) >> 8) & c.mBlue.mMask);
}

// F-tint with the cover f = 256 - A * a / 255.
inline uint32_t TintBlendCover(const Context& c, uint32_t d, uint32_t n, uint32_t f)
{
    const uint32_t mr = c.mRed.mMask, mg = c.mGreen.mMask, mb = c.mBlue.mMask;
    return ((((d & mr) * f + (n & mr) * c.mCR) >> 8) & mr) +
           ((((d & mg) * f + (n & mg) * c.mCG) >> 8) & mg) +
           ((((d & mb) * f + (n & mb) * c.mCB) >> 8) & mb);
}

inline uint32_t TintBlend(const Context& c, uint32_t d, uint32_t n)
{
    return TintBlendCover(c, d, n, 256 - (n >> 24) * c.mA / 255);
}

// F-add for one channel.
inline uint32_t AddChannel(const Channel& ch, uint32_t d, uint32_t n)
{
    return uint32_t(ch.mAdd[((d & ch.mMask) + (n & ch.mMask)) >> ch.mShift]) << ch.mShift;
}

// F-add-tint for one channel; k = a * channel / 255.
inline uint32_t AddTintChannel(const Channel& ch, uint32_t d, uint32_t n, uint32_t k)
{
    const uint32_t i = ((d & ch.mMask) >> ch.mShift) + k * ((n & ch.mMask) >> ch.mShift) / 256;
    return uint32_t(ch.mAdd[i]) << ch.mShift;
}

inline uint32_t Add(const Context& c, uint32_t d, uint32_t n)
{
    return AddChannel(c.mRed, d, n) | AddChannel(c.mGreen, d, n) | AddChannel(c.mBlue, d, n);
}

inline uint32_t AddTint(const Context& c, uint32_t d, uint32_t n)
{
    return AddTintChannel(c.mRed, d, n, c.mCR) | AddTintChannel(c.mGreen, d, n, c.mCG) |
           AddTintChannel(c.mBlue, d, n, c.mCB);
}

// ---------------------------------------------------------------------------
// Destination formats

struct Fmt565
{
    using Pixel = uint16_t;
};
struct Fmt555
{
    using Pixel = uint16_t;
};
// Any other 16-bit masks.
struct Fmt16
{
    using Pixel = uint16_t;
};
struct Fmt32
{
    using Pixel = uint32_t;
};

enum class FormatKind
{
    k565,
    k555,
    k16,
    k32,
    kNone
};

// The native families choose by bit count and green mask alone.
inline FormatKind NativeKind(const SurfaceTarget& t)
{
    if (t.mBitCount == 32)
        return FormatKind::k32;
    if (t.mBitCount != 16)
        return FormatKind::kNone;
    if (t.mFormat->mGreenMask == 0x07E0)
        return FormatKind::k565;
    if (t.mFormat->mGreenMask == 0x03E0)
        return FormatKind::k555;
    return FormatKind::k16;
}

// The direct path and the rotated blit also need the channel order.
inline FormatKind OrderedKind(const SurfaceTarget& t)
{
    const FormatKind k = NativeKind(t);
    if ((k == FormatKind::k565 || k == FormatKind::k555) && !t.mRGBOrder)
        return FormatKind::k16;
    return k;
}

// ---------------------------------------------------------------------------
// Destination and source addressing

template <typename Pixel> inline Pixel* RowAt(const SurfaceTarget& t, int y)
{
    return reinterpret_cast<Pixel*>(static_cast<uint8_t*>(t.mBits) + ptrdiff_t(y) * t.mPitch);
}

// Native values per pixel.
struct DirectSource
{
    const uint32_t* mValues;
    uint32_t operator[](size_t i) const { return mValues[i]; }
};

// Native values (or ARGB colours) per palette entry, read through the indices.
struct PalettedSource
{
    const uint32_t* mValues;
    const uint8_t* mIndices;
    uint32_t operator[](size_t i) const { return mValues[mIndices[i]]; }
};

// Calls fn(source) with the direct or palette-indexed reader of values.
template <typename Fn>
inline void WithSource(const uint32_t* values, const uint8_t* indices, Fn&& fn)
{
    if (indices)
        fn(PalettedSource{values, indices});
    else
        fn(DirectSource{values});
}

// A rectangle of per-pixel native values onto a destination rectangle.
struct RectJob
{
    uint8_t* mDest;   // first destination pixel
    ptrdiff_t mPitch; // destination bytes between rows
    const uint32_t* mValues;
    size_t mStride; // values between rows
    int mWidth;
    int mHeight;
    // The source's runs (R) laid out as the values, or null: the blends
    // then walk them.
    const uint8_t* mRuns = nullptr;
    // The low 16 bits of the values laid out as them, or null: the 5-6-5
    // blend walks the runs only with them, to copy and add.
    const uint16_t* mLow16 = nullptr;
    // The source's spans of pixels that are not clear, or null, and the
    // source column and row of the rectangle's first pixel: with the runs,
    // the 32-bit blend walks the spans, and never reads the clear pixels
    // between them nor their runs (a sprite's clear ground, cold in the
    // cache, costs a wait at every run otherwise).
    const KeySpans* mSpans = nullptr;
    int mSpanColumn = 0;
    int mSpanRow = 0;
};

// Vector kernels (xe_surface_blit_simd.cpp), exactly the scalar formulas.
// The widest the processor has are used unless the baseline set is asked for
// (so that tests reach both; not thread-safe, call before drawing).
void UseBaselineVectors(bool baseline);
// F-blend-32 onto 32-bit pixels; alpha 255 gives N (the copy), alpha 0 leaves.
void OverRect32(const RectJob& r);
// Whether long copies use our own AVX2 stores. Without them the C library's
// memcpy wins over 16-byte steps: it may store wider than the baseline.
extern bool gWideLongCopy;
// n bytes, n at least 32, with AVX2 stores aligned on the destination (a
// call to memcpy may become a slow string move).
void CopyLongWide(void* to, const void* from, size_t n);
// n bytes, n at least 32, between buffers that do not overlap.
inline void CopyLong(void* to, const void* from, size_t n)
{
    if (gWideLongCopy)
        CopyLongWide(to, from, n);
    else
        std::memcpy(to, from, n);
}
// F-blend-565 onto 5-6-5 pixels; alpha 255 gives N, alpha 0 leaves.
void OverRect565(const RectJob& r);
// A stretched row's opaque or translucent pixels [mStart, mEnd), in
// destination order; the clear ones are in no span.
struct StretchSpan
{
    int mStart;
    int mEnd;
    bool mOpaque;
};
// A magnified row's samples: out[at[c] .. at[c] + 4) = s[c] for c < count,
// in that order, so that each sample is overwritten from where the next one
// lands. With each sample drawn at most 4 times and at[c] its first (or,
// mirrored, its last less 3) index, every index ends up with its own sample;
// up to 3 values beyond either end of the row are written.
void GatherGrow(uint32_t* out, const uint32_t* s, const int* at, int count);
// The samples a step of GatherShifted reads: 8 with AVX2, 4 with SSE2, 0
// without vectors (no shifted gather).
int GatherLanes();
// The most a lane of GatherShifted may be shifted.
constexpr int kMostGatherShift = 3;
// A shrunk row's samples, GatherLanes() a step: out[g * L + k] =
// s[first[g] + k - shifts[g * L + k]] for steps g < steps and lanes k < L,
// each shift negated, in -most..0 (most at most kMostGatherShift): a lane
// shifted by one holds the mask that picks it. Every step reads
// s[first[g] .. first[g] + L + most), whatever its shifts.
void GatherShifted(uint32_t* out, const uint32_t* s, const int* first, const int32_t* shifts,
                   int steps, int most);
// The white stretched blend of one row of w gathered samples n: opaque spans
// copied, translucent ones blended, everything else left. The last block of a
// translucent span may reach past it and blend the samples there too, which
// must then be the pixels' own. The 32-bit form is F-blend-32 on byte
// channels; the 16-bit one is n + ((d & m) * (256 - A) >> 8 & m) for the
// masks m of 5-6-5 in either channel order.
void StretchRow32(uint32_t* d, const uint32_t* n, int w, const StretchSpan* spans, size_t count);
void StretchRow565(uint16_t* d, const uint32_t* n, int w, const StretchSpan* spans, size_t count);
// Where the shaded kernels below differ between the plain blits and the
// nearest stretch. Plain: a tint copies an opaque pixel under an opaque
// colour (cover 0) and leaves pixels of alpha 0; an add leaves black ones.
// Stretch: a tint keeps the cover 256 - A * a / 255 throughout and leaves the
// pixels where that product is 0; an add leaves values 0 only (black of any
// alpha loses its top byte).
enum class ShadeEnds
{
    kPlain,
    kStretch
};
// F-tint on 8-8-8 byte channels (F-grey-32 when the three are equal), c_r,
// c_g, c_b for the bytes 2, 1 and 0.
void TintRect32(const RectJob& r, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha,
                ShadeEnds ends = ShadeEnds::kPlain);
// TintRect32 with the stretch's ends of GatherShifted's samples onto the
// row d (sample i onto d[i]), read straight from s without being gathered
// first. beneath: the row d is to show under the samples, read in place of
// d's own pixels (d then need not hold them yet; it must not overlap them).
// opaque: the caller's word that every sample has alpha 255. tail: the
// samples d[steps * L .. + tail) (below L) too, by one more step (first[steps]
// and its shifts) that reads the L samples ending there; d must hold at least
// L pixels.
void TintShifted32(uint32_t* d, const uint32_t* s, const int* first, const int32_t* shifts,
                   int steps, int most, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha,
                   const uint32_t* beneath = nullptr, bool opaque = false, int tail = 0);
// F-add on 8-8-8 byte channels, whose clamp tables are saturation.
void AddRect32(const RectJob& r, ShadeEnds ends = ShadeEnds::kPlain);
// F-add-tint on 8-8-8 byte channels as the nearest stretch draws it:
// (n_c * k_c) >> 8 added to each channel, saturating, k_r, k_g, k_b for the
// bytes 2, 1 and 0; values 0 are left.
void AddTintRect32(const RectJob& r, uint32_t kr, uint32_t kg, uint32_t kb);
// The tinted and additive nearest stretch onto exact 5-6-5 masks (red at
// either end), as its per-pixel loop draws them: each 5- or 6-bit field D of
// the destination and N of the value's low 16 bits, k_h, k_m, k_l for the
// high, middle and low fields. Tint: ((D * f + N * k) >> 8) & the field,
// f = 256 - A * a / 255, the pixels where A * a / 255 is 0 left. Add:
// D + ((N * k) >> 8), saturating (the clamp tables), k = 256 the plain add;
// values 0 left.
void TintStretch565(const RectJob& r, uint32_t kh, uint32_t km, uint32_t kl, uint32_t alpha);
void AddStretch565(const RectJob& r, uint32_t kh, uint32_t km, uint32_t kl);
// F-copy, keyed: N below 0x01000000 skipped.
void KeyedRect32(const RectJob& r);
void KeyedRect16(const RectJob& r);

// One row of a rotated blit whose source position steps exactly one pixel a
// destination pixel (angle 0: an image placed at a fraction of a pixel), so
// that the four bilinear weights are the same along the row. Pixel i reads
// P at mTop[i], mTop[i + 1], mBottom[i] and mBottom[i + 1]: mCount + 1
// values of each row.
struct SubpixelRow
{
    const uint32_t* mTop;
    const uint32_t* mBottom;
    int mCount;
    // The left-top, right-top, left-bottom and right-bottom weights before
    // the neighbours' alpha, each below 0x10000.
    uint32_t mWeights[4];
    // The colour alpha a that scales each weight as (w * a) >> 8 (the
    // colourised normal mode), or 256: none.
    uint32_t mWeightAlpha = 256;
    // The source's alpha runs at mTop and mBottom (a clear pixel's count of
    // clear pixels from it, itself included, up to 255), or null: then
    // whole clear stretches of both rows are cleared without being read.
    const uint8_t* mTopRuns = nullptr;
    const uint8_t* mBottomRuns = nullptr;
    // The source's runs of equal values at mTop and mBottom (a pixel's count
    // of pixels equal to it from it, itself included, up to 255), or null:
    // then stretches of one value in both rows are written without being
    // read.
    const uint8_t* mTopSame = nullptr;
    const uint8_t* mBottomSame = nullptr;
    // The row under mBottom and its runs, which the next row reads as its
    // bottom row (fetched ahead), or null.
    const uint32_t* mAhead = nullptr;
    const uint8_t* mAheadRuns = nullptr;
    // SubpixelTint32 only: the pixels the row is blended over, read in place
    // of the destination's (an opaque picture under the drawn one, copied
    // and blended in one pass), or null.
    const uint32_t* mUnder = nullptr;
};
// Whether the rotated blits (of surfaces and of memory images) take the
// sub-pixel rows where they can: the kernels below are built (vector
// instructions) and the general walk was not asked for.
bool UseSubpixelRows();
// The rotated blits take their general walk at every angle when set (so that
// tests and benchmarks can compare the two; not thread-safe, call before
// drawing).
void UseGeneralRotateWalk(bool general);
// Each pixel's sums as the rotated blit forms them: rb the red sum << 16 |
// the blue sum, g the green sum << 8, f the cover 256 - (the weights' total).
void SubpixelSums(const SubpixelRow& r, uint32_t* rb, uint32_t* g, uint32_t* f);
// The rotated blit's writes onto exact 5-6-5 masks (red in the top bits) from
// SubpixelSums' sums, exactly its formulas: the spread form (white), the
// per-channel form (colourised; k_c = colour channel + 1) or the additive one
// (c_c = colour channel * colour alpha / 255, saturating), 2 vectors of
// pixels a step. Returns how many pixels it wrote from the first: the rest,
// fewer than a step, is the caller's.
struct Subpixel565
{
    enum Op
    {
        kWhite,
        kTint,
        kAdd
    } mOp = kWhite;
    uint32_t mRed = 0, mGreen = 0, mBlue = 0; // k_c or c_c
};
int SubpixelWrite565(uint16_t* d, const uint32_t* rb, const uint32_t* g, const uint32_t* f, int n,
                     const Subpixel565& how);
// The rotated blit's writes onto 32-bit pixels, exactly its formulas. White:
// per byte channel ((sum & 0xFF00) + d * f) >> 8, red, green and blue in the
// bytes 2, 1 and 0 whatever the masks, the destination's top byte kept.
void SubpixelWhite32(uint32_t* d, const SubpixelRow& r);
// Colourised, onto byte channels with green in byte 1 and red in byte 2 (or,
// redLow, in byte 0) and blue in the other; k_c = colour channel + 1; the top
// byte becomes 0.
void SubpixelTint32(uint32_t* d, const SubpixelRow& r, uint32_t kr, uint32_t kg, uint32_t kb,
                    bool redLow);
// Additive onto the same byte channels, whose clamp tables are saturation;
// c_c = colour channel * colour alpha / 255; the top byte becomes 0.
void SubpixelAdd32(uint32_t* d, const SubpixelRow& r, uint32_t cr, uint32_t cg, uint32_t cb,
                   bool redLow);

// One row of a rotated blit at any angle, its four neighbours gathered:
// pixel i reads P mNeighbours[0..3][i] (left-top, right-top, left-bottom,
// right-bottom) and has the 16.16 source position (mU + i * mDU, mV + i *
// mDV), of which only the fractions are used, so that the low 32 bits do.
struct RotatedRow
{
    const uint32_t* mNeighbours[4];
    int mCount;
    uint32_t mU, mV, mDU, mDV;
    // As SubpixelRow's.
    uint32_t mWeightAlpha = 256;
};
// Whether the rotated blits' general walk takes the kernels below (vector
// instructions are built and the scalar walk was not asked for).
bool UseRotateKernels();
// The nearest stretch takes its per-pixel loop for every operation when set
// (so that tests and benchmarks can compare it with the row kernels; not
// thread-safe, call before drawing).
void UseScalarStretch(bool scalar);
// The plain blits of palettised pictures onto 32 bits read each pixel's
// value through the palette when set, instead of the values laid out per
// pixel that the vector kernels take (so that tests and benchmarks can
// compare the two; not thread-safe, call before drawing).
void UsePaletteWalk(bool walk);
// The rotated blits' general walk stays scalar when set (so that tests and
// benchmarks can compare the two; not thread-safe, call before drawing).
void UseScalarRotateWalk(bool scalar);
// Each pixel's sums as SubpixelSums gives them, for a rotated row.
void RotateSums(const RotatedRow& r, uint32_t* rb, uint32_t* g, uint32_t* f);
// The white write onto 32-bit pixels as SubpixelWhite32's, for a rotated row.
void RotateWhite32(uint32_t* d, const RotatedRow& r);
// A rotated row read straight from native values: pixel i's left-top
// neighbour is mCorner[(v_i >> 16) * mStride + (u_i >> 16)] at the 16.16
// position (u_i, v_i) = (mU + i * mDU, mV + i * mDV), the others right of
// and below it, as the general walk steps and reads them.
struct RotatedSourceRow
{
    const uint32_t* mCorner;
    size_t mStride;
    int64_t mU, mV, mDU, mDV;
    int mCount;
};
// RotateWhite32 of that row, its neighbours read as it goes.
void RotateWhite32(uint32_t* d, const RotatedSourceRow& r);

inline bool RectInside(const Rect& r, int width, int height)
{
    return r.mX >= 0 && r.mY >= 0 && r.mWidth >= 0 && r.mHeight >= 0 &&
           int64_t(r.mX) + r.mWidth <= width && int64_t(r.mY) + r.mHeight <= height;
}

inline bool TargetUsable(const SurfaceTarget& t)
{
    return t.mBits && t.mFormat && (t.mBitCount == 16 || t.mBitCount == 32) && t.mWidth >= 0 &&
           t.mHeight >= 0;
}

} // namespace surface_blit
} // namespace FrameworkX
