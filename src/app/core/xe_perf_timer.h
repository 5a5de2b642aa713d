#pragma once
// Developer timing aids: a millisecond stopwatch on the performance counter,
// and a run stopwatch on the processor's time-stamp counter. Main thread only.

#include <cstdint>
#include <string>

namespace FrameworkX
{

class HiResTimer
{
public:
    void Start();
    // Freezes the elapsed time; nothing when not running.
    void Stop();
    // Milliseconds since Start, or up to Stop once stopped.
    double Elapsed();

private:
    void Measure();

    uint64_t mStart = 0;
    double mElapsed = 0;
    bool mRunning = false;
};

// Time-stamp ticks per second, measured once over 10 ms and cached; 1 when
// it cannot be measured.
int64_t CpuTicksPerSecond();
// The measurement itself, uncached: 0 when there is no performance counter.
// Blocks the calling thread for 10 ms at raised priority.
int64_t MeasureCpuTicksPerSecond();

// Process-wide run stopwatch (the developer keys start and stop it).
class TickProfiler
{
public:
    static void Begin();
    static void End();
    static bool IsRunning();
    // "Total Time: %.2f\n" with the milliseconds of the last completed run.
    static std::string Report();
};

} // namespace FrameworkX
