// Fill routines drawing into 16-bit 565 destinations.

#include "graphics/swraster/xe_raster_table.h"

namespace FrameworkX
{
namespace Raster
{

void FillGroupRgb565(TriangleFillProc* group, TriangleFillProc* addGroup)
{
    FillGroup<Format::Rgb565>(group, std::make_index_sequence<32>{});
    AddGroup<Format::Rgb565>(addGroup, std::make_index_sequence<8>{});
}

} // namespace Raster
} // namespace FrameworkX
