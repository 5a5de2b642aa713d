// The application's own per-frame costs: one scheduler cycle (message step,
// decision, update, catch-up, draw attempt) on a manual clock with nothing to
// draw, the deferred deletion of widgets handed over during an update, and
// the present of a full 1024x768 frame against SDL's own upload and show of
// the same frame through its default renderer (and against a plain copy of
// its bytes), what presenting only a changed part of the frame costs, and a
// screenshot's main-thread copy and its PNG write.
//
// The present needs a window: SDL_VIDEODRIVER=offscreen (set here unless the
// caller chose a driver) gives one without a screen. SDL's default renderer
// there is GL on Mesa's software rasteriser, so our display shows frames
// through the window's own surface instead; SDL's row keeps the renderer,
// and its label names it.

#include "app/core/xe_common.h"
#include "app/framework/xe_app_base.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_graphics.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_music_interface.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// The whole present path of one frame as the game presents it, the screen
// image shown in the window. With range(0) > 0, the display's present of
// only that many rows across the middle of the screen image (what a present
// of a changed rectangle would cost). Each present shows rows unlike the
// ones before (two colours by turns, filled outside the timing): rows that
// did not change cost only a compare.
void BM_PresentFrame(benchmark::State& state)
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
    DDImage* screen = app.mDDInterface ? app.mDDInterface->GetScreenImage() : nullptr;
    if (!app.mDDInterface || !app.mDDInterface->mInitialized || !screen || !screen->GetSurface())
    {
        state.SkipWithError("no display");
        return;
    }
    const int rows = state.range(0) > 0 ? int(state.range(0)) : 768;
    const platform::SurfaceRect area{0, (768 - rows) / 2, 1024, (768 - rows) / 2 + rows};
    app.PresentScreen(nullptr);
    int64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            Graphics g(screen);
            g.SetColor(++frames % 2 ? Color(255, 0, 255) : Color(0, 255, 0));
            g.FillRect(0, area.mTop, 1024, rows);
        }
        state.ResumeTiming();
        if (rows == 768)
            app.PresentScreen(nullptr);
        else
            app.mDDInterface->mDD->PresentFrom(*screen->GetSurface(), &area);
    }
    state.SetLabel(rows == 768 ? "ours: the screen image shown in the window"
                               : "ours: the display's present of " + std::to_string(rows) +
                                     " rows of the screen image");
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * rows * 4);
    app.CloseApp();
}
BENCHMARK(BM_PresentFrame)->Arg(0)->Arg(64)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// SDL's plain present, set up as the display sets up its own: a hidden
// 1024x768 window, SDL's default renderer for it, a streaming texture in the
// primary surface's format; each frame is SDL_UpdateTexture of the frame's
// bytes (a rectangle of them for range(0) > 0: that many rows across the
// middle), SDL_RenderCopy of the whole texture and SDL_RenderPresent.
void BM_SdlPresentFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const int w = 1024, h = 768;
    SDL_Window* window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                        SDL_TEXTUREACCESS_STREAMING, w, h)
                                    : nullptr;
    if (!texture)
    {
        state.SkipWithError(SDL_GetError());
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_RenderSetLogicalSize(renderer, w, h);
    std::vector<uint32_t> frame(size_t(w) * h, 0xFF336699u);
    const int rows = state.range(0) > 0 ? int(state.range(0)) : h;
    const SDL_Rect area{0, (h - rows) / 2, w, rows};
    for (auto _ : state)
    {
        SDL_UpdateTexture(texture, rows == h ? nullptr : &area, &frame[size_t(area.y) * w], w * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(std::string("SDL upload ") + std::to_string(rows) + " rows + copy + present, " +
                   info.name + " renderer on the " + SDL_GetCurrentVideoDriver() + " driver");
    state.SetBytesProcessed(int64_t(state.iterations()) * w * rows * 4);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_SdlPresentFrame)
    ->Arg(0)
    ->Arg(64)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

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
BENCHMARK(BM_MemcpyFullFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Writes over more memory than the caches hold, so the next copy starts cold.
void EvictCaches()
{
    static std::vector<uint8_t> sweep(size_t(64) << 20);
    for (size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] = uint8_t(sweep[i] + 1);
    benchmark::ClobberMemory();
}

// The same copy from and into memory the caches no longer hold, as a
// screenshot finds its frame after the writer has encoded the last one.
void BM_MemcpyFullFrameCold(benchmark::State& state)
{
    const size_t bytes = size_t(1024) * 768 * 4;
    std::vector<uint8_t> from(bytes, 0x5A);
    std::vector<uint8_t> to(bytes, 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyFullFrameCold)->Unit(benchmark::kMicrosecond);

// A fresh folder for written files, removed afterwards.
struct ScratchFolder
{
    ScratchFolder()
    {
        mPath = (std::filesystem::temp_directory_path() /
                 ("xe_bench_app_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
                    .string();
        std::filesystem::create_directories(mPath);
    }
    ~ScratchFolder() { std::filesystem::remove_all(mPath); }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }
    std::string mPath;
};

// Print Screen's share of the main thread: the draw surface read back under
// the display lock into the pixels handed to the writer thread, and queued
// (the writing is waited for outside the timing). The caches are
// emptied before each shot, as the last shot's encoding empties them in the
// game: compare with BM_MemcpyFullFrameCold (BM_MemcpyFullFrame is the copy
// with both frames in the cache).
void BM_ScreenshotMainThread(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    if (!platform::Window::VideoAvailable(&error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    ScratchFolder folder;
    SetAppDataDirectory(folder.mPath);
    {
        BenchApp app;
        app.BuildWindow();
        if (!app.mDDInterface || !app.mDDInterface->mInitialized)
        {
            state.SkipWithError("no display");
            return;
        }
        for (auto _ : state)
        {
            app.TakeScreenshot();
            state.PauseTiming();
            app.WaitForScreenshots();
            platform::RemoveTree(folder / "screenshots");
            EvictCaches();
            state.ResumeTiming();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
        state.SetLabel("read-back + queueing, cold caches; vs BM_MemcpyFullFrameCold");
        app.CloseApp();
    }
    SetAppDataDirectory("");
}
BENCHMARK(BM_ScreenshotMainThread)->Unit(benchmark::kMicrosecond);

// A 1024x768 frame as a game shows one: flat areas, gradients and a band of
// fine detail, opaque.
const std::vector<uint32_t>& ScreenFrame()
{
    static const std::vector<uint32_t> frame = []
    {
        std::vector<uint32_t> f(size_t(1024) * 768);
        uint32_t seed = 12345;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
            {
                uint32_t c;
                if (y < 256)
                    c = uint32_t(x / 4) << 16 | uint32_t(y) << 8 | 0x40;
                else if (y < 512)
                    c = x < 512 ? 0x203040u : 0xC0A080u;
                else
                {
                    seed = seed * 1103515245u + 12345u;
                    c = ((seed >> 8) & 0x3F3F3Fu) | 0x404040u;
                }
                f[size_t(y) * 1024 + size_t(x)] = 0xFF000000u | c;
            }
        return f;
    }();
    return frame;
}

// The screenshot writer's encoding and file write (ImageLib::WritePng, as the
// writer thread calls it) against libpng's simplified writer on the same
// pixels.
void BM_ScreenshotPngWrite(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<uint32_t> pixels = ScreenFrame();
    const std::string file = folder / "shot.png";
    const bool ours = state.range(0) == 0;
    for (auto _ : state)
    {
        bool ok;
        if (ours)
        {
            ImageLib::Image wrap;
            wrap.mWidth = 1024;
            wrap.mHeight = 768;
            wrap.mBits = pixels.data();
            ok = ImageLib::WritePng(file, &wrap);
            wrap.mBits = nullptr;
        }
        else
        {
            png_image image = {};
            image.version = PNG_IMAGE_VERSION;
            image.width = 1024;
            image.height = 768;
            image.format = PNG_FORMAT_BGRA;
            ok = png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr);
        }
        if (!ok)
        {
            state.SkipWithError("the PNG was not written");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
    state.SetLabel(ours ? "ImageLib::WritePng (screenshot writer)"
                        : "png_image_write_to_file, same pixels");
}
BENCHMARK(BM_ScreenshotPngWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
