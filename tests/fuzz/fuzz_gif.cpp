// GIF files through the game's image loader.

#include "fuzz_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return xefuzz::LoadImageInput(".gif", data, size);
}
