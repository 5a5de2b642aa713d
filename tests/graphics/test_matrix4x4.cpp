/*
 * Checks the perspective, z-rotation and look-at builders against matrices worked by hand, element
 * by element within 1e-6.
 */
#include "graphics/xe_matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

using FrameworkX::Vector3;

namespace
{

// The failure message names the element, such as m12 for row 1, column 2.
void ExpectRows(const Matrix4x4& m, const float (&want)[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], want[r][c], 1e-6f) << "m" << r << c;
}

TEST(Matrix4x4, Perspective)
{
    Matrix4x4 m;
    m.m[0][1] = 7; // whatever was there goes
    const float fovX = 100 * 3.14159265f / 180, fovY = 1.2f;
    MakePerspectiveMatrix(m, 0.01f, 100, fovX, fovY);
    const float a = 1 / std::tan(fovX / 2), b = 1 / std::tan(fovY / 2);
    // a and b are the cotangents of the half angles. The depth terms are far / (far - near) = 100
    // / 99.99 and -near * far / (far - near) = -1 / 99.99.
    ExpectRows(m, {{a, 0, 0, 0}, {0, b, 0, 0}, {0, 0, 100 / 99.99f, 1}, {0, 0, -1 / 99.99f, 0}});
}

TEST(Matrix4x4, RotationZ)
{
    Matrix4x4 m;
    MakeRotationMatrixZ(m, 3.14159265f / 6);
    const float c = std::sqrt(3.0f) / 2, s = 0.5f;
    // cos 30° and sin 30°.
    ExpectRows(m, {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
}

TEST(Matrix4x4, LookAt)
{
    struct Case
    {
        const char* name;
        Vector3 eye, target, up;
        float want[4][4];
    } cases[] = {
        {"straight ahead",
         {0, 0, -5},
         {0, 0, 0},
         {0, 1, 0},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}},
        // Only the part of up across the view counts.
        {"tilted up",
         {0, 0, -5},
         {0, 0, 0},
         {0, 3, 3},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}},
        // Up along the view: +y stands in.
        {"up along the view",
         {1, 2, -5},
         {1, 2, 0},
         {0, 0, 2},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, 5, 1}}},
        // Looking along y with up along y: +y fails too, +z stands in, and
        // x = y cross z = (0,0,1) x (0,1,0) = (-1,0,0).
        {"looking down y",
         {0, -5, 0},
         {0, 0, 0},
         {0, 1, 0},
         {{-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 5, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4 m;
        // ASSERT ends the whole test at the first case that fails to build.
        ASSERT_TRUE(BuildLookAtMatrix(c.eye, c.target, c.up, m));
        ExpectRows(m, c.want);
    }
}

TEST(Matrix4x4, LookAtWithoutDirectionFailsAndKeepsOut)
{
    Matrix4x4 m;
    m.m[1][2] = 42;
    // The target differs from the eye only in the last bit of z, which is too short to give a
    // direction.
    EXPECT_FALSE(BuildLookAtMatrix({1, 1, 1}, {1, 1, 1.0000001f}, {0, 1, 0}, m));
    // On failure the output matrix is left as it was, with 42 still in place and the other
    // elements as constructed.
    EXPECT_EQ(m.m[1][2], 42);
    EXPECT_EQ(m.m[0][0], 0);
}

} // namespace
