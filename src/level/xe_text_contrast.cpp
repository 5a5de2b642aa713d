// Contrast of text colours against box pictures: the luminance arithmetic
// and the reading of a picture's mean colour.

#include "level/xe_text_contrast.h"

#include "graphics/xe_image.h"
#include "graphics/xe_memory_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace xetext
{
namespace
{

// Channels are clamped to 0..255 and then linearised: small values use the linear segment and the
// rest the 2.4 power curve. For example, 128 gives c ≈ 0.502 and about 0.216.
float Linear(int channel)
{
    const float c = static_cast<float>(std::clamp(channel, 0, 255)) / 255.0f;
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The weights sum to 1, so luminance lies in 0..1; alpha is ignored.
float Luminance(const FrameworkX::Color& c)
{
    return 0.2126f * Linear(c.mRed) + 0.7152f * Linear(c.mGreen) + 0.0722f * Linear(c.mBlue);
}

} // namespace

float ContrastRatio(const FrameworkX::Color& a, const FrameworkX::Color& b)
{
    const float la = Luminance(a);
    const float lb = Luminance(b);
    // The 0.05 offsets keep the ratio finite for black: black on white gives 1.05 / 0.05 = 21, and
    // equal colours give 1. The order of the arguments does not matter.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

FrameworkX::Color ReadableOn(const FrameworkX::Color& background,
                             const FrameworkX::Color& preferred)
{
    if (ContrastRatio(background, preferred) >= kMinContrast)
        return preferred;
    // Starting from preferred's own ratio means an ink replaces it only when strictly better, even
    // when nothing reaches kMinContrast.
    FrameworkX::Color best = preferred;
    float bestRatio = ContrastRatio(background, preferred);
    for (const FrameworkX::Color& ink : {kDarkInk, kLightInk})
    {
        const float ratio = ContrastRatio(background, ink);
        if (ratio > bestRatio)
        {
            bestRatio = ratio;
            // The ink keeps preferred's alpha, so a translucent text colour stays translucent.
            best = FrameworkX::Color(ink.mRed, ink.mGreen, ink.mBlue, preferred.mAlpha);
        }
    }
    return best;
}

bool MeanColor(FrameworkX::Image* image, const FrameworkX::Rect& area, FrameworkX::Color& out)
{
    // Only memory images expose pixels; a null pointer or any other image gives false.
    auto* memory = dynamic_cast<FrameworkX::MemoryImage*>(image);
    if (!memory || memory->mWidth <= 0 || memory->mHeight <= 0)
        return false;
    // Clipping keeps every read inside the picture; an area wholly outside it leaves an empty cut.
    const FrameworkX::Rect cut =
        area.Intersection(FrameworkX::Rect(0, 0, memory->mWidth, memory->mHeight));
    if (cut.mWidth <= 0 || cut.mHeight <= 0)
        return false;
    const uint32_t* bits = memory->GetBits();
    if (!bits)
        return false;
    uint64_t sum[3] = {0, 0, 0};
    uint64_t count = 0;
    for (int y = cut.mY; y < cut.mY + cut.mHeight; ++y)
        for (int x = cut.mX; x < cut.mX + cut.mWidth; ++x)
        {
            // Pixels are 32-bit and row-major with a stride of mWidth, alpha in the top byte and
            // then red, green and blue.
            const uint32_t p = bits[static_cast<size_t>(y) * static_cast<size_t>(memory->mWidth) +
                                    static_cast<size_t>(x)];
            // Pixels below half alpha are skipped, so transparent margins do not pull the mean.
            if ((p >> 24) < 128)
                continue;
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
            ++count;
        }
    if (count == 0)
        return false;
    // Integer division rounds each mean down.
    out = FrameworkX::Color(static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                            static_cast<int>(sum[2] / count));
    return true;
}

FrameworkX::Color ReadableOnImage(FrameworkX::Image* image, const FrameworkX::Rect& area,
                                  const FrameworkX::Color& preferred)
{
    FrameworkX::Color background;
    // When the picture cannot be read, preferred is returned unchanged.
    if (!MeanColor(image, area, background))
        return preferred;
    return ReadableOn(background, preferred);
}

} // namespace xetext
