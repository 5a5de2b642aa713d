// Software drawing into memory images, checked against scalar references
// written straight from the pixel formulas.

#include "graphics/swraster/xe_raster.h"
#include "graphics/swraster/xe_raster_pixel.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_simd.h"
#include "graphics/xe_surface_blit_ops.h"
#include "graphics/xe_transform.h"
#include "surface_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace FrameworkX;

namespace
{

using Pixels = std::vector<uint32_t>;

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Pixel references

struct Px
{
    // Channels are kept as int so that the reference formulas can work on them without unsigned
    // wrap-around. Unpack always fills each with a value in 0..255.
    int a, r, g, b;
};

// Splits an 8-8-8-8 word with alpha in the top byte. For example, 0x40806020 gives a 64, r 128, g
// 96, b 32.
Px Unpack(uint32_t p)
{
    return {int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

uint32_t PackPx(int a, int r, int g, int b)
{
    // The range check is a non-fatal EXPECT, so a reference formula that leaves 0..255 fails the
    // test but still returns a word. A channel above 255 would otherwise spill into the next
    // channel through the OR below.
    EXPECT_TRUE(a >= 0 && a <= 255 && r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 &&
                b <= 255)
        << a << " " << r << " " << g << " " << b;
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

int Sat(int n)
{
    // Clamps only from above. Every caller adds non-negative amounts to a channel, so the sum can
    // overflow but never goes below 0. For example, 200 + 100 gives 255.
    return n > 255 ? 255 : n;
}

// The over step with every channel as (s * w + d * (256 - w)) >> 8.
uint32_t RefOver(uint32_t dst, int a, int sr, int sg, int sb)
{
    // A non-positive alpha leaves the pixel as it is. This also keeps the division below from
    // meeting outA 0, which happens when both alphas are 0.
    if (a <= 0)
        return dst;
    const Px d = Unpack(dst);
    // Result alpha is destination alpha plus source alpha over the uncovered rest. For example,
    // destination alpha 0 with a 128 gives 128, and destination alpha 255 gives 255 whatever a is.
    const int outA = d.a + ((255 - d.a) * a) / 255;
    // w is the source's share out of 256. It is at most 255, so even a fully opaque source keeps
    // 1/256 of the destination. With destination alpha 255, outA is 255 and w equals a. Onto alpha
    // 0, outA equals a, so w is 255.
    const int w = (a * 255) / outA;
    return PackPx(outA, (sr * w + d.r * (256 - w)) >> 8, (sg * w + d.g * (256 - w)) >> 8,
                  (sb * w + d.b * (256 - w)) >> 8);
}

// The white over step of the blits: blue keeps its products apart.
uint32_t RefOverWhite(uint32_t dst, uint32_t src)
{
    // Same outA and w as RefOver. Blue is the sum of two separately shifted products, so it can be
    // one step below the other channels' rounding. For example, d.b 1, s.b 1 and w 128 give 0 + 0,
    // where a single shift of 128 + 128 would give 1.
    const Px s = Unpack(src), d = Unpack(dst);
    if (s.a == 0)
        return dst;
    const int outA = d.a + ((255 - d.a) * s.a) / 255;
    const int w = (s.a * 255) / outA;
    return PackPx(outA, (w * s.r + (256 - w) * d.r) >> 8, (w * s.g + (256 - w) * d.g) >> 8,
                  ((d.b * (256 - w)) >> 8) + ((w * s.b) >> 8));
}

// Plain blit, mode 0; destOpaqueFlags: the destination's two alpha flags are clear.
uint32_t RefBlitNormal(uint32_t dst, uint32_t src, const Color& c, bool destOpaqueFlags)
{
    // Three cases. White onto a destination with alpha flags uses the over step. White onto a
    // destination with clear flags treats it as opaque. A colour tints and scales the source.
    // destOpaqueFlags matters only for white.
    const Px s = Unpack(src), d = Unpack(dst);
    if (c == Color::White)
    {
        // A destination that may hold alpha gets the full over step with its own result alpha.
        if (!destOpaqueFlags)
            return RefOverWhite(dst, src);
        // With the flags clear, an opaque source pixel is copied exactly, not blended at 255/256.
        if (s.a == 255)
            return src;
        if (s.a == 0)
            return dst;
        // Onto an opaque destination, source alpha weighs directly against 256 - alpha, with no
        // division by a result alpha. The result alpha is always 255.
        return PackPx(255, (d.r * (256 - s.a) + s.a * s.r) >> 8,
                      (d.g * (256 - s.a) + s.a * s.g) >> 8,
                      ((d.b * (256 - s.a)) >> 8) + ((s.a * s.b) >> 8));
    }
    // Colour alpha scales source alpha. For example, colour alpha 180 over source alpha 128 gives
    // (180 * 128) / 255 = 90.
    const int a = (c.mAlpha * s.a) / 255;
    // A zero product covers both colour alpha 0 and a transparent source pixel. It also guards the
    // division by outA.
    if (a == 0)
        return dst;
    const int outA = d.a + ((255 - d.a) * a) / 255;
    const int w = (a * 255) / outA;
    const int iw = 256 - w;
    // Grey tints (equal red, green and blue, including white with a colour alpha) take one
    // multiplier k. Each channel shifts at a different point: red tints then weighs, green weighs
    // the tinted product in one go, and blue splits both terms. The reference must reproduce each
    // rounding order to the bit.
    if (c.mRed == c.mGreen && c.mGreen == c.mBlue)
    {
        const int k = c.mRed;
        return PackPx(outA, (((k * s.r) >> 8) * w + d.r * iw) >> 8,
                      (((s.g * w * k) >> 8) + d.g * iw) >> 8,
                      ((((k * s.b) >> 8) * w) >> 8) + ((d.b * iw) >> 8));
    }
    // Other tints keep red at full precision under one shift by 16, so the destination term is
    // scaled by 256 to match. For example, w 255, s.r 255 and mRed 255 give (16581375 + 256 * d.r)
    // >> 16, which is 253 for d.r 0.
    return PackPx(outA, (s.r * w * c.mRed + 256 * d.r * iw) >> 16,
                  (((w * s.g * c.mGreen) >> 8) + iw * d.g) >> 8,
                  ((w * s.b * c.mBlue) >> 16) + ((iw * d.b) >> 8));
}

// Additive blit, mode 1.
uint32_t RefBlitAdd(uint32_t dst, uint32_t src, const Color& c, bool srcHasAlpha)
{
    // Adds the tinted source onto the destination channels, saturating each at 255, and keeps the
    // destination's alpha. In the later test, keyed 0x000A141E adds 10, 20 and 30 to 100, giving
    // 0x806E7882, even though its alpha is 0.
    const Px s = Unpack(src), d = Unpack(dst);
    int x[3] = {s.r, s.g, s.b};
    const int col[3] = {c.mRed, c.mGreen, c.mBlue};
    for (int i = 0; i < 3; ++i)
    {
        // White skips the tint step entirely. Any other colour multiplies each channel by colour
        // alpha times that colour channel over 255, then shifts by 8.
        if (c != Color::White)
            x[i] = (((c.mAlpha * col[i]) / 255) * x[i]) >> 8;
        // Only sources flagged with alpha weigh the added colour by the pixel's alpha. For
        // example, 0x80FFFFFF adds (255 * 128) >> 8 = 127 to each channel.
        if (srcHasAlpha)
            x[i] = (x[i] * s.a) >> 8;
    }
    return PackPx(d.a, Sat(d.r + x[0]), Sat(d.g + x[1]), Sat(d.b + x[2]));
}

// One pixel of the rotated blit for a source position (u, v) in 16.16
// relative to the source rectangle's corner at (sx, sy).
uint32_t RefBilinear(uint32_t dst, const std::function<uint32_t(int, int)>& at, int64_t u,
                     int64_t v, const Color& c, int mode)
{
    // Reads the four texels around (u, v), weighs them by their alpha, and blends or adds the
    // result. This must match BlitF and the rotated walk to the bit. at must answer for ix + 1 and
    // iy + 1 even at whole positions, because no weight ever reaches 0.
    const bool colored = c != Color::White;
    // The shift of the signed 64-bit position floors, so a negative position picks the texel to
    // its left.
    const int ix = int(u >> 16), iy = int(v >> 16);
    // Clearing the lowest bit and adding 1 makes each fraction odd, in 1..65535. For example,
    // 0x8000 becomes 0x8001, and a whole position becomes 1, so the far texels keep a tiny weight.
    const int64_t fx = (u & 0xFFFE) + 1, fy = (v & 0xFFFE) + 1;
    // The four bilinear weights are in 16.16 and sum to about 65536, less the truncation of each
    // product.
    const int64_t w[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                          ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
    const Px p[4] = {Unpack(at(ix, iy)), Unpack(at(ix + 1, iy)), Unpack(at(ix, iy + 1)),
                     Unpack(at(ix + 1, iy + 1))};
    int64_t A = 0, S[3] = {0, 0, 0};
    for (int q = 0; q < 4; ++q)
    {
        // Each texel's weight is its share times its alpha, so A sums to the covered alpha, in
        // about 0..255.
        int64_t W = (w[q] * p[q].a) >> 16;
        // In the normal mode the colour alpha scales the weights. The additive mode applies it in
        // the tint further down instead.
        if (colored && mode == DRAWMODE_NORMAL)
            W = (W * c.mAlpha) >> 8;
        A += W;
        S[0] += p[q].r * W;
        S[1] += p[q].g * W;
        S[2] += p[q].b * W;
    }
    // A neighbourhood with no alpha leaves the destination untouched in both modes.
    if (A == 0)
        return dst;
    const Px d = Unpack(dst);
    const int dc[3] = {d.r, d.g, d.b};
    const int col[3] = {c.mRed, c.mGreen, c.mBlue};
    int out[3];
    // S[i] holds channel times weight, about channel * A. The colour path multiplies by colour
    // alpha times colour over 255 and shifts by 16, once for alpha and once for the tint. White
    // shifts by 8 only. Destination alpha is kept.
    if (mode == DRAWMODE_ADDITIVE)
    {
        for (int i = 0; i < 3; ++i)
            out[i] =
                Sat(dc[i] + int(colored ? (S[i] * ((c.mAlpha * col[i]) / 255)) >> 16 : S[i] >> 8));
        return PackPx(d.a, out[0], out[1], out[2]);
    }
    int sample[3];
    for (int i = 0; i < 3; ++i)
        sample[i] = colored ? int(((S[i] >> 8) * (col[i] + 1)) >> 8) : int(S[i] >> 8);
    // A sum of 251 or more counts as fully covered. The premultiplied sample is written as it is,
    // with alpha 255, and the destination is not read.
    if (A >= 251)
        return PackPx(255, sample[0], sample[1], sample[2]);
    // k is the transparency left over from both layers. For example, destination alpha 255 with A
    // 128 gives k 0 and alpha 255. Destination alpha 0 with A 128 gives k 128 and alpha 127.
    const int k = int(((256 - d.a) * (256 - A)) >> 8);
    for (int i = 0; i < 3; ++i)
        out[i] = int((((dc[i] * d.a) >> 8) * (256 - A) + 256 * sample[i]) / (256 - k));
    return PackPx(255 - k, out[0], out[1], out[2]);
}

// The blits with the baseline vector kernels while alive, when asked; the
// widest ones again afterwards, whatever happens in between.
class VectorWidth
{
public:
    // Selects the kernels when constructed. The destructor always goes back to the widest ones, so
    // an ASSERT that leaves a test early still restores the default for later tests.
    explicit VectorWidth(bool baseline) { simd::UseBaselineMemoryImageVectors(baseline); }
    ~VectorWidth() { simd::UseBaselineMemoryImageVectors(false); }
    // Copying is deleted, so only one destructor resets the kernels for each choice.
    VectorWidth(const VectorWidth&) = delete;
    VectorWidth& operator=(const VectorWidth&) = delete;
};

// ---------------------------------------------------------------------------
// Fixture

class MemoryImageDrawTest : public ::testing::Test
{
protected:
    // The host every MemoryImage of the fixture is constructed with.
    DefaultImageRegistryHost mHost;
    // A fixed seed makes every random image the same on each run, so a failure reproduces with the
    // same pixels.
    std::mt19937 mRandom{20240601};

    // pixels is read as w * h words in rows of w, the same layout BitsOf reads back.
    std::unique_ptr<MemoryImage> Make(int w, int h, const Pixels& pixels)
    {
        auto img = std::make_unique<MemoryImage>(&mHost);
        img->SetBits(pixels.data(), w, h, true);
        return img;
    }

    std::unique_ptr<MemoryImage> Filled(int w, int h, uint32_t value)
    {
        // An image of one value, built through Make.
        return Make(w, h, Pixels(size_t(w) * h, value));
    }

    static Pixels BitsOf(MemoryImage& img)
    {
        // Reads mWidth * mHeight words from GetBits, taking rows as packed with no padding. Whole
        // images can then be compared as vectors.
        const uint32_t* bits = img.GetBits();
        return Pixels(bits, bits + size_t(img.mWidth) * img.mHeight);
    }

    // Both bounds are included, as uniform_int_distribution takes them.
    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRandom); }

    // alpha must lie in 0..255, since it is shifted into the top byte above 24 random colour bits.
    uint32_t RandomColor(int alpha) { return uint32_t(alpha) << 24 | uint32_t(Rand(0, 0xFFFFFF)); }

    // Runs of alpha 0, 128, 255 and mixed alphas 1..254, of random colours,
    // mostly short, some longer than the blitters' vector steps.
    // alphaOnly0or255 leaves out everything but 0 and 255 (no has-alpha).
    Pixels RandomRuns(int w, int h, bool alphaOnly0or255)
    {
        // Runs are appended until the image is full, and the last run is cut back by the resize.
        // With alphaOnly0or255, kind is 0 or 1 only. Otherwise 128 and the mixed alphas 1..254
        // join in.
        Pixels p;
        while (p.size() < size_t(w) * h)
        {
            const int kind = Rand(0, alphaOnly0or255 ? 1 : 3);
            // One run in eight is 16 to 40 long, and the rest are 1 to 9.
            const int len = Rand(0, 7) == 0 ? Rand(16, 40) : Rand(1, 9);
            for (int i = 0; i < len; ++i)
            {
                const int a = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? 128 : Rand(1, 254);
                p.push_back(RandomColor(a));
            }
        }
        p.resize(size_t(w) * h);
        return p;
    }

    // Colours from a small set, so that the image can be palettised.
    Pixels FewColours(Pixels p)
    {
        // Alphas 0, 128 and 255 stay. Any other alpha becomes one of eight values 0x10, 0x30 and
        // so on up to 0xF0, never 0 or 255, so keyed and has-alpha sources keep their kind.
        // Masking then flipping each colour channel leaves two values per channel, so there are at
        // most 8 * 11 = 88 distinct pixels.
        for (uint32_t& v : p)
        {
            uint32_t a = v >> 24;
            if (a != 0 && a != 128 && a != 255)
                a = (a & 0xE0) | 0x10;
            v = a << 24 | ((v & 0x00808080u) ^ 0x00204060u);
        }
        return p;
    }

    enum DestKind
    {
        OPAQUE,
        KEYED,       // alpha 0 and 255 only
        TRANSLUCENT, // runs of opaque and of random alpha
    };

    Pixels RandomDest(int w, int h, int kind)
    {
        Pixels p;
        while (p.size() < size_t(w) * h)
        {
            // OPAQUE runs are always alpha 255. The other kinds toss a coin per run between opaque
            // and their second kind: alpha 0 for KEYED, or a random alpha for each pixel of a
            // TRANSLUCENT run.
            const bool opaque = kind == OPAQUE || Rand(0, 1) == 0;
            const int len = Rand(1, 12);
            for (int i = 0; i < len; ++i)
                p.push_back(RandomColor(opaque ? 255 : kind == KEYED ? 0 : Rand(0, 255)));
        }
        p.resize(size_t(w) * h);
        return p;
    }
};

// ---------------------------------------------------------------------------
// Fills and spans

TEST_F(MemoryImageDrawTest, FillRectFollowsTheOverStepForEveryAlphaPair)
{
    // Row a (1..255) is filled with alpha a over destination alphas 0..255.
    const int w = 256, h = 256;
    // Column x holds alpha x, so row a below meets every destination alpha from 0 to 255.
    Pixels before(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            before[size_t(y) * w + x] = RandomColor(x);
    auto img = Make(w, h, before);
    const Color colour(200, 17, 255, 0);
    // Only the alpha changes from row to row. The colour is 200, 17, 255, and row 0 is never
    // filled.
    for (int a = 1; a < 256; ++a)
        img->FillRect(Rect(0, a, w, 1), Color(colour.mRed, colour.mGreen, colour.mBlue, a), 0);
    const Pixels after = BitsOf(*img);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = size_t(y) * w + x;
            // Row 255 is opaque and replaces the pixel exactly with 0xFFC811FF, that is 200, 17
            // and 255. The over step would leave 1/256 of the destination, since w tops out at
            // 255.
            const uint32_t expected = y == 0     ? before[i]
                                      : y == 255 ? 0xFFC811FFu
                                                 : RefOver(before[i], y, 200, 17, 255);
            ASSERT_EQ(after[i], expected) << "alpha " << y << " onto alpha " << x;
        }
}

TEST_F(MemoryImageDrawTest, FillAndClearStayInsideTheImage)
{
    // The fill's x -3..1 and y 4..12 cut down to x 0..1 and y 4..5. The clear's x 6..15 and y
    // -2..0 cut down to x 6..7 and row 0.
    auto img = Filled(8, 6, 0xFF102030u);
    img->FillRect(Rect(-3, 4, 5, 9), Color(255, 0, 0), DRAWMODE_ADDITIVE);
    img->ClearRect(Rect(6, -2, 10, 3));
    const Pixels p = BitsOf(*img);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // The opaque red replaces green and blue with 0 even in the additive mode, as the
            // expected 0xFFFF0000 shows. The cleared corner becomes all zero.
            const uint32_t expected = (x < 2 && y >= 4)   ? 0xFFFF0000u
                                      : (x >= 6 && y < 1) ? 0u
                                                          : 0xFF102030u;
            EXPECT_EQ(p[size_t(y) * 8 + x], expected) << x << "," << y;
        }
}

TEST_F(MemoryImageDrawTest, CoverageSpansSkipZeroBytesInPlace)
{
    // Coverage rows start at (coverX, coverY) = (2, 1) with a pitch of 8.
    const int w = 12, h = 5;
    const Pixels before = RandomDest(w, h, TRANSLUCENT);
    auto img = Make(w, h, before);
    // Three coverage rows with a pitch of 8. Only row 1 holds values.
    std::vector<uint8_t> cover(8 * 3, 0);
    const uint8_t row1[8] = {255, 0, 0, 128, 255, 7, 0, 200};
    std::memcpy(cover.data() + 8, row1, 8);
    // A span is row y, first x and length. Row 2 minus coverY 1 gives coverage row 1, and x 3
    // minus coverX 2 gives column 1.
    const ScanSpan spans[] = {
        {2, 3, 6}, // coverage row 1, columns 1..6
        {4, 2, 3}, // coverage row 3: past the coverage height, skipped
        {0, 2, 3}, // coverage row -1: skipped
    };
    const Color colour(10, 200, 90, 230);
    // The last four arguments are coverX, coverY, the pitch and the number of coverage rows.
    img->FillSpansCoverage(spans, 3, colour, DRAWMODE_ADDITIVE, cover.data(), 2, 1, 8, 3);

    Pixels expected = before;
    for (int j = 0; j < 6; ++j)
    {
        const int c = row1[1 + j];
        const size_t i = size_t(2) * w + 3 + j;
        // Coverage c scales the colour alpha as (230 * (c + 1)) >> 8. For example, 255 gives 230,
        // 128 gives 115, and 0 gives 0, which RefOver leaves alone. The expected blend is the over
        // step even though the call passes the additive mode.
        expected[i] = RefOver(before[i], (230 * (c + 1)) >> 8, 10, 200, 90);
    }
    EXPECT_EQ(BitsOf(*img), expected);
    // The two zero bytes leave their pixels as they were.
    EXPECT_EQ(BitsOf(*img)[2 * w + 3], before[2 * w + 3]);
    // Columns 1 and 2 of the coverage row are zero. Pixel 5 reads column 3, which holds 128.
    EXPECT_EQ(BitsOf(*img)[2 * w + 4], before[2 * w + 4]);
    EXPECT_NE(BitsOf(*img)[2 * w + 5], before[2 * w + 5]);
}

// ---------------------------------------------------------------------------
// Lines

TEST_F(MemoryImageDrawTest, BresenhamLines)
{
    // pixels lists the expected set. Only the set is compared, so the order is not checked.
    struct Case
    {
        const char* what;
        double x1, y1, x2, y2;
        std::vector<std::pair<int, int>> pixels; // in drawing order
    };
    const std::vector<Case> cases = {
        {"(0,0)-(10,3): one pixel per column",
         0,
         0,
         10,
         3,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
        {"reversed end points draw the same pixels",
         10,
         3,
         0,
         0,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
        {"y-major going left", 4, 0, 1, 5, {{4, 0}, {3, 1}, {3, 2}, {2, 3}, {2, 4}, {1, 5}}},
        {"a minor step out of the end points' box stops the line",
         3.7,
         0,
         0.5,
         6,
         {{3, 0}, {2, 1}, {2, 2}, {1, 3}, {1, 4}}},
        {"equal end points draw one pixel", 5.5, 2.2, 5.5, 2.2, {{5, 2}}},
        {"horizontal: both ends count",
         9.8,
         4,
         2.3,
         4,
         {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}}},
        {"vertical", 1, 1.5, 1, 3.9, {{1, 1}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases)
    {
        // A transparent black destination, so every drawn pixel shows as nonzero.
        auto img = Filled(16, 8, 0);
        // White in the normal mode, so each listed pixel holds one fixed value.
        img->DrawLine(c.x1, c.y1, c.x2, c.y2, Color::White, DRAWMODE_NORMAL);
        Pixels expected(16 * 8, 0);
        // Straight lines are fills (255 stays 255); the walk packs 255 as 254.
        const bool straight = c.x1 == c.x2 || c.y1 == c.y2;
        for (auto [x, y] : c.pixels)
            expected[size_t(y) * 16 + x] = straight ? 0xFFFFFFFFu : 0xFFFEFEFEu;
        EXPECT_EQ(BitsOf(*img), expected) << c.what;
    }
}

TEST_F(MemoryImageDrawTest, LinePixelBlending)
{
    // The destination alpha is 0x40, yet both expected pixels are packed with alpha 255.
    const uint32_t d0 = 0x40806020u;
    const Color c(250, 100, 30, 77);
    auto normal = Filled(12, 12, d0);
    normal->DrawLine(0, 0, 11, 11, c, DRAWMODE_NORMAL);
    auto additive = Filled(12, 12, d0);
    additive->DrawLine(0, 0, 11, 11, c, DRAWMODE_ADDITIVE);
    const Px d = Unpack(d0);
    // The destination weighs 256 - 77 with rounding, and the colour is scaled by 77 and then by
    // 255/256, each rounded. For red with d.r 128: 89 + 75 = 164.
    auto blend = [&](int dc, int cc)
    { return ((dc * (256 - 77) + 127) >> 8) + ((((77 * cc + 128) >> 8) * 255 + 127) >> 8); };
    // Pixel (5, 5) lies on the diagonal from (0, 0) to (11, 11).
    EXPECT_EQ(BitsOf(*normal)[5 * 12 + 5],
              PackPx(255, blend(d.r, 250), blend(d.g, 100), blend(d.b, 30)));
    // The additive line adds the colour times 77/255 and saturates. For red: 128 + 75 = 203.
    EXPECT_EQ(BitsOf(*additive)[5 * 12 + 5],
              PackPx(255, Sat(d.r + 77 * 250 / 255), Sat(d.g + 77 * 100 / 255),
                     Sat(d.b + 77 * 30 / 255)));

    // A horizontal additive line is blended like a normal fill.
    auto line = Filled(12, 3, d0);
    // Truncating 2.7 and 9.2 covers x 2..9, the eight pixels of the fill. This matches the earlier
    // case where both ends of a horizontal line count.
    line->DrawLine(2.7, 1, 9.2, 1, c, DRAWMODE_ADDITIVE);
    auto fill = Filled(12, 3, d0);
    fill->FillRect(Rect(2, 1, 8, 1), c, DRAWMODE_NORMAL);
    EXPECT_EQ(BitsOf(*line), BitsOf(*fill));
}

TEST_F(MemoryImageDrawTest, SmoothLinesShareEachStepBetweenTwoPixels)
{
    struct Case
    {
        const char* what;
        double x1, y1, x2, y2;
        bool alongY;
    };
    const Case cases[] = {
        {"along x", 2, 3, 30, 12, false},
        {"along x, right to left", 30.25, 2.5, 1.5, 13.75, false},
        {"along y", 3, 1, 9.5, 25, true},
        {"along the bottom edge", 0.5, 28.2, 31, 29.9, false},
    };
    // c.what is a const char*. Comparing it with a std::string compares the text, not the pointer.
    const std::string edgeCase = "along the bottom edge";
    for (const Case& c : cases)
    {
        const int w = 32, h = 30;
        // Opaque black, so white coverage shows directly as the grey level.
        auto img = Filled(w, h, 0xFF000000u);
        img->DrawLineSmooth(c.x1, c.y1, c.x2, c.y2, Color::White, DRAWMODE_NORMAL);
        const Pixels p = BitsOf(*img);
        // Opaque white onto opaque black: each pixel is its coverage.
        const int from = int(c.alongY ? std::min(c.y1, c.y2) : std::min(c.x1, c.x2));
        const int to = int(c.alongY ? std::max(c.y1, c.y2) : std::max(c.x1, c.x2));
        // m walks the main axis and n the cross axis. Each sum adds the two pixels a step is
        // shared between.
        for (int m = 0; m < (c.alongY ? h : w); ++m)
        {
            int sum = 0;
            for (int n = 0; n < (c.alongY ? w : h); ++n)
            {
                const Px q = Unpack(p[c.alongY ? size_t(m) * w + n : size_t(n) * w + m]);
                EXPECT_EQ(q.a, 255);
                EXPECT_TRUE(q.r == q.g && q.g == q.b);
                sum += q.r;
            }
            // Outside the end points nothing may be drawn. Inside, each step's two shares add up
            // to about 254.
            if (m < from || m > to)
                EXPECT_EQ(sum, 0) << c.what << " at " << m;
            else if (c.what == edgeCase)
                // Below the last row the neighbour is left out.
                EXPECT_TRUE(sum > 0 && sum <= 256) << c.what << " at " << m;
            else
                EXPECT_NEAR(sum, 254, 2) << c.what << " at " << m;
        }
    }

    // Only the normal mode draws.
    auto img = Filled(8, 8, 0xFF000000u);
    // The additive mode leaves the image as it was.
    img->DrawLineSmooth(0.5, 0.5, 6.5, 4.5, Color::White, DRAWMODE_ADDITIVE);
    EXPECT_EQ(BitsOf(*img), Pixels(64, 0xFF000000u));
}

// ---------------------------------------------------------------------------
// Plain and additive blits

TEST_F(MemoryImageDrawTest, BlitMatchesTheReferenceForEveryColourClass)
{
    const int sw = 37, sh = 9, dw = 48, dh = 20;
    // White takes the plain path. Equal grey, and white with alpha 100, take the grey-tint path.
    // The two other tints take the general path. Grey with alpha 0 makes the normal blit draw
    // nothing.
    const Color colours[] = {Color::White,
                             Color(128, 128, 128),
                             Color(200, 100, 50),
                             Color(255, 255, 255, 100),
                             Color(200, 100, 50, 180),
                             Color(90, 90, 90, 0)};
    struct Placement
    {
        int x, y;
        Rect src;
    };
    // Each placement's source rectangle lies inside the 37 x 9 source. Only the destination cuts
    // the drawing.
    const Placement placements[] = {
        {5, 3, Rect(0, 0, sw, sh)},
        {-4, -2, Rect(0, 0, sw, sh)},          // cut on the left and top
        {dw - 10, dh - 4, Rect(0, 0, sw, sh)}, // cut on the right and bottom
        {7, 6, Rect(3, 2, 29, 6)},             // a part of the source
        {2, 1, Rect(11, 0, 3, sh)},            // rows shorter than a vector step
        {20, 4, Rect(5, 1, 12, 7)},            // a step and a part of one
    };
    // Once with the widest vector kernels, once with the baseline ones.
    for (bool baseline : {false, true})
    {
        // Rebuilt on each pass of the loop, so the widest kernels are back after the baseline pass
        // and when an ASSERT leaves early.
        const VectorWidth width(baseline);
        // form 0 draws direct pixels and form 1 a palettised copy of a few-colour image.
        for (int form = 0; form < 2; ++form)
            for (bool keyed : {false, true})
            {
                Pixels sp = RandomRuns(sw, sh, keyed);
                if (form == 1)
                    sp = FewColours(sp);
                auto src = Make(sw, sh, sp);
                if (form == 1)
                {
                    // FewColours keeps the image within 88 colours for palettising.
                    ASSERT_TRUE(src->Palletize());
                }
                // A source with only alphas 0 and 255 must not carry the has-alpha flag. The
                // additive reference below takes !keyed as that flag.
                ASSERT_EQ(src->mHasAlpha, !keyed);
                for (const Color& colour : colours)
                    for (int destKind : {OPAQUE, KEYED, TRANSLUCENT})
                        for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
                            for (const Placement& at : placements)
                            {
                                const Pixels dp = RandomDest(dw, dh, destKind);
                                auto dst = Make(dw, dh, dp);
                                dst->Blit(src.get(), at.x, at.y, at.src, colour, mode);
                                Pixels expected = dp;
                                for (int y = 0; y < at.src.mHeight; ++y)
                                    for (int x = 0; x < at.src.mWidth; ++x)
                                    {
                                        const int X = at.x + x, Y = at.y + y;
                                        // The reference cuts the source rectangle against the
                                        // destination only, since no clip rectangle is passed.
                                        if (X < 0 || Y < 0 || X >= dw || Y >= dh)
                                            continue;
                                        const uint32_t s =
                                            sp[size_t(at.src.mY + y) * sw + at.src.mX + x];
                                        uint32_t& d = expected[size_t(Y) * dw + X];
                                        // An all-opaque destination is taken to have its alpha
                                        // flags clear. KEYED and TRANSLUCENT destinations take the
                                        // over step.
                                        d = mode == DRAWMODE_NORMAL
                                                ? RefBlitNormal(d, s, colour, destKind == OPAQUE)
                                                : RefBlitAdd(d, s, colour, !keyed);
                                    }
                                const Pixels got = BitsOf(*dst);
                                for (size_t i = 0; i < got.size(); ++i)
                                    ASSERT_EQ(got[i], expected[i])
                                        << "baseline " << baseline << " form " << form << " keyed "
                                        << keyed << " colour " << std::hex << colour.ToInt()
                                        << std::dec << " destination " << destKind << " mode "
                                        << mode << " at " << at.x << "," << at.y << " pixel "
                                        << i % dw << "," << i / dw;
                                // Blitting marks the source as drawn.
                                EXPECT_TRUE(src->mDrawn);
                            }
            }
    }
}

// Every source alpha against every channel value, and against every
// destination alpha, for each colour class: the vectorised rows must give the
// formulas' values to the last bit, with either vector width.
TEST_F(MemoryImageDrawTest, BlitSweepsEveryAlphaAndChannel)
{
    // Pixel (x, y) has alpha x, red y, green 255 - y, and blue y * 7 mod 256. Each row pairs every
    // source alpha with one set of channel values.
    const int n = 256;
    Pixels sp(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            sp[size_t(y) * n + x] = PackPx(x, y, 255 - y, (y * 7) & 0xFF);
    auto src = Make(n, n, sp);
    // White and grey 77 take the plain and grey paths. (255, 255, 255, 254) is not white, so it
    // takes the grey path with k 255 and alpha 254. The last two are tints with alpha 255 and 90.
    const Color colours[] = {Color::White, Color(77, 77, 77, 255), Color(255, 255, 255, 254),
                             Color(201, 13, 255, 255), Color(0, 128, 255, 90)};
    for (bool baseline : {false, true})
    {
        const VectorWidth width(baseline);
        for (bool opaque : {true, false})
            for (const Color& colour : colours)
                for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
                {
                    // Translucent: destination alpha y under source alpha x;
                    // the additive blit keeps the destination's alpha.
                    if (!opaque && mode == DRAWMODE_ADDITIVE)
                        continue;
                    Pixels dp = RandomDest(n, n, OPAQUE);
                    if (!opaque)
                        for (size_t i = 0; i < dp.size(); ++i)
                            dp[i] = (dp[i] & 0xFFFFFFu) | uint32_t(i / n) << 24;
                    auto dst = Make(n, n, dp);
                    dst->Blit(src.get(), 0, 0, Rect(0, 0, n, n), colour, mode);
                    Pixels expected(dp.size());
                    for (size_t i = 0; i < dp.size(); ++i)
                        expected[i] = mode == DRAWMODE_NORMAL
                                          ? RefBlitNormal(dp[i], sp[i], colour, opaque)
                                          : RefBlitAdd(dp[i], sp[i], colour, true);
                    const Pixels got = BitsOf(*dst);
                    // Compares whole images first. The per-pixel loop only runs to report the
                    // first mismatch.
                    if (got == expected)
                        continue;
                    for (size_t i = 0; i < got.size(); ++i)
                        ASSERT_EQ(got[i], expected[i])
                            << std::hex << colour.ToInt() << " mode " << mode << " baseline "
                            << baseline << " source " << sp[i] << " dest " << dp[i];
                }
    }
}

TEST_F(MemoryImageDrawTest, AdditiveBlitWithoutHasAlphaAddsTransparentColours)
{
    // Without the has-alpha flag the transparent first pixel adds its colour: 100 plus 10, 20 and
    // 30 gives 0x6E, 0x78 and 0x82. The alpha stays 0x80.
    auto keyed = Make(2, 1, {0x000A141Eu, 0xFF010101u});
    auto dst = Filled(2, 1, 0x80646464u);
    dst->Blit(keyed.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, DRAWMODE_ADDITIVE);
    EXPECT_EQ(BitsOf(*dst), (Pixels{0x806E7882u, 0x80656565u}));

    // With the has-alpha flag the transparent pixel adds nothing.
    auto alpha = Make(2, 1, {0x000A141Eu, 0x80FFFFFFu});
    dst = Filled(2, 1, 0x80646464u);
    dst->Blit(alpha.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, DRAWMODE_ADDITIVE);
    EXPECT_EQ(BitsOf(*dst), (Pixels{0x80646464u, 0x80E3E3E3u}));
}

TEST_F(MemoryImageDrawTest, SourcesThatCannotBeReadDrawNothing)
{
    // An Image that is not a MemoryImage, with a size but no pixels of its own.
    Image plain;
    plain.mWidth = plain.mHeight = 4;
    auto sprite = Filled(4, 4, 0xFFFFFFFFu);
    const Rect all(0, 0, 4, 4), clip(0, 0, 8, 8);
    // Vertices are x, y, u, v and a colour, with u and v from 0 to 1 across the texture.
    const TriangleVertex tri[1][3] = {{{0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}}};
    struct Case
    {
        const char* what;
        std::function<void(MemoryImage&, Image*)> draw;
    };
    const std::vector<Case> cases = {
        {"Blit", [&](MemoryImage& d, Image* s) { d.Blit(s, 0, 0, all, Color::White, 0); }},
        {"BlitF",
         [&](MemoryImage& d, Image* s) { d.BlitF(s, 0.5f, 0.5f, all, clip, Color::White, 0); }},
        {"BlitRotated", [&](MemoryImage& d, Image* s)
         { d.BlitRotated(s, 1, 1, all, clip, Color::White, 0, 0.5, 2, 2); }},
        {"BlitStretched", [&](MemoryImage& d, Image* s)
         { d.BlitStretched(s, Rect(0, 0, 8, 8), all, clip, Color::White, 0, false); }},
        {"BlitMatrix", [&](MemoryImage& d, Image* s)
         { d.BlitMatrix(s, 4, 4, Matrix3x3(), clip, Color::White, 0, all, false); }},
        {"BlitTriangles", [&](MemoryImage& d, Image* s)
         { d.BlitTriangles(s, tri, 1, clip, Color::White, 0, 0, 0, false); }},
    };
    // BlitTriangles and BlitMatrix go through gTriangleFillTable, which must be filled first.
    InitTriangleFillTable();
    for (const Case& c : cases)
    {
        // Reset before each call, so every draw function is shown to mark the source as drawn even
        // when it draws nothing.
        plain.mDrawn = false;
        auto dst = Filled(8, 8, 0xFF000000u);
        c.draw(*dst, &plain);
        EXPECT_TRUE(plain.mDrawn) << c.what;
        EXPECT_EQ(BitsOf(*dst), Pixels(64, 0xFF000000u)) << c.what << ": not a memory image";

        // The same call with a white MemoryImage does change pixels, so the first check does not
        // pass through a draw that never draws.
        c.draw(*dst, sprite.get());
        EXPECT_NE(BitsOf(*dst), Pixels(64, 0xFF000000u)) << c.what << ": a memory image draws";
    }
    // A source rectangle reaching past its image draws nothing.
    auto dst = Filled(8, 8, 0xFF000000u);
    // (1, 0, 4, 4) ends at x 5 in a 4-wide image, and (-1, 0, 2, 2) starts left of it.
    dst->Blit(sprite.get(), 0, 0, Rect(1, 0, 4, 4), Color::White, 0);
    dst->Blit(sprite.get(), 0, 0, Rect(-1, 0, 2, 2), Color::White, 0);
    // Rows 2..5 reach past the 4 rows of the source.
    dst->BlitRotated(sprite.get(), 0, 0, Rect(0, 2, 4, 4), clip, Color::White, 0, 1, 0, 0);
    // A source width of 5 over a 4-wide image.
    dst->BlitStretched(sprite.get(), Rect(0, 0, 8, 8), Rect(0, 0, 5, 4), clip, Color::White, 0,
                       true);
    // A destination of negative width draws nothing either.
    dst->BlitStretched(sprite.get(), Rect(8, 0, -8, 8), all, clip, Color::White, 0, true);
    EXPECT_EQ(BitsOf(*dst), Pixels(64, 0xFF000000u));
}

// ---------------------------------------------------------------------------
// Rotated and sub-pixel blits

TEST_F(MemoryImageDrawTest, BlitFSamplesBetweenSourcePixels)
{
    // A 4 x 4 gradient at (10.5, 20.25): whole 2 x 2 neighbourhoods exist for
    // x = 11..13 (u = 0.5..2.5) and y = 21..23 (v = 0.75..2.75).
    Pixels sp(16);
    // Pixel 5, at (1, 1), has alpha 128, so one neighbourhood mixes alphas.
    for (int i = 0; i < 16; ++i)
        sp[i] = PackPx(i == 5 ? 128 : 255, i * 16, 255 - i * 16, (i * 40) & 0xFF);
    auto src = Make(4, 4, sp);
    // Reads the unscaled source for RefBilinear, row by row with a pitch of 4.
    auto at = [&](int x, int y) { return sp[size_t(y) * 4 + x]; };
    for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
        for (const Color& colour : {Color::White, Color(40, 200, 255, 160)})
        {
            const Pixels dp = RandomDest(32, 32, TRANSLUCENT);
            auto dst = Make(32, 32, dp);
            dst->BlitF(src.get(), 10.5f, 20.25f, Rect(0, 0, 4, 4), Rect(0, 0, 32, 32), colour,
                       mode);
            Pixels expected = dp;
            // Only the pixels whose four texels all lie in the source change. All others must keep
            // the destination, as expected starts as dp.
            for (int y = 21; y <= 23; ++y)
                for (int x = 11; x <= 13; ++x)
                {
                    uint32_t& d = expected[size_t(y) * 32 + x];
                    // For pixel 11, u is 0.5 (32768). For pixel 21, v is 0.75 (49152).
                    d = RefBilinear(d, at, int64_t((x - 10.5) * 65536),
                                    int64_t((y - 20.25) * 65536), colour, mode);
                }
            EXPECT_EQ(BitsOf(*dst), expected)
                << "mode " << mode << " colour " << std::hex << colour.ToInt();
        }
    // An opaque sample between two pixels mixes them.
    auto pair = Make(2, 2, {0xFF000000u, 0xFFC8C8C8u, 0xFF000000u, 0xFFC8C8C8u});
    auto dst = Filled(4, 2, 0xFF000000u);
    // At -0.5, pixel 0 samples halfway between columns 0 and 1 of the pair, giving about (0 + 200)
    // / 2.
    dst->BlitF(pair.get(), -0.5f, 0, Rect(0, 0, 2, 2), Rect(0, 0, 4, 2), Color::White, 0);
    const Px mid = Unpack(BitsOf(*dst)[0]);
    EXPECT_NEAR(mid.r, 100, 2);
}

TEST_F(MemoryImageDrawTest, RotatedBlitNeverReadsOutsideTheSourceRectangle)
{
    // A red guard border around a source rectangle without red.
    const int n = 24;
    // Every pixel starts as opaque red. The inner rectangle (2, 2) to (21, 21) is then filled with
    // red 0 and green and blue up to 210.
    Pixels sp(size_t(n) * n, 0xFFFF0000u);
    for (int y = 2; y < n - 2; ++y)
        for (int x = 2; x < n - 2; ++x)
            sp[size_t(y) * n + x] = PackPx((x * 37 + y * 11) & 0xFF, 0, x * 10, y * 10);
    auto src = Make(n, n, sp);
    const Rect inner(2, 2, n - 4, n - 4);
    int drawn = 0;
    // 1e-7 is too small to change the 16.16 step, so it exercises the angle-0 path through a
    // nonzero angle.
    for (double angle : {0.0, 0.3, 1.0, kPi / 2, 2.5, kPi, 4.0, -0.7, 1e-7})
        for (float offset : {0.0f, 0.25f, 0.5f, 0.999f})
            for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
            {
                auto dst = Filled(64, 64, 0x00000000u);
                // The colour is white with alpha 200. Its tint keeps red 0 at 0, and the additive
                // mode adds red 0 onto red 0, so any red in the result came from the border.
                dst->BlitRotated(src.get(), 20 + offset, 18 - offset, inner, Rect(0, 0, 64, 64),
                                 Color(255, 255, 255, 200), mode, angle, 10.3f, 7.0f);
                for (uint32_t p : BitsOf(*dst))
                {
                    ASSERT_EQ(Unpack(p).r, 0) << "angle " << angle << " offset " << offset;
                    // drawn counts changed pixels over every case, so the check on red does not
                    // pass through a draw that never draws.
                    drawn += p != 0;
                }
            }
    EXPECT_GT(drawn, 0);
}

// A step of exactly one source pixel a destination pixel (angle 0, or one
// too small to move the 16.16 step) blends two source rows a vector at a
// time with one set of weights a row: exactly the general walk's pixels, onto
// destinations of every alpha, with both vector widths.
TEST_F(MemoryImageDrawTest, SubpixelRowsMatchTheGeneralWalk)
{
    struct Geometry
    {
        const char* mName;
        int mW, mH;
        Rect mSrc;
        float mX, mY;
        Rect mClip;
        // Defaults to 0 so that most geometries take the one-source-pixel step.
        double mAngle = 0.0;
    };
    const Rect all(0, 0, 48, 20);
    const Geometry kGeometries[] = {
        {"quarter and half", 30, 12, Rect(0, 0, 30, 12), 5.25f, 3.5f, all},
        {"negative", 30, 12, Rect(0, 0, 30, 12), -3.25f, -2.75f, all},
        {"whole number", 30, 12, Rect(0, 0, 30, 12), 10.0f, 4.0f, all},
        {"fraction across only", 30, 12, Rect(0, 0, 30, 12), 7.75f, 4.0f, all},
        {"fraction down only", 30, 12, Rect(0, 0, 30, 12), 7.0f, 4.125f, all},
        {"part at the image's far edges", 30, 12, Rect(9, 4, 21, 8), 2.5f, 1.5f, all},
        {"near 0 and 1", 30, 12, Rect(0, 0, 30, 12), 7.0001f, 2.9999f, all},
        {"clip cuts every side", 30, 12, Rect(0, 0, 30, 12), 20.5f, 4.5f, Rect(23, 6, 13, 5)},
        {"off the right and bottom", 30, 12, Rect(0, 0, 30, 12), 30.5f, 13.25f, all},
        {"1 wide", 1, 12, Rect(0, 0, 1, 12), 3.5f, 2.5f, all},
        {"2 x 2", 2, 2, Rect(0, 0, 2, 2), 3.5f, 2.5f, all},
        {"2 high", 30, 2, Rect(0, 0, 30, 2), 3.5f, 2.25f, all},
        {"tiny angle", 30, 12, Rect(0, 0, 30, 12), 5.3f, 3.7f, all, 1e-7},
    };
    struct Shade
    {
        Color mColor;
        int mMode;
    };
    // Mode 0 is normal and 1 additive, with white, white with alpha, a tint, colour alpha 0, and
    // two additive colours.
    const Shade kShades[] = {
        {Color::White, 0},
        {Color(255, 255, 255, 180), 0},
        {Color(90, 200, 255, 100), 0},
        {Color(10, 20, 30, 0), 0},
        {Color::White, 1},
        {Color(128, 255, 64, 200), 1},
    };
    int cases = 0, faults = 0;
    for (bool baseline : {false, true})
    {
        // This switch is not scoped. It is reset to false after the loops.
        surface_blit::UseBaselineVectors(baseline);
        for (int sourceKind = 0; sourceKind < 3; ++sourceKind) // alpha, keyed, palettised
            for (const Geometry& geo : kGeometries)
            {
                // Source kind 1 is keyed (alphas 0 and 255). Kind 2 is palettised from a
                // few-colour image.
                Pixels sp = RandomRuns(geo.mW, geo.mH, sourceKind == 1);
                if (sourceKind == 2)
                    sp = FewColours(sp);
                auto src = Make(geo.mW, geo.mH, sp);
                if (sourceKind == 2)
                {
                    ASSERT_TRUE(src->Palletize()) << geo.mName;
                }
                for (int destKind : {OPAQUE, KEYED, TRANSLUCENT})
                {
                    const Pixels dp = RandomDest(all.mWidth, all.mHeight, destKind);
                    for (const Shade& shade : kShades)
                    {
                        Pixels got[2];
                        for (int general : {0, 1})
                        {
                            // Each of the two draws starts from the same destination pixels.
                            auto dst = Make(all.mWidth, all.mHeight, dp);
                            // Draw 0 may take the row path, and draw 1 is forced through the
                            // general walk. The switch is turned off again before the next case.
                            surface_blit::UseGeneralRotateWalk(general == 1);
                            dst->BlitRotated(src.get(), geo.mX, geo.mY, geo.mSrc, geo.mClip,
                                             shade.mColor, shade.mMode, geo.mAngle, 0.0f, 0.0f);
                            got[general] = BitsOf(*dst);
                        }
                        surface_blit::UseGeneralRotateWalk(false);
                        ++cases;
                        // Every mismatch counts, but only the first five are reported, so that a
                        // wrong kernel does not flood the output.
                        if (got[0] != got[1] && ++faults <= 5)
                            ADD_FAILURE()
                                << geo.mName << " source " << sourceKind << " dest " << destKind
                                << (baseline ? " baseline" : " widest") << " colour " << std::hex
                                << shade.mColor.ToInt() << " mode " << shade.mMode;
                    }
                }
            }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(faults, 0);
    // 2 vector widths, 3 source kinds, 13 geometries, 3 destination kinds and 6 shades make 1404
    // cases.
    EXPECT_EQ(cases, 2 * 3 * 13 * 3 * 6);
}

TEST_F(MemoryImageDrawTest, ClippedBlitsDrawTheSamePixelsInsideTheClipOnly)
{
    Pixels sp = RandomRuns(20, 14, false);
    auto src = Make(20, 14, sp);
    // The clip covers x 7..19 and y 5..21, 221 pixels.
    const Rect full(0, 0, 40, 40), clip(7, 5, 13, 17);
    InitTriangleFillTable();
    // Turned by 0.6 radians and scaled, so the matrix draw is not axis-aligned.
    Matrix3x3 m;
    m.RotateRad(0.6f);
    m.Scale(1.4f, 0.9f);
    // exact: inside the clip the pixels equal those of the unclipped draw.
    // A turned walk that starts at another pixel may round its 16.16
    // positions differently, so those only stay inside the clip.
    struct Draw
    {
        const char* what;
        bool exact;
        std::function<void(MemoryImage&, const Rect&)> draw;
    };
    const std::vector<Draw> draws = {
        {"BlitF", true,
         [&](MemoryImage& d, const Rect& c)
         { d.BlitF(src.get(), 3.5f, 2.75f, Rect(0, 0, 20, 14), c, Color::White, 0); }},
        {"BlitRotated", false,
         [&](MemoryImage& d, const Rect& c) {
             d.BlitRotated(src.get(), 4, 6, Rect(0, 0, 20, 14), c, Color(255, 90, 9), 1, 0.9, 10,
                           7);
         }},
        {"BlitStretched filtered", true,
         [&](MemoryImage& d, const Rect& c) {
             d.BlitStretched(src.get(), Rect(2, 1, 33, 29), Rect(1, 1, 18, 12), c, Color::White, 0,
                             false);
         }},
        {"BlitStretched filtered, shrinking", true,
         [&](MemoryImage& d, const Rect& c) {
             d.BlitStretched(src.get(), Rect(3, 4, 11, 9), Rect(0, 0, 20, 14), c, Color::White, 0,
                             false);
         }},
        {"BlitStretched fast", true,
         [&](MemoryImage& d, const Rect& c) {
             d.BlitStretched(src.get(), Rect(2, 1, 36, 28), Rect(2, 0, 18, 14), c, Color::White, 0,
                             true);
         }},
        {"BlitMatrix", false,
         [&](MemoryImage& d, const Rect& c)
         { d.BlitMatrix(src.get(), 18, 17, m, c, Color::White, 0, Rect(0, 0, 20, 14), true); }},
    };
    for (const Draw& d : draws)
    {
        const Pixels dp = RandomDest(40, 40, TRANSLUCENT);
        auto whole = Make(40, 40, dp);
        auto clipped = Make(40, 40, dp);
        // Both images start from the same pixels. One is drawn under the full image and one under
        // the clip.
        d.draw(*whole, full);
        d.draw(*clipped, clip);
        const Pixels w = BitsOf(*whole), c = BitsOf(*clipped);
        int changed = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const size_t i = size_t(y) * 40 + x;
                // Pixels outside the clip must keep their starting value in every draw.
                if (!clip.Contains(x, y))
                {
                    ASSERT_EQ(c[i], dp[i]) << d.what << " outside the clip at " << x << "," << y;
                }
                else if (d.exact)
                {
                    ASSERT_EQ(c[i], w[i]) << d.what << " at " << x << "," << y;
                }
                changed += c[i] != dp[i];
            }
        // More than 20 changed pixels shows that each draw reached into the clip.
        EXPECT_GT(changed, 20) << d.what;
    }
}

// ---------------------------------------------------------------------------
// Stretched blits

TEST_F(MemoryImageDrawTest, FastStretchSamplesNearestAndNeedsWhite)
{
    const Pixels sp = RandomRuns(3, 2, false);
    auto src = Make(3, 2, sp);
    const Pixels dp = RandomDest(8, 6, TRANSLUCENT);
    auto dst = Make(8, 6, dp);
    // The 3 x 2 source is doubled into 6 x 4 at (1, 1). The colour (255, 255, 255, 254) is not
    // white, so the fast stretch leaves every pixel as it was.
    dst->BlitStretched(src.get(), Rect(1, 1, 6, 4), Rect(0, 0, 3, 2), Rect(0, 0, 8, 6),
                       Color(255, 255, 255, 254), 0, true);
    EXPECT_EQ(BitsOf(*dst), dp) << "a colour other than white draws nothing";

    // Even in the additive mode, the fast stretch blends white by the over step, as the expected
    // pixels show.
    dst->BlitStretched(src.get(), Rect(1, 1, 6, 4), Rect(0, 0, 3, 2), Rect(0, 0, 8, 6),
                       Color::White, DRAWMODE_ADDITIVE, true);
    Pixels expected = dp;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            uint32_t& d = expected[size_t(y + 1) * 8 + x + 1];
            // Each source pixel covers a 2 x 2 block: destination (x, y) reads source (x / 2, y /
            // 2).
            d = RefOverWhite(d, sp[size_t(y / 2) * 3 + x / 2]);
        }
    EXPECT_EQ(BitsOf(*dst), expected);
}

TEST_F(MemoryImageDrawTest, FilteredStretch)
{
    auto composite = [](uint32_t dst, int a, int r, int g, int b)
    {
        const Px d = Unpack(dst);
        // Result alpha follows the over step. Each channel weighs the source alpha directly
        // against 256 - a, with both products shifted apart, and no division by the result alpha.
        return PackPx(d.a + ((255 - d.a) * a) / 255, ((d.r * (256 - a)) >> 8) + ((a * r) >> 8),
                      ((d.g * (256 - a)) >> 8) + ((a * g) >> 8),
                      ((d.b * (256 - a)) >> 8) + ((a * b) >> 8));
    };
    // A flat colour stays exactly flat, growing or shrinking.
    for (Rect dest : {Rect(0, 0, 13, 7), Rect(1, 2, 2, 1), Rect(0, 0, 5, 3), Rect(3, 1, 9, 2)})
    {
        // A source of alpha 200 and colour 50, 100, 150.
        auto src = Filled(5, 3, 0xC8326496u);
        const Pixels dp = RandomDest(14, 9, TRANSLUCENT);
        auto dst = Make(14, 9, dp);
        dst->BlitStretched(src.get(), dest, Rect(0, 0, 5, 3), Rect(0, 0, 14, 9), Color::White, 0,
                           false);
        Pixels expected = dp;
        for (int y = dest.mY; y < dest.mY + dest.mHeight; ++y)
            for (int x = dest.mX; x < dest.mX + dest.mWidth; ++x)
                expected[size_t(y) * 14 + x] =
                    composite(dp[size_t(y) * 14 + x], 0xC8, 0x32, 0x64, 0x96);
        EXPECT_EQ(BitsOf(*dst), expected) << dest.mWidth << "x" << dest.mHeight;
    }

    // Growing puts the first and last samples on the first and last source
    // pixels: three pixels over seven put the middle one at sample 3.
    auto rgb = Make(3, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    auto dst = Filled(7, 1, 0xFF000000u);
    dst->BlitStretched(rgb.get(), Rect(0, 0, 7, 1), Rect(0, 0, 3, 1), Rect(0, 0, 7, 1),
                       Color::White, 0, false);
    const Pixels p = BitsOf(*dst);
    EXPECT_EQ(p[0], 0xFFFE0000u);
    EXPECT_EQ(p[3], 0xFF00FE00u);
    EXPECT_EQ(p[6], 0xFF0000FEu);
    // Between red and green, pixel 1 keeps more red than pixel 2, and pixel 2 more green.
    EXPECT_GT(Unpack(p[1]).r, Unpack(p[2]).r);
    EXPECT_GT(Unpack(p[2]).g, Unpack(p[1]).g);

    // Shrinking averages the pixels each sample covers.
    auto stripes = Make(4, 1, {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu});
    dst = Filled(2, 1, 0xFF000000u);
    // Each destination pixel covers one black and one white stripe, about halfway.
    dst->BlitStretched(stripes.get(), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1),
                       Color::White, 0, false);
    for (uint32_t q : BitsOf(*dst))
        EXPECT_NEAR(Unpack(q).r, 127, 1);
}

// A filtered stretch with a colour other than white or in the additive mode
// is the resampled part blitted with that colour and mode. Parts whose
// samples are known exactly (a source of flat blocks shrunk by whole
// blocks, a flat colour grown) against the blit's formulas, tint, colour
// alpha 0, 128 and 255, normal and additive, onto opaque and translucent
// pixels.
TEST_F(MemoryImageDrawTest, FilteredStretchAppliesTheColourAndMode)
{
    // 4 x 4 blocks of 3 x 2 pixels, each of one colour and alpha.
    Pixels blocks(16);
    for (uint32_t& b : blocks)
        b = RandomColor(Rand(0, 3) == 0 ? 0 : Rand(0, 1) ? 255 : Rand(1, 254));
    blocks[5] = 0x80FFFFFFu; // an alpha between 0 and 255, whatever the seed
    Pixels sp(12 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            sp[size_t(y) * 12 + x] = blocks[size_t(y / 2) * 4 + x / 3];
    auto blocky = Make(12, 8, sp);
    auto flat = Filled(5, 3, 0xC8326496u);
    auto flatOpaque = Filled(5, 3, 0xFF3264C8u);
    struct Placement
    {
        const char* what;
        MemoryImage* src;
        Rect dest, clip;
        std::function<uint32_t(int, int)> sample; // of destination pixel (x, y)
    };
    const Rect all(0, 0, 20, 14);
    const Placement placements[] = {
        {"shrinking", blocky.get(), Rect(3, 2, 4, 4), all,
         [&](int x, int y) { return blocks[size_t(y - 2) * 4 + (x - 3)]; }},
        {"shrinking, clipped", blocky.get(), Rect(-1, 1, 4, 4), Rect(0, 2, 2, 2),
         [&](int x, int y) { return blocks[size_t(y - 1) * 4 + (x + 1)]; }},
        {"growing", flat.get(), Rect(2, 1, 13, 9), all, [](int, int) { return 0xC8326496u; }},
        {"growing opaque, clipped", flatOpaque.get(), Rect(-4, 3, 30, 20), Rect(1, 1, 17, 8),
         [](int, int) { return 0xFF3264C8u; }},
    };
    const Color colours[] = {Color::White, Color(200, 100, 50), Color(255, 255, 255, 128),
                             Color(90, 160, 220, 128), Color(200, 100, 50, 0)};
    for (const Placement& at : placements)
    {
        // Each placement draws its whole source.
        const Rect src(0, 0, at.src->mWidth, at.src->mHeight);
        // For the clipped growth, (-4, 3, 30, 20) within (1, 1, 17, 8) leaves (1, 3, 17, 6).
        const Rect drawn = at.dest.Intersection(at.clip);
        // The additive blit scales by the samples' alpha when any lies
        // between 0 and 255.
        bool sampleAlpha = false;
        // Both block placements include block 5, and the flat source has alpha 200. So only the
        // opaque growth adds without weighing by alpha.
        for (int y = drawn.mY; y < drawn.mY + drawn.mHeight; ++y)
            for (int x = drawn.mX; x < drawn.mX + drawn.mWidth; ++x)
            {
                const uint32_t a = at.sample(x, y) >> 24;
                sampleAlpha = sampleAlpha || (a != 0 && a != 255);
            }
        for (const Color& colour : colours)
            for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
                for (int destKind : {OPAQUE, TRANSLUCENT})
                {
                    // White in the normal mode is the plain composite (above).
                    if (colour == Color::White && mode == DRAWMODE_NORMAL)
                        continue;
                    const Pixels dp = RandomDest(20, 14, destKind);
                    auto dst = Make(20, 14, dp);
                    dst->BlitStretched(at.src, at.dest, src, at.clip, colour, mode, false);
                    Pixels expected = dp;
                    for (int y = drawn.mY; y < drawn.mY + drawn.mHeight; ++y)
                        for (int x = drawn.mX; x < drawn.mX + drawn.mWidth; ++x)
                        {
                            uint32_t& d = expected[size_t(y) * 20 + x];
                            d = mode == DRAWMODE_NORMAL
                                    ? RefBlitNormal(d, at.sample(x, y), colour, destKind == OPAQUE)
                                    : RefBlitAdd(d, at.sample(x, y), colour, sampleAlpha);
                        }
                    const Pixels got = BitsOf(*dst);
                    for (size_t i = 0; i < got.size(); ++i)
                        ASSERT_EQ(got[i], expected[i])
                            << at.what << " colour " << std::hex << colour.ToInt() << std::dec
                            << " mode " << mode << " destination " << destKind << " pixel "
                            << i % 20 << "," << i / 20;
                    // Colour alpha 0 adds nothing and blends nothing: both references then return
                    // the destination.
                    if (colour.mAlpha == 0)
                        EXPECT_EQ(got, dp) << at.what << " mode " << mode;
                    else
                        EXPECT_NE(got, dp) << at.what << " mode " << mode;
                }
    }

    // Modes other than normal and additive draw nothing, as the blit's.
    const Pixels dp = RandomDest(20, 14, TRANSLUCENT);
    auto dst = Make(20, 14, dp);
    // Mode 2 is neither normal nor additive.
    for (const Color& colour : {Color::White, Color(200, 100, 50, 128)})
        dst->BlitStretched(blocky.get(), Rect(1, 2, 17, 11), Rect(0, 0, 12, 8), all, colour, 2,
                           false);
    EXPECT_EQ(BitsOf(*dst), dp);
}

// The same draws on a 32-bit screen surface resample the same way but
// blend premultiplied pixels: onto opaque pixels every channel lies within
// two steps of the memory image's, over random sources, growing, shrinking
// and clipped, every colour class and both modes.
TEST_F(MemoryImageDrawTest, FilteredStretchStaysWithinTwoStepsOfTheSurface)
{
    xetest::TestSurface surface(*mHost.GetNativeDisplay(), 24, 20, 12, true);
    struct Placement
    {
        const char* what;
        Rect dest, src, clip;
    };
    const Placement placements[] = {
        {"growing", Rect(1, 2, 21, 15), Rect(0, 0, 9, 7), Rect(0, 0, 24, 20)},
        {"shrinking", Rect(3, 1, 6, 5), Rect(1, 0, 13, 9), Rect(0, 0, 24, 20)},
        {"clipped", Rect(-3, -2, 30, 25), Rect(2, 1, 11, 8), Rect(2, 3, 15, 11)},
    };
    const Color colours[] = {Color::White,
                             Color(200, 100, 50),
                             Color(255, 255, 255, 128),
                             Color(90, 160, 220, 128),
                             Color(200, 100, 50, 0),
                             Color(128, 128, 128, 255)};
    int largest = 0;
    for (bool keyed : {false, true})
    {
        auto src = Make(15, 9, RandomRuns(15, 9, keyed));
        for (const Placement& at : placements)
            for (const Color& colour : colours)
                for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
                {
                    // Only opaque destinations are compared, since the surface stores colour only.
                    const Pixels dp = RandomDest(24, 20, OPAQUE);
                    auto dst = Make(24, 20, dp);
                    for (int y = 0; y < 20; ++y)
                        for (int x = 0; x < 24; ++x)
                            surface.Set(x, y, dp[size_t(y) * 24 + x] & 0xFFFFFFu);
                    dst->BlitStretched(src.get(), at.dest, at.src, at.clip, colour, mode, false);
                    // The free BlitStretched draws the same call onto the surface's target.
                    BlitStretched(surface.mTarget, *src, at.dest, at.src, at.clip, colour, mode,
                                  false);
                    const Pixels got = BitsOf(*dst);
                    for (int y = 0; y < 20; ++y)
                        for (int x = 0; x < 24; ++x)
                        {
                            const uint32_t m = got[size_t(y) * 24 + x];
                            const uint32_t s = surface.Get(x, y);
                            // Only the red, green and blue bytes are compared. Alpha is left out.
                            for (int shift : {0, 8, 16})
                            {
                                const int step =
                                    std::abs(int((m >> shift) & 255) - int((s >> shift) & 255));
                                largest = std::max(largest, step);
                                ASSERT_LE(step, 2)
                                    << at.what << " colour " << std::hex << colour.ToInt()
                                    << std::dec << " mode " << mode << " keyed " << keyed
                                    << " pixel " << x << "," << y;
                            }
                        }
                }
    }
    // Not vacuous: the two do differ.
    EXPECT_GT(largest, 0);
}

// ---------------------------------------------------------------------------
// Matrix and triangle drawing

// Records what the rasteriser hands its fill routines.
struct RecordedFill
{
    // The table slot the call went through, so the test can tell which fill routine the rasteriser
    // picked.
    unsigned index;
    FixedVertex records[3];
    void* bits;
    int pitch;
    // Copied from the pointer the rasteriser passes, which must not be null.
    SpanClip clip;
};
// Global, because a fill routine is a plain function pointer and can only reach data that is
// global or in its template argument.
std::vector<RecordedFill> gFills;

template <unsigned I>
void RecordFill(const FixedVertex* r, void* bits, int pitch, const SpanTexture*, const SpanColor*,
                const SpanClip* clip)
{
    // Copies the first three vertices.
    gFills.push_back({I, {r[0], r[1], r[2]}, bits, pitch, *clip});
}

template <unsigned... I> void InstallRecorders(std::integer_sequence<unsigned, I...>)
{
    ((gTriangleFillTable[I] = &RecordFill<I>), ...);
}

class RasterCallTest : public MemoryImageDrawTest
{
protected:
    // Taken to be the size of gTriangleFillTable, the same count as the sequence installed in
    // SetUp.
    TriangleFillProc mSaved[128];

    void SetUp() override
    {
        // Filled before copying, so TearDown puts back real routines and later tests draw again.
        InitTriangleFillTable();
        std::memcpy(mSaved, gTriangleFillTable, sizeof(mSaved));
        InstallRecorders(std::make_integer_sequence<unsigned, 128>());
        gFills.clear();
    }
    void TearDown() override { std::memcpy(gTriangleFillTable, mSaved, sizeof(mSaved)); }

    static void ExpectVertex(const FixedVertex& v, double x, double y, double u, double t,
                             const char* what)
    {
        // FixedVertex fields are 16.16. The tolerance is 1/1000 of a pixel or texel.
        EXPECT_NEAR(v.x / 65536.0, x, 1e-3) << what;
        EXPECT_NEAR(v.y / 65536.0, y, 1e-3) << what;
        EXPECT_NEAR(v.u / 65536.0, u, 1e-3) << what;
        EXPECT_NEAR(v.v / 65536.0, t, 1e-3) << what;
    }
};

TEST_F(RasterCallTest, BlitMatrixDrawsTheSourceRectangleAsAStripAroundTheMatrixOrigin)
{
    auto tex = Filled(16, 8, 0xFFFFFFFFu);
    auto dst = Filled(64, 48, 0xFF000000u);
    Matrix3x3 m;
    m.Scale(2, 3);
    // The matrix origin (30, 20) becomes (29.5, 19.5) in the recorded vertices. The 6 x 4 source
    // rectangle is centred on it.
    dst->BlitMatrix(tex.get(), 30, 20, m, Rect(0, 0, 64, 48), Color::White, 0, Rect(4, 2, 6, 4),
                    false);
    // Two triangles make the quad.
    ASSERT_EQ(gFills.size(), 2u);
    // Corners (-3, -2) .. (3, 2) scaled, moved by (29.5, 19.5); texels of
    // the source rectangle (4, 2) .. (10, 6).
    const RecordedFill& a = gFills[0];
    // (-3, -2) scaled by (2, 3) is (-6, -6), and plus (29.5, 19.5) gives (23.5, 13.5). u and v are
    // source texels, not fractions.
    ExpectVertex(a.records[0], 23.5, 13.5, 4, 2, "top left");
    ExpectVertex(a.records[1], 35.5, 13.5, 10, 2, "top right");
    ExpectVertex(a.records[2], 23.5, 25.5, 4, 6, "bottom left");
    // The second triangle's vertex 1 is the bottom right corner, (3, 2) * (2, 3) + (29.5, 19.5).
    ExpectVertex(gFills[1].records[1], 35.5, 25.5, 10, 6, "bottom right");
    EXPECT_EQ(a.bits, dst->GetBits());
    // The pitch is in bytes: 64 pixels of 4.
    EXPECT_EQ(a.pitch, 64 * 4);
    EXPECT_EQ(a.index, unsigned(TRIFILL_GROUP_8888 | TRIFILL_TEXTURED));
    // The clip's right and bottom are the image's width and height.
    EXPECT_EQ(a.clip.x1, 64);
    EXPECT_EQ(a.clip.y1, 48);

    // Forced, clear alpha flags make the destination a 32-bit surface
    // without alpha; linear blending picks the bilinear, blending routine.
    gFills.clear();
    dst->ForceAlphaFlags(false, false);
    dst->BlitMatrix(tex.get(), 30, 20, m, Rect(0, 0, 64, 48), Color(1, 2, 3), 0, Rect(4, 2, 6, 4),
                    true);
    ASSERT_EQ(gFills.size(), 2u);
    // The 888 group comes from the clear flags, COLOR from the tint, and BILINEAR from the last
    // argument.
    EXPECT_EQ(gFills[0].index, unsigned(TRIFILL_GROUP_888 | TRIFILL_TEXTURED | TRIFILL_BLEND |
                                        TRIFILL_COLOR | TRIFILL_BILINEAR));
}

TEST_F(RasterCallTest, BlitTrianglesMovesEachTriangleAndAsksForVertexColoursPerTriangle)
{
    auto tex = Filled(10, 10, 0xFFFFFFFFu);
    auto dst = Filled(40, 40, 0xFF000000u);
    const TriangleVertex tris[2][3] = {
        {{1, 1, 0, 0, 0}, {9, 1, 1, 0, 0}, {1, 9, 0, 1, 0}},
        {{9, 1, 1, 0, 0}, {9, 9, 1, 1, 0x80FF0000u}, {1, 9, 0, 1, 0}},
    };
    // Every vertex is moved by (5, 7).
    dst->BlitTriangles(tex.get(), tris, 2, Rect(0, 0, 40, 40), Color::White, 0, 5, 7, false);
    ASSERT_EQ(gFills.size(), 2u);
    // (1, 1) plus (5, 7) gives (6, 8).
    ExpectVertex(gFills[0].records[0], 6, 8, 0, 0, "first");
    // (9, 9) plus (5, 7) gives (14, 16), and u and v of 1 become 10 texels of the 10 x 10 texture.
    ExpectVertex(gFills[1].records[1], 14, 16, 10, 10, "second");
    // Only the second triangle has a vertex with a nonzero colour.
    EXPECT_EQ(gFills[0].index & TRIFILL_VERTEX_COLOR, 0u);
    EXPECT_EQ(gFills[1].index & TRIFILL_VERTEX_COLOR, unsigned(TRIFILL_VERTEX_COLOR));

    // Without a texture only vertex colours draw: the first triangle goes
    // to an entry that draws nothing, the second to an untextured one.
    gFills.clear();
    dst->BlitTriangles(nullptr, tris, 2, Rect(0, 0, 40, 40), Color::White, 0, 0, 0, false);
    ASSERT_EQ(gFills.size(), 2u);
    EXPECT_EQ(gFills[0].index, 0u);
    EXPECT_EQ(gFills[1].index, unsigned(TRIFILL_VERTEX_COLOR));
}

// The additive matrix draw adds what the additive blit adds: drawn 1:1 it
// gives the blit's pixels, and turned and scaled (as a particle is) each
// pixel it covers is the blit's formula for the texel the rasteriser picks
// there, found by drawing a texture of texel numbers the same way. Into
// 8-8-8-8 and 8-8-8 pixels, with each vector width and with the pixel loop,
// at sizes up to several times the texture's (each texel then adding to
// many pixels), turned or not.
TEST_F(MemoryImageDrawTest, AdditiveBlitMatrixAddsAsTheAdditiveBlit)
{
    InitTriangleFillTable();
    const int sw = 37, sh = 9, dw = 64, dh = 48;
    const Color colours[] = {
        Color::White,          Color(200, 100, 50),       Color(255, 240, 200, 90),
        Color(0, 1, 128, 255), Color(255, 255, 255, 128), Color(255, 128, 1, 1),
        Color(90, 200, 255, 0)};
    struct Placing
    {
        float scale, angle;
    };
    const Placing placings[] = {{1.7f, 0.3f}, {2.6f, -0.9f}, {3.1f, 2.5f}, {2.5f, 0.0f}};
    Pixels numbers(size_t(sw) * sh);
    // Texel i holds the number i + 1, opaque, so a number of 0 in the result means the pixel was
    // not covered. 333 texels fit easily in the 24 colour bits.
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = 0xFF000000u | uint32_t(i + 1);
    auto numbered = Make(sw, sh, numbers);
    // 0 selects the widest vectors, 1 the baseline vectors, and 2 the pixel loop. The raster
    // switches are not scoped and are reset after the loop.
    for (int vectors = 0; vectors < 3; ++vectors)
    {
        const VectorWidth width(vectors == 1);
        Raster::UseBaselineRasterVectors(vectors == 1);
        Raster::UseNearestPixelLoop(vectors == 2);
        for (bool rgb : {false, true})
            for (bool keyed : {false, true})
            {
                const Pixels sp = RandomRuns(sw, sh, keyed);
                auto src = Make(sw, sh, sp);
                for (const Color& colour : colours)
                {
                    SCOPED_TRACE(testing::Message()
                                 << "vectors " << vectors << " rgb " << rgb << " keyed " << keyed
                                 << " colour " << std::hex << colour.ToInt());
                    const Pixels dp = RandomDest(dw, dh, OPAQUE);
                    auto make = [&](const Pixels& p)
                    {
                        auto d = Make(dw, dh, p);
                        if (rgb)
                            d->ForceAlphaFlags(false, false);
                        return d;
                    };
                    auto blit = make(dp), matrix = make(dp);
                    blit->Blit(src.get(), 5, 7, Rect(0, 0, sw, sh), colour, DRAWMODE_ADDITIVE);
                    // Centring the 37 x 9 rectangle at (5 + 18.5, 7 + 4.5) puts its top left
                    // corner at (5, 7), where the blit draws it.
                    matrix->BlitMatrix(src.get(), 5 + sw / 2.0f, 7 + sh / 2.0f, Matrix3x3(),
                                       Rect(0, 0, dw, dh), colour, DRAWMODE_ADDITIVE,
                                       Rect(0, 0, sw, sh), false);
                    const Pixels byBlit = BitsOf(*blit), byMatrix = BitsOf(*matrix);
                    for (size_t i = 0; i < byBlit.size(); ++i)
                        ASSERT_EQ(byMatrix[i], byBlit[i])
                            << "1:1 pixel " << i % dw << "," << i / dw;

                    for (const Placing& placing : placings)
                    {
                        SCOPED_TRACE(testing::Message()
                                     << "scale " << placing.scale << " angle " << placing.angle);
                        Matrix3x3 turned;
                        turned.Scale(placing.scale, placing.scale);
                        turned.RotateRad(placing.angle);
                        // White in the normal mode over opaque black replaces each covered pixel
                        // with its texel number exactly. Nearest sampling keeps the numbers
                        // unmixed.
                        auto where = make(Pixels(size_t(dw) * dh, 0xFF000000u));
                        where->BlitMatrix(numbered.get(), 30, 24, turned, Rect(0, 0, dw, dh),
                                          Color::White, DRAWMODE_NORMAL, Rect(0, 0, sw, sh), false);
                        auto drawn = make(dp);
                        drawn->BlitMatrix(src.get(), 30, 24, turned, Rect(0, 0, dw, dh), colour,
                                          DRAWMODE_ADDITIVE, Rect(0, 0, sw, sh), false);
                        const Pixels at = BitsOf(*where), got = BitsOf(*drawn);
                        int covered = 0;
                        for (size_t i = 0; i < got.size(); ++i)
                        {
                            // The number picks the texel whose blit formula the additive draw must
                            // give. Zero keeps the destination.
                            const uint32_t n = at[i] & 0xFFFFFFu;
                            covered += n != 0;
                            const uint32_t want =
                                n == 0 ? dp[i] : RefBlitAdd(dp[i], sp[n - 1], colour, !keyed);
                            ASSERT_EQ(got[i], want) << "pixel " << i % dw << "," << i / dw;
                        }
                        // The smallest scale, 1.7, gives about 2.9 times the texture's area, so
                        // the draw must cover over 666 pixels.
                        EXPECT_GT(covered, sw * sh * 2);
                    }
                }
            }
    }
    Raster::UseBaselineRasterVectors(false);
    Raster::UseNearestPixelLoop(false);
}

// A faint, large additive draw of a glow (bright in the middle, fading to
// nothing at the corners) adds nothing far from its centre; the pixels
// there are left unread. Every pixel still gets what the blit's formula
// gives for the texel the rasteriser picks (found as above), whatever the
// colour leaves of the glow (nothing, a small disc, all of it), the turn,
// the stretch, the sub-pixel placing and the clip, into 8-8-8-8 and 8-8-8
// pixels, with each vector width and with the pixel loop.
TEST_F(MemoryImageDrawTest, FaintGlowsAddExactlyWhereTheirTexelsAddSomething)
{
    InitTriangleFillTable();
    const int sw = 23, sh = 18, dw = 112, dh = 96;
    struct Glow
    {
        bool alpha;   // the fading in the alpha (scaling the colour) too
        bool outlier; // one bright texel near a corner
    };
    const Glow glows[] = {{false, false}, {true, false}, {false, true}};
    const Color colours[] = {Color(255, 250, 255, 255), Color(255, 255, 255, 40),
                             Color(20, 12, 8, 60), Color(3, 3, 3, 255), Color(2, 2, 2, 255)};
    struct Placing
    {
        // Scales, angle, and the placing of the matrix origin.
        float sx, sy, angle, x, y;
    };
    const float quarter = float(kPi / 2);
    const Placing placings[] = {{2.0f, 2.0f, 0.0f, 56.0f, 48.0f},
                                {3.3f, 3.3f, quarter / 2, 55.3f, 47.8f},
                                {4.1f, 4.1f, quarter, 56.5f, 48.5f},
                                {2.6f, 2.6f, 0.3f, 57.77f, 46.1f},
                                {4.0f, 4.0f, quarter - 1e-4f, 55.9f, 48.2f},
                                {6.0f, 0.8f, 1.1f, 56.2f, 48.7f},
                                {40.0f, 0.15f, 0.7f, 56.0f, 48.0f},
                                {1.2f, 1.2f, 0.5f, 50.4f, 40.6f},
                                {0.3f, 0.3f, 2.0f, 20.5f, 30.5f},
                                {3.0f, 3.0f, -0.4f, 8.3f, 90.6f}};
    // The full image and a clip of x 31..67 and y 20..60.
    const Rect clips[] = {Rect(0, 0, dw, dh), Rect(31, 20, 37, 41)};
    Pixels numbers(size_t(sw) * sh);
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = 0xFF000000u | uint32_t(i + 1);
    auto numbered = Make(sw, sh, numbers);
    auto matrixOf = [](const Placing& placing)
    {
        Matrix3x3 m;
        m.Scale(placing.sx, placing.sy);
        m.RotateRad(placing.angle);
        return m;
    };
    // The texel each pixel reads, per placing and clip.
    std::vector<Pixels> texelAt;
    for (const Placing& placing : placings)
        for (const Rect& clip : clips)
        {
            auto where = Filled(dw, dh, 0xFF000000u);
            where->BlitMatrix(numbered.get(), placing.x, placing.y, matrixOf(placing), clip,
                              Color::White, DRAWMODE_NORMAL, Rect(0, 0, sw, sh), false);
            texelAt.push_back(BitsOf(*where));
        }
    for (const Glow& glow : glows)
    {
        const Pixels dp = RandomDest(dw, dh, OPAQUE);
        Pixels sp(size_t(sw) * sh);
        for (int j = 0; j < sh; ++j)
            for (int i = 0; i < sw; ++i)
            {
                // Distance from the texel's centre to the image's centre. The corners lie about 14
                // texels out.
                const double d = std::hypot(i + 0.5 - sw / 2.0, j + 0.5 - sh / 2.0);
                // Brightness falls by 26 a texel, minus a random 0..3, and reaches 0 about 9.8
                // texels out. So the corners are always 0.
                const int v = std::max(0, int(255 - d * 26) - Rand(0, 3));
                // With alpha, the alpha fades too, from 255 down to 60 at the corners.
                const uint32_t a = glow.alpha ? uint32_t(std::min(255, v + 60)) : 255u;
                sp[size_t(j) * sw + i] = a << 24 | uint32_t(v) << 16 | uint32_t(v / 2) << 8 |
                                         uint32_t(std::min(255, v * 2));
            }
        if (glow.outlier)
            sp[size_t(sw) + 1] = 0xFFFFFFFFu;
        auto src = Make(sw, sh, sp);
        for (int vectors = 0; vectors < 3; ++vectors)
        {
            const VectorWidth width(vectors == 1);
            Raster::UseBaselineRasterVectors(vectors == 1);
            Raster::UseNearestPixelLoop(vectors == 2);
            for (bool rgb : {false, true})
                for (const Color& colour : colours)
                    for (size_t at = 0; at < texelAt.size(); ++at)
                        {
                            // Undoes the index of texelAt.
                            const Placing& placing = placings[at / std::size(clips)];
                            const Rect& clip = clips[at % std::size(clips)];
                            SCOPED_TRACE(testing::Message()
                                         << "alpha " << glow.alpha << " outlier " << glow.outlier
                                         << " vectors " << vectors << " rgb " << rgb << " colour "
                                         << std::hex << colour.ToInt() << std::dec << " scale "
                                         << placing.sx << "x" << placing.sy << " angle "
                                         << placing.angle << " clip " << clip.mX);
                            auto drawn = Make(dw, dh, dp);
                            if (rgb)
                                drawn->ForceAlphaFlags(false, false);
                            drawn->BlitMatrix(src.get(), placing.x, placing.y, matrixOf(placing),
                                              clip, colour, DRAWMODE_ADDITIVE, Rect(0, 0, sw, sh),
                                              false);
                            const Pixels got = BitsOf(*drawn);
                            for (size_t i = 0; i < got.size(); ++i)
                            {
                                // The texel number from the matching numbered draw. 0 means the
                                // pixel must keep its destination value.
                                const uint32_t n = texelAt[at][i] & 0xFFFFFFu;
                                const uint32_t want =
                                    n == 0 ? dp[i]
                                           : RefBlitAdd(dp[i], sp[n - 1], colour, glow.alpha);
                                ASSERT_EQ(got[i], want) << "pixel " << i % dw << "," << i / dw;
                            }
                        }
        }
    }
    Raster::UseBaselineRasterVectors(false);
    Raster::UseNearestPixelLoop(false);
}

TEST_F(MemoryImageDrawTest, BlitMatrixPlacesAndTurnsTheImage)
{
    InitTriangleFillTable();
    // Quadrants red, green / blue, white of an opaque 16 x 16 image.
    Pixels sp(256);
    // Red top left, green top right, blue bottom left, white bottom right.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sp[size_t(y) * 16 + x] =
                y < 8 ? (x < 8 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 8 ? 0xFF0000FFu : 0xFFFFFFFFu);
    auto tex = Make(16, 16, sp);
    auto colourAt = [](MemoryImage& img, int x, int y)
    { return img.GetBits()[size_t(y) * img.mWidth + x] & 0xFFFFFF; };
    auto dst = Filled(48, 48, 0xFF000000u);
    // The identity matrix with the 16 x 16 source centred on (20, 20).
    dst->BlitMatrix(tex.get(), 20, 20, Matrix3x3(), Rect(0, 0, 48, 48), Color::White, 0,
                    Rect(0, 0, 16, 16), false);
    // The image's centre lands on (20, 20): pixels 12..27 (give or take the
    // rasteriser's edge rule).
    EXPECT_EQ(colourAt(*dst, 14, 14), 0xFF0000u);
    EXPECT_EQ(colourAt(*dst, 25, 14), 0x00FF00u);
    EXPECT_EQ(colourAt(*dst, 14, 25), 0x0000FFu);
    EXPECT_EQ(colourAt(*dst, 25, 25), 0xFFFFFFu);
    // Columns 9 and 30 lie outside 12..27.
    EXPECT_EQ(colourAt(*dst, 9, 20), 0u);
    EXPECT_EQ(colourAt(*dst, 30, 20), 0u);

    // A quarter turn counter-clockwise takes the top right quadrant to the top left.
    dst = Filled(48, 48, 0xFF000000u);
    Matrix3x3 turn;
    // A quarter turn in radians.
    turn.RotateRad(float(kPi / 2));
    dst->BlitMatrix(tex.get(), 20, 20, turn, Rect(0, 0, 48, 48), Color::White, 0,
                    Rect(0, 0, 16, 16), false);
    // Green moves from the top right to the top left, and the other quadrants turn with it.
    EXPECT_EQ(colourAt(*dst, 14, 14), 0x00FF00u);
    EXPECT_EQ(colourAt(*dst, 25, 14), 0xFFFFFFu);
    EXPECT_EQ(colourAt(*dst, 14, 25), 0xFF0000u);
    EXPECT_EQ(colourAt(*dst, 25, 25), 0x0000FFu);
    // The matrix draw also marks its source as drawn.
    EXPECT_TRUE(tex->mDrawn);
}

} // namespace
