// Windows cursor files as the application loads them for its cursors.

#include "fuzz_support.h"
#include "platform/cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input goes to disk as "input.cur" so the loader reads it as a real cursor, and this path
    // is what a refusal's text must name.
    const std::string path = xefuzz::WriteInput("input.cur", data, size);
    platform::CursorPixels pixels;
    std::string error;
    if (!platform::LoadCursorFile(path, pixels, &error))
    {
        XE_FUZZ_CHECK(xefuzz::NamesFile(error, path), error);
        // A refused file must leave no pixels behind.
        XE_FUZZ_CHECK(pixels.mPixels.empty(), "pixels left after a refusal");
        return 0;
    }
    // One message for all three checks below, giving size and hot spot.
    const std::string size_text = std::to_string(pixels.mWidth) + "x" +
                                  std::to_string(pixels.mHeight) + " hot spot " +
                                  std::to_string(pixels.mHotX) + "," + std::to_string(pixels.mHotY);
    XE_FUZZ_CHECK(pixels.mWidth >= 1 && pixels.mWidth <= platform::kMaxCursorSide &&
                      pixels.mHeight >= 1 && pixels.mHeight <= platform::kMaxCursorSide,
                  size_text);
    // One pixel per cell, with the product taken in size_t: a 32x32 cursor must give exactly 1024
    // pixels.
    XE_FUZZ_CHECK(pixels.mPixels.size() == size_t(pixels.mWidth) * size_t(pixels.mHeight),
                  size_text);
    // The hot spot must lie inside the image, so for a width of 32, x runs from 0 to 31.
    XE_FUZZ_CHECK(pixels.mHotX >= 0 && pixels.mHotX < pixels.mWidth && pixels.mHotY >= 0 &&
                      pixels.mHotY < pixels.mHeight,
                  size_text);
    return 0;
}
