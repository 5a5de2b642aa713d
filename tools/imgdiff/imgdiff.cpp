// Compares a frame a whole-game run kept with its reference picture: two
// PNGs of the same size are alike when at most a given fraction of their
// cells (squares of block x block pixels, averaged) differ in some colour
// channel by more than a tolerance. Small differences (rounding of blends;
// with blocks, the random sparkles and raindrops of a scene) pass; a missing
// object, a wrong screen or a shifted layout does not. Exit 0 alike, 1
// different, 2 when a file cannot be read or the sizes differ.
//   xe-imgdiff <frame.png> <reference.png> [tolerance 0-255] [max fraction 0-1] [block]

#include "resources/xe_image_lib.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

int Channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFFu);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 6)
    {
        std::fprintf(stderr,
                     "usage: xe-imgdiff <frame.png> <reference.png> [tolerance] [max fraction] [block]\n");
        return 2;
    }
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 24;
    const double maxFraction = argc > 4 ? std::atof(argv[4]) : 0.02;
    const int block = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    std::string error;
    std::unique_ptr<FrameworkX::ImageLib::Image> frame(FrameworkX::ImageLib::ReadPng(argv[1], &error));
    if (!frame)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<FrameworkX::ImageLib::Image> reference(FrameworkX::ImageLib::ReadPng(argv[2], &error));
    if (!reference)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (frame->GetWidth() != reference->GetWidth() || frame->GetHeight() != reference->GetHeight())
    {
        std::fprintf(stderr, "%s is %dx%d, %s is %dx%d\n", argv[1], frame->GetWidth(),
                     frame->GetHeight(), argv[2], reference->GetWidth(), reference->GetHeight());
        return 2;
    }
    const int width = frame->GetWidth();
    const int height = frame->GetHeight();
    size_t cells = 0;
    size_t differing = 0;
    int worst = 0;
    for (int top = 0; top < height; top += block)
        for (int left = 0; left < width; left += block)
        {
            // Channel sums of the cell in both pictures.
            long long sums[2][4] = {};
            const int bottom = std::min(top + block, height);
            const int right = std::min(left + block, width);
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                {
                    const size_t at = size_t(y) * size_t(width) + size_t(x);
                    for (int c = 0; c < 4; ++c)
                    {
                        sums[0][c] += Channel(frame->GetBits()[at], 8 * c);
                        sums[1][c] += Channel(reference->GetBits()[at], 8 * c);
                    }
                }
            const long long count = (bottom - top) * (right - left);
            int most = 0;
            for (int c = 0; c < 4; ++c)
                most = std::max(most, int(std::llabs(sums[0][c] - sums[1][c]) / count));
            worst = std::max(worst, most);
            ++cells;
            if (most > tolerance)
                ++differing;
        }
    const double fraction = double(differing) / double(cells);
    const bool alike = fraction <= maxFraction;
    std::printf("%s: %zu of %zu cells of %dx%d differ by more than %d (%.4f, allowed %.4f; "
                "largest %d): %s\n",
                argv[1], differing, cells, block, block, tolerance, fraction, maxFraction, worst,
                alike ? "alike" : "different");
    return alike ? 0 : 1;
}
