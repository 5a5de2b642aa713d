#include "graphics/xe_shared_image.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"

#include <cctype>

namespace FrameworkX
{

namespace
{

std::string Upper(const std::string& s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// SharedImageHandle

SharedImageHandle::SharedImageHandle(const SharedImageHandle& other)
    : mEntry(other.mEntry), mUnshared(other.mUnshared)
{
    if (mEntry)
        mEntry->mRefCount.fetch_add(1, std::memory_order_relaxed);
}

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other)
{
    // Count the new reference before dropping the old one, so assigning a
    // handle to itself (or to another handle of the same entry) never lets
    // the count touch zero.
    SharedImageEntry* entry = other.mEntry;
    MemoryImage* unshared = other.mUnshared;
    if (entry)
        entry->mRefCount.fetch_add(1, std::memory_order_relaxed);
    Release();
    mEntry = entry;
    mUnshared = unshared;
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(SharedImageEntry* entry)
{
    if (entry)
        entry->mRefCount.fetch_add(1, std::memory_order_relaxed);
    Release();
    mEntry = entry;
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(MemoryImage* image)
{
    Release();
    mUnshared = image;
    return *this;
}

void SharedImageHandle::Release()
{
    mUnshared = nullptr;
    if (!mEntry)
        return;
    // Read the owner first: once the count is zero a purge on another thread
    // may free the entry.
    SharedImageMap* owner = mEntry->mOwner;
    if (mEntry->mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && owner)
        owner->MarkForPurge();
    mEntry = nullptr;
}

MemoryImage* SharedImageHandle::GetImage() const
{
    if (mUnshared)
        return mUnshared;
    return mEntry ? mEntry->mImage.load(std::memory_order_acquire) : nullptr;
}

DDImage* SharedImageHandle::GetDDImage() const
{
    return mEntry ? dynamic_cast<DDImage*>(mEntry->mImage.load(std::memory_order_acquire))
                  : nullptr;
}

// ---------------------------------------------------------------------------
// SharedImageMap

SharedImageMap::SharedImageMap(ImageRegistryHost& host)
    : mHost(host),
      mEmptyImageMaker(
          [&host]
          {
              // Looked up at each use: the display may come after the map.
              return new DDImage(dynamic_cast<DDInterface*>(host.GetNativeDisplay()), &host);
          })
{
}

SharedImageMap::~SharedImageMap()
{
    Clear();
}

void SharedImageMap::SetFileLoader(FileLoader loader)
{
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    mFileLoader = std::move(loader);
}

void SharedImageMap::SetEmptyImageMaker(EmptyImageMaker maker)
{
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    mEmptyImageMaker = std::move(maker);
}

SharedImageHandle SharedImageMap::Acquire(const std::string& file, const std::string& variant,
                                          bool* created)
{
    SharedImageHandle handle;
    SharedImageEntry* entry;
    bool isNew;
    FileLoader loader;
    EmptyImageMaker makeEmpty;
    {
        std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
        auto found = mEntries.try_emplace(std::make_pair(Upper(file), Upper(variant)));
        entry = &found.first->second;
        isNew = found.second;
        if (isNew)
        {
            entry->mOwner = this;
            entry->mLoading = true;
            entry->mLoader = std::this_thread::get_id();
            loader = mFileLoader;
            makeEmpty = mEmptyImageMaker;
        }
        handle = entry;
    }
    if (created)
        *created = isNew;

    if (!isNew)
    {
        // Another thread may still be making this entry's image. The thread
        // that makes it does not wait for itself (a loader that asks for its
        // own key gets the entry without an image).
        std::unique_lock<std::mutex> lock(mLoadMutex);
        if (entry->mLoader != std::this_thread::get_id())
            mLoadDone.wait(lock, [entry] { return !entry->mLoading; });
        return handle;
    }

    // The image is made outside the display lock: loading takes long, and the
    // new image registers itself under that lock.
    auto finish = [this, entry](MemoryImage* image)
    {
        {
            std::lock_guard<std::mutex> lock(mLoadMutex);
            entry->mImage.store(image, std::memory_order_release);
            entry->mLoading = false;
        }
        mLoadDone.notify_all();
    };
    MemoryImage* image = nullptr;
    try
    {
        if (!file.empty() && file[0] == '!')
            image = makeEmpty ? makeEmpty() : nullptr;
        else
            image = loader ? loader(file) : nullptr;
    }
    catch (...)
    {
        finish(nullptr);
        throw;
    }
    finish(image);
    return handle;
}

void SharedImageMap::PurgeUnused()
{
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    // Cleared before the walk: a count that drops to zero meanwhile sets it
    // again for the next purge.
    if (!mCleanup.exchange(false))
        return;
    for (auto it = mEntries.begin(); it != mEntries.end();)
    {
        if (it->second.mRefCount.load(std::memory_order_acquire) == 0)
        {
            MemoryImage* image = it->second.mImage.load();
            it = mEntries.erase(it);
            // Its destructor leaves the image registry under the same lock.
            delete image;
        }
        else
            ++it;
    }
}

size_t SharedImageMap::GetEntryCount()
{
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    return mEntries.size();
}

void SharedImageMap::Clear()
{
    std::lock_guard<DisplayLock> guard(mHost.GetDisplayLock());
    while (!mEntries.empty())
    {
        MemoryImage* image = mEntries.begin()->second.mImage.load();
        mEntries.erase(mEntries.begin());
        delete image;
    }
}

} // namespace FrameworkX
