#pragma once
// Images loaded from files, shared by file and variant with a reference
// count; unused ones are deleted by a purge that runs once per update.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace FrameworkX
{

class DDImage;
class ImageRegistryHost;
class MemoryImage;
class SharedImageMap;

struct SharedImageEntry
{
    // The shared image, owned by the entry; null when loading failed.
    std::atomic<MemoryImage*> mImage{nullptr};
    // Handles referring to the entry. Dropped without the display lock, so
    // it must be atomic.
    std::atomic<int> mRefCount{0};
    SharedImageMap* mOwner = nullptr;
    // Set until the image of a new entry has been made; guarded by the
    // owner's load mutex.
    bool mLoading = false;
    std::thread::id mLoader;
};

class SharedImageHandle
{
public:
    SharedImageEntry* mEntry = nullptr;
    // An image referred to directly: neither counted nor owned.
    MemoryImage* mUnshared = nullptr;

    SharedImageHandle() = default;
    SharedImageHandle(const SharedImageHandle& other);
    ~SharedImageHandle() { Release(); }

    SharedImageHandle& operator=(const SharedImageHandle& other);
    SharedImageHandle& operator=(SharedImageEntry* entry);
    SharedImageHandle& operator=(MemoryImage* image);

    // Drops the reference; the last one marks the map for the next purge.
    void Release();

    // The direct image when set, else the shared one (null without either).
    MemoryImage* GetImage() const;
    // The shared image when it is a surface image; null without an entry.
    DDImage* GetDDImage() const;
    operator MemoryImage*() const { return GetImage(); }
};

// The map from (file, variant) to shared entries. Its changes and the purge
// run under the host's display lock.
class SharedImageMap
{
public:
    // Makes the image of a new entry: FileLoader loads a file (null when it
    // cannot; none is set at first); EmptyImageMaker makes the empty image
    // asked for by a name that begins with '!' (at first a surface image on
    // the host's display, when the host has one). The map owns what they
    // return.
    using FileLoader = std::function<MemoryImage*(const std::string& file)>;
    using EmptyImageMaker = std::function<MemoryImage*()>;

    explicit SharedImageMap(ImageRegistryHost& host);
    // Deletes the images still held.
    ~SharedImageMap();
    SharedImageMap(const SharedImageMap&) = delete;
    SharedImageMap& operator=(const SharedImageMap&) = delete;

    void SetFileLoader(FileLoader loader);
    void SetEmptyImageMaker(EmptyImageMaker maker);

    // The entry of (file, variant), compared without case; *created tells
    // whether this call made it. A caller that finds an entry still being
    // loaded by another thread waits for its image. Do not call while holding
    // the display lock: the loading thread needs it to register its image.
    SharedImageHandle Acquire(const std::string& file, const std::string& variant, bool* created);

    // Deletes the entries no handle refers to, when some count fell to zero.
    void PurgeUnused();

    size_t GetEntryCount();
    bool NeedsPurge() const { return mCleanup.load(); }

private:
    friend class SharedImageHandle;
    void MarkForPurge() { mCleanup.store(true); }
    void Clear();

    ImageRegistryHost& mHost;
    std::map<std::pair<std::string, std::string>, SharedImageEntry> mEntries;
    std::atomic<bool> mCleanup{false};
    FileLoader mFileLoader;
    EmptyImageMaker mEmptyImageMaker;
    std::mutex mLoadMutex;
    std::condition_variable mLoadDone;
};

} // namespace FrameworkX
