// The present of one 1024 x 768 frame, in processor time over all threads of
// the process (the renderer's GL may draw on threads of its own), against a
// plain copy of the frame's bytes in the same run. Goal: within 3x the copy
// on a machine without a graphics card.
//
// - Before: the frame copied into the screen surface, then uploaded into the
//   renderer's texture and drawn and shown by the renderer (forced, as a
//   machine with a graphics card still does it).
// - After: the draw surface shown as it is (Display::PresentFrom), by the
//   display's own choice: on a machine whose renderer draws on the processor
//   that is the window's own surface, written with the rows that changed.
//   Also: with a software cursor (the copy into the screen surface kept),
//   with nothing changed, and through the renderer with no copy.
// - Scaled: the frame shown in a 1440 x 1080 window (a 1920 x 1080 screen's
//   full screen), both ways.
// Every frame but the "still" rows differs from the one before in every row.
//
// The window is a real one when the caller picks a video driver: run under
// an X server (Xvfb is enough) with SDL_VIDEODRIVER=x11 and DISPLAY set for
// the X11 path; otherwise SDL_VIDEODRIVER=offscreen is used. The X server's
// own processor time is another process's: with XE_BENCH_SERVER_PID set to
// its process id, each row also counts it ("server_us" a present).
//
// To present one frame from another benchmark: with an application, its
// PresentScreen(nullptr) (or mDDInterface->Redraw()); with a display of one's
// own, display.PresentFrom(*drawSurface) on the thread that bound it
// (see MakeRig below for the set-up).

#include "bench_common.h"

#include "platform/display.h"
#include "platform/sdl/window_sdl.h"
#include "platform/window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kW = 1024;
constexpr int kH = 768;

using platform::display_test::PresentPath;

// A window, a display bound to it, its primary and two draw surfaces whose
// every row differs.
struct Rig
{
    std::unique_ptr<platform::Window> mWindow;
    std::unique_ptr<platform::Display> mDisplay;
    platform::SurfacePtr mPrimary;
    platform::SurfacePtr mDraw[2];
    std::string mError;
};

void Paint(platform::Surface& s, uint32_t seed)
{
    platform::LockedSurface l;
    s.Lock(l);
    for (int y = 0; y < l.mHeight; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(l.mPixels + size_t(y) * size_t(l.mPitch));
        for (int x = 0; x < l.mWidth; ++x)
            row[x] = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ seed) & 0xFFFFFFu;
    }
    s.Unlock();
}

std::unique_ptr<Rig> MakeRig(PresentPath path, int windowW, int windowH)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto rig = std::make_unique<Rig>();
    platform::display_test::Reset();
    platform::display_test::ForcePresentPath(path);
    rig->mWindow = platform::Window::Create("bench present", kW, kH, false, &rig->mError);
    if (!rig->mWindow || platform::Display::Create(rig->mDisplay) != platform::DD_OK)
    {
        rig->mError = "no window or display: " + rig->mError;
        return rig;
    }
    rig->mWindow->Show();
    if (rig->mDisplay->SetCooperativeLevel(rig->mWindow.get(), platform::DDSCL_NORMAL) !=
        platform::DD_OK)
    {
        rig->mError = "no cooperative level";
        return rig;
    }
    platform::SurfaceDesc desc;
    desc.mCaps = platform::DDSCAPS_PRIMARYSURFACE;
    rig->mDisplay->CreateSurface(desc, rig->mPrimary);
    desc.mCaps = platform::DDSCAPS_OFFSCREENPLAIN | platform::DDSCAPS_SYSTEMMEMORY;
    desc.mWidth = kW;
    desc.mHeight = kH;
    for (int i = 0; i < 2; ++i)
    {
        rig->mDisplay->CreateSurface(desc, rig->mDraw[i]);
        if (rig->mDraw[i])
            Paint(*rig->mDraw[i], 0x5A5A5Au * uint32_t(i + 1));
    }
    if (!rig->mPrimary || !rig->mDraw[0] || !rig->mDraw[1])
        rig->mError = "no surfaces";
    else if (windowW != kW || windowH != kH)
    {
        // Larger than the frame, as a full screen is: the frame is scaled.
        SDL_SetWindowSize(rig->mWindow->Native()->mWindow, windowW, windowH);
        std::vector<platform::MessageRecord> records;
        rig->mWindow->PollMessages(records);
    }
    return rig;
}

// Processor time of another process (the X server) so far, in microseconds;
// -1 when not asked for or not readable.
double ServerMicros()
{
    static const char* pid = std::getenv("XE_BENCH_SERVER_PID");
    const double seconds = pid ? xebench::ProcessCpuSeconds(pid) : -1;
    return seconds < 0 ? -1 : seconds * 1e6;
}

enum class Way
{
    CopyThenPresent, // into the screen surface first, as before
    FromDrawSurface, // Display::PresentFrom
};

void TimePresent(benchmark::State& state, PresentPath path, Way way, bool changing, int windowW,
                 int windowH, const char* what)
{
    std::unique_ptr<Rig> rig = MakeRig(path, windowW, windowH);
    if (!rig->mError.empty())
    {
        state.SkipWithError(rig->mError.c_str());
        return;
    }
    platform::Display& display = *rig->mDisplay;
    int next = 0;
    const auto present = [&]
    {
        platform::Surface& draw = *rig->mDraw[next];
        if (changing)
            next ^= 1;
        if (way == Way::FromDrawSurface)
            return display.PresentFrom(draw);
        rig->mPrimary->Blt(nullptr, &draw, nullptr, platform::DDBLT_WAIT);
        return display.Present();
    };
    // The first presents make the texture or write the window whole.
    for (int i = 0; i < 3; ++i)
        if (platform::Failed(present()))
        {
            state.SkipWithError("present failed");
            return;
        }
    const double server0 = ServerMicros();
    for (auto _ : state)
        present();
    const double server1 = ServerMicros();
    if (server0 >= 0 && server1 >= 0)
        state.counters["server_us"] = (server1 - server0) / double(state.iterations());

    const bool onSurface = display.PresentedOnWindowSurface();
    SDL_Renderer* renderer = rig->mWindow->Native()->mRenderer;
    std::string how = onSurface ? "window surface" : "renderer";
    if (!onSurface && renderer)
        how += " " + platform::DescribeRenderer(renderer).mName;
    state.SetLabel(std::string(what) + "; " + how + " on " + SDL_GetCurrentVideoDriver());
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
    platform::display_test::Reset();
}

void BM_MemcpyFullFrame(benchmark::State& state)
{
    const size_t bytes = size_t(kW) * kH * 4;
    std::vector<uint8_t> from(bytes, 0x5A);
    std::vector<uint8_t> to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_PresentBefore(benchmark::State& state)
{
    TimePresent(state, PresentPath::Renderer, Way::CopyThenPresent, true, kW, kH,
                "copy into the screen surface, upload, draw, show");
}

void BM_PresentAfter(benchmark::State& state)
{
    TimePresent(state, PresentPath::Auto, Way::FromDrawSurface, true, kW, kH,
                "the draw surface shown as it is");
}

void BM_PresentAfterWithCursor(benchmark::State& state)
{
    TimePresent(state, PresentPath::Auto, Way::CopyThenPresent, true, kW, kH,
                "copy into the screen surface kept for a software cursor");
}

void BM_PresentAfterStill(benchmark::State& state)
{
    TimePresent(state, PresentPath::Auto, Way::FromDrawSurface, false, kW, kH,
                "the same frame again: rows compared, none sent");
}

void BM_PresentRendererFromDrawSurface(benchmark::State& state)
{
    TimePresent(state, PresentPath::Renderer, Way::FromDrawSurface, true, kW, kH,
                "the draw surface uploaded as it is (the graphics-card way)");
}

void BM_PresentScaledBefore(benchmark::State& state)
{
    TimePresent(state, PresentPath::Renderer, Way::CopyThenPresent, true, 1440, 1080,
                "1440x1080 window: copy, upload, draw scaled, show");
}

void BM_PresentScaledAfter(benchmark::State& state)
{
    TimePresent(state, PresentPath::Auto, Way::FromDrawSurface, true, 1440, 1080,
                "1440x1080 window: the draw surface scaled into it");
}

// Processor time a present (all threads), against the copy's.
class PresentReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
            {
                const std::string name = r.run_name.function_name;
                const double cpu = r.GetAdjustedCPUTime();
                auto it = mCpu.find(name);
                if (it == mCpu.end() || cpu < it->second)
                {
                    mCpu[name] = cpu;
                    mOrder.push_back(name);
                }
            }
    }

    void PrintSummary() const
    {
        const auto copy = mCpu.find("BM_MemcpyFullFrame");
        if (copy == mCpu.end())
            return;
        std::printf("\nProcessor time over all threads, fastest repetition, against one "
                    "full-frame memcpy (%.1f us); goal for the present: at most 3x\n",
                    copy->second);
        std::map<std::string, bool> done;
        for (const std::string& name : mOrder)
        {
            if (done[name] || name == copy->first)
                continue;
            done[name] = true;
            const double cpu = mCpu.at(name);
            std::printf("  %-36s %9.1f us  %6.2fx\n", name.c_str(), cpu, cpu / copy->second);
        }
    }

private:
    std::map<std::string, double> mCpu;
    std::vector<std::string> mOrder;
};

} // namespace

BENCHMARK(BM_MemcpyFullFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PresentBefore)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PresentAfter)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PresentAfterWithCursor)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PresentAfterStill)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PresentRendererFromDrawSurface)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PresentScaledBefore)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PresentScaledAfter)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PresentReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
