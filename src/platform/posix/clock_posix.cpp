/*
 * Implements the platform clock over CLOCK_MONOTONIC, nanosleep and localtime_r. Once
 * SetClockSource installs a source, TimeMs, PerfCounter, PerfFrequency, SleepMs and LocalTimeOfDay
 * are answered by it instead. CpuTimestamp and ThreadCpuNs always read the hardware and the
 * thread's own clock.
 */
#include "platform/clock.h"

#include <ctime>
#include <x86intrin.h>

namespace platform
{

namespace
{

// Null means the system clock.
ClockSource* gSource = nullptr;

uint64_t MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

// Boot-relative monotonic time can be small right after boot; shift it so the
// millisecond clock is never near 0.
constexpr uint32_t kMsOffset = 0x10000000u;

} // namespace

uint32_t TimeMs()
{
    if (gSource)
        return gSource->TimeMs();
    // The result is truncated to 32 bits, so it wraps about every 49.7 days; 1000 ms after boot
    // reads 0x10000000 + 1000.
    return uint32_t(MonotonicNs() / 1000000ull) + kMsOffset;
}

uint64_t PerfCounter()
{
    if (gSource)
        return gSource->PerfCounter();
    return MonotonicNs();
}

uint64_t PerfFrequency()
{
    if (gSource)
        return gSource->PerfFrequency();
    // The counter is in nanoseconds, so its frequency is 1e9 per second.
    return 1000000000ull;
}

uint64_t CpuTimestamp() { return __rdtsc(); }

uint64_t ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

void SleepMs(uint32_t ms)
{
    if (gSource)
    {
        gSource->SleepMs(ms);
        return;
    }
    // For 1500 ms this is {1 s, 500000000 ns}. When a signal interrupts nanosleep, it writes the
    // time still left into ts, and the loop sleeps only that remainder.
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0)
    {
    }
}

void SetClockSource(ClockSource* source) { gSource = source; }

namespace
{
TimeOfDay SystemTimeOfDay()
{
    const time_t now = time(nullptr);
    tm local{};
    TimeOfDay t;
    if (localtime_r(&now, &local))
    {
        t.mHour = local.tm_hour;
        t.mMinute = local.tm_min;
    }
    return t;
}
} // namespace

TimeOfDay ClockSource::LocalTime()
{
    return SystemTimeOfDay();
}

TimeOfDay ManualClock::LocalTime()
{
    const int minutes = mLocalTime.load();
    // mLocalTime holds minutes since midnight, and a negative value falls back to the system time;
    // 615 reads as 10:15.
    if (minutes < 0)
        return SystemTimeOfDay();
    TimeOfDay t;
    t.mHour = minutes / 60;
    t.mMinute = minutes % 60;
    return t;
}

TimeOfDay LocalTimeOfDay()
{
    return gSource ? gSource->LocalTime() : SystemTimeOfDay();
}

} // namespace platform
