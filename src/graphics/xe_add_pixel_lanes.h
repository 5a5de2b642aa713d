// The additive step of xe_add_pixel.h's AddPixel on a register of pixels,
// written over the register wrappers of xe_simd.h. Included inside a
// namespace that has taken one width's wrappers (using namespace
// simd::Sse2 or simd::Avx2), once per width: no include guard on purpose.
//
// The saturating byte add is sat(d + x) exactly; the alpha byte
// adds 0, so the destination alpha stays. x is worked out where the channels
// lie: blue and red in the low bytes of the lanes of p & 0x00FF00FF, green in
// the high byte of the low lane. A high multiply by k * 256 or a * 256 is a
// multiply shifted down 8.

struct AddLanes
{
    Vec rb; // blue and red: k * 256
    Vec g;  // green: k in the low lane
};

inline AddLanes MakeAddLanes(const AddFactors& f)
{
    // White's factors are 256 and never used.
    return {Set32((f.b & 0xFF) * 256 | (f.r & 0xFF) * 256 << 16), Set32(f.g & 0xFF)};
}

template <bool kWhite, bool kAlpha> inline Vec AddStep(Vec s, Vec d, const AddLanes& f)
{
    if (kWhite && !kAlpha)
        return AddSat8(d, And(s, Set32(0x00FFFFFF)));
    const Vec green = Set32(0x0000FF00);
    const Vec high = And(s, Set32(0xFF00FF00u)); // green and alpha, shifted up 8
    // (k * s) >> 8, s itself for white; green's shifted up 8 with the low
    // byte clear. The alpha lane of g is cleared at the end.
    Vec rb = Xor(s, high);
    Vec g = high;
    if (!kWhite)
    {
        rb = MulHiU16(rb, f.rb);
        g = And(Mul16(Srl16<8>(s), f.g), green);
    }
    if (kAlpha)
    {
        const Vec a = HighLanes16(high); // a * 256 in both lanes
        rb = MulHiU16(rb, a);
        g = MulHiU16(g, a);
    }
    return AddSat8(d, Or(rb, And(g, green)));
}
