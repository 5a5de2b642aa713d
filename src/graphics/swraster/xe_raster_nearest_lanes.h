// The nearest-texel blending span into 32-bit pixels (the particles of the
// menus and levels: scaled, turned and tinted sprites), written once over a
// vector width with the register wrappers of xe_simd.h. Included by
// xe_raster_span.cpp only, after xe_raster_bilinear_lanes.h of the same
// width (whose Stepped it uses): once for 128-bit registers and once, with
// XE_RASTER_WIDE_LANES set, inside an avx2 target region. No include guard
// on purpose.
//
// Each pixel keeps its 32-bit lane: blue and red in the 16-bit halves of
// one register, green in the low half of another. Every product of the
// pixel loop's lanes (a byte by a byte, or by 255 or 256) fits a half, so
// the halves give the pixel loop's values bit for bit.

#if XE_RASTER_WIDE_LANES
namespace Avx2
{
using namespace simd::Avx2;

// The nearest texel of each pixel, 0 where the flat index is not below the
// count; the count is at most 2^31, so every index read is positive as the
// gather takes it. The texture's fields are taken once, out of the loop.
struct NearestFetch
{
    NearestFetch(const SpanTexture& t, const uint32_t*)
        : width(Set32(uint32_t(t.width))), count(Set32(t.texelCount ^ 0x80000000u)),
          bits(reinterpret_cast<const int*>(t.bits))
    {
    }
    Vec operator()(Vec uu, Vec vv, uint32_t, uint32_t, uint32_t, uint32_t) const
    {
        const Vec index = Add32(_mm256_mullo_epi32(Srl32<16>(vv), width), Srl32<16>(uu));
        const Vec inside = _mm256_cmpgt_epi32(count, Xor(index, Set32(0x80000000u)));
        return _mm256_mask_i32gather_epi32(Zero(), bits, index, inside, 4);
    }
    Vec width;
    Vec count;
    const int* bits;
};

// The texels of a span that reads inside the texture throughout, in rows
// narrower than 2^15 (InsideTexels): the eight indices at once, as the
// narrow registers' InsideNearestFetch finds four, each texel then read on
// its own. Where the gather is slow (as on some processors), eight plain
// loads cost less.
struct InsideNearestFetch
{
    InsideNearestFetch(const SpanTexture& t, const uint32_t*)
        : factors(Set32(1u | uint32_t(t.width) << 16)), bits(t.bits)
    {
    }
    XE_RASTER_INLINE Vec operator()(Vec uu, Vec vv, uint32_t, uint32_t, uint32_t, uint32_t) const
    {
        alignas(32) uint32_t at[kPixels];
        Store(at, MulAdd16(Or(Srl32<16>(uu), And(vv, Set32(0xFFFF0000u))), factors));
        return _mm256_setr_epi32(int(bits[at[0]]), int(bits[at[1]]), int(bits[at[2]]),
                                 int(bits[at[3]]), int(bits[at[4]]), int(bits[at[5]]),
                                 int(bits[at[6]]), int(bits[at[7]]));
    }
    Vec factors;
    const uint32_t* bits;
};

// The texels of a span that stays on one texel row, its u stepping by at
// most one texel without wrapping (RowTexels): the block's columns lie in
// the kPixels from the first one's, read with one load and a permute.
struct RowFetch
{
    RowFetch(const SpanTexture&, const uint32_t* r) : row(r) {}
    Vec operator()(Vec uu, Vec, uint32_t u, uint32_t, uint32_t, uint32_t) const
    {
        const uint32_t first = u >> 16;
        const Vec texels = Load(row + first);
        return _mm256_permutevar8x32_epi32(texels, Sub32(Srl32<16>(uu), Set32(first)));
    }
    const uint32_t* row;
};
#else
namespace Sse2
{
using namespace simd::Sse2;

// Without a gather the texels are read one by one, from the pixel's own
// coordinates u + k * du and v + k * dv, which wrap as the loop's sums do,
// and put together in registers (through memory, the wide load would wait
// for the four narrow stores).
struct NearestFetch
{
    NearestFetch(const SpanTexture& t, const uint32_t*) : texture(t) {}
    Vec operator()(Vec, Vec, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) const
    {
        static_assert(kPixels == 4, "four texels a register");
        const uint32_t t0 = FetchNearest(texture, u, v);
        const uint32_t t1 = FetchNearest(texture, u + du, v + dv);
        const uint32_t t2 = FetchNearest(texture, u + 2 * du, v + 2 * dv);
        const uint32_t t3 = FetchNearest(texture, u + 3 * du, v + 3 * dv);
        return _mm_setr_epi32(int(t0), int(t1), int(t2), int(t3));
    }
    SpanTexture texture;
};

// The same for a texture of at most 2^15 texels in rows narrower than 2^15
// (a particle's): the four indices at once, from the lanes
// (v >> 16) * width + (u >> 16), as one multiply-add of the 16-bit column
// and row by 1 and the width. Where the column or the row reaches 2^15 the
// index is at least 2^15 (and below 2^32), so past the texels; the others
// are below 2^30. A texel outside is read at index 0 and cleared.
struct SmallNearestFetch
{
    static bool Takes(const SpanTexture& t)
    {
        return t.texelCount > 0 && t.texelCount <= 0x8000u && t.width >= 0 && t.width < 0x8000;
    }
    SmallNearestFetch(const SpanTexture& t, const uint32_t*)
        : factors(Set32(1u | uint32_t(t.width) << 16)), count(Set32(t.texelCount)), bits(t.bits)
    {
    }
    Vec operator()(Vec uu, Vec vv, uint32_t, uint32_t, uint32_t, uint32_t) const
    {
        const Vec pair = Or(Srl32<16>(uu), And(vv, Set32(0xFFFF0000u)));
        const Vec index = MulAdd16(pair, factors);
        const Vec inside = And(Eq32(And(pair, Set32(0x80008000u)), Zero()), Lt32(index, count));
        const Vec at = And(index, inside);
        const uint32_t i0 = uint32_t(_mm_cvtsi128_si32(at));
        const uint32_t i1 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 1)));
        const uint32_t i2 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 2)));
        const uint32_t i3 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 3)));
        return And(_mm_setr_epi32(int(bits[i0]), int(bits[i1]), int(bits[i2]), int(bits[i3])),
                   inside);
    }
    Vec factors;
    Vec count;
    const uint32_t* bits;
};

// SmallNearestFetch for a span that reads inside the texture throughout
// (InsideTexels): no lane needs the test.
struct InsideNearestFetch
{
    InsideNearestFetch(const SpanTexture& t, const uint32_t*)
        : factors(Set32(1u | uint32_t(t.width) << 16)), bits(t.bits)
    {
    }
    XE_RASTER_INLINE Vec operator()(Vec uu, Vec vv, uint32_t, uint32_t, uint32_t, uint32_t) const
    {
        const Vec index = MulAdd16(Or(Srl32<16>(uu), And(vv, Set32(0xFFFF0000u))), factors);
        const uint32_t i0 = uint32_t(_mm_cvtsi128_si32(index));
        const uint32_t i1 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)));
        const uint32_t i2 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 2)));
        const uint32_t i3 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 3)));
        return _mm_setr_epi32(int(bits[i0]), int(bits[i1]), int(bits[i2]), int(bits[i3]));
    }
    Vec factors;
    const uint32_t* bits;
};

// The texels of a span that stays on one texel row without wrapping
// (RowTexels): each pixel's column is u >> 16 of its own u, read straight
// from the row with no test. Four narrow loads cost fewer instructions
// than picking each lane's texel out of one wide load without a variable
// shuffle.
struct RowFetch
{
    RowFetch(const SpanTexture&, const uint32_t* r) : row(r) {}
    Vec operator()(Vec, Vec, uint32_t u, uint32_t, uint32_t du, uint32_t) const
    {
        static_assert(kPixels == 4, "four texels a register");
        const uint32_t t0 = row[u >> 16];
        const uint32_t t1 = row[(u + du) >> 16];
        const uint32_t t2 = row[(u + 2 * du) >> 16];
        const uint32_t t3 = row[(u + 3 * du) >> 16];
        return _mm_setr_epi32(int(t0), int(t1), int(t2), int(t3));
    }
    const uint32_t* row;
};
#endif

// Fetch's texels, each taken as opaque.
template <class Fetch> struct OpaqueFetch
{
    OpaqueFetch(const SpanTexture& t, const uint32_t* row) : fetch(t, row) {}
    Vec operator()(Vec uu, Vec vv, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) const
    {
        return Or(fetch(uu, vv, u, v, du, dv), Set32(0xFF000000u));
    }
    Fetch fetch;
};
template <bool kOpaque, class Fetch>
using Opaque = std::conditional_t<kOpaque, OpaqueFetch<Fetch>, Fetch>;

// What becomes of a block a span kernel worked out: stored, left as it
// was, or drawn by the pixel loop (a mix the lanes do not take).
enum : int
{
    kLoop = -1,
    kLeave = 0,
    kStore = 1,
};

// The n >= kPixels pixels of a span from (u, v) stepping (du, dv), a block
// at a time: block(uu, vv, ui, vi, at, out) works out the block at `at`,
// whose first pixel has coordinates (ui, vi) (lanes uu, vv), into out and
// says what becomes of it. A last part block is worked out first, from the
// pixels as they were, as the whole block that ends at the last pixel, and
// stored last: where it overlaps the block before, both give the same
// values. With kContextSteps the lanes' offsets k * du and k * dv are read
// from the context where they are those of du and dv.
template <bool kContextSteps = false, class Block>
void WalkSpanBlocks(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                    const PixelContext& c, PixelLoop loop, const Block& block)
{
    const int whole = n - n % kPixels;
    const uint32_t back = uint32_t(n - kPixels);
    Vec uu, vv;
    if (kContextSteps && c.stepsU[1] == du && c.stepsV[1] == dv)
    {
        uu = Add32(Set32(u), Load(c.stepsU));
        vv = Add32(Set32(v), Load(c.stepsV));
    }
    else
    {
        uu = Stepped(u, du);
        vv = Stepped(v, dv);
    }
    Vec last = Zero();
    int lastDone = kLeave;
    if (whole < n)
    {
        // The first block's lanes moved on, wrapping as the sums do: no
        // second multiply of the steps.
        const uint32_t ul = u + back * du, vl = v + back * dv;
        lastDone =
            block(Add32(uu, Set32(back * du)), Add32(vv, Set32(back * dv)), ul, vl, p + back, last);
    }
    const Vec stepU = Set32(du * uint32_t(kPixels));
    const Vec stepV = Set32(dv * uint32_t(kPixels));
    for (int i = 0; i < whole; i += kPixels)
    {
        uint32_t* const at = p + i;
        const uint32_t ui = u + uint32_t(i) * du, vi = v + uint32_t(i) * dv;
        Vec out;
        const int done = block(uu, vv, ui, vi, at, out);
        if (done == kStore)
            Store(at, out);
        else if (done == kLoop)
            loop(at, kPixels, ui, vi, du, dv, c);
        uu = Add32(uu, stepU);
        vv = Add32(vv, stepV);
    }
    if (lastDone == kStore)
        Store(p + back, last);
    else if (lastDone == kLoop)
        loop(p + whole, n - whole, u + uint32_t(whole) * du, v + uint32_t(whole) * dv, du, dv, c);
}

// n >= kPixels pixels into ARGB from (u, v) stepping (du, dv), as
// ShadePixel's lanes do them: a texel of alpha 8 or less leaves the pixel;
// the colour (when tinted) scales each channel and the alpha by
// (x * c) >> 8; a blend alpha of 240 or more stores the colour opaque, and
// a lower one mixes it in: (s * a >> 8) + (d * (256 - a) >> 8) over an
// opaque pixel (its channels first taken through (d * 255) >> 8), and a
// block holding any other mix goes to the pixel loop, `loop`, which gives
// what the whole span would have given there. The texels come from
// Fetch(c.texture, row), row as RowTexels gives it (RowFetch) or null.
template <bool kTinted, class Fetch>
void NearestSpanLanesArgb(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                          const PixelContext& c, PixelLoop loop, const uint32_t* row)
{
    const Fetch fetch(c.texture, row);
    const Vec rbMask = Set32(0x00FF00FFu);
    const Vec byte = Set32(0xFFu);
    const Vec opaque = Set32(0xFF000000u);
    // (x * y) >> 8 is taken as the high half of x * (y << 8), y at most
    // 255: the factors are kept shifted so that no product needs a shift.
    const Vec tintRb = Set32((c.blue | c.red << 16) << 8);
    const Vec tintG = Set32(c.green << 8);
    const Vec tintA = Set32(c.alpha);
    const Vec highByte = Set32(0xFF00u);
    const Vec nine = Set32(9);

    // The block of pixels at `at` whose first has coordinates (ui, vi)
    // (lanes uu, vv): 1 with what it stores in out, 0 where it leaves every
    // pixel, -1 where the pixel loop is to draw it (a mix the lanes do not
    // take).
    auto shade = [&](Vec uu, Vec vv, uint32_t ui, uint32_t vi, const uint32_t* at, Vec& out)
    {
        const Vec texel = fetch(uu, vv, ui, vi, du, dv);
        const Vec fetched = Srl32<24>(texel);
        const Vec skip = Lt32(fetched, nine);
        if (Bits(skip) == kAllBits)
            return int(kLeave);
        const Vec dst = Load(at);
        Vec rb = And(texel, rbMask);
        Vec green = And(Srl32<8>(texel), byte);
        // The blend alpha a, as a << 8.
        Vec a8;
        if constexpr (kTinted)
        {
            rb = MulHiU16(rb, tintRb);
            green = MulHiU16(green, tintG);
            a8 = And(Mul16(fetched, tintA), highByte);
        }
        else
            a8 = And(Srl32<16>(texel), highByte);
        const Vec full = Lt32(Set32(239u << 8 | 0xFFu), a8);
        const Vec dstRb = And(dst, rbMask);
        const Vec dstG = And(Srl32<8>(dst), byte);
        const Vec both = Or(a8, Sll32<16>(a8));
        const Vec plain = AndNot(Eq32(a8, Zero()), Eq32(Srl32<24>(dst), Set32(255)));
        if (Bits(AndNot(Or(Or(skip, full), plain), Set32(0xFFFFFFFFu))) != 0)
            return int(kLoop);
        // (256 - a) << 8 fits a half for the a of 1 or more that mixes
        // here; a lane of a = 0 is not taken from it.
        const Vec k = Add32(Sub32(Set32(0xFF00FF00u), both), Set32(0x01000100u));
        const Vec channelMax = Set32(0xFF00FF00u);
        const Vec keepRb = MulHiU16(MulHiU16(dstRb, channelMax), k);
        const Vec keepG = MulHiU16(MulHiU16(dstG, channelMax), k);
        // No sum of a lane that mixes passes 254 (a source channel of at
        // most 255 weighted by a, a kept one of at most 254 by 256 - a): the
        // halves need no clamp. The other lanes are not taken from it.
        const Vec mixRb = Add16(MulHiU16(rb, both), keepRb);
        const Vec mixG = Add16(MulHiU16(green, both), keepG);
        const Vec mixed = Or(Or(mixRb, Sll32<8>(mixG)), opaque);
        const Vec source = Or(Or(rb, Sll32<8>(green)), opaque);
        out = Select(skip, dst, Select(full, source, mixed));
        return int(kStore);
    };
    WalkSpanBlocks(p, n, u, v, du, dv, c, loop, shade);
}

// The same into 8-8-8 pixels, where the mix is (s * a >> 8) +
// (d * (255 - a) >> 8) over any pixel. Each channel of a pixel takes a
// 16-bit lane: the tint's four factors (the alpha's among them) scale a
// texel in one product, and the mix takes two. Every product is
// (x * y) >> 8 of a byte by a byte, taken as the high half of
// x * (y << 8); no sum passes 254, so the bytes come back unsaturated, and
// the alpha byte's is then set to 255. Without kMayBeFull no blend alpha
// reaches 240.
template <bool kTinted, bool kMayBeFull, class Fetch>
void NearestSpanLanes888(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                         const PixelContext& c, PixelLoop loop, const uint32_t* row)
{
    const Fetch fetch(c.texture, row);
    const Vec opaque = Set32(0xFF000000u);
    const Vec nine = Set32(9);
    // Blue, green, red and alpha factors, each shifted up a byte.
    const Vec tint = Channels16(c.blue << 8 | c.green << 24, c.red << 8 | c.alpha << 24);
    const Vec keepMax = Set16(0xFF00);
    auto shade = [&](Vec uu, Vec vv, uint32_t ui, uint32_t vi, const uint32_t* at, Vec& out)
    {
        const Vec texel = fetch(uu, vv, ui, vi, du, dv);
        const Vec fetched = Srl32<24>(texel);
        const Vec skip = Lt32(fetched, nine);
        if (Bits(skip) == kAllBits)
            return int(kLeave);
        const Vec dst = Load(at);
        Vec lo = LowChannels(texel);
        Vec hi = HighChannels(texel);
        if constexpr (kTinted)
        {
            lo = MulHiU16(lo, tint);
            hi = MulHiU16(hi, tint);
        }
        const Vec aLo = Sll16<8>(AlphaChannels(lo));
        const Vec aHi = Sll16<8>(AlphaChannels(hi));
        const Vec mixLo = Add16(MulHiU16(lo, aLo), MulHiU16(LowChannels(dst), Sub16(keepMax, aLo)));
        const Vec mixHi =
            Add16(MulHiU16(hi, aHi), MulHiU16(HighChannels(dst), Sub16(keepMax, aHi)));
        Vec drawn = Or(ChannelBytes(mixLo, mixHi), opaque);
        if constexpr (kMayBeFull)
        {
            const Vec source = kTinted ? ChannelBytes(lo, hi) : texel;
            const Vec full = Lt32(Set32(239), kTinted ? Srl32<24>(source) : fetched);
            drawn = Select(full, Or(source, opaque), drawn);
        }
        out = Select(skip, dst, drawn);
        return int(kStore);
    };
    WalkSpanBlocks(p, n, u, v, du, dv, c, loop, shade);
}

template <Format F, bool kTinted, class Fetch>
void NearestSpanLanes(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                      const PixelContext& c, PixelLoop loop, const uint32_t* row)
{
    if (n < kPixels)
        loop(p, n, u, v, du, dv, c);
    else if constexpr (F == Format::Argb8888)
        NearestSpanLanesArgb<kTinted, Fetch>(p, n, u, v, du, dv, c, loop, row);
    // Tinted by an alpha of 240 or less, no blend alpha (255 * alpha) >> 8
    // reaches 240.
    else if (kTinted && c.alpha <= 240)
        NearestSpanLanes888<kTinted, false, Fetch>(p, n, u, v, du, dv, c, loop, row);
    else
        NearestSpanLanes888<kTinted, true, Fetch>(p, n, u, v, du, dv, c, loop, row);
}

#include "graphics/xe_add_pixel_lanes.h"

// n pixels from (u, v) stepping (du, dv), as ShadePixel's additive members
// do them: each texel's colour (scaled by the factors when tinted, by its
// alpha with kAlpha) added to the pixel, saturating, its alpha kept. Every
// block is stored: a texel that adds nothing adds 0 to each byte, and the
// test for a block of such texels, taken on a halo's clear corners and
// missed where they end, cost more than the adds it saved.
template <bool kTinted, bool kAlpha, class Fetch>
void NearestAddSpanLanes(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                         const PixelContext& c, PixelLoop loop, const uint32_t* row)
{
    if (n < kPixels)
    {
        loop(p, n, u, v, du, dv, c);
        return;
    }
    const Fetch fetch(c.texture, row);
    const AddLanes factors = MakeAddLanes(c.add);
    auto add = [&](Vec uu, Vec vv, uint32_t ui, uint32_t vi, const uint32_t* at, Vec& out)
    {
        out = AddStep<!kTinted, kAlpha>(fetch(uu, vv, ui, vi, du, dv), Load(at), factors);
        return int(kStore);
    };
    WalkSpanBlocks<true>(p, n, u, v, du, dv, c, loop, add);
}

#if XE_RASTER_WIDE_LANES
// NearestAddSpanLanes for 0 < n < kPixels pixels that read inside the
// texture (InsideTexels): one block, whose lanes past the last pixel take
// the last pixel's coordinates (so they read inside too) and are neither
// read from the destination nor stored.
template <bool kTinted, bool kAlpha>
void NearestAddShortSpan(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                         const PixelContext& c)
{
    const InsideNearestFetch fetch(c.texture, nullptr);
    const Vec steps = _mm256_min_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), Set32(n - 1));
    const Vec uu = Add32(Set32(u), _mm256_mullo_epi32(steps, Set32(du)));
    const Vec vv = Add32(Set32(v), _mm256_mullo_epi32(steps, Set32(dv)));
    const Vec texels = fetch(uu, vv, u, v, du, dv);
    StoreFirst(p, AddStep<!kTinted, kAlpha>(texels, LoadFirst(p, n, 0), MakeAddLanes(c.add)), n);
}
#endif

} // namespace Avx2 / Sse2
