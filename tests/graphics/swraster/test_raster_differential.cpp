// The table's routines against the reference rasteriser, pixel for pixel, on
// seeded random strips for every destination format and every selectable
// combination of flags.

#include "graphics/swraster/xe_raster_fill.h"
#include "graphics/swraster/xe_raster_pixel.h"
#include "raster_reference.h"
#include "raster_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace FrameworkX;
using namespace rastertest;

namespace
{

constexpr int kWidth = 40;
constexpr int kHeight = 32;

// Strips per flag combination; SWRASTER_FUZZ_N raises it for longer runs.
int StripsPerCombination()
{
    if (const char* n = std::getenv("SWRASTER_FUZZ_N"))
        return std::max(1, std::atoi(n));
    return 2000;
}

class Generator
{
public:
    explicit Generator(uint32_t seed) : mRng(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRng); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(mRng); }
    bool Chance(int percent) { return Int(0, 99) < percent; }

    // Channel values around the thresholds of the blend rule.
    uint32_t Channel()
    {
        static const uint32_t kPicks[] = {0, 1, 8, 9, 22, 128, 239, 240, 241, 249, 254, 255};
        return Chance(60) ? kPicks[Int(0, 11)] : uint32_t(Int(0, 255));
    }
    uint32_t Colour()
    {
        return (Channel() << 24) | (Channel() << 16) | (Channel() << 8) | Channel();
    }

    float Coordinate(float lo, float hi, float previous)
    {
        switch (Int(0, 19))
        {
        case 0:
        case 1:
            return float(Int(int(lo), int(hi)));
        case 2:
            return float(Int(int(lo) * 4, int(hi) * 4)) / 4;
        case 3:
            return previous + Real(-0.01f, 0.01f); // slivers
        case 4:
            return previous;
        case 5:
            return Chance(50) ? lo : hi;
        case 6:
            return Chance(50) ? Real(-1e4f, 1e4f) : Real(-3e9f, 3e9f);
        default:
            return Real(lo - 8, hi + 8);
        }
    }

    float TexCoord()
    {
        switch (Int(0, 5))
        {
        case 0:
            return float(Int(0, 4)) / 4;
        case 1:
            return Real(-2, 3);
        default:
            return Real(-0.3f, 1.3f);
        }
    }

private:
    std::mt19937 mRng;
};

std::string Describe(const std::vector<TriangleVertex>& v, const Rect& clip, const Color& c)
{
    std::ostringstream o;
    o.precision(9);
    o << "clip " << clip.mX << "," << clip.mY << " " << clip.mWidth << "x" << clip.mHeight
      << " colour " << c.mAlpha << "," << c.mRed << "," << c.mGreen << "," << c.mBlue << "\n";
    for (const TriangleVertex& p : v)
        o << "  (" << p.x << ", " << p.y << ")  uv " << p.u << ", " << p.v << "  0x" << std::hex
          << p.color << std::dec << "\n";
    return o.str();
}

// A textured quad of the kernel tests: the texture's size and its corners
// top-left, top-right, bottom-left, bottom-right as x, y, u, v.
struct QuadCase
{
    const char* what;
    int tw, th;
    float corner[4][4];

    std::vector<TriangleVertex> Strip() const
    {
        std::vector<TriangleVertex> v;
        for (const auto& k : corner)
            v.push_back(Vertex(k[0], k[1], k[2], k[3], 0));
        return v;
    }
};

// Quads both kernel tests draw.
const QuadCase kTurned = {
    "turned",
    12,
    9,
    {{8.f, -3.f, 0, 0}, {38.f, 9.f, 1, 0}, {-2.f, 21.f, 0, 1}, {28.f, 33.f, 1, 1}}};
const QuadCase kPastEveryEdge = {"reaching past every edge",
                                 7,
                                 5,
                                 {{0.5f, 0.5f, -0.6f, -0.4f},
                                  {37.5f, 0.5f, 1.7f, -0.4f},
                                  {0.5f, 29.5f, -0.6f, 1.5f},
                                  {37.5f, 29.5f, 1.7f, 1.5f}}};
const QuadCase kNarrow = {
    "narrow",
    12,
    9,
    {{3.2f, 0.5f, 0, 0}, {9.7f, 0.5f, 1, 0}, {3.2f, 29.5f, 0, 1}, {9.7f, 29.5f, 1, 1}}};
const QuadCase kWrapping = {"wrapping coordinates",
                            12,
                            9,
                            {{0.5f, 0.5f, -9000, 0},
                             {37.5f, 0.5f, 9000, 0},
                             {0.5f, 29.5f, -9000, 1},
                             {37.5f, 29.5f, 9000, 1}}};

// The raster's widest kernels, or the baseline ones, until the end of the
// scope; the widest again afterwards, whatever happens.
struct RasterVectorWidth
{
    explicit RasterVectorWidth(bool baseline) { Raster::UseBaselineRasterVectors(baseline); }
    ~RasterVectorWidth() { Raster::UseBaselineRasterVectors(false); }
};

// Two 32-bit targets equal pixel for pixel; the first difference is named.
void ExpectSamePixels32(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& ref,
                        int pitch, const std::string& context)
{
    for (size_t i = 0; i < ours.size(); i += 4)
    {
        uint32_t a = 0, b = 0;
        std::memcpy(&a, &ours[i], 4);
        std::memcpy(&b, &ref[i], 4);
        ASSERT_EQ(a, b) << context << ", pixel " << (i % size_t(pitch)) / 4 << ","
                        << i / size_t(pitch);
    }
}

} // namespace

class RasterDifferential : public ::testing::TestWithParam<int>
{
};

TEST_P(RasterDifferential, MatchesTheReferencePixelForPixel)
{
    EnsureTable();
    const int format = GetParam();
    const int pixelSize = (format == 0x565 || format == 0x555) ? 2 : 4;
    const int pitch = kWidth * pixelSize + 8; // rows not packed
    const int strips = StripsPerCombination();
    const unsigned selectable[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x12,
                                   0x14, 0x16, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    for (unsigned low : selectable)
    {
        const bool textured = low & TRIFILL_TEXTURED;
        const bool blend = low & TRIFILL_BLEND;
        const bool vertexColor = low & TRIFILL_VERTEX_COLOR;
        const bool colored = low & TRIFILL_COLOR;
        const bool bilinear = low & TRIFILL_BILINEAR;
        Generator gen(uint32_t(format * 131 + low));
        std::vector<uint8_t> ours(size_t(pitch) * kHeight), ref, before;
        int failures = 0;
        long long drawn = 0;

        for (int iter = 0; iter < strips && failures < 3; ++iter)
        {
            if (iter % 16 == 0)
                for (uint8_t& b : ours)
                    b = uint8_t(gen.Int(0, 3) == 0 ? 0 : gen.Int(0, 255));
            ref = ours;
            before = ours;

            const int x0 = gen.Int(0, 6), y0 = gen.Int(0, 6);
            const Rect clip(x0, y0, gen.Int(1, kWidth - x0), gen.Int(1, kHeight - y0));

            Color color = Color::White;
            if (colored)
            {
                uint32_t c = gen.Colour();
                color =
                    Color(int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255), int(c >> 24));
                if (color == Color::White)
                    color.mBlue = 254;
                if (gen.Chance(3))
                    color.mRed = gen.Chance(50) ? 300 : -7; // held to the byte range
            }

            const int tw = gen.Chance(3) ? 0 : gen.Int(1, 12);
            const int th = gen.Int(1, 12);
            TestTexture tex(tw, th);
            for (uint32_t& t : tex.Pixels())
                t = gen.Colour();
            if (!blend)
                tex.FixFlags(false, false);
            else if (!bilinear)
                tex.FixFlags(gen.Chance(50), true);

            std::vector<TriangleVertex> v(size_t(gen.Int(3, 5)));
            float px = float(x0), py = float(y0);
            for (TriangleVertex& p : v)
            {
                p.x = px = gen.Coordinate(float(clip.mX), float(clip.mX + clip.mWidth), px);
                p.y = py = gen.Coordinate(float(clip.mY), float(clip.mY + clip.mHeight), py);
                p.u = gen.TexCoord();
                p.v = gen.TexCoord();
                p.color = gen.Colour();
            }

            RasterizeTriangleStrip(clip, color, v.data(), int(v.size()), textured ? &tex : nullptr,
                                   ours.data(), pitch, format, bilinear, vertexColor);
            const rasterref::RefTexture rt{tex.Pixels().data(), tw, th, tex.mHasTrans,
                                           tex.mHasAlpha};
            rasterref::RefRasterizeStrip(clip, color, v.data(), int(v.size()),
                                         textured ? &rt : nullptr, ref.data(), pitch, format,
                                         bilinear, vertexColor);

            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                {
                    size_t at = size_t(y * pitch + x * pixelSize);
                    uint32_t a = 0, b = 0;
                    std::memcpy(&a, &ours[at], size_t(pixelSize));
                    std::memcpy(&b, &ref[at], size_t(pixelSize));
                    if (a != b && failures++ < 3)
                        ADD_FAILURE()
                            << std::hex << "entry 0x"
                            << (low | ((format == 0x888)   ? 0x20
                                       : (format == 0x565) ? 0x40
                                       : (format == 0x555) ? 0x60
                                                           : 0))
                            << " pixel " << std::dec << x << "," << y << std::hex << ": 0x" << a
                            << " vs reference 0x" << b << std::dec << " (strip " << iter << ")\n"
                            << Describe(v, clip, color);
                }
            // What the strip drew, so the comparison is known not to be vacuous.
            for (size_t i = 0; i < ours.size(); i += size_t(pixelSize))
                drawn += std::memcmp(&ours[i], &before[i], size_t(pixelSize)) != 0;
            ours = ref;
        }
        if (textured || vertexColor)
            EXPECT_GT(drawn, strips * 8) << "entry 0x" << std::hex << low;
        else
            EXPECT_EQ(drawn, 0) << "entry 0x" << std::hex << low;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RasterDifferential,
                         ::testing::Values(0x8888, 0x888, 0x565, 0x555),
                         [](const ::testing::TestParamInfo<int>& info)
                         {
                             std::ostringstream o;
                             o << "x" << std::hex << info.param;
                             return o.str();
                         });

// The plain textured copy takes its own span kernels: along one texel row
// with or without vectors (a span across a row or two cut at each), a
// gather where the row changes more often, the pixel loop where neither
// applies. Quads that steer each span to one of them, with the widest
// kernels and the baseline ones, against the reference.
TEST(RasterTexelCopy, EveryKernelMatchesTheReference)
{
    EnsureTable();
    const QuadCase cases[] = {
        {"magnified, one row a span",
         12,
         9,
         {{0.5f, 0.5f, 0, 0}, {37.5f, 0.5f, 1, 0}, {0.5f, 29.5f, 0, 1}, {37.5f, 29.5f, 1, 1}}},
        {"minified",
         100,
         9,
         {{0.5f, 0.5f, 0, 0}, {37.5f, 0.5f, 1, 0}, {0.5f, 29.5f, 0, 1}, {37.5f, 29.5f, 1, 1}}},
        {"mirrored",
         12,
         9,
         {{0.5f, 0.5f, 1, 0}, {37.5f, 0.5f, 0, 0}, {0.5f, 29.5f, 1, 1}, {37.5f, 29.5f, 0, 1}}},
        kTurned,
        kPastEveryEdge,
        {"the texture's last texels",
         12,
         9,
         {{0.5f, 0.5f, 0.4f, 0.9f},
          {37.5f, 0.5f, 1, 0.9f},
          {0.5f, 29.5f, 0.4f, 1},
          {37.5f, 29.5f, 1, 1}}},
        kNarrow,
        {"nearly level, each span across a row or two",
         12,
         9,
         {{0.5f, 0.5f, 0, 0},
          {37.5f, 0.5f, 1, 0.2f},
          {0.5f, 29.5f, 0, 0.9f},
          {37.5f, 29.5f, 1, 1.1f}}},
        {"nearly level the other way, past the texture's end",
         12,
         9,
         {{0.5f, 0.5f, 0, 0.3f},
          {37.5f, 0.5f, 1, 0.1f},
          {0.5f, 29.5f, 0, 1.2f},
          {37.5f, 29.5f, 1, 1}}},
        kWrapping,
        // u stepping by about a quarter, a half or three quarters of a
        // texel, the bounds at half pixels as a whole-target quad has them:
        // a shuffle that holds along each row, or that changes where the
        // step's rounding drifts, either way; the last rows reach the
        // texture's last texel.
        {"magnified twice across the whole target",
         20,
         16,
         {{-0.5f, -0.5f, 0, 0}, {39.5f, -0.5f, 1, 0}, {-0.5f, 31.5f, 0, 1}, {39.5f, 31.5f, 1, 1}}},
        {"magnified four times",
         10,
         8,
         {{-0.5f, -0.5f, 0, 0}, {39.5f, -0.5f, 1, 0}, {-0.5f, 31.5f, 0, 1}, {39.5f, 31.5f, 1, 1}}},
        {"magnified by a third",
         30,
         24,
         {{-0.5f, -0.5f, 0, 0}, {39.5f, -0.5f, 1, 0}, {-0.5f, 31.5f, 0, 1}, {39.5f, 31.5f, 1, 1}}},
        {"magnified slightly more than twice",
         20,
         16,
         {{-0.5f, -0.5f, 0, 0},
          {39.5f, -0.5f, 0.97f, 0},
          {-0.5f, 31.5f, 0, 1},
          {39.5f, 31.5f, 0.97f, 1}}},
        {"magnified slightly less than twice, up to the texture's end",
         24,
         16,
         {{-0.5f, -0.5f, 0.142f, 0},
          {39.5f, -0.5f, 1, 0},
          {-0.5f, 31.5f, 0.142f, 1},
          {39.5f, 31.5f, 1, 1}}},
        {"no texels",
         0,
         9,
         {{0.5f, 0.5f, 0, 0}, {37.5f, 0.5f, 1, 0}, {0.5f, 29.5f, 0, 1}, {37.5f, 29.5f, 1, 1}}},
    };
    const Rect clips[] = {Rect(0, 0, kWidth, kHeight), Rect(3, 2, 27, 25)};
    const int pitch = kWidth * 4 + 12;
    std::mt19937 rng(77);
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (const QuadCase& c : cases)
            for (const Rect& clip : clips)
                for (int format : {0x8888, 0x888})
                {
                    TestTexture tex(c.tw, c.th);
                    for (uint32_t& t : tex.Pixels())
                        t = rng();
                    tex.FixFlags(false, false);
                    const std::vector<TriangleVertex> v = c.Strip();
                    std::vector<uint8_t> ours(size_t(pitch) * kHeight);
                    for (uint8_t& b : ours)
                        b = uint8_t(rng());
                    std::vector<uint8_t> ref = ours, before = ours;
                    RasterizeTriangleStrip(clip, Color::White, v.data(), 4, &tex, ours.data(),
                                           pitch, format, false, false);
                    const rasterref::RefTexture rt{tex.Pixels().data(), c.tw, c.th, false, false};
                    rasterref::RefRasterizeStrip(clip, Color::White, v.data(), 4, &rt, ref.data(),
                                                 pitch, format, false, false);
                    EXPECT_NE(ours, before) << c.what;
                    std::ostringstream context;
                    context << c.what << ", baseline " << baseline << ", format 0x" << std::hex
                            << format;
                    ExpectSamePixels32(ours, ref, pitch, context.str());
                }
    }
}

// Spans along the last texel row whose u steps by at most a texel, against
// the nearest texel pixel by pixel: first fractions on and beside those
// where the columns of four pixels from it change their pattern, and on and
// beside where fours further on reach them, with spans of every length
// that stays inside the row. The texels fill their buffer exactly, so a
// load past the texture's end shows under the address sanitizer.
TEST(RasterTexelCopy, MagnifyingSpansMatchTheNearestTexels)
{
    const int w = 8;
    const int h = 2;
    std::vector<uint32_t> texels(size_t(w * h));
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0x00010203u * uint32_t(i + 1);
    const SpanTexture t{texels.data(), w, uint32_t(w * h)};
    const uint32_t* row = texels.data() + (h - 1) * w;
    std::vector<uint32_t> out(40);
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (uint32_t du : {0u, 0x4000u, 0x7C40u, 0x7FFFu, 0x8000u, 0x83C0u, 0xC000u, 0x10000u})
        {
            const uint32_t drift = (4 * du) & 0xFFFFu;
            std::vector<uint32_t> fractions = {0, 1, 0xFFFF, 0x5A5A};
            for (uint32_t k = 1; k <= 3; ++k)
                for (uint32_t j = 0; j <= 3; ++j)
                    for (uint32_t d : {0xFFFFu, 0u, 1u})
                        fractions.push_back((0u - k * du - j * drift + d) & 0xFFFFu);
            for (uint32_t f : fractions)
                for (uint32_t column : {0u, 2u, 5u})
                    for (int n = 1; n <= int(out.size()); ++n)
                    {
                        const uint32_t u = column * 0x10000 + f;
                        if ((uint64_t(u) + uint64_t(du) * uint32_t(n - 1)) >> 16 >= uint64_t(w))
                            break;
                        ASSERT_TRUE(Raster::CopyTexels(out.data(), n, u, (h - 1) * 0x10000 + 0x8000,
                                                       int32_t(du), 0, t));
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ(out[size_t(i)],
                                      row[(u + uint32_t(i) * du) >> 16] | 0xFF000000u)
                                << "baseline " << baseline << ", step 0x" << std::hex << du
                                << ", u 0x" << u << std::dec << ", pixel " << i << " of " << n;
                    }
        }
    }
}

// The bilinear blend into 32-bit pixels takes several pixels a step, and
// leaves to the pixel loop the runs that mix under an ARGB pixel that is not
// opaque. Quads of every kind of span over mostly opaque destinations, with
// and without a tint, with the widest kernels and the baseline ones, against
// the reference.
TEST(RasterBilinearSpan, EveryWidthMatchesTheReference)
{
    EnsureTable();
    const QuadCase cases[] = {
        {"magnified",
         9,
         7,
         {{0.5f, 0.5f, 0, 0}, {37.5f, 0.5f, 1, 0}, {0.5f, 29.5f, 0, 1}, {37.5f, 29.5f, 1, 1}}},
        {"minified",
         90,
         70,
         {{0.5f, 0.5f, 0, 0}, {37.5f, 0.5f, 1, 0}, {0.5f, 29.5f, 0, 1}, {37.5f, 29.5f, 1, 1}}},
        kTurned,
        kPastEveryEdge,
        kNarrow,
        kWrapping,
    };
    const Rect clips[] = {Rect(0, 0, kWidth, kHeight), Rect(3, 2, 27, 25)};
    const Color tints[] = {Color::White, Color(250, 128, 7, 200), Color(255, 255, 255, 3)};
    const int pitch = kWidth * 4 + 12;
    std::mt19937 rng(78);
    auto alpha = [&rng]() -> uint32_t
    {
        static const uint32_t kPicks[] = {0, 0, 255, 255, 255, 9, 240, 128};
        return rng() % 3 ? kPicks[rng() % 8] : rng() & 255;
    };
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (const QuadCase& c : cases)
            for (const Rect& clip : clips)
                for (const Color& tint : tints)
                    for (int format : {0x8888, 0x888})
                    {
                        TestTexture tex(c.tw, c.th);
                        for (uint32_t& t : tex.Pixels())
                            t = alpha() << 24 | (rng() & 0xFFFFFF);
                        const std::vector<TriangleVertex> v = c.Strip();
                        // Opaque but for one pixel in seven.
                        std::vector<uint8_t> ours(size_t(pitch) * kHeight);
                        for (size_t i = 0; i < ours.size(); i += 4)
                        {
                            const uint32_t p =
                                (rng() % 7 ? 0xFF000000u : alpha() << 24) | (rng() & 0xFFFFFF);
                            std::memcpy(&ours[i], &p, 4);
                        }
                        std::vector<uint8_t> ref = ours, before = ours;
                        RasterizeTriangleStrip(clip, tint, v.data(), 4, &tex, ours.data(), pitch,
                                               format, true, false);
                        const rasterref::RefTexture rt{tex.Pixels().data(), c.tw, c.th,
                                                       tex.mHasTrans, tex.mHasAlpha};
                        rasterref::RefRasterizeStrip(clip, tint, v.data(), 4, &rt, ref.data(),
                                                     pitch, format, true, false);
                        EXPECT_NE(ours, before) << c.what;
                        std::ostringstream context;
                        context << c.what << ", baseline " << baseline << ", format 0x" << std::hex
                                << format << ", tint 0x" << tint.ToInt();
                        ExpectSamePixels32(ours, ref, pitch, context.str());
                    }
    }
}

namespace
{

// A nearest-texel strip of four vertices drawn three ways: by the span
// kernels into ours, by their pixel loop into loop and by the reference
// rasteriser into ref.
void DrawNearestThreeWays(const Rect& clip, const Color& tint, const std::vector<TriangleVertex>& v,
                          TestTexture& tex, int pitch, int format, std::vector<uint8_t>& ours,
                          std::vector<uint8_t>& loop, std::vector<uint8_t>& ref)
{
    RasterizeTriangleStrip(clip, tint, v.data(), 4, &tex, ours.data(), pitch, format, false, false);
    Raster::UseNearestPixelLoop(true);
    RasterizeTriangleStrip(clip, tint, v.data(), 4, &tex, loop.data(), pitch, format, false, false);
    Raster::UseNearestPixelLoop(false);
    const rasterref::RefTexture rt{tex.Pixels().data(), tex.GetWidth(), tex.GetHeight(),
                                   tex.mHasTrans, tex.mHasAlpha};
    rasterref::RefRasterizeStrip(clip, tint, v.data(), 4, &rt, ref.data(), pitch, format, false,
                                 false);
}

} // namespace

// The nearest-texel blend (particles: scaled, turned, tinted) takes a span
// kernel a vector at a time. Against the reference and against its own
// pixel loop, with the widest kernels and the baseline ones, over widths that
// leave every remainder, tints that take the lanes and one the pixel loop
// keeps (a channel past 255), texels below, at and above the skip and opaque
// thresholds, white texels and pixels (the largest sums of the mix), and
// ARGB pixels that are opaque or not. A texture without alpha, tinted, takes
// the same kernel with its texels read as opaque, whatever their top bytes.
TEST(RasterNearestSpan, EveryWidthMatchesTheReferenceAndThePixelLoop)
{
    EnsureTable();
    const QuadCase cases[] = {
        {"magnified",
         9,
         7,
         {{0.5f, 0.5f, 0, 0}, {37.5f, 0.5f, 1, 0}, {0.5f, 29.5f, 0, 1}, {37.5f, 29.5f, 1, 1}}},
        {"minified",
         90,
         70,
         {{0.5f, 0.5f, 0, 0}, {37.5f, 0.5f, 1, 0}, {0.5f, 29.5f, 0, 1}, {37.5f, 29.5f, 1, 1}}},
        {"one pixel wide",
         5,
         5,
         {{4.6f, 0.5f, 0, 0}, {5.4f, 0.5f, 1, 0}, {4.6f, 29.5f, 0, 1}, {5.4f, 29.5f, 1, 1}}},
        kTurned,
        kPastEveryEdge,
        kNarrow,
        kWrapping,
    };
    // The last one a single column (its right edge is inclusive at x + width - 1).
    const Rect clips[] = {Rect(0, 0, kWidth, kHeight), Rect(3, 2, 27, 25), Rect(5, 0, 2, kHeight)};
    const Color tints[] = {Color::White, Color(255, 255, 255, 180), Color(250, 128, 7, 200),
                           Color(255, 255, 255, 3), Color(40, 90, 200, 255)};
    Color beyond(255, 255, 255, 255);
    beyond.mRed = 300; // held to 255 on the way in
    const int pitch = kWidth * 4 + 12;
    std::mt19937 rng(79);
    auto alpha = [&rng]() -> uint32_t
    {
        static const uint32_t kPicks[] = {0, 8, 9, 255, 255, 239, 240, 128};
        return rng() % 3 ? kPicks[rng() % 8] : rng() & 255;
    };
    // White one time in four: the largest sums of the mix.
    auto rgb = [&rng]() -> uint32_t { return rng() % 4 ? rng() & 0xFFFFFF : 0xFFFFFF; };
    int compared = 0;
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (const QuadCase& c : cases)
            for (const Rect& clip : clips)
                for (int t = 0; t <= int(std::size(tints)); ++t)
                    for (int format : {0x8888, 0x888})
                        for (bool blended : {true, false})
                        {
                            const Color tint = t < int(std::size(tints)) ? tints[t] : beyond;
                            TestTexture tex(c.tw, c.th);
                            for (uint32_t& texel : tex.Pixels())
                                texel = alpha() << 24 | rgb();
                            tex.FixFlags(blended, blended);
                            const std::vector<TriangleVertex> v = c.Strip();
                            // Opaque but for one pixel in seven.
                            std::vector<uint8_t> ours(size_t(pitch) * kHeight);
                            for (size_t i = 0; i < ours.size(); i += 4)
                            {
                                const uint32_t p =
                                    (rng() % 7 ? 0xFF000000u : alpha() << 24) | rgb();
                                std::memcpy(&ours[i], &p, 4);
                            }
                            std::vector<uint8_t> ref = ours, loop = ours, before = ours;
                            DrawNearestThreeWays(clip, tint, v, tex, pitch, format, ours, loop,
                                                 ref);
                            // A single column may read only outside the texture.
                            if (clip.mWidth > 2)
                            {
                                EXPECT_NE(ours, before) << c.what;
                            }
                            std::ostringstream context;
                            context << c.what << ", baseline " << baseline << ", blended "
                                    << blended << ", format 0x" << std::hex << format << ", tint 0x"
                                    << tint.ToInt();
                            ExpectSamePixels32(ours, ref, pitch, context.str() + ", reference");
                            ExpectSamePixels32(ours, loop, pitch, context.str() + ", pixel loop");
                            ++compared;
                    }
    }
    EXPECT_EQ(compared, 2 * 7 * 3 * 6 * 2 * 2);
}

// A round sprite's quad, magnified and turned as the battle's halos are:
// long runs of clear texels at both ends of its spans, some spans clear all
// through or left with fewer pixels than a vector. Against the reference and
// the pixel loop, with the widest kernels and the baseline ones.
TEST(RasterNearestSpan, RoundSpritesTurnedMatchThePixelLoop)
{
    EnsureTable();
    const int size = 12;
    TestTexture tex(size, size);
    std::mt19937 rng(83);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
            const float d = std::sqrt(dx * dx + dy * dy) / (size / 2.0f);
            const uint32_t a = d >= 1 ? rng() % 9 : uint32_t(std::min(255.0f, (1 - d) * 600));
            tex.Pixels()[size_t(y * size + x)] = a << 24 | (rng() & 0xFFFFFF);
        }
    tex.FixFlags(true, true);
    const int pitch = kWidth * 4;
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (float angle : {0.1f, 0.7f, 2.0f, -1.2f})
            for (float half : {9.0f, 19.0f, 26.0f})
                for (const Color& tint : {Color(255, 240, 200, 90), Color::White})
                    for (int format : {0x8888, 0x888})
                    {
                        std::vector<TriangleVertex> v;
                        for (int k = 0; k < 4; ++k)
                        {
                            const float ox = k & 1 ? half : -half, oy = k & 2 ? half : -half;
                            v.push_back(Vertex(20 + ox * std::cos(angle) - oy * std::sin(angle),
                                               16 + ox * std::sin(angle) + oy * std::cos(angle),
                                               float(k & 1), float(k >> 1), 0));
                        }
                        std::vector<uint8_t> ours(size_t(pitch) * kHeight);
                        for (size_t i = 0; i < ours.size(); i += 4)
                        {
                            const uint32_t p = (rng() % 7 ? 0xFF000000u : rng() << 24) | rng();
                            std::memcpy(&ours[i], &p, 4);
                        }
                        std::vector<uint8_t> ref = ours, loop = ours;
                        DrawNearestThreeWays(Rect(0, 0, kWidth, kHeight), tint, v, tex, pitch,
                                             format, ours, loop, ref);
                        std::ostringstream context;
                        context << "baseline " << baseline << ", angle " << angle << ", half "
                                << half << ", format 0x" << std::hex << format;
                        ExpectSamePixels32(ours, ref, pitch, context.str() + ", reference");
                        ExpectSamePixels32(ours, loop, pitch, context.str() + ", pixel loop");
                    }
    }
}

// Small additive halos (the battle's runes' particles): turned, scaled to
// spans of a pixel or two up to a few vectors, at sub-pixel places, some
// cut by the clip, so that the short spans' one masked block meets every
// length below a wide register. Their own pixels (scaled by their alpha or
// not) and native values in their place, tinted and white, into both
// 32-bit formats, with the widest kernels and the baseline ones, against
// the pixel loop.
TEST(RasterNearestSpan, SmallAdditiveHalosMatchThePixelLoop)
{
    EnsureTable();
    const int size = 16;
    TestTexture tex(size, size);
    std::vector<uint32_t> values(size_t(size) * size);
    std::mt19937 rng(89);
    for (int i = 0; i < size * size; ++i)
    {
        tex.Pixels()[size_t(i)] = (rng() % 4 ? rng() & 255 : 255) << 24 | (rng() & 0xFFFFFF);
        values[size_t(i)] = rng() & 0xFFFFFF;
    }
    tex.FixFlags(false, true);
    const Rect clips[] = {Rect(0, 0, kWidth, kHeight), Rect(13, 9, 9, 11)};
    const Color tints[] = {Color::White, Color(255, 180, 60, 70), Color(20, 255, 250, 255)};
    const int pitch = kWidth * 4;
    int compared = 0, changed = 0;
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (float angle : {0.0f, 0.3f, 1.9f})
            for (float half : {0.8f, 1.6f, 2.7f, 3.6f, 4.3f, 9.0f})
                for (float dx : {0.0f, 0.37f, 0.5f, 0.81f})
                    for (const Rect& clip : clips)
                        for (const Color& tint : tints)
                            for (bool native : {false, true})
                                for (int format : {0x8888, 0x888})
                                {
                                    std::vector<TriangleVertex> v;
                                    for (int k = 0; k < 4; ++k)
                                    {
                                        const float ox = k & 1 ? half : -half;
                                        const float oy = k & 2 ? half : -half;
                                        v.push_back(Vertex(17 + dx + ox * std::cos(angle) -
                                                               oy * std::sin(angle),
                                                           14.3f + dx + ox * std::sin(angle) +
                                                               oy * std::cos(angle),
                                                           float(k & 1), float(k >> 1), 0));
                                    }
                                    std::vector<uint8_t> ours(size_t(pitch) * kHeight);
                                    for (uint8_t& b : ours)
                                        b = uint8_t(rng());
                                    std::vector<uint8_t> loop = ours, before = ours;
                                    const AdditiveSource add{native ? values.data() : nullptr};
                                    RasterizeTriangleStrip(clip, tint, v.data(), 4, &tex,
                                                           ours.data(), pitch, format, false, false,
                                                           &add);
                                    Raster::UseNearestPixelLoop(true);
                                    RasterizeTriangleStrip(clip, tint, v.data(), 4, &tex,
                                                           loop.data(), pitch, format, false, false,
                                                           &add);
                                    Raster::UseNearestPixelLoop(false);
                                    std::ostringstream context;
                                    context << "baseline " << baseline << ", angle " << angle
                                            << ", half " << half << ", offset " << dx << ", clip "
                                            << clip.mX << ", native " << native << ", format 0x"
                                            << std::hex << format << ", tint 0x" << tint.ToInt();
                                    ExpectSamePixels32(ours, loop, pitch, context.str());
                                    ++compared;
                                    changed += ours != before;
                                }
    }
    EXPECT_EQ(compared, 2 * 3 * 6 * 4 * 2 * 3 * 2 * 2);
    // Nearly every draw adds to some pixel.
    EXPECT_GT(changed, compared * 9 / 10);
}

// Without a gather, the texels of a texture of at most 2^15 texels and
// rows narrower than 2^15 are found four at a time, others one by one.
// Textures on both sides of those limits, read at coordinates inside,
// past the edges and wrapping, blended and added, against the pixel loop
// and (blended) the reference, with the widest kernels and the baseline
// ones.
TEST(RasterNearestSpan, TexturesAroundTheFourTexelFetchMatchThePixelLoop)
{
    EnsureTable();
    struct Size
    {
        int tw, th;
    };
    const Size sizes[] = {{256, 128}, {256, 129}, {181, 181}, {32767, 1},
                          {32768, 1}, {1, 32768}, {2, 16385}};
    const float reaches[][2] = {{0, 1}, {-0.3f, 1.4f}, {-40, 40}, {-9000, 9000}};
    const Color tints[] = {Color::White, Color(250, 128, 7, 200)};
    const int pitch = kWidth * 4;
    std::mt19937 rng(89);
    int compared = 0;
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (const Size& size : sizes)
            for (const auto& reach : reaches)
                for (bool additive : {false, true})
                    for (const Color& tint : tints)
                    {
                        TestTexture tex(size.tw, size.th);
                        // Clear, faint and full texels, coloured or black.
                        for (uint32_t& texel : tex.Pixels())
                        {
                            const uint32_t a = rng() % 3 == 0 ? 0 : rng() % 2 ? 255 : rng() & 255;
                            texel = a << 24 | (rng() % 4 ? rng() & 0xFFFFFF : 0);
                        }
                        tex.FixFlags(true, true);
                        const float lo = reach[0], hi = reach[1];
                        // Turned, so that u and v both move along a span.
                        const std::vector<TriangleVertex> v = {
                            Vertex(8, -3, lo, lo, 0), Vertex(38, 9, hi, lo, 0),
                            Vertex(-2, 21, lo, hi, 0), Vertex(28, 33, hi, hi, 0)};
                        std::vector<uint8_t> ours(size_t(pitch) * kHeight);
                        for (size_t i = 0; i < ours.size(); i += 4)
                        {
                            const uint32_t p = (rng() % 7 ? 0xFF000000u : rng() << 24) | rng();
                            std::memcpy(&ours[i], &p, 4);
                        }
                        std::vector<uint8_t> loop = ours, ref = ours, before = ours;
                        const Rect clip(0, 0, kWidth, kHeight);
                        const AdditiveSource add{nullptr};
                        const AdditiveSource* how = additive ? &add : nullptr;
                        RasterizeTriangleStrip(clip, tint, v.data(), 4, &tex, ours.data(), pitch,
                                               0x8888, false, false, how);
                        Raster::UseNearestPixelLoop(true);
                        RasterizeTriangleStrip(clip, tint, v.data(), 4, &tex, loop.data(), pitch,
                                               0x8888, false, false, how);
                        Raster::UseNearestPixelLoop(false);
                        std::ostringstream context;
                        context << size.tw << "x" << size.th << ", reach " << lo << ".." << hi
                                << ", additive " << additive << ", baseline " << baseline
                                << ", tint 0x" << std::hex << tint.ToInt();
                        // Far past the edges hardly a pixel reads inside.
                        if (hi < 2)
                        {
                            EXPECT_NE(ours, before) << context.str();
                        }
                        ExpectSamePixels32(ours, loop, pitch, context.str() + ", pixel loop");
                        if (!additive)
                        {
                            const rasterref::RefTexture rt{tex.Pixels().data(), size.tw, size.th,
                                                           tex.mHasTrans, tex.mHasAlpha};
                            rasterref::RefRasterizeStrip(clip, tint, v.data(), 4, &rt, ref.data(),
                                                         pitch, 0x8888, false, false);
                            ExpectSamePixels32(ours, ref, pitch, context.str() + ", reference");
                        }
                        ++compared;
                    }
    }
    EXPECT_EQ(compared, 2 * 7 * 4 * 2 * 2);
}

namespace
{

// Strips and ways of drawing them for the tables comparing two paths.
struct Shape
{
    const char* what;
    std::vector<std::vector<float>> xy;
};
const Shape kPathShapes[] = {
    {"square at angle 0", {{4, 4}, {20, 4}, {4, 20}, {20, 20}}},
    {"sub-pixel at angle 0", {{4.3f, 5.7f}, {19.6f, 5.7f}, {4.3f, 17.2f}, {19.6f, 17.2f}}},
    {"half-pixel corners", {{9.5f, 3.5f}, {36.5f, 3.5f}, {9.5f, 28.5f}, {36.5f, 28.5f}}},
    {"turned", {{11.2f, 3.1f}, {28.6f, 6.8f}, {7.5f, 20.5f}, {24.9f, 24.2f}}},
    {"parallelogram", {{6, 4}, {26, 7}, {10, 24}, {30, 27}}},
    {"second triangle differs", {{6, 4}, {26, 7}, {10, 24}, {33.4f, 19.1f}}},
    {"slanted sliver", {{5, 5}, {35, 15}, {5, 5.6f}, {35, 15.6f}}},
    {"upright sliver", {{9.8f, 2}, {10.3f, 2}, {9.8f, 30}, {10.3f, 30}}},
    {"the clip's corners", {{0, 0}, {39, 0}, {0, 31}, {39, 31}}},
    {"inner clip's corners", {{3, 2}, {32, 2}, {3, 26}, {32, 26}}},
    {"past the left", {{-3.5f, 5}, {12, 5}, {-3.5f, 15}, {12, 15}}},
    {"past the right", {{30, 5}, {39.01f, 5}, {30, 15}, {39.01f, 15}}},
    {"past the top", {{8, -0.2f}, {20, -0.2f}, {8, 10}, {20, 10}}},
    {"past the bottom", {{8, 20}, {20, 20}, {8, 31.5f}, {20, 31.5f}}},
    {"huge", {{-3e9f, 5}, {3e9f, 6}, {12, 3e9f}, {30, 29}}},
    {"triangle", {{2, 3}, {37, 9}, {15, 29}}},
    {"six vertices", {{2, 2}, {12, 3}, {3, 14}, {14, 16}, {2, 28}, {16, 29}}},
    {"eight vertices", {{2, 2}, {9, 1}, {3, 9}, {11, 8}, {2, 17}, {13, 18}, {4, 27}, {12, 30}}},
    {"nine vertices",
     {{2, 2}, {9, 1}, {3, 9}, {11, 8}, {2, 17}, {13, 18}, {4, 27}, {12, 30}, {30, 30}}},
};
struct Mode
{
    const char* what;
    bool textured, opaque, bilinear, vertexColor, additive, nativeValues;
};
const Mode kPathModes[] = {
    {"opaque texels", true, true, false, false, false, false},
    {"blended", true, false, false, false, false, false},
    {"bilinear", true, false, true, false, false, false},
    {"vertex-coloured texels", true, false, false, true, false, false},
    {"vertex colours only", false, false, false, true, false, false},
    {"additive", true, false, false, false, true, false},
    {"additive bilinear", true, false, true, false, true, false},
    {"additive native values", true, false, false, false, true, true},
};

// A texture of clear, faint and full texels (or opaque ones), and values in
// their place for the additive mode that gives them.
struct PathSource
{
    PathSource(const Mode& mode, std::mt19937& rng) : tex(13, 11), values(tex.Pixels().size())
    {
        for (uint32_t& texel : tex.Pixels())
        {
            const uint32_t a = mode.opaque      ? 255
                               : rng() % 3 == 0 ? 0
                               : rng() % 2      ? 255
                                                : rng() & 255;
            texel = a << 24 | (rng() & 0xFFFFFF);
        }
        for (uint32_t& value : values)
            value = rng() & 0x7FFF;
        add.values = mode.nativeValues ? values.data() : nullptr;
    }

    void Draw(const Mode& mode, const Rect& clip, const Color& tint,
              const std::vector<TriangleVertex>& v, std::vector<uint8_t>& pixels, int format)
    {
        RasterizeTriangleStrip(clip, tint, v.data(), int(v.size()), mode.textured ? &tex : nullptr,
                               pixels.data(), kWidth * 4, format, mode.bilinear, mode.vertexColor,
                               mode.additive ? &add : nullptr);
    }

    TestTexture tex;
    std::vector<uint32_t> values;
    AdditiveSource add{nullptr};
};

std::vector<TriangleVertex> PathStrip(const Shape& shape, std::mt19937& rng)
{
    std::vector<TriangleVertex> v;
    for (size_t i = 0; i < shape.xy.size(); ++i)
        v.push_back(Vertex(shape.xy[i][0], shape.xy[i][1], float(i & 1) * 1.2f - 0.1f,
                           float(i >> 1) * 0.45f - 0.05f, rng()));
    return v;
}

std::vector<uint8_t> Noise(std::mt19937& rng)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * 4 * kHeight);
    for (uint8_t& b : pixels)
        b = uint8_t(rng());
    return pixels;
}

using Raster::Format;
using Raster::PixelContext;

// A span kernel and the pixel loop it stands for.
struct SpanKernel
{
    const char* what;
    void (*span)(uint32_t*, int, uint32_t, uint32_t, int32_t, int32_t, const PixelContext&);
    void (*shade)(uint32_t*, const uint32_t (&)[6], const PixelContext&);
    bool tinted;
    bool additive;
};

template <Format F, unsigned FL>
void ShadeOne(uint32_t* p, const uint32_t (&s)[6], const PixelContext& c)
{
    Raster::ShadePixel<F, FL>(p, s, c);
}

template <Format F, unsigned FL> SpanKernel Kernel(const char* what)
{
    constexpr bool kAdditive = (FL & Raster::kFillAdditive) != 0;
    if constexpr (kAdditive)
        return {what, &Raster::NearestAddSpan<F, FL>, &ShadeOne<F, FL>, (FL & TRIFILL_COLOR) != 0,
                true};
    else
        return {what, &Raster::NearestSpan<F, FL>, &ShadeOne<F, FL>, (FL & TRIFILL_COLOR) != 0,
                false};
}

// The context a fill routine gives its spans for the texture and tint.
PixelContext SpanContext(const SpanTexture& t, const Color& tint, bool tinted)
{
    PixelContext c{};
    c.texture = t;
    Raster::SetTexelBox(c);
    if (tinted)
    {
        c.alpha = tint.mAlpha;
        c.red = tint.mRed;
        c.green = tint.mGreen;
        c.blue = tint.mBlue;
    }
    c.colorLanes = _mm_setr_epi16(short(c.blue), short(c.green), short(c.red), 0, 0, 0, 0, 0);
    c.add = tinted
                ? AddFactors{c.alpha * c.red / 255, c.alpha * c.green / 255, c.alpha * c.blue / 255}
                : AddFactors{256, 256, 256};
    return c;
}

} // namespace

// Small strips wholly inside the clip share their converted vertices; a
// non-finite vertex at the end sends the same triangles through the clipping
// path one by one (the triangle touching it is skipped). Both must give the
// same pixels, inside the clip, on its edges and past them.
TEST(RasterStripPaths, SharedVerticesMatchThePerTriangleClipping)
{
    EnsureTable();
    const Color tints[] = {Color::White, Color(250, 128, 7, 200)};
    const Rect clips[] = {Rect(0, 0, kWidth, kHeight), Rect(3, 2, 30, 25)};
    const int formats[] = {0x8888, 0x888, 0x565, 0x555};
    std::mt19937 rng(131);
    int drawn[std::size(kPathShapes)] = {};
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (int format : formats)
            for (const Mode& mode : kPathModes)
                for (size_t s = 0; s < std::size(kPathShapes); ++s)
                    for (const Color& tint : tints)
                        for (const Rect& clip : clips)
                        {
                            const Shape& shape = kPathShapes[s];
                            PathSource source(mode, rng);
                            const std::vector<TriangleVertex> v = PathStrip(shape, rng);
                            std::vector<TriangleVertex> cut = v;
                            cut.push_back(Vertex(std::nanf(""), 4, 0, 0, 0));
                            std::vector<uint8_t> shared = Noise(rng);
                            std::vector<uint8_t> single = shared, before = shared;
                            source.Draw(mode, clip, tint, v, shared, format);
                            source.Draw(mode, clip, tint, cut, single, format);
                            std::ostringstream context;
                            context << shape.what << ", " << mode.what << ", format " << std::hex
                                    << format << ", tint 0x" << tint.ToInt() << std::dec
                                    << ", clip " << clip.mX << "," << clip.mY << ", baseline "
                                    << baseline;
                            ExpectSamePixels32(shared, single, kWidth * 4, context.str());
                            drawn[s] += shared != before;
                        }
    }
    // No shape compares only untouched pixels.
    for (size_t s = 0; s < std::size(kPathShapes); ++s)
        EXPECT_GT(drawn[s], 0) << kPathShapes[s].what;
}

// Rows whose spans all lie within the clip's columns are drawn without
// cutting; a clip wider than 32767 columns has every row cut. Strips inside
// the target draw alike either way.
TEST(RasterStripPaths, UncutRowsMatchTheCutOnes)
{
    EnsureTable();
    const int formats[] = {0x8888, 0x888, 0x565, 0x555};
    const Color tint(250, 128, 7, 200);
    std::mt19937 rng(137);
    int compared = 0;
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (int format : formats)
            for (const Mode& mode : kPathModes)
                for (const Shape& shape : kPathShapes)
                {
                    bool inside = true;
                    for (const auto& p : shape.xy)
                        inside = inside && p[0] >= 0 && p[0] <= kWidth - 1 && p[1] >= 0 &&
                                 p[1] <= kHeight - 1;
                    if (!inside)
                        continue;
                    PathSource source(mode, rng);
                    const std::vector<TriangleVertex> v = PathStrip(shape, rng);
                    std::vector<uint8_t> uncut = Noise(rng);
                    std::vector<uint8_t> cut = uncut;
                    source.Draw(mode, Rect(0, 0, kWidth, kHeight), tint, v, uncut, format);
                    source.Draw(mode, Rect(0, 0, 0x8000, kHeight), tint, v, cut, format);
                    std::ostringstream context;
                    context << shape.what << ", " << mode.what << ", format " << std::hex << format
                            << std::dec << ", baseline " << baseline;
                    ExpectSamePixels32(uncut, cut, kWidth * 4, context.str());
                    ++compared;
                }
    }
    EXPECT_EQ(compared, 2 * 4 * 8 * 14);
}

// An additive draw given a window leaves every pixel outside it and draws
// every pixel inside it as it would without: the window cuts spans and
// rows, never the triangles. Random windows (rows starting above, inside
// and below the clip; columns past either edge, empty, whole) over the
// strips of the tables above, every additive mode and format, with the
// widest kernels, the baseline ones and the pixel loop.
TEST(RasterStripPaths, AdditiveWindowsLeaveThePixelsInsideAsTheyWere)
{
    EnsureTable();
    const int formats[] = {0x8888, 0x888, 0x565, 0x555};
    const Color tints[] = {Color::White, Color(250, 128, 7, 200)};
    const Rect clips[] = {Rect(0, 0, kWidth, kHeight), Rect(3, 2, 30, 25)};
    std::mt19937 rng(139);
    int changed = 0, kept = 0;
    for (int vectors = 0; vectors < 3; ++vectors)
    {
        const RasterVectorWidth width(vectors == 1);
        Raster::UseNearestPixelLoop(vectors == 2);
        for (int format : formats)
            for (const Mode& mode : kPathModes)
                for (const Shape& shape : kPathShapes)
                    for (const Color& tint : tints)
                        for (const Rect& clip : clips)
                        {
                            if (!mode.additive)
                                continue;
                            PathSource source(mode, rng);
                            const std::vector<TriangleVertex> v = PathStrip(shape, rng);
                            const std::vector<uint8_t> before = Noise(rng);
                            std::vector<uint8_t> whole = before, cut = before;
                            source.Draw(mode, clip, tint, v, whole, format);
                            const int top = int(rng() % (kHeight + 8)) - 4;
                            const int bottom = top + int(rng() % (kHeight + 4));
                            std::vector<int32_t> columns;
                            for (int y = top; y < bottom; ++y)
                            {
                                const int kind = int(rng() % 4);
                                int c0 = int(rng() % (kWidth + 6)) - 3;
                                int c1 = c0 + int(rng() % kWidth);
                                if (kind == 0)
                                    c0 = c1 = clip.mX + int(rng() % clip.mWidth);
                                else if (kind == 1)
                                {
                                    c0 = clip.mX;
                                    c1 = clip.mX + clip.mWidth;
                                }
                                columns.push_back(std::clamp(c0, clip.mX, clip.mX + clip.mWidth));
                                columns.push_back(std::clamp(c1, clip.mX, clip.mX + clip.mWidth));
                            }
                            const AddWindow window{top, bottom, columns.data()};
                            AdditiveSource add = source.add;
                            add.window = &window;
                            RasterizeTriangleStrip(clip, tint, v.data(), int(v.size()), &source.tex,
                                                   cut.data(), kWidth * 4, format, mode.bilinear,
                                                   false, &add);
                            const int bytes = format == 0x565 || format == 0x555 ? 2 : 4;
                            std::vector<uint8_t> want = before;
                            for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
                            {
                                const int32_t* w = &columns[size_t(y - top) * 2];
                                for (int x = w[0]; x < w[1]; ++x)
                                    std::memcpy(&want[size_t(y) * kWidth * 4 + size_t(x) * bytes],
                                                &whole[size_t(y) * kWidth * 4 + size_t(x) * bytes],
                                                size_t(bytes));
                            }
                            std::ostringstream context;
                            context << shape.what << ", " << mode.what << ", format " << std::hex
                                    << format << ", tint 0x" << tint.ToInt() << std::dec
                                    << ", clip " << clip.mX << ", vectors " << vectors
                                    << ", window rows " << top << ".." << bottom;
                            ExpectSamePixels32(cut, want, kWidth * 4, context.str());
                            changed += cut != before;
                            kept += cut != whole;
                        }
    }
    Raster::UseNearestPixelLoop(false);
    // Windows both let pixels through and hold some back.
    EXPECT_GT(changed, 100);
    EXPECT_GT(kept, 100);
}

// Spans that stay on one texel row (as along an upright sprite's, v not
// stepping or drifting by a rounding's step) read their texels straight
// from it, a block at a time where u steps by at most a texel. Every
// nearest kernel against its pixel loop, span by span: steps below, at and
// above a texel and backwards; first pixels on and beside whole texels, on
// the first and the last row and past it, from the row's start, near its
// end and wrapping; every length from 1 to 40 (the widest registers'
// kernels leave the shortest to the narrow ones); textures on both sides
// of the four-texel fetch's limit; tints with 0, 1, 128, 240, 241 and 255;
// with the widest kernels and the baseline ones; the same spans with v
// drifting within the row or out of it, or turned a little; the additive
// kernels with and without the lane offsets of a triangle's steps in their
// context. The texels fill their buffer exactly, so a read past the
// texture's end shows under the address sanitizer.
TEST(RasterNearestSpan, SpansAlongOneTexelRowMatchThePixelLoop)
{
    constexpr unsigned kBlend = TRIFILL_TEXTURED | TRIFILL_BLEND;
    constexpr unsigned kAdd = TRIFILL_TEXTURED | Raster::kFillAdditive;
    const SpanKernel kernels[] = {
        Kernel<Format::Argb8888, kBlend>("blend into ARGB"),
        Kernel<Format::Argb8888, kBlend | TRIFILL_COLOR>("tinted blend into ARGB"),
        Kernel<Format::Rgb888, kBlend>("blend into RGB"),
        Kernel<Format::Rgb888, kBlend | TRIFILL_COLOR>("tinted blend into RGB"),
        // A texture without alpha, tinted: its texels' top bytes are ignored.
        Kernel<Format::Argb8888, TRIFILL_TEXTURED | TRIFILL_COLOR>("tinted opaque into ARGB"),
        Kernel<Format::Rgb888, TRIFILL_TEXTURED | TRIFILL_COLOR>("tinted opaque into RGB"),
        Kernel<Format::Argb8888, kAdd>("add"),
        Kernel<Format::Argb8888, kAdd | TRIFILL_COLOR>("tinted add"),
        Kernel<Format::Argb8888, kAdd | Raster::kFillAddAlpha>("add by alpha"),
        Kernel<Format::Argb8888, kAdd | Raster::kFillAddAlpha | TRIFILL_COLOR>(
            "tinted add by alpha"),
    };
    struct Size
    {
        int tw, th;
    };
    // The last two with more than 2^15 texels in rows narrower than 2^15,
    // their last rows just below it.
    const Size sizes[] = {{1, 3},     {5, 3},     {24, 4},    {128, 2},
                          {32768, 1}, {32769, 1}, {2, 16385}, {1, 32768}};
    const uint32_t steps[] = {0,       1,       0x4000,  0x7FFF,  0x8000,      0xC000,     0xFFFF,
                              0x10000, 0x10001, 0x18000, 0x20000, 0xFFFF8000u, 0xFFFF0000u};
    // Alphas 240 and 241: the last that stores no texel opaque, and the
    // first that stores a full one so.
    const Color tints[] = {Color(255, 255, 255, 255), Color(0, 128, 1, 255),
                           Color(255, 1, 0, 128),     Color(128, 255, 255, 1),
                           Color(1, 0, 128, 0),       Color(255, 255, 255, 240),
                           Color(200, 7, 255, 241)};
    // Level; drifting up a step a pixel, staying in the row; drifting down
    // into the next row (or past the last) eight pixels before the end of
    // the longest spans; turned a little, crossing rows every few pixels.
    const uint32_t kDrifts[] = {0, 0xFFFFFFFFu, 0x400, 0xFFFFD800u};
    std::mt19937 rng(97);
    // Mostly opaque pixels, some not (which an ARGB mix leaves to the pixel
    // loop); each span starts at a different place in them.
    std::vector<uint32_t> pixels(64);
    for (uint32_t& p : pixels)
        p = (rng() % 5 ? 0xFF000000u : rng() << 24) | (rng() & 0xFFFFFF);
    std::vector<uint32_t> ours(40), loop(40);
    int spans = 0;
    for (bool baseline : {false, true})
    {
        const RasterVectorWidth width(baseline);
        for (const Size& size : sizes)
        {
            // Clear, faint, threshold and full texels, black or coloured.
            std::vector<uint32_t> texels(size_t(size.tw) * size_t(size.th));
            for (uint32_t& t : texels)
            {
                static const uint32_t kAlphas[] = {0, 8, 9, 128, 239, 240, 255, 255};
                const uint32_t a = rng() % 4 ? kAlphas[rng() % 8] : rng() & 255;
                t = a << 24 | (rng() % 4 ? rng() & 0xFFFFFF : 0);
            }
            const SpanTexture texture{texels.data(), size.tw, uint32_t(texels.size())};
            const uint32_t near = uint32_t(std::max(0, size.tw - 6));
            for (uint32_t row : {0u, uint32_t(size.th - 1), uint32_t(size.th)})
                for (uint32_t column : {0u, near, 0xFFFFu})
                    for (uint32_t f : {0u, 1u, 0xFFFFu})
                        for (uint32_t du : steps)
                            for (uint32_t dv : kDrifts)
                                for (const SpanKernel& k : kernels)
                                    for (int n = 1; n <= int(ours.size()); ++n)
                                    {
                                        const uint32_t u = column << 16 | f;
                                        const uint32_t v = row << 16 | (f ^ 0x8000u);
                                        const Color& tint = tints[rng() % std::size(tints)];
                                        PixelContext c = SpanContext(texture, tint, k.tinted);
                                        // Every other span with the lane
                                        // offsets a triangle works out.
                                        const bool offsets = spans % 2 != 0;
                                        if (offsets)
                                            for (uint32_t j = 0; j < 8; ++j)
                                            {
                                                c.stepsU[j] = j * du;
                                                c.stepsV[j] = j * dv;
                                            }
                                        const size_t from = size_t(spans) % 24;
                                        std::copy(pixels.begin() + from,
                                                  pixels.begin() + from + ours.size(),
                                                  ours.begin());
                                        loop = ours;
                                        k.span(ours.data(), n, u, v, int32_t(du), int32_t(dv), c);
                                        uint32_t s[6] = {u, v};
                                        for (int i = 0; i < n; ++i, s[0] += du, s[1] += dv)
                                            k.shade(&loop[size_t(i)], s, c);
                                        ++spans;
                                        if (ours == loop)
                                            continue;
                                        ADD_FAILURE()
                                            << k.what << ", baseline " << baseline << ", "
                                            << size.tw << "x" << size.th << ", u 0x" << std::hex
                                            << u << ", v 0x" << v << ", du 0x" << du << ", dv 0x"
                                            << dv << std::dec << ", " << n << " pixels, tint 0x"
                                            << std::hex << tint.ToInt() << ", offsets " << offsets;
                                        return;
                                    }
        }
    }
    EXPECT_EQ(spans, 2 * 8 * 3 * 3 * 3 * 13 * 4 * 10 * 40);
}

// A blended draw tinted with a colour alpha of 0 leaves every pixel as it
// was, whatever else the colour holds: in every format, nearest and
// bilinear, with and without vertex colours, textures opaque, keyed or
// with alpha, spans long enough for the vector kernels and short ones,
// with the widest kernels, the baseline ones and the pixel loop. A colour
// alpha of 1 still mixes as the reference does.
TEST(RasterBlend, ColourAlphaZeroLeavesEveryPixel)
{
    EnsureTable();
    const QuadCase quads[] = {
        {"magnified",
         9,
         7,
         {{0.5f, 0.5f, 0, 0}, {37.5f, 0.5f, 1, 0}, {0.5f, 29.5f, 0, 1}, {37.5f, 29.5f, 1, 1}}},
        kTurned,
        kNarrow,
    };
    enum Texels
    {
        kOpaque,
        kKeyed,
        kAlpha,
    };
    const Color tints[] = {Color(255, 255, 255, 0), Color(200, 100, 50, 0),
                           Color(255, 255, 255, 1)};
    const Rect clip(0, 0, kWidth, kHeight);
    std::mt19937 rng(101);
    int draws = 0, changed = 0;

    auto check = [&](int format, const QuadCase& q, int texels, bool bilinear, bool vertexColor,
                     const Color& tint, const std::string& context)
    {
        TestTexture tex(q.tw, q.th);
        for (uint32_t& t : tex.Pixels())
        {
            const uint32_t a = texels == kOpaque  ? 255
                               : texels == kKeyed ? (rng() % 3 ? 255 : 0)
                                                  : rng() & 255;
            t = a << 24 | (rng() & 0xFFFFFF);
        }
        std::vector<TriangleVertex> v = q.Strip();
        for (TriangleVertex& p : v)
            p.color = vertexColor ? 0xFF000000u | (rng() & 0xFFFFFF) : 0;
        const int pitch = kWidth * (format == 0x565 || format == 0x555 ? 2 : 4);
        // Opaque but for one pixel in five.
        std::vector<uint8_t> ours(size_t(pitch) * kHeight);
        for (size_t i = 0; i < ours.size(); i += 4)
        {
            const uint32_t p = (rng() % 5 ? 0xFF000000u : rng() << 24) | rng();
            std::memcpy(&ours[i], &p, 4);
        }
        const std::vector<uint8_t> before = ours;
        std::vector<uint8_t> ref = ours;
        RasterizeTriangleStrip(clip, tint, v.data(), 4, &tex, ours.data(), pitch, format, bilinear,
                               vertexColor);
        ++draws;
        if (tint.mAlpha == 0)
        {
            ASSERT_EQ(ours, before) << context;
            return;
        }
        const rasterref::RefTexture rt{tex.Pixels().data(), tex.GetWidth(), tex.GetHeight(),
                                       tex.mHasTrans, tex.mHasAlpha};
        rasterref::RefRasterizeStrip(clip, tint, v.data(), 4, &rt, ref.data(), pitch, format,
                                     bilinear, vertexColor);
        ASSERT_EQ(ours, ref) << context;
        changed += ours != before;
    };

    for (bool baseline : {false, true})
        for (bool pixelLoop : {false, true})
        {
            const RasterVectorWidth width(baseline);
            Raster::UseNearestPixelLoop(pixelLoop);
            for (int format : {0x8888, 0x888, 0x565, 0x555})
                for (const QuadCase& q : quads)
                    for (int texels : {kOpaque, kKeyed, kAlpha})
                        for (int features = 0; features < 4; ++features)
                            for (const Color& tint : tints)
                            {
                                const bool bilinear = features & 1, vertexColor = features & 2;
                                std::ostringstream context;
                                context << q.what << ", baseline " << baseline << ", pixel loop "
                                        << pixelLoop << ", format 0x" << std::hex << format
                                        << std::dec << ", texels " << texels << ", bilinear "
                                        << bilinear << ", vertex colour " << vertexColor
                                        << ", tint 0x" << std::hex << tint.ToInt();
                                check(format, q, texels, bilinear, vertexColor, tint,
                                      context.str());
                                if (HasFatalFailure())
                                {
                                    Raster::UseNearestPixelLoop(false);
                                    return;
                                }
                            }
        }
    Raster::UseNearestPixelLoop(false);
    EXPECT_EQ(draws, 2 * 2 * 4 * 3 * 3 * 4 * 3);
    // A colour alpha of 1 takes a step off most pixels it mixes.
    EXPECT_GT(changed, draws / 3 / 2);
}
