#pragma once
// Time services: the millisecond clock the main loop compares by difference,
// a nanosecond performance counter, the processor's time-stamp counter and
// sleeping. Tests replace the time source and sleep through SetClockSource.

#include <atomic>
#include <cstdint>

namespace platform
{

// Milliseconds of a monotonic clock as unsigned 32 bits. Compare values by
// difference; the value never starts near 0 (0 means "not started" to callers).
uint32_t TimeMs();

// High-resolution counter and its ticks per second (0 when unavailable).
uint64_t PerfCounter();
uint64_t PerfFrequency();

// Raw processor time-stamp counter.
uint64_t CpuTimestamp();

// Processor time the calling thread has used, in nanoseconds (never the
// replaced clock's: the machine's own).
uint64_t ThreadCpuNs();

void SleepMs(uint32_t ms);

// The hour (0..23) and minute of the local wall-clock time.
struct TimeOfDay
{
    int mHour = 0;
    int mMinute = 0;
};
TimeOfDay LocalTimeOfDay();

// Replaceable time source for tests: each function left null keeps the real one.
struct ClockSource
{
    virtual ~ClockSource() = default;
    virtual uint32_t TimeMs() = 0;
    virtual uint64_t PerfCounter() = 0;
    virtual uint64_t PerfFrequency() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // The system's local time unless a source says otherwise.
    virtual TimeOfDay LocalTime();
};

// Installs a source (null restores the real clock). Not thread-safe: install
// before the threads that read the clock start.
void SetClockSource(ClockSource* source);

// A manual clock for tests: time moves only when told to; SleepMs advances it.
// Atomic because helper threads (the cursor thread) sleep on it while the
// main thread reads it.
class ManualClock : public ClockSource
{
public:
    explicit ManualClock(uint32_t startMs = 1000000) : mNowUs(uint64_t(startMs) * 1000) {}
    uint32_t TimeMs() override { return uint32_t(mNowUs.load() / 1000); }
    uint64_t PerfCounter() override { return mNowUs.load() * 1000; }
    uint64_t PerfFrequency() override { return 1000000000ull; }
    void SleepMs(uint32_t ms) override { mNowUs += uint64_t(ms) * 1000; }
    void AdvanceMs(uint32_t ms) { mNowUs += uint64_t(ms) * 1000; }
    void AdvanceUs(uint64_t us) { mNowUs += us; }
    // The local time of day is the system's until set here.
    void SetLocalTime(int hour, int minute) { mLocalTime = hour * 60 + minute; }
    TimeOfDay LocalTime() override;

private:
    std::atomic<uint64_t> mNowUs;
    // Minutes since midnight; -1 while unset.
    std::atomic<int> mLocalTime{-1};
};

} // namespace platform
