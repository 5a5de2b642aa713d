// Drawing through the 3D device: images as textured quads, one per texture
// piece; triangle lists batched on one-piece images and cut per piece on the
// others; lines, fills and polygons untextured. Geometry that crosses a clip
// rectangle or a piece border is clipped in software first
// (Sutherland-Hodgman, with the colour interpolated along the edges).
//
// Positions are given with the pixel centres at integers, hence the half
// pixel taken off the quads here; the device adds its own half back.

#include "graphics/xe_d3d_interface.h"

#include "graphics/xe_memory_image.h"

#include <algorithm>
#include <cmath>

namespace FrameworkX
{

namespace
{

using platform::Primitive3D;
using platform::Vertex3D;

// Triangle lists on one-piece images reach the device in batches of up to 100 triangles, that is
// 300 vertices per DrawPrimitive call.
constexpr int kTrianglesPerBatch = 100;

// Only position, colour and texture coordinates are set; any other field of Vertex3D keeps what
// its default construction gives.
Vertex3D MakeVertex(float x, float y, uint32_t diffuse, float u = 0, float v = 0)
{
    Vertex3D out;
    out.mX = x;
    out.mY = y;
    out.mDiffuse = diffuse;
    out.mU = u;
    out.mV = v;
    return out;
}

// Axis selectors shared with ClipEdge: 0 is x, 1 is y, 3 is u, and every other value is v,
// including the 4 that ClipTextureRange passes.
float Coordinate(const Vertex3D& v, int axis)
{
    switch (axis)
    {
    case 0:
        return v.mX;
    case 1:
        return v.mY;
    case 3:
        return v.mU;
    default:
        return v.mV;
    }
}

// Each of the four bytes, alpha included, is interpolated on its own and truncated toward zero,
// then held to 0..255. For example, bytes 10 and 20 at t 0.25 give 12.5, stored as 12. Equal
// colours return at once.
uint32_t LerpColor(uint32_t a, uint32_t b, float t)
{
    if (a == b)
        return a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        const int c = int(float(ca) + t * float(cb - ca));
        out |= uint32_t(std::min(std::max(c, 0), 255)) << shift;
    }
    return out;
}

// t is the fraction of the way from a to b at which the axis reaches bound. For example, x from 2
// to 6 with bound 3 gives t 0.25, and y, u, v and the colour all move a quarter of the way.
// ClipEdge calls this only when exactly one end is inside, so the two coordinates differ and the
// division is not by zero.
Vertex3D Crossing(const Vertex3D& a, const Vertex3D& b, int axis, float bound)
{
    const float ca = Coordinate(a, axis);
    const float cb = Coordinate(b, axis);
    const float t = (bound - ca) / (cb - ca);
    Vertex3D out = a;
    out.mX = a.mX + t * (b.mX - a.mX);
    out.mY = a.mY + t * (b.mY - a.mY);
    out.mU = a.mU + t * (b.mU - a.mU);
    out.mV = a.mV + t * (b.mV - a.mV);
    out.mDiffuse = LerpColor(a.mDiffuse, b.mDiffuse, t);
    return out;
}

// The source must be non-empty and lie wholly inside the image. The right and bottom sums are done
// in 64 bits, so a large offset plus a width cannot overflow int.
bool SourceInside(const MemoryImage* image, const Rect& src)
{
    return src.mX >= 0 && src.mY >= 0 && src.mWidth > 0 && src.mHeight > 0 &&
           int64_t(src.mX) + src.mWidth <= image->mWidth &&
           int64_t(src.mY) + src.mHeight <= image->mHeight;
}

// Half-open test: a point on the right or bottom edge counts as outside, matching ClipEdge's
// keepBelow rule.
bool InsideClip(const Rect& clip, float x, float y)
{
    return clip.mX <= x && x < float(clip.mX) + float(clip.mWidth) && clip.mY <= y &&
           y < float(clip.mY) + float(clip.mHeight);
}

// Walks the source rectangle piece by piece, row by row; fn gets the piece's
// texture, its local offset from the source's corner, its size and its
// texture coordinates.
template <typename Fn> void ForEachPiece(const TexturePieceSet& set, const Rect& src, Fn fn)
{
    const int right = src.mX + src.mWidth;
    const int bottom = src.mY + src.mHeight;
    for (int sy = src.mY; sy < bottom;)
    {
        int rowHeight = 0;
        for (int sx = src.mX; sx < right;)
        {
            // w and h start as the rest of the source rectangle. They are read back after
            // GetTexture as the extent of the piece at (sx, sy), and that extent advances sx and
            // the row.
            int w = right - sx;
            int h = bottom - sy;
            float u0, v0, u1, v1;
            const platform::TextureId texture = set.GetTexture(sx, sy, w, h, u0, v0, u1, v1);
            // A non-positive extent ends the whole walk; otherwise sx or sy would never advance.
            if (w <= 0 || h <= 0)
                return;
            fn(texture, float(sx - src.mX), float(sy - src.mY), w, h, u0, v0, u1, v1);
            sx += w;
            // The row steps down by the height of its last piece.
            rowHeight = h;
        }
        sy += rowHeight;
    }
}

} // namespace

void D3DInterface::DrawPiece(platform::TextureId texture, const char* label)
{
    // The label becomes the prefix of the stored error text if SetTexture fails.
    CheckD3DError(label, mD3DDevice->SetTexture(texture));
}

void D3DInterface::Blit(MemoryImage* image, float x, float y, const Rect& src, const Color& color,
                        int mode, bool linear)
{
    // Any failed check draws nothing. Because of the short-circuit, textures are not built when
    // the scene cannot begin, for example while the window is minimised.
    if (!image || !SourceInside(image, src) || !BeginScene() || !PrepareImageTextures(image))
        return;
    SetDrawMode(mode);
    SetLinearFilter(linear);
    const uint32_t diffuse = color.ToInt();
    ForEachPiece(*image->mTextureData, src,
                 [&](platform::TextureId texture, float lx, float ly, int w, int h, float u0,
                     float v0, float u1, float v1)
                 {
                     // Piece offsets are relative to the source's corner, so (x, y) places the
                     // source's top-left.
                     const float x0 = x + lx - 0.5f;
                     const float y0 = y + ly - 0.5f;
                     const float x1 = x0 + float(w);
                     const float y1 = y0 + float(h);
                     // The strip order is top-left, bottom-left, top-right, bottom-right, giving
                     // the rectangle's two triangles.
                     const Vertex3D quad[4] = {
                         MakeVertex(x0, y0, diffuse, u0, v0), MakeVertex(x0, y1, diffuse, u0, v1),
                         MakeVertex(x1, y0, diffuse, u1, v0), MakeVertex(x1, y1, diffuse, u1, v1)};
                     DrawPiece(texture, "SetTexture gTexture");
                     CheckD3DError("DrawPrimitive (Tri) 1",
                                   mD3DDevice->DrawPrimitive(Primitive3D::TriangleStrip, quad, 4));
                 });
}

void D3DInterface::BlitF(MemoryImage* image, float x, float y, const Rect& src, const Rect* clip,
                         const Color& color, int mode)
{
    // A translation-only matrix, but unlike Blit this path filters linearly and honours the clip.
    Matrix3x3 m;
    m.Translate(x, y);
    BlitTransformed(image, clip, color, mode, src, m, true, 0, 0, false);
}

void D3DInterface::BlitMirror(MemoryImage* image, float x, float y, const Rect& src,
                              const Color& color, int mode)
{
    // Taken in call order, a source column px lands at x + width - px, so the mirrored image
    // covers the same span as an unmirrored one.
    Matrix3x3 m;
    m.Translate(-float(src.mWidth), 0);
    m.Scale(-1, 1);
    m.Translate(x, y);
    BlitTransformed(image, nullptr, color, mode, src, m, false, 0, 0, false);
}

void D3DInterface::BlitStretched(MemoryImage* image, const TRect<float>& dest, const Rect& src,
                                 const Rect* clip, const Color& color, int mode, bool fastStretch,
                                 bool mirror)
{
    // Guards the divisions below by the source size.
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    // For example, a source 50 wide stretched into 100 gives sx 2.
    const float sx = dest.mWidth / float(src.mWidth);
    const float sy = dest.mHeight / float(src.mHeight);
    Matrix3x3 m;
    if (mirror)
    {
        m.Translate(-float(src.mWidth), 0);
        m.Scale(-sx, sy);
    }
    else
        m.Scale(sx, sy);
    m.Translate(dest.mX, dest.mY);
    // fastStretch turns linear filtering off.
    BlitTransformed(image, clip, color, mode, src, m, !fastStretch, 0, 0, false);
}

void D3DInterface::BlitRotated(MemoryImage* image, float x, float y, const Rect* clip,
                               const Color& color, int mode, float centerX, float centerY,
                               const Rect& src, double angle)
{
    // Rotates about (centerX, centerY) in source space, then puts that point at (x + centerX, y +
    // centerY).
    Matrix3x3 m;
    m.Translate(-centerX, -centerY);
    m.RotateRad(float(angle));
    m.Translate(x + centerX, y + centerY);
    BlitTransformed(image, clip, color, mode, src, m, true, 0, 0, false);
}

void D3DInterface::BlitTransformed(MemoryImage* image, const Rect* clip, const Color& color,
                                   int mode, const Rect& src, const Matrix3x3& matrix, bool linear,
                                   float tx, float ty, bool centered)
{
    // These are the same guards as Blit. DrawTransformed depends on them and does not repeat them.
    if (!image || !SourceInside(image, src) || !BeginScene() || !PrepareImageTextures(image))
        return;
    DrawTransformed(image, clip, color, mode, src, matrix, linear, tx, ty, centered);
}

bool D3DInterface::PresentFrame(const platform::SurfaceRect& destination, MemoryImage* cursor,
                                const Rect& cel, int x, int y)
{
    if (!mD3DDevice)
        return false;
    // EndScene closes the error frame first, so any failure during presenting counts toward the
    // next frame.
    EndScene();
    if (CheckD3DError("Present", mD3DDevice->BeginPresent(destination)))
        return false;
    // The cursor goes over the frame on the window only, so the target
    // keeps no trace of it.
    if (cursor && SourceInside(cursor, cel) && PrepareImageTextures(cursor))
    {
        // The cursor is scaled from back-buffer pixels to the destination. For example, an
        // 800-wide back buffer shown 1600 wide gives sx 2. The cel's centre sits at (x, y) in
        // back-buffer coordinates.
        const float sx = float(destination.mRight - destination.mLeft) / float(mWidth);
        const float sy = float(destination.mBottom - destination.mTop) / float(mHeight);
        Matrix3x3 m;
        m.Translate(float(x - cel.mWidth / 2), float(y - cel.mHeight / 2));
        m.Scale(sx, sy);
        m.Translate(float(destination.mLeft), float(destination.mTop));
        // DrawTransformed is called directly rather than BlitTransformed, so no new scene is begun
        // after EndScene.
        DrawTransformed(cursor, nullptr, Color::White, 0, cel, m, false, 0, 0, false);
    }
    mD3DDevice->EndPresent();
    return true;
}

void D3DInterface::DrawTransformed(MemoryImage* image, const Rect* clip, const Color& color,
                                   int mode, const Rect& src, const Matrix3x3& matrix, bool linear,
                                   float tx, float ty, bool centered)
{
    SetDrawMode(mode);
    SetLinearFilter(linear);
    const uint32_t diffuse = color.ToInt();
    // centered puts the source's centre at the matrix origin and drops the half-pixel offset.
    const float ox = centered ? -float(src.mWidth) * 0.5f : 0.0f;
    const float oy = centered ? -float(src.mHeight) * 0.5f : 0.0f;
    const float pixel = centered ? 0.0f : 0.5f;
    ForEachPiece(
        *image->mTextureData, src,
        [&](platform::TextureId texture, float lx, float ly, int w, int h, float u0, float v0,
            float u1, float v1)
        {
            const float cx = ox + lx;
            const float cy = oy + ly;
            auto corner = [&](float px, float py, float u, float v)
            {
                const XeVector2d p = matrix.TransformPoint(XeVector2d(px, py));
                return MakeVertex(p.x + tx - pixel, p.y + ty - pixel, diffuse, u, v);
            };
            // Each corner goes through the matrix on its own, so any affine transform, rotation
            // included, yields the right quad.
            const Vertex3D quad[4] = {corner(cx, cy, u0, v0), corner(cx, cy + float(h), u0, v1),
                                      corner(cx + float(w), cy, u1, v0),
                                      corner(cx + float(w), cy + float(h), u1, v1)};
            DrawPiece(texture, "SetTexture gTexture");
            // The clip is tested on the transformed corners. Only when all four lie inside is the
            // strip drawn as it is; with no clip, inside stays true.
            bool inside = true;
            if (clip)
                for (const Vertex3D& v : quad)
                    inside = inside && InsideClip(*clip, v.mX, v.mY);
            if (inside)
                CheckD3DError("DrawPrimitive (Tri) 3",
                              mD3DDevice->DrawPrimitive(Primitive3D::TriangleStrip, quad, 4));
            else
                DrawClippedPolygon(*clip, D3DVertexList{quad[0], quad[1], quad[3], quad[2]});
        });
}

void D3DInterface::DrawTriangles(const TriangleVertex (*vertices)[3], int count,
                                 const Color& color, int mode, MemoryImage* image, float tx,
                                 float ty, bool linear)
{
    if (!vertices || count <= 0 || !BeginScene())
        return;
    if (image && !PrepareImageTextures(image))
        return;
    SetDrawMode(mode);
    SetLinearFilter(linear);
    const uint32_t drawColor = color.ToInt();
    // A vertex's u and v are fractions of the whole image. Multiplying by mMaxU and mMaxV turns
    // them into piece units, whose integer part is the column or row.
    const TexturePieceSet* set = image ? image->mTextureData : nullptr;
    const float maxU = set ? set->mMaxU : 0.0f;
    const float maxV = set ? set->mMaxV : 0.0f;
    auto convert = [&](const TriangleVertex& t)
    {
        // A vertex colour of 0 means the draw colour.
        return MakeVertex(t.x + tx, t.y + ty, t.color != 0 ? t.color : drawColor, t.u * maxU,
                          t.v * maxV);
    };

    // With no image, or with texture coordinates within one piece, every triangle can share one
    // texture. Texture 0 draws untextured.
    if (!set || (maxU <= 1.0f && maxV <= 1.0f))
    {
        CheckD3DError(set ? "SetTexture gTexture" : "SetTexture NULL",
                      mD3DDevice->SetTexture(set ? set->mPieces[0].mTexture : 0));
        D3DVertexList batch;
        batch.reserve(size_t(std::min(count, kTrianglesPerBatch)) * 3);
        for (int i = 0; i < count; ++i)
        {
            for (int k = 0; k < 3; ++k)
                batch.push_back(convert(vertices[i][k]));
            // The batch is flushed when it is full or after the last triangle.
            if (int(batch.size()) == 3 * kTrianglesPerBatch || i == count - 1)
            {
                CheckD3DError("DrawPrimitive (TriList)",
                              mD3DDevice->DrawPrimitive(Primitive3D::TriangleList, batch.data(),
                                                        int(batch.size())));
                batch.clear();
            }
        }
        return;
    }

    const TexturePiece& first = set->mPieces[0];
    for (int i = 0; i < count; ++i)
    {
        Vertex3D tri[3];
        // This accumulates the bounding box of the triangle's texture coordinates, in piece units.
        float minU = maxU, minV = maxV, hiU = 0, hiV = 0;
        for (int k = 0; k < 3; ++k)
        {
            tri[k] = convert(vertices[i][k]);
            minU = std::min(minU, tri[k].mU);
            minV = std::min(minV, tri[k].mV);
            hiU = std::max(hiU, tri[k].mU);
            hiV = std::max(hiV, tri[k].mV);
        }
        // Works out the pieces the box covers. For example, u from 0.5 to 1.5 gives columns 0 to
        // 1. A hiU of exactly 2 gives ceil 2 minus 1, that is 1, so an edge on a border does not
        // pull in the next column. The range is clamped to the grid.
        const int c0 = std::max(0, int(std::floor(minU)));
        const int c1 = std::min(set->mColumns - 1, int(std::ceil(hiU)) - 1);
        const int r0 = std::max(0, int(std::floor(minV)));
        const int r1 = std::min(set->mRows - 1, int(std::ceil(hiV)) - 1);
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column)
            {
                const TexturePiece& piece = set->Piece(column, row);
                D3DVertexList poly(tri, tri + 3);
                for (Vertex3D& v : poly)
                {
                    // Subtracting the column and row makes the piece span 0..1.
                    v.mU -= float(column);
                    v.mV -= float(row);
                    // The last row and column may hold smaller pieces, while units follow the
                    // first piece. For example, with a first piece 256 high and a last piece 64
                    // high, a local v of 0.25 becomes 1.0.
                    if (row == set->mRows - 1)
                        v.mV *= float(first.mHeight) / float(piece.mHeight);
                    if (column == set->mColumns - 1)
                        v.mU *= float(first.mWidth) / float(piece.mWidth);
                }
                // The triangle is clipped to the piece's 0..1 square and drawn as a fan. Fewer
                // than three remaining vertices means it misses the piece.
                ClipTextureRange(poly);
                if (poly.size() < 3)
                    continue;
                DrawPiece(piece.mTexture, "SetTexture gTexture");
                CheckD3DError("DrawPrimitive (Tri) 4",
                              mD3DDevice->DrawPrimitive(Primitive3D::TriangleFan, poly.data(),
                                                        int(poly.size())));
            }
    }
}

void D3DInterface::DrawLine(const Color& color, int mode, double x1, double y1, double x2,
                            double y2)
{
    if (!BeginScene())
        return;
    SetDrawMode(mode);
    const uint32_t diffuse = color.ToInt();
    CheckD3DError("SetTexture NULL", mD3DDevice->SetTexture(0));
    // A line strip with a short second segment from the end point to half a pixel down and to the
    // right of it.
    const Vertex3D line[3] = {MakeVertex(float(x1), float(y1), diffuse),
                              MakeVertex(float(x2), float(y2), diffuse),
                              MakeVertex(float(x2 + 0.5), float(y2 + 0.5), diffuse)};
    CheckD3DError("DrawPrimitive (Line)",
                  mD3DDevice->DrawPrimitive(Primitive3D::LineStrip, line, 3));
}

void D3DInterface::FillRect(const Color& color, const Rect& rect, int mode)
{
    if (!BeginScene())
        return;
    SetDrawMode(mode);
    const uint32_t diffuse = color.ToInt();
    CheckD3DError("SetTexture NULL", mD3DDevice->SetTexture(0));
    // Uses the same half-pixel offset as the blits.
    const float x0 = float(rect.mX) - 0.5f;
    const float y0 = float(rect.mY) - 0.5f;
    const float x1 = x0 + float(rect.mWidth);
    const float y1 = y0 + float(rect.mHeight);
    const Vertex3D quad[4] = {MakeVertex(x0, y0, diffuse), MakeVertex(x0, y1, diffuse),
                              MakeVertex(x1, y0, diffuse), MakeVertex(x1, y1, diffuse)};
    CheckD3DError("DrawPrimitive (Rect)",
                  mD3DDevice->DrawPrimitive(Primitive3D::TriangleStrip, quad, 4));
}

void D3DInterface::FillPolygon(const Color& color, const Point* points, int count,
                               const Rect* clip, int mode, int tx, int ty)
{
    // Fewer than three points draws nothing.
    if (!points || count < 3 || !BeginScene())
        return;
    SetDrawMode(mode);
    const uint32_t diffuse = color.ToInt();
    CheckD3DError("SetTexture NULL", mD3DDevice->SetTexture(0));
    D3DVertexList poly;
    poly.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        poly.push_back(MakeVertex(float(points[i].mX + tx), float(points[i].mY + ty), diffuse));
    if (clip)
        DrawClippedPolygon(*clip, poly);
    else
        CheckD3DError("DrawPrimitive (FillPoly)",
                      mD3DDevice->DrawPrimitive(Primitive3D::TriangleFan, poly.data(),
                                                int(poly.size())));
}

// ---------------------------------------------------------------------------
// Clipping

void D3DInterface::ClipEdge(const D3DVertexList& in, int axis, float bound, bool keepBelow,
                            D3DVertexList& out)
{
    // One Sutherland-Hodgman pass against a single bound. out is cleared first, so in and out must
    // be different lists. Fewer than two input vertices leave out empty.
    out.clear();
    if (in.size() < 2)
        return;
    auto inside = [&](const Vertex3D& v)
    {
        const float c = Coordinate(v, axis);
        // keepBelow keeps c < bound (the exclusive right or bottom edge); otherwise c >= bound is
        // kept.
        return keepBelow ? c < bound : c >= bound;
    };
    // Starting from the last vertex makes the first edge run from last to first, closing the ring.
    const Vertex3D* a = &in.back();
    for (const Vertex3D& b : in)
    {
        const bool aIn = inside(*a);
        const bool bIn = inside(b);
        // Both ends in keeps b; leaving keeps the crossing; entering keeps the crossing, then b;
        // both out keeps nothing.
        if (aIn && bIn)
            out.push_back(b);
        else if (aIn)
            out.push_back(Crossing(*a, b, axis, bound));
        else if (bIn)
        {
            out.push_back(Crossing(*a, b, axis, bound));
            out.push_back(b);
        }
        a = &b;
    }
}

void D3DInterface::DrawClippedPolygon(const Rect& clip, const D3DVertexList& vertices)
{
    // Four passes, left, top, right and bottom, alternate between a and b and end in a.
    D3DVertexList a = vertices;
    D3DVertexList b;
    ClipEdge(a, 0, float(clip.mX), false, b);
    ClipEdge(b, 1, float(clip.mY), false, a);
    ClipEdge(a, 0, float(clip.mX) + float(clip.mWidth), true, b);
    ClipEdge(b, 1, float(clip.mY) + float(clip.mHeight), true, a);
    // Fewer than three vertices left means the polygon lies outside the clip.
    if (a.size() > 2)
        CheckD3DError("DrawPrimitive (Tri) 2",
                      mD3DDevice->DrawPrimitive(Primitive3D::TriangleFan, a.data(), int(a.size())));
}

void D3DInterface::ClipTextureRange(D3DVertexList& vertices)
{
    // Clips u and v to [0, 1): axis 3 is u and axis 4 reaches v through Coordinate's default. The
    // result ends back in vertices.
    D3DVertexList other;
    ClipEdge(vertices, 3, 0.0f, false, other);
    ClipEdge(other, 4, 0.0f, false, vertices);
    ClipEdge(vertices, 3, 1.0f, true, other);
    ClipEdge(other, 4, 1.0f, true, vertices);
}

} // namespace FrameworkX
