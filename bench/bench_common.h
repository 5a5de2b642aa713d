#pragma once
// What the blit benchmark programs share: the 1024 x 768 destination, the
// source sizes and where their blits land, premultiplied source pixels for
// pixman, a console reporter that keeps each run's best rate for a closing
// table, and a main that repeats every benchmark by default.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xebench
{

constexpr int kDestW = 1024;
constexpr int kDestH = 768;

struct Size
{
    int w, h;
};
// Indexed by the size argument of the blit benchmarks.
constexpr Size kSizes[] = {{64, 64}, {256, 256}, {1024, 768}};

// Where the i-th blit of a source of this size goes: spread over the
// destination.
struct Positions
{
    std::vector<std::pair<int, int>> at;
    explicit Positions(Size s)
    {
        for (int i = 0; i < 64; ++i)
            at.push_back({(i * 97) % (kDestW - s.w + 1), (i * 53) % (kDestH - s.h + 1)});
    }
};

// 0xAARRGGBB pixels premultiplied in place, as pixman takes them.
inline void Premultiply(std::vector<uint32_t>& pixels)
{
    for (uint32_t& p : pixels)
    {
        const uint32_t a = p >> 24;
        auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
        p = a << 24 | pm((p >> 16) & 0xFF) << 16 | pm((p >> 8) & 0xFF) << 8 | pm(p & 0xFF);
    }
}

// The console shows one line per benchmark, the median when repeated; the
// best "Mpix/s" of each is kept for a closing table printed by Finalize,
// since other work on the machine only ever slows a run down.
class BestRateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs)
            if (runs.size() == 1 || run.aggregate_name == "median")
                shown.push_back(run);
        ConsoleReporter::ReportRuns(shown);
        for (const Run& run : runs)
        {
            const auto it = run.counters.find("Mpix/s");
            if (run.run_type != Run::RT_Iteration || it == run.counters.end())
                continue;
            double& best = mRates[run.run_name.str()];
            best = std::max(best, it->second.value);
        }
    }

protected:
    // The best rate of a run by its full name ("BM_Ours/1/0"); 0 when it was
    // filtered out.
    double Rate(const std::string& name) const
    {
        const auto it = mRates.find(name);
        return it == mRates.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> mRates;
};

// Runs the benchmarks the command line selects through the reporter, each
// repeated the given number of times unless the command line says otherwise.
inline int RunBenchmarks(int argc, char** argv, int repetitions,
                         benchmark::BenchmarkReporter& reporter)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a)
                     { return std::strncmp(a, "--benchmark_repetitions", 23) == 0; }))
        args.insert(args.begin() + 1, repeat.data());
    argc = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&argc, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace xebench
