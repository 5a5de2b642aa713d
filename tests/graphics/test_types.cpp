/*
 * Checks the value types the drawing code uses: Color packing and its alpha rule, Rect and FRect
 * geometry, 2D and 3D vector maths, Matrix3x3 builders, and Transform2D's switch between separate
 * scale-and-offset factors and a full matrix. Each test builds values directly and compares their
 * fields or results, often from a case table.
 */
#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"
#include "graphics/xe_transform.h"

#include <gtest/gtest.h>

using namespace FrameworkX;

namespace
{

TEST(Color, PackedValuesAndOpaqueRule)
{
    struct Case
    {
        uint32_t packed;
        int r, g, b, a;
    } cases[] = {
        {0x00000000u, 0, 0, 0, 255},     // 0 is opaque black
        {0x01000000u, 0, 0, 0, 1},       // smallest alpha that is kept
        {0xFFFFFFFFu, 255, 255, 255, 255},
        {0x00FF0000u, 255, 0, 0, 255},   // no alpha byte: opaque
        {0x80FF0000u, 255, 0, 0, 128},
        {0x00123456u, 0x12, 0x34, 0x56, 255},
    };
    for (const Case& c : cases)
    {
        // Packed as 0xAARRGGBB. An alpha byte of 0 reads as opaque, so only non-zero alpha bytes
        // are kept, as 0x01000000 giving alpha 1 shows.
        Color col(static_cast<int>(c.packed));
        EXPECT_EQ(col.mRed, c.r) << std::hex << c.packed;
        EXPECT_EQ(col.mGreen, c.g) << std::hex << c.packed;
        EXPECT_EQ(col.mBlue, c.b) << std::hex << c.packed;
        EXPECT_EQ(col.mAlpha, c.a) << std::hex << c.packed;
    }
    EXPECT_EQ(Color(static_cast<int>(0xFFFFFFFFu)).ToInt(), 0xFFFFFFFFu);
    // ToInt writes the alpha back into the top byte: alpha 4 with red 1, green 2 and blue 3
    // becomes 0x04010203.
    EXPECT_EQ(Color(1, 2, 3, 4).ToInt(), 0x04010203u);
}

TEST(Color, ExplicitAlphaAndComparisons)
{
    // With an explicit alpha, 0 stays 0 instead of turning opaque.
    Color clear(0xFF0000, 0);
    EXPECT_EQ(clear.mRed, 255);
    EXPECT_EQ(clear.mAlpha, 0);
    EXPECT_TRUE(Color(255, 255, 255).IsWhite());
    // IsWhite also requires alpha 255.
    EXPECT_FALSE(Color(255, 255, 255, 254).IsWhite());
    EXPECT_TRUE(Color(1, 2, 3, 4) != Color(1, 2, 3, 5));
    EXPECT_FALSE(Color(1, 2, 3, 4) != Color(1, 2, 3, 4));
    // Copies keep alpha; the opaque copy is explicit.
    Color half(10, 20, 30, 128);
    Color copy = half;
    EXPECT_EQ(copy.mAlpha, 128);
    // Opaque sets alpha to 255 and keeps the channels.
    EXPECT_EQ(Color::Opaque(half), Color(10, 20, 30, 255));
}

TEST(Rect, HalfOpenContainmentAndStrictIntersection)
{
    // Rect is x, y, width, height and half-open: x 0 to 9 belong to it, x 10 does not.
    Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.Contains(0, 0));
    EXPECT_TRUE(a.Contains(9, 9));
    EXPECT_FALSE(a.Contains(10, 0));
    EXPECT_FALSE(a.Contains(0, 10));

    Rect touching(10, 0, 5, 5);
    EXPECT_FALSE(a.Intersects(touching));
    // Touching edges do not intersect. Their intersection has width 0 at x 10, while rectangles
    // that lie apart give all zeros.
    EXPECT_EQ(a.Intersection(touching), Rect(10, 0, 0, 5));

    Rect apart(11, 0, 5, 5);
    EXPECT_EQ(a.Intersection(apart), Rect(0, 0, 0, 0));

    Rect overlap(5, -5, 10, 10);
    EXPECT_TRUE(a.Intersects(overlap));
    EXPECT_EQ(a.Intersection(overlap), Rect(5, 0, 5, 5));
    // The union spans both: x from 0 to 15 and y from -5 to 10.
    EXPECT_EQ(a.Union(overlap), Rect(0, -5, 15, 15));
    // Empty rectangles still stretch the union.
    EXPECT_EQ(a.Union(Rect(20, 20, 0, 0)), Rect(0, 0, 20, 20));
}

TEST(Rect, FloatIncludePoint)
{
    FRect r(0, 0, 10, 10);
    // IncludePoint moves an edge to the point itself. Including (-2, 12) gives left -2 and bottom
    // 12, so width and height are both 12.
    r.IncludePoint(10, 10); // on the edge: unchanged
    EXPECT_EQ(r, FRect(0, 0, 10, 10));
    r.IncludePoint(-2, 12);
    EXPECT_EQ(r, FRect(-2, 0, 12, 12));
    r.IncludePoint(15, -1);
    EXPECT_EQ(r, FRect(-2, -1, 17, 13));
}

TEST(Vector, LengthAndCross)
{
    EXPECT_FLOAT_EQ(XeVector2d(3, 4).Length(), 5.0f);
    // x cross y gives z.
    Vector3 z = Vector3::Cross({1, 0, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(z.x, 0);
    EXPECT_FLOAT_EQ(z.y, 0);
    EXPECT_FLOAT_EQ(z.z, 1);
}

TEST(Vector, Normalize)
{
    struct Case
    {
        XeVector2d v;
        float length;
        XeVector2d unit;
    } cases[] = {
        {{3, 4}, 5, {0.6f, 0.8f}},
        {{0, 0}, 0, {0, 0}},
        {{0, -2}, 2, {0, -1}},
        // The length is taken in float: so short a vector counts as zero
        // and is left alone rather than divided by nothing.
        {{1e-30f, 0}, 0, {1e-30f, 0}},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        // Normalize returns the length the vector had before scaling.
        EXPECT_FLOAT_EQ(c.v.Normalize(), c.length);
        EXPECT_FLOAT_EQ(c.v.x, c.unit.x);
        EXPECT_FLOAT_EQ(c.v.y, c.unit.y);
    }
}

TEST(Matrix, BuildersPremultiply)
{
    // Scale then translate: the translation is not scaled.
    Matrix3x3 m;
    m.Scale(2, 3);
    m.Translate(10, 20);
    // (1, 1) is scaled to (2, 3) and then offset by (10, 20), giving (12, 23).
    XeVector2d p = m.TransformPoint({1, 1});
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);

    // A positive angle turns (1,0) towards (0,-1).
    Matrix3x3 r;
    r.RotateRad(3.14159265f / 2);
    // A quarter turn sends (1, 0) to (0, -1), within 1e-6.
    XeVector2d q = r.TransformPoint({1, 0});
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, -1, 1e-6);
}

TEST(Transform2D, SeparateAndComplexForms)
{
    {
        Transform2D t;
        t.Scale(-1, 1);
        EXPECT_FALSE(t.mComplex);
        EXPECT_FLOAT_EQ(t.mScaleX, -1);
        // The second mirror makes the transform complex even though the product is back to 1.
        t.Scale(-1, 1);
        EXPECT_TRUE(t.mComplex);
        // Mirrored twice: identity in x again.
        EXPECT_FLOAT_EQ(t.GetMatrix().m[0][0], 1);
    }
    {
        Transform2D t;
        t.Translate(5, 0);
        t.Scale(2, 2);
        EXPECT_TRUE(t.mComplex); // a pre-translation cannot be scaled separately
        // (1, 0) is moved by 5 and then scaled by 2: (1+5)*2 = 12.
        XeVector2d p = t.GetMatrix().TransformPoint({1, 0});
        EXPECT_FLOAT_EQ(p.x, 12);
    }
    {
        Transform2D t;
        t.Scale(2, 2);
        t.Translate(5, 0);
        EXPECT_FALSE(t.mComplex);
        EXPECT_FLOAT_EQ(t.mPostX, 5);
        // Scaled first, then offset: x = 1*2 + 5 = 7 and y = 1*2 = 2.
        XeVector2d p = t.GetMatrix().TransformPoint({1, 1});
        EXPECT_FLOAT_EQ(p.x, 7);
        EXPECT_FLOAT_EQ(p.y, 2);
        // A later scale still multiplies into the separate factors.
        t.Scale(3, 1);
        EXPECT_FALSE(t.mComplex);
        // The factors multiply: 2 times 3.
        EXPECT_FLOAT_EQ(t.mScaleX, 6);
    }
    {
        Transform2D t;
        t.RotateDeg(90);
        const Matrix3x3& m = t.GetMatrix();
        // 90 degrees puts 1 at m[0][1] and -1 at m[1][0]; scaling by 2 afterwards doubles m[0][1]
        // to 2.
        EXPECT_NEAR(m.m[0][1], 1, 1e-6);
        EXPECT_NEAR(m.m[1][0], -1, 1e-6);
        // Rotation then scale composes in the matrix.
        t.Scale(2, 2);
        EXPECT_TRUE(t.mComplex);
        EXPECT_NEAR(t.GetMatrix().m[0][1], 2, 1e-5);
    }
    {
        Transform2D t;
        t.Scale(2, 2);
        t.Scale(-1, 1); // product is -2, not -1: complex
        EXPECT_TRUE(t.mComplex);
        // Reset returns the transform to the separate form with scale 1.
        t.Reset();
        EXPECT_FALSE(t.mComplex);
        EXPECT_FLOAT_EQ(t.mScaleX, 1);
    }
}

} // namespace
