#pragma once
// A slow reference rasteriser written straight from the rules: vertex lists
// copied by value, flags tested per pixel, channels unpacked, every value
// stepped pixel by pixel. It shares no code with the library and serves as
// the oracle of the differential tests.

#include "graphics/swraster/xe_raster.h"

#include <cstdint>

namespace rasterref
{

struct RefTexture
{
    const uint32_t* bits; // null: the texture yields no pixels
    int width;
    int height;
    bool hasTrans;
    bool hasAlpha;
};

// The strip entry. The texture's flags are taken as given.
void RefRasterizeStrip(const FrameworkX::Rect& clip, const FrameworkX::Color& color,
                       const FrameworkX::TriangleVertex* vertices, int count,
                       const RefTexture* texture, void* bits, int pitch, int format, bool bilinear,
                       bool vertexColor);

// One triangle by the features of a selectable table entry; format is the
// group (0 ARGB, 1 RGB, 2 565, 3 555).
void RefFillTriangle(int group, bool textured, bool blend, bool vertexColor, bool color,
                     bool bilinear, const FrameworkX::FixedVertex* records, void* bits, int pitch,
                     const FrameworkX::SpanTexture& texture, const FrameworkX::SpanColor& spanColor,
                     const FrameworkX::SpanClip& clip);

// The bilinear colour at (u, v), computed channel by channel.
uint32_t RefBilinear(const FrameworkX::SpanTexture& texture, uint32_t u, uint32_t v);

} // namespace rasterref
