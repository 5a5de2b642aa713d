#pragma once
// The scan-line skeleton shared by every fill routine, specialised at
// compile time by destination format and feature flags.
//
// The skeleton orders the vertices by y, walks rows from the top vertex down
// and fills the pixels whose centres lie inside by the top-left rule, stepping
// texture coordinates and colour channels in 16.16 along the long edge and
// across each row. Spans and rows are cut to the clip rectangle; a cut span
// starts with the values it would have reached by stepping, so every pixel
// inside the clip comes out as if nothing had been cut.

#include "graphics/swraster/xe_raster.h"
#include "graphics/swraster/xe_raster_pixel.h"
#include "graphics/xe_add_pixel.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__GNUC__)
#define XE_RASTER_INLINE inline __attribute__((always_inline))
#define XE_RASTER_NOINLINE __attribute__((noinline))
#else
#define XE_RASTER_INLINE inline
#define XE_RASTER_NOINLINE
#endif

namespace FrameworkX
{
namespace Raster
{

// Stepped values: u, v for textured routines, alpha, red, green, blue for
// vertex-coloured ones; both sets lie next to each other.
enum : int
{
    kU = 0,
    kV = 1,
    kA = 2,
    kR = 3,
    kG = 4,
    kB = 5,
};

// Feature bits of the additive routines' templates, above the table's
// index bits: added instead of blended, and the texel's alpha scaling the
// colour it adds.
enum : unsigned
{
    kFillAdditive = 0x80,
    kFillAddAlpha = 0x100,
};

template <unsigned FL> struct Features
{
    static constexpr bool kTextured = (FL & TRIFILL_TEXTURED) != 0;
    static constexpr bool kBlend = (FL & TRIFILL_BLEND) != 0;
    static constexpr bool kVertex = (FL & TRIFILL_VERTEX_COLOR) != 0;
    static constexpr bool kColor = (FL & TRIFILL_COLOR) != 0;
    static constexpr bool kBilinear = (FL & TRIFILL_BILINEAR) != 0;
    static constexpr bool kAdditive = (FL & kFillAdditive) != 0;
    static constexpr bool kAddAlpha = (FL & kFillAddAlpha) != 0;
    static constexpr int kFirst = kTextured ? kU : kA;
    static constexpr int kEnd = kVertex ? kB + 1 : kV + 1;
};

struct PixelContext
{
    SpanTexture texture;
    uint32_t alpha;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
#if defined(XE_RASTER_LANES)
    __m128i colorLanes; // blue, green, red, 0
#endif
    AddFactors add; // the additive routines' factors
#if defined(XE_RASTER_LANES)
    // k * du and k * dv for k = 0..7, the additive spans' lane offsets,
    // worked out once a triangle; a span takes them only where they are
    // those of its own steps.
    alignas(32) uint32_t stepsU[8];
    alignas(32) uint32_t stepsV[8];
    // The additive spans' routine for this triangle (AddSpanFor).
    void (*addSpan)(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                    const PixelContext& c);
    // The texture's whole rows, as 16.16 bounds of u and v (SetTexelBox).
    uint32_t boxU;
    uint32_t boxV;
#endif
};

#if defined(XE_RASTER_LANES)
// A span whose first and last u lie below boxU and v below boxV reads
// only the texture's whole rows, and each of its texel indices lies below
// the count with its column and row below 2^15: the bounds a span's tests
// take first. Both 0 (no span inside) unless the rows are narrower than
// 2^15.
inline void SetTexelBox(PixelContext& c)
{
    const SpanTexture& t = c.texture;
    c.boxU = c.boxV = 0;
    if (t.width <= 0 || t.width >= 0x8000)
        return;
    const uint32_t rows = t.texelCount / uint32_t(t.width);
    c.boxU = uint32_t(t.width) << 16;
    c.boxV = (rows < 0x7FFF ? rows : 0x7FFF) << 16;
}
#endif

// The members that carry most drawing (textured, blend, nearest, with or
// without the drawing colour, into 32-bit pixels) work in lanes.
template <Format F, unsigned FL> constexpr bool UsesLanes()
{
#if defined(XE_RASTER_LANES)
    using Fe = Features<FL>;
    return (F == Format::Argb8888 || F == Format::Rgb888) && Fe::kTextured && Fe::kBlend &&
           !Fe::kBilinear && !Fe::kVertex;
#else
    return false;
#endif
}

// The bilinear blending members into 32-bit pixels without vertex colours
// work a few pixels at a time.
template <Format F, unsigned FL> constexpr bool UsesBilinearLanes()
{
#if defined(XE_RASTER_LANES)
    using Fe = Features<FL>;
    return (F == Format::Argb8888 || F == Format::Rgb888) && Fe::kTextured && Fe::kBlend &&
           Fe::kBilinear && !Fe::kVertex;
#else
    return false;
#endif
}

// So do the nearest tinted members that draw their texels opaque, through
// the blend's lanes with every texel's alpha taken as 255: the blend alpha
// (255 * a) >> 8 is then the opaque member's own, and nothing is skipped.
template <Format F, unsigned FL> constexpr bool UsesOpaqueTintLanes()
{
#if defined(XE_RASTER_LANES)
    using Fe = Features<FL>;
    return (F == Format::Argb8888 || F == Format::Rgb888) && Fe::kTextured && !Fe::kBlend &&
           Fe::kColor && !Fe::kBilinear && !Fe::kVertex && !Fe::kAdditive;
#else
    return false;
#endif
}

// The nearest-texel additive members into 32-bit pixels do too.
template <Format F, unsigned FL> constexpr bool UsesAddLanes()
{
#if defined(XE_RASTER_LANES)
    using Fe = Features<FL>;
    return (F == Format::Argb8888 || F == Format::Rgb888) && Fe::kAdditive && !Fe::kBilinear;
#else
    return false;
#endif
}

// The span of n pixels of such a member from the texture coordinates (u, v)
// of the first pixel and their steps; stores exactly what the pixel loop
// stores. NearestSpan does the same for the members of UsesLanes.
// Spans shorter than this keep the pixel loop.
constexpr int kShortNearestSpan = 12;
// The additive span has no per-block fallback to pay for: it takes any span
// of a 128-bit register's pixels or more.
constexpr int kShortAddSpan = 4;
template <Format F, unsigned FL>
void NearestSpan(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                 const PixelContext& c);
template <Format F, unsigned FL>
void BilinearSpan(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                  const PixelContext& c);
// NearestAddSpan for those of UsesAddLanes.
template <Format F, unsigned FL>
void NearestAddSpan(uint32_t* p, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                    const PixelContext& c);
#if defined(XE_RASTER_LANES)
// The routine that draws NearestAddSpan's pixels under the vector setting
// in force, chosen once a triangle: without the wide registers, the narrow
// ones' own, so that a span is one call.
template <Format F, unsigned FL> auto AddSpanFor() -> decltype(PixelContext::addSpan);
#endif

inline int32_t FieldOf(const FixedVertex& p, int field)
{
    switch (field)
    {
    case kU:
        return p.u;
    case kV:
        return p.v;
    case kA:
        return p.alpha;
    case kR:
        return p.red;
    case kG:
        return p.green;
    default:
        return p.blue;
    }
}

// Low 32 bits of (a * b) >> shift. The product may pass 64 bits for
// slivers; only bits shift..shift+31 are kept, and those are the same for
// the wrapped product as for the exact one.
template <int kShift> inline int32_t MulShift(int64_t a, int64_t b)
{
    return static_cast<int32_t>(
        static_cast<uint32_t>((static_cast<uint64_t>(a) * static_cast<uint64_t>(b)) >> kShift));
}

// First row whose sample line lies at or below y.
inline int64_t FirstRow(int32_t y)
{
    return (int64_t(y) + 0xFFFF) >> 16;
}

// The modulator of a textured pixel: the drawing colour, the interpolated
// vertex colour, or their product.
template <unsigned FL>
XE_RASTER_INLINE void Modulator(const uint32_t (&s)[6], const PixelContext& c, uint32_t& ma,
                                uint32_t& mr, uint32_t& mg, uint32_t& mb)
{
    using Fe = Features<FL>;
    if constexpr (Fe::kVertex && Fe::kColor)
    {
        ma = (s[kA] * c.alpha) >> 24;
        mr = (s[kR] * c.red) >> 24;
        mg = (s[kG] * c.green) >> 24;
        mb = (s[kB] * c.blue) >> 24;
    }
    else if constexpr (Fe::kVertex)
    {
        ma = s[kA] >> 16;
        mr = s[kR] >> 16;
        mg = s[kG] >> 16;
        mb = s[kB] >> 16;
    }
    else
    {
        ma = c.alpha;
        mr = c.red;
        mg = c.green;
        mb = c.blue;
    }
}

// Every stage of one pixel, in order: fetch, skip test, modulation, opaque
// or mix.
template <Format F, unsigned FL>
XE_RASTER_INLINE void ShadePixel(typename PixelOf<F>::Type* p, const uint32_t (&s)[6],
                                 const PixelContext& c)
{
    using Fe = Features<FL>;
    if constexpr (Fe::kAdditive)
    {
        const uint32_t t = Fe::kBilinear ? FetchBilinear(c.texture, s[kU], s[kV])
                                         : FetchNearest(c.texture, s[kU], s[kV]);
        if constexpr (F == Format::Rgb565)
            AddPixel565(*p, t, c.add.r, c.add.g, c.add.b);
        else if constexpr (F == Format::Rgb555)
            AddPixel555(*p, t, c.add.r, c.add.g, c.add.b);
        else
            *p = AddPixel(*p, t, c.add, Fe::kAddAlpha);
    }
    else if constexpr (!Fe::kTextured)
    {
        uint32_t a = s[kA];
        if (a > 0xF00000u)
            StoreOpaque<F>(p, (((s[kR] >> 16) & 0xFFu) << 16) | (((s[kG] >> 16) & 0xFFu) << 8) |
                                  ((s[kB] >> 16) & 0xFFu));
        else if (a > 0x80000u)
            MixVertexColor<F>(p, a >> 16, s[kR], s[kG], s[kB]);
    }
    else
    {
        uint32_t t;
        if constexpr (Fe::kBilinear)
            t = FetchBilinear(c.texture, s[kU], s[kV]);
        else
            t = FetchNearest(c.texture, s[kU], s[kV]);

#if defined(XE_RASTER_LANES)
        if constexpr (UsesLanes<F, FL>())
        {
            const uint32_t fetched = t >> 24;
            if (fetched <= 8)
                return;
            __m128i src = Lanes(t);
            uint32_t a = fetched;
            if constexpr (Fe::kColor)
            {
                src = MulShift8(src, c.colorLanes);
                a = (fetched * c.alpha) >> 8;
            }
            if (a >= 240)
                *p = Bytes(src) | 0xFF000000u;
            else
                MixLanes<F>(p, a, src);
            return;
        }
#endif
        if constexpr (!Fe::kBlend)
        {
            if constexpr (!Fe::kColor && !Fe::kVertex)
                StoreOpaque<F>(p, t);
            else
            {
                uint32_t ma, mr, mg, mb;
                Modulator<FL>(s, c, ma, mr, mg, mb);
                uint32_t src = ModulateRgb(t, mr, mg, mb);
                // The texel's alpha takes no part here.
                uint32_t a = (ma * 255u) >> 8;
                if (a >= 240)
                    StoreOpaque<F>(p, src);
                else
                    Mix<F, false>(p, a, src);
            }
        }
        else
        {
            uint32_t fetched = t >> 24;
            if (fetched <= 8)
                return;
            uint32_t a;
            uint32_t src;
            if constexpr (!Fe::kColor && !Fe::kVertex)
            {
                a = fetched;
                src = t & 0xFFFFFFu;
            }
            else
            {
                uint32_t ma, mr, mg, mb;
                Modulator<FL>(s, c, ma, mr, mg, mb);
                a = (fetched * ma) >> 8;
                src = ModulateRgb(t, mr, mg, mb);
                // A bilinear colour stays weighted by the whole blend alpha.
                if constexpr (Fe::kBilinear)
                    src = ScaleRgb(src, ma);
            }
            if (a >= 240)
                StoreOpaque<F>(p, src);
            else
                Mix<F, Fe::kBilinear>(p, a, src);
        }
    }
}

template <Format F, unsigned FL>
XE_RASTER_INLINE void DrawSpan(typename PixelOf<F>::Type* p, int n, uint32_t (&s)[6],
                               const int32_t (&grad)[6], const PixelContext& c)
{
    using Fe = Features<FL>;
    if constexpr (UsesAddLanes<F, FL>())
    {
#if defined(XE_RASTER_LANES)
        if (n >= kShortAddSpan && UseNearestSpans())
        {
            c.addSpan(p, n, s[kU], s[kV], grad[kU], grad[kV], c);
            return;
        }
#endif
    }
    else if constexpr ((F == Format::Argb8888 || F == Format::Rgb888) && Fe::kTextured &&
                       !Fe::kAdditive && !Fe::kBlend && !Fe::kVertex && !Fe::kColor)
    {
        if (CopyTexels(p, n, s[kU], s[kV], grad[kU], grad[kV], c.texture))
            return;
    }
    if constexpr (UsesBilinearLanes<F, FL>())
    {
        BilinearSpan<F, FL>(p, n, s[kU], s[kV], grad[kU], grad[kV], c);
        return;
    }
    if constexpr (UsesLanes<F, FL>() || UsesOpaqueTintLanes<F, FL>())
    {
        // A short span (a small sprite's) costs the lanes more than it saves.
        if (n >= kShortNearestSpan && UseNearestSpans())
        {
            NearestSpan<F, FL>(p, n, s[kU], s[kV], grad[kU], grad[kV], c);
            return;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        ShadePixel<F, FL>(p + i, s, c);
        for (int f = Fe::kFirst; f < Fe::kEnd; ++f)
            s[f] += static_cast<uint32_t>(grad[f]);
    }
}

template <Format F, unsigned FL>
void FillTriangle(const FixedVertex* records, void* bits, int pitch, const SpanTexture* texture,
                  const SpanColor* color, const SpanClip* clip)
{
    using Fe = Features<FL>;
    using Pixel = typename PixelOf<F>::Type;
    constexpr int kFirst = Fe::kFirst;
    constexpr int kEnd = Fe::kEnd;

    // A colour alpha of 0 makes every blend alpha 0, where the mixes would
    // still take a step off the pixel (their weight of the destination stops
    // short of whole): nothing is drawn.
    if constexpr (Fe::kColor && !Fe::kAdditive)
        if (color->alpha == 0)
            return;

    PixelContext ctx{};
    if constexpr (Fe::kTextured)
    {
        ctx.texture = *texture;
#if defined(XE_RASTER_LANES)
        SetTexelBox(ctx);
#endif
    }
    if constexpr (Fe::kColor)
    {
        ctx.alpha = static_cast<uint32_t>(color->alpha);
        ctx.red = static_cast<uint32_t>(color->red);
        ctx.green = static_cast<uint32_t>(color->green);
        ctx.blue = static_cast<uint32_t>(color->blue);
#if defined(XE_RASTER_LANES)
        ctx.colorLanes = _mm_setr_epi16(static_cast<short>(ctx.blue), static_cast<short>(ctx.green),
                                        static_cast<short>(ctx.red), 0, 0, 0, 0, 0);
#endif
    }
    if constexpr (Fe::kAdditive)
        ctx.add = Fe::kColor ? AddFactors{ctx.alpha * ctx.red / 255, ctx.alpha * ctx.green / 255,
                                          ctx.alpha * ctx.blue / 255}
                             : AddFactors{256, 256, 256};

    const FixedVertex* p0 = &records[0];
    const FixedVertex* p1 = &records[1];
    const FixedVertex* p2 = &records[2];

    // Vertex colour and drawing colour together: the colour is folded into
    // this triangle's own copies of the vertices, never into the caller's.
    FixedVertex scaled[3];
    if constexpr (Fe::kVertex && Fe::kColor)
    {
        for (int i = 0; i < 3; ++i)
        {
            scaled[i] = records[i];
            scaled[i].alpha =
                static_cast<int32_t>((static_cast<uint32_t>(records[i].alpha) * ctx.alpha) >> 8);
            scaled[i].red =
                static_cast<int32_t>((static_cast<uint32_t>(records[i].red) * ctx.red) >> 8);
            scaled[i].green =
                static_cast<int32_t>((static_cast<uint32_t>(records[i].green) * ctx.green) >> 8);
            scaled[i].blue =
                static_cast<int32_t>((static_cast<uint32_t>(records[i].blue) * ctx.blue) >> 8);
        }
        p0 = &scaled[0];
        p1 = &scaled[1];
        p2 = &scaled[2];
    }

    // Order by y; of equal ys the one passed first stays first.
    const FixedVertex* top = p0;
    const FixedVertex* other = p1;
    if (p1->y < p0->y)
    {
        top = p1;
        other = p0;
    }
    const FixedVertex* bottom = p2;
    const FixedVertex* middle = other;
    if (other->y > p2->y)
    {
        bottom = other;
        middle = p2;
    }
    if (top->y > middle->y)
    {
        const FixedVertex* swap = top;
        top = middle;
        middle = swap;
    }

    const int64_t topRow = FirstRow(top->y);
    const int64_t middleRow = FirstRow(middle->y);
    const int64_t bottomRow = FirstRow(bottom->y);
    if (topRow == bottomRow)
        return;

    // Long edge, top to bottom.
    const int64_t dy = int64_t(bottom->y) - top->y;
    const int64_t reciprocal = (int64_t(1) << 48) / dy;
    const int32_t longSlopeX = MulShift<32>(int64_t(bottom->x) - top->x, reciprocal);
    int32_t longSlope[6] = {};
    for (int f = kFirst; f < kEnd; ++f)
        longSlope[f] = MulShift<32>(int64_t(FieldOf(*bottom, f)) - FieldOf(*top, f), reciprocal);

    // The long edge through the middle vertex leaves no area (and no span
    // width to divide by).
    const int64_t dyMiddle = int64_t(middle->y) - top->y;
    const int32_t xLongAtMiddle = static_cast<int32_t>(
        static_cast<uint32_t>(top->x) + static_cast<uint32_t>(MulShift<16>(longSlopeX, dyMiddle)));
    if (middle->x == xLongAtMiddle)
        return;
    const bool middleRight = xLongAtMiddle < middle->x;

    const int32_t preY = static_cast<int32_t>(topRow * 65536 - top->y);
    uint32_t longX =
        static_cast<uint32_t>(top->x) + static_cast<uint32_t>(MulShift<16>(longSlopeX, preY));
    uint32_t longValue[6] = {};
    for (int f = kFirst; f < kEnd; ++f)
        longValue[f] = static_cast<uint32_t>(FieldOf(*top, f)) +
                       static_cast<uint32_t>(MulShift<16>(longSlope[f], preY));

    // Gradients across a row, from the middle vertex and the long edge at its y.
    const int64_t width = int64_t(middle->x) - xLongAtMiddle;
    const int64_t widthReciprocal = (int64_t(1) << 48) / width;
    int32_t grad[6] = {};
    for (int f = kFirst; f < kEnd; ++f)
    {
        int64_t longAtMiddle =
            int64_t(FieldOf(*top, f)) + ((int64_t(longSlope[f]) * dyMiddle) >> 16);
        grad[f] = MulShift<32>(int64_t(FieldOf(*middle, f)) - longAtMiddle, widthReciprocal);
    }

#if defined(XE_RASTER_LANES)
    if constexpr (UsesAddLanes<F, FL>())
    {
        for (int k = 0; k < 8; ++k)
        {
            ctx.stepsU[k] = uint32_t(k) * static_cast<uint32_t>(grad[kU]);
            ctx.stepsV[k] = uint32_t(k) * static_cast<uint32_t>(grad[kV]);
        }
        ctx.addSpan = AddSpanFor<F, FL>();
    }
#endif

    const std::ptrdiff_t rowStep = static_cast<std::ptrdiff_t>(
        (static_cast<uint32_t>(pitch) >> PixelOf<F>::kShift) << PixelOf<F>::kShift);
    unsigned char* const base = static_cast<unsigned char*>(bits);
    const int64_t clipX0 = clip->x0;
    const int64_t clipX1 = clip->x1;

    // Upper part (top to middle), then lower part (middle to bottom); the
    // long edge carries on from one to the other.
    for (int part = 0; part < 2; ++part)
    {
        int64_t row;
        int64_t rowEnd;
        uint32_t shortX;
        int32_t shortSlope;
        if (part == 0)
        {
            if (middleRow <= topRow)
                continue;
            // A flat-bottomed triangle's short edge spans the long one's rows.
            const int64_t r = dyMiddle == dy ? reciprocal : (int64_t(1) << 48) / dyMiddle;
            shortSlope = MulShift<32>(int64_t(middle->x) - top->x, r);
            shortX = static_cast<uint32_t>(top->x) +
                     static_cast<uint32_t>(MulShift<16>(shortSlope, preY));
            row = topRow;
            rowEnd = middleRow;
        }
        else
        {
            if (bottomRow <= middleRow)
                break;
            const int64_t dyLower = int64_t(bottom->y) - middle->y;
            // Likewise a flat-topped one's.
            const int64_t r = dyLower == dy ? reciprocal : (int64_t(1) << 48) / dyLower;
            shortSlope = MulShift<32>(int64_t(bottom->x) - middle->x, r);
            const int32_t preMiddle = static_cast<int32_t>(middleRow * 65536 - middle->y);
            shortX = static_cast<uint32_t>(middle->x) +
                     static_cast<uint32_t>(MulShift<16>(shortSlope, preMiddle));
            row = middleRow;
            rowEnd = bottomRow;
        }

        // Rows above the clip are stepped over in one go.
        if (row < clip->y0)
        {
            const int64_t skipTo = rowEnd < clip->y0 ? rowEnd : clip->y0;
            const uint32_t k = static_cast<uint32_t>(skipTo - row);
            longX += k * static_cast<uint32_t>(longSlopeX);
            shortX += k * static_cast<uint32_t>(shortSlope);
            for (int f = kFirst; f < kEnd; ++f)
                longValue[f] += k * static_cast<uint32_t>(longSlope[f]);
            row = skipTo;
        }
        const int64_t stop = rowEnd < clip->y1 ? rowEnd : clip->y1;

        // The edges move by a fixed step a row, so where both ends of both
        // stay clear of wrapping and their columns lie within the clip's,
        // every row's span does too and is drawn uncut.
        bool uncut = false;
        if (row < stop && clipX1 - clipX0 <= 0x7FFF)
        {
            const int64_t last = stop - 1 - row;
            const int64_t ends[4] = {
                static_cast<int32_t>(longX),
                static_cast<int32_t>(longX) + last * longSlopeX,
                static_cast<int32_t>(shortX),
                static_cast<int32_t>(shortX) + last * shortSlope,
            };
            uncut = true;
            for (int64_t x : ends)
                uncut = uncut && x >= INT32_MIN && x <= INT32_MAX - 0xFFFF &&
                        ((x + 0xFFFF) >> 16) >= clipX0 && ((x + 0xFFFF) >> 16) <= clipX1;
        }

        // cut: 0 uncut, 1 cut to the clip's columns, 2 also to the window's.
        auto rows = [&](auto cut)
        {
            constexpr int kCut = decltype(cut)::value;
            for (; row < stop; ++row)
            {
                const uint32_t left = middleRight ? longX : shortX;
                const uint32_t right = middleRight ? shortX : longX;
                const uint32_t first = (left + 0xFFFFu) & 0xFFFF0000u;
                const uint32_t end = (right + 0xFFFFu) & 0xFFFF0000u;
                const int32_t count = static_cast<int32_t>(end - first) >> 16;
                if (count > 0)
                {
                    const int32_t column = static_cast<int32_t>(first) >> 16;
                    int64_t c0 = column;
                    int64_t c1 = int64_t(column) + count;
                    if constexpr (kCut > 0)
                    {
                        c0 = c0 < clipX0 ? clipX0 : c0;
                        c1 = c1 > clipX1 ? clipX1 : c1;
                    }
                    if constexpr (kCut > 1)
                    {
                        const int32_t* window = clip->columns + 2 * (row - clip->y0);
                        c0 = c0 < window[0] ? window[0] : c0;
                        c1 = c1 > window[1] ? window[1] : c1;
                    }
                    if (c0 < c1)
                    {
                        // Values at the first pixel, carried from the long edge
                        // on whichever side it lies, then moved on to the
                        // first pixel inside the clip.
                        const int32_t d = static_cast<int32_t>(first - longX);
                        uint32_t values[6] = {};
                        for (int f = kFirst; f < kEnd; ++f)
                            values[f] =
                                longValue[f] + static_cast<uint32_t>(MulShift<16>(grad[f], d));
                        if constexpr (kCut > 0)
                        {
                            const uint32_t k = static_cast<uint32_t>(c0 - column);
                            for (int f = kFirst; f < kEnd; ++f)
                                values[f] += k * static_cast<uint32_t>(grad[f]);
                        }
                        Pixel* p = reinterpret_cast<Pixel*>(base + row * rowStep) + c0;
                        if (row + 2 < stop)
                        {
                            const unsigned char* ahead =
                                reinterpret_cast<const unsigned char*>(p) + 2 * rowStep;
                            const std::ptrdiff_t bytes = (c1 - c0) * std::ptrdiff_t(sizeof(Pixel));
                            for (std::ptrdiff_t b = 0; b < bytes && b < 512; b += 64)
                                __builtin_prefetch(ahead + b, 1);
                        }
                        DrawSpan<F, FL>(p, static_cast<int>(c1 - c0), values, grad, ctx);
                    }
                }
                longX += static_cast<uint32_t>(longSlopeX);
                shortX += static_cast<uint32_t>(shortSlope);
                for (int f = kFirst; f < kEnd; ++f)
                    longValue[f] += static_cast<uint32_t>(longSlope[f]);
            }
        };
        if (Fe::kAdditive && clip->columns)
        {
            if constexpr (Fe::kAdditive)
                rows(std::integral_constant<int, 2>{});
        }
        else if (uncut)
            rows(std::integral_constant<int, 0>{});
        else
            rows(std::integral_constant<int, 1>{});
        // Rows past the clip's bottom: the lower part lies below them too.
        if (stop < rowEnd)
            break;
    }
}

} // namespace Raster
} // namespace FrameworkX
