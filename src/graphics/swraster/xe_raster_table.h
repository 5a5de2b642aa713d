#pragma once
// How the 128 table entries map to fill routines. Each format group has its
// own routines, except that 32-bit RGB shares the plain textured copy with
// 32-bit ARGB (their opaque stores are the same).

#include "graphics/swraster/xe_raster_fill.h"

#include <utility>

namespace FrameworkX
{
namespace Raster
{

// The routine for the low five index bits `kLow` within group F.
template <Format F, unsigned kLow> constexpr TriangleFillProc GroupEntry()
{
    constexpr bool textured = (kLow & TRIFILL_TEXTURED) != 0;
    constexpr bool vertex = (kLow & TRIFILL_VERTEX_COLOR) != 0;
    constexpr bool blend = (kLow & TRIFILL_BLEND) != 0;
    constexpr bool bilinear = (kLow & TRIFILL_BILINEAR) != 0;
    if constexpr (!textured && !vertex)
        return &FillTriangleNone;
    else if constexpr (!textured)
        // Untextured routines know neither blend nor bilinear.
        return &FillTriangle<F, kLow&(TRIFILL_VERTEX_COLOR | TRIFILL_COLOR)>;
    else if constexpr (bilinear && !blend)
        // Never selected (bilinear always blends); give them the blending twin.
        return &FillTriangle<F, kLow | TRIFILL_BLEND>;
    else if constexpr (F == Format::Rgb888 && kLow == TRIFILL_TEXTURED)
        return &FillTriangle<Format::Argb8888, TRIFILL_TEXTURED>;
    else
        return &FillTriangle<F, kLow>;
}

template <Format F, std::size_t... kLow>
void FillGroup(TriangleFillProc* group, std::index_sequence<kLow...>)
{
    ((group[kLow] = GroupEntry<F, static_cast<unsigned>(kLow)>()), ...);
}

// The additive routine for the low three index bits within group F. The
// two 32-bit groups add alike and share theirs; a bilinear texel is weighted
// already, and 16-bit destinations add native values, which are too and
// are read nearest.
template <Format F, unsigned kLow> constexpr TriangleFillProc AddGroupEntry()
{
    constexpr bool wide = F == Format::Argb8888 || F == Format::Rgb888;
    constexpr bool bilinear = wide && (kLow & TRIADD_BILINEAR) != 0;
    constexpr bool alpha = wide && !bilinear && (kLow & TRIADD_ALPHA) != 0;
    constexpr unsigned flags = TRIFILL_TEXTURED | kFillAdditive |
                               ((kLow & TRIADD_COLOR) ? TRIFILL_COLOR : 0u) |
                               (bilinear ? TRIFILL_BILINEAR : 0u) | (alpha ? kFillAddAlpha : 0u);
    return &FillTriangle < wide ? Format::Argb8888 : F, flags > ;
}

template <Format F, std::size_t... kLow>
void AddGroup(TriangleFillProc* group, std::index_sequence<kLow...>)
{
    ((group[kLow] = AddGroupEntry<F, static_cast<unsigned>(kLow)>()), ...);
}

// Each group is instantiated in its own source file, with its additive
// routines (8 entries).
void FillGroupArgb8888(TriangleFillProc* group, TriangleFillProc* addGroup);
void FillGroupRgb888(TriangleFillProc* group, TriangleFillProc* addGroup);
void FillGroupRgb565(TriangleFillProc* group, TriangleFillProc* addGroup);
void FillGroupRgb555(TriangleFillProc* group, TriangleFillProc* addGroup);

} // namespace Raster
} // namespace FrameworkX
