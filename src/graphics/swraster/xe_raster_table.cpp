/*
 * Maps a set of drawing flags and a pixel format to a triangle fill routine, using two static
 * tables of function pointers: one for ordinary fills and one for additive fills.
 * InitTriangleFillTable must run first, because until then every entry is null, the lookups return
 * null and the Select functions draw nothing. A lookup sets one index bit per flag and then one
 * group bit for the destination format. A format other than 0x888, 0x565 or 0x555 gets no group
 * bit.
 */
#include "graphics/swraster/xe_raster_table.h"

namespace FrameworkX
{

// Four format groups of 32 entries each, indexed within a group by the five flag bits.
TriangleFillProc gTriangleFillTable[128] = {};
// Eight additive entries per group, indexed by three flag bits.
TriangleFillProc gTriangleAddTable[32] = {};

// Used for combinations that draw nothing, such as no texture and no vertex colour; it ignores
// every argument.
void FillTriangleNone(const FixedVertex*, void*, int, const SpanTexture*, const SpanColor*,
                      const SpanClip*)
{
}

// Each group routine writes its own slice of both tables, and the group offsets keep the slices
// apart.
void InitTriangleFillTable()
{
    Raster::FillGroupArgb8888(gTriangleFillTable + TRIFILL_GROUP_8888,
                              gTriangleAddTable + TRIADD_GROUP_8888);
    Raster::FillGroupRgb888(gTriangleFillTable + TRIFILL_GROUP_888,
                            gTriangleAddTable + TRIADD_GROUP_888);
    Raster::FillGroupRgb565(gTriangleFillTable + TRIFILL_GROUP_565,
                            gTriangleAddTable + TRIADD_GROUP_565);
    Raster::FillGroupRgb555(gTriangleFillTable + TRIFILL_GROUP_555,
                            gTriangleAddTable + TRIADD_GROUP_555);
}

TriangleFillProc TriangleFillEntry(int textured, int blend, int vertexColor, int color,
                                   int bilinear, int format)
{
    unsigned index = (textured ? TRIFILL_TEXTURED : 0u) | (blend ? TRIFILL_BLEND : 0u) |
                     (vertexColor ? TRIFILL_VERTEX_COLOR : 0u) | (color ? TRIFILL_COLOR : 0u) |
                     (bilinear ? TRIFILL_BILINEAR : 0u);
    if (format == 0x888)
        index |= TRIFILL_GROUP_888;
    else if (format == 0x565)
        index |= TRIFILL_GROUP_565;
    else if (format == 0x555)
        index |= TRIFILL_GROUP_555;
    return gTriangleFillTable[index];
}

TriangleFillProc TriangleAddEntry(int bilinear, int color, int alphaScales, int format)
{
    unsigned index = (bilinear ? TRIADD_BILINEAR : 0u) | (color ? TRIADD_COLOR : 0u) |
                     (alphaScales ? TRIADD_ALPHA : 0u);
    if (format == 0x888)
        index |= TRIADD_GROUP_888;
    else if (format == 0x565)
        index |= TRIADD_GROUP_565;
    else if (format == 0x555)
        index |= TRIADD_GROUP_555;
    return gTriangleAddTable[index];
}

void SelectTriangleFill(int textured, int blend, int vertexColor, int color, int bilinear,
                        int format, const FixedVertex* records, void* bits, int pitch,
                        const SpanTexture* texture, const SpanColor* spanColor,
                        const SpanClip* clip)
{
    TriangleFillProc fill =
        TriangleFillEntry(textured, blend, vertexColor, color, bilinear, format);
    // A null entry, as found before initialisation, skips the call.
    if (fill)
        fill(records, bits, pitch, texture, spanColor, clip);
}

void SelectTriangleAdd(int bilinear, int color, int alphaScales, int format,
                       const FixedVertex* records, void* bits, int pitch,
                       const SpanTexture* texture, const SpanColor* spanColor, const SpanClip* clip)
{
    TriangleFillProc fill = TriangleAddEntry(bilinear, color, alphaScales, format);
    if (fill)
        fill(records, bits, pitch, texture, spanColor, clip);
}

} // namespace FrameworkX
