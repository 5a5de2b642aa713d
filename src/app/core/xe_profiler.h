#pragma once
// The developer profiler: named samples timed by scope objects, summed per
// name (count, total, shortest, longest) while profiling runs, and written
// to the log on request. A developer key starts and stops it.
//
// Off by default, and a scope costs one test of a flag while it is off, so
// scopes may stay in the update and drawing paths of a release build.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class XeLog;

class XeProfiler
{
public:
    // The statistics of one sample name; times in milliseconds.
    struct Stats
    {
        std::string mName;
        uint64_t mCount = 0;
        double mTotal = 0;
        double mMin = 0;
        double mMax = 0;
    };

    // Clears the statistics and starts a new run; nothing when running.
    static void Start();
    // Ends the run; the statistics stay for the report.
    static void Stop();
    static bool IsRunning() { return sRunning; }

    // Every name sampled in the current (or last) run, longest total first.
    static std::vector<Stats> Samples();
    // One header line, then one line per name as Samples orders them.
    static void WriteReport(XeLog& log);

private:
    friend class XeProfileScope;

    // The slot collecting a name's samples; slots live as long as the process,
    // so a scope may keep one across a restart.
    static Stats* SlotFor(const char* name);
    static void Record(Stats* slot, uint64_t generation, uint64_t startTicks);
    static uint64_t Now();

    static bool sRunning;
    // Counts runs, so that a scope begun in an earlier run records nothing.
    static uint64_t sGeneration;
};

// Times its own lifetime as one sample of its name when profiling is on at
// both ends (and has not restarted between them); does nothing when off.
class XeProfileScope
{
public:
    explicit XeProfileScope(const std::string& name)
    {
        if (XeProfiler::sRunning)
            Begin(name.c_str());
    }
    // Builds no string while profiling is off.
    explicit XeProfileScope(const char* name)
    {
        if (XeProfiler::sRunning)
            Begin(name);
    }
    ~XeProfileScope()
    {
        if (mSlot)
            XeProfiler::Record(mSlot, mGeneration, mStart);
    }

    XeProfileScope(const XeProfileScope&) = delete;
    XeProfileScope& operator=(const XeProfileScope&) = delete;

private:
    void Begin(const char* name);

    XeProfiler::Stats* mSlot = nullptr;
    uint64_t mGeneration = 0;
    uint64_t mStart = 0;
};
