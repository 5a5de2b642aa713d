// Plain, mirrored and additive surface blits. Every loop is generated from a
// row walker over (destination format, colour class, source form, direction)
// so that the inner loop holds no format or colour test.

#include "graphics/xe_surface_blit.h"

#include "graphics/xe_dd_interface.h"
#include "graphics/xe_simd.h"
#include "graphics/xe_surface_blit_ops.h"

#include <cstring>
#include <type_traits>

namespace FrameworkX
{

using namespace surface_blit;

SurfaceTarget MakeSurfaceTarget(DDInterface& display, void* bits, int pitch, int width, int height,
                                int bitCount)
{
    SurfaceTarget t;
    t.mBits = bits;
    t.mPitch = pitch;
    t.mWidth = width;
    t.mHeight = height;
    t.mBitCount = bitCount;
    t.mFormat = &display;
    if (!display.mRedAddTable.empty() && !display.mGreenAddTable.empty() &&
        !display.mBlueAddTable.empty())
    {
        t.mRedAddTable = display.mRedAddTable.data();
        t.mGreenAddTable = display.mGreenAddTable.data();
        t.mBlueAddTable = display.mBlueAddTable.data();
    }
    t.mRGBOrder = gDisplayRGBOrder;
    return t;
}

namespace
{

// ---------------------------------------------------------------------------
// Colour classes of the native families

enum class Shade
{
    kWhite,
    kGrey,
    kTint
};

// Each operation gives Opaque (a run whose first pixel has alpha 255, drawn
// with an opaque colour) and Blend (any other visible run). kCopy: the opaque
// case is the plain copy of N.
template <typename Fmt, Shade S> struct NativeOp;

template <uint32_t SP> struct SpreadWhite
{
    static constexpr bool kCopy = true;
    static uint32_t Opaque(const Context&, uint32_t, uint32_t n) { return n; }
    // F-blend-565 / F-blend-555
    static uint32_t Blend(const Context&, uint32_t d, uint32_t n)
    {
        const uint32_t t = ((((256 - (n >> 24)) >> 3) * Spread<SP>(d)) >> 5) & SP;
        return Fold(t) + n;
    }
};

template <uint32_t SP> struct SpreadGrey
{
    static constexpr bool kCopy = false;
    // F-grey-16, k = c_r >> 3
    static uint32_t Opaque(const Context& c, uint32_t, uint32_t n)
    {
        return Fold(((Spread<SP>(n) * (c.mCR >> 3)) >> 5) & SP);
    }
    static uint32_t Blend(const Context& c, uint32_t d, uint32_t n)
    {
        const uint32_t a = (n >> 24) * c.mA / 255;
        const uint32_t t =
            ((Spread<SP>(n) * (c.mCR >> 3) + Spread<SP>(d) * ((256 - a) >> 3)) >> 5) & SP;
        return Fold(t);
    }
};

struct MaskedWhite
{
    static constexpr bool kCopy = true;
    static uint32_t Opaque(const Context&, uint32_t, uint32_t n) { return n; }
    // F-blend-16
    static uint32_t Blend(const Context& c, uint32_t d, uint32_t n) { return BlendMasked(c, d, n); }
};

struct White32
{
    static constexpr bool kCopy = true;
    static uint32_t Opaque(const Context&, uint32_t, uint32_t n) { return n; }
    // F-blend-32
    static uint32_t Blend(const Context&, uint32_t d, uint32_t n)
    {
        const uint32_t f = 256 - (n >> 24);
        return ((((d & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu) + n +
               ((((d & 0x0000FF00u) * f) >> 8) & 0x0000FF00u);
    }
};

struct Grey32
{
    static constexpr bool kCopy = false;
    // F-grey-32, k = c_r
    static uint32_t Opaque(const Context& c, uint32_t, uint32_t n)
    {
        const uint32_t k = c.mCR;
        return ((((n & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu) |
               ((((n & 0x0000FF00u) * k) >> 8) & 0x0000FF00u);
    }
    static uint32_t Blend(const Context& c, uint32_t d, uint32_t n)
    {
        const uint32_t k = c.mCR;
        const uint32_t f = 256 - (n >> 24) * c.mA / 255;
        return ((((d & 0x00FF00FFu) * f + (n & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu) |
               ((((d & 0x0000FF00u) * f + (n & 0x0000FF00u) * k) >> 8) & 0x0000FF00u);
    }
};

struct MaskedTint
{
    static constexpr bool kCopy = false;
    static uint32_t Opaque(const Context& c, uint32_t, uint32_t n) { return TintOpaque(c, n); }
    static uint32_t Blend(const Context& c, uint32_t d, uint32_t n) { return TintBlend(c, d, n); }
};

template <> struct NativeOp<Fmt565, Shade::kWhite> : SpreadWhite<kSpread565>
{
    using Pixel = uint16_t;
};
template <> struct NativeOp<Fmt555, Shade::kWhite> : SpreadWhite<kSpread555>
{
    using Pixel = uint16_t;
};
template <> struct NativeOp<Fmt16, Shade::kWhite> : MaskedWhite
{
    using Pixel = uint16_t;
};
template <> struct NativeOp<Fmt32, Shade::kWhite> : White32
{
    using Pixel = uint32_t;
};
template <> struct NativeOp<Fmt565, Shade::kGrey> : SpreadGrey<kSpread565>
{
    using Pixel = uint16_t;
};
template <> struct NativeOp<Fmt555, Shade::kGrey> : SpreadGrey<kSpread555>
{
    using Pixel = uint16_t;
};
// Other 16-bit masks have no grey loop of their own.
template <> struct NativeOp<Fmt16, Shade::kGrey> : MaskedTint
{
    using Pixel = uint16_t;
};
template <> struct NativeOp<Fmt32, Shade::kGrey> : Grey32
{
    using Pixel = uint32_t;
};
template <typename Fmt> struct NativeOp<Fmt, Shade::kTint> : MaskedTint
{
    using Pixel = typename Fmt::Pixel;
};

// ---------------------------------------------------------------------------
// Row walking

// Destination pixel i of a row that starts at d (mirrored rows run left).
template <bool Mirror, typename Pixel> inline Pixel& At(Pixel* d, int i)
{
    return Mirror ? *(d - i) : d[i];
}

// What every row walker needs: where the rectangle lies in both images.
struct Job
{
    const SurfaceTarget* mTarget;
    const Context* mContext;
    const uint32_t* mValues; // N (or P on the direct path)
    const uint8_t* mIndices; // palette indices, or null
    const uint8_t* mRuns;    // R or RA
    // The low 16 bits of N per pixel, where the white blend onto 5-6-5
    // reads them; else null.
    const uint16_t* mLow16 = nullptr;
    // The source's spans of pixels that are not clear, where the white
    // blend onto 32 bits walks them; else null.
    const KeySpans* mSpans = nullptr;
    size_t mSourceWidth;
    int mX, mY;
    Rect mSrc;
};

// ---------------------------------------------------------------------------
// Native families: runs of R, each decided by its first pixel's alpha.

// The whole rectangle for the vector kernels.
template <typename Pixel> RectJob WholeRect(const Job& job, const DirectSource& src)
{
    RectJob r;
    r.mDest = reinterpret_cast<uint8_t*>(RowAt<Pixel>(*job.mTarget, job.mY) + job.mX);
    r.mPitch = job.mTarget->mPitch;
    r.mValues = src.mValues + size_t(job.mSrc.mY) * job.mSourceWidth + size_t(job.mSrc.mX);
    r.mStride = job.mSourceWidth;
    r.mWidth = job.mSrc.mWidth;
    r.mHeight = job.mSrc.mHeight;
    return r;
}

// The same with the source's runs, which the white blends walk.
template <typename Pixel> RectJob RectWithRuns(const Job& job, const DirectSource& src)
{
    RectJob r = WholeRect<Pixel>(job, src);
    r.mRuns = job.mRuns + (r.mValues - src.mValues);
    return r;
}

// The tints walk the runs only where the picture has them.
template <typename Pixel> RectJob RectWithAnyRuns(const Job& job, const DirectSource& src)
{
    return job.mRuns ? RectWithRuns<Pixel>(job, src) : WholeRect<Pixel>(job, src);
}

// Red, green and blue in the bytes 2, 1 and 0.
bool IsXrgb8888(const Context& c)
{
    return c.mRed.mMask == 0xFF0000 && c.mGreen.mMask == 0xFF00 && c.mBlue.mMask == 0xFF;
}

// Forward blits of per-pixel values onto 32 bits, and the white blend onto
// 5-6-5, have vector kernels: sprite rows hold many short runs, and blocks of
// pixels tested for clear and opaque do the same work as the run walk with
// less branching.
template <typename Op, typename Src, bool Mirror>
bool NativeByVector(const Job& job, const Src& src)
{
    if constexpr (!Mirror && std::is_same_v<Src, DirectSource> &&
                  std::is_same_v<Op, NativeOp<Fmt565, Shade::kWhite>>)
    {
        RectJob r = RectWithRuns<uint16_t>(job, src);
        if (job.mLow16)
            r.mLow16 = job.mLow16 + (r.mValues - src.mValues);
        OverRect565(r);
        return true;
    }
    else if constexpr (Mirror || !std::is_same_v<Src, DirectSource> ||
                       !std::is_same_v<typename Op::Pixel, uint32_t>)
        return false;
    else
    {
        const Context& c = *job.mContext;
        if constexpr (std::is_same_v<Op, NativeOp<Fmt32, Shade::kWhite>>)
        {
            RectJob r = RectWithRuns<uint32_t>(job, src);
            r.mSpans = job.mSpans;
            r.mSpanColumn = job.mSrc.mX;
            r.mSpanRow = job.mSrc.mY;
            OverRect32(r);
        }
        else if constexpr (std::is_same_v<Op, NativeOp<Fmt32, Shade::kGrey>>)
            TintRect32(RectWithAnyRuns<uint32_t>(job, src), c.mCR, c.mCR, c.mCR, c.mA);
        else if (IsXrgb8888(c))
            TintRect32(RectWithAnyRuns<uint32_t>(job, src), c.mCR, c.mCG, c.mCB, c.mA);
        else
            return false;
        return true;
    }
}

// The cases above that need no runs: the tints of per-pixel values onto 32
// bits blend every pixel by itself, and skip the clear runs when given them.
bool TintsWithoutRuns(bool mirror, bool palettised, FormatKind kind, Shade shade, const Context& c)
{
    return !mirror && !palettised && kind == FormatKind::k32 &&
           (shade == Shade::kGrey || (shade == Shade::kTint && IsXrgb8888(c)));
}

template <typename Op, typename Src, bool Mirror> void WalkNative(const Job& job, const Src& src)
{
    using Pixel = typename Op::Pixel;
    const Context& c = *job.mContext;
    const int w = job.mSrc.mWidth;
    if (NativeByVector<Op, Src, Mirror>(job, src))
        return;
    // With a translucent colour no run is opaque.
    const bool opaqueRuns = Op::kCopy || c.mA == 255;
    for (int row = 0; row < job.mSrc.mHeight; ++row)
    {
        Pixel* d = RowAt<Pixel>(*job.mTarget, job.mY + row) + job.mX + (Mirror ? w - 1 : 0);
        const size_t base = size_t(job.mSrc.mY + row) * job.mSourceWidth + size_t(job.mSrc.mX);
        const uint8_t* runs = job.mRuns + base;
        int i = 0;
        while (i < w)
        {
            const int len = std::min<int>(std::max<int>(runs[i], 1), w - i);
            const uint32_t first = src[base + size_t(i)];
            if (first >= 0x01000000u)
            {
                if ((first >> 24) == 255 && opaqueRuns)
                {
                    if constexpr (Op::kCopy && !Mirror && std::is_same_v<Src, DirectSource> &&
                                  sizeof(Pixel) == 4)
                        std::memcpy(d + i, src.mValues + base + size_t(i), size_t(len) * 4);
                    else
                        for (int k = i; k < i + len; ++k)
                        {
                            Pixel& px = At<Mirror>(d, k);
                            px = Pixel(Op::Opaque(c, px, src[base + size_t(k)]));
                        }
                }
                else
                    for (int k = i; k < i + len; ++k)
                    {
                        Pixel& px = At<Mirror>(d, k);
                        px = Pixel(Op::Blend(c, px, src[base + size_t(k)]));
                    }
            }
            i += len;
        }
    }
}

template <typename Op, bool Mirror> void RunNative(const Job& job)
{
    WithSource(job.mValues, job.mIndices,
               [&](const auto& src)
               { WalkNative<Op, std::decay_t<decltype(src)>, Mirror>(job, src); });
}

template <typename Fmt, bool Mirror> void RunNativeShade(const Job& job, Shade shade)
{
    switch (shade)
    {
    case Shade::kWhite:
        RunNative<NativeOp<Fmt, Shade::kWhite>, Mirror>(job);
        break;
    case Shade::kGrey:
        RunNative<NativeOp<Fmt, Shade::kGrey>, Mirror>(job);
        break;
    case Shade::kTint:
        RunNative<NativeOp<Fmt, Shade::kTint>, Mirror>(job);
        break;
    }
}

template <bool Mirror> void RunNativeFormat(const Job& job, FormatKind kind, Shade shade)
{
    switch (kind)
    {
    case FormatKind::k565:
        RunNativeShade<Fmt565, Mirror>(job, shade);
        break;
    case FormatKind::k555:
        RunNativeShade<Fmt555, Mirror>(job, shade);
        break;
    case FormatKind::k16:
        RunNativeShade<Fmt16, Mirror>(job, shade);
        break;
    case FormatKind::k32:
        RunNativeShade<Fmt32, Mirror>(job, shade);
        break;
    case FormatKind::kNone:
        break;
    }
}

Shade ShadeOf(const Color& color, const Context& c)
{
    if (color == Color::White)
        return Shade::kWhite;
    if (c.mCR == c.mCG && c.mCG == c.mCB)
        return Shade::kGrey;
    return Shade::kTint;
}

// ---------------------------------------------------------------------------
// Additive families: runs of RA, black runs skipped. The clamp tables carry
// the format, so only the pixel size matters.

template <typename Pixel, bool Tint, typename Src, bool Mirror>
void WalkAdditive(const Job& job, const Src& src)
{
    const Context& c = *job.mContext;
    const int w = job.mSrc.mWidth;
    if constexpr (!Tint && !Mirror && std::is_same_v<Src, DirectSource> &&
                  std::is_same_v<Pixel, uint32_t>)
        if (c.IsByteChannels())
        {
            // Byte channels: the clamp tables are saturating adds.
            AddRect32(WholeRect<uint32_t>(job, src));
            return;
        }
    for (int row = 0; row < job.mSrc.mHeight; ++row)
    {
        Pixel* d = RowAt<Pixel>(*job.mTarget, job.mY + row) + job.mX + (Mirror ? w - 1 : 0);
        const size_t base = size_t(job.mSrc.mY + row) * job.mSourceWidth + size_t(job.mSrc.mX);
        const uint8_t* runs = job.mRuns + base;
        int i = 0;
        while (i < w)
        {
            const int len = std::min<int>(std::max<int>(runs[i], 1), w - i);
            if ((src[base + size_t(i)] & 0x00FFFFFFu) != 0)
                for (int k = i; k < i + len; ++k)
                {
                    Pixel& px = At<Mirror>(d, k);
                    const uint32_t n = src[base + size_t(k)];
                    px = Pixel(Tint ? AddTint(c, px, n) : Add(c, px, n));
                }
            i += len;
        }
    }
}

template <typename Pixel, bool Tint, bool Mirror> void RunAdditive(const Job& job)
{
    WithSource(job.mValues, job.mIndices,
               [&](const auto& src)
               { WalkAdditive<Pixel, Tint, std::decay_t<decltype(src)>, Mirror>(job, src); });
}

template <bool Mirror> void RunAdditiveFormat(const Job& job, bool is32, bool tint)
{
    if (is32)
        tint ? RunAdditive<uint32_t, true, Mirror>(job) : RunAdditive<uint32_t, false, Mirror>(job);
    else
        tint ? RunAdditive<uint16_t, true, Mirror>(job) : RunAdditive<uint16_t, false, Mirror>(job);
}

// ---------------------------------------------------------------------------
// Direct path: the source's own ARGB pixels, every pixel blended.

struct V565
{
    using Pixel = uint16_t;
    static uint32_t Apply(const Context&, uint32_t d, uint32_t p)
    {
        uint32_t t = Spread<kSpread565>(d);
        const uint32_t q = ((p & 0xFC00u) << 11) + ((p >> 3) & 0x1Fu) + ((p >> 8) & 0xF800u);
        t = (t + (((q - t) * (p >> 27)) >> 5)) & kSpread565;
        return Fold(t);
    }
};

struct V555
{
    using Pixel = uint16_t;
    static uint32_t Apply(const Context&, uint32_t d, uint32_t p)
    {
        uint32_t t = Spread<kSpread555>(d);
        const uint32_t q = ((p >> 3) & 0x1Fu) + ((p >> 9) & 0x7C00u) + ((p & 0xF800u) << 10);
        t = (t + (((q - t) * (p >> 27)) >> 5)) & kSpread555;
        return Fold(t);
    }
};

struct V16
{
    using Pixel = uint16_t;
    static uint32_t Channel(uint32_t d, uint32_t m, uint32_t v, uint32_t a)
    {
        return (((d & m) * (256 - a) + ((v * a * m) >> 8) + (m >> 1)) >> 8) & m;
    }
    static uint32_t Apply(const Context& c, uint32_t d, uint32_t p)
    {
        const uint32_t a = p >> 24;
        return Channel(d, c.mRed.mMask, (p >> 16) & 0xFF, a) +
               Channel(d, c.mGreen.mMask, (p >> 8) & 0xFF, a) +
               Channel(d, c.mBlue.mMask, p & 0xFF, a);
    }
};

struct V32
{
    using Pixel = uint32_t;
    static uint32_t Apply(const Context&, uint32_t d, uint32_t p)
    {
        const uint32_t a = p >> 24;
        const uint32_t g =
            (((((p & 0x0000FF00u) - (d & 0x0000FF00u)) * a) >> 8) + (d & 0x0000FF00u)) &
            0x0000FF00u;
        const uint32_t rb =
            (((((p & 0x00FF00FFu) - (d & 0x00FF00FFu)) * a) >> 8) + (d & 0x00FF00FFu)) &
            0x00FF00FFu;
        return g | rb;
    }
};

struct V32g
{
    using Pixel = uint32_t;
    static uint32_t Channel(uint32_t d, uint32_t m, uint32_t v, uint32_t a)
    {
        return (((d & m) * (256 - a) + ((v * a) >> 8) * m + (m >> 1)) >> 8) & m;
    }
    static uint32_t Apply(const Context& c, uint32_t d, uint32_t p)
    {
        const uint32_t a = p >> 24;
        return Channel(d, c.mRed.mMask, (p >> 16) & 0xFF, a) +
               Channel(d, c.mGreen.mMask, (p >> 8) & 0xFF, a) +
               Channel(d, c.mBlue.mMask, p & 0xFF, a);
    }
};

template <typename Op, typename Src> void WalkDirect(const Job& job, const Src& src)
{
    using Pixel = typename Op::Pixel;
    const Context& c = *job.mContext;
    for (int row = 0; row < job.mSrc.mHeight; ++row)
    {
        Pixel* d = RowAt<Pixel>(*job.mTarget, job.mY + row) + job.mX;
        const size_t base = size_t(job.mSrc.mY + row) * job.mSourceWidth + size_t(job.mSrc.mX);
        for (int i = 0; i < job.mSrc.mWidth; ++i)
            d[i] = Pixel(Op::Apply(c, d[i], src[base + size_t(i)]));
    }
}

template <typename Op> void RunDirect(const Job& job)
{
    WithSource(job.mValues, job.mIndices,
               [&](const auto& src) { WalkDirect<Op, std::decay_t<decltype(src)>>(job, src); });
}

// ---------------------------------------------------------------------------
// Opaque path: N copied, pixels below 0x01000000 skipped when keyed.

template <typename Pixel, bool Keyed, typename Src> void WalkOpaque(const Job& job, const Src& src)
{
    static_assert(Keyed || sizeof(Pixel) == 4, "unkeyed 16-bit copies read the 16-bit form");
    if constexpr (std::is_same_v<Src, DirectSource> && Keyed)
    {
        const RectJob r = WholeRect<Pixel>(job, src);
        if constexpr (sizeof(Pixel) == 4)
            KeyedRect32(r);
        else
            KeyedRect16(r);
        return;
    }
    for (int row = 0; row < job.mSrc.mHeight; ++row)
    {
        Pixel* d = RowAt<Pixel>(*job.mTarget, job.mY + row) + job.mX;
        const size_t base = size_t(job.mSrc.mY + row) * job.mSourceWidth + size_t(job.mSrc.mX);
        const int w = job.mSrc.mWidth;
        if constexpr (std::is_same_v<Src, DirectSource>)
            std::memcpy(d, src.mValues + base, size_t(w) * 4);
        else
            for (int i = 0; i < w; ++i)
            {
                const uint32_t n = src[base + size_t(i)];
                if (!Keyed || n >= 0x01000000u)
                    d[i] = Pixel(n);
            }
    }
}

template <typename Pixel, bool Keyed> void RunOpaque(const Job& job)
{
    WithSource(job.mValues, job.mIndices,
               [&](const auto& src)
               { WalkOpaque<Pixel, Keyed, std::decay_t<decltype(src)>>(job, src); });
}

// One row of pixels, between buffers that do not overlap. Sprite rows are
// short, and for them a call to memcpy costs more than the copy.
template <typename Pixel> inline void CopyRow(Pixel* d, const Pixel* s, int n)
{
    const size_t bytes = size_t(n) * sizeof(Pixel);
#if XE_SIMD_SSE2
    if (bytes >= 16 && bytes <= 128)
    {
        // 16 bytes a step, the last step overlapping the one before it.
        for (size_t i = 0; i + 16 < bytes; i += 16)
            simd::Sse2::Store(reinterpret_cast<uint8_t*>(d) + i,
                              simd::Sse2::Load(reinterpret_cast<const uint8_t*>(s) + i));
        simd::Sse2::Store(reinterpret_cast<uint8_t*>(d) + bytes - 16,
                          simd::Sse2::Load(reinterpret_cast<const uint8_t*>(s) + bytes - 16));
        return;
    }
#endif
    if (bytes >= 64)
        CopyLong(d, s, bytes);
    else
        for (int i = 0; i < n; ++i)
            d[i] = s[i];
}

// Unkeyed into 16 bits: rows of the source's 16-bit form, which holds what
// the truncated native values would give, palettised or not.
void CopyRows16(const Job& job, const uint16_t* low)
{
    uint8_t* d = reinterpret_cast<uint8_t*>(RowAt<uint16_t>(*job.mTarget, job.mY) + job.mX);
    const ptrdiff_t pitch = job.mTarget->mPitch;
    const uint16_t* s = low + size_t(job.mSrc.mY) * job.mSourceWidth + size_t(job.mSrc.mX);
    const int w = job.mSrc.mWidth;
    for (int row = 0; row < job.mSrc.mHeight; ++row, d += pitch, s += job.mSourceWidth)
        CopyRow(reinterpret_cast<uint16_t*>(d), s, w);
}

// Keyed copy along the image's spans of pixels that are not clear, cut to
// the source rectangle: the clear pixels between them are never read.
// copy(d, i, n) writes n pixels from the source's pixel i on.
template <typename Pixel, typename Copy>
void KeyedBySpans(const Job& job, const KeySpans& spans, Copy copy)
{
    const int x0 = job.mSrc.mX, x1 = x0 + job.mSrc.mWidth;
    uint8_t* d = reinterpret_cast<uint8_t*>(RowAt<Pixel>(*job.mTarget, job.mY) + job.mX);
    const ptrdiff_t pitch = job.mTarget->mPitch;
    const uint32_t* rowStart = spans.mRowStart.data() + job.mSrc.mY;
    const uint32_t* const rowEnd = rowStart + job.mSrc.mHeight;
    const KeySpans::Span* all = spans.mSpans.data();
    size_t base = size_t(job.mSrc.mY) * job.mSourceWidth;
    // Whole rows, the usual case, need no cut: a loop of their own copies
    // small sprites some 5-10% faster than the cut one below.
    if (x0 == 0 && size_t(x1) == job.mSourceWidth)
    {
        for (; rowStart != rowEnd; ++rowStart, d += pitch, base += job.mSourceWidth)
        {
            Pixel* to = reinterpret_cast<Pixel*>(d);
            const KeySpans::Span* const end = all + rowStart[1];
            for (const KeySpans::Span* s = all + rowStart[0]; s != end; ++s)
                copy(to + s->mX, base + s->mX, int(s->mCount));
        }
        return;
    }
    for (; rowStart != rowEnd; ++rowStart, d += pitch, base += job.mSourceWidth)
    {
        Pixel* to = reinterpret_cast<Pixel*>(d);
        const KeySpans::Span* const end = all + rowStart[1];
        for (const KeySpans::Span* s = all + rowStart[0]; s != end && s->mX < x1; ++s)
        {
            const int a = std::max<int>(s->mX, x0);
            const int b = std::min<int>(s->mX + s->mCount, x1);
            if (a < b)
                copy(to + (a - x0), base + size_t(a), b - a);
        }
    }
}

// ---------------------------------------------------------------------------

// Checks shared by the four plain blitters; fills the job's placement.
bool Place(const SurfaceTarget& target, MemoryImage& src, int x, int y, const Rect& srcRect,
           Job& job)
{
    src.mDrawn = true;
    if (!TargetUsable(target) || srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return false;
    if (!RectInside(srcRect, src.GetWidth(), src.GetHeight()) ||
        !RectInside(Rect(x, y, srcRect.mWidth, srcRect.mHeight), target.mWidth, target.mHeight))
        return false;
    job.mTarget = &target;
    job.mSourceWidth = size_t(src.GetWidth());
    job.mX = x;
    job.mY = y;
    job.mSrc = srcRect;
    return true;
}

const uint8_t* PaletteIndices(const MemoryImage& src)
{
    return src.mPalette && src.mColorIndices ? src.mColorIndices : nullptr;
}

bool gPaletteWalk = false;

// Palettised pictures (glyph sheets, drawn a glyph at a time and mostly
// tinted) take the vector kernels of per-pixel values where there are ones,
// reading the palette's values laid out per pixel once.
bool ValuesPerPixel(bool mirror, FormatKind kind, Shade shade, const Context& c)
{
    return !gPaletteWalk && !mirror && kind == FormatKind::k32 &&
           (shade != Shade::kTint || IsXrgb8888(c));
}

template <bool Mirror>
void BlitNative(const SurfaceTarget& target, MemoryImage& src, Job& job, const Color& color)
{
    const Context& c = *job.mContext;
    const FormatKind kind = NativeKind(target);
    const Shade shade = ShadeOf(color, c);
    job.mIndices = PaletteIndices(src);
    const bool palettised = job.mIndices != nullptr;
    if (palettised && ValuesPerPixel(Mirror, kind, shade, c))
    {
        job.mValues = src.GetNativePixels(target.mFormat);
        job.mIndices = nullptr;
    }
    else
        job.mValues = src.GetNativeAlpha(target.mFormat);
    if (!job.mValues)
        return;
    // Runs are made only for the walks that need them, and for a picture
    // tinted again as it was (a glow that fades in and out over the screen):
    // an image drawn tinted while it changes every frame (a fading tunnel
    // frame) then builds none.
    job.mRuns = nullptr;
    if (!TintsWithoutRuns(Mirror, palettised, kind, shade, c))
    {
        job.mRuns = src.GetRLAlpha();
        if (!job.mRuns)
            return;
    }
    else if (src.mRLAlpha)
        job.mRuns = src.mRLAlpha;
    else if (src.SeenUnchanged(src.mTintedChange))
        job.mRuns = src.GetRLAlpha();
    // Opaque runs copied into 5-6-5 are read at half the bytes.
    if (!Mirror && !job.mIndices && kind == FormatKind::k565 && shade == Shade::kWhite)
        job.mLow16 = src.GetNative16(target.mFormat);
    if (!Mirror && !job.mIndices && kind == FormatKind::k32 && shade == Shade::kWhite)
        job.mSpans = src.GetKeySpans();
    RunNativeFormat<Mirror>(job, kind, shade);
}

// A volatile source changes every frame: no native or run-length data are
// worth making, its own pixels are blended one by one.
void BlitDirect(const SurfaceTarget& target, MemoryImage& src, Job& job)
{
    const uint8_t* indices = PaletteIndices(src);
    job.mValues = indices ? src.mPalette : src.GetBits();
    job.mIndices = indices;
    if (!job.mValues)
        return;
    switch (OrderedKind(target))
    {
    case FormatKind::k565:
        RunDirect<V565>(job);
        break;
    case FormatKind::k555:
        RunDirect<V555>(job);
        break;
    case FormatKind::k16:
        RunDirect<V16>(job);
        break;
    case FormatKind::k32:
        if (target.mRGBOrder)
            RunDirect<V32>(job);
        else
            RunDirect<V32g>(job);
        break;
    case FormatKind::kNone:
        break;
    }
}

template <bool Mirror>
void BlitAdd(const SurfaceTarget& target, MemoryImage& src, int x, int y, const Rect& srcRect,
             const Color& color)
{
    Job job;
    if (!Place(target, src, x, y, srcRect, job))
        return;
    const Context c(target, color);
    if (!c.HasAddTables())
        return;
    job.mContext = &c;
    job.mValues = src.GetNativeAlpha(target.mFormat);
    src.UpdateAlphaFlags();
    job.mRuns = src.GetRLAdditive(target.mFormat);
    if (!job.mValues || !job.mRuns)
        return;
    job.mIndices = PaletteIndices(src);
    RunAdditiveFormat<Mirror>(job, target.mBitCount == 32, color != Color::White);
}

} // namespace

void BlitNormal(const SurfaceTarget& target, MemoryImage& src, int x, int y, const Rect& srcRect,
                const Color& color, const SurfaceCopyFn& hardwareCopy)
{
    Job job;
    if (!Place(target, src, x, y, srcRect, job))
        return;
    src.UpdateAlphaFlags();
    const bool white = color == Color::White;
    const bool direct = src.mVolatile && !hardwareCopy && white;
    if (direct || src.mHasAlpha || !white)
    {
        const Context c(target, color);
        job.mContext = &c;
        if (direct)
            BlitDirect(target, src, job);
        else
            BlitNative<false>(target, src, job, color);
        return;
    }

    // The copies need no colour: small opaque sprites are not charged for
    // the context.
    job.mContext = nullptr;
    if (hardwareCopy)
    {
        hardwareCopy();
        return;
    }
    const bool keyed = src.mHasTrans;
    if (target.mBitCount == 16 && !keyed)
    {
        if (const uint16_t* low = src.GetNative16(target.mFormat))
            CopyRows16(job, low);
        return;
    }
    job.mValues = src.GetNativeAlpha(target.mFormat);
    if (!job.mValues)
        return;
    job.mIndices = PaletteIndices(src);
    if (keyed)
        if (const KeySpans* spans = src.GetKeySpans())
        {
            if (target.mBitCount == 16)
            {
                // The 16-bit form is per pixel, palettised or not.
                if (const uint16_t* low = src.GetNative16(target.mFormat))
                    KeyedBySpans<uint16_t>(job, *spans,
                                           [low](uint16_t* d, size_t i, int n)
                                           { CopyRow(d, low + i, n); });
            }
            else if (const uint8_t* indices = job.mIndices)
                KeyedBySpans<uint32_t>(job, *spans,
                                       [values = job.mValues, indices](uint32_t* d, size_t i, int n)
                                       {
                                           for (int k = 0; k < n; ++k)
                                               d[k] = values[indices[i + size_t(k)]];
                                       });
            else
                KeyedBySpans<uint32_t>(job, *spans,
                                       [values = job.mValues](uint32_t* d, size_t i, int n)
                                       { CopyRow(d, values + i, n); });
            return;
        }
    if (target.mBitCount == 32)
        keyed ? RunOpaque<uint32_t, true>(job) : RunOpaque<uint32_t, false>(job);
    else
        RunOpaque<uint16_t, true>(job);
}

void BlitMirrorNormal(const SurfaceTarget& target, MemoryImage& src, int x, int y,
                      const Rect& srcRect, const Color& color)
{
    Job job;
    if (!Place(target, src, x, y, srcRect, job))
        return;
    const Context c(target, color);
    job.mContext = &c;
    src.UpdateAlphaFlags();
    BlitNative<true>(target, src, job, color);
}

void BlitAdditive(const SurfaceTarget& target, MemoryImage& src, int x, int y, const Rect& srcRect,
                  const Color& color)
{
    BlitAdd<false>(target, src, x, y, srcRect, color);
}

void BlitMirrorAdditive(const SurfaceTarget& target, MemoryImage& src, int x, int y,
                        const Rect& srcRect, const Color& color)
{
    BlitAdd<true>(target, src, x, y, srcRect, color);
}

void surface_blit::UsePaletteWalk(bool walk)
{
    gPaletteWalk = walk;
}

bool WritePixels32(const SurfaceTarget& target, const Rect& dest, const Image::PixelRowsFn& write)
{
    const NativeDisplay* d = target.mFormat;
    const bool byteArgb =
        d && d->mRedMask == 0xFF0000u && d->mGreenMask == 0xFF00u && d->mBlueMask == 0xFFu;
    if (!target.mBits || target.mBitCount != 32 || !byteArgb || target.mPitch % 4 != 0 ||
        !surface_blit::RectInside(dest, target.mWidth, target.mHeight))
        return false;
    if (dest.mWidth > 0 && dest.mHeight > 0)
        write(RowAt<uint32_t>(target, dest.mY) + dest.mX, ptrdiff_t(target.mPitch / 4));
    return true;
}

} // namespace FrameworkX
