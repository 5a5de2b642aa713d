#pragma once
// Names of DirectDraw, Direct3D and DirectSound result codes, for failure
// texts such as "CreateSurface Windowed Primary: DDERR_OUTOFVIDEOMEMORY".

#include <cstdint>
#include <string>

namespace FrameworkX
{

using HRESULT = int32_t;

// The constant's name for a known code; any other code as lowercase hex
// without prefix or leading zeros ("88760001", "0").
std::string DXErrorName(HRESULT code);

} // namespace FrameworkX
