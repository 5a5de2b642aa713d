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

// Each group is instantiated in its own source file.
void FillGroupArgb8888(TriangleFillProc* group);
void FillGroupRgb888(TriangleFillProc* group);
void FillGroupRgb565(TriangleFillProc* group);
void FillGroupRgb555(TriangleFillProc* group);

} // namespace Raster
} // namespace FrameworkX
