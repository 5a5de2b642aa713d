// Particle images: soft white shapes with graded alpha, so that the colour
// comes from the emitters. Each shape is a function of the position relative
// to the image's centre, sampled 4 x 4 times per pixel.
//
//   images/effects/particle_sparkle01.png  32x32 soft round dot
//   images/title/particle_tscr.png         32x32 soft four-pointed glint

#include "particles.h"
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
    };
    return images;
}

bool MakeParticles(Output& out)
{
    bool ok = true;
    for (const ParticleImage& p : ParticleImages())
        ok &= out.Write(std::string(p.mPath) + ".png", ParticlePng(p.mWidth, p.mHeight, p.mShape));
    return ok;
}

} // namespace content
