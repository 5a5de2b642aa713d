/*
 * Matrix3x3 holds a row-major affine matrix whose builders premultiply. Transform2D keeps a cheap
 * separate form, a translation before, one rotation or one scale, and a translation after, and
 * builds the matrix from it only when GetMatrix calls CalcMatrix and the stale flag is set. Once
 * an operation fits no separate form, MakeComplex builds the matrix once, and every later
 * operation goes straight into the matrix.
 */
#include "graphics/xe_transform.h"

#include <cmath>

namespace FrameworkX
{

void Matrix3x3::LoadIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = (r == c) ? 1.0f : 0.0f;
}

// Works through a local result, so out may be this or other, as the builders pass *this.
void Matrix3x3::Multiply(const Matrix3x3& other, Matrix3x3& out) const
{
    Matrix3x3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += other.m[r][k] * m[k][c];
            result.m[r][c] = sum;
        }
    out = result;
}

XeVector2d Matrix3x3::TransformPoint(const XeVector2d& p) const
{
    return XeVector2d(m[0][0] * p.x + m[0][1] * p.y + m[0][2],
                      m[1][0] * p.x + m[1][1] * p.y + m[1][2]);
}

Vector3 Matrix3x3::TransformVector3(const Vector3& v) const
{
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

void Matrix3x3::Translate(float tx, float ty)
{
    Matrix3x3 t;
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    Multiply(t, *this);
}

void Matrix3x3::RotateRad(float angle)
{
    Matrix3x3 r;
    float c = std::cos(angle);
    float s = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    Multiply(r, *this);
}

void Matrix3x3::Scale(float sx, float sy)
{
    Matrix3x3 s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    Multiply(s, *this);
}

void Transform2D::Reset()
{
    mMatrix.LoadIdentity();
    mMatrixStale = true;
    mComplex = false;
    mRotated = false;
    mScaled = false;
    mPreX = mPreY = 0.0f;
    mPostX = mPostY = 0.0f;
    mScaleX = mScaleY = 1.0f;
    mRotation = 0.0f;
}

// Before any rotation or scale a move goes into the pre part; after one it goes into the post
// part, which CalcMatrix applies last.
void Transform2D::Translate(float dx, float dy)
{
    if (mComplex)
    {
        mMatrix.Translate(dx, dy);
        return;
    }
    mMatrixStale = true;
    if (mRotated || mScaled)
    {
        mPostX += dx;
        mPostY += dy;
    }
    else
    {
        mPreX += dx;
        mPreY += dy;
    }
}

// Angles add up in the separate form only while nothing is scaled; a rotation after a scale turns
// the transform complex.
void Transform2D::RotateRad(float angle)
{
    if (!mComplex && !mScaled)
    {
        mRotation += angle;
        mRotated = true;
        mMatrixStale = true;
        return;
    }
    MakeComplex();
    mMatrix.RotateRad(angle);
}

void Transform2D::RotateDeg(float degrees)
{
    RotateRad(static_cast<float>(degrees * static_cast<double>(3.1415927f) / 180.0));
}

// Example: mScaleX 1 and sx -1 gives exactly -1 and stays separate, while sx -2 makes the
// transform complex. A pending pre translation also forces the complex form.
void Transform2D::Scale(float sx, float sy)
{
    // Only a mirror that makes the x scale exactly -1 stays in the separate form.
    bool xOk = sx >= 0.0f || sx * mScaleX == -1.0f;
    if (!mComplex && !mRotated && mPreX == 0.0f && mPreY == 0.0f && xOk && sy >= 0.0f)
    {
        mScaleX *= sx;
        mScaleY *= sy;
        mScaled = true;
        mMatrixStale = true;
        return;
    }
    MakeComplex();
    mMatrix.Scale(sx, sy);
}

// The flag is set before CalcMatrix, which builds from the separate parts only if they are stale.
void Transform2D::MakeComplex()
{
    if (!mComplex)
    {
        mComplex = true;
        CalcMatrix();
    }
}

// Scale can write the diagonal directly because the pre part is zero whenever mScaled is set.
// Scale and rotation never both hold in the separate form, so one branch covers it.
void Transform2D::CalcMatrix()
{
    if (!mMatrixStale)
        return;
    mMatrixStale = false;
    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mPreX;
    mMatrix.m[1][2] = mPreY;
    if (mScaled)
    {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    }
    else if (mRotated)
        mMatrix.RotateRad(mRotation);
    if (mPostX != 0.0f || mPostY != 0.0f)
        mMatrix.Translate(mPostX, mPostY);
}

} // namespace FrameworkX
