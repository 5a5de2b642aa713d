// Scan conversion: which pixels a triangle covers, which texel each pixel
// fetches, and that triangles sharing an edge neither overlap nor leave gaps.

#include "raster_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace FrameworkX;
using namespace rastertest;

namespace
{

using Coverage = std::map<std::pair<int, int>, uint32_t>; // (column, row) -> texel index

// Positions in pixels, texture coordinates in texels of an 8x8 texture
// whose texel i holds i (opaque), drawn into a cleared 16x16 ARGB buffer.
struct P
{
    float x, y, u = 0, v = 0;
};

Coverage DrawNumbered(const std::vector<P>& pts)
{
    EnsureTable();
    TestTexture tex(8, 8);
    for (int i = 0; i < 64; ++i)
        tex.Pixels()[size_t(i)] = 0xFF000000u | uint32_t(i);
    std::vector<TriangleVertex> v;
    for (const P& p : pts)
    {
        TriangleVertex t;
        t.x = p.x;
        t.y = p.y;
        t.u = p.u / 8;
        t.v = p.v / 8;
        v.push_back(t);
    }
    std::vector<uint32_t> dest(16 * 16, 0);
    RasterizeTriangleStrip(Rect(0, 0, 16, 16), Color::White, v.data(), int(v.size()), &tex,
                           dest.data(), 16 * 4, 0x8888, false, false);
    Coverage c;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (uint32_t px = dest[size_t(y * 16 + x)])
                c[{x, y}] = px & 0xFFFFFF;
    return c;
}

// Pixels of rows given as (row, first column, last column).
std::vector<std::pair<int, int>> Rows(std::initializer_list<std::array<int, 3>> rows)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& r : rows)
        for (int x = r[1]; x <= r[2]; ++x)
            out.push_back({x, r[0]});
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::pair<int, int>> Pixels(const Coverage& c)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& kv : c)
        out.push_back(kv.first);
    return out;
}

float Cross(const TriangleVertex& o, const TriangleVertex& a, float x, float y)
{
    return (a.x - o.x) * (y - o.y) - (a.y - o.y) * (x - o.x);
}

// The strip quad a, b, c, d runs a-b-d-c around its outline; true when the
// point lies at least 0.01 pixel inside every outer edge.
bool InsideQuad(const TriangleVertex* v, float x, float y)
{
    const int ring[4] = {0, 1, 3, 2};
    float sign = Cross(v[0], v[1], v[3].x, v[3].y) > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i)
    {
        const TriangleVertex& o = v[ring[i]];
        const TriangleVertex& a = v[ring[(i + 1) % 4]];
        float len = std::hypot(a.x - o.x, a.y - o.y);
        if (sign * Cross(o, a, x, y) < 0.01f * len)
            return false;
    }
    return true;
}

} // namespace

TEST(RasterScan, CoverageFollowsTheTopLeftRule)
{
    using Px = std::vector<std::pair<int, int>>;
    struct Case
    {
        const char* what;
        std::vector<P> triangle;
        Px expected;
    } cases[] = {
        {"horizontal line", {{1, 3}, {5, 3}, {9, 3}}, {}},
        {"sliver between rows", {{1, 2.1f}, {9, 2.5f}, {4, 2.9f}}, {}},
        {"collinear", {{1, 1}, {3, 3}, {5, 5}}, {}},
        {"collinear reordered", {{5, 5}, {1, 1}, {3, 3}}, {}},
        {"coincident top and middle", {{2, 2}, {2, 2}, {7, 9}}, {}},
        {"coincident middle and bottom", {{2, 2}, {7, 9}, {7, 9}}, {}},
        {"left and top edges drawn",
         {{1, 1}, {5, 1}, {1, 5}},
         Rows({{1, 1, 4}, {2, 1, 3}, {3, 1, 2}, {4, 1, 1}})},
        {"lower half of a square",
         {{1, 1}, {5, 5}, {1, 5}},
         Rows({{2, 1, 1}, {3, 1, 2}, {4, 1, 3}})},
        {"upper half of a square",
         {{1, 1}, {5, 1}, {5, 5}},
         Rows({{1, 1, 4}, {2, 2, 4}, {3, 3, 4}, {4, 4, 4}})},
        // Binary-exact vertices: the short edge meets row 2 exactly at x = 3.
        {"single pixel, upper part only", {{1, 1.875f}, {5, 2.125f}, {6, 2.5f}}, Rows({{2, 2, 2}})},
        // 1.9 and 2.1 are not exact in float: the edge passes x = 3 by a hair.
        {"inexact vertices", {{1, 1.9f}, {5, 2.1f}, {6, 2.5f}}, Rows({{2, 2, 3}})},
        {"top and middle on one row", {{1, 1.2f}, {6, 1.4f}, {3, 4}}, Rows({{2, 2, 5}, {3, 3, 4}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixels(DrawNumbered(c.triangle)), c.expected) << c.what;
}

TEST(RasterScan, WorkedTexturedTriangleInEveryVertexOrder)
{
    const P a{1.25f, 0.5f, 0, 0}, b{7.5f, 2.75f, 6, 0}, c{3, 6.25f, 0, 5};
    // (column, row) -> texel (u, v).
    const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> expected = {
        {{2, 1}, {0, 0}},                                                       // row 1
        {{2, 2}, {0, 1}}, {{3, 2}, {1, 0}}, {{4, 2}, {2, 0}}, {{5, 2}, {3, 0}}, // row 2
        {{3, 3}, {1, 1}}, {{4, 3}, {2, 1}}, {{5, 3}, {3, 1}}, {{6, 3}, {4, 0}},
        {{7, 3}, {5, 0}}, {{3, 4}, {0, 2}}, {{4, 4}, {1, 2}}, {{5, 4}, {2, 2}}, // row 4
        {{3, 5}, {0, 3}}, {{4, 5}, {1, 3}},                                     // row 5
        {{3, 6}, {0, 4}},                                                       // row 6
    };
    Coverage want;
    for (const auto& e : expected)
        want[e.first] = uint32_t(e.second.second * 8 + e.second.first);

    std::vector<P> order = {a, b, c};
    std::vector<int> idx = {0, 1, 2};
    do
    {
        Coverage got =
            DrawNumbered({order[size_t(idx[0])], order[size_t(idx[1])], order[size_t(idx[2])]});
        EXPECT_EQ(got, want) << idx[0] << idx[1] << idx[2];
    } while (std::next_permutation(idx.begin(), idx.end()));
}

TEST(RasterScan, QuadReachingPastTheClipLeavesTheLastColumnAndRow)
{
    EnsureTable();
    TestTexture tex(1, 1, 0xFF00FF00);
    std::vector<uint32_t> dest(128 * 128, 0);
    TriangleVertex q[4] = {
        {-20, -20, 0, 0, 0}, {120, -20, 1, 0, 0}, {-20, 120, 0, 1, 0}, {120, 120, 1, 1, 0}};
    RasterizeTriangleStrip(Rect(0, 0, 100, 100), Color::White, q, 4, &tex, dest.data(), 128 * 4,
                           0x8888, false, false);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            bool drawn = dest[size_t(y * 128 + x)] != 0;
            ASSERT_EQ(drawn, x <= 98 && y <= 98) << x << "," << y;
        }
}

TEST(RasterScan, NearestFetchReadsByFlatIndex)
{
    EnsureTable();
    // u one past the last column reads on in the next row; in the last row
    // the index leaves the texture and reads 0.
    TestTexture tex(4, 3);
    for (int i = 0; i < 12; ++i)
        tex.Pixels()[size_t(i)] = 0x00A00000u | uint32_t(i); // alpha 0 shows as 0xFF in 32 bits
    tex.FixFlags(false, false);
    struct Case
    {
        float u, v;
        int format;
        uint32_t expected;
    } cases[] = {
        {1.0f, 0.5f / 3, 0x8888, 0xFFA00004}, // texel 0 of row 1
        {1.0f, 2.5f / 3, 0x8888, 0xFF000000}, // past the last texel
        {1.0f, 2.5f / 3, 0x565, 0x0000},      {1.0f, 2.5f / 3, 0x555, 0x0000},
        {0.6f, 0.5f / 3, 0x565, 0xA000}, // texel 2: red 0xA0 -> 20
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> dest(4, 0x12345678);
        // A triangle covering exactly pixel (0, 0), constant u and v.
        TriangleVertex t[3] = {{0, 0, c.u, c.v, 0}, {1, 0, c.u, c.v, 0}, {0, 1, c.u, c.v, 0}};
        RasterizeTriangleStrip(Rect(0, 0, 2, 2), Color::White, t, 3, &tex, dest.data(), 8, c.format,
                               false, false);
        uint32_t got = c.format == 0x8888 ? dest[0] : reinterpret_cast<uint16_t*>(dest.data())[0];
        EXPECT_EQ(got, c.expected) << c.u << " " << c.v << " " << std::hex << c.format;
    }
}

TEST(RasterScan, PitchIsRoundedDownToWholePixels)
{
    EnsureTable();
    // Pixels (0, 0) and (0, 1) in opaque blue.
    TestTexture tex(1, 1, 0xFF0000FF);
    TriangleVertex t[3] = {{0, 0, 0.5f, 0.5f, 0}, {1, 0, 0.5f, 0.5f, 0}, {0, 2, 0.5f, 0.5f, 0}};
    std::vector<uint8_t> dest(400, 0);
    RasterizeTriangleStrip(Rect(0, 0, 2, 3), Color::White, t, 3, &tex, dest.data(), 162, 0x8888,
                           false, false);
    EXPECT_EQ(dest[160], 0xFF);
    EXPECT_EQ(dest[163], 0xFF);
    EXPECT_EQ(dest[164], 0x00);
    EXPECT_EQ(dest[165], 0x00);

    std::fill(dest.begin(), dest.end(), 0);
    RasterizeTriangleStrip(Rect(0, 0, 2, 3), Color::White, t, 3, &tex, dest.data(), 81, 0x565,
                           false, false);
    EXPECT_EQ(dest[80], 0x1F);
    EXPECT_EQ(dest[81], 0x00);
    EXPECT_EQ(dest[82], 0x00);
}

TEST(RasterScan, SharedEdgesAreCoveredExactlyOnce)
{
    EnsureTable();
    TestTexture tex(1, 1, 0xFF000001);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> coord(-4.0f, 36.0f);
    std::uniform_int_distribution<int> snap(0, 3);
    const int size = 32;
    auto pick = [&]
    {
        float c = coord(rng);
        switch (snap(rng))
        {
        case 0:
            return std::round(c); // on pixel centres
        case 1:
            return std::round(c * 2) / 2;
        default:
            return c;
        }
    };
    auto drawOne = [&](const TriangleVertex* tri, std::vector<uint32_t>& dest)
    {
        std::fill(dest.begin(), dest.end(), 0);
        RasterizeTriangleStrip(Rect(0, 0, size, size), Color::White, tri, 3, &tex, dest.data(),
                               size * 4, 0x8888, false, false);
    };

    std::vector<uint32_t> first(size * size), second(size * size);
    int checked = 0;
    for (int iter = 0; iter < 600; ++iter)
    {
        // A quad a, b, c, d as a strip: triangles (a, b, c) and (b, d, c) share b-c.
        TriangleVertex v[4];
        for (TriangleVertex& p : v)
        {
            p.x = pick();
            p.y = pick();
        }
        // Keep only convex quads whose diagonal b-c separates a from d.
        float sa = Cross(v[1], v[2], v[0].x, v[0].y);
        float sd = Cross(v[1], v[2], v[3].x, v[3].y);
        float s1 = Cross(v[0], v[3], v[1].x, v[1].y);
        float s2 = Cross(v[0], v[3], v[2].x, v[2].y);
        if (sa * sd >= 0 || s1 * s2 >= 0)
            continue;
        const TriangleVertex t1[3] = {v[0], v[1], v[2]};
        const TriangleVertex t2[3] = {v[1], v[3], v[2]};
        drawOne(t1, first);
        drawOne(t2, second);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                size_t i = size_t(y * size + x);
                int n = (first[i] != 0) + (second[i] != 0);
                ASSERT_LE(n, 1) << "iteration " << iter << " pixel " << x << "," << y;
                // A sample point clearly inside the quad (away from its outer
                // edges and from the clip's last column and row) is covered.
                if (x < size - 1 && y < size - 1 && InsideQuad(v, float(x), float(y)))
                {
                    ++checked;
                    EXPECT_EQ(n, 1) << "gap, iteration " << iter << " pixel " << x << "," << y;
                }
            }
    }
    EXPECT_GT(checked, 10000);
}
