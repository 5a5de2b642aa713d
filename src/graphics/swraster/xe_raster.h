#pragma once
// Software triangle rasteriser: strips of textured and coloured triangles,
// clipped to a rectangle and drawn by scan-line fill routines into 32-bit
// ARGB, 32-bit RGB, 565 and 555 pixel buffers.
//
// Fill routines are picked from a 128-entry table indexed by destination
// format group and five feature flags, so no routine tests a feature per pixel;
// the additive ones from a table of their own.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"

#include <cstdint>

namespace FrameworkX
{

class MemoryImage;

// One vertex converted for the fill routines. x and y are 16.16 pixels, the
// colour channels 0..255 shifted left by 16, u and v 16.16 texels.
struct FixedVertex
{
    int32_t x;
    int32_t y;
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t u;
    int32_t v;
};

// The texture as the fill routines read it: 32-bit ARGB texels, width per
// row, no gap. A texel index not below texelCount lies outside the texture.
struct SpanTexture
{
    const uint32_t* bits;
    int width;
    uint32_t texelCount;
};

// The drawing colour, each field 0..255.
struct SpanColor
{
    int alpha;
    int red;
    int green;
    int blue;
};

// The pixels a fill routine may write: columns x0..x1-1, rows y0..y1-1.
// Fill routines never write outside it, whatever the vertices hold. Where
// `columns` is set (additive routines only), row y0 + k may also be cut to
// columns[2k]..columns[2k + 1]-1: the caller knows that the pixels beyond
// add nothing.
struct SpanClip
{
    int x0;
    int y0;
    int x1;
    int y1;
    const int32_t* columns = nullptr;
};

// Draws one triangle given as three consecutive records, in any order. The
// records are left unchanged.
using TriangleFillProc = void (*)(const FixedVertex* records, void* bits, int pitch,
                                  const SpanTexture* texture, const SpanColor* color,
                                  const SpanClip* clip);

// Table index bits: format group in bits 5-6, then the feature flags.
enum : unsigned
{
    TRIFILL_BILINEAR = 0x01,
    TRIFILL_COLOR = 0x02,
    TRIFILL_VERTEX_COLOR = 0x04,
    TRIFILL_BLEND = 0x08,
    TRIFILL_TEXTURED = 0x10,
    TRIFILL_GROUP_8888 = 0x00,
    TRIFILL_GROUP_888 = 0x20,
    TRIFILL_GROUP_565 = 0x40,
    TRIFILL_GROUP_555 = 0x60,
};

// Empty until InitTriangleFillTable runs; an empty entry draws nothing.
extern TriangleFillProc gTriangleFillTable[128];

// The additive routines: textured only, each texel's colour added to the
// pixel channel by channel, saturating, by the additive blits' formulas
// (xe_add_pixel.h); times the drawing colour's channel * alpha / 255 when
// tinted. Into 32-bit pixels the alpha is kept and, where TRIADD_ALPHA is
// set, the colour is first scaled by the texel's alpha; into 16-bit pixels
// the texels are native values (colour weighted by alpha, packed like the
// destination in the low 16 bits). A bilinear texel is weighted by its
// alpha already.
enum : unsigned
{
    TRIADD_BILINEAR = 0x01,
    TRIADD_COLOR = 0x02,
    TRIADD_ALPHA = 0x04,
    TRIADD_GROUP_8888 = 0x00,
    TRIADD_GROUP_888 = 0x08,
    TRIADD_GROUP_565 = 0x10,
    TRIADD_GROUP_555 = 0x18,
};
extern TriangleFillProc gTriangleAddTable[32];

// Fills every entry; calling it again changes nothing.
void InitTriangleFillTable();

// Forms the table index from the flags (each set when non-zero) and the
// destination's pixel format code (0x8888, 0x888, 0x565, 0x555; any other
// code counts as 0x8888) and calls the entry with the remaining arguments.
void SelectTriangleFill(int textured, int blend, int vertexColor, int color, int bilinear,
                        int format, const FixedVertex* records, void* bits, int pitch,
                        const SpanTexture* texture, const SpanColor* spanColor,
                        const SpanClip* clip);

// The additive counterpart: forms the index of gTriangleAddTable the same
// way (any other format code counting as 0x8888) and calls the entry.
void SelectTriangleAdd(int bilinear, int color, int alphaScales, int format,
                       const FixedVertex* records, void* bits, int pitch,
                       const SpanTexture* texture, const SpanColor* spanColor,
                       const SpanClip* clip);

// The entries the two calls above would call (null when empty).
TriangleFillProc TriangleFillEntry(int textured, int blend, int vertexColor, int color,
                                   int bilinear, int format);
TriangleFillProc TriangleAddEntry(int bilinear, int color, int alphaScales, int format);

// The routine of the entries that draw nothing.
void FillTriangleNone(const FixedVertex* records, void* bits, int pitch, const SpanTexture* texture,
                      const SpanColor* color, const SpanClip* clip);

// Draws a strip of count vertices: triangle k is (k, k+1, k+2) for even k and
// (k, k+2, k+1) for odd k. Each is clipped to clip (left/top inclusive, right
// and bottom at x + width - 1 and y + height - 1) and drawn as a fan.
// bits addresses pixel (0, 0) of the destination, pitch is in bytes and
// format is the destination's pixel format code. The colour tints unless it
// is Color::White; vertex colours apply only when vertexColor is set, and
// then a vertex colour of 0 is transparent black. Without a texture and
// without vertex colours nothing is drawn.
//
// With `additive` the texture is added instead (gTriangleAddTable): its
// own pixels, their colour scaled by their alpha where the texture has an
// alpha between 0 and 255 (32-bit destinations only), or the values given
// in their place, one per texel, already weighted (a surface's native
// values; nearest texels then, whatever bilinear says). Vertex colours take
// no part, and an untextured strip adds nothing.
//
// A window, where given, names the only pixels the draw can change, each
// row's columns columns[2k]..columns[2k + 1]-1 of rows top + k below
// bottom (the columns within the clip's): the rest would add 0 to every
// channel and are left without reading their texels.
struct AddWindow
{
    int top;
    int bottom;
    const int32_t* columns;
};
struct AdditiveSource
{
    const uint32_t* values;
    const AddWindow* window = nullptr;
};
void RasterizeTriangleStrip(const Rect& clip, const Color& color, const TriangleVertex* vertices,
                            int count, MemoryImage* texture, void* bits, int pitch, int format,
                            bool bilinear, bool vertexColor,
                            const AdditiveSource* additive = nullptr);

} // namespace FrameworkX
