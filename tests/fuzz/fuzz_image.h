#pragma once
// The image targets: the input saved under a name with the format's
// extension and loaded as the shared-image loader loads game images, so the
// extension picks the reader, the alpha companions are looked for and the
// decoded block becomes a memory image.

#include "fuzz_support.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "resources/xe_image_lib.h"

#include <memory>

namespace xefuzz
{

inline int LoadImageInput(const char* extension, const uint8_t* data, size_t size)
{
    using namespace FrameworkX;
    static DefaultImageRegistryHost host;
    const std::string path = WriteInput(std::string("input") + extension, data, size);
    std::string error;
    std::unique_ptr<MemoryImage> image(LoadMemoryImage(path, &host, &error));
    if (!image)
    {
        XE_FUZZ_CHECK(NamesFile(error, path), error);
        return 0;
    }
    XE_FUZZ_CHECK(ImageLib::IsAcceptableSize(image->mWidth, image->mHeight),
                  std::to_string(image->mWidth) + "x" + std::to_string(image->mHeight));
    // Every pixel is there to be read.
    uint32_t sum = 0;
    const size_t n = size_t(image->mWidth) * size_t(image->mHeight);
    for (size_t i = 0; i < n; ++i)
        sum += image->mBits[i];
    (void)sum;
    return 0;
}

} // namespace xefuzz
