// The painter's masks and canvas. Blending is done in integers: the result
// of a source-over is rounded once, from exact products.

#include "painter.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
// Each pixel row is sampled at y + 0.125, 0.375, 0.625 and 0.875, and each sample line adds at
// most a quarter of full coverage.
constexpr int kSubScanlines = 4;

int Channel(double v)
{
    // Rounds half away from zero and then clamps, so 255.6 gives 255 and -0.4 gives 0.
    return std::clamp(int(std::lround(v)), 0, 255);
}

} // namespace

Rgba Hex(uint32_t rgb, int a)
{
    // 0x336699 gives r 0x33, g 0x66, b 0x99; the alpha is passed through unclamped.
    return {int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), a};
}

Rgba Mix(Rgba from, Rgba to, double t)
{
    // Channel rounds and clamps each result, so a t outside 0..1 saturates instead of overflowing;
    // mixing 0 and 255 at t = 0.5 gives 127.5, which rounds to 128.
    return {Channel(from.r + (to.r - from.r) * t), Channel(from.g + (to.g - from.g) * t),
            Channel(from.b + (to.b - from.b) * t), Channel(from.a + (to.a - from.a) * t)};
}

Rgba Lighter(Rgba c, double t)
{
    // The target keeps c.a, so only the colour moves toward white and the alpha is unchanged.
    return Mix(c, {255, 255, 255, c.a}, t);
}

Rgba Darker(Rgba c, double t)
{
    return Mix(c, {0, 0, 0, c.a}, t);
}

Rgba WithAlpha(Rgba c, int a)
{
    c.a = a;
    return c;
}

uint32_t ToArgb(Rgba c)
{
    // Alpha goes in the top byte and blue in the bottom byte; FromArgb below unpacks the same
    // layout.
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

Rgba FromArgb(uint32_t argb)
{
    return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24)};
}

// ---- contours ---------------------------------------------------------------------------

Contour RectContour(double x, double y, double w, double h)
{
    // The corners go clockwise in y-down coordinates, starting at the top left.
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

Contour EllipseContour(double cx, double cy, double rx, double ry)
{
    // Segments about 1.5 pixels long: no visible facets.
    const double perimeter = 2 * kPi * std::max(std::fabs(rx), std::fabs(ry));
    // The segment count comes from the larger radius: rx = 10 gives a perimeter of 62.8 and so 41
    // segments; the count is clamped to 24..720.
    const int n = std::clamp(int(perimeter / 1.5), 24, 720);
    Contour c;
    for (int i = 0; i < n; ++i)
    {
        const double t = 2 * kPi * i / n;
        c.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return c;
}

Contour RoundRectContour(double x, double y, double w, double h, double radius)
{
    // The radius is capped at half the shorter side, so opposite arcs can meet but never cross.
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (radius <= 0)
        return RectContour(x, y, w, h);
    // Arc steps follow the radius, clamped to 4..32; radius 10 gives 11 points per corner and 44
    // in all.
    const int steps = std::clamp(int(radius), 4, 32);
    const PointF centres[4] = {{x + w - radius, y + radius},
                               {x + w - radius, y + h - radius},
                               {x + radius, y + h - radius},
                               {x + radius, y + radius}};
    Contour c;
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= steps; ++i)
        {
            // From straight up (corner 0) clockwise, a quarter turn per corner.
            const double t = kPi * (corner - 1) / 2 + (kPi / 2) * i / steps;
            c.push_back({centres[corner].x + radius * std::cos(t),
                         centres[corner].y + radius * std::sin(t)});
        }
    return c;
}

Contour StarContour(double cx, double cy, double outer, double inner, int points, double rotation)
{
    Contour c;
    for (int i = 0; i < 2 * points; ++i)
    {
        // Even indices are tips and odd indices are notches, half a tip spacing apart (36 degrees
        // for 5 points); the -pi/2 offset puts i = 0 straight up when y runs down.
        const double r = i % 2 ? inner : outer;
        const double t = rotation - kPi / 2 + kPi * i / points;
        c.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return c;
}

Contour SegmentContour(double x0, double y0, double x1, double y1, double width)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment returns an empty contour, which FillPolygon skips because it has fewer
    // than three points.
    if (length <= 0)
        return {};
    // The normal is scaled to half the width; (0,0)-(10,0) at width 4 gives (0,2), (10,2),
    // (10,-2), (0,-2).
    const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
    return {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}};
}

Contour Translated(const Contour& c, double dx, double dy)
{
    Contour out = c;
    for (PointF& p : out)
    {
        p.x += dx;
        p.y += dy;
    }
    return out;
}

// ---- masks ------------------------------------------------------------------------------

Mask::Mask(int w, int h) : mWidth(w), mHeight(h) {}

Mask::Mask(int w, int h, int x0, int y0, int x1, int y1) : mWidth(w), mHeight(h)
{
    mX0 = std::clamp(x0, 0, w);
    mY0 = std::clamp(y0, 0, h);
    // Clamping x1 and y1 to at least x0 and y0 makes a box that lies wholly off the area
    // zero-sized, so the mask is Empty instead of having a negative size.
    mX1 = std::clamp(x1, mX0, w);
    mY1 = std::clamp(y1, mY0, h);
    mCov.assign(size_t(mX1 - mX0) * size_t(mY1 - mY0), 0.0f);
}

void Mask::Set(int x, int y, float v)
{
    if (x >= mX0 && y >= mY0 && x < mX1 && y < mY1)
        mCov[size_t(y - mY0) * size_t(mX1 - mX0) + size_t(x - mX0)] = v;
}

void Mask::Merge(const Mask& m)
{
    if (m.Empty())
        return;
    // When m's box is not inside the stored one, the old values are first copied into a box
    // spanning both, so that the max pass below writes no pixel outside storage.
    if (Empty() || m.mX0 < mX0 || m.mY0 < mY0 || m.mX1 > mX1 || m.mY1 > mY1)
    {
        Mask grown = Empty() ? Mask(mWidth, mHeight, m.mX0, m.mY0, m.mX1, m.mY1)
                             : Mask(mWidth, mHeight, std::min(mX0, m.mX0), std::min(mY0, m.mY0),
                                    std::max(mX1, m.mX1), std::max(mY1, m.mY1));
        for (int y = mY0; y < mY1; ++y)
            for (int x = mX0; x < mX1; ++x)
                grown.Set(x, y, At(x, y));
        *this = std::move(grown);
    }
    for (int y = m.mY0; y < m.mY1; ++y)
        for (int x = m.mX0; x < m.mX1; ++x)
        {
            const float v = m.At(x, y);
            if (v > At(x, y))
                Set(x, y, v);
        }
}

Mask FillPolygon(int w, int h, const std::vector<Contour>& contours)
{
    // Horizontal edges are dropped, and the remaining edges also give the shape's bounding box.
    struct Edge
    {
        double x0, y0, x1, y1;
    };
    std::vector<Edge> edges;
    double top = h, bottom = 0, left = w, right = 0;
    for (const Contour& c : contours)
    {
        if (c.size() < 3)
            continue;
        for (size_t i = 0; i < c.size(); ++i)
        {
            const PointF a = c[i], b = c[(i + 1) % c.size()];
            if (a.y == b.y)
                continue; // a horizontal edge crosses no sub-scanline
            edges.push_back({a.x, a.y, b.x, b.y});
            top = std::min({top, a.y, b.y});
            bottom = std::max({bottom, a.y, b.y});
            left = std::min({left, a.x, b.x});
            right = std::max({right, a.x, b.x});
        }
    }
    if (edges.empty() || right <= 0 || left >= w || bottom <= 0 || top >= h)
        return Mask(w, h);
    // The box is floored on the left and top and padded by one past the ceiling on the right and
    // bottom, so partly covered edge pixels fit; the constructor clips it to the area.
    Mask mask(w, h, int(std::floor(left)), int(std::floor(top)), int(std::ceil(right)) + 1,
              int(std::ceil(bottom)) + 1);
    const int firstRow = std::max(0, int(std::floor(top)));
    const int lastRow = std::min(h - 1, int(std::ceil(bottom)));
    // The row has one spare slot past w; each pixel's coverage from all four sub-scanlines
    // accumulates here.
    std::vector<double> row(size_t(w) + 1);
    std::vector<double> crossings;
    for (int py = firstRow; py <= lastRow; ++py)
    {
        std::fill(row.begin(), row.end(), 0.0);
        bool any = false;
        for (int s = 0; s < kSubScanlines; ++s)
        {
            const double sy = py + (s + 0.5) / kSubScanlines;
            crossings.clear();
            for (const Edge& e : edges)
            {
                const double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
                // The half-open test [lo, hi) counts a vertex shared by two edges only once, which
                // keeps the pairing of crossings correct.
                if (sy < lo || sy >= hi)
                    continue;
                crossings.push_back(e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0));
            }
            std::sort(crossings.begin(), crossings.end());
            // By the even-odd rule, the sorted crossings pair up as inside spans: (0,1), (2,3) and
            // so on. A nested contour adds two crossings and so cuts a hole.
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            {
                const double xa = std::max(0.0, crossings[i]);
                const double xb = std::min(double(w), crossings[i + 1]);
                if (xb <= xa)
                    continue;
                any = true;
                for (int px = int(std::floor(xa)); px < w && px < xb; ++px)
                {
                    // For the span 2.25..4.5, pixel 2 gets 0.75/4, pixel 3 gets 1/4 and pixel 4
                    // gets 0.5/4.
                    const double overlap = std::min(xb, px + 1.0) - std::max(xa, double(px));
                    if (overlap > 0)
                        row[size_t(px)] += overlap / kSubScanlines;
                }
            }
        }
        // Rows with no span, such as the extra row at ceil(bottom), leave the mask untouched.
        if (!any)
            continue;
        for (int px = mask.mX0; px < mask.mX1; ++px)
            if (row[size_t(px)] > 0)
                mask.Set(px, py, float(std::min(1.0, row[size_t(px)])));
    }
    return mask;
}

Box InkBox(const Mask& m)
{
    // The box starts inverted, so the first covered pixel sets it; if no pixel is covered, it
    // stays inverted and becomes all zeros.
    Box box{m.mX1, m.mY1, m.mX0, m.mY0};
    for (int y = m.mY0; y < m.mY1; ++y)
        for (int x = m.mX0; x < m.mX1; ++x)
            if (m.At(x, y) > 0)
            {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
    if (box.x1 <= box.x0)
        box = {0, 0, 0, 0};
    return box;
}

Mask FillPolygon(int w, int h, const Contour& contour)
{
    return FillPolygon(w, h, std::vector<Contour>{contour});
}

namespace
{

// fn over the pixels of the box given, into a mask with that box.
template <typename Fn>
Mask Combine(const Mask& a, const Mask& b, int x0, int y0, int x1, int y1, Fn fn)
{
    // Reads outside either input's box give 0, so the result box alone bounds the work.
    Mask out(a.Width(), a.Height(), x0, y0, x1, y1);
    for (int y = out.mY0; y < out.mY1; ++y)
        for (int x = out.mX0; x < out.mX1; ++x)
        {
            const float v = fn(a.At(x, y), b.At(x, y));
            if (v > 0)
                out.Set(x, y, v);
        }
    return out;
}

} // namespace

Mask Union(const Mask& a, const Mask& b)
{
    Mask out = a;
    out.Merge(b);
    return out;
}

Mask Minus(const Mask& a, const Mask& b)
{
    // The result keeps a's box, since b can only reduce coverage; 0.5 with b at 0.5 gives 0.25.
    return Combine(a, b, a.mX0, a.mY0, a.mX1, a.mY1,
                   [](float va, float vb) { return va * (1.0f - vb); });
}

Mask Intersect(const Mask& a, const Mask& b)
{
    // The box is the overlap of the two boxes; if they are disjoint, the constructor makes it
    // empty.
    return Combine(a, b, std::max(a.mX0, b.mX0), std::max(a.mY0, b.mY0), std::min(a.mX1, b.mX1),
                   std::min(a.mY1, b.mY1), [](float va, float vb) { return va * vb; });
}

Mask Dilated(const Mask& m, int radius)
{
    if (m.Empty())
        return Mask(m.Width(), m.Height());
    // The box grows by the radius on each side, and each output pixel scans a (2r+1)^2 window.
    Mask out(m.Width(), m.Height(), m.mX0 - radius, m.mY0 - radius, m.mX1 + radius, m.mY1 + radius);
    for (int y = out.mY0; y < out.mY1; ++y)
        for (int x = out.mX0; x < out.mX1; ++x)
        {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                {
                    // The +1 admits offsets just outside the exact circle; at r = 2, (2,1) passes
                    // because 5 <= 5, which rounds the disc's sides.
                    if (dx * dx + dy * dy > radius * radius + 1)
                        continue;
                    best = std::max(best, m.At(x + dx, y + dy));
                }
            if (best > 0)
                out.Set(x, y, best);
        }
    return out;
}

Mask Shifted(const Mask& m, int dx, int dy)
{
    if (m.Empty())
        return Mask(m.Width(), m.Height());
    // The stored box moves with the shift, and the constructor clips away what leaves the area.
    Mask out(m.Width(), m.Height(), m.mX0 + dx, m.mY0 + dy, m.mX1 + dx, m.mY1 + dy);
    for (int y = out.mY0; y < out.mY1; ++y)
        for (int x = out.mX0; x < out.mX1; ++x)
            out.Set(x, y, m.At(x - dx, y - dy));
    return out;
}

Mask Scaled(const Mask& m, double factor)
{
    // A 100-pixel side at factor 0.3 gives 30, and at least 1.
    const int w = std::max(1, int(std::ceil(m.Width() * factor)));
    const int h = std::max(1, int(std::ceil(m.Height() * factor)));
    if (m.Empty() || factor <= 0)
        return Mask(w, h);
    // Sub-samples per target pixel and axis: enough to cover every source
    // pixel when shrinking.
    const int k = std::max(2, int(std::ceil(2.0 / factor)));
    auto sample = [&](double sx, double sy) -> double
    {
        // Bilinear between source pixel centres; outside reads as empty.
        sx -= 0.5;
        sy -= 0.5;
        const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
        const double fx = sx - ix, fy = sy - iy;
        auto at = [&](int x, int y) -> double { return m.At(x, y); };
        return (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
               (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
    };
    // The target box is padded by one source pixel on each side, because bilinear reads spread
    // that far.
    Mask out(w, h, int(std::floor((m.mX0 - 1) * factor)), int(std::floor((m.mY0 - 1) * factor)),
             int(std::ceil((m.mX1 + 1) * factor)), int(std::ceil((m.mY1 + 1) * factor)));
    for (int ty = out.mY0; ty < out.mY1; ++ty)
        for (int tx = out.mX0; tx < out.mX1; ++tx)
        {
            double sum = 0;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i)
                    sum += sample((tx + (i + 0.5) / k) / factor, (ty + (j + 0.5) / k) / factor);
            const double v = sum / (k * k);
            // Near-zero averages from the padding are left unset, so the box stays empty there.
            if (v > 1e-4)
                out.Set(tx, ty, float(std::min(1.0, v)));
        }
    return out;
}

// ---- canvas -----------------------------------------------------------------------------

Canvas::Canvas(int w, int h, Rgba fill)
    : mWidth(w), mHeight(h), mPixels(size_t(w) * size_t(h), ToArgb(fill))
{
}

void Canvas::Blend(int x, int y, Rgba c)
{
    // Zero alpha changes nothing, and full alpha simply overwrites the pixel.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || c.a <= 0)
        return;
    uint32_t& p = mPixels[size_t(y) * size_t(mWidth) + size_t(x)];
    if (c.a >= 255)
    {
        p = ToArgb(c);
        return;
    }
    const Rgba d = FromArgb(p);
    // Out alpha x 255, exactly: sa*255 + da*(255 - sa).
    const int sa = c.a;
    const int weightD = d.a * (255 - sa);
    // For sa = 128 over an opaque pixel, weightD = 255 x 127 = 32385 and outA255 = 32640 + 32385 =
    // 65025, so the alpha stays 255.
    const int outA255 = sa * 255 + weightD;
    if (outA255 == 0)
    {
        p = 0;
        return;
    }
    auto channel = [&](int s, int dc)
    { return (s * sa * 255 + dc * weightD + outA255 / 2) / outA255; };
    p = ToArgb({channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), (outA255 + 127) / 255});
}

void Canvas::Paint(const Mask& m, Rgba c, int dx, int dy)
{
    Paint(
        m, [c](int, int) { return c; }, dx, dy);
}

void Canvas::Paint(const Mask& m, const std::function<Rgba(int x, int y)>& colour, int dx, int dy)
{
    // Only the mask's stored box is visited; the colour is asked for at canvas coordinates, and
    // its alpha is scaled by the coverage.
    for (int y = m.mY0; y < m.mY1; ++y)
        for (int x = m.mX0; x < m.mX1; ++x)
        {
            const float cov = m.At(x, y);
            if (cov <= 0)
                continue;
            const int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= mWidth || ty >= mHeight)
                continue;
            Rgba c = colour(tx, ty);
            c.a = Channel(c.a * double(cov));
            Blend(tx, ty, c);
        }
}

void Canvas::Fill(int x, int y, int w, int h, Rgba c)
{
    // The rectangle is clipped to the canvas and source-over blended, not copied.
    for (int py = std::max(0, y); py < std::min(mHeight, y + h); ++py)
        for (int px = std::max(0, x); px < std::min(mWidth, x + w); ++px)
            Blend(px, py, c);
}

void Canvas::Gradient(int x, int y, int w, int h, Rgba from, Rgba to, bool vertical)
{
    const int steps = vertical ? h : w;
    for (int i = 0; i < steps; ++i)
    {
        // t = i / (steps - 1), so the first line is exactly from and the last is exactly to; h = 5
        // gives 0, 0.25, 0.5, 0.75 and 1. A single line uses from.
        const Rgba c = Mix(from, to, steps > 1 ? double(i) / (steps - 1) : 0.0);
        if (vertical)
            Fill(x, y + i, w, 1, c);
        else
            Fill(x + i, y, 1, h, c);
    }
}

void Canvas::Draw(const Canvas& src, int x, int y)
{
    // Every source pixel goes through Blend, so transparent pixels leave the target alone and
    // pixels off the target are dropped.
    for (int sy = 0; sy < src.mHeight; ++sy)
        for (int sx = 0; sx < src.mWidth; ++sx)
            Blend(x + sx, y + sy, FromArgb(src.Get(sx, sy)));
}

void Canvas::Put(const Canvas& src, int x, int y)
{
    for (int sy = 0; sy < src.mHeight; ++sy)
        for (int sx = 0; sx < src.mWidth; ++sx)
        {
            const int tx = x + sx, ty = y + sy;
            // Unlike Draw, a transparent source pixel overwrites the target too.
            if (tx >= 0 && ty >= 0 && tx < mWidth && ty < mHeight)
                Set(tx, ty, src.Get(sx, sy));
        }
}

Canvas Canvas::Cut(int x, int y, int w, int h) const
{
    // Pixels outside this canvas keep the new canvas's default Rgba(), which packs to 0.
    Canvas out(w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
        {
            const int sx = x + px, sy = y + py;
            if (sx >= 0 && sy >= 0 && sx < mWidth && sy < mHeight)
                out.Set(px, py, Get(sx, sy));
        }
    return out;
}

} // namespace content
