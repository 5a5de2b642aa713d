// Software blits into display-format surfaces, checked against scalar
// references written straight from the pixel formulas.

#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_simd.h"
#include "graphics/xe_surface_blit.h"
#include "graphics/xe_surface_blit_ops.h"

#include "surface_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

// ---------------------------------------------------------------------------
// Surfaces

struct Format
{
    const char* mName;
    int mBits;
    uint32_t mRed, mGreen, mBlue;
    bool mOrder; // blue below green below red
};

const Format kFormats[] = {
    {"565", 16, 0xF800, 0x07E0, 0x001F, true},
    {"555", 16, 0x7C00, 0x03E0, 0x001F, true},
    {"BGR565", 16, 0x001F, 0x07E0, 0xF800, false},
    {"444", 16, 0x0F00, 0x00F0, 0x000F, true},
    {"8888", 32, 0xFF0000, 0x00FF00, 0x0000FF, true},
    {"BGR8888", 32, 0x0000FF, 0x00FF00, 0xFF0000, false},
};

constexpr double kPi = 3.14159265358979323846;

NativeDisplay DisplayFor(const Format& f)
{
    NativeDisplay d;
    d.SetPixelFormat(f.mBits, f.mRed, f.mGreen, f.mBlue);
    return d;
}

// A surface of its own, its pixels kept as 32-bit values for checking.
struct Surface : xetest::TestSurface
{
    // A pitch three pixels wider than a row, so row addressing is exercised.
    Surface(const Format& f, int width, int height)
        : TestSurface(DisplayFor(f), width, height, 3 * (f.mBits / 8), f.mOrder)
    {
    }

    void Fill(std::mt19937& rng)
    {
        for (int y = 0; y < mTarget.mHeight; ++y)
            for (int x = 0; x < mTarget.mWidth; ++x)
                Set(x, y, rng());
    }

    void Fill(uint32_t v)
    {
        for (int y = 0; y < mTarget.mHeight; ++y)
            for (int x = 0; x < mTarget.mWidth; ++x)
                Set(x, y, v);
    }

    std::vector<uint32_t> Raw() const
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < mTarget.mHeight; ++y)
            for (int x = 0; x < mTarget.mWidth; ++x)
                out.push_back(Get(x, y));
        return out;
    }

    // The colour bits of every pixel (the spare byte of 32-bit pixels is
    // rewritten freely by the per-channel forms).
    std::vector<uint32_t> Snapshot() const
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < mTarget.mHeight; ++y)
            for (int x = 0; x < mTarget.mWidth; ++x)
                out.push_back(Get(x, y) & 0xFFFFFFu);
        return out;
    }
};

// A colour and source rectangle drawn onto a format, for a failure's message.
std::string DrawLabel(const Format& f, bool baseline, const Color& color, const Rect& src)
{
    return std::string(f.mName) + (baseline ? " baseline" : "") + " colour (" +
           std::to_string(color.mRed) + "," + std::to_string(color.mGreen) + "," +
           std::to_string(color.mBlue) + "," + std::to_string(color.mAlpha) + ") source " +
           std::to_string(src.mX) + "," + std::to_string(src.mY) + " width " +
           std::to_string(src.mWidth);
}

// Two surfaces of the same random pixels, for a draw by a new path and the old.
void FillAlike(Surface& ours, Surface& old, std::mt19937& rng)
{
    ours.Fill(rng);
    for (int y = 0; y < ours.mTarget.mHeight; ++y)
        for (int x = 0; x < ours.mTarget.mWidth; ++x)
            old.Set(x, y, ours.Get(x, y));
}

// Every bit of every pixel alike; the first three that differ reported.
void ExpectSameRaw(const Surface& ours, const Surface& old, const std::string& where)
{
    const std::vector<uint32_t> got = ours.Raw(), want = old.Raw();
    const size_t w = size_t(ours.mTarget.mWidth);
    int faults = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && ++faults <= 3)
            ADD_FAILURE() << where << " at " << i % w << "," << i / w << ": got 0x" << std::hex
                          << got[i] << " want 0x" << want[i];
}

std::unique_ptr<MemoryImage> MakeImage(const std::vector<uint32_t>& pixels, int w, int h)
{
    auto img = std::make_unique<MemoryImage>();
    img->SetBits(pixels.data(), w, h, true);
    return img;
}

// Rows of runs of 1 to 5 pixels; each run's alpha class is 0, 255 or
// translucent (128 and a few neighbours of the extremes).
enum class SourceKind
{
    kAlphaRuns,
    kKeyed,
    kOpaque
};

std::vector<uint32_t> RunSource(int w, int h, SourceKind kind, std::mt19937& rng)
{
    static const uint32_t kTranslucent[] = {128, 1, 60, 128, 200, 254};
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
    {
        int x = 0;
        while (x < w)
        {
            const int len = 1 + int(rng() % 5);
            const int cls = kind == SourceKind::kOpaque  ? 1
                            : kind == SourceKind::kKeyed ? int(rng() % 2)
                                                         : int(rng() % 3);
            for (int i = 0; i < len && x < w; ++i, ++x)
            {
                const uint32_t a = cls == 0 ? 0 : cls == 1 ? 255 : kTranslucent[rng() % 6];
                // Few colours, so that any source can be palettised.
                p.push_back(a << 24 | (((rng() % 30) * 0x9E3779B1u) & 0xFFFFFF));
            }
        }
    }
    return p;
}

// ---------------------------------------------------------------------------
// References, one line of the formula tables each

uint32_t Spread(uint32_t x, uint32_t s)
{
    return ((x & 0xFFFF) * 0x10001) & s;
}

uint32_t Fold(uint32_t t)
{
    return t | (t >> 16);
}

struct Masks
{
    uint32_t m[3];
    int s[3];
    const int* t[3];
};

Masks MasksOf(const Surface& s)
{
    const NativeDisplay& d = s.mDisplay;
    return {{d.mRedMask, d.mGreenMask, d.mBlueMask},
            {d.mRedShift, d.mGreenShift, d.mBlueShift},
            {s.mAddR.data(), s.mAddG.data(), s.mAddB.data()}};
}

struct Col
{
    uint32_t r, g, b, a, c[3];
    bool white;
};

Col ColOf(const Color& color)
{
    Col c{uint32_t(color.mRed),
          uint32_t(color.mGreen),
          uint32_t(color.mBlue),
          uint32_t(color.mAlpha),
          {},
          color == Color::White};
    c.c[0] = c.r * c.a / 255;
    c.c[1] = c.g * c.a / 255;
    c.c[2] = c.b * c.a / 255;
    return c;
}

// The native families (plain, mirrored, opaque paths) for one pixel.
uint32_t RefNative(const Surface& s, const Color& color, uint32_t d, uint32_t N)
{
    const Masks k = MasksOf(s);
    const Col c = ColOf(color);
    const uint32_t A = N >> 24;
    if (A == 0)
        return d;
    const bool is32 = s.mBits == 32;
    const uint32_t S = k.m[1] == 0x07E0 ? 0x07E0F81F : k.m[1] == 0x03E0 ? 0x03E07C1F : 0;
    const bool opaque = A == 255 && (c.white || c.a == 255);
    uint32_t out;
    if (c.white)
    {
        if (opaque)
            out = N;   // F-copy
        else if (is32) // F-blend-32
            out = ((((d & 0x00FF00FF) * (256 - A)) >> 8) & 0x00FF00FF) + N +
                  ((((d & 0x0000FF00) * (256 - A)) >> 8) & 0x0000FF00);
        else if (S) // F-blend-565 / 555
            out = Fold(((((256 - A) >> 3) * Spread(d, S)) >> 5) & S) + N;
        else // F-blend-16
        {
            out = N;
            for (int i = 0; i < 3; ++i)
                out += (((d & k.m[i]) * (256 - A)) >> 8) & k.m[i];
        }
    }
    else if (c.c[0] == c.c[1] && c.c[1] == c.c[2] && (S || is32))
    {
        const uint32_t A2 = A * c.a / 255;
        if (is32) // F-grey-32
        {
            const uint32_t kk = c.c[0], f = 256 - A2;
            if (opaque)
                out = ((((N & 0x00FF00FF) * kk) >> 8) & 0x00FF00FF) |
                      ((((N & 0x0000FF00) * kk) >> 8) & 0x0000FF00);
            else
                out = ((((d & 0x00FF00FF) * f + (N & 0x00FF00FF) * kk) >> 8) & 0x00FF00FF) |
                      ((((d & 0x0000FF00) * f + (N & 0x0000FF00) * kk) >> 8) & 0x0000FF00);
        }
        else // F-grey-16
        {
            const uint32_t kk = c.c[0] >> 3;
            if (opaque)
                out = Fold(((Spread(N, S) * kk) >> 5) & S);
            else
                out = Fold(((Spread(N, S) * kk + Spread(d, S) * ((256 - A2) >> 3)) >> 5) & S);
        }
    }
    else // F-tint
    {
        const uint32_t f = 256 - A * c.a / 255;
        out = 0;
        for (int i = 0; i < 3; ++i)
            out += opaque ? (((N & k.m[i]) * c.c[i]) >> 8) & k.m[i]
                          : ((((d & k.m[i]) * f + (N & k.m[i]) * c.c[i]) >> 8) & k.m[i]);
    }
    return is32 ? out : out & 0xFFFF;
}

// F-add and F-add-tint.
uint32_t RefAdd(const Surface& s, const Color& color, uint32_t d, uint32_t N)
{
    if ((N & 0xFFFFFF) == 0)
        return d;
    const Masks k = MasksOf(s);
    const Col c = ColOf(color);
    const uint32_t col[3] = {c.r, c.g, c.b};
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t index = c.white ? ((d & k.m[i]) + (N & k.m[i])) >> k.s[i]
                                       : ((d & k.m[i]) >> k.s[i]) +
                                             (c.a * col[i] / 255) * ((N & k.m[i]) >> k.s[i]) / 256;
        out |= uint32_t(k.t[i][index]) << k.s[i];
    }
    return out;
}

// The direct path: V-565, V-555, V-16, V-32, V-32g.
uint32_t RefDirect(const Surface& s, bool order, uint32_t d, uint32_t P)
{
    const Masks k = MasksOf(s);
    const uint32_t A = P >> 24;
    const uint32_t v[3] = {(P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF};
    if (s.mBits == 32)
    {
        if (order)
        {
            uint32_t out = 0;
            for (uint32_t m : {0x0000FF00u, 0x00FF00FFu})
                out |= (((((P & m) - (d & m)) * A) >> 8) + (d & m)) & m;
            return out;
        }
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i)
            out += (((d & k.m[i]) * (256 - A) + ((v[i] * A) >> 8) * k.m[i] + (k.m[i] >> 1)) >> 8) &
                   k.m[i];
        return out;
    }
    if (order && (k.m[1] == 0x07E0 || k.m[1] == 0x03E0))
    {
        const bool six = k.m[1] == 0x07E0;
        const uint32_t S = six ? 0x07E0F81F : 0x03E07C1F;
        uint32_t t = Spread(d, S);
        const uint32_t q = six ? ((P & 0xFC00) << 11) + ((P >> 3) & 0x1F) + ((P >> 8) & 0xF800)
                               : ((P >> 3) & 0x1F) + ((P >> 9) & 0x7C00) + ((P & 0xF800) << 10);
        t = (t + (((q - t) * (P >> 27)) >> 5)) & S;
        return Fold(t) & 0xFFFF;
    }
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out +=
            (((d & k.m[i]) * (256 - A) + ((v[i] * A * k.m[i]) >> 8) + (k.m[i] >> 1)) >> 8) & k.m[i];
    return out & 0xFFFF;
}

// ---------------------------------------------------------------------------

enum class Path
{
    kNormal,
    kDirect, // volatile source
    kMirror,
    kAdditive,
    kMirrorAdditive
};

const char* PathName(Path p)
{
    switch (p)
    {
    case Path::kNormal:
        return "normal";
    case Path::kDirect:
        return "direct";
    case Path::kMirror:
        return "mirror";
    case Path::kAdditive:
        return "additive";
    case Path::kMirrorAdditive:
        return "mirror-additive";
    }
    return "?";
}

// Blits the image white at (px, py) from src and compares the whole surface
// with the formula: N through RefNative inside the blit, the old pixel
// outside it.
void ExpectWhiteBlit(Surface& surface, const std::vector<uint32_t>& pixels, int w, int h, int px,
                     int py, const Rect& src, const std::string& label)
{
    const std::vector<uint32_t> before = surface.Raw();
    auto twin = MakeImage(pixels, w, h);
    const uint32_t* N = twin->GetNativeAlpha(&surface.mDisplay);
    auto img = MakeImage(pixels, w, h);
    BlitNormal(surface.mTarget, *img, px, py, src, Color::White);
    const int sw = surface.mTarget.mWidth;
    int faults = 0;
    for (int y = 0; y < surface.mTarget.mHeight; ++y)
        for (int x = 0; x < sw; ++x)
        {
            const uint32_t d = before[size_t(y) * size_t(sw) + size_t(x)];
            const int i = x - px, j = y - py;
            const bool inside = i >= 0 && i < src.mWidth && j >= 0 && j < src.mHeight;
            const uint32_t want =
                inside ? RefNative(surface, Color::White, d,
                                   N[size_t(src.mY + j) * size_t(w) + size_t(src.mX + i)])
                       : d;
            if (surface.Get(x, y) != want && ++faults <= 3)
                ADD_FAILURE() << label << " at " << x << "," << y << ": got 0x" << std::hex
                              << surface.Get(x, y) << " want 0x" << want;
        }
}

} // namespace

// Every format x colour class x path x source form against the formulas,
// with alpha 0, 255 and translucent runs:
// catches dispatch faults (a wrong formula for a format or colour) and
// run-walking faults (a run cut wrongly, decided by the wrong pixel, or
// written in the wrong direction).
TEST(SurfaceBlit, FamiliesMatchFormulas)
{
    const Color kColors[] = {
        Color::White,              // white
        Color(200, 200, 200, 255), // grey
        Color(255, 160, 80, 255),  // tint
        Color(255, 255, 255, 140), // white at alpha < 255: grey form
        Color(180, 180, 40, 100),  // tint at alpha < 255, equal red and green
        Color(255, 255, 255, 7),   // a box fading in: one cover for opaque blocks
        Color(90, 200, 255, 0),    // alpha 0: the channels kept
    };
    const Path kPaths[] = {Path::kNormal, Path::kDirect, Path::kMirror, Path::kAdditive,
                           Path::kMirrorAdditive};
    const SourceKind kKinds[] = {SourceKind::kAlphaRuns, SourceKind::kKeyed, SourceKind::kOpaque};
    // 29 pixels a row: whole vector blocks of every width, and a remainder.
    const int kW = 32, kH = 12;
    const Rect srcRect(2, 1, 29, 10);
    const int px = 5, py = 3;

    std::mt19937 rng(1234);
    int cases = 0;
    // Once with the widest vector kernels, once with the baseline ones.
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : kFormats)
            for (SourceKind kind : kKinds)
                for (const Color& color : kColors)
                    for (Path path : kPaths)
                        for (bool palettised : {false, true})
                        {
                            const std::vector<uint32_t> pixels = RunSource(kW, kH, kind, rng);
                            Surface surface(f, 40, 14);
                            surface.Fill(rng);
                            const std::vector<uint32_t> before = surface.Raw();

                            // N of a plain twin gives the reference its values.
                            auto twin = MakeImage(pixels, kW, kH);
                            const uint32_t* N = twin->GetNativeAlpha(&surface.mDisplay);
                            auto img = MakeImage(pixels, kW, kH);
                            if (palettised)
                            {
                                ASSERT_TRUE(img->Palletize());
                            }
                            img->SetVolatile(path == Path::kDirect);

                            switch (path)
                            {
                            case Path::kNormal:
                            case Path::kDirect:
                                BlitNormal(surface.mTarget, *img, px, py, srcRect, color);
                                break;
                            case Path::kMirror:
                                BlitMirrorNormal(surface.mTarget, *img, px, py, srcRect, color);
                                break;
                            case Path::kAdditive:
                                BlitAdditive(surface.mTarget, *img, px, py, srcRect, color);
                                break;
                            case Path::kMirrorAdditive:
                                BlitMirrorAdditive(surface.mTarget, *img, px, py, srcRect, color);
                                break;
                            }
                            EXPECT_TRUE(img->mDrawn);

                            const bool mirror =
                                path == Path::kMirror || path == Path::kMirrorAdditive;
                            const bool additive =
                                path == Path::kAdditive || path == Path::kMirrorAdditive;
                            const bool direct = path == Path::kDirect && color == Color::White;
                            int faults = 0;
                            for (int y = 0; y < surface.mTarget.mHeight; ++y)
                                for (int x = 0; x < surface.mTarget.mWidth; ++x)
                                {
                                    const uint32_t d = before[size_t(y) * 40 + size_t(x)];
                                    uint32_t want = d;
                                    const int i = x - px, j = y - py;
                                    if (i >= 0 && i < srcRect.mWidth && j >= 0 &&
                                        j < srcRect.mHeight)
                                    {
                                        const int sxi =
                                            srcRect.mX + (mirror ? srcRect.mWidth - 1 - i : i);
                                        const size_t at = size_t(srcRect.mY + j) * kW + size_t(sxi);
                                        want = additive ? RefAdd(surface, color, d, N[at])
                                               : direct
                                                   ? RefDirect(surface, f.mOrder, d, pixels[at])
                                                   : RefNative(surface, color, d, N[at]);
                                    }
                                    const uint32_t got = surface.Get(x, y);
                                    if (got != want && ++faults <= 3)
                                        ADD_FAILURE()
                                            << f.mName << " kind " << int(kind) << " colour ("
                                            << color.mRed << "," << color.mGreen << ","
                                            << color.mBlue << "," << color.mAlpha << ") "
                                            << PathName(path) << (palettised ? " palettised" : "")
                                            << " at " << x << "," << y << ": got 0x" << std::hex
                                            << got << " want 0x" << want;
                                }
                            ++cases;
                        }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(cases, 2 * 6 * 3 * 7 * 5 * 2);
}

// The white blend onto 5-6-5 against its formula for every source alpha over
// every destination value (carries of N into the next field included), and
// for blocks wholly clear, wholly opaque or mixed, with either vector width.
TEST(SurfaceBlit, WhiteBlendOn565SweepsEveryAlphaAndPixel)
{
    const int n = 256;
    std::vector<uint32_t> pixels(size_t(n) * n);
    std::mt19937 rng(565);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Odd rows: runs of 24 clear, opaque or translucent pixels.
            const int run = (x / 24 + y) % 3;
            const uint32_t a = y % 2 == 0 ? uint32_t(x)
                               : run == 0 ? 0
                               : run == 1 ? 255
                                          : 1 + x % 254;
            pixels[size_t(y) * n + size_t(x)] = a << 24 | (rng() & 0xFFFFFF);
        }
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        Surface surface(kFormats[0], n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                surface.Set(x, y, uint32_t(y * n + x)); // every 16-bit value once
        const std::vector<uint32_t> before = surface.Raw();
        auto twin = MakeImage(pixels, n, n);
        const uint32_t* N = twin->GetNativeAlpha(&surface.mDisplay);
        auto img = MakeImage(pixels, n, n);
        BlitNormal(surface.mTarget, *img, 0, 0, Rect(0, 0, n, n), Color::White);
        int faults = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const size_t i = size_t(y) * n + size_t(x);
                const uint32_t want = RefNative(surface, Color::White, before[i], N[i]);
                if (surface.Get(x, y) != want && ++faults <= 3)
                    ADD_FAILURE() << "baseline " << baseline << " at " << x << "," << y
                                  << ": got 0x" << std::hex << surface.Get(x, y) << " want 0x"
                                  << want;
            }
    }
    surface_blit::UseBaselineVectors(false);
}

// The white blend onto 5-6-5 walks the runs: clear, opaque and translucent
// runs of every length from 1 to 150 (copies of one block to several turns
// of four, edges and last blocks of every width), rows cut by the source
// rectangle inside runs, and rows narrower than a block.
TEST(SurfaceBlit, WhiteBlendOn565RunsOfEveryLength)
{
    const int w = 300, h = 15;
    std::vector<uint32_t> pixels;
    std::mt19937 rng(5650);
    for (int y = 0; y < h; ++y)
    {
        int len = 1 + 2 * y, x = 0, cls = y % 3;
        while (x < w)
        {
            for (int i = 0; i < len && x < w; ++i, ++x)
            {
                const uint32_t a = cls == 0 ? 0 : cls == 1 ? 255 : 1 + rng() % 254;
                pixels.push_back(a << 24 | (rng() & 0xFFFFFF));
            }
            cls = (cls + 1) % 3;
            len = len % 150 + 11;
        }
    }
    const Rect kRects[] = {Rect(0, 0, w, h), Rect(3, 0, 290, h), Rect(9, 0, 5, h),
                           Rect(4, 0, 21, h)};
    std::mt19937 fill(1);
    for (bool baseline : {false, true})
        for (const Rect& src : kRects)
        {
            surface_blit::UseBaselineVectors(baseline);
            Surface surface(kFormats[0], w + 4, h + 2);
            surface.Fill(fill);
            ExpectWhiteBlit(surface, pixels, w, h, 2, 1, src,
                            "baseline " + std::to_string(baseline) + " source x " +
                                std::to_string(src.mX) + " width " + std::to_string(src.mWidth));
        }
    surface_blit::UseBaselineVectors(false);
}

// The white blend onto 32 bits walks the spans of pixels that are not clear
// and the runs within them: rows wholly clear or opaque, opaque runs longer
// than the 255 a run can say (copied as one) and about the length copied by
// a call, clear gaps narrower than a block between spans (a block reaching
// into the next span must not blend its pixels twice), all cut by source
// rectangles inside spans, gaps and runs, and narrower than a block; with
// either vector width, spans made by the draw or ahead of it. A picture too
// wide for spans (the same rows after 65536 clear pixels) walks its runs.
TEST(SurfaceBlit, WhiteBlendOn32WalksTheSpans)
{
    // A row's runs: length and class (0 clear, 1 opaque, 2 translucent).
    using Runs = std::vector<std::pair<int, int>>;
    const Runs kRows[] = {
        {{700, 0}},
        {{700, 1}},
        {{300, 0}, {300, 1}, {100, 2}},
        {{2, 0}, {9, 1},   {1, 0}, {5, 2},  {3, 0}, {7, 1},  {2, 0}, {1, 2},  {7, 0}, {30, 1},
         {5, 0}, {260, 2}, {6, 0}, {63, 1}, {1, 0}, {64, 1}, {2, 0}, {65, 1}, {4, 0}, {163, 1}},
        {{1, 2}, {254, 1}, {1, 2}, {256, 1}, {1, 2}, {186, 1}, {1, 0}},
        {{5, 1}, {3, 2}, {511, 1}, {181, 0}},
        {{600, 2}, {100, 1}},
    };
    const int w = 700;
    const int h = int(std::size(kRows));
    std::vector<uint32_t> pixels;
    std::mt19937 rng(3232);
    for (const Runs& row : kRows)
        for (const auto& [len, cls] : row)
            for (int i = 0; i < len; ++i)
            {
                const uint32_t a = cls == 0 ? 0 : cls == 1 ? 255 : 1 + rng() % 254;
                pixels.push_back(a << 24 | (rng() & 0xFFFFFF));
            }
    ASSERT_EQ(pixels.size(), size_t(w) * size_t(h));
    const Rect kRects[] = {Rect(0, 0, w, h), Rect(5, 0, 683, h), Rect(301, 0, 3, h),
                           Rect(2, 1, 70, 5), Rect(120, 0, 540, h)};
    std::mt19937 fill(32);
    for (int pad : {0, 0x10000})
    {
        const int wide = w + pad;
        std::vector<uint32_t> padded;
        for (int y = 0; y < h; ++y)
        {
            padded.insert(padded.end(), size_t(pad), 0u);
            padded.insert(padded.end(), pixels.begin() + ptrdiff_t(y) * w,
                          pixels.begin() + ptrdiff_t(y + 1) * w);
        }
        for (const Format& f : {kFormats[4], kFormats[5]})
            for (bool baseline : {false, true})
                for (bool prepared : {false, true})
                    for (Rect src : kRects)
                    {
                        // The wide picture, slow to make, once a vector width.
                        if (pad > 0 && (prepared || f.mBlue != kFormats[4].mBlue))
                            continue;
                        src.mX += pad;
                        surface_blit::UseBaselineVectors(baseline);
                        Surface surface(f, w + 4, h + 2);
                        surface.Fill(fill);
                        const std::vector<uint32_t> before = surface.Raw();
                        DefaultImageRegistryHost host;
                        host.SetNativeDisplay(surface.mDisplay);
                        MemoryImage img(&host);
                        img.SetBits(padded.data(), wide, h, true);
                        if (prepared)
                            img.PrepareForDrawing();
                        auto twin = MakeImage(padded, wide, h);
                        const uint32_t* N = twin->GetNativeAlpha(&surface.mDisplay);
                        BlitNormal(surface.mTarget, img, 2, 1, src, Color::White);
                        ASSERT_EQ(img.mKeySpans != nullptr, pad == 0);
                        const std::string label =
                            std::string(f.mName) + " baseline " + std::to_string(baseline) +
                            " prepared " + std::to_string(prepared) + " source x " +
                            std::to_string(src.mX) + " width " + std::to_string(src.mWidth);
                        int faults = 0;
                        for (int y = 0; y < h + 2; ++y)
                            for (int x = 0; x < w + 4; ++x)
                            {
                                const uint32_t d = before[size_t(y) * size_t(w + 4) + size_t(x)];
                                const int i = x - 2, j = y - 1;
                                const bool inside =
                                    i >= 0 && i < src.mWidth && j >= 0 && j < src.mHeight;
                                const uint32_t want =
                                    inside ? RefNative(surface, Color::White, d,
                                                       N[size_t(src.mY + j) * size_t(wide) +
                                                         size_t(src.mX + i)])
                                           : d;
                                if (surface.Get(x, y) != want && ++faults <= 3)
                                    ADD_FAILURE() << label << " at " << x << "," << y
                                                  << ": got 0x" << std::hex << surface.Get(x, y)
                                                  << " want 0x" << want;
                            }
                    }
    }
    surface_blit::UseBaselineVectors(false);
}

// Keyed copies walk the runs: runs of every length from 1 to 70 (short
// loops, vector steps, calls to memcpy) and runs cut by the source rectangle.
TEST(SurfaceBlit, KeyedCopyOfLongAndShortRuns)
{
    const int w = 300, h = 6;
    std::vector<uint32_t> pixels;
    std::mt19937 rng(77);
    for (int y = 0; y < h; ++y)
    {
        int len = 1 + y, x = 0;
        bool shown = y % 2 == 0;
        while (x < w)
        {
            for (int i = 0; i < len && x < w; ++i, ++x)
                pixels.push_back((shown ? 0xFF000000u : 0) | (rng() & 0xFFFFFF));
            shown = !shown;
            len = len % 70 + 7;
        }
    }
    const Rect srcRect(3, 0, 290, h);
    for (int pass = 0; pass < 4; ++pass)
    {
        // 5-6-5 and 32-bit, each with the widest and the baseline vectors.
        const Format& f = kFormats[pass % 2 == 0 ? 0 : 4];
        surface_blit::UseBaselineVectors(pass >= 2);
        Surface surface(f, w, h + 2);
        surface.Fill(rng);
        ExpectWhiteBlit(surface, pixels, w, h, 5, 1, srcRect,
                        std::string(f.mName) + " pass " + std::to_string(pass));
    }
    surface_blit::UseBaselineVectors(false);
}

// Keyed copies read spans made once per image: a change of the pixels must
// show in the next copy. An image too wide for spans is copied without them.
TEST(SurfaceBlit, KeyedCopyFollowsChangedPixelsAndVeryWideImages)
{
    struct Case
    {
        const char* name;
        int w;
        Rect src;
    };
    const Case cases[] = {
        {"whole image", 40, Rect(0, 0, 40, 3)},
        {"too wide for spans", 65536, Rect(65500, 0, 36, 3)},
    };
    std::mt19937 rng(5);
    for (const Case& c : cases)
        for (const Format& f : {kFormats[0], kFormats[4]})
        {
            std::vector<uint32_t> pixels(size_t(c.w) * 3);
            for (uint32_t& p : pixels)
                p = (rng() % 3 == 0 ? 0 : 0xFF000000u) | (rng() & 0xFFFFFF);
            auto img = MakeImage(pixels, c.w, 3);
            Surface surface(f, 42, 3);
            BlitNormal(surface.mTarget, *img, 1, 0, c.src, Color::White);

            // Every pixel's visibility turned round.
            for (uint32_t& p : pixels)
                p ^= 0xFF000000u;
            std::memcpy(img->GetBits(), pixels.data(), pixels.size() * 4);
            img->MarkBitsChanged();
            surface.Fill(rng);
            const std::vector<uint32_t> before = surface.Raw();
            BlitNormal(surface.mTarget, *img, 1, 0, c.src, Color::White);

            auto twin = MakeImage(pixels, c.w, 3);
            const uint32_t* N = twin->GetNativeAlpha(&surface.mDisplay);
            int faults = 0;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 42; ++x)
                {
                    const uint32_t d = before[size_t(y) * 42 + size_t(x)];
                    const int i = x - 1;
                    const uint32_t want =
                        i >= 0 && i < c.src.mWidth
                            ? RefNative(surface, Color::White, d,
                                        N[size_t(y) * size_t(c.w) + size_t(c.src.mX + i)])
                            : d;
                    if (surface.Get(x, y) != want && ++faults <= 3)
                        ADD_FAILURE()
                            << c.name << " " << f.mName << " at " << x << "," << y << ": got 0x"
                            << std::hex << surface.Get(x, y) << " want 0x" << want;
                }
        }
}

// A picture tinted again with the same pixels (a glow fading over the whole
// screen) walks its alpha runs and steps over the clear ones; the first tint
// after each change builds none, as for a frame rewritten every time. Clear
// runs of every length up to past the 255 a run can say, beside opaque and
// translucent ones, cut by the source rectangle inside them and in rows
// narrower than a block: the surface comes out to the bit as the old
// run-less walk of a fresh twin leaves it, with either vector width.
TEST(SurfaceBlit, TintAgainWalksTheRunsAsTheWholeRectDoes)
{
    const int w = 620, h = 12;
    auto makePixels = [&](int seed)
    {
        std::mt19937 rng(static_cast<uint32_t>(seed));
        std::vector<uint32_t> p;
        for (int y = 0; y < h; ++y)
        {
            int x = 0, clearLen = 1 + 37 * y + seed;
            while (x < w)
            {
                for (int i = 0; i < clearLen % 400 + 1 && x < w; ++i, ++x)
                    p.push_back(rng() & 0xFFFFFF);
                clearLen += 53;
                const int shown = 1 + int(rng() % 20);
                for (int i = 0; i < shown && x < w; ++i, ++x)
                {
                    const uint32_t a = rng() % 3 == 0 ? 255 : 1 + rng() % 254;
                    p.push_back(a << 24 | (rng() & 0xFFFFFF));
                }
            }
        }
        return p;
    };
    const Color kColors[] = {
        Color(200, 200, 200, 255), // grey
        Color(255, 160, 80, 255),  // tint
        Color(255, 255, 255, 140), // a fade: grey form
        Color(180, 180, 40, 100),  // tint at alpha < 255
    };
    const Rect kRects[] = {Rect(0, 0, w, h), Rect(3, 1, 590, 10), Rect(9, 0, 5, h),
                           Rect(4, 0, 3, h), Rect(300, 2, 317, 9)};
    std::mt19937 fill(11);
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : {kFormats[4], kFormats[5]})
            for (const Color& color : kColors)
                for (const Rect& src : kRects)
                {
                    const std::string label = DrawLabel(f, baseline, color, src);
                    std::vector<uint32_t> pixels = makePixels(1);
                    auto img = MakeImage(pixels, w, h);
                    Surface ours(f, w + 6, h + 3), old(f, w + 6, h + 3);
                    FillAlike(ours, old, fill);
                    // Four draws: after each change of the pixels, the first
                    // goes without runs and the second with them.
                    for (int draw = 0; draw < 4; ++draw)
                    {
                        if (draw == 2)
                        {
                            pixels = makePixels(7);
                            std::memcpy(img->GetBits(), pixels.data(), pixels.size() * 4);
                            img->MarkBitsChanged();
                        }
                        auto twin = MakeImage(pixels, w, h);
                        BlitNormal(ours.mTarget, *img, 4, 2, src, color);
                        BlitNormal(old.mTarget, *twin, 4, 2, src, color);
                        // A tint onto the other channel order walks the
                        // runs from the first draw on, as it did.
                        const bool runless = f.mRed == 0xFF0000 || (color.mRed == color.mGreen &&
                                                                    color.mGreen == color.mBlue);
                        EXPECT_EQ(twin->mRLAlpha != nullptr, !runless) << label;
                        EXPECT_EQ(img->mRLAlpha != nullptr, !runless || draw % 2 == 1)
                            << label << " draw " << draw;
                        ExpectSameRaw(ours, old, label + " draw " + std::to_string(draw));
                    }
                }
    }
    surface_blit::UseBaselineVectors(false);
}

// A palettised picture onto 32 bits (a glyph sheet, drawn a glyph at a time)
// reads its values laid out per pixel by the vector kernels: to the bit as
// the walk through the palette draws them. Sheets with translucent edges and
// keyed ones; white, grey and tints, colour alpha 0, 1, 128 and 255; the
// whole sheet, rectangles cut inside its runs, narrower than a block and one
// pixel wide; both channel orders and either vector width. Each sheet is
// drawn twice, overlapping, then given new pixels and palettised again, and
// drawn twice more: the values laid out per pixel follow the new pixels.
TEST(SurfaceBlit, PalettisedPicturesDrawAsThePaletteWalkDoes)
{
    const int w = 90, h = 10;
    auto makePixels = [&](bool keyed, uint32_t seed)
    {
        static const uint32_t kShown[] = {255, 255, 1, 60, 128, 200, 254};
        std::mt19937 rng(seed);
        std::vector<uint32_t> p;
        while (p.size() < size_t(w) * h)
        {
            for (int i = int(rng() % 30); i >= 0; --i)
                p.push_back((rng() % 12) * 0x9E3779B1u & 0xFFFFFF);
            for (int i = int(rng() % 20); i >= 0; --i)
            {
                const uint32_t a = keyed ? 255 : kShown[rng() % 7];
                p.push_back(a << 24 | ((rng() % 12) * 0x9E3779B1u & 0xFFFFFF));
            }
        }
        p.resize(size_t(w) * h);
        return p;
    };
    const Color kColors[] = {
        Color::White,
        Color(255, 255, 255, 128), // white fading: grey form
        Color(200, 200, 200, 255), // grey
        Color(255, 160, 80, 255),  // tint
        Color(0, 0, 0, 255),       // black
        Color(90, 200, 255, 0),
        Color(255, 160, 80, 1),
        Color(180, 180, 40, 128),
    };
    const Rect kRects[] = {Rect(0, 0, w, h), Rect(3, 1, w - 7, h - 2), Rect(5, 0, 3, h),
                           Rect(11, 2, 1, 4)};
    std::mt19937 fill(5);
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : {kFormats[4], kFormats[5]})
            for (bool keyed : {false, true})
                for (const Color& color : kColors)
                    for (const Rect& src : kRects)
                    {
                        const std::string label =
                            (keyed ? "keyed " : "") + DrawLabel(f, baseline, color, src);
                        std::vector<uint32_t> pixels = makePixels(keyed, 1);
                        auto img = MakeImage(pixels, w, h), twin = MakeImage(pixels, w, h);
                        ASSERT_TRUE(img->Palletize() && twin->Palletize()) << label;
                        Surface ours(f, w + 6, h + 4), old(f, w + 6, h + 4);
                        FillAlike(ours, old, fill);
                        for (int draw = 0; draw < 4; ++draw)
                        {
                            if (draw == 2)
                            {
                                pixels = makePixels(keyed, 9);
                                for (MemoryImage* m : {img.get(), twin.get()})
                                {
                                    m->SetBits(pixels.data(), w, h, true);
                                    ASSERT_TRUE(m->Palletize()) << label;
                                }
                            }
                            const int x = 1 + 3 * (draw % 2), y = 1 + draw % 2;
                            BlitNormal(ours.mTarget, *img, x, y, src, color);
                            surface_blit::UsePaletteWalk(true);
                            BlitNormal(old.mTarget, *twin, x, y, src, color);
                            surface_blit::UsePaletteWalk(false);
                            ExpectSameRaw(ours, old, label + " draw " + std::to_string(draw));
                        }
                    }
    }
    surface_blit::UseBaselineVectors(false);
}

// A register's first n pixels, as the row kernels load and store a row's
// last pixels: loaded, the lanes from n on are the fill; stored, the memory
// past n is left. Each row is a buffer of exactly n pixels, so that the
// sanitizer sees a read or write past it.
struct FirstLanes
{
    const char* mName;
    int mPixels;
    void (*mLoad)(const uint32_t* p, int n, uint32_t fill, uint32_t* out);
    void (*mStore)(uint32_t* p, const uint32_t* v, int n);
};

void Sse2LoadFirst(const uint32_t* p, int n, uint32_t fill, uint32_t* out)
{
    simd::Sse2::Store(out, simd::Sse2::LoadFirst(p, n, fill));
}
void Sse2StoreFirst(uint32_t* p, const uint32_t* v, int n)
{
    simd::Sse2::StoreFirst(p, simd::Sse2::Load(v), n);
}
#if XE_SIMD_AVX2
XE_AVX2_REGION_BEGIN
void Avx2LoadFirst(const uint32_t* p, int n, uint32_t fill, uint32_t* out)
{
    simd::Avx2::Store(out, simd::Avx2::LoadFirst(p, n, fill));
}
void Avx2StoreFirst(uint32_t* p, const uint32_t* v, int n)
{
    simd::Avx2::StoreFirst(p, simd::Avx2::Load(v), n);
}
XE_AVX2_REGION_END
#endif

TEST(SurfaceBlit, FirstLanesLoadAndStoreOnlyTheirPixels)
{
    std::vector<FirstLanes> widths = {{"SSE2", 4, Sse2LoadFirst, Sse2StoreFirst}};
#if XE_SIMD_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        widths.push_back({"AVX2", 8, Avx2LoadFirst, Avx2StoreFirst});
#endif
    for (const FirstLanes& w : widths)
        for (int n = 0; n <= w.mPixels; ++n)
            for (uint32_t fill : {0u, 0xA5C3E1F7u})
            {
                const std::unique_ptr<uint32_t[]> row(new uint32_t[size_t(n)]);
                for (int i = 0; i < n; ++i)
                    row[size_t(i)] = 0x01020304u * uint32_t(i + 1) ^ 0x80000000u;
                uint32_t got[8];
                w.mLoad(row.get(), n, fill, got);
                for (int i = 0; i < w.mPixels; ++i)
                    EXPECT_EQ(got[i], i < n ? row[size_t(i)] : fill)
                        << w.mName << " load of " << n << ", lane " << i;

                uint32_t v[8], wide[8];
                for (int i = 0; i < 8; ++i)
                {
                    v[i] = 0xF0E0D0C0u - uint32_t(i);
                    wide[i] = 0x11111111u * uint32_t(i);
                }
                const std::unique_ptr<uint32_t[]> exact(new uint32_t[size_t(n)]);
                w.mStore(exact.get(), v, n);
                w.mStore(wide, v, n);
                for (int i = 0; i < w.mPixels; ++i)
                {
                    if (i < n)
                        EXPECT_EQ(exact[size_t(i)], v[i]) << w.mName << " store of " << n;
                    EXPECT_EQ(wide[i], i < n ? v[i] : 0x11111111u * uint32_t(i))
                        << w.mName << " store of " << n << ", lane " << i;
                }
            }
}

#if XE_SIMD_AVX2
// XE_NO_AVX2 turns the AVX2 forms off for measuring; "0" or empty does not.
TEST(SurfaceBlit, NoAvx2VariableTurnsTheWideFormsOff)
{
    const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    const char* old = std::getenv("XE_NO_AVX2");
    const std::string kept = old ? old : "";
    for (const char* value : {"1", "yes"})
    {
        setenv("XE_NO_AVX2", value, 1);
        EXPECT_FALSE(simd::ProcessorHasAvx2()) << value;
    }
    for (const char* value : {"0", ""})
    {
        setenv("XE_NO_AVX2", value, 1);
        EXPECT_EQ(simd::ProcessorHasAvx2(), has) << value;
    }
    if (old)
        setenv("XE_NO_AVX2", kept.c_str(), 1);
    else
        unsetenv("XE_NO_AVX2");
}
#endif

// A colour whose premultiplied channels are equal takes the spread form on
// 5-6-5; one that differs in a single component takes the per-channel form.
TEST(SurfaceBlit, GreyAndTintPathChoiceOn565)
{
    Surface surface(kFormats[0], 4, 1);
    const std::vector<uint32_t> px = {0xFFE0A050u};
    auto grey = MakeImage(px, 1, 1);
    auto tint = MakeImage(px, 1, 1);
    const uint32_t N = grey->GetNativeAlpha(&surface.mDisplay)[0];
    tint->GetNativeAlpha(&surface.mDisplay);

    surface.Fill(0x1234);
    BlitNormal(surface.mTarget, *grey, 0, 0, Rect(0, 0, 1, 1), Color(207, 207, 207));
    BlitNormal(surface.mTarget, *tint, 1, 0, Rect(0, 0, 1, 1), Color(207, 207, 206));
    // Opaque F-grey-16 with k = 207 >> 3, and opaque F-tint.
    auto tintOf = [N](uint32_t r, uint32_t g, uint32_t b)
    {
        return ((((N & 0xF800) * r) >> 8) & 0xF800) + ((((N & 0x07E0) * g) >> 8) & 0x07E0) +
               ((((N & 0x001F) * b) >> 8) & 0x001F);
    };
    const uint32_t greyWant =
        Fold(((Spread(N, 0x07E0F81F) * (207 >> 3)) >> 5) & 0x07E0F81F) & 0xFFFF;
    EXPECT_EQ(surface.Get(0, 0), greyWant);
    EXPECT_EQ(surface.Get(1, 0), tintOf(207, 207, 206));
    // The two forms differ for this pixel, so a swapped choice shows.
    EXPECT_NE(greyWant, tintOf(207, 207, 207));
}

TEST(SurfaceBlit, TransparentRunsUntouchedUnderAnyColour)
{
    const std::vector<uint32_t> clear(8 * 4, 0x00FFFFFFu);
    for (const Format& f : kFormats)
        for (const Color& color : {Color(255, 0, 0, 255), Color(40, 40, 40, 90), Color::White})
        {
            Surface surface(f, 10, 6);
            std::mt19937 rng(7);
            surface.Fill(rng);
            const auto before = surface.Snapshot();
            auto img = MakeImage(clear, 8, 4);
            BlitNormal(surface.mTarget, *img, 1, 1, Rect(0, 0, 8, 4), color);
            BlitMirrorNormal(surface.mTarget, *img, 1, 1, Rect(0, 0, 8, 4), color);
            EXPECT_EQ(surface.Snapshot(), before) << f.mName;
        }
}

// Each channel saturates on its own at its maximum.
TEST(SurfaceBlit, AdditiveClampsPerChannel)
{
    const std::vector<uint32_t> px = {0xFF204008u};
    {
        Surface s(kFormats[0], 1, 1); // 565
        s.Set(0, 0, (30u << 11) | (10u << 5) | 31u);
        auto img = MakeImage(px, 1, 1);
        BlitAdditive(s.mTarget, *img, 0, 0, Rect(0, 0, 1, 1), Color::White);
        // red 30 + 4 -> 31, green 10 + 16 = 26, blue 31 + 1 -> 31
        EXPECT_EQ(s.Get(0, 0), (31u << 11) | (26u << 5) | 31u);
    }
    {
        Surface s(kFormats[4], 1, 1); // 8888
        s.Set(0, 0, 0x00F010FCu);
        auto img = MakeImage(px, 1, 1);
        BlitAdditive(s.mTarget, *img, 0, 0, Rect(0, 0, 1, 1), Color::White);
        EXPECT_EQ(s.Get(0, 0), 0x00FF50FFu);
    }
}

// The opaque path hands a surface source to the caller's hardware copy; a
// source with alpha or a colour never goes there, and a surface source never
// takes the direct path.
TEST(SurfaceBlit, HardwareCopyOnlyForOpaqueWhiteBlits)
{
    Surface s(kFormats[4], 4, 4);
    std::vector<uint32_t> opaque(4, 0xFF102030u), alpha(4, 0x80102030u);
    int calls = 0;
    const SurfaceCopyFn copy = [&] { ++calls; };

    auto a = MakeImage(opaque, 2, 2);
    BlitNormal(s.mTarget, *a, 0, 0, Rect(0, 0, 2, 2), Color::White, copy);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.Get(0, 0), 0u); // drawn by the copy, not here

    a->SetVolatile(true);
    BlitNormal(s.mTarget, *a, 0, 0, Rect(0, 0, 2, 2), Color::White, copy);
    EXPECT_EQ(calls, 2);

    BlitNormal(s.mTarget, *a, 0, 0, Rect(0, 0, 2, 2), Color(10, 20, 30), copy);
    auto b = MakeImage(alpha, 2, 2);
    BlitNormal(s.mTarget, *b, 2, 2, Rect(0, 0, 2, 2), Color::White, copy);
    EXPECT_EQ(calls, 2);
    EXPECT_NE(s.Get(0, 0), 0u);
    EXPECT_NE(s.Get(3, 3), 0u);
}

// ---------------------------------------------------------------------------
// Opaque copies into 16 bits read the source's 16-bit form

namespace
{

// What the copy leaves: the low 16 bits of the native values (those of a
// plain twin, whatever form the source is in) inside the rectangle at (x, y),
// the surface as it was elsewhere.
std::vector<uint32_t> WantCopy16(Surface& s, const std::vector<uint32_t>& before,
                                 const std::vector<uint32_t>& pixels, int w, int h, int x, int y,
                                 const Rect& r)
{
    auto twin = MakeImage(pixels, w, h);
    const uint32_t* N = twin->GetNativeAlpha(&s.mDisplay);
    std::vector<uint32_t> want = before;
    for (int j = 0; j < r.mHeight; ++j)
        for (int i = 0; i < r.mWidth; ++i)
            want[size_t(y + j) * size_t(s.mTarget.mWidth) + size_t(x + i)] =
                N[size_t(r.mY + j) * size_t(w) + size_t(r.mX + i)] & 0xFFFF;
    return want;
}

std::vector<uint32_t> OpaquePixels(int w, int h, std::mt19937& rng)
{
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (uint32_t& v : p)
        v = 0xFF000000u | (((rng() % 40) * 0x9E3779B1u) & 0xFFFFFF); // few colours: palettisable
    return p;
}

} // namespace

// Rows shorter than a vector step, of whole steps plus a remainder, and past
// the longest row copied in steps; whole and clipped source rectangles at
// odd destination columns; plain and palettised sources.
TEST(SurfaceBlit, OpaqueCopyInto16BitsGivesTheTruncatedNativePixels)
{
    struct Case
    {
        int w, h;
        Rect src;
        int x, y;
    };
    const Case kCases[] = {{1, 1, Rect(0, 0, 1, 1), 3, 2},       {7, 3, Rect(0, 0, 7, 3), 1, 1},
                           {8, 2, Rect(0, 0, 8, 2), 0, 0},       {9, 4, Rect(1, 1, 8, 2), 5, 3},
                           {33, 5, Rect(0, 0, 33, 5), 2, 1},     {33, 5, Rect(3, 1, 29, 3), 7, 6},
                           {130, 3, Rect(0, 0, 130, 3), 1, 0},   {140, 4, Rect(5, 1, 131, 2), 0, 9},
                           {140, 4, Rect(139, 3, 1, 1), 149, 11}};
    std::mt19937 rng(31);
    for (const Format& f : kFormats)
    {
        if (f.mBits != 16)
            continue;
        for (const Case& c : kCases)
            for (bool palettised : {false, true})
            {
                const std::vector<uint32_t> pixels = OpaquePixels(c.w, c.h, rng);
                Surface s(f, 150, 12);
                s.Fill(rng);
                const std::vector<uint32_t> before = s.Raw();
                auto img = MakeImage(pixels, c.w, c.h);
                if (palettised)
                {
                    ASSERT_TRUE(img->Palletize());
                }
                BlitNormal(s.mTarget, *img, c.x, c.y, c.src, Color::White);
                ASSERT_NE(img->mNative16, nullptr);
                EXPECT_EQ(s.Raw(), WantCopy16(s, before, pixels, c.w, c.h, c.x, c.y, c.src))
                    << f.mName << " " << c.w << "x" << c.h << " from " << c.src.mX << ","
                    << c.src.mY << (palettised ? " palettised" : "");
            }
    }
}

// The 16-bit form goes with the native pixels it is made from: after new
// pixels, a palette, dropped bits and dropped derived data the copy draws
// what the image holds at the time.
TEST(SurfaceBlit, OpaqueCopyInto16BitsFollowsTheImage)
{
    std::mt19937 rng(8);
    const int w = 19, h = 3;
    const Rect whole(0, 0, w, h);
    Surface s(kFormats[0], 24, 4);
    auto img = MakeImage(OpaquePixels(w, h, rng), w, h);
    auto check = [&](const std::vector<uint32_t>& pixels, const char* step)
    {
        s.Fill(0u);
        BlitNormal(s.mTarget, *img, 2, 1, whole, Color::White);
        EXPECT_EQ(s.Raw(),
                  WantCopy16(s, std::vector<uint32_t>(24 * 4, 0u), pixels, w, h, 2, 1, whole))
            << step;
    };

    std::vector<uint32_t> pixels = OpaquePixels(w, h, rng);
    img->SetBits(pixels.data(), w, h, true);
    check(pixels, "first");
    ASSERT_NE(img->mNative16, nullptr);

    pixels = OpaquePixels(w, h, rng);
    img->SetBits(pixels.data(), w, h, true);
    EXPECT_EQ(img->mNative16, nullptr);
    check(pixels, "new bits");

    img->GetBits()[5] = 0xFF0000FFu;
    pixels[5] = 0xFF0000FFu;
    img->MarkBitsChanged();
    EXPECT_EQ(img->mNative16, nullptr);
    check(pixels, "bits written");

    ASSERT_TRUE(img->Palletize());
    EXPECT_EQ(img->mNative16, nullptr);
    check(pixels, "palettised");

    img->DeleteDerivedData();
    EXPECT_EQ(img->mNative16, nullptr);
    check(pixels, "derived data deleted");

    img->DeleteNativeAlpha();
    EXPECT_EQ(img->mNative16, nullptr);
    img->GetBits();
    img->GetNativeAlpha(&s.mDisplay);
    img->DropBits(); // the native values alone stand in
    ASSERT_EQ(img->mBits, nullptr);
    check(pixels, "native only");
}

// ---------------------------------------------------------------------------
// Stretched blits

namespace
{

// Step 3 of the stretched blit for one sample.
uint32_t RefStretchPixel(const Surface& s, const Color& color, int mode, uint32_t d, uint32_t N)
{
    const Masks k = MasksOf(s);
    const Col c = ColOf(color);
    const uint32_t A = N >> 24;
    uint32_t out = 0;
    if (mode == DRAWMODE_NORMAL && c.white)
    {
        if (A == 0)
            return d;
        out = N;
        for (int i = 0; i < 3; ++i)
            out += (((d & k.m[i]) * (256 - A)) >> 8) & k.m[i];
    }
    else if (mode == DRAWMODE_NORMAL)
    {
        const uint32_t A2 = A * c.a / 255;
        if (A2 == 0)
            return d;
        for (int i = 0; i < 3; ++i)
            out += ((((d & k.m[i]) * (256 - A2) + (N & k.m[i]) * c.c[i]) >> 8) & k.m[i]);
    }
    else
    {
        if (N == 0)
            return d;
        const uint32_t col[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t index = c.white ? ((d & k.m[i]) + (N & k.m[i])) >> k.s[i]
                                           : ((N & k.m[i]) >> k.s[i]) * (col[i] * c.a / 255) / 256 +
                                                 ((d & k.m[i]) >> k.s[i]);
            out |= uint32_t(k.t[i][index]) << k.s[i];
        }
    }
    return s.mBits == 32 ? out : out & 0xFFFF;
}

} // namespace

// Nearest sampling in 16.16 steps, clipped on the left and top, straight and
// mirrored, each operation of step 3.
TEST(SurfaceBlit, StretchedNearestMatchesFormulas)
{
    const Rect dest(-3, 1, 21, 13), srcRect(1, 2, 9, 7), clip(0, 0, 17, 12);
    const Color kColors[] = {Color::White, Color(250, 120, 30, 180)};
    std::mt19937 rng(99);
    for (int fi : {0, 4})
        for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
            for (const Color& color : kColors)
                for (bool mirror : {false, true})
                {
                    const Format& f = kFormats[fi];
                    const auto pixels = RunSource(12, 10, SourceKind::kAlphaRuns, rng);
                    Surface s(f, 20, 16);
                    s.Fill(rng);
                    const auto before = s.Raw();
                    auto img = MakeImage(pixels, 12, 10);
                    const uint32_t* N = img->GetNativeAlpha(&s.mDisplay);
                    if (mirror)
                        BlitStretchedMirror(s.mTarget, *img, dest, srcRect, clip, color, mode);
                    else
                        BlitStretched(s.mTarget, *img, dest, srcRect, clip, color, mode, true);

                    // Clipped to (0, 1, 17, 11); the source part in floating point.
                    const double scaleX = 9.0 / 21, scaleY = 7.0 / 13;
                    const int cx = 0, cy = 1, cw = 17, ch = 11;
                    const double cut = mirror ? (-3 + 21) - (cx + cw) : cx - (-3);
                    const double sx = 1 + scaleX * cut, sy = 2 + scaleY * (cy - 1);
                    const double sw = 9 + scaleX * (cw - 21), sh = 7 + scaleY * (ch - 13);
                    const int64_t u0 = int64_t(sx * 65536), du = int64_t(sw * 65536 / cw);
                    const int64_t v0 = int64_t(sy * 65536), dv = int64_t(sh * 65536 / ch);
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 20; ++x)
                        {
                            const uint32_t d = before[size_t(y) * 20 + size_t(x)];
                            uint32_t want = d;
                            if (x >= cx && x < cx + cw && y >= cy && y < cy + ch)
                            {
                                const int j = mirror ? cx + cw - 1 - x : x - cx;
                                const int64_t col = (u0 + j * du) >> 16;
                                const int64_t row = (v0 + (y - cy) * dv) >> 16;
                                want = RefStretchPixel(s, color, mode, d,
                                                       N[size_t(row) * 12 + size_t(col)]);
                            }
                            ASSERT_EQ(s.Get(x, y), want)
                                << f.mName << " mode " << mode << " mirror " << mirror << " at "
                                << x << "," << y;
                        }
                }
}

// The white nearest stretch, which gathers each source row once and draws it
// span by span, against its formula: magnified about 3/2, up to 4 times and
// past it, 1:1, shrunk a little, to nine tenths, to two thirds and more than
// twice, clipped on both sides, straight and mirrored, from runs of 1 to 40 pixels of alpha 0, 1,
// 254, 255 and between (long enough for whole vector steps of every width), for each source form,
// with either vector width. Formats without a kernel must keep their own formula.
TEST(SurfaceBlit, WhiteStretchBySpansMatchesFormula)
{
    struct Case
    {
        int mSourceW, mDestX, mDestW;
    };
    // The surface is 50 wide: the second case is cut on both sides.
    const Case kCases[] = {{41, 3, 61}, {40, -7, 60}, {9, 5, 35},  {8, 1, 38}, {53, 0, 29},
                           {47, 4, 19}, {33, 2, 33},  {44, 3, 40}, {45, 9, 30}};
    const int kSurfaceW = 50, kSourceH = 6, kDestH = 9;
    static const uint32_t kAlphas[] = {0, 1, 254, 255, 128, 60};
    static const int kLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 33, 40};
    std::mt19937 rng(777);
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : kFormats)
            for (const Case& k : kCases)
                for (bool mirror : {false, true})
                    for (int form = 0; form < 3; ++form) // plain, palettised, volatile
                    {
                        const int W = k.mSourceW + 4, H = kSourceH + 2;
                        std::vector<uint32_t> pixels;
                        for (int y = 0; y < H; ++y)
                            for (int x = 0; x < W;)
                            {
                                const int len = kLengths[rng() % std::size(kLengths)];
                                const uint32_t a = kAlphas[rng() % std::size(kAlphas)];
                                for (int i = 0; i < len && x < W; ++i, ++x)
                                {
                                    // A translucent run keeps its class, not its alpha.
                                    const uint32_t ai =
                                        a == 0 || a == 255 ? a : kAlphas[1 + rng() % 2];
                                    pixels.push_back(ai << 24 |
                                                     (((rng() % 30) * 0x9E3779B1u) & 0xFFFFFF));
                                }
                            }
                        Surface s(f, kSurfaceW, 12);
                        s.Fill(rng);
                        const auto before = s.Raw();
                        auto twin = MakeImage(pixels, W, H);
                        const uint32_t* N = twin->GetNativeAlpha(&s.mDisplay);
                        auto img = MakeImage(pixels, W, H);
                        if (form == 1)
                        {
                            ASSERT_TRUE(img->Palletize());
                        }
                        img->SetVolatile(form == 2);
                        const Rect dest(k.mDestX, 2, k.mDestW, kDestH);
                        const Rect srcRect(2, 1, k.mSourceW, kSourceH);
                        const Rect clip(0, 0, kSurfaceW, 12);
                        if (mirror)
                            BlitStretchedMirror(s.mTarget, *img, dest, srcRect, clip, Color::White,
                                                DRAWMODE_NORMAL);
                        else
                            BlitStretched(s.mTarget, *img, dest, srcRect, clip, Color::White,
                                          DRAWMODE_NORMAL, true);

                        const int cx = std::max(k.mDestX, 0);
                        const int cw = std::min(k.mDestX + k.mDestW, kSurfaceW) - cx;
                        const double scaleX = double(k.mSourceW) / k.mDestW;
                        const double cut =
                            mirror ? (k.mDestX + k.mDestW) - (cx + cw) : cx - k.mDestX;
                        const double sx = 2 + scaleX * cut;
                        const double sw = k.mSourceW + scaleX * (cw - k.mDestW);
                        const int64_t u0 = int64_t(sx * 65536), du = int64_t(sw / cw * 65536);
                        const int64_t dv = int64_t(double(kSourceH) / kDestH * 65536);
                        int faults = 0;
                        for (int y = 0; y < 12; ++y)
                            for (int x = 0; x < kSurfaceW; ++x)
                            {
                                const uint32_t d = before[size_t(y) * kSurfaceW + size_t(x)];
                                uint32_t want = d;
                                if (x >= cx && x < cx + cw && y >= 2 && y < 2 + kDestH)
                                {
                                    const int j = mirror ? cx + cw - 1 - x : x - cx;
                                    const int64_t col =
                                        std::min<int64_t>((u0 + j * du) >> 16, 1 + k.mSourceW);
                                    const int64_t row = 1 + (((y - 2) * dv) >> 16);
                                    want = RefStretchPixel(s, Color::White, DRAWMODE_NORMAL, d,
                                                           N[size_t(row) * W + size_t(col)]);
                                }
                                if (s.Get(x, y) != want && ++faults <= 3)
                                    ADD_FAILURE()
                                        << f.mName << " baseline " << baseline << " source "
                                        << k.mSourceW << " to " << k.mDestW << " mirror " << mirror
                                        << " form " << form << " at " << x << "," << y << ": got 0x"
                                        << std::hex << s.Get(x, y) << " want 0x" << want;
                            }
                    }
    }
    surface_blit::UseBaselineVectors(false);
}

// Empty sources or destinations draw nothing, on every stretched path.
TEST(SurfaceBlit, StretchWithNothingToShowDrawsNothing)
{
    Surface s(kFormats[0], 16, 16);
    std::mt19937 rng(3);
    s.Fill(rng);
    const auto before = s.Snapshot();
    auto img = MakeImage(std::vector<uint32_t>(64, 0xFFFFFFFFu), 8, 8);
    const Rect clip(0, 0, 16, 16);
    for (const Rect& src : {Rect(2, 2, 0, 4), Rect(2, 2, 4, 0), Rect(6, 0, 4, 4)})
        for (bool fast : {true, false})
        {
            BlitStretched(s.mTarget, *img, Rect(0, 0, 16, 16), src, clip, Color::White, 0, fast);
            BlitStretchedMirror(s.mTarget, *img, Rect(0, 0, 16, 16), src, clip, Color::White, 0);
        }
    // A destination of no width, or one clipped away.
    BlitStretched(s.mTarget, *img, Rect(4, 4, 0, 8), Rect(0, 0, 8, 8), clip, Color::White, 0, true);
    BlitStretched(s.mTarget, *img, Rect(20, 4, 8, 8), Rect(0, 0, 8, 8), clip, Color::White, 0,
                  false);
    EXPECT_EQ(s.Snapshot(), before);
}

// Fast stretch of an opaque white blit goes to the hardware stretch with the
// clipped destination and the truncated source edges; with alpha, or when the
// hardware declines, it samples in software.
TEST(SurfaceBlit, HardwareStretchRules)
{
    Surface s(kFormats[4], 32, 32);
    auto opaque = MakeImage(std::vector<uint32_t>(64, 0xFF336699u), 8, 8);
    auto alpha = MakeImage(std::vector<uint32_t>(64, 0x80336699u), 8, 8);
    std::vector<std::pair<Rect, Rect>> calls;
    bool accept = true;
    const SurfaceStretchFn hw = [&](const Rect& d, const Rect& r)
    {
        calls.push_back({d, r});
        return accept;
    };
    const Rect clip(4, 0, 28, 32);
    BlitStretched(s.mTarget, *opaque, Rect(0, 0, 16, 16), Rect(0, 0, 8, 8), clip, Color::White, 0,
                  true, hw);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first.mX, 4);
    EXPECT_EQ(calls[0].first.mWidth, 12);
    EXPECT_EQ(calls[0].second.mX, 2);
    EXPECT_EQ(calls[0].second.mWidth, 6);
    EXPECT_EQ(s.Get(8, 8), 0u);

    BlitStretched(s.mTarget, *alpha, Rect(0, 0, 16, 16), Rect(0, 0, 8, 8), clip, Color::White, 0,
                  true, hw);
    BlitStretched(s.mTarget, *opaque, Rect(0, 0, 16, 16), Rect(0, 0, 8, 8), clip, Color(1, 2, 3), 0,
                  true, hw);
    EXPECT_EQ(calls.size(), 1u);

    accept = false;
    s.Fill(0u);
    BlitStretched(s.mTarget, *opaque, Rect(0, 0, 16, 16), Rect(0, 0, 8, 8), clip, Color::White, 0,
                  true, hw);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(s.Get(8, 8), 0xFF336699u);
}

// The smooth path resamples into a scratch image and blits that: a flat
// colour stays flat at any scale and only the clipped part is drawn; an
// opaque source lands as a plain copy, a translucent one is blended.
TEST(SurfaceBlit, SmoothStretchThroughScratchImage)
{
    for (int fi : {0, 4})
    {
        Surface s(kFormats[fi], 40, 30);
        s.Fill(0u);
        auto img = MakeImage(std::vector<uint32_t>(6 * 5, 0xFF40C020u), 6, 5);
        const uint32_t N = img->GetNativeAlpha(&s.mDisplay)[0];
        BlitStretched(s.mTarget, *img, Rect(-5, 2, 37, 23), Rect(0, 0, 6, 5), Rect(0, 0, 30, 30),
                      Color::White, 0, false);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const bool inside = x < 30 && y >= 2 && y < 25;
                ASSERT_EQ(s.Get(x, y), inside ? (fi == 4 ? N : N & 0xFFFF) : 0u) << x << "," << y;
            }
    }
    Surface s(kFormats[4], 8, 8);
    s.Fill(0x00FFFFFFu);
    auto half = MakeImage(std::vector<uint32_t>(4, 0x80000000u), 2, 2);
    BlitStretched(s.mTarget, *half, Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8),
                  Color::White, 0, false);
    EXPECT_EQ(s.Get(3, 3) & 0xFFFFFF, 0x7F7F7Fu);
}

// ---------------------------------------------------------------------------
// Rotated blits

// Angle 0 at a whole position: each drawn pixel takes one source pixel with
// weight 254 (fx = fy = 1), so 2/256 of the destination stays. One case per
// output form.
TEST(SurfaceBlit, RotatedAngleZeroKeepsTwoOf256)
{
    const uint32_t P = 0xFFC08040u;
    const uint32_t sum[3] = {0xC0 * 254, 0x80 * 254, 0x40 * 254}; // red, green, blue
    struct Case
    {
        int format;
        Color color;
        int mode;
    };
    const Case kCases[] = {
        {0, Color::White, 0},              // 5-6-5 spread form
        {1, Color::White, 0},              // 5-5-5 spread form
        {2, Color::White, 0},              // per channel (no channel order)
        {4, Color::White, 0},              // byte channels
        {0, Color(100, 150, 200, 255), 0}, // colour, per channel
        {4, Color(255, 128, 64, 200), 0},  // colour at alpha 200
        {0, Color::White, 1},              // additive
        {4, Color(128, 255, 64, 255), 1},  // additive with colour
    };
    for (const Case& tc : kCases)
    {
        Surface s(kFormats[tc.format], 20, 20);
        const uint32_t d = s.mBits == 32 ? 0x00306090u : 0x18C3u;
        s.Fill(d);
        auto img = MakeImage(std::vector<uint32_t>(64, P), 8, 8);
        BlitRotated(s.mTarget, *img, 5.0f, 5.0f, Rect(0, 0, 8, 8), Rect(0, 0, 20, 20), tc.color,
                    tc.mode, 0.0, 0.0f, 0.0f);

        const Masks k = MasksOf(s);
        const NativeDisplay& nd = s.mDisplay;
        const int bits[3] = {nd.mRedBits, nd.mGreenBits, nd.mBlueBits};
        const Col c = ColOf(tc.color);
        uint32_t want = 0;
        if (tc.mode == 1) // step 9
        {
            const uint32_t v[3] = {(((sum[0] << 16) >> (32 - bits[0])) * c.c[0]) >> 8,
                                   ((sum[1] << 8) * c.c[1]) >> (32 - bits[1]),
                                   (sum[2] * c.c[2]) >> (24 - bits[2])};
            for (int i = 0; i < 3; ++i)
                want |= uint32_t(k.t[i][((d & k.m[i]) >> k.s[i]) + v[i]]) << k.s[i];
        }
        else if (!c.white) // step 8
        {
            const uint32_t w = (254 * c.a) >> 8, f = 256 - w;
            const uint32_t col[3] = {c.r, c.g, c.b};
            const uint32_t atPos[3] = {(0xC0 * w) << 16, (0x80 * w) << 8, 0x40 * w};
            const int shift[3] = {32 - bits[0], 24 - bits[1], 16 - bits[2]};
            for (int i = 0; i < 3; ++i)
                want |= ((((atPos[i] >> 8) * (col[i] + 1)) >> shift[i]) << k.s[i]) +
                        ((((d & k.m[i]) * f) >> 8) & k.m[i]);
        }
        else if (s.mBits == 32) // step 7, bytes
        {
            for (int i = 0; i < 3; ++i)
            {
                const uint32_t dc = (d >> (16 - 8 * i)) & 0xFF;
                want |= (((sum[i] & 0xFF00) + dc * 2) >> 8) << (16 - 8 * i);
            }
        }
        else if (tc.format <= 1) // step 7, spread
        {
            const bool six = tc.format == 0;
            const uint32_t S = six ? 0x07E0F81F : 0x03E07C1F;
            uint32_t t = ((((2 >> 3) * Spread(d, S)) >> 5) & S) + (sum[2] >> 11);
            t += six ? (sum[0] & 0xF800) + ((sum[1] >> 10) << 21)
                     : ((sum[0] >> 11) << 10) + ((sum[1] >> 11) << 21);
            want = Fold(t);
        }
        else // step 7, per channel
        {
            const uint32_t atPos[3] = {sum[0] << 16, sum[1] << 8, sum[2]};
            const int shift[3] = {32 - bits[0], 24 - bits[1], 16 - bits[2]};
            for (int i = 0; i < 3; ++i)
                want |= ((atPos[i] >> shift[i]) << k.s[i]) + ((((d & k.m[i]) * 2) >> 8) & k.m[i]);
        }
        if (s.mBits == 16)
            want &= 0xFFFF;
        // The pixels whose 2 x 2 footprint lies inside the source.
        for (int y = 6; y < 12; ++y)
            for (int x = 6; x < 12; ++x)
                ASSERT_EQ(s.Get(x, y), want) << "case format " << tc.format << " mode " << tc.mode
                                             << " at " << x << "," << y;
        // Nothing outside the turned rectangle.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (x < 5 || x >= 13 || y < 5 || y >= 13)
                {
                    ASSERT_EQ(s.Get(x, y), d) << x << "," << y;
                }
    }
}

// At a fractional position the four neighbours mix.
TEST(SurfaceBlit, RotatedFractionalPositionMixesNeighbours)
{
    Surface s(kFormats[4], 16, 16);
    s.Fill(0u);
    std::vector<uint32_t> px(64);
    for (int i = 0; i < 64; ++i)
        px[size_t(i)] = (i % 8) % 2 ? 0xFFFFFFFFu : 0xFF000000u; // columns alternate
    auto img = MakeImage(px, 8, 8);
    BlitRotated(s.mTarget, *img, 4.5f, 4.0f, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), Color::White, 0,
                0.0, 0.0f, 0.0f);
    const uint32_t g = s.Get(8, 6) & 0xFF;
    EXPECT_GT(g, 100u);
    EXPECT_LT(g, 155u);
}

// The span limits keep the 2 x 2 footprint inside the source rectangle: the
// rectangle is clear and walled by opaque pixels, so any read of the wall
// would change the destination.
TEST(SurfaceBlit, RotatedNeverReadsOutsideSourceRect)
{
    const int W = 22, H = 20;
    std::vector<uint32_t> px(size_t(W * H), 0xFFFFFFFFu);
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x)
            px[size_t(y * W + x)] = 0x00000000u;
    const Rect inner(2, 2, W - 4, H - 4);
    const double kAngles[] = {0.0, 0.001, 0.3, 1.0, kPi / 2, 2.5, kPi, 4.0, -0.7, -kPi / 2};
    for (int fi : {0, 2, 4})
        for (int mode : {0, 1})
            for (const Color& color : {Color::White, Color(200, 100, 50, 180)})
                for (double angle : kAngles)
                    for (float off : {0.0f, 0.37f, 0.5f, 0.99f})
                    {
                        Surface s(kFormats[fi], 48, 48);
                        std::mt19937 rng(5);
                        s.Fill(rng);
                        const auto before = s.Snapshot();
                        auto img = MakeImage(px, W, H);
                        BlitRotated(s.mTarget, *img, 14.0f + off, 12.0f - off, inner,
                                    Rect(0, 0, 48, 48), color, mode, angle, 9.0f + off, 7.5f);
                        ASSERT_EQ(s.Snapshot(), before) << kFormats[fi].mName << " mode " << mode
                                                        << " angle " << angle << " offset " << off;
                    }
}

// ---------------------------------------------------------------------------
// Sub-pixel rows: a rotated blit whose source steps one pixel a destination
// pixel (angle 0, or one too small to move the 16.16 step) blends two source
// rows a vector at a time with one set of weights a row. It must give exactly
// the general walk's pixels, the spare byte of 32-bit pixels included.

// Rows of segments 1 to 20 pixels long, clear, opaque or translucent, so that
// whole vector blocks are clear or opaque and others mixed. Few colours and
// alphas when the image is to be palettised. Flat: segments up to 40 pixels
// of one value each, and half the rows a copy of the one above, so that
// whole blocks read one value through all four neighbours (the inside of a
// cloud), next to blocks that do not.
std::vector<uint32_t> SubpixelSource(int w, int h, SourceKind kind, bool few, std::mt19937& rng,
                                     bool flat = false)
{
    static const uint32_t kFewAlphas[] = {1, 37, 128, 200, 254};
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
    {
        if (flat && y > 0 && rng() % 2 == 0)
        {
            for (int x = 0; x < w; ++x)
                p.push_back(p[p.size() - size_t(w)]);
            continue;
        }
        for (int x = 0; x < w;)
        {
            const int len = 1 + int(rng() % (flat ? 40 : 20));
            const int cls = kind == SourceKind::kOpaque  ? 1
                            : kind == SourceKind::kKeyed ? int(rng() % 2)
                                                         : int(rng() % 3);
            uint32_t value = 0;
            for (int i = 0; i < len && x < w; ++i, ++x)
            {
                if (i == 0 || !flat)
                {
                    const uint32_t a = cls == 0   ? 0
                                       : cls == 1 ? 255
                                       : few      ? kFewAlphas[rng() % 5]
                                                  : 1 + rng() % 254;
                    const uint32_t rgb =
                        few ? ((rng() % 24) * 0x9E3779B1u) & 0xFFFFFF : rng() & 0xFFFFFF;
                    value = a << 24 | rgb;
                }
                p.push_back(value);
            }
        }
    }
    return p;
}

TEST(SurfaceBlit, SubpixelRowsMatchTheGeneralWalk)
{
    struct Geometry
    {
        const char* mName;
        int mW, mH; // the image
        Rect mSrc;
        float mX, mY;
        Rect mClip;
        double mAngle = 0.0;
        float mCenterX = 0.0f, mCenterY = 0.0f;
    };
    const Rect all(0, 0, 72, 20);
    const Geometry kGeometries[] = {
        {"quarter and half", 40, 12, Rect(0, 0, 40, 12), 5.25f, 3.5f, all},
        {"negative", 40, 12, Rect(0, 0, 40, 12), -3.25f, -2.75f, all},
        {"whole number", 40, 12, Rect(0, 0, 40, 12), 10.0f, 4.0f, all},
        {"fraction across only", 40, 12, Rect(0, 0, 40, 12), 7.25f, 4.0f, all},
        {"fraction down only", 40, 12, Rect(0, 0, 40, 12), -7.0f, 4.75f, all},
        {"part of the image", 40, 12, Rect(3, 2, 30, 8), 7.75f, 6.125f, all},
        {"part at the image's far edges", 40, 12, Rect(9, 4, 31, 8), 2.5f, 1.5f, all},
        {"near 0 and 1", 40, 12, Rect(0, 0, 40, 12), 7.0001f, 2.9999f, all},
        {"one step off whole", 40, 12, Rect(0, 0, 40, 12), 6.0f + 1.0f / 65536, 5.0f - 1.0f / 65536,
         all},
        {"clip cuts every side", 40, 12, Rect(0, 0, 40, 12), 20.5f, 4.5f, Rect(23, 6, 17, 5)},
        {"clip cuts the left", 40, 12, Rect(0, 0, 40, 12), 3.375f, 2.25f, Rect(9, 0, 72, 20)},
        {"clip cuts the top", 40, 12, Rect(0, 0, 40, 12), 3.375f, 2.25f, Rect(0, 7, 72, 20)},
        {"clip cuts the right and bottom", 40, 12, Rect(0, 0, 40, 12), 3.625f, 2.75f,
         Rect(0, 0, 30, 9)},
        {"off the right and bottom", 40, 12, Rect(0, 0, 40, 12), 50.5f, 13.25f, all},
        {"empty clip", 40, 12, Rect(0, 0, 40, 12), 5.5f, 3.5f, Rect(10, 5, 0, 4)},
        {"long rows", 70, 6, Rect(0, 0, 70, 6), 0.75f, 1.25f, all},
        {"1 wide", 1, 12, Rect(0, 0, 1, 12), 3.5f, 2.5f, all},
        {"1 high", 30, 1, Rect(0, 0, 30, 1), 3.5f, 2.5f, all},
        {"2 x 2", 2, 2, Rect(0, 0, 2, 2), 3.5f, 2.5f, all},
        {"2 wide", 2, 12, Rect(0, 0, 2, 12), 4.75f, 2.5f, all},
        {"2 high", 30, 2, Rect(0, 0, 30, 2), 3.5f, 2.25f, all},
        {"far left of a wide image", 1100, 5, Rect(0, 0, 1100, 5), -1000.3f, 4.6f, all},
        {"tiny angle", 40, 12, Rect(0, 0, 40, 12), 5.3f, 3.7f, all, 1e-7, 20.0f, 6.0f},
        {"tiny negative angle", 40, 12, Rect(0, 0, 40, 12), 5.3f, 3.7f, all, -1e-7, 3.5f, 1.5f},
        {"full turn", 40, 12, Rect(0, 0, 40, 12), 5.3f, 3.7f, all, 2 * kPi, 20.0f, 6.0f},
    };
    struct Shade
    {
        Color mColor;
        int mMode;
    };
    const Shade kShades[] = {
        {Color::White, 0},
        {Color(255, 255, 255, 180), 0}, // a cloud faded in
        {Color(200, 120, 60, 255), 0},
        {Color(90, 200, 255, 100), 0},
        {Color(255, 255, 255, 1), 0},
        {Color(10, 20, 30, 0), 0},
        {Color::White, 1},
        {Color(128, 255, 64, 200), 1},
        {Color(255, 255, 255, 180), 1},
        {Color(255, 40, 0, 0), 1},
    };
    const SourceKind kKinds[] = {SourceKind::kAlphaRuns, SourceKind::kKeyed, SourceKind::kOpaque};

    std::mt19937 rng(39);
    int cases = 0, faults = 0;
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : kFormats)
        {
            // One surface a walk, both set to the same random bytes before
            // each blit; the padding between rows must stay as it was too.
            Surface walks[2] = {Surface(f, all.mWidth, all.mHeight),
                                Surface(f, all.mWidth, all.mHeight)};
            for (SourceKind kind : kKinds)
                for (int variety = 0; variety < 3; ++variety)
                    for (const Geometry& geo : kGeometries)
                    {
                        const bool palettised = variety == 1, flat = variety == 2;
                        const std::vector<uint32_t> pixels =
                            SubpixelSource(geo.mW, geo.mH, kind, palettised, rng, flat);
                        auto img = MakeImage(pixels, geo.mW, geo.mH);
                        if (palettised)
                        {
                            ASSERT_TRUE(img->Palletize()) << geo.mName;
                        }
                        std::vector<uint8_t> before(walks[0].mBytes.size());
                        for (uint8_t& b : before)
                            b = uint8_t(rng());
                        for (const Shade& shade : kShades)
                        {
                            for (int general : {0, 1})
                            {
                                Surface& s = walks[general];
                                std::copy(before.begin(), before.end(), s.mBytes.begin());
                                surface_blit::UseGeneralRotateWalk(general == 1);
                                BlitRotated(s.mTarget, *img, geo.mX, geo.mY, geo.mSrc, geo.mClip,
                                            shade.mColor, shade.mMode, geo.mAngle, geo.mCenterX,
                                            geo.mCenterY);
                            }
                            surface_blit::UseGeneralRotateWalk(false);
                            ++cases;
                            const std::vector<uint8_t>& got = walks[0].mBytes;
                            const std::vector<uint8_t>& want = walks[1].mBytes;
                            if (got == want)
                                continue;
                            const size_t at =
                                size_t(std::mismatch(got.begin(), got.end(), want.begin()).first -
                                       got.begin());
                            const size_t pitch = size_t(walks[0].mTarget.mPitch);
                            if (++faults <= 5)
                                ADD_FAILURE()
                                    << f.mName << " kind " << int(kind)
                                    << (palettised ? " palettised "
                                        : flat     ? " flat "
                                                   : " ")
                                    << geo.mName << (baseline ? " baseline" : " widest")
                                    << " colour (" << shade.mColor.mRed << ","
                                    << shade.mColor.mGreen << "," << shade.mColor.mBlue << ","
                                    << shade.mColor.mAlpha << ") mode " << shade.mMode << ": byte "
                                    << at % pitch << " of row " << at / pitch << " is "
                                    << int(got[at]) << ", the general walk's " << int(want[at]);
                        }
                    }
        }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(cases, 2 * 6 * 3 * 3 * 25 * 10);
}

// A cloud over a wide sky: the sub-pixel rows clear whole stretches where
// both source rows are clear, found by the source's alpha runs, and write
// those of one value in both rows unread, found by its runs of equal values
// (counts cut at 255); the pixels must stay the general walk's, at the
// stretches' ends, across clear rows and past runs longer than a count
// holds.
TEST(SurfaceBlit, SubpixelRowsOverLongClearStretchesMatchTheGeneralWalk)
{
    const int w = 700, h = 10;
    // Each source row's content as [start, end) of translucent and opaque
    // pixels; everything else clear. Of one value: each [start, end) holds
    // one value, the same wherever a stretch starts at that start.
    struct Source
    {
        const char* mName;
        std::vector<std::vector<std::pair<int, int>>> mRows;
        bool mOneValue = false;
    };
    const std::vector<std::pair<int, int>> none, island = {{300, 340}},
                                                 edges = {{0, 3}, {697, 700}};
    const std::vector<std::pair<int, int>> scattered = {{5, 6}, {258, 262}, {511, 520}, {600, 601}};
    const std::vector<std::pair<int, int>> wide = {{2, 760}}, split = {{2, 401}, {401, 760}};
    const std::vector<std::pair<int, int>> steps = {{0, 250},   {250, 251}, {251, 258}, {258, 517},
                                                    {517, 519}, {519, 700}, {700, 760}};
    const Source kSources[] = {
        {"clear rows over an island",
         {none, none, none, island, island, none, none, island, none, none, none}},
        {"only the edges",
         {edges, edges, none, edges, none, none, edges, edges, edges, none, edges}},
        {"scattered dots",
         {scattered, none, scattered, scattered, none, island, scattered, none, none, scattered,
          scattered}},
        {"all clear", std::vector<std::vector<std::pair<int, int>>>(11, none)},
        {"one value past a count",
         {wide, wide, wide, split, wide, none, wide, wide, split, split, wide},
         true},
        {"steps of one value",
         {steps, steps, wide, steps, steps, steps, island, steps, steps, wide, steps},
         true},
    };
    // A pixel apart across ({0, 0}, {1, 0.5}), so that each stretch also
    // spans a block count of the other parity: the walk takes two blocks a
    // step.
    const float kPositions[][2] = {
        {-40.25f, 0.5f}, {3.75f, 1.0f}, {-2.0f, 0.25f}, {0.0f, 0.0f}, {1.0f, 0.5f}};
    const Color kColors[] = {Color(255, 255, 255, 180), Color::White, Color(200, 120, 60, 90)};
    std::mt19937 rng(77);
    int faults = 0;
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : kFormats)
        {
            if (f.mBits != 32)
                continue;
            Surface walks[2] = {Surface(f, w, h), Surface(f, w, h)};
            for (const Source& source : kSources)
            {
                const int sw = w + 60, sh = int(source.mRows.size());
                std::vector<uint32_t> pixels(size_t(sw) * size_t(sh), 0);
                // The few alphas of a posterised cloud, and opaque.
                static const uint32_t kAlphas[] = {0x46, 0x8C, 0xD2, 0xFF};
                for (int y = 0; y < sh; ++y)
                    for (const auto& [from, to] : source.mRows[size_t(y)])
                        for (int x = from; x < to; ++x)
                            pixels[size_t(y) * size_t(sw) + size_t(x)] =
                                source.mOneValue
                                    ? kAlphas[from % 4] << 24 |
                                          ((uint32_t(from) * 0x9E3779B1u) & 0xFFFFFF)
                                    : (rng() % 3 == 0 ? 0xFF000000u : (1 + rng() % 254) << 24) |
                                          (rng() & 0xFFFFFF);
                auto img = MakeImage(pixels, sw, sh);
                for (const auto& at : kPositions)
                    for (const Color& color : kColors)
                        for (int mode : {0, 1})
                        {
                            walks[0].Fill(rng);
                            std::copy(walks[0].mBytes.begin(), walks[0].mBytes.end(),
                                      walks[1].mBytes.begin());
                            for (int general : {0, 1})
                            {
                                surface_blit::UseGeneralRotateWalk(general == 1);
                                BlitRotated(walks[general].mTarget, *img, at[0], at[1],
                                            Rect(0, 0, sw, sh), Rect(0, 0, w, h), color, mode, 0.0,
                                            0.0f, 0.0f);
                            }
                            surface_blit::UseGeneralRotateWalk(false);
                            if (walks[0].mBytes != walks[1].mBytes && ++faults <= 5)
                                ADD_FAILURE()
                                    << f.mName << " " << source.mName << " at " << at[0] << ","
                                    << at[1] << " mode " << mode << " alpha " << color.mAlpha
                                    << (baseline ? " baseline" : " widest");
                        }
            }
        }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(faults, 0);
}

// The general walk at any angle gathers each row's neighbours and weighs
// them by vector kernels; it must give exactly the scalar walk's pixels, the
// spare byte of 32-bit pixels and the padding between rows included, over
// angles of every quadrant, clips, sources (narrow and wider than 2^15),
// colours and both vector widths.
TEST(SurfaceBlit, RotatedRowKernelsMatchTheScalarWalk)
{
    struct Geometry
    {
        const char* mName;
        int mW, mH;
        Rect mSrc;
        float mX, mY;
        Rect mClip;
        double mAngle;
        float mCenterX, mCenterY;
    };
    const Rect all(0, 0, 72, 60);
    const Geometry kGeometries[] = {
        {"small turn", 40, 30, Rect(0, 0, 40, 30), 12.25f, 10.5f, all, 0.05, 20.0f, 15.0f},
        {"a radian", 40, 30, Rect(0, 0, 40, 30), 14.5f, 12.75f, all, 1.0, 20.0f, 15.0f},
        {"quarter turn", 40, 30, Rect(0, 0, 40, 30), 14.0f, 12.0f, all, kPi / 2, 20.0f, 15.0f},
        {"second quadrant", 40, 30, Rect(0, 0, 40, 30), 15.3f, 11.1f, all, 2.3, 20.0f, 15.0f},
        {"half turn", 40, 30, Rect(0, 0, 40, 30), 16.5f, 14.5f, all, kPi, 20.0f, 15.0f},
        {"third quadrant", 40, 30, Rect(0, 0, 40, 30), 13.7f, 12.2f, all, 4.0, 17.0f, 11.0f},
        {"negative", 40, 30, Rect(0, 0, 40, 30), 13.9f, 12.6f, all, -0.7, 20.0f, 15.0f},
        {"part of the image", 40, 30, Rect(5, 3, 29, 21), 18.6f, 16.2f, all, 0.9, 14.5f, 10.5f},
        {"clip cuts every side", 40, 30, Rect(0, 0, 40, 30), 14.5f, 12.5f, Rect(21, 17, 23, 19),
         0.6, 20.0f, 15.0f},
        {"partly off the surface", 40, 30, Rect(0, 0, 40, 30), -9.5f, 41.25f, all, 2.9, 20.0f,
         15.0f},
        {"thin rows", 60, 3, Rect(0, 0, 60, 3), 6.2f, 25.3f, all, 0.3, 30.0f, 1.5f},
        {"2 x 2", 2, 2, Rect(0, 0, 2, 2), 30.5f, 30.5f, all, 0.8, 1.0f, 1.0f},
        {"wide image", 1100, 9, Rect(0, 0, 1100, 9), -514.0f, 25.6f, all, 0.02, 550.0f, 4.5f},
        // Rows of 2^15 pixels and more: positions past 32 bits in 16.16.
        {"wider than 2^15", 33000, 9, Rect(0, 0, 33000, 9), -32770.5f, 24.3f, all, 0.0001, 16500.0f,
         4.5f},
    };
    const struct
    {
        Color mColor;
        int mMode;
    } kShades[] = {
        {Color::White, 0},
        {Color(255, 255, 255, 180), 0},
        {Color(200, 120, 60, 255), 0},
        {Color(90, 200, 255, 100), 0},
        {Color(10, 20, 30, 0), 0},
        {Color::White, 1},
        {Color(128, 255, 64, 200), 1},
        {Color(255, 40, 0, 0), 1},
    };
    const SourceKind kKinds[] = {SourceKind::kAlphaRuns, SourceKind::kKeyed, SourceKind::kOpaque};

    std::mt19937 rng(93);
    int cases = 0, faults = 0;
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : kFormats)
        {
            Surface walks[2] = {Surface(f, all.mWidth, all.mHeight),
                                Surface(f, all.mWidth, all.mHeight)};
            for (SourceKind kind : kKinds)
                for (bool palettised : {false, true})
                    for (const Geometry& geo : kGeometries)
                    {
                        auto img = MakeImage(SubpixelSource(geo.mW, geo.mH, kind, palettised, rng),
                                             geo.mW, geo.mH);
                        if (palettised)
                        {
                            ASSERT_TRUE(img->Palletize()) << geo.mName;
                        }
                        std::vector<uint8_t> before(walks[0].mBytes.size());
                        for (uint8_t& b : before)
                            b = uint8_t(rng());
                        for (const auto& shade : kShades)
                        {
                            for (int scalar : {0, 1})
                            {
                                Surface& s = walks[scalar];
                                std::copy(before.begin(), before.end(), s.mBytes.begin());
                                surface_blit::UseScalarRotateWalk(scalar == 1);
                                BlitRotated(s.mTarget, *img, geo.mX, geo.mY, geo.mSrc, geo.mClip,
                                            shade.mColor, shade.mMode, geo.mAngle, geo.mCenterX,
                                            geo.mCenterY);
                            }
                            surface_blit::UseScalarRotateWalk(false);
                            ++cases;
                            const std::vector<uint8_t>& got = walks[0].mBytes;
                            const std::vector<uint8_t>& want = walks[1].mBytes;
                            if (got == want)
                                continue;
                            const size_t at =
                                size_t(std::mismatch(got.begin(), got.end(), want.begin()).first -
                                       got.begin());
                            const size_t pitch = size_t(walks[0].mTarget.mPitch);
                            if (++faults <= 5)
                                ADD_FAILURE()
                                    << f.mName << " kind " << int(kind)
                                    << (palettised ? " palettised " : " ") << geo.mName
                                    << (baseline ? " baseline" : " widest") << " colour ("
                                    << shade.mColor.mRed << "," << shade.mColor.mGreen << ","
                                    << shade.mColor.mBlue << "," << shade.mColor.mAlpha << ") mode "
                                    << shade.mMode << ": byte " << at % pitch << " of row "
                                    << at / pitch << " is " << int(got[at])
                                    << ", the scalar walk's " << int(want[at]);
                        }
                    }
        }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(cases, 2 * 6 * 3 * 2 * 14 * 8);
}

// The tinted and additive nearest stretch gathers each source row and draws
// it by the plain blits' row kernels (a tinted shrunk or 1:1 row onto byte
// channels blended as it is read); it must give exactly its per-pixel
// loop's bytes, spare bytes and padding included: magnified by up to 4 (the
// spread gather) and past it, 1:1, shrunk a little (the shifted gather, up
// to the source row's last pixel) and more than twice,
// clipped and partly off the surface, straight and mirrored, for translucent,
// opaque, clear and zero-alpha colours, every source form, byte channels in
// any order, 5-6-5 in either and either vector width.
TEST(SurfaceBlit, ShadedStretchKernelsMatchTheScalarLoop)
{
    struct Geometry
    {
        const char* mName;
        Rect mSrc, mDest, mClip;
    };
    const Rect all(0, 0, 70, 40);
    const Geometry kGeometries[] = {
        {"3/2", Rect(2, 1, 30, 12), Rect(3, 2, 45, 18), all},
        {"4 times", Rect(0, 0, 11, 6), Rect(1, 1, 44, 24), all},
        {"5 times", Rect(1, 2, 9, 5), Rect(0, 3, 45, 25), all},
        {"1:1", Rect(0, 0, 41, 20), Rect(5, 5, 41, 20), all},
        {"shrunk a little", Rect(0, 0, 47, 30), Rect(2, 0, 39, 26), all},
        {"nine tenths to the source's edge", Rect(10, 2, 40, 30), Rect(1, 1, 36, 27), all},
        {"nine tenths cut on the right", Rect(0, 0, 50, 32), Rect(25, 3, 45, 29), all},
        {"two thirds", Rect(1, 0, 48, 30), Rect(4, 2, 32, 20), all},
        {"four sevenths", Rect(0, 1, 49, 28), Rect(3, 1, 28, 16), all},
        {"shrunk past twice", Rect(3, 0, 45, 30), Rect(0, 4, 19, 11), all},
        // The last pixels short of a vector step read with shifts.
        {"seven tenths", Rect(0, 0, 50, 30), Rect(6, 3, 35, 21), all},
        {"clipped on every side", Rect(0, 0, 40, 24), Rect(-6, -3, 70, 40), Rect(9, 4, 37, 21)},
        {"off the surface", Rect(0, 0, 40, 24), Rect(40, 25, 60, 36), all},
        {"one pixel", Rect(7, 7, 1, 1), Rect(20, 10, 13, 9), all},
    };
    const struct
    {
        Color mColor;
        int mMode;
    } kShades[] = {
        {Color(255, 255, 255, 180), DRAWMODE_NORMAL},
        {Color(200, 120, 60, 255), DRAWMODE_NORMAL},
        {Color(90, 200, 255, 100), DRAWMODE_NORMAL},
        {Color(255, 255, 255, 1), DRAWMODE_NORMAL},
        {Color(10, 20, 30, 0), DRAWMODE_NORMAL},
        {Color(255, 255, 255, 100), DRAWMODE_NORMAL},
        {Color::White, DRAWMODE_ADDITIVE},
        {Color(128, 255, 64, 200), DRAWMODE_ADDITIVE},
        {Color(255, 40, 0, 0), DRAWMODE_ADDITIVE},
    };
    // The other 16-bit formats keep the loop: nothing to compare.
    std::vector<Format> formats;
    for (const Format& f : kFormats)
        if (f.mBits == 32 || f.mGreen == 0x07E0)
            formats.push_back(f);
    formats.push_back({"GRB8888", 32, 0x00FF00, 0xFF0000, 0x0000FF, false});
    // Runs, and also with every third row opaque among rows of runs (the
    // kernels skip the tests of opacity on opaque rows).
    const struct
    {
        SourceKind mKind;
        bool mOpaqueRows;
    } kKinds[] = {{SourceKind::kAlphaRuns, false},
                  {SourceKind::kKeyed, false},
                  {SourceKind::kOpaque, false},
                  {SourceKind::kAlphaRuns, true}};

    std::mt19937 rng(4711);
    int faults = 0;
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : formats)
        {
            Surface loops[2] = {Surface(f, all.mWidth, all.mHeight),
                                Surface(f, all.mWidth, all.mHeight)};
            for (const auto& [kind, opaqueRows] : kKinds)
                for (bool palettised : {false, true})
                {
                    std::vector<uint32_t> pixels = SubpixelSource(50, 32, kind, palettised, rng);
                    if (opaqueRows)
                        for (size_t i = 50; i < pixels.size(); i += 3 * 50)
                            for (size_t x = 0; x < 50; ++x)
                                pixels[i + x] |= 0xFF000000u;
                    auto img = MakeImage(pixels, 50, 32);
                    if (palettised)
                    {
                        ASSERT_TRUE(img->Palletize());
                    }
                    for (const Geometry& geo : kGeometries)
                        for (bool mirror : {false, true})
                            for (const auto& shade : kShades)
                            {
                                std::vector<uint8_t> before(loops[0].mBytes.size());
                                for (uint8_t& b : before)
                                    b = uint8_t(rng());
                                for (int scalar : {0, 1})
                                {
                                    Surface& s = loops[scalar];
                                    std::copy(before.begin(), before.end(), s.mBytes.begin());
                                    surface_blit::UseScalarStretch(scalar == 1);
                                    if (mirror)
                                        BlitStretchedMirror(s.mTarget, *img, geo.mDest, geo.mSrc,
                                                            geo.mClip, shade.mColor, shade.mMode);
                                    else
                                        BlitStretched(s.mTarget, *img, geo.mDest, geo.mSrc,
                                                      geo.mClip, shade.mColor, shade.mMode, true);
                                }
                                surface_blit::UseScalarStretch(false);
                                const std::vector<uint8_t>& got = loops[0].mBytes;
                                const std::vector<uint8_t>& want = loops[1].mBytes;
                                if (got == want)
                                    continue;
                                const size_t at = size_t(
                                    std::mismatch(got.begin(), got.end(), want.begin()).first -
                                    got.begin());
                                const size_t pitch = size_t(loops[0].mTarget.mPitch);
                                if (++faults <= 5)
                                    ADD_FAILURE()
                                        << f.mName << " kind " << int(kind)
                                        << (opaqueRows ? " opaque rows" : "")
                                        << (palettised ? " palettised " : " ") << geo.mName
                                        << (mirror ? " mirrored" : "")
                                        << (baseline ? " baseline" : " widest") << " colour ("
                                        << shade.mColor.mRed << "," << shade.mColor.mGreen << ","
                                        << shade.mColor.mBlue << "," << shade.mColor.mAlpha
                                        << ") mode " << shade.mMode << ": byte " << at % pitch
                                        << " of row " << at / pitch << " is " << int(got[at])
                                        << ", the scalar loop's " << int(want[at]);
                            }
                }
        }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(faults, 0);
}

// The fast stretch over pixels put down beneath it row by row gives exactly
// the pixels put down first and the stretch drawn over them, padding left
// alone: shrunk (a zoom out mid-way), grown, 1:1, clipped and partly off the
// surface, white at every kind of alpha, tinted and additive, onto byte
// channels and 5-6-5, with either vector width. It puts down just the part
// it draws; where the pixels do not hold that part, or the per-pixel loop
// draws, it refuses and writes nothing.
TEST(SurfaceBlit, StretchOntoPixelsBeneathIsThePixelsThenTheStretch)
{
    const Rect all(0, 0, 70, 40);
    const struct
    {
        const char* mName;
        Rect mSrc, mDest, mClip;
    } kGeometries[] = {
        {"nine tenths", Rect(0, 0, 70, 40), Rect(3, 2, 63, 36), all},
        {"nine tenths, clipped", Rect(0, 0, 70, 40), Rect(-4, -2, 63, 36), Rect(5, 3, 50, 30)},
        {"two thirds", Rect(0, 0, 70, 40), Rect(9, 6, 47, 27), all},
        {"4/5 of the middle", Rect(7, 4, 56, 32), Rect(0, 0, 70, 40), all},
        {"grown", Rect(2, 1, 30, 12), Rect(3, 2, 45, 18), all},
        {"1:1", Rect(0, 0, 41, 20), Rect(5, 5, 41, 20), all},
        {"clipped on every side", Rect(0, 0, 40, 24), Rect(-6, -3, 70, 40), Rect(9, 4, 37, 21)},
        {"off the surface", Rect(0, 0, 40, 24), Rect(40, 25, 60, 36), all},
        {"outside the clip", Rect(0, 0, 40, 24), Rect(0, 0, 20, 12), Rect(30, 20, 10, 10)},
    };
    const struct
    {
        Color mColor;
        int mMode;
    } kShades[] = {
        {Color(255, 255, 255, 0), DRAWMODE_NORMAL},   {Color(255, 255, 255, 1), DRAWMODE_NORMAL},
        {Color(255, 255, 255, 127), DRAWMODE_NORMAL}, {Color(255, 255, 255, 128), DRAWMODE_NORMAL},
        {Color(255, 255, 255, 254), DRAWMODE_NORMAL}, {Color::White, DRAWMODE_NORMAL},
        {Color(200, 120, 60, 90), DRAWMODE_NORMAL},   {Color(128, 255, 64, 200), DRAWMODE_ADDITIVE},
    };
    const Format kOnto[] = {kFormats[4], kFormats[0]};
    // Opaque throughout, translucent and clear runs in every row, and opaque
    // rows among such rows (one of them with a single translucent pixel at
    // its far end).
    enum class Rows
    {
        kOpaque,
        kRuns,
        kMixed
    };
    const Rows kKinds[] = {Rows::kOpaque, Rows::kRuns, Rows::kMixed};
    auto sourceOf = [](Rows kind, std::mt19937& rng)
    {
        if (kind != Rows::kMixed)
            return SubpixelSource(
                70, 40, kind == Rows::kOpaque ? SourceKind::kOpaque : SourceKind::kAlphaRuns, false,
                rng);
        const std::vector<uint32_t> runs =
            SubpixelSource(70, 40, SourceKind::kAlphaRuns, false, rng);
        std::vector<uint32_t> p = SubpixelSource(70, 40, SourceKind::kOpaque, false, rng);
        for (int y = 0; y < 40; ++y)
            if (y % 3 == 1)
                std::copy_n(runs.begin() + y * 70, 70, p.begin() + y * 70);
        p[size_t(5 * 70 + 69)] = 0x80402010;
        return p;
    };
    std::mt19937 rng(1213);
    int faults = 0;
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : kOnto)
        {
            const int bytes = f.mBits / 8;
            Surface first(f, all.mWidth, all.mHeight), onto(f, all.mWidth, all.mHeight);
            const size_t pitch = size_t(first.mTarget.mPitch);
            std::vector<uint8_t> beneath(first.mBytes.size());
            PixelsBeneath under;
            under.mBits = beneath.data();
            under.mPitch = ptrdiff_t(pitch);
            under.mBytes = bytes;
            under.mRect = all;
            // Rows of the pixels beneath into s, but for the part inside hole.
            auto put = [&](Surface& s, const Rect& hole)
            {
                for (int y = 0; y < all.mHeight; ++y)
                    for (int x = 0; x < all.mWidth; ++x)
                        if (!hole.Contains(x, y))
                            std::memcpy(&s.mBytes[size_t(y) * pitch + size_t(x * bytes)],
                                        &beneath[size_t(y) * pitch + size_t(x * bytes)],
                                        size_t(bytes));
            };
            for (Rows kind : kKinds)
            {
                auto img = MakeImage(sourceOf(kind, rng), 70, 40);
                for (const auto& geo : kGeometries)
                    for (const auto& shade : kShades)
                    {
                        SCOPED_TRACE(testing::Message()
                                     << f.mName << " kind " << int(kind) << " " << geo.mName
                                     << (baseline ? " baseline" : " widest") << " colour ("
                                     << shade.mColor.mRed << "," << shade.mColor.mGreen << ","
                                     << shade.mColor.mBlue << "," << shade.mColor.mAlpha
                                     << ") mode " << shade.mMode);
                        for (uint8_t& b : first.mBytes)
                            b = uint8_t(rng());
                        for (uint8_t& b : beneath)
                            b = uint8_t(rng());
                        onto.mBytes = first.mBytes;
                        put(first, Rect());
                        BlitStretched(first.mTarget, *img, geo.mDest, geo.mSrc, geo.mClip,
                                      shade.mColor, shade.mMode, true);
                        Rect covered(-1, -1, -1, -1);
                        ASSERT_TRUE(BlitStretchedOnto(onto.mTarget, *img, geo.mDest, geo.mSrc,
                                                      geo.mClip, shade.mColor, shade.mMode, under,
                                                      &covered));
                        // Only what it covers: the rest is still the old bytes.
                        const Rect reach = geo.mDest.Intersection(geo.mClip).Intersection(all);
                        EXPECT_EQ(covered, reach);
                        put(onto, covered);
                        if (onto.mBytes != first.mBytes && ++faults <= 5)
                            ADD_FAILURE() << "not the pixels put down and then the stretch";
                    }
                // Pixels beneath that do not hold the part drawn, and the
                // per-pixel loop: refused, nothing written.
                for (int refusal : {0, 1})
                {
                    for (uint8_t& b : onto.mBytes)
                        b = uint8_t(rng());
                    const std::vector<uint8_t> was = onto.mBytes;
                    PixelsBeneath part = under;
                    if (refusal == 0)
                        part.mRect = Rect(0, 0, 69, 40);
                    surface_blit::UseScalarStretch(refusal == 1);
                    Rect covered;
                    EXPECT_FALSE(BlitStretchedOnto(onto.mTarget, *img, all, all, all,
                                                   Color(255, 255, 255, 128), DRAWMODE_NORMAL, part,
                                                   &covered));
                    surface_blit::UseScalarStretch(false);
                    EXPECT_TRUE(onto.mBytes == was);
                }
            }
        }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(faults, 0);
}

// White at alpha a over opaque pixels, as a fading box or a fading snapshot
// draws them, for every pair of destination and source channel values: the
// three channels take the pairs in different orders, so that no channel can
// stand in for another. Each kernel against the tint's formula, with either
// vector width; the plain one also along the source's runs (one opaque run);
// the shifted one reads its samples in place (no shift).
TEST(SurfaceBlit, WhiteTintOfOpaquePixelsKeepsTheFormulaForEveryPair)
{
    const int kCount = 65536;
    std::vector<uint32_t> n(kCount), before(kCount);
    std::vector<uint8_t> runs(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        const uint32_t x = uint32_t(i) >> 8, y = uint32_t(i) & 0xFF;
        // The destination's top byte varies: it must not reach the result.
        before[size_t(i)] = (y * 7 & 0xFF) << 24 | (x ^ 0x5A) << 16 | y << 8 | x;
        n[size_t(i)] = 0xFF000000u | (y ^ 0xA5) << 16 | x << 8 | y;
        runs[size_t(i)] = uint8_t(std::min(255, kCount - i));
    }
    enum class Kernel
    {
        kPlain,
        kPlainRuns,
        kStretch,
        kShifted
    };
    // The shifted one also told its samples are opaque, and reading the
    // pixels from a row beneath into a row of other bytes.
    const struct
    {
        const char* mName;
        Kernel mKernel;
        bool mOpaque = false, mBeneath = false;
    } kKernels[] = {{"plain", Kernel::kPlain},
                    {"plain along runs", Kernel::kPlainRuns},
                    {"stretch", Kernel::kStretch},
                    {"shifted", Kernel::kShifted},
                    {"shifted, opaque", Kernel::kShifted, true},
                    {"shifted over a row beneath", Kernel::kShifted, false, true},
                    {"shifted, opaque, over a row beneath", Kernel::kShifted, true, true}};
    int faults = 0;
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        const int lanes = surface_blit::GatherLanes();
        std::vector<int> first(size_t(kCount / std::max(lanes, 1)) + 1);
        for (size_t g = 0; g < first.size(); ++g)
            first[g] = int(g) * lanes;
        const std::vector<int32_t> shifts(size_t(kCount), 0);
        for (const auto& kernel : kKernels)
            for (uint32_t a : {0u, 1u, 7u, 100u, 128u, 180u, 254u, 255u})
            {
                if (kernel.mKernel == Kernel::kShifted && lanes == 0)
                    continue;
                std::vector<uint32_t> d = before;
                if (kernel.mBeneath)
                    for (uint32_t& v : d)
                        v = ~v;
                if (kernel.mKernel == Kernel::kShifted)
                    surface_blit::TintShifted32(
                        d.data(), n.data(), first.data(), shifts.data(), kCount / lanes, 0, a, a, a,
                        a, kernel.mBeneath ? before.data() : nullptr, kernel.mOpaque);
                else
                {
                    surface_blit::RectJob r;
                    r.mDest = reinterpret_cast<uint8_t*>(d.data());
                    r.mPitch = kCount * 4;
                    r.mValues = n.data();
                    r.mStride = 0;
                    r.mWidth = kCount;
                    r.mHeight = 1;
                    const bool plain = kernel.mKernel != Kernel::kStretch;
                    if (kernel.mKernel == Kernel::kPlainRuns)
                        r.mRuns = runs.data();
                    surface_blit::TintRect32(r, a, a, a, a,
                                             plain ? surface_blit::ShadeEnds::kPlain
                                                   : surface_blit::ShadeEnds::kStretch);
                }
                const bool plain =
                    kernel.mKernel == Kernel::kPlain || kernel.mKernel == Kernel::kPlainRuns;
                // An opaque colour copies an opaque pixel at the plain ends.
                const uint32_t f = plain && a == 255 ? 0 : 256 - a;
                // The stretch's ends leave every pixel under alpha 0.
                const bool left = a == 0 && !plain;
                for (int i = 0; i < kCount; ++i)
                {
                    const uint32_t was = before[size_t(i)], v = n[size_t(i)];
                    uint32_t want = left ? was : 0;
                    for (int shift : {0, 8, 16})
                        if (!left)
                            want |=
                                (((was >> shift & 0xFF) * f + (v >> shift & 0xFF) * a) >> 8 & 0xFF)
                                << shift;
                    if (d[size_t(i)] != want && ++faults <= 5)
                        ADD_FAILURE() << kernel.mName << (baseline ? " baseline" : " widest")
                                      << " alpha " << a << " pixel " << i << ": got 0x" << std::hex
                                      << d[size_t(i)] << " want 0x" << want;
                }
            }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(faults, 0);
}

// The shifted gather and the tint read through it take each lane's own
// sample for every shift up to the most, the shifts rising along a step as a
// shrink's do, with either vector width.
TEST(SurfaceBlit, ShiftedStepsTakeEachLanesSample)
{
    std::mt19937 rng(77);
    const int kSteps = 9;
    int faults = 0;
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        const int lanes = surface_blit::GatherLanes();
        if (lanes == 0)
            continue;
        for (int most = 0; most <= surface_blit::kMostGatherShift; ++most)
        {
            std::vector<uint32_t> s(size_t(kSteps * (lanes + most)) + 4);
            // Opaque but for a few values, premultiplied.
            for (uint32_t& v : s)
            {
                const uint32_t a = rng() % 4 == 0 ? uint32_t(rng() % 255) : 255;
                const uint32_t c = uint32_t(rng());
                v = a << 24;
                for (int shift : {0, 8, 16})
                    v |= ((c >> shift & 0xFF) * a / 255) << shift;
            }
            std::vector<int> first(kSteps);
            std::vector<int32_t> shifts(size_t(kSteps * lanes));
            std::vector<uint32_t> want(shifts.size());
            for (int g = 0, at = 0; g < kSteps; ++g)
            {
                first[size_t(g)] = at;
                int e = 0;
                for (int k = 0; k < lanes; ++k)
                {
                    // The last step takes the most on its last lane.
                    if (k > 0 && (g == kSteps - 1 ? k == lanes - 1 : rng() % 3 == 0))
                        e = g == kSteps - 1 ? most : std::min(most, e + 1);
                    shifts[size_t(g * lanes + k)] = -e;
                    want[size_t(g * lanes + k)] = s[size_t(at + k + e)];
                }
                at += lanes + e;
            }
            std::vector<uint32_t> out(want.size());
            surface_blit::GatherShifted(out.data(), s.data(), first.data(), shifts.data(), kSteps,
                                        most);
            for (size_t i = 0; i < want.size(); ++i)
                if (out[i] != want[i] && ++faults <= 5)
                    ADD_FAILURE() << (baseline ? "baseline" : "widest") << " most " << most
                                  << " lane " << i << ": gathered 0x" << std::hex << out[i]
                                  << ", want 0x" << want[i];
            // Over a dark grey, by the tint's formula: each channel
            // (d * f + n * k) >> 8, f = 256 - A * a / 255, the pixels where
            // A * a / 255 is 0 left. White (its own lerp with AVX2) and a tint;
            // the grey in the row or in a row beneath (the row then of other
            // bytes); the source as it is, and made opaque for the kernel
            // told so.
            const uint32_t kGrey = 0x04040404u;
            const std::vector<uint32_t> grey(want.size(), kGrey);
            const struct
            {
                uint32_t mK[3]; // red, green, blue
                uint32_t mAlpha;
            } kColours[] = {{{255, 255, 255}, 255}, {{200, 120, 60}, 180}};
            std::vector<uint32_t> opaque = s;
            for (uint32_t& v : opaque)
                v |= 0xFF000000u;
            // Also the last step taken only for its last tail lanes, written
            // at the end of the steps before it.
            for (int tail : {0, 1, lanes - 1})
                for (bool opaqueSource : {false, true})
                    for (bool beneath : {false, true})
                        for (const auto& colour : kColours)
                        {
                            const uint32_t* k = colour.mK;
                            const std::vector<uint32_t>& from = opaqueSource ? opaque : s;
                            std::vector<uint32_t> tinted(want.size(), beneath ? ~kGrey : kGrey);
                            const int steps = tail != 0 ? kSteps - 1 : kSteps;
                            surface_blit::TintShifted32(
                                tinted.data(), from.data(), first.data(), shifts.data(), steps,
                                most, k[0], k[1], k[2], colour.mAlpha,
                                beneath ? grey.data() : nullptr, opaqueSource, tail);
                            const size_t stepped = size_t(steps * lanes);
                            for (size_t i = 0; i < want.size(); ++i)
                            {
                                const size_t at = i < stepped ? i : i + size_t(lanes - tail);
                                if (i >= stepped + size_t(tail))
                                {
                                    if (tinted[i] != (beneath ? ~kGrey : kGrey) && ++faults <= 5)
                                        ADD_FAILURE()
                                            << (baseline ? "baseline" : "widest") << " most "
                                            << most << " tail " << tail << " wrote lane " << i;
                                    continue;
                                }
                                const uint32_t n = opaqueSource ? want[at] | 0xFF000000u : want[at];
                                const uint32_t scaled = (n >> 24) * colour.mAlpha / 255;
                                uint32_t v = kGrey;
                                if (scaled != 0)
                                {
                                    v = 0;
                                    for (int c = 0; c < 3; ++c)
                                    {
                                        const int shift = 16 - 8 * c;
                                        const uint32_t d = kGrey >> shift & 0xFF,
                                                       nc = n >> shift & 0xFF;
                                        v |= ((d * (256 - scaled) + nc * k[c]) >> 8 & 0xFF)
                                             << shift;
                                    }
                                }
                                if (tinted[i] != v && ++faults <= 5)
                                    ADD_FAILURE()
                                        << (baseline ? "baseline" : "widest") << " most " << most
                                        << " tail " << tail << (opaqueSource ? " opaque" : "")
                                        << (beneath ? " beneath" : "") << " colour alpha "
                                        << colour.mAlpha << " lane " << i << ": tinted 0x"
                                        << std::hex << tinted[i] << ", want 0x" << v;
                            }
                        }
        }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(faults, 0);
}
