#include "platform/random.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform
{

namespace
{

std::atomic<uint32_t> gState{1};

std::atomic<bool> gHasSource{false};
std::mutex gSourceMutex;
std::function<int()> gSource;

uint32_t Step(uint32_t s)
{
    return s * 214013u + 2531011u;
}

} // namespace

int Rand()
{
    if (gHasSource.load(std::memory_order_acquire))
    {
        // Called outside the lock so a source may itself use Rand.
        std::function<int()> source;
        {
            std::lock_guard<std::mutex> lock(gSourceMutex);
            source = gSource;
        }
        if (source)
            return source();
    }
    // Lock-free step: concurrent callers each get a distinct state.
    uint32_t s = gState.load(std::memory_order_relaxed);
    uint32_t next = Step(s);
    while (!gState.compare_exchange_weak(s, next, std::memory_order_relaxed))
        next = Step(s);
    return int((next >> 16) & 0x7FFF);
}

void SeedRand(unsigned seed)
{
    gState.store(uint32_t(seed), std::memory_order_relaxed);
}

void SetRandSource(std::function<int()> source)
{
    std::lock_guard<std::mutex> lock(gSourceMutex);
    gSource = std::move(source);
    gHasSource.store(bool(gSource), std::memory_order_release);
}

} // namespace platform
