#include "graphics/swraster/xe_raster.h"
#include "graphics/swraster/xe_raster_clip.h"
#include "graphics/xe_memory_image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace FrameworkX
{

namespace
{

// Truncates toward zero; values beyond the 32-bit range saturate and NaN
// (which clipping can produce from huge inputs) becomes 0, so every result
// is defined. The fill routines keep whatever comes out inside the clip.
int32_t ToFixed(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int ClampChannel(int c)
{
    return c < 0 ? 0 : (c > 255 ? 255 : c);
}

int SaturateInt(int64_t v)
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool IsFinite(const TriangleVertex& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.u) && std::isfinite(p.v);
}

// The record the fill routines take for one vertex.
void ConvertVertex(const TriangleVertex& p, bool textured, double texWidth, double texHeight,
                   bool vertexColor, FixedVertex& r)
{
    r.x = ToFixed(double(p.x) * 65536.0);
    r.y = ToFixed(double(p.y) * 65536.0);
    r.alpha = r.red = r.green = r.blue = 0;
    r.u = r.v = 0;
    if (textured)
    {
        r.u = ToFixed(double(p.u) * texWidth * 65536.0);
        r.v = ToFixed(double(p.v) * texHeight * 65536.0);
    }
    if (vertexColor)
    {
        r.alpha = static_cast<int32_t>((p.color >> 24) & 0xFFu) << 16;
        r.red = static_cast<int32_t>((p.color >> 16) & 0xFFu) << 16;
        r.green = static_cast<int32_t>((p.color >> 8) & 0xFFu) << 16;
        r.blue = static_cast<int32_t>(p.color & 0xFFu) << 16;
    }
}

// Strips up to this many vertices are checked against the clip as a whole.
constexpr int kSharedVertices = 8;

// A sprite-sized strip asks for the destination rows it covers before the
// clipping and setup run, so that the pixels are on their way by the time
// they are mixed. A hint only: nothing is read, and only addresses inside
// the clip are formed.
void PrefetchSmallStrip(const TriangleVertex* v, int count, const SpanClip& clip, void* bits,
                        int pitch, int format)
{
    if (count < 3 || count > 4 || !bits || pitch < 0)
        return;
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int i = 1; i < count; ++i)
    {
        x0 = std::min(x0, v[i].x);
        x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y);
        y1 = std::max(y1, v[i].y);
    }
    // Also false for NaN.
    if (!(x0 >= float(clip.x0) - 64 && x1 <= float(clip.x1) + 64 && y0 >= float(clip.y0) - 64 &&
          y1 <= float(clip.y1) + 64))
        return;
    const int pixel = (format == 0x565 || format == 0x555) ? 2 : 4;
    const int c0 = std::max(clip.x0, int(std::floor(x0)));
    const int c1 = std::min(clip.x1, int(std::ceil(x1)) + 1);
    const int r0 = std::max(clip.y0, int(std::floor(y0)));
    const int r1 = std::min(clip.y1, int(std::ceil(y1)) + 1);
    if (c0 >= c1 || r0 >= r1)
        return;
    const int lines = ((c1 - c0) * pixel >> 6) + 1;
    if ((r1 - r0) * lines > 48)
        return;
    const std::ptrdiff_t rowStep = (std::ptrdiff_t(uint32_t(pitch)) / pixel) * pixel;
    const unsigned char* base = static_cast<const unsigned char*>(bits);
    for (int r = r0; r < r1; ++r)
    {
        const unsigned char* line = base + r * rowStep + std::ptrdiff_t(c0) * pixel;
        for (int l = 0; l < lines; ++l)
            __builtin_prefetch(line + l * 64, 1);
    }
}

} // namespace

void RasterizeTriangleStrip(const Rect& clip, const Color& color, const TriangleVertex* vertices,
                            int count, MemoryImage* texture, void* bits, int pitch, int format,
                            bool bilinear, bool vertexColor, const AdditiveSource* additive)
{
    const float left = static_cast<float>(clip.mX);
    const float top = static_cast<float>(clip.mY);
    const float right = static_cast<float>(int64_t(clip.mX) + clip.mWidth - 1);
    const float bottom = static_cast<float>(int64_t(clip.mY) + clip.mHeight - 1);
    SpanClip spanClip{clip.mX, clip.mY, SaturateInt(int64_t(clip.mX) + clip.mWidth),
                      SaturateInt(int64_t(clip.mY) + clip.mHeight)};

    // Components outside 0..255 (scripts can set any int) would overflow the
    // colour products; the flag still compares the colour as given.
    const SpanColor spanColor{ClampChannel(color.mAlpha), ClampChannel(color.mRed),
                              ClampChannel(color.mGreen), ClampChannel(color.mBlue)};
    const bool colored = color != Color::White;

    const bool textured = texture != nullptr;
    bool blend = false;
    double texWidth = 0;
    double texHeight = 0;
    uint32_t texelCount = 0;
    int width = 0;
    if (texture)
    {
        texture->UpdateAlphaFlags();
        blend = texture->mHasAlpha || texture->mHasTrans || bilinear;
        width = texture->GetWidth() > 0 ? texture->GetWidth() : 0;
        int height = texture->GetHeight() > 0 ? texture->GetHeight() : 0;
        texWidth = width;
        texHeight = height;
        uint64_t n = uint64_t(width) * uint64_t(height);
        texelCount = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
    }

    if (count < 3 || !vertices || !bits || pitch < 0)
        return;
    // Values given in the texels' place are read nearest; the texture's own
    // pixels are scaled by their alpha where it lies between 0 and 255
    // (bilinear texels are weighted by it already).
    const uint32_t* addValues = additive ? additive->values : nullptr;
    if (additive)
    {
        if (!textured)
            return;
        // A 16-bit destination adds native values only.
        if (!addValues && (format == 0x565 || format == 0x555))
            return;
        if (addValues)
            bilinear = false;
        vertexColor = false;
        // The window narrows the span clip only: the triangles keep their
        // edges, so every pixel drawn gets the values it got without it.
        if (const AddWindow* w = additive->window)
        {
            spanClip.y0 = std::max(spanClip.y0, w->top);
            spanClip.y1 = std::min(spanClip.y1, w->bottom);
            if (!w->columns || spanClip.y0 >= spanClip.y1)
                return;
            spanClip.columns = w->columns + 2 * (int64_t(spanClip.y0) - w->top);
        }
    }
    const bool addAlpha = additive && !addValues && !bilinear && texture->mHasAlpha;

    PrefetchSmallStrip(vertices, count, spanClip, bits, pitch, format);

    const TriangleFillProc fill =
        additive ? TriangleAddEntry(bilinear, colored, addAlpha, format)
                 : TriangleFillEntry(textured, blend, vertexColor, colored, bilinear, format);

    // A surface that cannot be locked gives no pixels: nothing to read.
    SpanTexture spanTexture{nullptr, width, texelCount};
    auto textureReady = [&]() -> bool
    {
        if (!textured)
            return true;
        spanTexture.bits = addValues ? addValues : texture->GetBits();
        return spanTexture.bits != nullptr;
    };
    auto draw = [&](const FixedVertex* records)
    {
        if (fill)
            fill(records, bits, pitch, &spanTexture, &spanColor, &spanClip);
    };

    // A small strip wholly inside the clip has no triangle to cut, so each
    // vertex is converted once and shared by the triangles that use it.
    if (count <= kSharedVertices)
    {
        bool inside = true;
        for (int i = 0; i < count && inside; ++i)
        {
            const TriangleVertex& p = vertices[i];
            inside = IsFinite(p) && p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
        }
        if (inside)
        {
            FixedVertex shared[kSharedVertices];
            for (int i = 0; i < count; ++i)
                ConvertVertex(vertices[i], textured, texWidth, texHeight, vertexColor, shared[i]);
            FixedVertex swapped[3];
            for (int k = 0; k + 2 < count; ++k)
            {
                if (!textureReady())
                    continue;
                if (k & 1)
                {
                    swapped[0] = shared[k];
                    swapped[1] = shared[k + 2];
                    swapped[2] = shared[k + 1];
                    draw(swapped);
                }
                else
                    draw(shared + k);
            }
            return;
        }
    }

    ClipVertexPool pool;
    const TriangleVertex* polygon[kClipListSize];
    FixedVertex converted[kClipListSize];
    FixedVertex fan[3];

    for (int k = 0; k + 2 < count; ++k)
    {
        const TriangleVertex* triangle[3] = {&vertices[k], &vertices[k + 1], &vertices[k + 2]};
        if (k & 1)
        {
            triangle[1] = &vertices[k + 2];
            triangle[2] = &vertices[k + 1];
        }
        if (!IsFinite(*triangle[0]) || !IsFinite(*triangle[1]) || !IsFinite(*triangle[2]))
            continue;

        int n = ClipTriangleToRect(triangle, polygon, left, right, top, bottom, pool);
        if (n == 0 || !textureReady())
            continue;

        for (int i = 0; i < n; ++i)
            ConvertVertex(*polygon[i], textured, texWidth, texHeight, vertexColor, converted[i]);

        // Fan around the first vertex: (0, 1, 2), (0, 2, 3), ...
        fan[0] = converted[0];
        for (int j = 2; j < n; ++j)
        {
            fan[1] = converted[j - 1];
            fan[2] = converted[j];
            draw(fan);
        }
    }
}

} // namespace FrameworkX
