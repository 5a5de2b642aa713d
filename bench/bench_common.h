#pragma once
// What the blit benchmark programs share: the 1024 x 768 destination, the
// source sizes, pixels and where their blits land, the tint, premultiplied
// source pixels and tint masks for pixman (when it is installed), the rate
// counter, a console reporter that keeps each run's best rate for a closing
// table, and a main that repeats every benchmark by default.

#include "graphics/xe_color.h"

#include <benchmark/benchmark.h>

#if __has_include(<pixman.h>)
#include <pixman.h>
#define XE_BENCH_PIXMAN 1
#endif

#include <algorithm>
#include <cmath>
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
constexpr const char* kSizeNames[] = {"64x64", "256x256", "1024x768"};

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

    // The place of the next blit, round and round.
    std::pair<int, int> Next() { return at[mNext++ % at.size()]; }

private:
    size_t mNext = 0;
};

// Colourised blits: a warm tint at alpha 200 (the non-grey path).
const FrameworkX::Color kTint(255, 200, 120, 200);

// What a source's alpha holds.
enum class SourceAlpha
{
    kSprite,      // a disc: opaque inside, a soft edge of 6% of the size, clear outside
    kTranslucent, // every pixel's alpha between 1 and 254
    kOpaque,      // 255 everywhere
    kKeyed,       // the disc with a hard edge: 255 inside, 0 outside
};

// The content argument of the blit benchmarks: 0 the sprite, 1 translucent.
constexpr const char* kContentNames[] = {"sprite", "translucent"};
inline SourceAlpha ContentArg(int64_t kind)
{
    return kind == 0 ? SourceAlpha::kSprite : SourceAlpha::kTranslucent;
}

// w x h 0xAARRGGBB pixels of random colours, the same on every run.
inline std::vector<uint32_t> SourcePixels(int w, int h, SourceAlpha alpha)
{
    std::vector<uint32_t> p(size_t(w) * h);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t rgb = (seed >> 8) & 0xFFFFFF;
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0);
            const double dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            const double r = std::sqrt(dx * dx + dy * dy);
            int a = 255;
            switch (alpha)
            {
            case SourceAlpha::kSprite:
            {
                const double t = (1.0 - r) / 0.06;
                a = t >= 1 ? 255 : t <= 0 ? 0 : int(t * 255);
                break;
            }
            case SourceAlpha::kTranslucent:
                a = 1 + int((seed >> 2) % 254);
                break;
            case SourceAlpha::kOpaque:
                break;
            case SourceAlpha::kKeyed:
                a = r < 1.0 ? 255 : 0;
                break;
            }
            p[size_t(y) * w + x] = uint32_t(a) << 24 | rgb;
        }
    return p;
}

// The "Mpix/s" rate the reporter below keeps, from the pixels written by one
// iteration.
inline void ReportPixelRate(benchmark::State& state, double pixelsPerIteration)
{
    const double pixels = double(state.iterations()) * pixelsPerIteration;
    state.counters["Mpix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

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

#if XE_BENCH_PIXMAN
// A solid mask with component alpha that colourises as our blits do: each
// channel scaled by the colour times its alpha. The caller unrefs it.
inline pixman_image_t* ColourMask(const FrameworkX::Color& c)
{
    auto c16 = [&c](int v) { return uint16_t(v * c.mAlpha / 255 * 257); };
    const pixman_color_t tint{c16(c.mRed), c16(c.mGreen), c16(c.mBlue), uint16_t(c.mAlpha * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&tint);
    pixman_image_set_component_alpha(mask, 1);
    return mask;
}
#endif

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
