/*
 * Builds the header's matrices into a caller's Matrix4x4: a perspective projection, a turn about z
 * and a look-at camera. The camera uses the small vector helpers here. It normalises the view
 * direction, removes that direction's part from up, and takes a cross product for the third axis.
 * A near-zero axis makes it fail without touching out.
 */
#include "graphics/xe_matrix4x4.h"

#include <cmath>

using FrameworkX::Vector3;

namespace
{

// Below this length a direction counts as zero and cannot be normalised.
constexpr float kMinLength = 1e-6f;

Vector3 Sub(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Scaled(const Vector3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const Vector3& a)
{
    return std::sqrt(Dot(a, a));
}

} // namespace

void MakePerspectiveMatrix(Matrix4x4& out, float pNear, float pFar, float fovX, float fovY)
{
    out = Matrix4x4();
    out.m[0][0] = 1 / std::tan(fovX / 2);
    out.m[1][1] = 1 / std::tan(fovY / 2);
    // With the next terms, depth pNear maps to 0 and pFar to 1 after the divide by w: near 1, far
    // 101 give 1.01 and -1.01, so z 1 yields 0 and z 101 yields 101/101 = 1.
    out.m[2][2] = pFar / (pFar - pNear);
    // w takes the view depth, so the divide by w gives the perspective.
    out.m[2][3] = 1;
    out.m[3][2] = -pNear * pFar / (pFar - pNear);
}

void MakeRotationMatrixZ(Matrix4x4& out, float angle)
{
    out = Matrix4x4();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    out.m[0][0] = c;
    out.m[0][1] = s;
    out.m[1][0] = -s;
    out.m[1][1] = c;
    out.m[2][2] = 1;
    out.m[3][3] = 1;
}

bool BuildLookAtMatrix(const Vector3& eye, const Vector3& target, const Vector3& up, Matrix4x4& out)
{
    Vector3 z = Sub(target, eye);
    float length = Length(z);
    if (length < kMinLength)
        return false;
    z = Scaled(z, 1 / length);

    // The part of up across the view direction; when up runs along it, the
    // world's y axis, then its z axis, stand in.
    Vector3 y = Sub(up, Scaled(z, Dot(up, z)));
    length = Length(y);
    if (length < kMinLength)
    {
        // z.y is the dot of +y with z, so this keeps the fallback perpendicular to the view
        // direction.
        y = Sub(Vector3{0, 1, 0}, Scaled(z, z.y));
        length = Length(y);
    }
    if (length < kMinLength)
    {
        y = Sub(Vector3{0, 0, 1}, Scaled(z, z.z));
        length = Length(y);
    }
    if (length < kMinLength)
        return false;
    y = Scaled(y, 1 / length);
    // y and z are unit and perpendicular, so x is unit too and needs no normalising.
    const Vector3 x = Vector3::Cross(y, z);

    // The axes stand as columns and eye's projections, negated, fill the last row: eye (0,0,-5)
    // looking at the origin makes z (0,0,1), and the origin gets view depth 5.
    const float rows[4][4] = {{x.x, y.x, z.x, 0},
                              {x.y, y.y, z.y, 0},
                              {x.z, y.z, z.z, 0},
                              {-Dot(eye, x), -Dot(eye, y), -Dot(eye, z), 1}};
    // Written only after every check passed, so a false return leaves out as it was.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = rows[r][c];
    return true;
}
