#pragma once
// What images need of the application: the registry of live images, the
// shared-image map, the display lock that guards both, the display's pixel
// format and its 3D state. The application implements ImageRegistryHost; until
// one is selected, images use a built-in host with the same behaviour.

#include "graphics/xe_native_display.h"
#include "graphics/xe_shared_image.h"
#include "platform/threads.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace FrameworkX
{

class MemoryImage;

using DisplayLock = platform::RecursiveLock;

class ImageRegistryHost
{
public:
    virtual ~ImageRegistryHost() = default;

    // Every image constructor registers; every destructor unregisters, which
    // also drops the image's textures.
    virtual void RegisterImage(MemoryImage* image) = 0;
    virtual void UnregisterImage(MemoryImage* image) = 0;
    // Releases the image's 3D texture data when a display exists.
    virtual void DropImageTextures(MemoryImage* image) = 0;
    // Reads the image's 3D textures back into width x height words; false
    // when there is nothing to read.
    virtual bool ReadImageTextures(MemoryImage* image, uint32_t* bits) = 0;

    virtual bool Is3DActive() = 0;
    // The display's pixel format; null while there is no display.
    virtual NativeDisplay* GetNativeDisplay() = 0;
    // Re-entrant; guards the registry, the shared-image map and the display.
    virtual DisplayLock& GetDisplayLock() = 0;

    virtual SharedImageHandle AcquireSharedImage(const std::string& file,
                                                 const std::string& variant, bool* created) = 0;
    virtual void PurgeUnusedSharedImages() = 0;
};

// The set of live images. Every change and every walk holds the host's
// display lock (asked for each time: the display that owns it may come later).
class ImageRegistry
{
public:
    explicit ImageRegistry(ImageRegistryHost& host) : mHost(host) {}

    void Insert(MemoryImage* image);
    // False when the image was not listed.
    bool Erase(MemoryImage* image);
    bool Contains(MemoryImage* image);
    size_t GetCount();
    // Calls fn for every image while holding the lock; fn may make or delete
    // other images on this thread.
    void ForEach(const std::function<void(MemoryImage*)>& fn);

private:
    ImageRegistryHost& mHost;
    std::set<MemoryImage*> mImages;
};

// The host used when no application is selected: a registry and a shared
// image map under its own lock, a 32-bit display format, no 3D. The empty
// images of '!' names are plain memory images.
class DefaultImageRegistryHost : public ImageRegistryHost
{
public:
    DefaultImageRegistryHost();
    ~DefaultImageRegistryHost() override;

    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    void DropImageTextures(MemoryImage*) override {}
    bool ReadImageTextures(MemoryImage*, uint32_t*) override { return false; }
    bool Is3DActive() override { return false; }
    NativeDisplay* GetNativeDisplay() override { return &mDisplay; }
    DisplayLock& GetDisplayLock() override { return mLock; }
    SharedImageHandle AcquireSharedImage(const std::string& file, const std::string& variant,
                                         bool* created) override;
    void PurgeUnusedSharedImages() override;

    ImageRegistry& GetRegistry() { return mRegistry; }
    SharedImageMap& GetSharedImages() { return mSharedImages; }
    void SetNativeDisplay(const NativeDisplay& display) { mDisplay = display; }

private:
    DisplayLock mLock;
    NativeDisplay mDisplay;
    ImageRegistry mRegistry;
    SharedImageMap mSharedImages;
};

// The host that new images register with: the selected one, else the
// built-in one. Images keep the host they were made with.
ImageRegistryHost* GetImageRegistryHost();
// Selects the host (the application, once it exists); null selects the
// built-in one again.
void SetImageRegistryHost(ImageRegistryHost* host);
DefaultImageRegistryHost& GetDefaultImageRegistryHost();

} // namespace FrameworkX
