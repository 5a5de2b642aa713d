// Cutting triangles to the clip bounds.

#include "graphics/swraster/xe_raster_clip.h"

#include "raster_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace FrameworkX;

namespace
{

// The colour comes before the texture coordinates here, unlike rastertest::Vertex.
TriangleVertex V(float x, float y, uint32_t color = 0, float u = 0, float v = 0)
{
    return rastertest::Vertex(x, y, u, v, color);
}

// The kept result pointers and the pool's count after one clip.
struct Clipped
{
    int count = 0;
    std::vector<const TriangleVertex*> refs;
    int poolUsed = 0;
};

// The pool is not reset, so poolUsed is the pool's running count across every call that shares it.
Clipped Clip(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c, float left,
             float right, float top, float bottom, ClipVertexPool& pool)
{
    const TriangleVertex* tri[3] = {&a, &b, &c};
    const TriangleVertex* result[kClipListSize];
    Clipped out;
    out.count = ClipTriangleToRect(tri, result, left, right, top, bottom, pool);
    for (int i = 0; i < out.count; ++i)
        out.refs.push_back(result[i]);
    out.poolUsed = pool.count;
    return out;
}

// A few float steps of slack, as the cut points are not snapped to the line.
constexpr float kSlack = 1e-4f;

} // namespace

TEST(RasterClip, InsideOutsideAndOnTheLine)
{
    ClipVertexPool pool;
    TriangleVertex a = V(10, 10), b = V(50, 12), c = V(20, 60);

    // A triangle wholly inside keeps its own three vertex addresses in order.
    Clipped inside = Clip(a, b, c, 0, 99, 0, 99, pool);
    ASSERT_EQ(inside.count, 3);
    EXPECT_EQ(inside.refs[0], &a);
    EXPECT_EQ(inside.refs[1], &b);
    EXPECT_EQ(inside.refs[2], &c);
    EXPECT_EQ(inside.poolUsed, 0);

    // Vertices exactly on the lines are inside and make nothing new.
    TriangleVertex l = V(0, 0), r = V(99, 50), bt = V(40, 99);
    Clipped onLines = Clip(l, r, bt, 0, 99, 0, 99, pool);
    EXPECT_EQ(onLines.count, 3);
    EXPECT_EQ(onLines.poolUsed, 0);

    TriangleVertex f1 = V(-30, 10), f2 = V(-1, 20), f3 = V(-5, 80);
    // All three vertices lie left of x = 0; the next triangle lies wholly below y = 99.
    EXPECT_EQ(Clip(f1, f2, f3, 0, 99, 0, 99, pool).count, 0);
    TriangleVertex g1 = V(10, 100), g2 = V(50, 101), g3 = V(90, 150);
    EXPECT_EQ(Clip(g1, g2, g3, 0, 99, 0, 99, pool).count, 0);
}

TEST(RasterClip, OneVertexLeftGivesTwoCutPointsAroundIt)
{
    ClipVertexPool pool;
    TriangleVertex a = V(-10, 20), b = V(40, 10), c = V(40, 50);
    // Cutting at x = 0 puts t at 10/50 = 0.2 along both edges from A: 20 - 0.2 * 10 = 18 towards B
    // and 20 + 0.2 * 30 = 26 towards C.
    Clipped out = Clip(a, b, c, 0, 99, 0, 99, pool);
    ASSERT_EQ(out.count, 4);
    EXPECT_EQ(out.refs[1], &b);
    EXPECT_EQ(out.refs[2], &c);
    // I(A->B) first, I(A->C) last, both on the left line.
    EXPECT_NEAR(out.refs[0]->x, 0, kSlack);
    EXPECT_NEAR(out.refs[0]->y, 18, kSlack);
    EXPECT_NEAR(out.refs[3]->x, 0, kSlack);
    EXPECT_NEAR(out.refs[3]->y, 26, kSlack);
    EXPECT_EQ(out.poolUsed, 2);
}

TEST(RasterClip, LerpInterpolatesEveryFieldAndTruncatesChannels)
{
    TriangleVertex a = V(-10, 0, 0x00000000, 0.0f, 1.0f);
    TriangleVertex b = V(10, 0, 0xFF804020, 1.0f, 0.0f);
    TriangleVertex out;
    // At x = 0, t is 0.5, so each channel halves: 0xFF gives 127, 0x80 gives 0x40, 0x40 gives 0x20
    // and 0x20 gives 0x10.
    LerpVertexAtX(a, b, out, 0);
    EXPECT_FLOAT_EQ(out.x, 0);
    EXPECT_FLOAT_EQ(out.u, 0.5f);
    EXPECT_FLOAT_EQ(out.v, 0.5f);
    EXPECT_EQ(out.color, 0x7F402010u); // 127.5 truncates to 127

    TriangleVertex c = V(3, -4, 0xFF000000), d = V(3, 4, 0x00000000);
    LerpVertexAtY(c, d, out, 0);
    EXPECT_FLOAT_EQ(out.y, 0);
    EXPECT_EQ(out.color, 0x7F000000u);
}

TEST(RasterClip, CornerCutGivesFiveVerticesInOrder)
{
    ClipVertexPool pool;
    TriangleVertex a = V(-10, -10), b = V(50, 5), c = V(5, 50);
    // On the top line t is 10/15 along A->B, giving x = -10 + 60 * 2/3 = 30; on the left line the
    // same t along A->C gives y = 30; the clip's corner (0, 0) closes the polygon.
    Clipped out = Clip(a, b, c, 0, 99, 0, 99, pool);
    ASSERT_EQ(out.count, 5);
    EXPECT_NEAR(out.refs[0]->x, 30, kSlack);
    EXPECT_NEAR(out.refs[0]->y, 0, kSlack);
    EXPECT_EQ(out.refs[1], &b);
    EXPECT_EQ(out.refs[2], &c);
    EXPECT_NEAR(out.refs[3]->x, 0, kSlack);
    EXPECT_NEAR(out.refs[3]->y, 30, kSlack);
    EXPECT_NEAR(out.refs[4]->x, 0, kSlack);
    EXPECT_NEAR(out.refs[4]->y, 0, kSlack);
}

TEST(RasterClip, AtMostSevenVertices)
{
    ClipVertexPool pool;
    // Each of the three vertices lies past a different side of the clip, so all four lines cut the
    // triangle; only A survives, and every other result must lie on some line.
    TriangleVertex a = V(87, 96), b = V(152, -48), c = V(-127, 181);
    Clipped out = Clip(a, b, c, 0, 99, 0, 99, pool);
    ASSERT_EQ(out.count, 7);
    EXPECT_EQ(out.refs[0], &a);
    for (int i = 1; i < 7; ++i)
    {
        const TriangleVertex& p = *out.refs[size_t(i)];
        bool onLine = std::fabs(p.x) < kSlack || std::fabs(p.x - 99) < kSlack ||
                      std::fabs(p.y) < kSlack || std::fabs(p.y - 99) < kSlack;
        EXPECT_TRUE(onLine) << i << ": " << p.x << ", " << p.y;
    }
}

TEST(RasterClip, SharedEdgeGivesTheSameCutPointEitherWay)
{
    // Two triangles sharing the edge (-20, 10)-(30, 40) walk it in opposite
    // directions; the cut on the left line must be bit-identical.
    ClipVertexPool pool1, pool2;
    TriangleVertex p = V(-20, 10, 0x80402010, 0.1f, 0.7f), q = V(30, 40, 0xFF00FF00, 0.9f, 0.2f);
    TriangleVertex r = V(40, 0), s = V(-10, 60);
    Clipped first = Clip(p, q, r, 0, 99, 0, 99, pool1);
    Clipped second = Clip(q, p, s, 0, 99, 0, 99, pool2);
    auto findOnLeft = [](const Clipped& c) -> const TriangleVertex*
    {
        for (const TriangleVertex* v : c.refs)
            if (std::fabs(v->x) < kSlack && v->y > 15 && v->y < 30)
                return v;
        return nullptr;
    };
    const TriangleVertex* a = findOnLeft(first);
    const TriangleVertex* b = findOnLeft(second);
    ASSERT_TRUE(a && b);
    // Exact equality is required, not kSlack, as the two triangles' cuts must meet without a gap.
    EXPECT_EQ(a->x, b->x);
    EXPECT_EQ(a->y, b->y);
    EXPECT_EQ(a->u, b->u);
    EXPECT_EQ(a->v, b->v);
    EXPECT_EQ(a->color, b->color);
}
