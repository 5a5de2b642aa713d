/*
 * Resolves image ids through the handle resource manager and keeps the found pointer together with
 * the manager's unload count at that time. Current is the only path to the pointer: when the count
 * has moved, it looks the id up again. On failure it leaves the stored count old, so every later
 * read retries. GetImage and Held build on Current and turn a missing image into a
 * std::runtime_error that names the query and, when the image was unloaded, the id.
 */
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
    // Without a manager the lookup throws the same exception an unknown id would.
    if (!manager)
        throw ResourceManagerException("Image resource not found: " + id);
    FrameworkX::SharedImageHandle handle = manager->GetImageOrThrow(id);
    Image* image = handle.GetImage();
    handle.Release();
    return image;
}

} // namespace

XeImageWrap::XeImageWrap(const std::string& id)
    : mImage(nullptr), mId(id), mUnloads(ResourceManager::UnloadCount())
{
    mImage = LookUpImage(id);
    if (!mImage)
        throw std::runtime_error("XeImageWrap :: XeImageWrap(): Could not load image from " + id);
}

void XeImageWrap::SetImage(const std::string& id)
{
    const unsigned unloads = ResourceManager::UnloadCount();
    // If the lookup throws, the handle keeps its old image, id and count.
    mImage = LookUpImage(id);
    mId = id;
    mUnloads = unloads;
}

Image* XeImageWrap::Current() const
{
    const unsigned unloads = ResourceManager::UnloadCount();
    // A handle made from a pointer has an empty id, so it returns its pointer unchanged on every
    // read.
    if (mId.empty() || unloads == mUnloads)
        return mImage;
    // The old pointer may be freed already: it is never read again.
    mImage = nullptr;
    try
    {
        mImage = LookUpImage(mId);
    }
    catch (const ResourceManagerException&)
    {
        // Not loaded now; looked for again at the next read, as the group
        // may come back without another unload.
        return nullptr;
    }
    mUnloads = unloads;
    return mImage;
}

Image* XeImageWrap::GetImage() const
{
    Image* image = Current();
    // Null with an unchanged count is a handle that never held an image, which returns null. Null
    // with a stale count means the id's group is unloaded, which throws.
    if (!image && !mId.empty() && mUnloads != ResourceManager::UnloadCount())
        throw std::runtime_error("XeImageWrap :: GetImage(): no image (" + mId + " is not loaded)");
    return image;
}

const Image& XeImageWrap::Held(const char* method) const
{
    const Image* image = Current();
    if (!image)
    {
        std::string text = std::string("XeImageWrap :: ") + method + "(): no image";
        if (!mId.empty() && mUnloads != ResourceManager::UnloadCount())
            text += " (" + mId + " is not loaded)";
        throw std::runtime_error(text);
    }
    return *image;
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
    // Counts cels as columns times rows: 4 columns and 3 rows give 12.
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
