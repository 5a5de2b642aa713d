#pragma once
// A small 2D painter for the generated pictures: coverage masks made from
// polygons (ellipses and rounded rectangles are polygons too), grown,
// shifted and combined, then painted onto an RGBA canvas in a colour or a
// colour function with source-over blending.
//
// Coverage is exact along each of four sub-scanlines per pixel row, so an
// edge on a pixel boundary gives full or empty pixels and an edge through a
// pixel's middle half coverage. Everything is plain arithmetic on doubles
// and integers in a fixed order: the same calls give the same bytes.

#include "image_files.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace content
{

// A colour with straight (not premultiplied) alpha, channels 0..255.
struct Rgba
{
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

// 0xRRGGBB with an alpha.
Rgba Hex(uint32_t rgb, int a = 255);
// t = 0 gives `from`, 1 gives `to`; every channel, alpha too.
Rgba Mix(Rgba from, Rgba to, double t);
Rgba Lighter(Rgba c, double t);
Rgba Darker(Rgba c, double t);
Rgba WithAlpha(Rgba c, int a);
uint32_t ToArgb(Rgba c);
Rgba FromArgb(uint32_t argb);

struct PointF
{
    double x;
    double y;
};
// A closed outline; the last point joins the first.
using Contour = std::vector<PointF>;

Contour RectContour(double x, double y, double w, double h);
Contour EllipseContour(double cx, double cy, double rx, double ry);
Contour RoundRectContour(double x, double y, double w, double h, double radius);
// A star of `points` tips between the two radii; rotation 0 puts a tip
// straight up.
Contour StarContour(double cx, double cy, double outer, double inner, int points,
                    double rotation = 0);
// A band of the given width along the segment (flat ends).
Contour SegmentContour(double x0, double y0, double x1, double y1, double width);
Contour Translated(const Contour& c, double dx, double dy);

// Coverage 0..1 per pixel of a w x h area. Only a box of it is stored (every
// pixel outside reads 0), so that a small shape on a large picture costs
// only its own pixels.
class Mask
{
public:
    Mask() = default;
    // An empty mask: nothing stored.
    Mask(int w, int h);
    // Storage for the box [x0, x1) x [y0, y1), clipped to the area, all 0.
    Mask(int w, int h, int x0, int y0, int x1, int y1);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    float At(int x, int y) const
    {
        if (x < mX0 || y < mY0 || x >= mX1 || y >= mY1)
            return 0.0f;
        return mCov[size_t(y - mY0) * size_t(mX1 - mX0) + size_t(x - mX0)];
    }
    // Sets one pixel inside the stored box (others are ignored).
    void Set(int x, int y, float v);
    // Takes the larger coverage of the two at every pixel of m (same area),
    // growing the stored box as needed.
    void Merge(const Mask& m);
    bool Empty() const { return mX1 <= mX0 || mY1 <= mY0; }

    // The stored box, [x0, x1) x [y0, y1): every non-zero pixel lies inside.
    int mX0 = 0;
    int mY0 = 0;
    int mX1 = 0;
    int mY1 = 0;

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<float> mCov;
};

// The area inside the contours by the even-odd rule, so that a contour inside
// another cuts a hole; parts outside w x h are clipped. Fewer than three
// points or no area gives an empty mask.
Mask FillPolygon(int w, int h, const std::vector<Contour>& contours);
Mask FillPolygon(int w, int h, const Contour& contour);
// The smallest box [x0, x1) x [y0, y1) that holds every pixel with coverage.
struct Box
{
    int x0, y0, x1, y1;
};
Box InkBox(const Mask& m);
// The larger coverage of the two, pixel by pixel (same sizes).
Mask Union(const Mask& a, const Mask& b);
// a where b does not cover: a * (1 - b).
Mask Minus(const Mask& a, const Mask& b);
// a where b covers: a * b.
Mask Intersect(const Mask& a, const Mask& b);
// Every pixel takes the largest coverage within `radius` (a disc): a grown
// shape, for outlines.
Mask Dilated(const Mask& m, int radius);
// Moved by whole pixels; what leaves the mask is lost.
Mask Shifted(const Mask& m, int dx, int dy);
// Resampled by the factor (area average when shrinking, bilinear when
// growing); the size is rounded up.
Mask Scaled(const Mask& m, double factor);

class Canvas
{
public:
    Canvas() = default;
    Canvas(int w, int h, Rgba fill = Rgba());

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    uint32_t Get(int x, int y) const { return mPixels[size_t(y) * size_t(mWidth) + size_t(x)]; }
    void Set(int x, int y, uint32_t argb)
    {
        mPixels[size_t(y) * size_t(mWidth) + size_t(x)] = argb;
    }
    PixelView View() const { return {mPixels.data(), mWidth, mHeight}; }

    // Source-over of the colour at coverage x alpha; the mask's pixel (x, y)
    // lands on (x + dx, y + dy).
    void Paint(const Mask& m, Rgba c, int dx = 0, int dy = 0);
    void Paint(const Mask& m, const std::function<Rgba(int x, int y)>& colour, int dx = 0,
               int dy = 0);
    void Fill(int x, int y, int w, int h, Rgba c);
    // Top to bottom (vertical) or left to right.
    void Gradient(int x, int y, int w, int h, Rgba from, Rgba to, bool vertical = true);
    // Source-over of another canvas at (x, y).
    void Draw(const Canvas& src, int x, int y);
    // Copies the pixels of another canvas at (x, y), alpha and all.
    void Put(const Canvas& src, int x, int y);
    // The w x h part at (x, y).
    Canvas Cut(int x, int y, int w, int h) const;
    // Blends one pixel (inside the canvas only).
    void Blend(int x, int y, Rgba c);

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels;
};

} // namespace content
