// Fill routines drawing into 32-bit RGB destinations (top byte written as 0xFF).

#include "graphics/swraster/xe_raster_table.h"

namespace FrameworkX
{
namespace Raster
{

void FillGroupRgb888(TriangleFillProc* group, TriangleFillProc* addGroup)
{
    FillGroup<Format::Rgb888>(group, std::make_index_sequence<32>{});
    AddGroup<Format::Rgb888>(addGroup, std::make_index_sequence<8>{});
}

} // namespace Raster
} // namespace FrameworkX
