// Fill routines drawing into 32-bit ARGB destinations.

#include "graphics/swraster/xe_raster_table.h"

namespace FrameworkX
{
namespace Raster
{

void FillGroupArgb8888(TriangleFillProc* group, TriangleFillProc* addGroup)
{
    FillGroup<Format::Argb8888>(group, std::make_index_sequence<32>{});
    AddGroup<Format::Argb8888>(addGroup, std::make_index_sequence<8>{});
}

} // namespace Raster
} // namespace FrameworkX
