/*
 * Rasterizes triangle strips in software. RefRasterizeStrip splits the strip into triangles, clips
 * each one to the clip rectangle as a polygon, converts the corners to 16.16 fixed-point records
 * and fans the polygon out to RefFillTriangle. That function sorts the corners by y, steps the
 * edges and six attributes row by row, and passes each covered pixel to Shade, which samples,
 * modulates and writes. The pixel group chosen from the format (0 ARGB with destination alpha, 1
 * 32-bit RGB, 2 565, 3 555) decides how Read, Write, StoreOpaque and Mix treat a pixel.
 */
#include "raster_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace rasterref
{

using FrameworkX::Color;
using FrameworkX::FixedVertex;
using FrameworkX::Rect;
using FrameworkX::SpanClip;
using FrameworkX::SpanColor;
using FrameworkX::SpanTexture;
using FrameworkX::TriangleVertex;

namespace
{

// ---- clipping ----------------------------------------------------------

using Polygon = std::vector<TriangleVertex>;

// Gives the point at fraction t from out toward in; each colour byte is interpolated separately,
// truncated and clamped, with NaN giving 0, so 0 to 255 at t = 0.5 gives 127.
TriangleVertex Lerp(const TriangleVertex& out, const TriangleVertex& in, float t)
{
    TriangleVertex r;
    r.x = out.x + t * (in.x - out.x);
    r.y = out.y + t * (in.y - out.y);
    r.u = out.u + t * (in.u - out.u);
    r.v = out.v + t * (in.v - out.v);
    r.color = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        int a = int((out.color >> shift) & 0xFF);
        int b = int((in.color >> shift) & 0xFF);
        float c = a + t * (b - a);
        int value = std::isnan(c) ? 0 : (c <= 0 ? 0 : (c >= 255 ? 255 : int(c)));
        r.color |= uint32_t(value) << shift;
    }
    return r;
}

// side: 0 left, 1 right, 2 top, 3 bottom.
Polygon ClipAgainst(const Polygon& in, int side, float bound)
{
    auto coord = [side](const TriangleVertex& p) { return side < 2 ? p.x : p.y; };
    auto outside = [&](const TriangleVertex& p)
    { return (side == 0 || side == 2) ? coord(p) < bound : coord(p) > bound; };
    Polygon out;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const TriangleVertex& cur = in[i];
        const TriangleVertex& next = in[(i + 1) % in.size()];
        bool co = outside(cur);
        bool no = outside(next);
        if (!co)
            out.push_back(cur);
        if (co != no)
        {
            // t is measured from the outside end, so both crossing directions give the same point:
            // x = -2 outside, x = 2 inside and left bound 0 give t = 0.5.
            const TriangleVertex& o = co ? cur : next;
            const TriangleVertex& n = co ? next : cur;
            float t = (bound - coord(o)) / (coord(n) - coord(o));
            out.push_back(Lerp(o, n, t));
        }
    }
    return out;
}

Polygon ClipTriangle(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c,
                     float left, float right, float top, float bottom)
{
    Polygon p{a, b, c};
    const float bounds[4] = {left, right, top, bottom};
    for (int side = 0; side < 4; ++side)
    {
        p = ClipAgainst(p, side, bounds[side]);
        if (p.size() < 3)
            return {};
    }
    return p;
}

// Truncates toward zero and saturates at the int32 range, with NaN as 0: 1.5 * 65536 gives 98304.
int32_t Fixed(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(std::trunc(v));
}

// ---- pixels ------------------------------------------------------------

struct Rgb
{
    uint32_t r, g, b;
};

Rgb Channels(uint32_t c)
{
    return {(c >> 16) & 255, (c >> 8) & 255, c & 255};
}

uint32_t Read(int group, uint8_t* p)
{
    if (group < 2)
        return *reinterpret_cast<uint32_t*>(p);
    return *reinterpret_cast<uint16_t*>(p);
}

void Write(int group, uint8_t* p, uint32_t value)
{
    if (group < 2)
        *reinterpret_cast<uint32_t*>(p) = value;
    else
        *reinterpret_cast<uint16_t*>(p) = uint16_t(value);
}

// Opaque write: the 32-bit groups get alpha 0xFF, while the 16-bit groups keep the top bits of
// each channel, so red 255 becomes field 31.
void StoreOpaque(int group, uint8_t* p, Rgb s)
{
    if (group < 2)
        Write(group, p, 0xFF000000u | (s.r << 16) | (s.g << 8) | s.b);
    else if (group == 2)
        Write(group, p, ((s.r >> 3) << 11) | ((s.g >> 2) << 5) | (s.b >> 3));
    else
        Write(group, p, ((s.r >> 3) << 10) | ((s.g >> 3) << 5) | (s.b >> 3));
}

uint32_t Min(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}

// ARGB mix from source terms.
void MixArgb(uint8_t* p, uint32_t A, uint32_t sr, uint32_t sg, uint32_t sb)
{
    uint32_t D = Read(0, p);
    uint32_t d = D >> 24;
    uint32_t W = 256 - A;
    // The source terms come premultiplied by A. C is the combined coverage, which is written back
    // as alpha C - 1, and the sum is divided by C to undo the premultiplication: A = 128 onto d =
    // 0 gives C = 128, and a channel of 200, premultiplied to 100, returns as 25600 / 128 = 200.
    uint32_t C = 256 - (((256 - d) * W) >> 8);
    // With A at most 256, C is 0 only when A is 0 and the destination alpha is 0.
    if (C == 0)
        return; // nothing to lay: left as it is
    Rgb dc = Channels(D);
    uint32_t r = Min(255, (256 * sr + W * ((dc.r * d) >> 8)) / C);
    uint32_t g = Min(255, (256 * sg + W * ((dc.g * d) >> 8)) / C);
    uint32_t b = Min(255, (256 * sb + W * ((dc.b * d) >> 8)) / C);
    Write(0, p, ((C - 1) << 24) | (r << 16) | (g << 8) | b);
}

// The mix of a source colour with blend alpha A, weighting or premultiplied.
void Mix(int group, uint8_t* p, uint32_t A, Rgb s, bool premultiplied)
{
    if (group == 0)
    {
        if (premultiplied)
            MixArgb(p, A, s.r, s.g, s.b);
        else
            MixArgb(p, A, (s.r * A) >> 8, (s.g * A) >> 8, (s.b * A) >> 8);
        return;
    }
    uint32_t D = Read(group, p);
    if (group == 1)
    {
        uint32_t k = 255 - A;
        Rgb dc = Channels(D);
        uint32_t out[3];
        const uint32_t dv[3] = {dc.r, dc.g, dc.b};
        const uint32_t sv[3] = {s.r, s.g, s.b};
        for (int i = 0; i < 3; ++i)
        {
            uint32_t src = premultiplied ? sv[i] : (sv[i] * A) >> 8;
            out[i] = Min(255, ((dv[i] * k) >> 8) + src);
        }
        Write(group, p, 0xFF000000u | (out[0] << 16) | (out[1] << 8) | out[2]);
        return;
    }
    const bool is565 = group == 2;
    // In the 16-bit groups the destination weight is cut to 5 bits and the source is reduced to
    // each field's width: a 565 green of 200 gives 50 premultiplied, or (200 * 128) >> 10 = 25
    // when weighted by A = 128.
    const uint32_t W = (255 - A) >> 3;
    const uint32_t gBits = is565 ? 6 : 5;
    const uint32_t fields[3] = {is565 ? (D >> 11) & 31 : (D >> 10) & 31,
                                (D >> 5) & (is565 ? 63 : 31), D & 31};
    const uint32_t bitsOf[3] = {5, gBits, 5};
    const uint32_t sv[3] = {s.r, s.g, s.b};
    uint32_t out[3];
    for (int i = 0; i < 3; ++i)
    {
        uint32_t maxField = (1u << bitsOf[i]) - 1;
        uint32_t src = premultiplied ? sv[i] >> (8 - bitsOf[i]) : (sv[i] * A) >> (16 - bitsOf[i]);
        out[i] = Min(maxField, ((fields[i] * W) >> 5) + src);
    }
    if (is565)
        Write(group, p, (out[0] << 11) | (out[1] << 5) | out[2]);
    else
        Write(group, p, (out[0] << 10) | (out[1] << 5) | out[2]);
}

uint32_t Nearest(const SpanTexture& t, uint32_t u, uint32_t v)
{
    // u and v are 16.16 texel coordinates; an index at or past texelCount reads as transparent
    // black.
    uint32_t index = (v >> 16) * uint32_t(t.width) + (u >> 16);
    return index < t.texelCount ? t.bits[index] : 0;
}

struct Context
{
    int group;
    bool textured, blend, vertex, color, bilinear;
    const SpanTexture* texture;
    const SpanColor* spanColor;
};

// s: u, v, alpha, red, green, blue as stepped.
void Shade(const Context& c, uint8_t* p, const uint32_t s[6])
{
    const uint32_t u = s[0], v = s[1], ia = s[2], ir = s[3], ig = s[4], ib = s[5];
    if (!c.textured)
    {
        // Stepped values are 8.16: above 240 (0xF00000) the pixel is stored opaque, and at 8 or
        // below (0x80000) it is left as it is.
        if (ia > 0xF00000u)
        {
            StoreOpaque(c.group, p, {(ir >> 16) & 255, (ig >> 16) & 255, (ib >> 16) & 255});
            return;
        }
        if (ia <= 0x80000u)
            return;
        uint32_t A = ia >> 16;
        // For group 0 each stepped channel is reduced to 8 bits and multiplied by A over 256, so
        // the mix receives premultiplied terms.
        if (c.group == 0)
            MixArgb(p, A, (ir * A) >> 24, ((ig >> 8) * A) >> 16, ((ib >> 16) * A) >> 8);
        else
            Mix(c.group, p, A, {(ir >> 16) & 255, (ig >> 16) & 255, (ib >> 16) & 255}, false);
        return;
    }

    uint32_t t = c.bilinear ? RefBilinear(*c.texture, u, v) : Nearest(*c.texture, u, v);
    Rgb tc = Channels(t);
    uint32_t k[4] = {0, 0, 0, 0};
    if (c.color)
    {
        k[0] = uint32_t(c.spanColor->alpha);
        k[1] = uint32_t(c.spanColor->red);
        k[2] = uint32_t(c.spanColor->green);
        k[3] = uint32_t(c.spanColor->blue);
    }
    uint32_t m[4] = {255, 255, 255, 255};
    const uint32_t vc[4] = {ia, ir, ig, ib};
    for (int i = 0; i < 4; ++i)
    {
        // The modulation of alpha, red, green and blue is the stepped value times the span colour
        // when both apply, either one alone otherwise, and 255 when neither applies.
        if (c.vertex && c.color)
            m[i] = (vc[i] * k[i]) >> 24;
        else if (c.vertex)
            m[i] = vc[i] >> 16;
        else if (c.color)
            m[i] = k[i];
    }
    const bool modulated = c.vertex || c.color;
    Rgb src = tc;
    if (modulated)
        src = {((tc.r * m[1]) >> 8) & 255, ((tc.g * m[2]) >> 8) & 255, ((tc.b * m[3]) >> 8) & 255};

    if (!c.blend)
    {
        if (!modulated)
        {
            StoreOpaque(c.group, p, tc);
            return;
        }
        // Without blending, the modulated alpha decides: 255 gives (255 * 255) >> 8 = 254 and is
        // stored opaque, while a value below 240 is mixed.
        uint32_t as = (m[0] * 255) >> 8;
        if (as >= 240)
            StoreOpaque(c.group, p, src);
        else
            Mix(c.group, p, as, src, false);
        return;
    }

    uint32_t a = t >> 24;
    if (a <= 8)
        return;
    uint32_t A = a;
    if (modulated)
    {
        A = (a * m[0]) >> 8;
        // RefBilinear's colour is already weighted by texel alpha, so the bilinear source is also
        // scaled by the modulation alpha and mixed as premultiplied.
        if (c.bilinear)
            src = {Min(255, (src.r * m[0]) >> 8), Min(255, (src.g * m[0]) >> 8),
                   Min(255, (src.b * m[0]) >> 8)};
    }
    if (A >= 240)
        StoreOpaque(c.group, p, src);
    else
        Mix(c.group, p, A, src, c.bilinear);
}

// The stepped fields of a record in the order u, v, alpha, red, green, blue.
void Fields(const FixedVertex& r, int64_t out[6])
{
    out[0] = r.u;
    out[1] = r.v;
    out[2] = r.alpha;
    out[3] = r.red;
    out[4] = r.green;
    out[5] = r.blue;
}

// Low 32 bits of floor(a * b / 2^shift), from the exact 128-bit product.
int32_t MulShift(int64_t a, int64_t b, int shift)
{
    // The 128-bit product keeps a * b exact before the shift, and only the low 32 bits are kept:
    // MulShift(65536, 1 << 31, 32) gives 32768.
    __int128 p = (__int128)a * (__int128)b;
    p >>= shift;
    return int32_t(uint32_t(uint64_t(p)));
}

// Gives the first integer row at or after y: 98304 (1.5) gives row 2, and -98304 gives row -1,
// because division truncates toward zero and only a positive remainder steps up.
int64_t RowOf(int32_t y)
{
    // Smallest row r with r * 65536 >= y.
    int64_t r = y / 65536;
    if (int64_t(r) * 65536 < y)
        ++r;
    return r;
}

} // namespace

uint32_t RefBilinear(const SpanTexture& t, uint32_t u, uint32_t v)
{
    // Moving back half a texel puts texel centres at .5, so c and r name the top-left texel of the
    // four around the sample.
    int32_t su = int32_t(u - 0x8000u);
    int32_t sv = int32_t(v - 0x8000u);
    int32_t c = int32_t(std::floor(su / 65536.0));
    int32_t r = int32_t(std::floor(sv / 65536.0));
    // Setting the low bit keeps every weight below 0x10000, so the product of two weights fits in
    // 32 bits.
    uint32_t fu = ((uint32_t(su) & 0xFFFF) | 1);
    uint32_t fv = ((uint32_t(sv) & 0xFFFF) | 1);
    const uint32_t wu[2] = {0x10000 - fu, fu};
    const uint32_t wv[2] = {0x10000 - fv, fv};
    uint32_t alpha = 0;
    uint32_t sum[3] = {0, 0, 0};
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
        {
            uint32_t index = uint32_t(r + dy) * uint32_t(t.width) + uint32_t(c + dx);
            uint32_t texel = index < t.texelCount ? t.bits[index] : 0;
            uint32_t w = (wu[dx] * wv[dy]) >> 16;
            // Each weight is scaled by its texel's alpha and the colours are summed with that
            // weight, so the result is premultiplied by alpha.
            uint32_t aw = (w * (texel >> 24)) >> 16;
            alpha += aw;
            sum[0] += ((texel >> 16) & 255) * aw;
            sum[1] += ((texel >> 8) & 255) * aw;
            sum[2] += (texel & 255) * aw;
        }
    return (alpha << 24) | ((sum[0] >> 8) << 16) | ((sum[1] >> 8) << 8) | (sum[2] >> 8);
}

void RefFillTriangle(int group, bool textured, bool blend, bool vertexColor, bool color,
                     bool bilinear, const FixedVertex* records, void* bits, int pitch,
                     const SpanTexture& texture, const SpanColor& spanColor, const SpanClip& clip)
{
    if (!textured && !vertexColor)
        return;
    // A colour alpha of 0 draws nothing.
    if (color && spanColor.alpha == 0)
        return;
    if (!textured)
        blend = bilinear = false;

    FixedVertex v[3] = {records[0], records[1], records[2]};
    // The span colour is folded into each corner's 8.16 channels as value times colour over 256.
    if (vertexColor && color)
        for (FixedVertex& p : v)
        {
            p.alpha = int32_t((uint32_t(p.alpha) * uint32_t(spanColor.alpha)) >> 8);
            p.red = int32_t((uint32_t(p.red) * uint32_t(spanColor.red)) >> 8);
            p.green = int32_t((uint32_t(p.green) * uint32_t(spanColor.green)) >> 8);
            p.blue = int32_t((uint32_t(p.blue) * uint32_t(spanColor.blue)) >> 8);
        }

    // Order by y, ties keeping the order passed.
    int top = 0, other = 1;
    if (v[1].y < v[0].y)
    {
        top = 1;
        other = 0;
    }
    int bottom = 2, middle = other;
    if (v[other].y > v[2].y)
    {
        bottom = other;
        middle = 2;
    }
    if (v[top].y > v[middle].y)
        std::swap(top, middle);
    const FixedVertex& T = v[top];
    const FixedVertex& M = v[middle];
    const FixedVertex& B = v[bottom];

    const int64_t topRow = RowOf(T.y), middleRow = RowOf(M.y), bottomRow = RowOf(B.y);
    if (topRow == bottomRow)
        return;

    int64_t tf[6], mf[6], bf[6];
    Fields(T, tf);
    Fields(M, mf);
    Fields(B, bf);

    // R is 2^48 over the height, so MulShift(dx, R, 32) is dx / dy in 16.16: dy = 2.0 and dx = 1.0
    // give R = 2^31 and a slope of 32768.
    const int64_t R = (int64_t(1) << 48) / (int64_t(B.y) - T.y);
    const int32_t slopeX = MulShift(int64_t(B.x) - T.x, R, 32);
    int32_t slope[6];
    for (int f = 0; f < 6; ++f)
        slope[f] = MulShift(bf[f] - tf[f], R, 32);
    const int64_t dyMiddle = int64_t(M.y) - T.y;
    const int32_t xAtMiddle = int32_t(uint32_t(T.x) + uint32_t(MulShift(slopeX, dyMiddle, 16)));
    // A middle corner on the long edge leaves a zero-width triangle; otherwise the side it lies on
    // decides which edge is left in each row.
    if (xAtMiddle == M.x)
        return;
    const bool middleRight = xAtMiddle < M.x;

    const int32_t preY = int32_t(topRow * 65536 - T.y);
    uint32_t longX = uint32_t(T.x) + uint32_t(MulShift(slopeX, preY, 16));
    uint32_t longV[6];
    for (int f = 0; f < 6; ++f)
        longV[f] = uint32_t(tf[f]) + uint32_t(MulShift(slope[f], preY, 16));

    // The per-pixel gradients come from the difference between the middle corner and the long edge
    // at the same y, divided by their horizontal distance.
    const int64_t RW = (int64_t(1) << 48) / (int64_t(M.x) - xAtMiddle);
    int32_t grad[6];
    for (int f = 0; f < 6; ++f)
    {
        int64_t longAtMiddle = tf[f] + ((int64_t(slope[f]) * dyMiddle) >> 16);
        grad[f] = MulShift(mf[f] - longAtMiddle, RW, 32);
    }

    const int size = group < 2 ? 4 : 2;
    // Pitch is rounded down to whole pixels: a pitch of 10 with 4-byte pixels steps 8 bytes per
    // row.
    const int64_t rowStep = int64_t((uint32_t(pitch) / uint32_t(size)) * uint32_t(size));
    uint8_t* base = static_cast<uint8_t*>(bits);
    const Context ctx{group, textured, blend, vertexColor, color, bilinear, &texture, &spanColor};

    uint32_t shortX = 0;
    int32_t shortSlope = 0;
    for (int64_t row = topRow; row < bottomRow; ++row)
    {
        // The short edge runs from top to middle until middleRow, then from middle to bottom; when
        // the middle lies on the top row, only the second setup runs.
        if (row == topRow && middleRow > topRow)
        {
            int64_t r = (int64_t(1) << 48) / dyMiddle;
            shortSlope = MulShift(int64_t(M.x) - T.x, r, 32);
            shortX = uint32_t(T.x) + uint32_t(MulShift(shortSlope, preY, 16));
        }
        if (row == middleRow)
        {
            int64_t r = (int64_t(1) << 48) / (int64_t(B.y) - M.y);
            shortSlope = MulShift(int64_t(B.x) - M.x, r, 32);
            int32_t pre = int32_t(middleRow * 65536 - M.y);
            shortX = uint32_t(M.x) + uint32_t(MulShift(shortSlope, pre, 16));
        }

        uint32_t left = middleRight ? longX : shortX;
        uint32_t right = middleRight ? shortX : longX;
        // Pixel centres sit at integer x, and rounding both edges up draws left <= x < right, so
        // left 1.5 and right 4.0 give columns 2 and 3.
        uint32_t first = (left + 0xFFFF) & 0xFFFF0000u;
        uint32_t end = (right + 0xFFFF) & 0xFFFF0000u;
        int32_t count = int32_t(end - first) >> 16;
        if (count > 0 && row >= clip.y0 && row < clip.y1)
        {
            int32_t d = int32_t(first - longX);
            uint32_t s[6];
            for (int f = 0; f < 6; ++f)
                s[f] = longV[f] + uint32_t(MulShift(grad[f], d, 16));
            int64_t column = int32_t(first) >> 16;
            for (int32_t i = 0; i < count; ++i)
            {
                int64_t x = column + i;
                if (x >= clip.x1)
                    break;
                if (x >= clip.x0)
                    Shade(ctx, base + row * rowStep + x * size, s);
                for (int f = 0; f < 6; ++f)
                    s[f] += uint32_t(grad[f]);
            }
        }
        longX += uint32_t(slopeX);
        shortX += uint32_t(shortSlope);
        for (int f = 0; f < 6; ++f)
            longV[f] += uint32_t(slope[f]);
    }
}

void RefRasterizeStrip(const Rect& clip, const Color& color, const TriangleVertex* vertices,
                       int count, const RefTexture* texture, void* bits, int pitch, int format,
                       bool bilinear, bool vertexColor)
{
    const bool textured = texture != nullptr;
    // Textures with alpha or transparency, and all bilinear drawing, go through the blend path.
    const bool blend = textured && (texture->hasAlpha || texture->hasTrans || bilinear);
    if (count < 3 || pitch < 0)
        return;
    const int group = format == 0x888 ? 1 : format == 0x565 ? 2 : format == 0x555 ? 3 : 0;
    const bool colored =
        color.mRed != 255 || color.mGreen != 255 || color.mBlue != 255 || color.mAlpha != 255;
    auto clamp = [](int c) { return c < 0 ? 0 : c > 255 ? 255 : c; };
    const SpanColor spanColor{clamp(color.mAlpha), clamp(color.mRed), clamp(color.mGreen),
                              clamp(color.mBlue)};
    const int64_t x1 = int64_t(clip.mX) + clip.mWidth;
    const int64_t y1 = int64_t(clip.mY) + clip.mHeight;
    const SpanClip spanClip{clip.mX, clip.mY, int(std::min<int64_t>(x1, INT32_MAX)),
                            int(std::min<int64_t>(y1, INT32_MAX))};
    // The polygon clip uses inclusive bounds (last column x1 - 1), while the span clip keeps x1
    // and y1 exclusive, capped at INT32_MAX.
    const float left = float(clip.mX), top = float(clip.mY);
    const float right = float(x1 - 1), bottom = float(y1 - 1);

    for (int k = 0; k + 2 < count; ++k)
    {
        const TriangleVertex& a = vertices[k];
        // Odd triangles swap their last two corners so that every triangle keeps the strip's
        // winding.
        const TriangleVertex& b = vertices[k % 2 == 0 ? k + 1 : k + 2];
        const TriangleVertex& c = vertices[k % 2 == 0 ? k + 2 : k + 1];
        bool finite = true;
        for (const TriangleVertex* p : {&a, &b, &c})
            finite = finite && std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->u) &&
                     std::isfinite(p->v);
        if (!finite)
            continue;
        Polygon poly = ClipTriangle(a, b, c, left, right, top, bottom);
        if (poly.empty())
            continue;
        SpanTexture st{nullptr, 0, 0};
        int w = 0, h = 0;
        if (textured)
        {
            if (!texture->bits)
                continue;
            w = std::max(texture->width, 0);
            h = std::max(texture->height, 0);
            st.bits = texture->bits;
            st.width = w;
            st.texelCount = uint32_t(std::min<uint64_t>(uint64_t(w) * uint64_t(h), 0xFFFFFFFFu));
        }
        std::vector<FixedVertex> rec;
        for (const TriangleVertex& p : poly)
        {
            FixedVertex r{};
            r.x = Fixed(double(p.x) * 65536.0);
            r.y = Fixed(double(p.y) * 65536.0);
            if (textured)
            {
                // Texture coordinates are scaled to texels in 16.16: u = 0.5 on a 64-wide texture
                // gives 32 * 65536.
                r.u = Fixed(double(p.u) * double(w) * 65536.0);
                r.v = Fixed(double(p.v) * double(h) * 65536.0);
            }
            if (vertexColor)
            {
                r.alpha = int32_t((p.color >> 24) & 255) << 16;
                r.red = int32_t((p.color >> 16) & 255) << 16;
                r.green = int32_t((p.color >> 8) & 255) << 16;
                r.blue = int32_t(p.color & 255) << 16;
            }
            rec.push_back(r);
        }
        // A triangle clipped to a rectangle stays convex, so a fan from its first corner covers
        // it.
        for (size_t j = 2; j < rec.size(); ++j)
        {
            const FixedVertex tri[3] = {rec[0], rec[j - 1], rec[j]};
            RefFillTriangle(group, textured, blend, vertexColor, colored, bilinear, tri, bits,
                            pitch, st, spanColor, spanClip);
        }
    }
}

} // namespace rasterref
