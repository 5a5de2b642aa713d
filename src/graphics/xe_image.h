#pragma once
// SKELETON: the image base. Extended to the full image interface by the
// images work; the names here are fixed.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"

#include <string>

namespace FrameworkX
{

class Image
{
public:
    bool mDrawn = false;
    std::string mFilePath;
    int mWidth = 0;
    int mHeight = 0;
    int mRows = 1;
    int mCols = 1;

    virtual ~Image() = default;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
};

} // namespace FrameworkX
