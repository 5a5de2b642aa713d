/*
 * Two stopwatches live here. Each HiResTimer reads the performance counter and turns ticks into
 * milliseconds when asked. TickProfiler keeps a single process-wide run in file-scope state on the
 * time-stamp counter and converts it with CpuTicksPerSecond, which measures that counter's rate
 * once and caches it.
 */
#include "app/core/xe_perf_timer.h"

#include "app/core/xe_common.h"
#include "platform/clock.h"
#include "platform/threads.h"

namespace FrameworkX
{

namespace
{

// Zero means not measured yet. CpuTicksPerSecond stores at least 1, so End never divides by zero.
int64_t gCpuTicksPerSecond = 0;

bool gTickRunning = false;
uint64_t gTickStart = 0;
double gTickTotal = 0;

} // namespace

void HiResTimer::Start()
{
    mRunning = true;
    mStart = platform::PerfCounter();
}

void HiResTimer::Stop()
{
    if (!mRunning)
        return;
    Measure();
    mRunning = false;
}

double HiResTimer::Elapsed()
{
    // While running, each call measures again, so repeated calls give growing values; after Stop
    // the frozen value is returned.
    if (mRunning)
        Measure();
    return mElapsed;
}

void HiResTimer::Measure()
{
    uint64_t frequency = platform::PerfFrequency();
    if (frequency == 0)
    {
        mElapsed = 0;
        return;
    }
    int64_t ticks = static_cast<int64_t>(platform::PerfCounter() - mStart);
    // For example, 3,000,000 ticks at a 10 MHz frequency give 3,000,000 * 1000 / 10,000,000 = 300
    // ms.
    mElapsed = static_cast<double>(ticks * 1000) / static_cast<double>(frequency);
}

int64_t MeasureCpuTicksPerSecond()
{
    platform::ThreadPriority previous = platform::GetCurrentThreadPriority();
    platform::SetCurrentThreadPriority(platform::ThreadPriority::Highest);

    int64_t result = 0;
    uint64_t frequency = platform::PerfFrequency();
    if (frequency != 0)
    {
        // frequency / 100 ticks is 10 ms. The time-stamp difference over that span times 100 is
        // the rate: 30,000,000 ticks in 10 ms give 3,000,000,000 per second.
        uint64_t target = platform::PerfCounter() + frequency / 100;
        uint64_t first = platform::CpuTimestamp();
        while (platform::PerfCounter() < target)
        {
        }
        uint64_t last = platform::CpuTimestamp();
        result = static_cast<int64_t>(last - first) * 100;
    }

    platform::SetCurrentThreadPriority(previous);
    return result;
}

int64_t CpuTicksPerSecond()
{
    if (gCpuTicksPerSecond > 0)
        return gCpuTicksPerSecond;
    int64_t measured = MeasureCpuTicksPerSecond();
    gCpuTicksPerSecond = measured > 0 ? measured : 1;
    return gCpuTicksPerSecond;
}

void TickProfiler::Begin()
{
    gTickRunning = true;
    gTickStart = platform::CpuTimestamp();
}

void TickProfiler::End()
{
    uint64_t end = platform::CpuTimestamp();
    gTickRunning = false;
    // Only the last completed run is kept. Begin does not clear it, so Report shows the previous
    // run until End is called.
    gTickTotal = static_cast<double>(static_cast<int64_t>(end - gTickStart)) * 1000.0 /
                 static_cast<double>(CpuTicksPerSecond());
}

bool TickProfiler::IsRunning()
{
    return gTickRunning;
}

std::string TickProfiler::Report()
{
    return FormatString("Total Time: %.2f\n", gTickTotal);
}

} // namespace FrameworkX
