/*
 * Tests the registry that every MemoryImage joins when built and leaves when destroyed. Also tests
 * the shared image map, which loads an image once per file-and-variant key, with case ignored, and
 * hands out counted handles. The SharedImages fixture installs a loader that counts its calls,
 * returns nullptr for names holding "missing", and otherwise makes a 2x2 image tagged with its
 * path. A purge deletes entries that no handle holds, and their images leave the registry with
 * them. Handles made from a raw pointer are never counted. The last tests acquire on several
 * threads to check waiting and the reference counts.
 */
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "platform/clock.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace FrameworkX;

namespace
{

TEST(ImageRegistry, ImagesAreListedFromConstructionToDestruction)
{
    DefaultImageRegistryHost host;
    ImageRegistry& registry = host.GetRegistry();
    auto a = std::make_unique<MemoryImage>(&host);
    EXPECT_TRUE(registry.Contains(a.get()));
    {
        // The copy registers on its own, next to the source.
        MemoryImage copy(*a);
        EXPECT_TRUE(registry.Contains(&copy));
        EXPECT_EQ(registry.GetCount(), 2u);
    }
    EXPECT_EQ(registry.GetCount(), 1u);
    MemoryImage* raw = a.get();
    a.reset();
    EXPECT_FALSE(registry.Contains(raw));

    // The default constructor uses the selected host; an image keeps its
    // host when the selection changes.
    SetImageRegistryHost(&host);
    auto b = std::make_unique<MemoryImage>();
    SetImageRegistryHost(nullptr);
    EXPECT_EQ(b->mApp, &host);
    EXPECT_TRUE(registry.Contains(b.get()));
    // With the selection cleared, the default constructor falls back to the default host.
    MemoryImage c;
    EXPECT_EQ(c.mApp, &GetDefaultImageRegistryHost());
    EXPECT_TRUE(GetDefaultImageRegistryHost().GetRegistry().Contains(&c));
    b.reset();
    EXPECT_EQ(registry.GetCount(), 0u);
}

TEST(ImageRegistry, WalkHoldsTheDisplayLock)
{
    DefaultImageRegistryHost host;
    MemoryImage a(&host), b(&host);
    std::unique_ptr<MemoryImage> late;
    platform::Thread maker;
    int visited = 0;
    // ForEach visits the images while holding the host's lock, so a constructor on another thread
    // blocks until the walk ends.
    host.GetRegistry().ForEach(
        [&](MemoryImage*)
        {
            if (visited++ == 0)
            {
                // An image made on another thread waits until the walk ends.
                maker.Start([&] { late = std::make_unique<MemoryImage>(&host); });
                platform::SleepMs(30);
                // Still 2 after 30 ms, because the other thread's image has not got into the
                // registry yet.
                EXPECT_EQ(host.GetRegistry().GetCount(), 2u);
            }
        });
    // Joined only after the walk returns. Joining inside it would wait on a thread that is itself
    // waiting on the walk.
    maker.Join();
    EXPECT_EQ(visited, 2);
    EXPECT_EQ(host.GetRegistry().GetCount(), 3u);
}

class SharedImages : public ::testing::Test
{
protected:
    DefaultImageRegistryHost mHost;
    // Initialised from mHost, so it must stay declared after mHost.
    SharedImageMap& mMap = mHost.GetSharedImages();
    // Atomic because the loader runs on several threads in the later tests.
    std::atomic<int> mLoads{0};

    void SetUp() override
    {
        mMap.SetFileLoader(
            [this](const std::string& file) -> MemoryImage*
            {
                ++mLoads;
                if (file.find("missing") != std::string::npos)
                    return nullptr;
                auto* img = new MemoryImage(&mHost);
                img->mFilePath = file;
                img->Allocate(2, 2);
                return img;
            });
    }

    size_t Registered() { return mHost.GetRegistry().GetCount(); }
};

TEST_F(SharedImages, KeyIgnoresCaseAndKeepsVariantsApart)
{
    bool created = false;
    SharedImageHandle a = mHost.AcquireSharedImage("images/Door.png", "", &created);
    EXPECT_TRUE(created);
    ASSERT_NE(a.GetImage(), nullptr);
    EXPECT_EQ(a.GetImage()->mFilePath, "images/Door.png");

    // Only the case differs, so the existing entry is found and nothing is loaded.
    SharedImageHandle b = mHost.AcquireSharedImage("IMAGES/DOOR.PNG", "", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(b.GetImage(), a.GetImage());

    // A variant makes its own entry even for the same file; variants also ignore case.
    SharedImageHandle v1 = mHost.AcquireSharedImage("images/door.png", "night", &created);
    EXPECT_TRUE(created);
    SharedImageHandle v2 = mHost.AcquireSharedImage("images/door.png", "NIGHT", nullptr);
    EXPECT_NE(v1.GetImage(), a.GetImage());
    EXPECT_EQ(v2.GetImage(), v1.GetImage());
    EXPECT_EQ(mLoads.load(), 2);
    // a and b hold the one entry.
    EXPECT_EQ(a.mEntry->mRefCount.load(), 2);
    EXPECT_EQ(mMap.GetEntryCount(), 2u);
}

TEST_F(SharedImages, PurgeDeletesOnlyUnreferencedEntries)
{
    SharedImageHandle kept = mHost.AcquireSharedImage("kept.png", "", nullptr);
    SharedImageHandle copy;
    {
        SharedImageHandle dropped = mHost.AcquireSharedImage("dropped.png", "", nullptr);
        copy = kept;
        // copy still holds kept's entry, so releasing kept leaves it alive.
        kept.Release();
        // Assigned to itself while the only reference: the count must not
        // touch zero.
        const SharedImageHandle& same = copy;
        copy = same;
        // dropped is still held inside this scope, so nothing is waiting to be purged.
        EXPECT_FALSE(mMap.NeedsPurge());
    }
    EXPECT_TRUE(mMap.NeedsPurge());
    // Released entries keep their images registered until a purge runs.
    EXPECT_EQ(Registered(), 2u);
    mHost.PurgeUnusedSharedImages();
    EXPECT_FALSE(mMap.NeedsPurge());
    EXPECT_EQ(mMap.GetEntryCount(), 1u);
    EXPECT_EQ(Registered(), 1u); // the deleted image left the registry
    ASSERT_NE(copy.GetImage(), nullptr);
    EXPECT_EQ(copy.GetImage()->mFilePath, "kept.png");

    // Released but not yet purged: found again without loading.
    copy.Release();
    bool created = true;
    SharedImageHandle again = mHost.AcquireSharedImage("kept.png", "", &created);
    // The entry was released but not yet purged, so it is reused without loading.
    EXPECT_FALSE(created);
    mHost.PurgeUnusedSharedImages();
    EXPECT_EQ(mMap.GetEntryCount(), 1u);

    // Purged: the next acquire loads the file again.
    again.Release();
    mHost.PurgeUnusedSharedImages();
    EXPECT_EQ(mMap.GetEntryCount(), 0u);
    EXPECT_EQ(Registered(), 0u);
    // This is the third load: Door-free files kept.png and dropped.png once each, then kept.png
    // again.
    again = mHost.AcquireSharedImage("kept.png", "", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(mLoads.load(), 3);
}

TEST_F(SharedImages, DirectReferencesAreNeverCountedOrDeleted)
{
    MemoryImage img(&mHost);
    {
        SharedImageHandle direct;
        direct = &img;
        SharedImageHandle copy(direct);
        MemoryImage* asPointer = copy;
        EXPECT_EQ(asPointer, &img);
        // A raw pointer gives a handle with no entry, and a copy of it has none either.
        EXPECT_EQ(copy.mEntry, nullptr);
    }
    mHost.PurgeUnusedSharedImages();
    EXPECT_FALSE(mMap.NeedsPurge());
    EXPECT_TRUE(mHost.GetRegistry().Contains(&img));
}

TEST_F(SharedImages, EmptyNamesAndFailedLoads)
{
    bool created = false;
    // A name starting with ! gives an image without calling the loader.
    SharedImageHandle empty = mHost.AcquireSharedImage("!scratch", "", &created);
    EXPECT_TRUE(created);
    ASSERT_NE(empty.GetImage(), nullptr);
    EXPECT_EQ(mLoads.load(), 0);

    // A failed load leaves an entry without an image until it is purged.
    SharedImageHandle missing = mHost.AcquireSharedImage("missing.png", "", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(missing.GetImage(), nullptr);
    // The empty entry is found again rather than loaded again.
    SharedImageHandle second = mHost.AcquireSharedImage("missing.png", "", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(second.GetImage(), nullptr);
    EXPECT_EQ(mLoads.load(), 1);

    // A loader that throws passes the error on and leaves no one waiting.
    mMap.SetFileLoader([](const std::string&) -> MemoryImage* { throw std::runtime_error("x"); });
    // The exception reaches the caller. The entry stays behind without an image, so the next
    // acquire finds it and does not load.
    EXPECT_THROW(mHost.AcquireSharedImage("broken.png", "", nullptr), std::runtime_error);
    SharedImageHandle after = mHost.AcquireSharedImage("broken.png", "", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(after.GetImage(), nullptr);
}

TEST_F(SharedImages, SecondAcquirerWaitsForTheImage)
{
    platform::AutoResetEvent loaderEntered, releaseLoader;
    mMap.SetFileLoader(
        [&](const std::string&) -> MemoryImage*
        {
            ++mLoads;
            loaderEntered.Signal();
            releaseLoader.Wait();
            return new MemoryImage(&mHost);
        });
    SharedImageHandle first, second;
    MemoryImage* seenBySecond = nullptr;
    bool firstCreated = false, secondCreated = true;
    platform::Thread a, b;
    a.Start([&] { first = mHost.AcquireSharedImage("slow.png", "", &firstCreated); });
    // Waits until the first thread is inside the loader before the second thread asks for the same
    // image.
    loaderEntered.Wait();
    b.Start(
        [&]
        {
            second = mHost.AcquireSharedImage("SLOW.PNG", "", &secondCreated);
            seenBySecond = second.GetImage(); // used at once, as the resource loader does
        });
    platform::SleepMs(50); // let the second caller find the entry still loading
    releaseLoader.Signal();
    a.Join();
    b.Join();
    EXPECT_TRUE(firstCreated);
    // The second caller found the entry, did not load it, and still got the first caller's image
    // once its acquire returned.
    EXPECT_FALSE(secondCreated);
    ASSERT_NE(seenBySecond, nullptr);
    EXPECT_EQ(seenBySecond, first.GetImage());
    EXPECT_EQ(mLoads.load(), 1);
}

// Counts change on two threads while a third purges: a lost update would
// delete an image still held (caught by the address sanitizer) or keep one
// that nobody holds.
TEST_F(SharedImages, CountsSurviveConcurrentUseAndPurges)
{
    std::atomic<bool> stop{false};
    auto user = [&]
    {
        for (int i = 0; i < 3000; ++i)
        {
            // Each pass acquires, copies and releases, so the count crosses 1 while the purger
            // keeps running.
            SharedImageHandle h = mHost.AcquireSharedImage("busy.png", "", nullptr);
            SharedImageHandle copy(h);
            h.Release();
            // In a lambda, ASSERT only leaves the lambda, ending that thread's loop.
            ASSERT_NE(copy.GetImage(), nullptr);
            EXPECT_EQ(copy.GetImage()->mWidth, 2);
        }
    };
    platform::Thread a, b, purger;
    purger.Start(
        [&]
        {
            while (!stop.load())
                mHost.PurgeUnusedSharedImages();
        });
    a.Start(user);
    b.Start(user);
    a.Join();
    b.Join();
    stop.store(true);
    purger.Join();
    // A last purge after every handle is gone must empty both the map and the registry.
    mHost.PurgeUnusedSharedImages();
    EXPECT_EQ(mMap.GetEntryCount(), 0u);
    EXPECT_EQ(Registered(), 0u);
}

} // namespace
