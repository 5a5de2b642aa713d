#include "graphics/swraster/xe_raster_clip.h"

#include <cmath>
#include <cstdint>

namespace FrameworkX
{

namespace
{

// Channel of a packed colour interpolated in float and truncated; NaN and
// rounding spill outside 0..255 cannot occur for finite t in 0..1 but are
// kept in range anyway so the conversion is always defined.
uint32_t LerpChannel(uint32_t a, uint32_t b, int shift, float t)
{
    int ca = static_cast<int>((a >> shift) & 0xFF);
    int cb = static_cast<int>((b >> shift) & 0xFF);
    float c = ca + t * (cb - ca);
    if (!(c > 0.0f))
        return 0;
    if (c >= 255.0f)
        return 255u << shift;
    return static_cast<uint32_t>(c) << shift;
}

void LerpRest(const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& out, float t)
{
    out.x = a.x + t * (b.x - a.x);
    out.y = a.y + t * (b.y - a.y);
    out.u = a.u + t * (b.u - a.u);
    out.v = a.v + t * (b.v - a.v);
    out.color = LerpChannel(a.color, b.color, 24, t) | LerpChannel(a.color, b.color, 16, t) |
                LerpChannel(a.color, b.color, 8, t) | LerpChannel(a.color, b.color, 0, t);
}

// One pass. Each input vertex emits at most two, and at most one new vertex
// is made per vertex, so from a triangle the lists never pass 48 entries and
// the pool never passes 45, even when rounding makes a polygon non-convex.
template <typename Outside, typename Lerp>
int ClipPass(const TriangleVertex** out, const TriangleVertex* const* in, ClipVertexPool& pool,
             Outside outside, Lerp lerp)
{
    int n = 0;
    while (in[n])
        ++n;
    int emitted = 0;
    for (int i = 0; i < n; ++i)
    {
        const TriangleVertex* cur = in[i];
        const TriangleVertex* next = in[i + 1 < n ? i + 1 : 0];
        bool curOut = outside(*cur);
        bool nextOut = outside(*next);
        if (!curOut)
            out[emitted++] = cur;
        if (curOut != nextOut)
        {
            TriangleVertex& made = pool.vertices[pool.count++];
            // Always from the outside vertex toward the inside one, so an edge
            // gives the same point whichever way the polygon walks it.
            if (curOut)
                lerp(*cur, *next, made);
            else
                lerp(*next, *cur, made);
            out[emitted++] = &made;
        }
    }
    out[emitted] = nullptr;
    return emitted;
}

} // namespace

void LerpVertexAtX(const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& out, float x)
{
    float t = (x - a.x) / (b.x - a.x);
    LerpRest(a, b, out, t);
}

void LerpVertexAtY(const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& out, float y)
{
    float t = (y - a.y) / (b.y - a.y);
    LerpRest(a, b, out, t);
}

int ClipPolygonLeft(const TriangleVertex** out, const TriangleVertex* const* in, float left,
                    ClipVertexPool& pool)
{
    return ClipPass(
        out, in, pool, [left](const TriangleVertex& p) { return p.x < left; },
        [left](const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& o)
        { LerpVertexAtX(a, b, o, left); });
}

int ClipPolygonRight(const TriangleVertex** out, const TriangleVertex* const* in, float right,
                     ClipVertexPool& pool)
{
    return ClipPass(
        out, in, pool, [right](const TriangleVertex& p) { return p.x > right; },
        [right](const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& o)
        { LerpVertexAtX(a, b, o, right); });
}

int ClipPolygonTop(const TriangleVertex** out, const TriangleVertex* const* in, float top,
                   ClipVertexPool& pool)
{
    return ClipPass(
        out, in, pool, [top](const TriangleVertex& p) { return p.y < top; },
        [top](const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& o)
        { LerpVertexAtY(a, b, o, top); });
}

int ClipPolygonBottom(const TriangleVertex** out, const TriangleVertex* const* in, float bottom,
                      ClipVertexPool& pool)
{
    return ClipPass(
        out, in, pool, [bottom](const TriangleVertex& p) { return p.y > bottom; },
        [bottom](const TriangleVertex& a, const TriangleVertex& b, TriangleVertex& o)
        { LerpVertexAtY(a, b, o, bottom); });
}

int ClipTriangleToRect(const TriangleVertex* const triangle[3],
                       const TriangleVertex* result[kClipListSize], float left, float right,
                       float top, float bottom, ClipVertexPool& pool)
{
    pool.count = 0;

    // Wholly inside: the passes would hand back the same three references.
    bool inside = true;
    for (int i = 0; i < 3; ++i)
    {
        const TriangleVertex& p = *triangle[i];
        if (p.x < left || p.x > right || p.y < top || p.y > bottom)
            inside = false;
    }
    if (inside)
    {
        result[0] = triangle[0];
        result[1] = triangle[1];
        result[2] = triangle[2];
        result[3] = nullptr;
        return 3;
    }

    const TriangleVertex* local[4] = {triangle[0], triangle[1], triangle[2], nullptr};
    const TriangleVertex* scratch[kClipListSize];
    if (ClipPolygonLeft(scratch, local, left, pool) < 3)
        return 0;
    if (ClipPolygonRight(result, scratch, right, pool) < 3)
        return 0;
    if (ClipPolygonTop(scratch, result, top, pool) < 3)
        return 0;
    int n = ClipPolygonBottom(result, scratch, bottom, pool);
    return n < 3 ? 0 : n;
}

} // namespace FrameworkX
