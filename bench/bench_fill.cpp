// Flat rectangle fills over a whole 1024 x 768 display-format buffer (32-bit
// XRGB and 16-bit 5-6-5): translucent, as a menu or panel dims the screen
// under it every frame (black at alpha 128 and a colour at alpha 200), and
// opaque. Ours runs its vector kernels ("ours") and its pixel loops ("pixel
// loops", what drew before the kernels); pixman fills through
// pixman_image_fill_rectangles with PIXMAN_OP_OVER (PIXMAN_OP_SRC opaque);
// SDL2 blends with its software renderer's SDL_RenderFillRect (blend mode
// BLEND) or, opaque, SDL_FillRect; memcpy of the same bytes is the floor.
// XE_NO_AVX2=1 in the environment keeps ours to SSE2. Each runs three times,
// the runs of all rows interleaved in random order; the closing table shows
// the best run of each.

#include "graphics/xe_native_display.h"
#include "graphics/xe_surface_blit.h"
#include "graphics/xe_surface_draw.h"
#include "graphics/xe_surface_fill.h"

#include "bench_common.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace FrameworkX;
using namespace xebench;

namespace
{

// The fills: range(0) picks the colour, range(1) the target (0: 32-bit, 1:
// 5-6-5).
const Color kFills[] = {Color(0, 0, 0, 128), Color(40, 90, 120, 200), Color(40, 90, 120, 255)};
const char* const kFillNames[] = {"black 128", "colour 200", "opaque"};
constexpr int kFillCount = 3;

struct Target
{
    int bits;
    int bpp;
    std::vector<uint8_t> bytes;
    explicit Target(int t) : bits(t == 0 ? 32 : 16), bpp(t == 0 ? 4 : 2)
    {
        bytes.resize(size_t(kDestW) * kDestH * size_t(bpp));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t((i * 2654435761u) >> 13);
    }
    int Pitch() const { return kDestW * bpp; }
};

void Report(benchmark::State& state)
{
    ReportPixelRate(state, double(kDestW) * kDestH);
}

void RunOurs(benchmark::State& state, bool pixelLoops)
{
    const Color color = kFills[state.range(0)];
    const int target = int(state.range(1));
    Target tg(target);
    NativeDisplay display = target == 0 ? NativeDisplay::Format8888() : NativeDisplay::Format565();
    SurfaceTarget t;
    t.mBits = tg.bytes.data();
    t.mPitch = tg.Pitch();
    t.mWidth = kDestW;
    t.mHeight = kDestH;
    t.mBitCount = tg.bits;
    t.mFormat = &display;
    t.mRGBOrder = true;
    surface_fill::UsePixelFills(pixelLoops);
    for (auto _ : state)
    {
        FillRectNormal(t, Rect(0, 0, kDestW, kDestH), color);
        benchmark::ClobberMemory();
    }
    surface_fill::UsePixelFills(false);
    Report(state);
}

void BM_FillOurs(benchmark::State& state)
{
    RunOurs(state, false);
}
void BM_FillPixelLoops(benchmark::State& state)
{
    RunOurs(state, true);
}

void BM_FillSdl(benchmark::State& state)
{
    const Color c = kFills[state.range(0)];
    const int target = int(state.range(1));
    Target tg(target);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(
        tg.bytes.data(), kDestW, kDestH, tg.bits, tg.Pitch(),
        target == 0 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565);
    if (!dst)
    {
        state.SkipWithError("SDL surface");
        return;
    }
    const SDL_Rect all{0, 0, kDestW, kDestH};
    const Uint32 opaque = SDL_MapRGB(dst->format, Uint8(c.mRed), Uint8(c.mGreen), Uint8(c.mBlue));
    // Its software renderer over the same pixels; the fill is drawn at the
    // flush.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(dst);
    if (!renderer)
    {
        SDL_FreeSurface(dst);
        state.SkipWithError("SDL software renderer");
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, Uint8(c.mRed), Uint8(c.mGreen), Uint8(c.mBlue),
                           Uint8(c.mAlpha));
    for (auto _ : state)
    {
        if (c.mAlpha == 255)
            SDL_FillRect(dst, &all, opaque);
        else
        {
            SDL_RenderFillRect(renderer, &all);
            SDL_RenderFlush(renderer);
        }
        benchmark::ClobberMemory();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(dst);
    Report(state);
}

#if XE_BENCH_PIXMAN
void BM_FillPixman(benchmark::State& state)
{
    const Color c = kFills[state.range(0)];
    const int target = int(state.range(1));
    Target tg(target);
    pixman_image_t* dst =
        pixman_image_create_bits(target == 0 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5, kDestW, kDestH,
                                 reinterpret_cast<uint32_t*>(tg.bytes.data()), tg.Pitch());
    // pixman's colours are premultiplied, 16 bits a channel.
    auto c16 = [&c](int v) { return uint16_t(v * c.mAlpha / 255 * 257); };
    const pixman_color_t colour{c16(c.mRed), c16(c.mGreen), c16(c.mBlue), uint16_t(c.mAlpha * 257)};
    const pixman_rectangle16_t all{0, 0, uint16_t(kDestW), uint16_t(kDestH)};
    const pixman_op_t op = c.mAlpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    for (auto _ : state)
    {
        pixman_image_fill_rectangles(op, dst, &colour, 1, &all);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    Report(state);
}
#endif

// The floor: the whole target's bytes copied.
void BM_FillMemcpy(benchmark::State& state)
{
    Target tg(int(state.range(1)));
    std::vector<uint8_t> from(tg.bytes.size(), 0x5A);
    for (auto _ : state)
    {
        std::memcpy(tg.bytes.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    Report(state);
}

void AllArgs(benchmark::internal::Benchmark* b)
{
    for (int fill = 0; fill < kFillCount; ++fill)
        for (int target : {0, 1})
            b->Args({fill, target});
}

BENCHMARK(BM_FillMemcpy)->Apply(AllArgs);
BENCHMARK(BM_FillOurs)->Apply(AllArgs);
BENCHMARK(BM_FillPixelLoops)->Apply(AllArgs);
BENCHMARK(BM_FillSdl)->Apply(AllArgs);
#if XE_BENCH_PIXMAN
BENCHMARK(BM_FillPixman)->Apply(AllArgs);
#endif

// After the usual output, one table of ns per pixel with the ratios of the
// others to ours.
class SummaryReporter : public BestRateReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto ns = [this](const std::string& name)
        {
            const double rate = Rate(name);
            return rate > 0 ? 1000.0 / rate : 0.0;
        };
        auto over = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
        std::printf("\nWhole-target fills of 1024x768: ns per pixel; ours %s\n", OurVectors());
        std::printf("%-11s %-7s %7s %7s %7s %7s %7s %9s %8s %8s %8s\n", "fill", "target", "ours",
                    "loops", "pixman", "SDL2", "memcpy", "loops/us", "pix/us", "SDL/us", "us/mem");
        for (int fill = 0; fill < kFillCount; ++fill)
            for (int target : {0, 1})
            {
                const std::string args = "/" + std::to_string(fill) + "/" + std::to_string(target);
                const double ours = ns("BM_FillOurs" + args),
                             loops = ns("BM_FillPixelLoops" + args),
                             pix = ns("BM_FillPixman" + args), sdl = ns("BM_FillSdl" + args),
                             mem = ns("BM_FillMemcpy" + args);
                if (ours + loops + pix + sdl + mem == 0)
                    continue; // filtered out
                std::printf("%-11s %-7s %7.3f %7.3f %7.3f %7.3f %7.3f %9.2f %8.2f %8.2f %8.2f\n",
                            kFillNames[fill], target == 0 ? "32-bit" : "565", ours, loops, pix, sdl,
                            mem, over(loops, ours), over(pix, ours), over(sdl, ours),
                            over(ours, mem));
            }
    }
};

} // namespace

int main(int argc, char** argv)
{
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, 3, reporter);
}
