// Fill routines drawing into 32-bit RGB destinations (top byte written as 0xFF).

#include "graphics/swraster/xe_raster_table.h"

namespace FrameworkX
{
namespace Raster
{

void FillGroupRgb888(TriangleFillProc* group)
{
    FillGroup<Format::Rgb888>(group, std::make_index_sequence<32>{});
}

} // namespace Raster
} // namespace FrameworkX
