#pragma once
// 4x4 matrices for the level's one 3D effect: a perspective projection, a
// turn about the z axis and a camera that looks from one point at another.
// Row-major; points are row vectors multiplied from the left, so the
// translation lies in the fourth row.

#include "graphics/xe_geometry.h"

struct Matrix4x4
{
    float m[4][4] = {};
};

// All zero but the projection terms; fovX and fovY are full angles in radians.
void MakePerspectiveMatrix(Matrix4x4& out, float pNear, float pFar, float fovX, float fovY);

// Identity but the turn by angle radians in the x-y plane.
void MakeRotationMatrixZ(Matrix4x4& out, float angle);

// The camera at eye looking at target, its y axis as close to up as the view
// direction allows (falling back to +y, then +z, when up is parallel to it).
// False, with out unchanged, when eye and target coincide.
bool BuildLookAtMatrix(const FrameworkX::Vector3& eye, const FrameworkX::Vector3& target,
                       const FrameworkX::Vector3& up, Matrix4x4& out);
