// The application's own per-frame costs: one scheduler cycle (message step,
// decision, update, catch-up, draw attempt) on a manual clock with nothing to
// draw, the deferred deletion of widgets handed over during an update, and
// the present of a full 1024x768 frame against a plain copy of its bytes.
//
// The present needs a window: SDL_VIDEODRIVER=offscreen (set here unless the
// caller chose a driver) gives one without a screen.

#include "app/framework/xe_app_base.h"
#include "graphics/xe_dd_interface.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "resources/xe_music_interface.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace FrameworkX;

namespace
{

class BenchApp : public LumoAppBase
{
public:
    BenchApp()
    {
        mPrimaryThreadId = std::this_thread::get_id();
        mAutoStartLoadingThread = false;
        mWidth = 1024;
        mHeight = 768;
        mFullScreenBits = 32;
        mIsWindowed = true;
    }
    ~BenchApp() override { mWidgetManager->RemoveAllChildren(false, true); }
};

class Ticker : public Widget
{
public:
    void Update() override { ++mTicks; }
    int mTicks = 0;
};

// Cost of one fixed update with everything the loop does around it; the
// manual clock makes every sleep free, so only the work is timed.
void BM_SchedulerCycle(benchmark::State& state)
{
    platform::ManualClock clock;
    platform::SetClockSource(&clock);
    {
        std::vector<std::unique_ptr<Ticker>> widgets;
        BenchApp app;
        for (int i = 0; i < state.range(0); ++i)
        {
            widgets.push_back(std::make_unique<Ticker>());
            app.mWidgetManager->AddChild(widgets.back().get());
        }
        for (auto _ : state)
            app.AdvanceFrame();
        state.SetItemsProcessed(int64_t(app.mUpdateCount));
        app.mWidgetManager->RemoveAllChildren(false, true);
    }
    platform::SetClockSource(nullptr);
}
BENCHMARK(BM_SchedulerCycle)->Arg(0)->Arg(100);

// Widgets handed over and deleted at the end of the step, against deleting
// them at once.
void BM_DeferredDeletes(benchmark::State& state)
{
    BenchApp app;
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
            app.DeferWidgetDelete(new Widget());
        app.ProcessDeferredDeletes();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_DeferredDeletes)->Arg(1)->Arg(16);

void BM_ImmediateDeletes(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<Widget*> widgets(size_t(n), nullptr);
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
            widgets[size_t(i)] = new Widget();
        for (Widget* w : widgets)
            delete w;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_ImmediateDeletes)->Arg(1)->Arg(16);

// The whole present path of one frame: draw buffer to the screen surface,
// upload and show.
void BM_PresentFullFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    if (!platform::Window::VideoAvailable(&error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    BenchApp app;
    app.BuildWindow();
    if (!app.mDDInterface || !app.mDDInterface->mInitialized)
    {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        app.PresentScreen(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
    app.CloseApp();
}
BENCHMARK(BM_PresentFullFrame)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFullFrame(benchmark::State& state)
{
    const size_t bytes = size_t(1024) * 768 * 4;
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
BENCHMARK(BM_MemcpyFullFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
