/*
 * Draws filled rectangles and straight lines onto 16- or 32-bit surfaces in three modes: opaque
 * replace, translucent blend and additive through per-channel clamp tables. Each public entry
 * point checks the target and clamps the colour's channels to 0..255. It then packs the colour
 * into the surface's channel masks and builds a small pixel operation. A rectangle or line walker
 * applies that operation to each covered pixel. Opaque and translucent rectangles first try the
 * vector kernels and fall back to the templated pixel loops; lines are drawn only when both end
 * points lie inside the target.
 */
#include "graphics/xe_surface_draw.h"

#include "graphics/xe_surface_blit.h"
#include "graphics/xe_surface_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace FrameworkX
{

namespace
{

// Scripts may set any int; a channel past 255 would spill into its
// neighbours in the packing below.
int Channel(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Mask, shift, width and additive clamp table for red, green and blue, in that order, so each loop
// can index all four arrays by the same channel number.
struct Channels
{
    uint32_t mMask[3];
    int mShift[3];
    int mBits[3];
    const int* mAdd[3];
};

Channels ChannelsOf(const SurfaceTarget& t)
{
    const NativeDisplay& f = *t.mFormat;
    return {{f.mRedMask, f.mGreenMask, f.mBlueMask},
            {f.mRedShift, f.mGreenShift, f.mBlueShift},
            {f.mRedBits, f.mGreenBits, f.mBlueBits},
            {t.mRedAddTable, t.mGreenAddTable, t.mBlueAddTable}};
}

bool Drawable(const SurfaceTarget& t)
{
    // Other pixel depths are ignored without an error, so every draw below returns having touched
    // nothing.
    return t.mBits && t.mFormat && (t.mBitCount == 16 || t.mBitCount == 32);
}

bool CanAdd(const SurfaceTarget& t)
{
    if (!t.mRedAddTable || !t.mGreenAddTable || !t.mBlueAddTable)
        return false;
    const NativeDisplay& f = *t.mFormat;
    // MakeAdd shifts by 8 - bits, so a width outside 1..8 would give a negative or oversized
    // shift; such formats skip additive drawing entirely.
    for (int bits : {f.mRedBits, f.mGreenBits, f.mBlueBits})
        if (bits < 1 || bits > 8)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Pixel operations. Each one is built once per draw from the colour and the
// surface format, then applied to every pixel as d = op(d).

// Opaque: the packed colour replaces the pixel.
struct SetPixel
{
    uint32_t mValue;
    uint32_t operator()(uint32_t) const { return mValue; }
};

// Translucent: packed colour plus each destination channel scaled by
// (256 - a), with a rounding term per channel.
struct BlendPixel
{
    uint32_t mValue;
    uint32_t mKeep; // 256 - a
    uint32_t mMask[3];
    uint32_t mRound[3];
    uint32_t operator()(uint32_t d) const
    {
        uint32_t out = mValue;
        for (int c = 0; c < 3; ++c)
            out += uint32_t(((uint64_t(d & mMask[c]) * mKeep + mRound[c]) >> 8) & mMask[c]);
        return out;
    }
};

// Additive: each channel saturated through the display's clamp table.
struct AddPixel
{
    Channels mCh;
    int mAdd[3];
    uint32_t operator()(uint32_t d) const
    {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
        {
            // The destination channel plus the colour's share indexes the clamp table. The mask on
            // the next line stops a table entry wider than the channel from reaching its
            // neighbours.
            const int sum = int((d & mCh.mMask[c]) >> mCh.mShift[c]) + mAdd[c];
            out |= (uint32_t(mCh.mAdd[c][sum]) << mCh.mShift[c]) & mCh.mMask[c];
        }
        return out;
    }
};

AddPixel MakeAdd(const SurfaceTarget& t, const Color& color)
{
    AddPixel op{ChannelsOf(t), {}};
    const int a = Channel(color.mAlpha);
    const int v[3] = {Channel(color.mRed), Channel(color.mGreen), Channel(color.mBlue)};
    for (int c = 0; c < 3; ++c)
        op.mAdd[c] = (v[c] * a / 255) >> (8 - op.mCh.mBits[c]);
    return op;
}

// ---------------------------------------------------------------------------
// Rectangles

template <typename P, typename Op>
void FillRows(const SurfaceTarget& t, int x0, int y0, int x1, int y1, const Op& op)
{
    for (int y = y0; y < y1; ++y)
    {
        // The pitch is in bytes, and the product is taken in ptrdiff_t so large rows times large
        // pitches do not overflow int.
        P* row = reinterpret_cast<P*>(static_cast<uint8_t*>(t.mBits) +
                                      std::ptrdiff_t(y) * std::ptrdiff_t(t.mPitch));
        for (int x = x0; x < x1; ++x)
            row[x] = P(op(row[x]));
    }
}

// The rectangle cut to the target; false when nothing is left.
bool Clip(const SurfaceTarget& t, const Rect& rect, int& x0, int& y0, int& x1, int& y1)
{
    x0 = std::max(rect.mX, 0);
    y0 = std::max(rect.mY, 0);
    // The sums are done in 64 bits so a large position plus width cannot wrap. A rectangle
    // starting past the edge, or with zero or negative size, gives x1 <= x0 and is rejected.
    x1 = int(std::min<int64_t>(int64_t(rect.mX) + rect.mWidth, t.mWidth));
    y1 = int(std::min<int64_t>(int64_t(rect.mY) + rect.mHeight, t.mHeight));
    return x1 > x0 && y1 > y0;
}

template <typename Op> void FillClipped(const SurfaceTarget& t, const Rect& rect, const Op& op)
{
    int x0, y0, x1, y1;
    if (!Clip(t, rect, x0, y0, x1, y1))
        return;
    if (t.mBitCount == 16)
        FillRows<uint16_t>(t, x0, y0, x1, y1, op);
    else
        FillRows<uint32_t>(t, x0, y0, x1, y1, op);
}

// The clipped rectangle as the vector kernels take it.
surface_fill::FillJob JobOf(const SurfaceTarget& t, int x0, int y0, int x1, int y1)
{
    surface_fill::FillJob job;
    // Points at the first clipped pixel, using 2 or 4 bytes per pixel from the bit count.
    job.mDest = static_cast<uint8_t*>(t.mBits) + std::ptrdiff_t(y0) * std::ptrdiff_t(t.mPitch) +
                std::ptrdiff_t(x0) * (t.mBitCount / 8);
    job.mPitch = t.mPitch;
    job.mWidth = x1 - x0;
    job.mHeight = y1 - y0;
    return job;
}

// The kernels' 16-bit channels, or false when a mask is not a run of 1 to 8
// bits inside the low 16.
bool Channels16(const Channels& ch, surface_fill::Channel16 out[3])
{
    for (int c = 0; c < 3; ++c)
    {
        const int bits = ch.mBits[c], shift = ch.mShift[c];
        // The mask must equal a contiguous run of exactly bits ones at shift. Example: 5-6-5 red
        // has bits 5 and shift 11, giving 0x1F << 11 = 0xF800, and 11 + 5 = 16 still fits.
        if (bits < 1 || bits > 8 || shift < 0 || shift + bits > 16 ||
            ch.mMask[c] != ((1u << bits) - 1) << shift)
            return false;
        out[c] = {shift, bits};
    }
    return true;
}

// Three 8-bit channels in bytes 0, 1 and 2, in any order.
bool ByteChannels(const Channels& ch)
{
    uint32_t seen = 0;
    for (int c = 0; c < 3; ++c)
        if (ch.mBits[c] == 8 && (ch.mShift[c] == 0 || ch.mShift[c] == 8 || ch.mShift[c] == 16) &&
            ch.mMask[c] == 0xFFu << ch.mShift[c])
            seen |= 1u << ch.mShift[c];
    // Each valid channel sets bit 0, 8 or 16, so only three channels on three distinct bytes reach
    // 0x10101; two channels sharing a byte leave one bit unset.
    return seen == 0x10101u;
}

// The fill by a vector kernel where one does this format (keep 0: opaque,
// any masks); false leaves it to the pixel loops.
bool FillByKernel(const SurfaceTarget& t, const Rect& rect, const Channels& ch, uint32_t packed,
                  uint32_t keep)
{
    if (!surface_fill::HaveFillKernels())
        return false;
    surface_fill::Channel16 ch16[3];
    // An opaque fill writes the packed value whole, so any layout works; blending kernels need the
    // layout checked first.
    if (keep != 0 && (t.mBitCount == 16 ? !Channels16(ch, ch16) : !ByteChannels(ch)))
        return false;
    int x0, y0, x1, y1;
    // An empty clip still counts as handled, so the caller does not run the pixel loops for the
    // same rectangle.
    if (!Clip(t, rect, x0, y0, x1, y1))
        return true;
    const surface_fill::FillJob job = JobOf(t, x0, y0, x1, y1);
    if (t.mBitCount == 16)
    {
        if (keep == 0)
            surface_fill::SetRect16(job, uint16_t(packed));
        else
            surface_fill::BlendRect16(job, uint16_t(packed), keep, ch16);
    }
    else if (keep == 0)
        surface_fill::SetRect32(job, packed);
    else
        surface_fill::BlendRect32(job, packed, keep);
    return true;
}

// ---------------------------------------------------------------------------
// Lines

template <typename P, typename Op> struct Plotter
{
    // Holds references only, so a plotter must not outlive the WalkLine call that uses it.
    const SurfaceTarget& mTarget;
    const Op& mOp;
    void operator()(int x, int y) const
    {
        P* row = reinterpret_cast<P*>(static_cast<uint8_t*>(mTarget.mBits) +
                                      std::ptrdiff_t(y) * std::ptrdiff_t(mTarget.mPitch));
        row[x] = P(mOp(row[x]));
    }
};

// End points whose truncation lies inside the target; with both inside, the
// walk below stays in their bounding box and so inside too.
bool Inside(const SurfaceTarget& t, double x, double y)
{
    // The test x > -1 lets values such as -0.5 through, because int() truncates them toward zero
    // to pixel 0.
    return std::isfinite(x) && std::isfinite(y) && x > -1.0 && y > -1.0 && x < t.mWidth &&
           y < t.mHeight;
}

template <typename Plot> void WalkLine(double x1, double y1, double x2, double y2, const Plot& plot)
{
    const double boxLeft = std::min(x1, x2), boxRight = std::max(x1, x2);
    const double boxTop = std::min(y1, y2), boxBottom = std::max(y1, y2);
    // Ties go to the y axis, so an exact diagonal steps once per row.
    const bool yMajor = std::fabs(x2 - x1) <= std::fabs(y2 - y1);
    // Major and minor coordinates of the start and the end; the start is the
    // end with the smaller major coordinate.
    double sMaj, sMin, eMaj, eMin;
    if (yMajor)
    {
        if (y2 < y1)
        {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        sMaj = y1, sMin = x1, eMaj = y2, eMin = x2;
    }
    else
    {
        if (x2 < x1)
        {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        sMaj = x1, sMin = y1, eMaj = x2, eMin = y2;
    }
    const int minorStep = eMin - sMin < 0 ? -1 : 1;
    // The first pixel is the truncated start point, drawn before the loop.
    int major = int(sMaj);
    int minor = int(sMin);
    auto draw = [&]
    {
        if (yMajor)
            plot(minor, major);
        else
            plot(major, minor);
    };
    draw();

    const double L = std::fabs(eMaj - sMaj);
    const double l = std::fabs(eMin - sMin);
    const int stay = int(2 * l);
    const int step = int(2 * (l - L));
    const double fraction = sMin - std::trunc(sMin);
    // The doubled lengths give an integer Bresenham error term, offset by the start's fractional
    // minor part. Example: (0,0) to (4,2): L 4, l 2, stay 4, step -4, e 0. The walk draws (0,0),
    // (1,0), (2,1), (3,1) and (4,2).
    int e = int(fraction * stay + std::trunc(2 * l - L));
    // The int major is compared with the double end, so a fractional end includes the pixel its
    // truncation falls on.
    for (++major; major <= eMaj; ++major)
    {
        if (e < 1)
            e += stay;
        else
        {
            minor += minorStep;
            e += step;
            const double px = yMajor ? minor : major;
            const double py = yMajor ? major : minor;
            // A minor step that leaves the end points' bounding box ends the line, which keeps
            // every plotted pixel inside the target.
            if (px < boxLeft || px > boxRight || py < boxTop || py > boxBottom)
                return;
        }
        draw();
    }
}

template <typename Op>
void DrawLineWith(const SurfaceTarget& t, double x1, double y1, double x2, double y2, const Op& op)
{
    if (!Inside(t, x1, y1) || !Inside(t, x2, y2))
        return;
    if (t.mBitCount == 16)
        WalkLine(x1, y1, x2, y2, Plotter<uint16_t, Op>{t, op});
    else
        WalkLine(x1, y1, x2, y2, Plotter<uint32_t, Op>{t, op});
}

} // namespace

void FillRectNormal(const SurfaceTarget& target, const Rect& rect, const Color& color)
{
    if (!Drawable(target))
        return;
    const Channels ch = ChannelsOf(target);
    const bool wide = target.mBitCount == 32;
    const uint32_t a = uint32_t(Channel(color.mAlpha));
    const uint32_t v[3] = {uint32_t(Channel(color.mRed)), uint32_t(Channel(color.mGreen)),
                           uint32_t(Channel(color.mBlue))};
    uint32_t packed = 0;
    for (int c = 0; c < 3; ++c)
    {
        const uint64_t m = ch.mMask[c];
        uint64_t scaled;
        // 16-bit packing multiplies by v + 1, so 255 fills the mask. Example: 5-bit mask 0xF800, v
        // 128: 0xF800 * 129 >> 8 masked gives 0x7800, which is 15 of 31.
        if (a == 255)
            scaled = wide ? m * v[c] : m * (v[c] + 1);
        else
        {
            // The translucent colour is premultiplied by alpha before packing, and the blend then
            // only adds the scaled destination.
            const int64_t premultiplied = (int64_t(v[c]) * int64_t(a) + (wide ? 127 : 128)) >> 8;
            scaled = m * uint64_t(premultiplied + 1);
        }
        packed |= uint32_t((scaled >> 8) & m);
    }
    // A keep of 0 marks the fill as opaque. Otherwise keep runs from 2 to 256, and at alpha 0 the
    // blend leaves each destination channel's bits as they were.
    if (FillByKernel(target, rect, ch, packed, a == 255 ? 0 : 256 - a))
        return;
    if (a == 255)
    {
        FillClipped(target, rect, SetPixel{packed});
        return;
    }
    BlendPixel op{packed, 256 - a, {ch.mMask[0], ch.mMask[1], ch.mMask[2]}, {}};
    for (int c = 0; c < 3; ++c)
        op.mRound[c] = wide ? 0 : ch.mMask[c];
    FillClipped(target, rect, op);
}

void FillRectAdditive(const SurfaceTarget& target, const Rect& rect, const Color& color)
{
    // Without all three tables and valid widths, nothing is drawn. Additive fills have no kernel
    // path.
    if (!Drawable(target) || !CanAdd(target))
        return;
    FillClipped(target, rect, MakeAdd(target, color));
}

void DrawLineNormal(const SurfaceTarget& target, double x1, double y1, double x2, double y2,
                    const Color& color)
{
    if (!Drawable(target))
        return;
    const Channels ch = ChannelsOf(target);
    const uint32_t a = uint32_t(Channel(color.mAlpha));
    const uint32_t v[3] = {uint32_t(Channel(color.mRed)), uint32_t(Channel(color.mGreen)),
                           uint32_t(Channel(color.mBlue))};
    uint32_t packed = 0;
    for (int c = 0; c < 3; ++c)
    {
        const uint64_t m = ch.mMask[c];
        // Lines pack with their own round-to-nearest term and never use the vector kernels, so
        // their rounding can differ by one from a rectangle's in the same colour.
        const uint64_t value = a == 255 ? v[c] : (a * v[c] + 128) >> 8;
        packed |= uint32_t(((m * value + (m >> 1)) >> 8) & m);
    }
    if (a == 255)
    {
        DrawLineWith(target, x1, y1, x2, y2, SetPixel{packed});
        return;
    }
    BlendPixel op{packed, 256 - a, {ch.mMask[0], ch.mMask[1], ch.mMask[2]}, {}};
    for (int c = 0; c < 3; ++c)
        op.mRound[c] = ch.mMask[c] >> 1;
    DrawLineWith(target, x1, y1, x2, y2, op);
}

void DrawLineAdditive(const SurfaceTarget& target, double x1, double y1, double x2, double y2,
                      const Color& color)
{
    if (!Drawable(target) || !CanAdd(target))
        return;
    DrawLineWith(target, x1, y1, x2, y2, MakeAdd(target, color));
}

} // namespace FrameworkX
