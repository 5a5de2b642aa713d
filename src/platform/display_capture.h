#pragma once
// For tests: what the display's renderer shows, read back at each present
// just before it is shown (the whole output, bars included), as 0xFFRRGGBB
// rows. Off until asked; display_test::Reset turns it off.

#include <cstdint>
#include <vector>

namespace platform
{
namespace display_test
{
void CaptureScreen(bool on);
bool ReadCapturedScreen(int& width, int& height, std::vector<uint32_t>& argb);
} // namespace display_test
} // namespace platform
