/*
 * Keeps one Stats slot per sample name in a map that lives as long as the process. A scope finds
 * its slot at Begin, and Record folds its duration in only if the run current at Begin is still
 * going. Start zeroes every slot and counts a new generation, Stop freezes the run's length, and
 * Samples and WriteReport read the slots afterwards.
 */
#include "app/core/xe_profiler.h"

#include "app/core/xe_log.h"
#include "platform/clock.h"

#include <algorithm>
#include <map>
#include <memory>

bool XeProfiler::sRunning = false;
uint64_t XeProfiler::sGeneration = 0;

namespace
{

// Node-based, so slot addresses stay put as names are added.
std::map<std::string, std::unique_ptr<XeProfiler::Stats>, std::less<>>& Slots()
{
    static std::map<std::string, std::unique_ptr<XeProfiler::Stats>, std::less<>> slots;
    return slots;
}

uint64_t gRunStart = 0;
uint64_t gRunTicks = 0;

double TicksToMs(uint64_t ticks)
{
    uint64_t frequency = platform::PerfFrequency();
    return frequency == 0 ? 0.0 : static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency);
}

} // namespace

uint64_t XeProfiler::Now() { return platform::PerfCounter(); }

void XeProfiler::Start()
{
    if (sRunning)
        return;
    // Slots are reset in place, never erased, because live scopes may still hold their pointers.
    // Stats{entry.first} keeps the name and zeroes everything else.
    for (auto& entry : Slots())
        *entry.second = Stats{entry.first};
    // A scope begun before this restart carries the old generation, so Record drops it.
    ++sGeneration;
    gRunStart = Now();
    gRunTicks = 0;
    sRunning = true;
}

void XeProfiler::Stop()
{
    if (!sRunning)
        return;
    // Kept for the report's header once stopped; while running, WriteReport measures up to now
    // instead.
    gRunTicks = Now() - gRunStart;
    sRunning = false;
}

XeProfiler::Stats* XeProfiler::SlotFor(const char* name)
{
    auto& slots = Slots();
    // The transparent comparator lets find take the const char* without building a string.
    auto found = slots.find(name);
    if (found != slots.end())
        return found->second.get();
    auto slot = std::make_unique<Stats>();
    slot->mName = name;
    return slots.emplace(name, std::move(slot)).first->second.get();
}

void XeProfiler::Record(Stats* slot, uint64_t generation, uint64_t startTicks)
{
    if (!sRunning || generation != sGeneration)
        return;
    double ms = TicksToMs(Now() - startTicks);
    Stats& stats = *slot;
    // The first sample sets both extremes, since min and max start at 0. Samples of 5 ms then 2 ms
    // give min 5 then 2, and max 5.
    if (stats.mCount == 0 || ms < stats.mMin)
        stats.mMin = ms;
    if (stats.mCount == 0 || ms > stats.mMax)
        stats.mMax = ms;
    stats.mTotal += ms;
    ++stats.mCount;
}

std::vector<XeProfiler::Stats> XeProfiler::Samples()
{
    std::vector<Stats> result;
    // Names not sampled in this run have count 0 and are left out, which also keeps WriteReport's
    // mean from dividing by zero.
    for (const auto& entry : Slots())
        if (entry.second->mCount > 0)
            result.push_back(*entry.second);
    // Stable over the name order, so equal totals list alphabetically.
    std::stable_sort(result.begin(), result.end(),
                     [](const Stats& a, const Stats& b) { return a.mTotal > b.mTotal; });
    return result;
}

void XeProfiler::WriteReport(XeLog& log)
{
    uint64_t runTicks = sRunning ? Now() - gRunStart : gRunTicks;
    log.WriteFormat("Profiler report: %.3f ms profiled\n", TicksToMs(runTicks));
    for (const Stats& stats : Samples())
        log.WriteFormat("  %s: count %llu, total %.3f ms, min %.3f ms, max %.3f ms, mean %.3f ms\n",
                        stats.mName.c_str(), static_cast<unsigned long long>(stats.mCount),
                        stats.mTotal, stats.mMin, stats.mMax,
                        stats.mTotal / static_cast<double>(stats.mCount));
}

void XeProfileScope::Begin(const char* name)
{
    mSlot = XeProfiler::SlotFor(name);
    mGeneration = XeProfiler::sGeneration;
    mStart = XeProfiler::Now();
}
