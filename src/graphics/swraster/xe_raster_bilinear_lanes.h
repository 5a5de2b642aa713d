// The bilinear blending span into 32-bit pixels, written once over a vector
// width with the register wrappers of xe_simd.h. Included by
// xe_raster_span.cpp only: once with XE_RASTER_WIDE_LANES unset for 128-bit
// registers and once with it set (inside an avx2 target region) for 256-bit
// ones. No include guard on purpose.
//
// Each pixel keeps its 32-bit lane, split into two 16-bit halves: blue and
// red in one register, green and alpha in another. Every product of the
// pixel loop's arithmetic is of a byte and at most 256, and every sum of them
// stays below 2^16, so the halves give the pixel loop's values bit for bit.

#if XE_RASTER_WIDE_LANES
namespace Avx2
{
using namespace simd::Avx2;

// The four texels around each pixel's sample point (top-left, top-right,
// bottom-left, bottom-right), 0 where the flat index is not below the count.
// The count is at most 2^31, so every index read is positive as the gather
// takes it.
inline void FetchQuad(const SpanTexture& t, Vec su, Vec sv, Vec (&q)[4])
{
    const Vec width = Set32(uint32_t(t.width));
    const Vec i00 = Add32(_mm256_mullo_epi32(Sra32<16>(sv), width), Sra32<16>(su));
    const Vec i10 = Add32(i00, Set32(1));
    const Vec i01 = Add32(i00, width);
    const Vec i11 = Add32(i01, Set32(1));
    const Vec sign = Set32(0x80000000u);
    const Vec count = Xor(Set32(t.texelCount), sign);
    const int* bits = reinterpret_cast<const int*>(t.bits);
    const Vec index[4] = {i00, i10, i01, i11};
    for (int k = 0; k < 4; ++k)
    {
        const Vec inside = _mm256_cmpgt_epi32(count, Xor(index[k], sign));
        q[k] = _mm256_mask_i32gather_epi32(Zero(), bits, index[k], inside, 4);
    }
}
#else
namespace Sse2
{
using namespace simd::Sse2;

inline void FetchQuad(const SpanTexture& t, Vec su, Vec sv, Vec (&q)[4])
{
    alignas(16) uint32_t us[kPixels], vs[kPixels], out[4][kPixels];
    Store(us, su);
    Store(vs, sv);
    const uint32_t width = static_cast<uint32_t>(t.width);
    for (int i = 0; i < kPixels; ++i)
    {
        const uint32_t i00 = static_cast<uint32_t>(static_cast<int32_t>(vs[i]) >> 16) * width +
                             static_cast<uint32_t>(static_cast<int32_t>(us[i]) >> 16);
        const uint32_t index[4] = {i00, i00 + 1, i00 + width, i00 + width + 1};
        for (int k = 0; k < 4; ++k)
            out[k][i] = index[k] < t.texelCount ? t.bits[index[k]] : 0u;
    }
    for (int k = 0; k < 4; ++k)
        q[k] = Load(out[k]);
}
#endif

// Pixel i's coordinate is the first one plus i steps, wrapping as the pixel
// loop's additions do.
inline Vec Stepped(uint32_t first, uint32_t step)
{
    alignas(32) uint32_t b[kPixels];
    for (int i = 0; i < kPixels; ++i)
        b[i] = first + uint32_t(i) * step;
    return Load(b);
}

// A 16-bit value in both halves of each 32-bit lane.
inline Vec Both(Vec x)
{
    return Or(x, Sll32<16>(x));
}

// n pixels from (u, v) stepping (du, dv). A run of pixels this form does not
// cover (a mix under an ARGB pixel that is not opaque) goes to the pixel loop,
// `loop`, which gives what the whole span would have given there.
template <Format F, bool kTinted>
void BilinearSpanLanes(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                       const PixelContext& c, PixelLoop loop)
{
    const SpanTexture& t = c.texture;
    Vec uu = Stepped(u, du);
    Vec vv = Stepped(v, dv);
    const Vec stepU = Set32(du * uint32_t(kPixels));
    const Vec stepV = Set32(dv * uint32_t(kPixels));
    const Vec rbMask = Set32(0x00FF00FFu);
    const Vec byte = Set32(0xFFu);
    const Vec opaque = Set32(0xFF000000u);
    const Vec channelMax = Set16(255);

    for (int i = 0; i < n; i += kPixels)
    {
        const int count = n - i < kPixels ? n - i : kPixels;
        uint32_t* const at = p + i;

        // The sample point half a texel up and left, its fractions kept
        // odd so that 0x10000 - f fits 16 bits.
        const Vec su = Sub32(uu, Set32(0x8000u));
        const Vec sv = Sub32(vv, Set32(0x8000u));
        const Vec fu = Or(And(su, Set32(0xFFFEu)), Set32(1));
        const Vec fv = Or(And(sv, Set32(0xFFFEu)), Set32(1));
        const Vec gu = Sub32(Set32(0x10000u), fu);
        const Vec gv = Sub32(Set32(0x10000u), fv);
        const Vec w[4] = {MulHiU16(gu, gv), MulHiU16(fu, gv), MulHiU16(gu, fv), MulHiU16(fu, fv)};
        Vec q[4];
        FetchQuad(t, su, sv, q);
        uu = Add32(uu, stepU);
        vv = Add32(vv, stepV);

        // Each texel weighted by its share times its alpha; in the alpha
        // half the texel counts as 256, so the sum there is the alpha.
        Vec rb = Zero();
        Vec ga = Zero();
        for (int k = 0; k < 4; ++k)
        {
            const Vec share = Both(MulHiU16(w[k], Srl32<24>(q[k])));
            rb = Add16(rb, Mul16(And(q[k], rbMask), share));
            ga = Add16(ga, Mul16(Or(And(Srl32<8>(q[k]), byte), Set32(0x01000000u)), share));
        }
        rb = Srl16<8>(rb);
        ga = Srl16<8>(ga);
        const Vec skip = Lt32(Srl32<16>(ga), Set32(9));
        if constexpr (kTinted)
        {
            // The drawing colour, then the blend alpha again for the
            // colour; in the alpha half the colour's alpha, then 1.0 (256).
            const Vec tintRb = Set32(c.blue | c.red << 16);
            const Vec tintGa = Set32(c.green | c.alpha << 16);
            const Vec weightRb = Set32(c.alpha | c.alpha << 16);
            const Vec weightGa = Set32(c.alpha | 256u << 16);
            rb = Srl16<8>(Mul16(Srl16<8>(Mul16(rb, tintRb)), weightRb));
            ga = Srl16<8>(Mul16(Srl16<8>(Mul16(ga, tintGa)), weightGa));
        }
        const Vec a = Srl32<16>(ga);
        const Vec green = And(ga, byte);
        const Vec full = Lt32(Set32(239), a);
        const Vec dst = count == kPixels ? Load(at) : LoadFirst(at, count, 0xFF000000u);
        const Vec dstRb = And(dst, rbMask);
        const Vec dstG = And(Srl32<8>(dst), byte);

        Vec mixRb;
        Vec mixG;
        if constexpr (F == Format::Rgb888)
        {
            const Vec k = Both(Sub32(Set32(255), a));
            mixRb = Add16(Srl16<8>(Mul16(dstRb, k)), rb);
            mixG = Add16(Srl16<8>(Mul16(dstG, k)), green);
        }
        else
        {
            // Over an opaque pixel with a blend alpha of 1 or more the
            // combined alpha is 256 and the quotient a shift; the others
            // take the pixel loop.
            const Vec plain = AndNot(Eq32(a, Zero()), Eq32(Srl32<24>(dst), Set32(255)));
            const int others = Bits(AndNot(Or(Or(skip, full), plain), Set32(0xFFFFFFFFu)));
            const int lanes = count == kPixels ? kAllBits : int((1u << (4 * count)) - 1u);
            if (others & lanes)
            {
                loop(at, count, u + uint32_t(i) * du, v + uint32_t(i) * dv, du, dv, c);
                continue;
            }
            const Vec k = Both(Sub32(Set32(256), a));
            mixRb = Add16(Srl16<8>(Mul16(Srl16<8>(Mul16(dstRb, channelMax)), k)), rb);
            mixG = Add16(Srl16<8>(Mul16(Srl16<8>(Mul16(dstG, channelMax)), k)), green);
        }
        const Vec mixed =
            Or(Or(Min16(mixRb, channelMax), Sll32<8>(Min16(mixG, channelMax))), opaque);
        const Vec source = Or(Or(rb, Sll32<8>(green)), opaque);
        const Vec out = Select(skip, dst, Select(full, source, mixed));
        if (count == kPixels)
            Store(at, out);
        else
            StoreFirst(at, out, count);
    }
}

} // namespace
