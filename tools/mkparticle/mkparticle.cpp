// Developer tool: draws the demo game's particle images and writes them as
// PNG under a game folder.
//
//   mkparticle <game folder>
//
// Writes:
//   images/effects/particle_sparkle01.png  32x32 soft round dot
//                                           (MV_IMG_PARTICLE_SPARKLE01)
//   images/title/particle_tscr.png         32x32 soft four-pointed glint
//                                           (MV_IMG_PARTICLE_TSCR)
// Both are white with graded alpha, so the colour comes from the emitters.
// Nothing is random: two runs write the same bytes. Exit status 0 on
// success, 1 when a file cannot be written, 2 for a usage error. The output
// is committed; run it again only to change the images.

#include "platform/files.h"
#include "resources/xe_image_lib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace
{

constexpr int kSize = 32;

// Alpha in 0..1 at a point given relative to the centre, in units of the
// image's half size.
using Shape = std::function<double(double x, double y)>;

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

// Samples the shape 4 x 4 times per pixel.
bool Write(const std::string& path, const Shape& shape)
{
    FrameworkX::ImageLib::Image image;
    if (!image.Allocate(kSize, kSize))
        return false;
    const double half = kSize / 2.0;
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px)
        {
            double sum = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    sum += shape((px + (sx + 0.5) / 4 - half) / half,
                                 (py + (sy + 0.5) / 4 - half) / half);
            const int alpha = int(std::lround(std::clamp(sum / 16, 0.0, 1.0) * 255));
            image.GetBits()[py * kSize + px] = uint32_t(alpha) << 24 | 0xFFFFFFu;
        }
    std::string error;
    if (!FrameworkX::ImageLib::WritePng(path, &image, &error))
    {
        std::fprintf(stderr, "mkparticle: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkparticle <game folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    for (const char* folder : {"/images/effects", "/images/title"})
        platform::MakeDirectories(root + folder);
    const bool ok = Write(root + "/images/effects/particle_sparkle01.png", SoftDot) &&
                    Write(root + "/images/title/particle_tscr.png", Glint);
    return ok ? 0 : 1;
}
