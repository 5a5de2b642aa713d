#pragma once
// The pictures' texture and light: per-pixel grain, smooth value noise over
// it, a colour nudged lighter or darker by either, and a top-left light
// ramp. Deterministic for a seed,
// so pictures come out the same on every run.

#include "painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace content
{

// Grain in -1..1 for a pixel, the same for the same seed.
inline double Grain(int x, int y, uint32_t seed)
{
    uint32_t h = seed ^ (uint32_t(x) * 0x9E3779B1u) ^ (uint32_t(y) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return double(h & 0xFFFF) / 32767.5 - 1.0;
}

// Smooth noise in -1..1 over cells of the given size.
inline double Smooth(double x, double y, double cell, uint32_t seed)
{
    const double gx = x / cell, gy = y / cell;
    const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
    const double fx = gx - ix, fy = gy - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Grain(ix, iy, seed), b = Grain(ix + 1, iy, seed);
    const double c = Grain(ix, iy + 1, seed), d = Grain(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// The colour lighter for positive n, darker for negative.
inline Rgba Grained(Rgba c, double n)
{
    return n >= 0 ? Lighter(c, n) : Darker(c, -n);
}

// The same, by another name where the amount is light rather than texture.
inline Rgba Shade(Rgba c, double amount)
{
    return Grained(c, amount);
}

// The colour nudged by the pixel's grain, at most `amount` either way.
inline Rgba Grained(Rgba c, int x, int y, uint32_t seed, double amount)
{
    return Grained(c, Grain(x, y, seed) * amount);
}

// Light falling from the top left: 0 at the box's top-left corner, 1 at its
// bottom right, clamped outside.
inline double Shade(int x, int y, int x0, int y0, int w, int h)
{
    const double t = (double(x - x0) / std::max(1, w) + double(y - y0) / std::max(1, h)) / 2.0;
    return std::clamp(t, 0.0, 1.0);
}

// A surface lit from the top left across the box (x0, y0, w, h), not
// clamped: up to `light` lighter at that corner, as much darker at the far
// one, with grain of `grain` over it.
inline std::function<Rgba(int, int)> LitFrom(Rgba base, double x0, double y0, double w, double h,
                                             uint32_t seed, double grain, double light)
{
    return [=](int x, int y)
    {
        const double t = ((x - x0) / std::max(1.0, w) + (y - y0) / std::max(1.0, h)) / 2;
        const Rgba c =
            t < 0.5 ? Lighter(base, light * (0.5 - t) * 2) : Darker(base, light * (t - 0.5) * 2);
        return Grained(c, Grain(x, y, seed) * grain);
    };
}

} // namespace content
