#pragma once
// The anti-aliased line walk shared by memory images and surface images, so
// a smooth line looks the same on either; each kind blends the covered pixels
// its own way.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace FrameworkX
{

// Smooth line end points beyond this are refused: the drawing context clips
// lines, and the fixed-point walk must not overflow.
constexpr double kMaxSmoothCoordinate = 1e9;

// 16.16 position of a double, saturated far outside any image.
inline int64_t ToFixed16(double v)
{
    const double f = v * 65536.0;
    if (f >= 4e15)
        return int64_t(4e15);
    if (f <= -4e15)
        return -int64_t(4e15);
    return int64_t(f);
}

// The anti-aliased walk: from the end with the smaller whole y, along y when the whole x
// distance is the smaller and along x otherwise, in 16.16 fixed point; each
// step covers the pixel on the line with 255 - f and its neighbour across the
// line (to the right, or below) with f. Only pixels inside width x height
// reach plot, and the walk skips the rows or columns outside, so a long line
// costs no more than its visible part.
template <typename Plot>
void WalkSmoothLine(double x1, double y1, double x2, double y2, int width, int height,
                    const Plot& plot)
{
    for (double v : {x1, y1, x2, y2})
        if (!(std::fabs(v) <= kMaxSmoothCoordinate)) // also false for NaN
            return;
    if (int64_t(y2) < int64_t(y1))
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t ix0 = int64_t(x1), iy0 = int64_t(y1);
    const int64_t ix1 = int64_t(x2), iy1 = int64_t(y2);
    auto put = [&](int64_t px, int64_t py, uint32_t cover)
    {
        if (px >= 0 && py >= 0 && px < width && py < height)
            plot(int(px), int(py), cover);
    };
    if (std::abs(ix1 - ix0) < iy1 - iy0)
    {
        const double slope = (x2 - x1) / (y2 - y1);
        const int64_t start = ToFixed16(x1 + double(iy0 - y1) * slope);
        const int64_t step = ToFixed16(slope);
        const int64_t last = std::min<int64_t>(iy1, int64_t(height) - 1);
        for (int64_t y = std::max<int64_t>(iy0, 0); y <= last; ++y)
        {
            const int64_t xf = start + (y - iy0) * step;
            const int64_t px = xf >> 16;
            const uint32_t f = uint32_t(xf >> 8) & 0xFF;
            put(px, y, 255 - f);
            put(px + 1, y, f);
        }
        return;
    }
    const int64_t dir = ix1 >= ix0 ? 1 : -1;
    const double slope = (y2 - y1) / (x2 - x1) * double(dir);
    const int64_t start = ToFixed16(y1 + (double(ix0) - x1) * double(dir) * slope);
    const int64_t step = ToFixed16(slope);
    // Steps whose column lies inside the image.
    const int64_t steps = std::abs(ix1 - ix0);
    const int64_t first = std::max<int64_t>(0, dir > 0 ? -ix0 : ix0 - (int64_t(width) - 1));
    const int64_t last = std::min<int64_t>(steps, dir > 0 ? int64_t(width) - 1 - ix0 : ix0);
    for (int64_t k = first; k <= last; ++k)
    {
        const int64_t yf = start + k * step;
        const int64_t py = yf >> 16;
        const uint32_t f = uint32_t(yf >> 8) & 0xFF;
        put(ix0 + k * dir, py, 255 - f);
        put(ix0 + k * dir, py + 1, f);
    }
}

} // namespace FrameworkX
