// How far two pictures of the same scene lie apart, for checking that a
// change to the drawing code leaves the game's look as it was: pixels that
// differ at all, pixels whose largest channel difference is above the
// tolerance, the largest difference and the mean one. Two runs of one build
// already differ where particles and weather move, so a change is judged
// against that: compare two frames of the old build, then old against new.
//
//   frame_diff [--tolerance N] a.png b.png     (N: per channel, default 8)
//
// Prints one line; exit 1 when the pictures cannot be read or differ in size.

#include "resources/xe_image_lib.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace FrameworkX;

int main(int argc, char** argv)
{
    int tolerance = 8;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "--tolerance")
    {
        tolerance = std::atoi(argv[2]);
        first = 3;
    }
    if (argc - first != 2)
    {
        std::fprintf(stderr, "usage: frame_diff [--tolerance N] a.png b.png\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<ImageLib::Image> a(ImageLib::ReadPng(argv[first], &error));
    std::unique_ptr<ImageLib::Image> b(a ? ImageLib::ReadPng(argv[first + 1], &error) : nullptr);
    if (!a || !b)
    {
        std::fprintf(stderr, "frame_diff: %s\n", error.c_str());
        return 1;
    }
    if (a->mWidth != b->mWidth || a->mHeight != b->mHeight)
    {
        std::fprintf(stderr, "frame_diff: %dx%d against %dx%d\n", a->mWidth, a->mHeight,
                     b->mWidth, b->mHeight);
        return 1;
    }
    const size_t n = size_t(a->mWidth) * size_t(a->mHeight);
    size_t differing = 0, beyond = 0;
    int largest = 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        int most = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int d = std::abs(int((a->mBits[i] >> shift) & 0xFF) - int((b->mBits[i] >> shift) & 0xFF));
            most = std::max(most, d);
            sum += d;
        }
        differing += most > 0;
        beyond += most > tolerance;
        largest = std::max(largest, most);
    }
    std::printf("%zu pixels: %.3f%% differ, %.3f%% by more than %d; largest %d, mean %.4f a channel\n",
                n, 100.0 * double(differing) / double(n), 100.0 * double(beyond) / double(n),
                tolerance, largest, sum / double(n * 4));
    return 0;
}
