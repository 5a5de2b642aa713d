// Row kernels of the rotated blit at any angle, written once over a vector
// width like xe_surface_blit_lanes.h and included the same way (once for
// SSE2, once inside the AVX2 region). No include guard on purpose.
//
// Each pixel's four neighbours come gathered by the caller; the kernels work
// out the fractions, the four weights and the sums a vector of pixels at a
// time, exactly as the scalar walk does. Every value fits 16 bits: the
// fractions and their complements are 1..0xFFFF, so the weight before alpha
// is the high half of their 16-bit product, and after alpha again the high
// half of a 16-bit product; the weights then total at most 255, so that each
// channel's sum and each kept destination channel stay below 2^16.

#if XE_SB_AVX2
namespace Avx2
{
using namespace simd::Avx2;
#else
namespace Sse2
{
using namespace simd::Sse2;
#endif

// The fractions along one axis, (p & 0xFFFE) + 1, and their complements,
// of the positions' low 16 bits in each lane (exact in wrapping 32-bit
// arithmetic).
inline void RotateFractions(Vec at, Vec& f, Vec& inv)
{
    f = Add32(And(at, Set32(0xFFFE)), Set32(1));
    inv = Sub32(Set32(0x10000), f);
}

// k * dp in lane k.
inline Vec RotateSteps(uint32_t dp)
{
    uint32_t lanes[kPixels];
    for (int k = 0; k < kPixels; ++k)
        lanes[k] = uint32_t(k) * dp;
    return Load(lanes);
}

// The sums of a vector of pixels: rb red << 16 | blue, ga the green sum in
// each low 16-bit lane (the high one left over), total the weights' total in
// the low lane.
template <bool Scale>
inline void RotateBlock(const Vec (&p)[4], const Vec (&bilinear)[4], Vec alpha, Vec& rb, Vec& ga,
                        Vec& total)
{
    const Vec lowBytes = Set32(0x00FF00FF);
    rb = ga = total = Zero();
    for (int q = 0; q < 4; ++q)
    {
        Vec w = MulHiU16(bilinear[q], Srl32<24>(p[q]));
        if constexpr (Scale)
            w = Srl16<8>(Mul16(w, alpha));
        const Vec both = Or(w, Sll32<16>(w));
        rb = Add16(rb, Mul16(And(p[q], lowBytes), both));
        ga = Add16(ga, Mul16(Srl16<8>(p[q]), both));
        total = Add16(total, w);
    }
}

// Walks a rotated row a block at a time: load(i, n, u, v, p) gives the four
// neighbours of the n pixels from i (the lanes past n 0), whose positions'
// low 32 bits u and v hold, stepped a block at a time; write(i, n, rb, ga,
// total) takes their sums (n below a block only at the end), clear(i, n) is
// called instead for pixels whose neighbours are all clear (every weight
// 0). The row's neighbours are not read here.
template <bool Scale, typename Neighbours, typename Write, typename Clear>
inline void RotateWalk(const RotatedRow& r, Neighbours load, Write write, Clear clear)
{
    const Vec alpha = Set16(Scale ? int(r.mWeightAlpha) : 0);
    const Vec alphaMask = Set32(0xFF000000u);
    const Vec blockU = Set32(uint32_t(kPixels) * r.mDU), blockV = Set32(uint32_t(kPixels) * r.mDV);
    Vec u = Add32(Set32(r.mU), RotateSteps(r.mDU)), v = Add32(Set32(r.mV), RotateSteps(r.mDV));
    for (int i = 0; i < r.mCount; i += kPixels, u = Add32(u, blockU), v = Add32(v, blockV))
    {
        const int n = std::min(kPixels, r.mCount - i);
        Vec p[4];
        load(i, n, u, v, p);
        if (Bits(Eq32(And(Or(Or(p[0], p[1]), Or(p[2], p[3])), alphaMask), Zero())) == kAllBits)
        {
            clear(i, n);
            continue;
        }
        Vec fx, ifx, fy, ify;
        RotateFractions(u, fx, ifx);
        RotateFractions(v, fy, ify);
        const Vec bilinear[4] = {MulHiU16(ifx, ify), MulHiU16(fx, ify), MulHiU16(ifx, fy),
                                 MulHiU16(fx, fy)};
        Vec rb, ga, total;
        RotateBlock<Scale>(p, bilinear, alpha, rb, ga, total);
        write(i, n, rb, ga, total);
    }
}

// The gathered neighbours of a row.
inline auto GatheredNeighbours(const RotatedRow& r)
{
    return [&r](int i, int n, Vec, Vec, Vec(&p)[4])
    {
        for (int q = 0; q < 4; ++q)
            p[q] =
                n == kPixels ? Load(r.mNeighbours[q] + i) : LoadFirst(r.mNeighbours[q] + i, n, 0);
    };
}

template <bool Scale>
void RotateSumsOf(const RotatedRow& r, uint32_t* rbOut, uint32_t* gOut, uint32_t* fOut)
{
    const Vec c256 = Set32(256);
    const Vec lowLane = Set32(0xFFFF);
    RotateWalk<Scale>(
        r, GatheredNeighbours(r),
        [&](int i, int n, Vec rb, Vec ga, Vec total)
        {
            const Vec g = Sll32<8>(And(ga, lowLane));
            const Vec f = Sub32(c256, total);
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
        [&](int i, int n)
        {
            StoreFirst(rbOut + i, Zero(), n);
            StoreFirst(gOut + i, Zero(), n);
            StoreFirst(fOut + i, c256, n);
        });
}

void RotateSums(const RotatedRow& r, uint32_t* rb, uint32_t* g, uint32_t* f)
{
    if (r.mWeightAlpha != 256)
        RotateSumsOf<true>(r, rb, g, f);
    else
        RotateSumsOf<false>(r, rb, g, f);
}

// Per byte channel ((sum & 0xFF00) + d * f) >> 8, which is (sum >> 8) +
// ((d * f) >> 8); both halves and their sum stay below 256. The top byte is
// the destination's.
template <typename Neighbours>
void RotateWhite32By(uint32_t* d, const RotatedRow& r, Neighbours load)
{
    const Vec lowBytes = Set32(0x00FF00FF);
    const Vec top = Set32(0xFF000000u);
    RotateWalk<false>(
        r, load,
        [&](int i, int n, Vec rb, Vec ga, Vec total)
        {
            const Vec dd = n == kPixels ? Load(d + i) : LoadFirst(d + i, n, 0);
            const Vec f = Sub16(Set16(256), Or(total, Sll32<16>(total)));
            const Vec keepRb = Srl16<8>(Mul16(And(dd, lowBytes), f));
            const Vec keepGa = Srl16<8>(Mul16(Srl16<8>(dd), f));
            const Vec outRb = Add16(Srl16<8>(rb), keepRb);
            const Vec outG = And(Sll32<8>(Add16(Srl16<8>(ga), keepGa)), Set32(0x0000FF00));
            const Vec out = Or(Or(outRb, outG), And(dd, top));
            if (n == kPixels)
                Store(d + i, out);
            else
                StoreFirst(d + i, out, n);
        },
        [](int, int) {}); // f = 256 keeps the pixel whole
}

void RotateWhite32(uint32_t* d, const RotatedRow& r)
{
    RotateWhite32By(d, r, GatheredNeighbours(r));
}

// The neighbours read as the row goes: each pixel's top pair and bottom pair
// one load each, the positions stepped as the general walk steps them.
// Where every position of the row and the source's stride are below 2^15
// pixels (so below 2^31 in 16.16), the low 32 bits of a position are the
// position, and the offsets come a vector at a time from one multiply-add
// of row and column by the stride and 1; otherwise lane by lane in 64 bits.
void RotateWhite32(uint32_t* d, const RotatedSourceRow& s)
{
    RotatedRow r{};
    r.mCount = s.mCount;
    r.mU = uint32_t(uint64_t(s.mU));
    r.mV = uint32_t(uint64_t(s.mV));
    r.mDU = uint32_t(uint64_t(s.mDU));
    r.mDV = uint32_t(uint64_t(s.mDV));
    const int64_t lastU = s.mU + int64_t(s.mCount - 1) * s.mDU;
    const int64_t lastV = s.mV + int64_t(s.mCount - 1) * s.mDV;
    auto narrow = [](int64_t a, int64_t b)
    { return std::min(a, b) >= 0 && std::max(a, b) < (int64_t(1) << 31); };
    // Four lanes a block leave too little work between the offsets and the
    // loads that wait for them: SSE2 keeps the lane-by-lane walk.
    if (kPixels == 8 && s.mStride < 0x8000u && narrow(s.mU, lastU) && narrow(s.mV, lastV))
    {
        const Vec byStride = Set32(uint32_t(s.mStride) | 0x10000u);
        const Vec high = Set32(0xFFFF0000u);
        RotateWhite32By(d, r,
                        [&](int, int n, Vec u, Vec v, Vec(&p)[4])
                        {
                            uint32_t at[kPixels];
                            Store(at, MulAdd16(Or(Srl32<16>(v), And(u, high)), byStride));
                            if (n == kPixels)
                            {
                                LoadPairs(s.mCorner, at, p[0], p[1]);
                                LoadPairs(s.mCorner + s.mStride, at, p[2], p[3]);
                                return;
                            }
                            uint32_t lanes[4][kPixels] = {};
                            for (int k = 0; k < n; ++k)
                            {
                                const uint32_t* top = s.mCorner + at[k];
                                lanes[0][k] = top[0];
                                lanes[1][k] = top[1];
                                lanes[2][k] = top[s.mStride];
                                lanes[3][k] = top[s.mStride + 1];
                            }
                            for (int q = 0; q < 4; ++q)
                                p[q] = Load(lanes[q]);
                        });
        return;
    }
    RotateWhite32By(d, r,
                    [&s](int i, int n, Vec, Vec, Vec(&p)[4])
                    {
                        const uint32_t* top[kPixels];
                        const uint32_t* bottom[kPixels];
                        // Stepped from the block's first position: the same
                        // sums as the multiplies, without one a lane.
                        int64_t u = s.mU + int64_t(i) * s.mDU;
                        int64_t v = s.mV + int64_t(i) * s.mDV;
                        for (int k = 0; k < n; ++k, u += s.mDU, v += s.mDV)
                        {
                            top[k] = s.mCorner + size_t(v >> 16) * s.mStride + size_t(u >> 16);
                            bottom[k] = top[k] + s.mStride;
                        }
                        if (n == kPixels)
                        {
                            LoadPairs(top, p[0], p[1]);
                            LoadPairs(bottom, p[2], p[3]);
                            return;
                        }
                        uint32_t lanes[4][kPixels] = {};
                        for (int k = 0; k < n; ++k)
                        {
                            lanes[0][k] = top[k][0];
                            lanes[1][k] = top[k][1];
                            lanes[2][k] = bottom[k][0];
                            lanes[3][k] = bottom[k][1];
                        }
                        for (int q = 0; q < 4; ++q)
                            p[q] = Load(lanes[q]);
                    });
}

} // namespace Avx2 or Sse2
