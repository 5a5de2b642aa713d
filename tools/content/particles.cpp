// Particle images: soft white shapes with graded alpha, so that the colour
// comes from the emitters. Each shape is a function of the position relative
// to the image's centre, sampled 4 x 4 times per pixel.
//
//   images/title/particle_tscr.png         32x32 soft four-pointed glint
//   images/effects/particle_*.png          dots, glints, a star, a spark, a
//                                          flame, a rain streak, a leaf, a
//                                          cloud, a ring and three runes

#include "particles.h"
#include "art.h"
#include "content.h"
#include "image_files.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace content
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// A disc whose alpha falls smoothly from the centre to nothing at the rim.
double SoftDot(double x, double y)
{
    const double d = std::sqrt(x * x + y * y);
    if (d >= 1)
        return 0;
    const double t = 1 - d;
    return t * t * (3 - 2 * t);
}

// A small bright core with a faint halo and two thin rays along the axes
// that taper to the edges.
double Glint(double x, double y)
{
    const double d = std::sqrt(x * x + y * y);
    const double core = std::exp(-d * d * 40);
    const double halo = 0.35 * std::max(0.0, 1 - d) * std::max(0.0, 1 - d);
    auto ray = [](double along, double across)
    {
        const double width = 0.06 * (1 - std::fabs(along));
        if (width <= 0)
            return 0.0;
        return std::exp(-(across * across) / (width * width)) * (1 - std::fabs(along));
    };
    return std::min(1.0, core + halo + 0.8 * (ray(x, y) + ray(y, x)));
}

// Smooth step of t over 0..1.
double Smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A five-pointed star with soft edges and a bright core.
double Star(double x, double y)
{
    const double d = std::sqrt(x * x + y * y);
    const double a = std::atan2(y, x) + kPi / 2;
    const double reach = 0.4 + 0.55 * std::pow(std::fabs(std::cos(2.5 * a)), 4);
    return std::min(1.0, Smooth((reach - d) / 0.18) + 0.5 * std::exp(-d * d * 12));
}

// A hot core with four short rays on the diagonals.
double Spark(double x, double y)
{
    const double u = (x + y) * 0.7071, v = (x - y) * 0.7071;
    auto ray = [](double along, double across)
    { return std::exp(-across * across / 0.004) * std::max(0.0, 1 - std::fabs(along)); };
    const double d2 = x * x + y * y;
    return std::min(1.0, std::exp(-d2 * 18) + 0.9 * (ray(u, v) + ray(v, u)));
}

// A teardrop, pointed at the top, brighter toward its base.
double Flame(double x, double y)
{
    const double t = (y + 1) / 2; // 0 top .. 1 bottom
    const double half = 0.85 * std::sin(kPi * std::pow(t, 0.7));
    return Smooth((half - std::fabs(x)) / 0.3) * (0.45 + 0.55 * t);
}

// A streak fading toward its top.
double Rain(double x, double y)
{
    return std::pow(std::max(0.0, 1 - std::fabs(x)), 2) * std::pow((y + 1) / 2, 1.5);
}

// A leaf along the diagonal with a fainter midrib.
double Leaf(double x, double y)
{
    const double u = (x - y) * 0.7071 / 0.95, v = (x + y) * 0.7071;
    const double half = 0.42 * (1 - u * u);
    if (half <= 0)
        return 0;
    const double body = Smooth((half - std::fabs(v)) / 0.08);
    return std::fabs(v) < 0.04 ? body * 0.55 : body;
}

// Five soft blobs.
double Cloud(double x, double y)
{
    const double blobs[5][3] = {{-0.55, 0.2, 0.45},
                                {-0.15, -0.15, 0.6},
                                {0.3, 0.05, 0.55},
                                {0.62, 0.3, 0.35},
                                {0.0, 0.35, 0.5}};
    double sum = 0;
    for (const auto& b : blobs)
    {
        const double dx = (x - b[0]) / b[2], dy = (y - b[1]) / (b[2] * 1.4);
        sum += std::exp(-(dx * dx + dy * dy) * 2.2);
    }
    return std::min(1.0, sum * 0.8);
}

double Ring(double x, double y)
{
    const double d = std::sqrt(x * x + y * y);
    const double k = (d - 0.68) / 0.13;
    return std::exp(-k * k);
}

// The distance from a point to a segment.
double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Glowing strokes along segments given as x0 y0 x1 y1.
double Strokes(double x, double y, const double (*segments)[4], int count)
{
    double d = 10;
    for (int i = 0; i < count; ++i)
        d = std::min(d, SegmentDistance(x, y, segments[i][0], segments[i][1], segments[i][2],
                                        segments[i][3]));
    return std::min(1.0, std::exp(-d * d / 0.004) + 0.35 * std::exp(-d * d / 0.05));
}

// The three element runes: fire a triangle up, water a triangle down, air a
// triangle up crossed by a bar.
const double kUp[3][4] = {{0, -0.7, 0.65, 0.5}, {0.65, 0.5, -0.65, 0.5}, {-0.65, 0.5, 0, -0.7}};
const double kDown[3][4] = {{0, 0.7, 0.65, -0.5}, {0.65, -0.5, -0.65, -0.5}, {-0.65, -0.5, 0, 0.7}};
const double kAir[4][4] = {{0, -0.7, 0.65, 0.5},
                           {0.65, 0.5, -0.65, 0.5},
                           {-0.65, 0.5, 0, -0.7},
                           {-0.55, 0.05, 0.55, 0.05}};

double RuneFire(double x, double y)
{
    return Strokes(x, y, kUp, 3);
}

double RuneWater(double x, double y)
{
    return Strokes(x, y, kDown, 3);
}

double RuneAir(double x, double y)
{
    return Strokes(x, y, kAir, 4);
}

// The shape sampled 4 x 4 times per pixel over a w x h image; positions are
// given in units of the half width and half height.
std::string ParticlePng(int w, int h, ParticleShape shape)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    const double halfW = w / 2.0, halfH = h / 2.0;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
        {
            double sum = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    sum += shape((px + (sx + 0.5) / 4 - halfW) / halfW,
                                 (py + (sy + 0.5) / 4 - halfH) / halfH);
            const int alpha = int(std::lround(std::clamp(sum / 16, 0.0, 1.0) * 255));
            pixels[size_t(py) * size_t(w) + size_t(px)] = uint32_t(alpha) << 24 | 0xFFFFFFu;
        }
    return EncodePng({pixels.data(), w, h});
}

} // namespace

const std::vector<ParticleImage>& ParticleImages()
{
    static const std::vector<ParticleImage> images = {
        {"TitleScreen", "PARTICLE_TSCR", "images/title/particle_tscr", 32, 32, Glint},
        {"Effects", "PARTICLE_SPARKLE01", "images/effects/particle_sparkle01", 32, 32, SoftDot},
        {"Effects", "PARTICLE_SPARKLE02", "images/effects/particle_sparkle02", 64, 64, Glint},
        {"Effects", "PARTICLE_DOT", "images/effects/particle_dot", 16, 16, SoftDot},
        {"Effects", "PARTICLE_STAR", "images/effects/particle_star", 16, 16, Star},
        {"Effects", "PARTICLE_SPARK", "images/effects/particle_spark", 16, 16, Spark},
        {"Effects", "PARTICLE_FLAME", "images/effects/particle_flame", 32, 48, Flame},
        {"Effects", "PARTICLE_RAIN", "images/effects/particle_rain", 4, 24, Rain},
        {"Effects", "PARTICLE_LEAF", "images/effects/particle_leaf", 24, 24, Leaf},
        {"Effects", "PARTICLE_CLOUD", "images/effects/particle_cloud", 128, 64, Cloud},
        {"Effects", "PARTICLE_RING", "images/effects/particle_ring", 64, 64, Ring},
        {"Effects", "PARTICLE_RUNE_AIR", "images/effects/particle_rune_air", 48, 48, RuneAir},
        {"Effects", "PARTICLE_RUNE_FIRE", "images/effects/particle_rune_fire", 48, 48, RuneFire},
        {"Effects", "PARTICLE_RUNE_WATER", "images/effects/particle_rune_water", 48, 48, RuneWater},
    };
    return images;
}

std::vector<ArtEntry> ParticleArt()
{
    std::vector<ArtEntry> art;
    for (const ParticleImage& p : ParticleImages())
    {
        ArtEntry e;
        e.mGroup = p.mGroup;
        e.mId = std::string("MV_IMG_") + p.mId;
        e.mPath = p.mPath;
        e.mCelWidth = p.mWidth;
        e.mCelHeight = p.mHeight;
        art.push_back(e);
    }
    return art;
}

bool MakeParticles(Output& out)
{
    bool ok = true;
    for (const ParticleImage& p : ParticleImages())
        ok &= out.Write(std::string(p.mPath) + ".png", ParticlePng(p.mWidth, p.mHeight, p.mShape));
    return ok;
}

} // namespace content
