// Fill routines drawing into 16-bit 565 destinations.

#include "graphics/swraster/xe_raster_table.h"

namespace FrameworkX
{
namespace Raster
{

void FillGroupRgb565(TriangleFillProc* group)
{
    FillGroup<Format::Rgb565>(group, std::make_index_sequence<32>{});
}

} // namespace Raster
} // namespace FrameworkX
