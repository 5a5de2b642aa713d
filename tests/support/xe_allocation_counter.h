#pragma once
// Counts the heap allocations made while a counter lives, for tests that
// pin a path that must allocate nothing (a frame drawn every frame). It
// listens to AddressSanitizer's allocator, which sees every malloc and new
// of the process, so it needs the sanitizer build the tests are made with;
// Available() says whether it counts.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define XE_TEST_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XE_TEST_COUNTS_ALLOCATIONS 1
#endif
#endif

#if XE_TEST_COUNTS_ALLOCATIONS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace xetest
{

class AllocationCounter
{
public:
    AllocationCounter()
    {
#if XE_TEST_COUNTS_ALLOCATIONS
        // The sanitizer keeps a hook for good: it is put in once and counts
        // only while a counter lives.
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        mInstalled = installed;
#endif
        Count().store(0);
        Active().store(true);
    }
    ~AllocationCounter()
    {
        Active().store(false);
    }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    bool Available() const
    {
        return mInstalled;
    }
    // Allocations since construction (or the last Reset), on any thread.
    long Allocations() const
    {
        return Count().load();
    }
    void Reset()
    {
        Count().store(0);
    }

private:
    static std::atomic<long>& Count()
    {
        static std::atomic<long> count{0};
        return count;
    }
    static std::atomic<bool>& Active()
    {
        static std::atomic<bool> active{false};
        return active;
    }
    static void OnMalloc(const volatile void*, size_t)
    {
        if (Active().load(std::memory_order_relaxed))
            Count().fetch_add(1, std::memory_order_relaxed);
    }
    static void OnFree(const volatile void*) {}

    bool mInstalled = false;
};

} // namespace xetest
