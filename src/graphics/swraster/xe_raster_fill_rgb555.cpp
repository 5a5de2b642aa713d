// Fill routines drawing into 16-bit 555 destinations (bit 15 written clear).

#include "graphics/swraster/xe_raster_table.h"

namespace FrameworkX
{
namespace Raster
{

void FillGroupRgb555(TriangleFillProc* group, TriangleFillProc* addGroup)
{
    FillGroup<Format::Rgb555>(group, std::make_index_sequence<32>{});
    AddGroup<Format::Rgb555>(addGroup, std::make_index_sequence<8>{});
}

} // namespace Raster
} // namespace FrameworkX
