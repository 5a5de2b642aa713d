// Row kernels of the surface blits written once over a vector width, with
// the register wrappers of xe_simd.h. Included by xe_surface_blit_simd.cpp
// only: once with XE_SB_SSE2 for 128-bit lanes and once with XE_SB_AVX2
// (inside an avx2 target region) for 256-bit ones. No include guard on
// purpose.
//
// Every kernel gives exactly its scalar formula's values.

#if XE_SB_AVX2
namespace Avx2
{
using namespace simd::Avx2;
#else
namespace Sse2
{
using namespace simd::Sse2;
#endif

// mask ? a : b. Without a blend instruction b ^ ((a ^ b) & mask) needs no
// copy of the mask, which the and-or form reads twice.
inline Vec Pick(Vec mask, Vec a, Vec b)
{
#if XE_SB_AVX2
    return Select(mask, a, b);
#else
    return Xor(b, And(Xor(a, b), mask));
#endif
}

// Step g's pixels: each lane picks from one of Most + 1 loads shifted from
// the step's first source pixel. The shifts come negated: a shift of one is
// the lane's mask already.
template <int Most>
inline Vec LoadShifted(const uint32_t* s, const int* first, const int32_t* shifts, int g)
{
    const uint32_t* at = s + first[g];
    Vec v = Load(at);
    if constexpr (Most == 1)
        v = Pick(Load(shifts + size_t(g) * kPixels), Load(at + 1), v);
    else if constexpr (Most > 1)
    {
        const Vec e = Load(shifts + size_t(g) * kPixels);
        for (int k = 1; k <= Most; ++k)
            v = Pick(Eq32(e, Set32(uint32_t(-k))), Load(at + k), v);
    }
    return v;
}

template <int Most>
void GatherShiftedBy(uint32_t* out, const uint32_t* s, const int* first, const int32_t* shifts,
                     int steps)
{
    for (int g = 0; g < steps; ++g)
        Store(out + size_t(g) * kPixels, LoadShifted<Most>(s, first, shifts, g));
}

// See GatherShifted: one load a shift, each lane taking the one it names.
void GatherShifted(uint32_t* out, const uint32_t* s, const int* first, const int32_t* shifts,
                   int steps, int most)
{
    static_assert(kMostGatherShift == 3, "one form per shift");
    switch (most)
    {
    case 0:
        GatherShiftedBy<0>(out, s, first, shifts, steps);
        break;
    case 1:
        GatherShiftedBy<1>(out, s, first, shifts, steps);
        break;
    case 2:
        GatherShiftedBy<2>(out, s, first, shifts, steps);
        break;
    default:
        GatherShiftedBy<3>(out, s, first, shifts, steps);
        break;
    }
}

// Lanes whose alpha byte is 0.
inline Vec Clear(Vec n)
{
    return Eq32(Srl32<24>(n), Zero());
}

// The low 16 bits of each 32-bit value of a and then b.
inline Vec Low16(Vec a, Vec b)
{
    return Pack32(Sra32<16>(Sll32<16>(a)), Sra32<16>(Sll32<16>(b)));
}

// d_c * f + n_c * k_c >> 8 for each byte channel c, worked where the channels
// lie (blue and red in the low and high 16-bit lanes of x & 0x00FF00FF,
// green in the low lane of x >> 8), so that nothing is unpacked. f is each
// pixel's factor in the low 16 bits of its 32-bit lane; krb holds k_r << 16 |
// k_b and kg k_g in every lane. Both products are below 2^16 and their sum
// wraps modulo 2^16, which keeps the bits 8..15 the formulas keep. The top
// byte comes out 0.
// f2: the factor in both 16-bit halves of each lane.
inline Vec MixChannels2(Vec d, Vec n, Vec f2, Vec krb, Vec kg)
{
    const Vec lowBytes = Set32(0x00FF00FF);
    const Vec rb = Srl16<8>(Add16(Mul16(And(d, lowBytes), f2), Mul16(And(n, lowBytes), krb)));
    const Vec g = And(Add16(Mul16(Srl16<8>(d), f2), Mul16(Srl16<8>(n), kg)), Set32(0x0000FF00));
    return Or(rb, g);
}

inline Vec MixChannels(Vec d, Vec n, Vec f, Vec krb, Vec kg)
{
    return MixChannels2(d, n, Or(f, Sll32<16>(f)), krb, kg);
}

#if XE_SB_AVX2
// MixChannels2 where every k_c is a and f is 256 - a, a at least 1 (white
// at alpha a over opaque pixels), by one multiply-add of each channel's byte
// pair: the bytes taken less 128 so that they are signed, the sum is
// d * f + n * a - 32768 (f + a is 256), within 16 bits, and its top byte
// less 128 is the formula's. The alpha pair weighs 0: the top byte comes out
// 0. (Without a byte multiply-add the lerp saves nothing over the mix.)
inline Vec LerpWeights(uint32_t a)
{
    const uint64_t f = 256 - a, pair = f | uint64_t(a) << 8;
    return _mm256_set1_epi64x(int64_t(pair | pair << 16 | pair << 32));
}
inline Vec LerpChannels(Vec d, Vec n, Vec weights)
{
    const Vec bias = Set32(0x80808080u);
    const Vec dx = Xor(d, bias), nx = Xor(n, bias);
    const Vec lo =
        _mm256_srai_epi16(_mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(dx, nx)), 8);
    const Vec hi =
        _mm256_srai_epi16(_mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(dx, nx)), 8);
    return Xor(_mm256_packs_epi16(lo, hi), Set32(0x00808080));
}
#endif

inline uint8_t* RowBytes(const RectJob& r, int row)
{
    return r.mDest + ptrdiff_t(row) * r.mPitch;
}

// F-blend-32 on one register: each channel c of the destination kept as
// (c * (256 - A)) >> 8, in the 16-bit lanes where it already lies (blue and
// red in the low and high lanes of d & 0x00FF00FF, green in the low lane of
// d >> 8), so that nothing is unpacked; each product stays below 2^16. Alpha
// 255 gives N (the copy); alpha 0 leaves the pixel, its top byte included.
inline Vec Over32(Vec d, Vec s)
{
    const Vec a = Srl32<24>(s);
    const Vec f = Sub32(Set32(256), a);
    const Vec f2 = Or(f, Sll32<16>(f));
    const Vec rb = Srl16<8>(Mul16(And(d, Set32(0x00FF00FF)), f2));
    const Vec g = And(Mul16(Srl16<8>(d), f2), Set32(0x0000FF00));
    return Select(Eq32(a, Zero()), d, Add32(Or(rb, g), s));
}

// Each value's alpha in a 16-bit lane, a's values then b's.
inline Vec Alpha16(Vec a, Vec b)
{
    return Pack32(Srl32<24>(a), Srl32<24>(b));
}

// F-blend-565 on one register of 16-bit pixels at d, with the alpha and the
// low 16 bits of their native values N in 16-bit lanes. With
// k = (256 - A) >> 3 each channel c keeps (c * k) >> 5, red taken down to
// the low bits first so that its product stays below 2^16; N is then added
// over all 16 bits, carries and all, as the scalar sum does. Alpha 255 gives
// k = 0, the copy. Alpha 0 gives k = 32, which keeps every channel, and N is
// 0 there (premultiplied): the pixel is left without a select.
inline Vec Over565Lanes(Vec dd, Vec alpha, Vec low)
{
    const Vec greenMask = Set16(0x07E0);
    const Vec blueMask = Set16(0x001F);
    const Vec k = Srl16<3>(Sub16(Set16(256), alpha));
    const Vec red = Sll16<11>(Srl16<5>(Mul16(Srl16<11>(dd), k)));
    const Vec green = And(Srl16<5>(Mul16(And(dd, greenMask), k)), greenMask);
    const Vec blue = Srl16<5>(Mul16(And(dd, blueMask), k));
    return Add16(Or(Or(red, green), blue), low);
}

// The same from two registers of native values.
inline Vec Over565(Vec dd, Vec na, Vec nb)
{
    return Over565Lanes(dd, Alpha16(na, nb), Low16(na, nb));
}

// A row's pixels from i to end by its runs (R, of the source alpha): a
// clear run is skipped and an opaque one copied with one test each, whatever
// their length (the opaque runs after it too: a run stops at 255 pixels); a
// translucent run is blended a block of 'step' at a time with no test
// between its whole blocks. The pixels left between runs, a sprite's edge,
// are blended a block at a time too, a block reaching into the runs after it
// as far as it must, up to w, the row's width. copy(i, len) copies len (at
// least step) pixels from i, blend(i) blends the block at i, pixel(i) does
// one pixel. Returns where the walk ended: end, or past it where the last
// block reached.
template <int step, typename Copy, typename BlendBlock, typename Pixel>
inline int OverRow(const uint32_t* n, const uint8_t* runs, int i, int end, int w, Copy copy,
                   BlendBlock blend, Pixel pixel)
{
    while (i < end && i + step <= w)
    {
        const uint32_t a = n[i] >> 24;
        const int run = runs[i];
        if (run >= step)
        {
            // At least a step: the loop runs while a step's pixels remain.
            const int len = std::min(run, w - i);
            if (a == 0)
            {
                i += len;
                continue;
            }
            if (a == 255)
            {
                int to = i + len;
                if (run == 255)
                    while (to < w && (n[to] >> 24) == 255)
                        to += std::min<int>(runs[to], w - to);
                copy(i, to - i);
                i = to;
                continue;
            }
            // The same blocks the edge loop would blend, without its tests.
            for (const int last = i + len - step; i <= last; i += step)
                blend(i);
            continue;
        }
        blend(i);
        i += step;
    }
    for (; i < end; ++i)
        pixel(i);
    return i;
}

// Opaque runs this long or longer are copied by CopyLong: a call, with its
// wider stores, then costs less than the steps of a register.
constexpr int kLongOverCopy = 64;

// Two registers a step, tested together: the blocks of a sprite's ground
// and inside are skipped or copied with one test each. With the source's
// runs, they are walked instead, and with its spans only the spans' pixels.
void OverRect(const RectJob& r)
{
    // Kept in a register: the stores could otherwise change it.
    const int w = r.mWidth;
    const Vec alphaMask = Set32(0xFF000000u);
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        if (r.mRuns)
        {
            const uint8_t* runs = r.mRuns + size_t(row) * r.mStride;
            auto copy = [&](int i, int len)
            {
                if (len >= kLongOverCopy)
                {
                    CopyLong(d + i, n + i, size_t(len) * 4);
                    return;
                }
                // The last step overlaps the one before it.
                for (int k = i; k < i + len - kPixels; k += kPixels)
                    Store(d + k, Load(n + k));
                Store(d + i + len - kPixels, Load(n + i + len - kPixels));
            };
            auto blend = [&](int i) { Store(d + i, Over32(Load(d + i), Load(n + i))); };
            auto pixel = [&](int i)
            {
                if (n[i] >= 0x01000000u)
                    d[i] = Blend32(d[i], n[i]);
            };
            if (!r.mSpans)
            {
                OverRow<kPixels>(n, runs, 0, w, w, copy, blend, pixel);
                continue;
            }
            // A block may reach into the next span: the walk goes on from
            // where it ended, so that no pixel is blended twice.
            const uint32_t* rowStart = r.mSpans->mRowStart.data() + r.mSpanRow + row;
            const KeySpans::Span* s = r.mSpans->mSpans.data() + rowStart[0];
            const KeySpans::Span* const last = r.mSpans->mSpans.data() + rowStart[1];
            int i = 0;
            for (; s != last; ++s)
            {
                const int from = int(s->mX) - r.mSpanColumn;
                if (from >= w)
                    break;
                const int to = std::min(from + int(s->mCount), w);
                if (to > i)
                    i = OverRow<kPixels>(n, runs, std::max(from, i), to, w, copy, blend, pixel);
            }
            continue;
        }
        int i = 0;
        for (; i + 2 * kPixels <= w; i += 2 * kPixels)
        {
            const Vec s0 = Load(n + i), s1 = Load(n + i + kPixels);
            if (Bits(Eq32(And(Or(s0, s1), alphaMask), Zero())) == kAllBits)
                continue;
            if (Bits(Eq32(And(And(s0, s1), alphaMask), alphaMask)) == kAllBits)
            {
                Store(d + i, s0);
                Store(d + i + kPixels, s1);
                continue;
            }
            Store(d + i, Over32(Load(d + i), s0));
            Store(d + i + kPixels, Over32(Load(d + i + kPixels), s1));
        }
        if (i + kPixels <= w)
        {
            Store(d + i, Over32(Load(d + i), Load(n + i)));
            i += kPixels;
        }
        for (; i < w; ++i)
            if (n[i] >= 0x01000000u)
                d[i] = Blend32(d[i], n[i]);
    }
}

// A 5-6-5 row by its runs, 'step' pixels (one register of 16-bit lanes) a
// block: clear runs skipped whatever their length, opaque ones of a block or
// more copied from the 16-bit form, translucent ones blended a block at a
// time without a test between, the edges between them a block at a time,
// reaching into the runs after them. The last pixels of a row too few for a
// block are blended one by one.
void OverRuns565(const RectJob& r)
{
    constexpr int step = 2 * kPixels;
    const int w = r.mWidth;
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint16_t* d = reinterpret_cast<uint16_t*>(RowBytes(r, row));
        const size_t at = size_t(row) * r.mStride;
        const uint32_t* n = r.mValues + at;
        const uint16_t* low = r.mLow16 + at;
        const uint8_t* runs = r.mRuns + at;
        auto blend = [&](int i)
        {
            Store(d + i, Over565Lanes(Load(d + i), Alpha16(Load(n + i), Load(n + i + kPixels)),
                                      Load(low + i)));
        };
        int i = 0;
        while (i < w)
        {
            const uint32_t a = n[i] >> 24;
            const int run = runs[i];
            if (a == 0)
            {
                i += run;
                continue;
            }
            const int len = std::min(run, w - i);
            if (len >= step)
            {
                const int end = i + len;
                if (a == 255)
                {
                    // Fewer than a block left after the run, not all clear:
                    // the row's last block is blended first, while nothing
                    // in it is done (its lanes in the run get the copy), so
                    // that no store of the copy lies under its load.
                    const int rest = w - end;
                    const bool last =
                        rest > 0 && rest < step && (n[end] >= 0x01000000u || runs[end] < rest);
                    if (last)
                        blend(w - step);
                    // The first and last blocks overlap the others.
                    Store(d + i, Load(low + i));
                    for (int k = i + step; k < end - step; k += step)
                        Store(d + k, Load(low + k));
                    Store(d + end - step, Load(low + end - step));
                    i = last ? w : end;
                    continue;
                }
                // The same blocks the edge steps would blend, without their tests.
                for (; i <= end - step; i += step)
                    blend(i);
                continue;
            }
            if (w - i < step)
                break;
            blend(i);
            i += step;
        }
        // Fewer than a block left: a block over them would load what the
        // stores before it may still hold.
        for (; i < w; ++i)
            if (n[i] >= 0x01000000u)
                d[i] = uint16_t(Blend565(d[i], n[i]));
    }
}

// F-blend-565 in 16-bit lanes, two registers of native values a step.
void OverRect565(const RectJob& r)
{
    constexpr int step = 2 * kPixels;
    if (r.mRuns && r.mLow16)
    {
        OverRuns565(r);
        return;
    }
    const int w = r.mWidth;
    const Vec alphaMask = Set32(0xFF000000u);
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint16_t* d = reinterpret_cast<uint16_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + step <= w; i += step)
        {
            const Vec na = Load(n + i), nb = Load(n + i + kPixels);
            // A sprite's ground and inside, tested before anything is unpacked.
            if (Bits(Eq32(And(Or(na, nb), alphaMask), Zero())) == kAllBits)
                continue;
            if (Bits(Eq32(And(And(na, nb), alphaMask), alphaMask)) == kAllBits)
            {
                Store(d + i, Low16(na, nb));
                continue;
            }
            Store(d + i, Over565(Load(d + i), na, nb));
        }
        for (; i < w; ++i)
            if (n[i] >= 0x01000000u)
                d[i] = uint16_t(Blend565(d[i], n[i]));
    }
}

// A * a / 255 for each alpha a in the low 16 bits of its lane, as
// (x * 0x8081) >> 23, exact for every 16-bit x.
inline Vec TintScaled(Vec a, Vec colourAlpha)
{
    return Srl16<7>(MulHiU16(Mul16(a, colourAlpha), Set32(0x8081)));
}

// F-tint and F-grey-32 on byte channels: f = 256 - A * a / 255, or 0 for
// alpha 255 under an opaque colour; c_r, c_g, c_b per channel lane. The
// stretch's ends keep f = 1 there and leave every pixel whose A * a / 255 is
// 0, not only those of alpha 0. With the source's runs (plain ends only) the
// clear runs of a block or more are stepped over whatever their length: a
// glow over the whole screen has most of its pixels clear; an opaque run's
// whole blocks take the one cover without being tested. Lerp: white at the
// colour's alpha, at least 1, with a cover of 256 - a (a fading box), whose
// opaque blocks take LerpChannels with AVX2.
template <bool Lerp>
void TintRectOf(const RectJob& r, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha,
                ShadeEnds ends)
{
    const Vec full = Set32(255);
    const Vec c256 = Set32(256);
    const Vec colourAlpha = Set32(alpha);
    const Vec krb = Set32(cr << 16 | cb);
    const Vec kg = Set32(cg);
    const bool stretch = ends == ShadeEnds::kStretch;
    const bool opaqueColour = alpha == 255 && !stretch;
    // A * a / 255 is 0 for every A: the stretch leaves every pixel.
    if (stretch && alpha == 0)
        return;
    // A block of opaque pixels has one cover, 256 - a (A * a / 255 is a),
    // or 0 under an opaque colour.
    const uint32_t cover = opaqueColour ? 0 : 256 - alpha;
    const Vec opaqueCover = Set32(cover << 16 | cover);
#if XE_SB_AVX2
    const Vec weights = LerpWeights(Lerp ? alpha : 1);
#endif
    const Vec top = Set32(0xFF000000u);
    // Kept in registers: the stores could otherwise change them.
    const int w = r.mWidth;
    // Runs say alpha 0, which is clear only at the plain ends.
    const uint8_t* const runs = stretch ? nullptr : r.mRuns;
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        auto opaque = [&](int i, Vec s)
        {
#if XE_SB_AVX2
            if constexpr (Lerp)
            {
                Store(d + i, LerpChannels(Load(d + i), s, weights));
                return;
            }
#endif
            Store(d + i, MixChannels2(Load(d + i), s, opaqueCover, krb, kg));
        };
        auto block = [&](int i)
        {
            const Vec s = Load(n + i);
            if (Bits(Eq32(And(s, top), top)) == kAllBits)
            {
                opaque(i, s);
                return;
            }
            const Vec a = Srl32<24>(s);
            const Vec scaled = TintScaled(a, colourAlpha);
            const Vec clear = Eq32(stretch ? scaled : a, Zero());
            const int clearBits = Bits(clear);
            if (clearBits == kAllBits)
                return;
            Vec f = Sub32(c256, scaled);
            if (opaqueColour)
                f = Select(Eq32(a, full), Zero(), f);
            const Vec dd = Load(d + i);
            const Vec out = MixChannels(dd, s, f, krb, kg);
            Store(d + i, clearBits == 0 ? out : Select(clear, dd, out));
        };
        int i = 0;
        if (runs)
        {
            const uint8_t* rowRuns = runs + size_t(row) * r.mStride;
            while (i + kPixels <= w)
            {
                const int run = rowRuns[i];
                if (run >= kPixels && n[i] < 0x01000000u)
                {
                    // A run may reach past a source rectangle cut inside the row.
                    i += std::min(run, w - i);
                    continue;
                }
                // An opaque run's whole blocks need no test of their own.
                if (run >= kPixels && n[i] >= 0xFF000000u)
                {
                    const int end = i + std::min(run, w - i);
                    for (; i + kPixels <= end; i += kPixels)
                        opaque(i, Load(n + i));
                    continue;
                }
                block(i);
                i += kPixels;
            }
        }
        else
            for (; i + kPixels <= w; i += kPixels)
                block(i);
        for (; i < w; ++i)
            TintPixel32(d[i], n[i], cr, cg, cb, alpha, ends);
    }
}

void TintRect(const RectJob& r, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha,
              ShadeEnds ends)
{
#if XE_SB_AVX2
    // An opaque colour at the plain ends copies (cover 0): no lerp.
    if (cr == alpha && cg == alpha && cb == alpha && alpha != 0 &&
        (alpha != 255 || ends == ShadeEnds::kStretch))
    {
        TintRectOf<true>(r, cr, cg, cb, alpha, ends);
        return;
    }
#endif
    TintRectOf<false>(r, cr, cg, cb, alpha, ends);
}

// See TintShifted32. A step whose samples are all opaque has the one cover
// 256 - A (A * 255 / 255 is A), so that only the mix is left to do. Four
// steps a turn, tested together: a snapshot shrunk over the screen is opaque
// nearly everywhere; Opaque: the caller knows every sample is, no test.
// White (every k_c the colour's alpha) takes one factor register for the
// three channels: the green lane's mask drops what the alpha lane's product
// leaves. The pixels under the samples are read from 'from' (d itself, or
// the row beneath that d is to show) and the results written to d.
template <int Most, bool White, bool Opaque>
void TintShiftedBy(uint32_t* d, const uint32_t* from, const uint32_t* s, const int* first,
                   const int32_t* shifts, int steps, int tail, uint32_t cr, uint32_t cg,
                   uint32_t cb, uint32_t alpha)
{
    const Vec c256 = Set32(256);
    const Vec top = Set32(0xFF000000u);
    const Vec colourAlpha = Set32(alpha);
    const Vec krb = Set32(cr << 16 | cb);
    const Vec kg = White ? krb : Set32(cg);
    const Vec opaqueCover = Set32((256 - alpha) << 16 | (256 - alpha));
#if XE_SB_AVX2
    const Vec weights = LerpWeights(alpha);
#endif
    const bool beneath = from != d;
    // An opaque step's pixels.
    auto mixOpaque = [&](Vec dd, Vec v)
    {
#if XE_SB_AVX2
        if constexpr (White)
            return LerpChannels(dd, v, weights);
#endif
        return MixChannels2(dd, v, opaqueCover, krb, kg);
    };
    // Step g's samples over its pixels.
    auto opaque = [&](Vec v, int g)
    {
        const size_t i = size_t(g) * kPixels;
        Store(d + i, mixOpaque(Load(from + i), v));
    };
    // The last tail pixels by one more step that ends at them, its earlier
    // lanes left as the steps before wrote them.
    auto last = [&]()
    {
        if (tail == 0)
            return;
        const size_t i = size_t(steps) * kPixels + size_t(tail) - kPixels;
        const Vec v = LoadShifted<Most>(s, first, shifts, steps);
        const Vec dd = Load(from + i);
        Vec out;
        if constexpr (Opaque)
            out = mixOpaque(dd, v);
        else
        {
            const Vec scaled = TintScaled(Srl32<24>(v), colourAlpha);
            out =
                Select(Eq32(scaled, Zero()), dd, MixChannels(dd, v, Sub32(c256, scaled), krb, kg));
        }
        alignas(32) static const int32_t kKept[16] = {-1, -1, -1, -1, -1, -1, -1, -1};
        const Vec kept = Load(reinterpret_cast<const uint32_t*>(kKept) + 8 - kPixels + tail);
        Store(d + i, Select(kept, Load(d + i), out));
    };
    if constexpr (Opaque)
    {
        // Four steps a turn: the loop's own steps weigh on so short a body.
        int g = 0;
        for (; g + 4 <= steps; g += 4)
            for (int k = 0; k < 4; ++k)
                opaque(LoadShifted<Most>(s, first, shifts, g + k), g + k);
        for (; g < steps; ++g)
            opaque(LoadShifted<Most>(s, first, shifts, g), g);
        last();
        return;
    }
    auto any = [&](Vec v, int g)
    {
        const size_t i = size_t(g) * kPixels;
        const Vec scaled = TintScaled(Srl32<24>(v), colourAlpha);
        const Vec clear = Eq32(scaled, Zero());
        const int clearBits = Bits(clear);
        if (clearBits == kAllBits)
        {
            // Left as they are: those beneath still have to go down.
            if (beneath)
                Store(d + i, Load(from + i));
            return;
        }
        const Vec dd = Load(from + i);
        const Vec out = MixChannels(dd, v, Sub32(c256, scaled), krb, kg);
        Store(d + i, clearBits == 0 ? out : Select(clear, dd, out));
    };
    auto pairOf = [&](Vec v0, Vec v1, int g)
    {
        if (Bits(Eq32(And(And(v0, v1), top), top)) == kAllBits)
        {
            opaque(v0, g);
            opaque(v1, g + 1);
            return;
        }
        any(v0, g);
        any(v1, g + 1);
    };
    // Four steps a turn, tested at once: the loop's own steps and the test
    // weigh on so short a body.
    int g = 0;
    for (; g + 4 <= steps; g += 4)
    {
        const Vec v0 = LoadShifted<Most>(s, first, shifts, g);
        const Vec v1 = LoadShifted<Most>(s, first, shifts, g + 1);
        const Vec v2 = LoadShifted<Most>(s, first, shifts, g + 2);
        const Vec v3 = LoadShifted<Most>(s, first, shifts, g + 3);
        if (Bits(Eq32(And(And(And(v0, v1), And(v2, v3)), top), top)) == kAllBits)
        {
            opaque(v0, g);
            opaque(v1, g + 1);
            opaque(v2, g + 2);
            opaque(v3, g + 3);
            continue;
        }
        pairOf(v0, v1, g);
        pairOf(v2, v3, g + 2);
    }
    if (g + 2 <= steps)
    {
        pairOf(LoadShifted<Most>(s, first, shifts, g), LoadShifted<Most>(s, first, shifts, g + 1),
               g);
        g += 2;
    }
    if (g < steps)
        any(LoadShifted<Most>(s, first, shifts, g), g);
    last();
}

template <bool White, bool Opaque>
void TintShiftedMost(uint32_t* d, const uint32_t* from, const uint32_t* s, const int* first,
                     const int32_t* shifts, int steps, int tail, int most, uint32_t cr, uint32_t cg,
                     uint32_t cb, uint32_t alpha)
{
    switch (most)
    {
    case 0:
        TintShiftedBy<0, White, Opaque>(d, from, s, first, shifts, steps, tail, cr, cg, cb, alpha);
        break;
    case 1:
        TintShiftedBy<1, White, Opaque>(d, from, s, first, shifts, steps, tail, cr, cg, cb, alpha);
        break;
    case 2:
        TintShiftedBy<2, White, Opaque>(d, from, s, first, shifts, steps, tail, cr, cg, cb, alpha);
        break;
    default:
        TintShiftedBy<3, White, Opaque>(d, from, s, first, shifts, steps, tail, cr, cg, cb, alpha);
        break;
    }
}

void TintShifted(uint32_t* d, const uint32_t* s, const int* first, const int32_t* shifts, int steps,
                 int most, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha,
                 const uint32_t* beneath, bool opaque, int tail)
{
    static_assert(kMostGatherShift == 3, "one form per shift");
    const uint32_t* from = beneath ? beneath : d;
    // A * a / 255 is 0 for every a: every pixel is left.
    if (alpha == 0)
    {
        if (beneath)
            std::memcpy(d, beneath, (size_t(steps) * kPixels + size_t(tail)) * sizeof(uint32_t));
        return;
    }
    // White at the colour's alpha (a snapshot fading out): with AVX2 the lerp.
    const bool white = cr == alpha && cg == alpha && cb == alpha;
    if (white && opaque)
        TintShiftedMost<true, true>(d, from, s, first, shifts, steps, tail, most, cr, cg, cb,
                                    alpha);
    else if (white)
        TintShiftedMost<true, false>(d, from, s, first, shifts, steps, tail, most, cr, cg, cb,
                                     alpha);
    else if (opaque)
        TintShiftedMost<false, true>(d, from, s, first, shifts, steps, tail, most, cr, cg, cb,
                                     alpha);
    else
        TintShiftedMost<false, false>(d, from, s, first, shifts, steps, tail, most, cr, cg, cb,
                                      alpha);
}

// F-add on byte channels: the clamp tables are saturation. Black pixels
// stay; with the stretch's ends only values 0 do, black ones of any alpha
// lose their top byte as the others.
void AddRect(const RectJob& r, ShadeEnds ends)
{
    const Vec rgb = Set32(0x00FFFFFF);
    const Vec top = Set32(0xFF000000u);
    const Vec kept = ends == ShadeEnds::kStretch ? Set32(0xFFFFFFFFu) : rgb;
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        // Adding black leaves a channel as it is: only the top byte must be
        // kept for the pixels left and cleared for the others.
        auto add = [&](int i, Vec s, Vec left)
        { Store(d + i, And(AddSat8(Load(d + i), And(s, rgb)), Or(rgb, And(left, top)))); };
        int i = 0;
        for (; i + 2 * kPixels <= r.mWidth; i += 2 * kPixels)
        {
            const Vec s0 = And(Load(n + i), kept), s1 = And(Load(n + i + kPixels), kept);
            const Vec left0 = Eq32(s0, Zero()), left1 = Eq32(s1, Zero());
            if (Bits(And(left0, left1)) == kAllBits)
                continue;
            add(i, s0, left0);
            add(i + kPixels, s1, left1);
        }
        if (i + kPixels <= r.mWidth)
        {
            const Vec s = And(Load(n + i), kept);
            add(i, s, Eq32(s, Zero()));
            i += kPixels;
        }
        for (; i < r.mWidth; ++i)
            if (!AddLeaves(n[i], ends))
                d[i] = AddTint32(d[i], n[i], 256, 256, 256);
    }
}

// F-add-tint on byte channels, the stretch's: each channel adds
// (n_c * k_c) >> 8, saturating (the clamp tables), k_r, k_g, k_b per channel
// lane; values 0 are left, the others lose their top byte.
void AddTintRect(const RectJob& r, uint32_t kr, uint32_t kg, uint32_t kb)
{
    const Vec lowBytes = Set32(0x00FF00FF);
    const Vec rgb = Set32(0x00FFFFFF);
    const Vec top = Set32(0xFF000000u);
    const Vec krb = Set32(kr << 16 | kb);
    const Vec kgv = Set32(kg);
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + kPixels <= r.mWidth; i += kPixels)
        {
            const Vec s = Load(n + i);
            const Vec left = Eq32(s, Zero());
            if (Bits(left) == kAllBits)
                continue;
            // Each product is below 2^16 in the 16-bit lane where its
            // channel lies; green's lane above it holds alpha times 0.
            const Vec rb = Srl16<8>(Mul16(And(s, lowBytes), krb));
            const Vec g = And(Mul16(Srl16<8>(s), kgv), Set32(0x0000FF00));
            Store(d + i, And(AddSat8(Load(d + i), Or(rb, g)), Or(rgb, And(left, top))));
        }
        for (; i < r.mWidth; ++i)
            if (n[i] != 0)
                d[i] = AddTint32(d[i], n[i], kr, kg, kb);
    }
}

// The stretch's tint and add onto exact 5-6-5 masks, two registers of values
// a step, each field worked in the 16-bit lanes where it lies taken down to
// the low bits: D * f + N * k stays below 2^15 (D and N below 64, f at most
// 256, k at most 255), and so does N * 256 for the plain add.
void TintStretch565(const RectJob& r, uint32_t kh, uint32_t km, uint32_t kl, uint32_t alpha)
{
    const Vec five = Set16(0x1F);
    const Vec six = Set16(0x3F);
    const Vec kHigh = Set16(int(kh));
    const Vec kMid = Set16(int(km));
    const Vec kLow = Set16(int(kl));
    const Vec colourAlpha = Set16(int(alpha));
    const Vec by255 = Set16(0x8081);
    const Vec c256 = Set16(256);
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint16_t* d = reinterpret_cast<uint16_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + 2 * kPixels <= r.mWidth; i += 2 * kPixels)
        {
            const Vec na = Load(n + i), nb = Load(n + i + kPixels);
            // A * a / 255 as (x * 0x8081) >> 23, exact for every 16-bit x.
            const Vec scaled = Srl16<7>(MulHiU16(Mul16(Alpha16(na, nb), colourAlpha), by255));
            const Vec clear = Eq16(scaled, Zero());
            const int clearBits = Bits(clear);
            if (clearBits == kAllBits)
                continue;
            const Vec f = Sub16(c256, scaled);
            const Vec s = Low16(na, nb);
            const Vec dd = Load(d + i);
            auto mix = [&](Vec df, Vec sf, Vec k)
            { return Srl16<8>(Add16(Mul16(df, f), Mul16(sf, k))); };
            // The shift up drops what lies above the top field.
            const Vec top = Sll16<11>(mix(Srl16<11>(dd), Srl16<11>(s), kHigh));
            const Vec mid =
                Sll16<5>(And(mix(And(Srl16<5>(dd), six), And(Srl16<5>(s), six), kMid), six));
            const Vec low = And(mix(And(dd, five), And(s, five), kLow), five);
            const Vec out = Or(Or(top, mid), low);
            Store(d + i, clearBits == 0 ? out : Select(clear, dd, out));
        }
        for (; i < r.mWidth; ++i)
            TintPixel565(d[i], n[i], kh, km, kl, alpha);
    }
}

void AddStretch565(const RectJob& r, uint32_t kh, uint32_t km, uint32_t kl)
{
    const Vec five = Set16(0x1F);
    const Vec six = Set16(0x3F);
    const Vec kHigh = Set16(int(kh));
    const Vec kMid = Set16(int(km));
    const Vec kLow = Set16(int(kl));
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint16_t* d = reinterpret_cast<uint16_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + 2 * kPixels <= r.mWidth; i += 2 * kPixels)
        {
            const Vec na = Load(n + i), nb = Load(n + i + kPixels);
            const Vec left = Pack32(Eq32(na, Zero()), Eq32(nb, Zero()));
            const int leftBits = Bits(left);
            if (leftBits == kAllBits)
                continue;
            const Vec s = Low16(na, nb);
            const Vec dd = Load(d + i);
            auto add = [&](Vec df, Vec sf, Vec k, Vec max)
            { return Min16(Add16(df, Srl16<8>(Mul16(sf, k))), max); };
            const Vec top = Sll16<11>(add(Srl16<11>(dd), Srl16<11>(s), kHigh, five));
            const Vec mid = Sll16<5>(add(And(Srl16<5>(dd), six), And(Srl16<5>(s), six), kMid, six));
            const Vec low = add(And(dd, five), And(s, five), kLow, five);
            const Vec out = Or(Or(top, mid), low);
            Store(d + i, leftBits == 0 ? out : Select(left, dd, out));
        }
        for (; i < r.mWidth; ++i)
            AddPixel565(d[i], n[i], kh, km, kl);
    }
}

void KeyedRect32(const RectJob& r)
{
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + kPixels <= r.mWidth; i += kPixels)
        {
            const Vec s = Load(n + i);
            const Vec clear = Clear(s);
            const int bits = Bits(clear);
            if (bits == kAllBits)
                continue;
            Store(d + i, bits == 0 ? s : Select(clear, Load(d + i), s));
        }
        for (; i < r.mWidth; ++i)
            if (n[i] >= 0x01000000u)
                d[i] = n[i];
    }
}

void KeyedRect16(const RectJob& r)
{
    for (int row = 0; row < r.mHeight; ++row)
    {
        uint16_t* d = reinterpret_cast<uint16_t*>(RowBytes(r, row));
        const uint32_t* n = r.mValues + size_t(row) * r.mStride;
        int i = 0;
        for (; i + 2 * kPixels <= r.mWidth; i += 2 * kPixels)
        {
            const Vec a = Load(n + i), b = Load(n + i + kPixels);
            const Vec clear = Pack32(Clear(a), Clear(b));
            const int bits = Bits(clear);
            if (bits == kAllBits)
                continue;
            const Vec s = Low16(a, b);
            Store(d + i, bits == 0 ? s : Select(clear, Load(d + i), s));
        }
        for (; i < r.mWidth; ++i)
            if (n[i] >= 0x01000000u)
                d[i] = uint16_t(n[i]);
    }
}

// The white stretched blend onto exact 5-6-5 masks, two registers of native
// values a step: each field kept as (d & m) * f >> 8, f = 256 - A, the high
// half of (d & m) * (f << 8); f << 8 fits 16 bits for every alpha but 0,
// whose pixels are left. N is then added over all 16 bits, carries and all.
// Alpha 255 (f = 1) keeps no field: the copy.
inline Vec OverMasked565(Vec dd, Vec na, Vec nb)
{
    const Vec high = Set16(0xF800);
    const Vec middle = Set16(0x07E0);
    const Vec alpha = Pack32(Srl32<24>(na), Srl32<24>(nb));
    const Vec f = Sll16<8>(Sub16(Set16(256), alpha));
    const Vec top = And(MulHiU16(And(dd, high), f), high);
    const Vec mid = And(MulHiU16(And(dd, middle), f), middle);
    const Vec low = MulHiU16(And(dd, Set16(0x001F)), f);
    const Vec out = Add16(Or(Or(top, mid), low), Low16(na, nb));
    return Select(Eq16(alpha, Zero()), dd, out);
}

// A stretched row span by span. An opaque span is copied, its last step
// overlapping the one before it but never reaching before the span. A
// translucent one is blended a block at a time with no test, its last block
// reaching past its end into the pixels' own samples (so blended right,
// once): the next span starts after it. A translucent span may hold clear
// pixels too; they are left.
template <int step, typename Copy, typename Blend, typename One>
inline void StretchSpans(int w, const StretchSpan* spans, size_t count, Copy copy, Blend blend,
                         One one)
{
    int done = 0;
    for (size_t k = 0; k < count; ++k)
    {
        int i = std::max(spans[k].mStart, done);
        const int end = spans[k].mEnd;
        if (i >= end)
            continue;
        if (spans[k].mOpaque)
        {
            if (end - i >= step)
            {
                for (; i < end - step; i += step)
                    copy(i);
                copy(end - step);
            }
            else
                for (; i < end; ++i)
                    one(i, true);
            done = end;
            continue;
        }
        for (; i < end && i + step <= w; i += step)
            blend(i);
        for (; i < end; ++i)
            one(i, false);
        done = i;
    }
}

void StretchRow32(uint32_t* d, const uint32_t* n, int w, const StretchSpan* spans, size_t count)
{
    StretchSpans<kPixels>(
        w, spans, count, [&](int i) { Store(d + i, Load(n + i)); },
        [&](int i) { Store(d + i, Over32(Load(d + i), Load(n + i))); },
        [&](int i, bool opaque)
        {
            if (opaque || n[i] >= 0x01000000u)
                d[i] = opaque ? n[i] : Blend32(d[i], n[i]);
        });
}

void StretchRow565(uint16_t* d, const uint32_t* n, int w, const StretchSpan* spans, size_t count)
{
    StretchSpans<2 * kPixels>(
        w, spans, count, [&](int i) { Store(d + i, Low16(Load(n + i), Load(n + i + kPixels))); },
        [&](int i)
        { Store(d + i, OverMasked565(Load(d + i), Load(n + i), Load(n + i + kPixels))); },
        [&](int i, bool opaque)
        {
            if (opaque || n[i] >= 0x01000000u)
                d[i] = uint16_t(opaque ? n[i] : BlendMasked565(d[i], n[i]));
        });
}

// ---------------------------------------------------------------------------
// Sub-pixel rows: the rotated blit at a step of one source pixel.

// The sums of one block of a sub-pixel row from its four neighbours'
// registers p, per pixel: the red and blue sums in the high and low 16-bit
// lanes of rb, the green sum in the low lane of ga (its high lane is left
// over), the weights' total in both lanes of total. Each weight is the high
// half of the bilinear weight b (in the high lane of bHigh) times the alpha,
// (b * A) >> 16 exactly, then, Scale, (w * a) >> 8; it lies from 0 to 254
// and the four add up to at most 255, so that every product and sum stays
// below 2^16 and the 16-bit lanes hold them exactly. Only the neighbours
// in Taps (bit q for neighbour q) are summed: the others' weights are 0.
template <bool Scale, int Taps>
inline void SubpixelBlock(const Vec (&p)[4], const Vec (&bHigh)[4], Vec alpha, Vec& rb, Vec& ga,
                          Vec& total)
{
    const Vec lowBytes = Set32(0x00FF00FF);
    rb = ga = total = Zero();
    for (int q = 0; q < 4; ++q)
    {
        if (!(Taps & (1 << q)))
            continue;
        // Green in the low lane, alpha in the high one.
        const Vec s = Srl16<8>(p[q]);
        Vec w = MulHiU16(s, bHigh[q]);
        if constexpr (Scale)
            w = Srl16<8>(Mul16(w, alpha));
        w = HighByteLanes16(w);
        rb = Add16(rb, Mul16(And(p[q], lowBytes), w));
        ga = Add16(ga, Mul16(s, w));
        total = Add16(total, w);
    }
}

// The neighbours whose bilinear weight is not 0, as SubpixelBlock's Taps: at
// a whole-number position only the left-top one, with a fraction across or
// down only two of them.
template <typename Fn> inline void WithTaps(const SubpixelRow& r, Fn fn)
{
    const uint32_t* w = r.mWeights;
    if (w[1] == 0 && w[2] == 0 && w[3] == 0)
        fn(std::integral_constant<int, 1>());
    else if (w[2] == 0 && w[3] == 0)
        fn(std::integral_constant<int, 3>());
    else if (w[1] == 0 && w[3] == 0)
        fn(std::integral_constant<int, 5>());
    else
        fn(std::integral_constant<int, 15>());
}

// Walks a sub-pixel row a block at a time: write(i, n, rb, ga, total) for the
// n pixels from i (n below a block only at the end), clear(i) for a whole
// block whose neighbours are all clear (every weight 0). A block whose
// neighbours all hold one value (the flat inside of a cloud or of water)
// has the same sums in every lane: those of the last such block are kept
// and used again while the value stays, which gives the same sums, since
// SubpixelBlock works each 32-bit lane apart. Which blocks take which way
// changes no pixel: the tests are only there to do less work.
template <bool Scale, int Taps, typename Write, typename Clear>
inline void SubpixelWalk(const SubpixelRow& r, Write write, Clear clear)
{
    const Vec bHigh[4] = {Set32(r.mWeights[0] << 16), Set32(r.mWeights[1] << 16),
                          Set32(r.mWeights[2] << 16), Set32(r.mWeights[3] << 16)};
    const Vec alpha = Set16(Scale ? int(r.mWeightAlpha) : 0);
    const Vec alphaMask = Set32(0xFF000000u);
    const uint32_t* top = r.mTop;
    const uint32_t* bottom = r.mBottom;
    // The next row reads its bottom row where this one reads; fetched ahead,
    // it is not waited for after stretches this row skips unread.
    const uint32_t* ahead = r.mAhead ? r.mAhead : bottom;
    const uint8_t* aheadRuns = r.mAheadRuns ? r.mAheadRuns : r.mBottomRuns;
    Vec rb, ga, total;
    // The flat value whose sums are kept; alpha 0 never is one (its blocks
    // are clear), so 0 stands for none yet.
    uint32_t flat = 0;
    Vec flatRb = Zero(), flatGa = Zero(), flatTotal = Zero();
    // Kept apart from r: the writes' stores could otherwise be taken to
    // change it.
    const int count = r.mCount;
    int i = 0;
    for (; i + kPixels <= count; i += kPixels)
    {
        __builtin_prefetch(ahead + i);
        // Neighbours of weight 0 are neither read nor summed.
        const Vec p[4] = {Load(top + i), Taps & 2 ? Load(top + i + 1) : Zero(),
                          Taps & 4 ? Load(bottom + i) : Zero(),
                          Taps & 8 ? Load(bottom + i + 1) : Zero()};
        if (NoneSet(Or(Or(p[0], p[1]), Or(p[2], p[3])), alphaMask))
        {
            clear(i);
            // Both rows clear from i on: the blocks after it whose
            // neighbours (a pixel and the one right of it) all lie in that
            // stretch are cleared without being read.
            if (!r.mTopRuns || bottom[i] >= 0x01000000u)
                continue;
            __builtin_prefetch(aheadRuns + i);
            const int end =
                std::min(i + int(std::min(r.mTopRuns[i], r.mBottomRuns[i])) - 1, r.mCount);
            const int blocks = (end - i) / kPixels;
            // Two blocks a step: a long clear stretch is mostly loop
            // overhead with four lanes.
            int k = 1;
            for (; k + 1 < blocks; k += 2)
            {
                clear(i + k * kPixels);
                clear(i + (k + 1) * kPixels);
            }
            if (k < blocks)
                clear(i + k * kPixels);
            if (blocks > 1)
                i += (blocks - 1) * kPixels;
            continue;
        }
        // One value throughout: each row's block equal to itself moved on
        // by a pixel (or, with one neighbour across, its lanes to the
        // first), and the rows equal. The top row alone turns most blocks
        // away.
        const Vec sameTop = (Taps & 2) != 0 ? Eq32(p[0], p[1]) : Eq32(p[0], Set32(top[i]));
        bool same = Bits(sameTop) == kAllBits;
        if constexpr ((Taps & 4) != 0)
        {
            if (same)
            {
                Vec rows = Eq32(p[0], p[2]);
                if constexpr ((Taps & 8) != 0)
                    rows = And(rows, Eq32(p[2], p[3]));
                same = Bits(rows) == kAllBits;
            }
        }
        if (same)
        {
            const uint32_t first = top[i];
            if (first != flat)
            {
                const Vec one = Set32(first);
                const Vec q[4] = {one, Taps & 2 ? one : Zero(), Taps & 4 ? one : Zero(),
                                  Taps & 8 ? one : Zero()};
                SubpixelBlock<Scale, Taps>(q, bHigh, alpha, flatRb, flatGa, flatTotal);
                flat = first;
            }
            write(i, kPixels, flatRb, flatGa, flatTotal);
            // The blocks after it while they hold that value too. With the
            // runs of equal values, those whose neighbours all lie in the
            // stretch of it from i in both rows are written unread. Then
            // each shares its first pixel's neighbours with the block
            // before, so only one new load a row is compared (the
            // right-hand ones when summed, else the block itself); one that
            // holds the value starts the next stretch.
            const Vec one = Set32(first);
            constexpr int topAt = (Taps & 2) != 0 ? 1 : 0;
            constexpr int bottomAt = (Taps & 8) != 0 ? 1 : 0;
            constexpr int reach = kPixels + (topAt | bottomAt);
            for (;;)
            {
                if (r.mTopSame)
                {
                    int run = r.mTopSame[i];
                    if constexpr ((Taps & 4) != 0)
                        run = std::min(run, int(r.mBottomSame[i]));
                    // The last block starting at or before it lies whole in
                    // the stretch and in the row.
                    const int last = std::min(i + run - reach, count - kPixels);
                    for (; i + 2 * kPixels <= last; i += 2 * kPixels)
                    {
                        write(i + kPixels, kPixels, flatRb, flatGa, flatTotal);
                        write(i + 2 * kPixels, kPixels, flatRb, flatGa, flatTotal);
                    }
                    if (i + kPixels <= last)
                    {
                        write(i + kPixels, kPixels, flatRb, flatGa, flatTotal);
                        i += kPixels;
                    }
                }
                if (i + 2 * kPixels > count)
                    break;
                const int j = i + kPixels;
                __builtin_prefetch(ahead + j);
                Vec next = Eq32(Load(top + j + topAt), one);
                if constexpr ((Taps & 4) != 0)
                    next = And(next, Eq32(Load(bottom + j + bottomAt), one));
                if (Bits(next) != kAllBits)
                    break;
                write(j, kPixels, flatRb, flatGa, flatTotal);
                i = j;
            }
            continue;
        }
        SubpixelBlock<Scale, Taps>(p, bHigh, alpha, rb, ga, total);
        write(i, kPixels, rb, ga, total);
    }
    if (i < r.mCount)
    {
        const int n = r.mCount - i;
        const Vec p[4] = {LoadFirst(top + i, n, 0), LoadFirst(top + i + 1, n, 0),
                          LoadFirst(bottom + i, n, 0), LoadFirst(bottom + i + 1, n, 0)};
        SubpixelBlock<Scale, Taps>(p, bHigh, alpha, rb, ga, total);
        write(i, n, rb, ga, total);
    }
}

template <bool Scale, int Taps>
void SubpixelSumsOf(const SubpixelRow& r, uint32_t* rbOut, uint32_t* gOut, uint32_t* fOut)
{
    const Vec c256 = Set32(256);
    SubpixelWalk<Scale, Taps>(
        r,
        [&](int i, int n, Vec rb, Vec ga, Vec total)
        {
            const Vec g = Srl32<8>(Sll32<16>(ga));
            const Vec f = Sub32(c256, Srl32<16>(total));
            if (n == kPixels)
            {
                Store(rbOut + i, rb);
                Store(gOut + i, g);
                Store(fOut + i, f);
                return;
            }
            StoreFirst(rbOut + i, rb, n);
            StoreFirst(gOut + i, g, n);
            StoreFirst(fOut + i, f, n);
        },
        [&](int i)
        {
            Store(rbOut + i, Zero());
            Store(gOut + i, Zero());
            Store(fOut + i, c256);
        });
}

void SubpixelSums(const SubpixelRow& r, uint32_t* rb, uint32_t* g, uint32_t* f)
{
    WithTaps(r,
             [&](auto taps)
             {
                 if (r.mWeightAlpha != 256)
                     SubpixelSumsOf<true, decltype(taps)::value>(r, rb, g, f);
                 else
                     SubpixelSumsOf<false, decltype(taps)::value>(r, rb, g, f);
             });
}

// Loads the n pixels at under (the destination's own, or those it is to be
// given first), stores them at d after fn.
template <typename Fn> inline void SubpixelUpdate(uint32_t* d, const uint32_t* under, int n, Fn fn)
{
    if (n == kPixels)
        Store(d, fn(Load(under)));
    else
        StoreFirst(d, fn(LoadFirst(under, n, 0)), n);
}

// Each destination byte channel kept as (d * f) >> 8, f = 256 - total, in
// the lanes where it lies: red and blue in rb's high and low lanes, green in
// ga's low lane (its high lane is left over).
inline void SubpixelKeep(Vec d, Vec total, Vec& rb, Vec& ga)
{
    const Vec f = Sub16(Set16(256), total);
    rb = Srl16<8>(Mul16(And(d, Set32(0x00FF00FF)), f));
    ga = Srl16<8>(Mul16(Srl16<8>(d), f));
}

// rb's red and blue and the green in ga's low lane, each below 256, as one
// pixel with a top byte of 0.
inline Vec SubpixelJoin(Vec rb, Vec ga)
{
    return Or(rb, And(Sll32<8>(ga), Set32(0x0000FF00)));
}

// The high and low 16-bit lanes of every 32-bit value swapped.
inline Vec SwapLanes16(Vec v)
{
    return Or(Sll32<16>(v), Srl32<16>(v));
}

// Each destination byte channel as (sum >> 8) + ((d * f) >> 8), from the
// sums' high bytes in place (red and blue's in rbHigh's lanes, green's in
// gHigh's low lane, bits 8 to 15; nothing else set): that is
// ((sum & 0xFF00) + d * f) >> 8, and both halves and their sum stay below
// 256, so that the 16-bit lanes hold it unshifted and green comes out in its
// byte. The top byte is 0.
inline Vec SubpixelOverHigh(Vec dd, Vec rbHigh, Vec gHigh, Vec f)
{
    const Vec green = Set32(0x0000FF00u);
    const Vec outRb = Srl16<8>(Add16(rbHigh, Mul16(And(dd, Set32(0x00FF00FFu)), f)));
    const Vec outG = And(Add16(gHigh, Mul16(Srl16<8>(dd), f)), green);
    return Or(outRb, outG);
}

template <int Taps> void SubpixelWhiteOf(uint32_t* d, const SubpixelRow& r)
{
    const Vec top = Set32(0xFF000000u);
    SubpixelWalk<false, Taps>(
        r,
        [&](int i, int n, Vec rb, Vec ga, Vec total)
        {
            const Vec rbHigh = And(rb, Set32(0xFF00FF00u));
            const Vec gHigh = And(ga, Set32(0x0000FF00u));
            const Vec f = Sub16(Set16(256), total);
            SubpixelUpdate(d + i, d + i, n,
                           [&](Vec dd)
                           { return Or(SubpixelOverHigh(dd, rbHigh, gHigh, f), And(dd, top)); });
        },
        [](int) {}); // f = 256 keeps every channel and the top byte
}

void SubpixelWhite32(uint32_t* d, const SubpixelRow& r)
{
    WithTaps(r, [&](auto taps) { SubpixelWhiteOf<decltype(taps)::value>(d, r); });
}

// Red and green (k * sum) >> 16, the high half of the product; blue
// ((sum >> 8) * k) >> 8, as the per-channel form shifts the blue sum before
// it multiplies. With k = 256 (Plain: white at any alpha) all three are
// sum >> 8. Each channel plus its kept destination stays below 256.
template <bool RedLow, bool Plain, int Taps>
void SubpixelTintOf(uint32_t* d, const SubpixelRow& r, uint32_t kr, uint32_t kg, uint32_t kb)
{
    const Vec krb = Set32(kr << 16 | kb);
    const Vec kgv = Set32(kg);
    const Vec lowLane = Set32(0x0000FFFFu);
    const Vec rgb = Set32(0x00FFFFFFu);
    const uint32_t* under = r.mUnder ? r.mUnder : d;
    SubpixelWalk<true, Taps>(
        r,
        [&](int i, int n, Vec rb, Vec ga, Vec total)
        {
            if constexpr (Plain)
            {
                Vec rbHigh = And(rb, Set32(0xFF00FF00u));
                if constexpr (RedLow)
                    rbHigh = SwapLanes16(rbHigh);
                const Vec gHigh = And(ga, Set32(0x0000FF00u));
                const Vec f = Sub16(Set16(256), total);
                SubpixelUpdate(d + i, under + i, n,
                               [&](Vec dd) { return SubpixelOverHigh(dd, rbHigh, gHigh, f); });
                return;
            }
            Vec v = Select(lowLane, Srl16<8>(Mul16(Srl16<8>(rb), krb)), MulHiU16(rb, krb));
            const Vec vg = MulHiU16(ga, kgv);
            if constexpr (RedLow)
                v = SwapLanes16(v);
            SubpixelUpdate(d + i, under + i, n,
                           [&](Vec dd)
                           {
                               Vec keepRb, keepGa;
                               SubpixelKeep(dd, total, keepRb, keepGa);
                               return SubpixelJoin(Add16(v, keepRb), Add16(vg, keepGa));
                           });
        },
        // f = 256 keeps the channels; the top byte is cleared all the same.
        [&](int i) { Store(d + i, And(Load(under + i), rgb)); });
}

void SubpixelTint32(uint32_t* d, const SubpixelRow& r, uint32_t kr, uint32_t kg, uint32_t kb,
                    bool redLow)
{
    const bool plain = kr == 256 && kg == 256 && kb == 256;
    WithTaps(r,
             [&](auto taps)
             {
                 if (plain)
                     redLow ? SubpixelTintOf<true, true, decltype(taps)::value>(d, r, kr, kg, kb)
                            : SubpixelTintOf<false, true, decltype(taps)::value>(d, r, kr, kg, kb);
                 else
                     redLow ? SubpixelTintOf<true, false, decltype(taps)::value>(d, r, kr, kg, kb)
                            : SubpixelTintOf<false, false, decltype(taps)::value>(d, r, kr, kg, kb);
             });
}

// 5-6-5 from the sums, in 16-bit lanes: Low16 takes each sum's 16 bits
// whole, where a saturating pack would cut those above 32767. The spread
// form's fields never carry into each other (each channel's kept part plus
// its sum's top bits stays within the field: (c * k) >> 5 with k = f >> 3 and
// the sum's top bits add up to at most the field's largest value), so that
// it is the three fields worked apart. The per-channel forms add their
// fields' shares and OR them as the scalar code does, carries and all.
template <int Op>
int SubpixelWrite565Of(uint16_t* d, const uint32_t* rb, const uint32_t* g, const uint32_t* f, int n,
                       const Subpixel565& how)
{
    constexpr int step = 2 * kPixels;
    const Vec kr = Set16(int(how.mRed)), kg = Set16(int(how.mGreen)), kb = Set16(int(how.mBlue));
    const Vec six = Set16(63), five = Set16(31);
    int i = 0;
    for (; i + step <= n; i += step)
    {
        const Vec rb0 = Load(rb + i), rb1 = Load(rb + i + kPixels);
        const Vec sr = Low16(Srl32<16>(rb0), Srl32<16>(rb1));
        const Vec sb = Low16(rb0, rb1);
        const Vec sg = Low16(Srl32<8>(Load(g + i)), Srl32<8>(Load(g + i + kPixels)));
        const Vec ff = Low16(Load(f + i), Load(f + i + kPixels));
        const Vec dd = Load(d + i);
        const Vec dr = Srl16<11>(dd), dg = And(Srl16<5>(dd), six), db = And(dd, five);
        Vec r, gr, b;
        if constexpr (Op == Subpixel565::kWhite)
        {
            const Vec k = Srl16<3>(ff);
            r = Add16(Srl16<5>(Mul16(dr, k)), Srl16<11>(sr));
            gr = Add16(Srl16<5>(Mul16(dg, k)), Srl16<10>(sg));
            b = Add16(Srl16<5>(Mul16(db, k)), Srl16<11>(sb));
        }
        else if constexpr (Op == Subpixel565::kTint)
        {
            r = Add16(Srl16<3>(MulHiU16(sr, kr)), Srl16<8>(Mul16(dr, ff)));
            gr = Add16(Srl16<2>(MulHiU16(sg, kg)), Srl16<8>(Mul16(dg, ff)));
            b = Add16(Srl16<11>(Mul16(Srl16<8>(sb), kb)), Srl16<8>(Mul16(db, ff)));
        }
        else
        {
            r = Min16(Add16(dr, Srl16<8>(Mul16(Srl16<11>(sr), kr))), five);
            gr = Min16(Add16(dg, Srl16<2>(MulHiU16(sg, kg))), six);
            b = Min16(Add16(db, Srl16<3>(MulHiU16(sb, kb))), five);
        }
        Store(d + i, Or(Or(Sll16<11>(r), Sll16<5>(gr)), b));
    }
    return i;
}

int SubpixelWrite565(uint16_t* d, const uint32_t* rb, const uint32_t* g, const uint32_t* f, int n,
                     const Subpixel565& how)
{
    switch (how.mOp)
    {
    case Subpixel565::kWhite:
        return SubpixelWrite565Of<Subpixel565::kWhite>(d, rb, g, f, n, how);
    case Subpixel565::kTint:
        return SubpixelWrite565Of<Subpixel565::kTint>(d, rb, g, f, n, how);
    case Subpixel565::kAdd:
        return SubpixelWrite565Of<Subpixel565::kAdd>(d, rb, g, f, n, how);
    }
    return 0;
}

// Red ((sum >> 8) * c) >> 8, green and blue (sum * c) >> 16; each below 256,
// added to its channel with saturation.
template <bool RedLow, int Taps>
void SubpixelAddOf(uint32_t* d, const SubpixelRow& r, uint32_t cr, uint32_t cg, uint32_t cb)
{
    const Vec crb = Set32(cr << 16 | cb);
    const Vec cgv = Set32(cg);
    const Vec lowLane = Set32(0x0000FFFFu);
    const Vec rgb = Set32(0x00FFFFFFu);
    SubpixelWalk<false, Taps>(
        r,
        [&](int i, int n, Vec rb, Vec ga, Vec)
        {
            Vec v = Select(lowLane, MulHiU16(rb, crb), Srl16<8>(Mul16(Srl16<8>(rb), crb)));
            if constexpr (RedLow)
                v = SwapLanes16(v);
            // cgv's high lane is 0: so is the product's.
            v = Or(v, Sll32<8>(MulHiU16(ga, cgv)));
            SubpixelUpdate(d + i, d + i, n, [&](Vec dd) { return And(AddSat8(dd, v), rgb); });
        },
        [&](int i) { Store(d + i, And(Load(d + i), rgb)); });
}

void SubpixelAdd32(uint32_t* d, const SubpixelRow& r, uint32_t cr, uint32_t cg, uint32_t cb,
                   bool redLow)
{
    WithTaps(r,
             [&](auto taps)
             {
                 if (redLow)
                     SubpixelAddOf<true, decltype(taps)::value>(d, r, cr, cg, cb);
                 else
                     SubpixelAddOf<false, decltype(taps)::value>(d, r, cr, cg, cb);
             });
}

} // namespace Avx2 / Sse2
