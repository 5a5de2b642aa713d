// Fill routines drawing into 16-bit 555 destinations (bit 15 written clear).

#include "graphics/swraster/xe_raster_table.h"

namespace FrameworkX
{
namespace Raster
{

void FillGroupRgb555(TriangleFillProc* group)
{
    FillGroup<Format::Rgb555>(group, std::make_index_sequence<32>{});
}

} // namespace Raster
} // namespace FrameworkX
