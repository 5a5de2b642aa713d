#pragma once
// 3x3 matrices for 2D affine drawing, and a transform that keeps translation,
// rotation and scale apart until they must be composed.

#include "graphics/xe_geometry.h"

namespace FrameworkX
{

// Row-major; points are column vectors: (x, y) -> (m00 x + m01 y + m02,
// m10 x + m11 y + m12). The builders premultiply, so each new operation
// applies after the ones already in the matrix.
class Matrix3x3
{
public:
    float m[3][3];

    Matrix3x3() { LoadIdentity(); }

    void LoadIdentity();
    // out = other x this.
    void Multiply(const Matrix3x3& other, Matrix3x3& out) const;
    void Assign(const Matrix3x3& source) { *this = source; }
    XeVector2d TransformPoint(const XeVector2d& p) const;
    Vector3 TransformVector3(const Vector3& v) const;
    void Translate(float tx, float ty);
    // Positive angles turn (1,0) towards (0,-1): counter-clockwise on screen.
    void RotateRad(float angle);
    void Scale(float sx, float sy);
};

class Transform2D
{
public:
    Matrix3x3 mMatrix;
    bool mMatrixStale;
    bool mComplex;
    bool mRotated;
    bool mScaled;
    float mPreX, mPreY;
    float mPostX, mPostY;
    float mScaleX, mScaleY;
    float mRotation;

    Transform2D() { Reset(); }

    void Reset();
    void Translate(float dx, float dy);
    void RotateRad(float angle);
    void RotateDeg(float degrees);
    void Scale(float sx, float sy);
    void MakeComplex();
    void CalcMatrix();
    const Matrix3x3& GetMatrix()
    {
        CalcMatrix();
        return mMatrix;
    }
};

} // namespace FrameworkX
