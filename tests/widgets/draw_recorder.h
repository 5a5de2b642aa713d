#pragma once
// A destination image that records the matrix draws it receives instead of
// drawing them (scaled and rotated images reach the destination that way),
// and a scripted stand-in for the project's random numbers.

#include "graphics/xe_color.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "platform/random.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace xetest
{

class DrawRecorder : public FrameworkX::Image
{
public:
    struct Draw
    {
        FrameworkX::Image* image;
        float x, y;
        FrameworkX::Matrix3x3 matrix;
        FrameworkX::Color color;
        int mode;
        FrameworkX::Rect src;
    };

    DrawRecorder(int w = 1024, int h = 768)
    {
        mWidth = w;
        mHeight = h;
    }
    void BlitMatrix(FrameworkX::Image* image, float x, float y, const FrameworkX::Matrix3x3& matrix,
                    const FrameworkX::Rect&, const FrameworkX::Color& color, int mode,
                    const FrameworkX::Rect& src, bool) override
    {
        mDraws.push_back({image, x, y, matrix, color, mode, src});
    }

    std::vector<Draw> mDraws;
};

// Rand returns the given numbers over and over while this lives; with a seed
// instead, the numbers of a generator of its own, so the project's generator
// is left as it was. (Rand calls a copy of the source, so the state lives
// outside it.)
class ScopedRand
{
public:
    explicit ScopedRand(std::vector<int> values)
    {
        auto state = std::make_shared<std::pair<std::vector<int>, size_t>>(std::move(values), 0);
        platform::SetRandSource([state]
                                { return state->first[state->second++ % state->first.size()]; });
    }
    explicit ScopedRand(uint32_t seed)
    {
        auto state = std::make_shared<uint32_t>(seed);
        platform::SetRandSource(
            [state]
            {
                *state = *state * 214013u + 2531011u;
                return int((*state >> 16) & 0x7FFF);
            });
    }
    ~ScopedRand() { platform::SetRandSource(nullptr); }
    ScopedRand(const ScopedRand&) = delete;
    ScopedRand& operator=(const ScopedRand&) = delete;
};

} // namespace xetest
