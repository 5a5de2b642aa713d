#pragma once
// Cutting one triangle to the clip bounds: four Sutherland-Hodgman passes
// (left, right, top, bottom). The result refers to the triangle's own
// vertices where they lie inside and to new vertices from a pool the caller
// owns, so concurrent calls with their own pools never interfere.

#include "graphics/xe_geometry.h"

namespace FrameworkX
{

// Vertex lists hold references in polygon order, ended by a null entry.
constexpr int kClipListSize = 64;

// New vertices made while cutting one triangle (at most 2 per pass).
struct ClipVertexPool
{
    TriangleVertex vertices[kClipListSize];
    int count = 0;
};

// Bounds are inclusive: a vertex is inside when left <= x <= right and
// top <= y <= bottom. Returns the number of vertices written to result (0
// when nothing is left, else 3 to 7). The pool is reset first; the result
// stays valid until the pool is used again.
int ClipTriangleToRect(const TriangleVertex* const triangle[3],
                       const TriangleVertex* result[kClipListSize], float left, float right,
                       float top, float bottom, ClipVertexPool& pool);

// One pass each; out must be a different list from in.
int ClipPolygonLeft(const TriangleVertex** out, const TriangleVertex* const* in, float left,
                    ClipVertexPool& pool);
int ClipPolygonRight(const TriangleVertex** out, const TriangleVertex* const* in, float right,
                     ClipVertexPool& pool);
int ClipPolygonTop(const TriangleVertex** out, const TriangleVertex* const* in, float top,
                   ClipVertexPool& pool);
int ClipPolygonBottom(const TriangleVertex** out, const TriangleVertex* const* in, float bottom,
                      ClipVertexPool& pool);

// The point of the edge from a (outside) to b (inside) at the given x or y;
// position, texture coordinates and the four colour channels interpolated.
void LerpVertexAtX(const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& out, float x);
void LerpVertexAtY(const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& out, float y);

} // namespace FrameworkX
