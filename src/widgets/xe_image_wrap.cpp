#include "widgets/xe_image_wrap.h"

#include "graphics/xe_image.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_toolkit_services.h"

#include <stdexcept>

using FrameworkX::Image;
using FrameworkX::Rect;
using FrameworkX::ResourceManager;
using FrameworkX::ResourceManagerException;

namespace
{

// The image of the id; null when the entry holds none. The shared reference
// is dropped at once: the manager keeps the image while it is loaded.
Image* LookUpImage(const std::string& id)
{
    ResourceManager* manager = GetHandleResourceManager();
    if (!manager)
        throw ResourceManagerException("Image resource not found: " + id);
    FrameworkX::SharedImageHandle handle = manager->GetImageOrThrow(id);
    Image* image = handle.GetImage();
    handle.Release();
    return image;
}

} // namespace

XeImageWrap::XeImageWrap(const std::string& id) : mImage(LookUpImage(id))
{
    if (!mImage)
        throw std::runtime_error("XeImageWrap :: XeImageWrap(): Could not load image from " + id);
}

void XeImageWrap::SetImage(const std::string& id)
{
    mImage = LookUpImage(id);
}

const Image& XeImageWrap::Held(const char* method) const
{
    if (!mImage)
        throw std::runtime_error(std::string("XeImageWrap :: ") + method + "(): no image");
    return *mImage;
}

int XeImageWrap::GetWidth() const
{
    return Held("GetWidth").GetWidth();
}

int XeImageWrap::GetHeight() const
{
    return Held("GetHeight").GetHeight();
}

int XeImageWrap::GetNumCells() const
{
    const Image& image = Held("GetNumCells");
    return image.mCols * image.mRows;
}

int XeImageWrap::GetCelWidth() const
{
    return Held("GetCelWidth").GetCelWidth();
}

int XeImageWrap::GetCelHeight() const
{
    return Held("GetCelHeight").GetCelHeight();
}

Rect XeImageWrap::GetCelRect(int index) const
{
    return Held("GetCelRect").GetCelRect(index);
}

Rect XeImageWrap::GetCelRect(int column, int row) const
{
    return Held("GetCelRect").GetCelRect(column, row);
}

int XeImageWrap::GetAnimCel(int time) const
{
    return Held("GetAnimCel").GetAnimCel(time);
}

Rect XeImageWrap::GetAnimCelRect(int time) const
{
    return Held("GetAnimCelRect").GetAnimCelRect(time);
}
