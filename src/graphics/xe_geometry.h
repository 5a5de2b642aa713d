#pragma once
// Rectangles, vectors and the plain records of triangle and span drawing.

#include <cmath>
#include <cstdint>

namespace FrameworkX
{

// Half-open rectangle: covers mX .. mX+mWidth-1 and mY .. mY+mHeight-1; a
// width or height of 0 or less is empty.
template <typename T> class TRect
{
public:
    T mX = 0;
    T mY = 0;
    T mWidth = 0;
    T mHeight = 0;

    constexpr TRect() = default;
    constexpr TRect(T x, T y, T width, T height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    constexpr bool Contains(T x, T y) const
    {
        return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
    }

    // Touching edges do not intersect.
    constexpr bool Intersects(const TRect& o) const
    {
        return !(o.mX + o.mWidth <= mX || o.mY + o.mHeight <= mY || o.mX >= mX + mWidth ||
                 o.mY >= mY + mHeight);
    }

    // A negative overlap gives (0,0,0,0); a zero-size overlap on a shared edge stays.
    constexpr TRect Intersection(const TRect& o) const
    {
        T left = mX > o.mX ? mX : o.mX;
        T top = mY > o.mY ? mY : o.mY;
        T right = (mX + mWidth) < (o.mX + o.mWidth) ? (mX + mWidth) : (o.mX + o.mWidth);
        T bottom = (mY + mHeight) < (o.mY + o.mHeight) ? (mY + mHeight) : (o.mY + o.mHeight);
        T w = right - left;
        T h = bottom - top;
        if (w < 0 || h < 0)
            return TRect(0, 0, 0, 0);
        return TRect(left, top, w, h);
    }

    // Bounding box of both (empty rectangles are not skipped).
    constexpr TRect Union(const TRect& o) const
    {
        T left = mX < o.mX ? mX : o.mX;
        T top = mY < o.mY ? mY : o.mY;
        T right = (mX + mWidth) > (o.mX + o.mWidth) ? (mX + mWidth) : (o.mX + o.mWidth);
        T bottom = (mY + mHeight) > (o.mY + o.mHeight) ? (mY + mHeight) : (o.mY + o.mHeight);
        return TRect(left, top, right - left, bottom - top);
    }

    // Bounding box of both, where an empty one adds nothing.
    constexpr TRect Cover(const TRect& o) const
    {
        if (o.mWidth <= 0 || o.mHeight <= 0)
            return *this;
        if (mWidth <= 0 || mHeight <= 0)
            return o;
        return Union(o);
    }

    // Grows the rectangle to reach the point; a point exactly on the right or
    // bottom edge changes nothing.
    constexpr void IncludePoint(T x, T y)
    {
        if (x < mX)
        {
            mWidth += mX - x;
            mX = x;
        }
        else if (x > mX + mWidth)
            mWidth = x - mX;
        if (y < mY)
        {
            mHeight += mY - y;
            mY = y;
        }
        else if (y > mY + mHeight)
            mHeight = y - mY;
    }

    constexpr bool operator==(const TRect& o) const
    {
        return mX == o.mX && mY == o.mY && mWidth == o.mWidth && mHeight == o.mHeight;
    }
    constexpr bool operator!=(const TRect& o) const { return !(*this == o); }
};

using Rect = TRect<int>;
using FRect = TRect<float>;
using DRect = TRect<double>;

struct Vector3
{
    float x = 0, y = 0, z = 0;

    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

// One vertex of textured-triangle drawing; colour 0xAARRGGBB, 0 = none.
struct TriangleVertex
{
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    uint32_t color = 0;
};
static_assert(sizeof(TriangleVertex) == 20, "vertices are passed as packed arrays");

// A whole-pixel point (corners of filled polygons).
struct Point
{
    int mX = 0;
    int mY = 0;
};

// One horizontal run of pixels.
struct ScanSpan
{
    int y = 0;
    int x = 0;
    int width = 0;
};

enum DrawMode
{
    DRAWMODE_NORMAL = 0,
    DRAWMODE_ADDITIVE = 1,
};

} // namespace FrameworkX

// The engine's point type.
struct XeVector2d
{
    float x = 0;
    float y = 0;

    constexpr XeVector2d() = default;
    constexpr XeVector2d(float px, float py) : x(px), y(py) {}
    float Length() const { return std::sqrt(x * x + y * y); }
    // Makes the vector one long and returns the length it had; the zero
    // vector stays as it is and gives 0.
    float Normalize()
    {
        const float length = Length();
        if (length == 0)
            return 0;
        x /= length;
        y /= length;
        return length;
    }
};
