/*
 * Implements the live-image registry, the built-in host and the process-wide choice of host. Each
 * registry operation takes the host's recursive display lock, asked of the host on every call. The
 * built-in host hands registration to its registry and shared-image requests to its map;
 * unregistering also drops textures, which it does as a no-op. GetImageRegistryHost returns the
 * selected host, or a built-in one created on first use when none is set.
 */
#include "graphics/xe_image_registry.h"

#include "graphics/xe_memory_image.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace FrameworkX
{

// ---------------------------------------------------------------------------
// ImageRegistry

void ImageRegistry::Insert(MemoryImage* image)
{
    // The lock is re-entrant, so a thread that already holds it may call in.
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    mImages.insert(image);
}

bool ImageRegistry::Erase(MemoryImage* image)
{
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    return mImages.erase(image) != 0;
}

bool ImageRegistry::Contains(MemoryImage* image)
{
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    return mImages.count(image) != 0;
}

size_t ImageRegistry::GetCount()
{
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    return mImages.size();
}

void ImageRegistry::ForEach(const std::function<void(MemoryImage*)>& fn)
{
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    // Walk a snapshot: fn may register or unregister images on this thread,
    // and one deleted during the walk is not visited.
    const std::vector<MemoryImage*> images(mImages.begin(), mImages.end());
    for (MemoryImage* image : images)
        if (mImages.count(image))
            fn(image);
}

// ---------------------------------------------------------------------------
// DefaultImageRegistryHost

DefaultImageRegistryHost::DefaultImageRegistryHost()
    : mDisplay(NativeDisplay::Format8888()), mRegistry(*this), mSharedImages(*this)
{
}

// The shared-image map is the last member: it goes first, and the images it
// still holds unregister while the registry and the lock exist.
DefaultImageRegistryHost::~DefaultImageRegistryHost() = default;

void DefaultImageRegistryHost::RegisterImage(MemoryImage* image)
{
    mRegistry.Insert(image);
}

void DefaultImageRegistryHost::UnregisterImage(MemoryImage* image)
{
    // The erase result is ignored, so unregistering an unlisted image still drops its textures.
    mRegistry.Erase(image);
    DropImageTextures(image);
}

SharedImageHandle DefaultImageRegistryHost::AcquireSharedImage(const std::string& file,
                                                               const std::string& variant,
                                                               bool* created)
{
    return mSharedImages.Acquire(file, variant, created);
}

void DefaultImageRegistryHost::PurgeUnusedSharedImages()
{
    mSharedImages.PurgeUnused();
}

// ---------------------------------------------------------------------------
// Host selection

namespace
{

// Release on store and acquire on load make a host built before SetImageRegistryHost appear
// complete to threads that read it.
std::atomic<ImageRegistryHost*> gSelectedHost{nullptr};

} // namespace

DefaultImageRegistryHost& GetDefaultImageRegistryHost()
{
    // Created on the first call; the language makes this initialization thread-safe.
    static DefaultImageRegistryHost host;
    return host;
}

ImageRegistryHost* GetImageRegistryHost()
{
    ImageRegistryHost* host = gSelectedHost.load(std::memory_order_acquire);
    return host ? host : &GetDefaultImageRegistryHost();
}

void SetImageRegistryHost(ImageRegistryHost* host)
{
    gSelectedHost.store(host, std::memory_order_release);
}

} // namespace FrameworkX
