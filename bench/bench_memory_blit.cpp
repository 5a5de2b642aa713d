// Memory-image blits into a 1024 x 768 opaque image: the alpha, colourised
// and additive blits against pixman and SDL2 doing the same work on the same
// pixels, and memcpy of the same bytes as the floor.
//
// Arguments: the source size (0: 64 x 64, 1: 256 x 256, 2: 1024 x 768) and
// its content (0: a sprite, a soft-edged disc on a transparent ground;
// 1: translucent everywhere, every pixel's alpha between 1 and 254).
// Small sources are blitted at positions spread over the destination.
// Each runs five times, the runs of all rows interleaved in random order
// (--benchmark_repetitions=N to change); the console shows the medians and
// the closing table the best run in Mpixel/s, since other work on the machine
// only ever slows a run down. XE_NO_AVX2=1 in the
// environment keeps our blitters to SSE2.
//
// The sub-pixel rows place the source at fractional positions, white at
// alpha 180 as the menu's cloud is drawn: ours by its sub-pixel rows ("new")
// and by its general rotated walk ("old"), pixman bilinear through a
// translation.

#include "graphics/xe_memory_image.h"
#include "graphics/xe_surface_blit_ops.h"

#include "bench_common.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace FrameworkX;
using namespace xebench;

namespace
{

// The source pixels of the size and content arguments.
std::vector<uint32_t> Source(const benchmark::State& state, Size s)
{
    return SourcePixels(s.w, s.h, ContentArg(state.range(1)));
}

std::vector<uint32_t> DestPixels()
{
    std::vector<uint32_t> p(size_t(kDestW) * kDestH);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return p;
}

void Report(benchmark::State& state, Size s)
{
    ReportPixelRate(state, double(s.w) * s.h);
}

// ---------------------------------------------------------------------------
// Ours

enum OurBlit
{
    ALPHA,
    TINT,
    ADD,
};

void RunOurs(benchmark::State& state, OurBlit which)
{
    const Size s = kSizes[state.range(0)];
    const std::vector<uint32_t> sp = Source(state, s);
    const std::vector<uint32_t> dp = DestPixels();
    MemoryImage src, dst;
    src.SetBits(sp.data(), s.w, s.h, true);
    dst.SetBits(dp.data(), kDestW, kDestH, true); // opaque: both alpha flags clear
    const Color colour = which == TINT ? kTint : Color::White;
    const int mode = which == ADD ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL;
    const Rect whole(0, 0, s.w, s.h);
    dst.Blit(&src, 0, 0, whole, colour, mode); // builds the run-length table
    Positions pos(s);
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        dst.Blit(&src, x, y, whole, colour, mode);
        benchmark::ClobberMemory();
    }
    Report(state, s);
}

void BM_OursAlpha(benchmark::State& state)
{
    RunOurs(state, ALPHA);
}
void BM_OursTint(benchmark::State& state)
{
    RunOurs(state, TINT);
}
void BM_OursAdd(benchmark::State& state)
{
    RunOurs(state, ADD);
}

// The floor: copying the same rows.
void BM_Memcpy(benchmark::State& state)
{
    const Size s = kSizes[state.range(0)];
    const std::vector<uint32_t> sp = Source(state, s);
    std::vector<uint32_t> dp = DestPixels();
    Positions pos(s);
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        for (int row = 0; row < s.h; ++row)
            std::memcpy(&dp[size_t(y + row) * kDestW + x], &sp[size_t(row) * s.w], size_t(s.w) * 4);
        benchmark::ClobberMemory();
    }
    Report(state, s);
}

// Sub-pixel placement: the fraction changes from blit to blit.
const Color kFade180(255, 255, 255, 180);

std::pair<float, float> SubpixelAt(Positions& pos, int i)
{
    const auto [x, y] = pos.Next();
    return {float(x) + 0.125f * float(i % 8) + 0.0625f, float(y) + 0.1875f * float(i % 5) + 0.05f};
}

void RunOursSubpixel(benchmark::State& state, bool general)
{
    const Size s = kSizes[state.range(0)];
    const std::vector<uint32_t> sp = Source(state, s);
    const std::vector<uint32_t> dp = DestPixels();
    MemoryImage src, dst;
    src.SetBits(sp.data(), s.w, s.h, true);
    dst.SetBits(dp.data(), kDestW, kDestH, true);
    const Rect whole(0, 0, s.w, s.h);
    const Rect clip(0, 0, kDestW, kDestH);
    surface_blit::UseGeneralRotateWalk(general);
    Positions pos(s);
    int i = 0;
    for (auto _ : state)
    {
        const auto [x, y] = SubpixelAt(pos, i++);
        dst.BlitF(&src, x, y, whole, clip, kFade180, DRAWMODE_NORMAL);
        benchmark::ClobberMemory();
    }
    surface_blit::UseGeneralRotateWalk(false);
    Report(state, s);
}

void BM_OursSubpixelNew(benchmark::State& state)
{
    RunOursSubpixel(state, false);
}
void BM_OursSubpixelOld(benchmark::State& state)
{
    RunOursSubpixel(state, true);
}

// ---------------------------------------------------------------------------
// SDL2: ARGB8888 surfaces

void RunSdl(benchmark::State& state, OurBlit which)
{
    const Size s = kSizes[state.range(0)];
    std::vector<uint32_t> sp = Source(state, s);
    std::vector<uint32_t> dp = DestPixels();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(sp.data(), s.w, s.h, 32, s.w * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(dp.data(), kDestW, kDestH, 32, kDestW * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!src || !dst)
    {
        state.SkipWithError("SDL surface");
        return;
    }
    SDL_SetSurfaceBlendMode(src, which == ADD ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (which == TINT)
    {
        SDL_SetSurfaceColorMod(src, Uint8(kTint.mRed), Uint8(kTint.mGreen), Uint8(kTint.mBlue));
        SDL_SetSurfaceAlphaMod(src, Uint8(kTint.mAlpha));
    }
    Positions pos(s);
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        SDL_Rect to{x, y, s.w, s.h};
        SDL_BlitSurface(src, nullptr, dst, &to);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    Report(state, s);
}

void BM_SdlBlend(benchmark::State& state)
{
    RunSdl(state, ALPHA);
}
void BM_SdlColorMod(benchmark::State& state)
{
    RunSdl(state, TINT);
}
void BM_SdlAdd(benchmark::State& state)
{
    RunSdl(state, ADD);
}

// ---------------------------------------------------------------------------
// pixman: premultiplied a8r8g8b8 onto x8r8g8b8

#if XE_BENCH_PIXMAN
void RunPixman(benchmark::State& state, OurBlit which)
{
    const Size s = kSizes[state.range(0)];
    std::vector<uint32_t> sp = Source(state, s);
    Premultiply(sp);
    std::vector<uint32_t> dp = DestPixels();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, sp.data(), s.w * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kDestW, kDestH, dp.data(), kDestW * 4);
    pixman_image_t* mask = which == TINT ? ColourMask(kTint) : nullptr;
    const pixman_op_t op = which == ADD ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    Positions pos(s);
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, x, y, s.w, s.h);
        benchmark::ClobberMemory();
    }
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    Report(state, s);
}

void BM_PixmanOver(benchmark::State& state)
{
    RunPixman(state, ALPHA);
}
void BM_PixmanOverSolidMask(benchmark::State& state)
{
    RunPixman(state, TINT);
}
void BM_PixmanAdd(benchmark::State& state)
{
    RunPixman(state, ADD);
}

// Bilinear through a translation by the fraction, OVER a solid alpha-180
// mask.
void BM_PixmanSubpixel(benchmark::State& state)
{
    const Size s = kSizes[state.range(0)];
    std::vector<uint32_t> sp = Source(state, s);
    Premultiply(sp);
    std::vector<uint32_t> dp = DestPixels();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, sp.data(), s.w * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kDestW, kDestH, dp.data(), kDestW * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_t* mask = ColourMask(kFade180);
    Positions pos(s);
    int i = 0;
    for (auto _ : state)
    {
        const auto [x, y] = SubpixelAt(pos, i++);
        const double ix = std::floor(x), iy = std::floor(y);
        pixman_transform_t tr;
        pixman_transform_init_translate(&tr, pixman_double_to_fixed(ix - x),
                                        pixman_double_to_fixed(iy - y));
        pixman_image_set_transform(src, &tr);
        const int w = std::min(s.w + 1, kDestW - int(ix)), h = std::min(s.h + 1, kDestH - int(iy));
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, int(ix), int(iy), w,
                                 h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    Report(state, s);
}
#endif

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {0, 1})
        for (int size : {0, 1, 2})
            b->Args({size, kind});
}

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_OursAlpha)->Apply(Sizes);
BENCHMARK(BM_SdlBlend)->Apply(Sizes);
#if XE_BENCH_PIXMAN
BENCHMARK(BM_PixmanOver)->Apply(Sizes);
#endif
BENCHMARK(BM_OursTint)->Apply(Sizes);
BENCHMARK(BM_SdlColorMod)->Apply(Sizes);
#if XE_BENCH_PIXMAN
BENCHMARK(BM_PixmanOverSolidMask)->Apply(Sizes);
#endif
BENCHMARK(BM_OursAdd)->Apply(Sizes);
BENCHMARK(BM_SdlAdd)->Apply(Sizes);
#if XE_BENCH_PIXMAN
BENCHMARK(BM_PixmanAdd)->Apply(Sizes);
#endif
BENCHMARK(BM_OursSubpixelNew)->Apply(Sizes);
BENCHMARK(BM_OursSubpixelOld)->Apply(Sizes);
#if XE_BENCH_PIXMAN
BENCHMARK(BM_PixmanSubpixel)->Apply(Sizes);
#endif

// After the usual output, one table of Mpixel/s: a row per blit, source
// size and content, a column per implementation.
class SummaryReporter : public BestRateReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        struct Row
        {
            const char* what;
            const char* ours;
            const char* sdl;
            const char* pixman;
        };
        const Row rows[] = {{"alpha", "BM_OursAlpha", "BM_SdlBlend", "BM_PixmanOver"},
                            {"tint", "BM_OursTint", "BM_SdlColorMod", "BM_PixmanOverSolidMask"},
                            {"add", "BM_OursAdd", "BM_SdlAdd", "BM_PixmanAdd"}};
        std::printf("\nMpixel/s into a 1024x768 opaque image; ours %s\n", OurVectors());
        std::printf("%-6s %-9s %-12s %9s %9s %9s %9s\n", "blit", "size", "source", "ours", "SDL2",
                    "pixman", "memcpy");
        for (const Row& row : rows)
            for (int kind = 0; kind < 2; ++kind)
                for (int size = 0; size < 3; ++size)
                {
                    const std::string args =
                        "/" + std::to_string(size) + "/" + std::to_string(kind);
                    const double rates[] = {Rate(row.ours + args), Rate(row.sdl + args),
                                            Rate(row.pixman + args)};
                    if (rates[0] + rates[1] + rates[2] == 0)
                        continue; // filtered out
                    std::printf("%-6s %-9s %-12s %9.0f %9.0f %9.0f %9.0f\n", row.what,
                                kSizeNames[size], kContentNames[kind], rates[0], rates[1], rates[2],
                                Rate("BM_Memcpy" + args));
                }
        std::printf("\nSub-pixel placement, white at alpha 180: Mpixel/s (new: our sub-pixel "
                    "rows, old: our general rotated walk, pixman: bilinear)\n");
        std::printf("%-9s %-12s %9s %9s %9s %9s %8s\n", "size", "source", "new", "old", "pixman",
                    "memcpy", "new/old");
        for (int kind = 0; kind < 2; ++kind)
            for (int size = 0; size < 3; ++size)
            {
                const std::string args = "/" + std::to_string(size) + "/" + std::to_string(kind);
                const double fresh = Rate("BM_OursSubpixelNew" + args),
                             old = Rate("BM_OursSubpixelOld" + args);
                if (fresh + old == 0)
                    continue; // filtered out
                std::printf("%-9s %-12s %9.0f %9.0f %9.0f %9.0f %8.2f\n", kSizeNames[size],
                            kContentNames[kind], fresh, old, Rate("BM_PixmanSubpixel" + args),
                            Rate("BM_Memcpy" + args), old > 0 ? fresh / old : 0.0);
            }
    }
};

} // namespace

int main(int argc, char** argv)
{
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, 5, reporter);
}
