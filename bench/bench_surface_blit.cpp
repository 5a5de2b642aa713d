// Surface blits into a 1024 x 768 display-format buffer (32-bit XRGB and
// 16-bit 5-6-5) against SDL2 and pixman doing the same work on the same
// pixels, and memcpy of the same destination bytes as the floor.
//
// Arguments: the blit (see Op), the source size (0: 64 x 64, 1: 256 x 256,
// 2: 1024 x 768), the target (0: 32-bit, 1: 5-6-5) and the source content
// (0: a sprite, a soft-edged disc on a clear ground; 1: translucent
// everywhere). Small sources are blitted at positions spread over the target.
// Each runs three times, the runs of all rows interleaved in random order
// (--benchmark_repetitions=N to change); the closing table shows the best run
// of each.
//
// SDL2 runs twice: as it blits by default, and with its run-length path
// asked for (SDL_SetSurfaceRLE), encoded by one blit before timing as our
// run-length and premultiplied data are. SDL keeps the run-length form only
// where it can use it; the "rle" counter and the table's SDL-RLE column say
// whether it did. XE_NO_AVX2=1 in the environment keeps our blitters to SSE2.
//
// The sub-pixel rows (BM_Subpixel*) place a 1100 x 800 image, as large as the
// menu's drifting cloud, at fractional positions that cover the whole target:
// white at alpha 180 (the cloud) and additive, the sprite, translucent
// everywhere or a cloud (white, flat steps of alpha as the menu's is drawn),
// onto 32-bit or 5-6-5. Ours runs its sub-pixel rows ("new") and
// its general rotated walk ("old"); pixman samples bilinearly through a
// translation; SDL2 has no sub-pixel placement, so its row is its blit of
// the same image at the whole-number position, the nearest thing it does.
//
// The rotated rows (BM_Rotate*) turn a 256 x 256 image, as large as the
// tunnel's far end, about its centre: see below.

#include "graphics/xe_memory_image.h"
#include "graphics/xe_surface_blit.h"
#include "graphics/xe_surface_blit_ops.h"

#include "bench_common.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace FrameworkX;
using namespace xebench;

namespace
{

enum Op
{
    ALPHA,   // premultiplied over (our native path)
    OPAQUE,  // opaque copy of an image already in the display format
    KEYED,   // the same with transparent pixels skipped
    TINT,    // colourised, alpha 200
    FADE,    // white at alpha 128, as cross-fades draw
    ADD,     // additive
    STRETCH, // nearest, 1.5 times larger, alpha
    OP_COUNT
};
const char* const kOpNames[] = {"alpha", "opaque", "keyed", "tint", "fade", "add", "stretch"};

const Color kFade(255, 255, 255, 128);

// kind 0: the sprite; 1: translucent everywhere. Opaque blits use the disc
// with alpha 255 inside and, keyed, 0 outside (or 255 everywhere, opaque).
std::vector<uint32_t> SourcePixels(int w, int h, int kind, Op op)
{
    return xebench::SourcePixels(w, h,
                                 op == OPAQUE  ? SourceAlpha::kOpaque
                                 : op == KEYED ? SourceAlpha::kKeyed
                                               : ContentArg(kind));
}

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

Size DestSize(Size s, Op op)
{
    if (op == STRETCH)
        return {s.w * 3 / 2, s.h * 3 / 2};
    return s;
}

// Pixels written per blit (a stretch larger than the target is clipped).
double Drawn(Size s, Op op)
{
    const Size d = DestSize(s, op);
    return double(std::min(d.w, kDestW)) * std::min(d.h, kDestH);
}

void Report(benchmark::State& state, Size s, Op op)
{
    ReportPixelRate(state, Drawn(s, op));
}

struct Args
{
    Op op;
    Size size;
    int target;
    int kind;
    explicit Args(const benchmark::State& st)
        : op(Op(st.range(0))), size(kSizes[st.range(1)]), target(int(st.range(2))),
          kind(int(st.range(3)))
    {
    }
};

std::vector<int> AddTable(int bits)
{
    const int max = (1 << bits) - 1;
    std::vector<int> t(size_t(2 * max + 1));
    for (int i = 0; i < int(t.size()); ++i)
        t[size_t(i)] = std::min(i, max);
    return t;
}

// ---------------------------------------------------------------------------
// Ours

void BM_Ours(benchmark::State& state)
{
    const Args a(state);
    const Size s = a.size;
    Target tg(a.target);
    NativeDisplay display =
        a.target == 0 ? NativeDisplay::Format8888() : NativeDisplay::Format565();
    const std::vector<int> addR = AddTable(display.mRedBits), addG = AddTable(display.mGreenBits),
                           addB = AddTable(display.mBlueBits);
    SurfaceTarget t;
    t.mBits = tg.bytes.data();
    t.mPitch = tg.Pitch();
    t.mWidth = kDestW;
    t.mHeight = kDestH;
    t.mBitCount = tg.bits;
    t.mFormat = &display;
    t.mRedAddTable = addR.data();
    t.mGreenAddTable = addG.data();
    t.mBlueAddTable = addB.data();
    t.mRGBOrder = true;

    const std::vector<uint32_t> sp = SourcePixels(s.w, s.h, a.kind, a.op);
    MemoryImage src;
    src.SetBits(sp.data(), s.w, s.h, true);
    const Rect whole(0, 0, s.w, s.h);
    const Rect clip(0, 0, kDestW, kDestH);
    const Size ds = DestSize(s, a.op);
    auto blit = [&](int x, int y)
    {
        switch (a.op)
        {
        case ALPHA:
        case OPAQUE:
        case KEYED:
            BlitNormal(t, src, x, y, whole, Color::White);
            break;
        case TINT:
            BlitNormal(t, src, x, y, whole, kTint);
            break;
        case FADE:
            BlitNormal(t, src, x, y, whole, kFade);
            break;
        case ADD:
            BlitAdditive(t, src, x, y, whole, Color::White);
            break;
        case STRETCH:
            BlitStretched(t, src, Rect(x, y, ds.w, ds.h), whole, clip, Color::White, 0, true);
            break;
        default:
            break;
        }
    };
    blit(0, 0); // builds the native and run-length data
    Positions pos(s);
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        blit(x, y);
        benchmark::ClobberMemory();
    }
    Report(state, s, a.op);
}

// The floor: copying the destination bytes of the blit, row by row.
void BM_Memcpy(benchmark::State& state)
{
    const Args a(state);
    const Size s = a.size;
    Target tg(a.target);
    const Size ds = DestSize(s, a.op);
    const int w = std::min(ds.w, kDestW), h = std::min(ds.h, kDestH);
    std::vector<uint8_t> from(size_t(w) * h * size_t(tg.bpp), 0x5A);
    Positions pos(s);
    for (auto _ : state)
    {
        auto [x, y] = pos.Next();
        x = std::min(x, kDestW - w);
        y = std::min(y, kDestH - h);
        for (int row = 0; row < h; ++row)
            std::memcpy(&tg.bytes[(size_t(y + row) * kDestW + size_t(x)) * size_t(tg.bpp)],
                        &from[size_t(row) * size_t(w) * size_t(tg.bpp)],
                        size_t(w) * size_t(tg.bpp));
        benchmark::ClobberMemory();
    }
    Report(state, s, a.op);
}

// ---------------------------------------------------------------------------
// SDL2

void RunSdl(benchmark::State& state, bool rle)
{
    const Args a(state);
    const Size s = a.size;
    Target tg(a.target);
    const Uint32 dstFormat = a.target == 0 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    std::vector<uint32_t> sp = SourcePixels(s.w, s.h, a.kind, a.op);
    if (a.op == KEYED)
        for (uint32_t& p : sp)
            if ((p >> 24) == 0)
                p = 0; // the key: black
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(sp.data(), s.w, s.h, 32, s.w * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(tg.bytes.data(), kDestW, kDestH, tg.bits,
                                                          tg.Pitch(), dstFormat);
    if (!argb || !dst)
    {
        state.SkipWithError("SDL surface");
        return;
    }
    SDL_Surface* src = argb;
    if (a.op == OPAQUE || a.op == KEYED)
    {
        // Like our native pixels: already in the display format.
        src = SDL_ConvertSurfaceFormat(argb, dstFormat, 0);
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        if (a.op == KEYED)
            SDL_SetColorKey(src, SDL_TRUE, 0);
    }
    else
    {
        SDL_SetSurfaceBlendMode(src, a.op == ADD ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        if (a.op == TINT)
        {
            SDL_SetSurfaceColorMod(src, Uint8(kTint.mRed), Uint8(kTint.mGreen), Uint8(kTint.mBlue));
            SDL_SetSurfaceAlphaMod(src, Uint8(kTint.mAlpha));
        }
        else if (a.op == FADE)
            SDL_SetSurfaceAlphaMod(src, Uint8(kFade.mAlpha)); // white: no colour change
    }
    if (rle)
        SDL_SetSurfaceRLE(src, 1);
    const Size ds = DestSize(s, a.op);
    auto blit = [&](int x, int y)
    {
        SDL_Rect to{x, y, ds.w, ds.h};
        if (a.op == STRETCH)
            SDL_BlitScaled(src, nullptr, dst, &to);
        else
            SDL_BlitSurface(src, nullptr, dst, &to);
    };
    blit(0, 0); // maps the surfaces and, asked for, encodes the runs
    // Set only while the surface really is run-length encoded.
    state.counters["rle"] = (src->flags & SDL_RLEACCEL) != 0 ? 1 : 0;
    Positions pos(s);
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        blit(x, y);
        benchmark::ClobberMemory();
    }
    if (src != argb)
        SDL_FreeSurface(src);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(dst);
    Report(state, s, a.op);
}

void BM_Sdl(benchmark::State& state)
{
    RunSdl(state, false);
}
void BM_SdlRle(benchmark::State& state)
{
    RunSdl(state, true);
}

// ---------------------------------------------------------------------------
// pixman: premultiplied a8r8g8b8 onto x8r8g8b8 or r5g6b5

#if XE_BENCH_PIXMAN
void BM_Pixman(benchmark::State& state)
{
    const Args a(state);
    const Size s = a.size;
    Target tg(a.target);
    const pixman_format_code_t dstFormat = a.target == 0 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
    std::vector<uint32_t> sp = SourcePixels(s.w, s.h, a.kind, a.op);
    Premultiply(sp);
    pixman_image_t* dst = pixman_image_create_bits(
        dstFormat, kDestW, kDestH, reinterpret_cast<uint32_t*>(tg.bytes.data()), tg.Pitch());
    pixman_image_t* argb = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, sp.data(), s.w * 4);
    pixman_image_t* src = argb;
    std::vector<uint8_t> native;
    pixman_op_t op = PIXMAN_OP_OVER;
    pixman_image_t* mask = nullptr;
    // pixman has no colour key: its keyed copy is the OVER below of a source
    // whose alpha is 0 or 255, clear pixels skipped and the others copied.
    if (a.op == OPAQUE)
    {
        // SRC from an image already in the display format.
        native.resize(size_t(s.w) * s.h * size_t(tg.bpp));
        src = pixman_image_create_bits(dstFormat, s.w, s.h,
                                       reinterpret_cast<uint32_t*>(native.data()), s.w * tg.bpp);
        pixman_image_composite32(PIXMAN_OP_SRC, argb, nullptr, src, 0, 0, 0, 0, 0, 0, s.w, s.h);
        op = PIXMAN_OP_SRC;
    }
    else if (a.op == ADD)
        op = PIXMAN_OP_ADD;
    else if (a.op == TINT || a.op == FADE)
    {
        mask = ColourMask(a.op == TINT ? kTint : kFade);
    }
    const Size ds = DestSize(s, a.op);
    if (a.op == STRETCH)
    {
        pixman_transform_t tr;
        pixman_transform_init_scale(&tr, pixman_double_to_fixed(double(s.w) / ds.w),
                                    pixman_double_to_fixed(double(s.h) / ds.h));
        pixman_image_set_transform(src, &tr);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    Positions pos(s);
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, x, y, ds.w, ds.h);
        benchmark::ClobberMemory();
    }
    if (mask)
        pixman_image_unref(mask);
    if (src != argb)
        pixman_image_unref(src);
    pixman_image_unref(argb);
    pixman_image_unref(dst);
    Report(state, s, a.op);
}
#endif

void AllArgs(benchmark::internal::Benchmark* b)
{
    for (int op = 0; op < OP_COUNT; ++op)
        for (int target : {0, 1})
            for (int size : {0, 1, 2})
                for (int kind : {0, 1})
                    if (kind == 0 || op == ALPHA)
                        b->Args({op, size, target, kind});
}

BENCHMARK(BM_Memcpy)->Apply(AllArgs);
BENCHMARK(BM_Ours)->Apply(AllArgs);
BENCHMARK(BM_Sdl)->Apply(AllArgs);
BENCHMARK(BM_SdlRle)->Apply(AllArgs);
#if XE_BENCH_PIXMAN
BENCHMARK(BM_Pixman)->Apply(AllArgs);
#endif

// ---------------------------------------------------------------------------
// Sub-pixel placement of a large image

enum SubpixelOp
{
    SUB_FADE, // white at alpha 180, as the menu's cloud
    SUB_ADD,  // additive, white
    SUB_OP_COUNT
};
const char* const kSubpixelOpNames[] = {"fade 180", "additive"};
const Color kCloud(255, 255, 255, 180);
constexpr Size kCloudSize = {1100, 800};

struct SubpixelArgs
{
    SubpixelOp op;
    int kind;
    int target;
    explicit SubpixelArgs(const benchmark::State& st)
        : op(SubpixelOp(st.range(0))), kind(int(st.range(1))), target(int(st.range(2)))
    {
    }
};

// The sub-pixel rows' sources: the common sprite and translucent ones, and a
// cloud, white in three flat steps of alpha inside each other.
const char* const kSubpixelKindNames[] = {"sprite", "translucent", "cloud"};
std::vector<uint32_t> SubpixelSourcePixels(int kind)
{
    if (kind < 2)
        return xebench::SourcePixels(kCloudSize.w, kCloudSize.h, ContentArg(kind));
    std::vector<uint32_t> p(size_t(kCloudSize.w) * kCloudSize.h);
    for (int y = 0; y < kCloudSize.h; ++y)
        for (int x = 0; x < kCloudSize.w; ++x)
        {
            const double dx = (x + 0.5 - kCloudSize.w / 2.0) / (kCloudSize.w / 2.0);
            const double dy = (y + 0.5 - kCloudSize.h / 2.0) / (kCloudSize.h / 2.0);
            const double r = std::sqrt(dx * dx + dy * dy);
            const uint32_t a = r < 0.45 ? 210 : r < 0.72 ? 140 : r < 1.0 ? 70 : 0;
            p[size_t(y) * kCloudSize.w + x] = a << 24 | 0xFFFFFFu;
        }
    return p;
}

// Where the i-th blit goes: fractions that change from blit to blit, the
// image always over the whole target, so that every blit draws its pixels.
struct SubpixelPositions
{
    int mNext = 0;
    std::pair<float, float> Next()
    {
        const int k = mNext++ % 16;
        return {-38.4f + 0.7f * float(k), -16.2f + 0.3f * float(k)};
    }
};

void ReportSubpixel(benchmark::State& state)
{
    ReportPixelRate(state, double(kDestW) * kDestH);
}

void RunSubpixelOurs(benchmark::State& state, bool general)
{
    const SubpixelArgs a(state);
    Target tg(a.target);
    NativeDisplay display =
        a.target == 0 ? NativeDisplay::Format8888() : NativeDisplay::Format565();
    const std::vector<int> addR = AddTable(display.mRedBits), addG = AddTable(display.mGreenBits),
                           addB = AddTable(display.mBlueBits);
    SurfaceTarget t;
    t.mBits = tg.bytes.data();
    t.mPitch = tg.Pitch();
    t.mWidth = kDestW;
    t.mHeight = kDestH;
    t.mBitCount = tg.bits;
    t.mFormat = &display;
    t.mRedAddTable = addR.data();
    t.mGreenAddTable = addG.data();
    t.mBlueAddTable = addB.data();
    t.mRGBOrder = true;

    const std::vector<uint32_t> sp = SubpixelSourcePixels(a.kind);
    MemoryImage src;
    src.SetBits(sp.data(), kCloudSize.w, kCloudSize.h, true);
    const Rect whole(0, 0, kCloudSize.w, kCloudSize.h);
    const Rect clip(0, 0, kDestW, kDestH);
    const Color color = a.op == SUB_FADE ? kCloud : Color::White;
    const int mode = a.op == SUB_FADE ? 0 : 1;
    surface_blit::UseGeneralRotateWalk(general);
    SubpixelPositions pos;
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        BlitRotated(t, src, x, y, whole, clip, color, mode, 0.0, 0.0f, 0.0f);
        benchmark::ClobberMemory();
    }
    surface_blit::UseGeneralRotateWalk(false);
    ReportSubpixel(state);
}

void BM_SubpixelNew(benchmark::State& state)
{
    RunSubpixelOurs(state, false);
}
void BM_SubpixelOld(benchmark::State& state)
{
    RunSubpixelOurs(state, true);
}

// SDL2 blits the same image, alpha-modulated or added, at the whole-number
// position.
void BM_SubpixelSdl(benchmark::State& state)
{
    const SubpixelArgs a(state);
    Target tg(a.target);
    std::vector<uint32_t> sp = SubpixelSourcePixels(a.kind);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        sp.data(), kCloudSize.w, kCloudSize.h, 32, kCloudSize.w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(
        tg.bytes.data(), kDestW, kDestH, tg.bits, tg.Pitch(),
        a.target == 0 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565);
    if (!src || !dst)
    {
        state.SkipWithError("SDL surface");
        return;
    }
    SDL_SetSurfaceBlendMode(src, a.op == SUB_ADD ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (a.op == SUB_FADE)
        SDL_SetSurfaceAlphaMod(src, Uint8(kCloud.mAlpha));
    SubpixelPositions pos;
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        SDL_Rect to{int(std::floor(x)), int(std::floor(y)), kCloudSize.w, kCloudSize.h};
        SDL_BlitSurface(src, nullptr, dst, &to);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    ReportSubpixel(state);
}

#if XE_BENCH_PIXMAN
// pixman: the premultiplied image through a translation by the fraction,
// bilinear, OVER a solid alpha-180 mask or ADD.
void BM_SubpixelPixman(benchmark::State& state)
{
    const SubpixelArgs a(state);
    Target tg(a.target);
    std::vector<uint32_t> sp = SubpixelSourcePixels(a.kind);
    Premultiply(sp);
    pixman_image_t* dst =
        pixman_image_create_bits(a.target == 0 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5, kDestW, kDestH,
                                 reinterpret_cast<uint32_t*>(tg.bytes.data()), tg.Pitch());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kCloudSize.w, kCloudSize.h,
                                                   sp.data(), kCloudSize.w * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_t* mask = a.op == SUB_FADE ? ColourMask(kCloud) : nullptr;
    const pixman_op_t op = a.op == SUB_FADE ? PIXMAN_OP_OVER : PIXMAN_OP_ADD;
    SubpixelPositions pos;
    for (auto _ : state)
    {
        const auto [x, y] = pos.Next();
        const double ix = std::floor(x), iy = std::floor(y);
        pixman_transform_t tr;
        pixman_transform_init_translate(&tr, pixman_double_to_fixed(ix - x),
                                        pixman_double_to_fixed(iy - y));
        pixman_image_set_transform(src, &tr);
        // The source's origin at (ix, iy); the target clips the rest.
        const int dx = std::max(int(ix), 0), dy = std::max(int(iy), 0);
        pixman_image_composite32(op, src, mask, dst, dx - int(ix), dy - int(iy), 0, 0, dx, dy,
                                 kDestW - dx, kDestH - dy);
        benchmark::ClobberMemory();
    }
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    ReportSubpixel(state);
}
#endif

// The floor: the whole target's bytes copied.
void BM_SubpixelMemcpy(benchmark::State& state)
{
    const SubpixelArgs a(state);
    Target tg(a.target);
    std::vector<uint8_t> from(tg.bytes.size(), 0x5A);
    for (auto _ : state)
    {
        std::memcpy(tg.bytes.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    ReportSubpixel(state);
}

void SubpixelArgsAll(benchmark::internal::Benchmark* b)
{
    for (int op = 0; op < SUB_OP_COUNT; ++op)
        for (int kind : {0, 1, 2})
            for (int target : {0, 1})
                b->Args({op, kind, target});
}

BENCHMARK(BM_SubpixelMemcpy)->Apply(SubpixelArgsAll);
BENCHMARK(BM_SubpixelNew)->Apply(SubpixelArgsAll);
BENCHMARK(BM_SubpixelOld)->Apply(SubpixelArgsAll);
BENCHMARK(BM_SubpixelSdl)->Apply(SubpixelArgsAll);
#if XE_BENCH_PIXMAN
BENCHMARK(BM_SubpixelPixman)->Apply(SubpixelArgsAll);
#endif

// ---------------------------------------------------------------------------
// Rotated blits (BM_Rotate*): a 256 x 256 image, as large as the tunnel's
// far end, turned about its centre at the target's centre by an angle that
// changes from blit to blit, bilinear, white or white at alpha 180, onto
// 32-bit or 5-6-5. Ours by its row kernels ("new") and by its scalar walk
// ("old"); pixman through a rotation transform, bilinear, OVER (a solid mask
// for the fade); SDL2's software renderer by SDL_RenderCopyEx, linear
// scaling, blended (alpha-modulated for the fade). Rates are per pixel of
// the image.

enum RotateOp
{
    ROT_WHITE,
    ROT_FADE,
    ROT_OP_COUNT
};
const char* const kRotateOpNames[] = {"white", "fade 180"};
constexpr Size kRotateSize = {256, 256};

struct RotateArgs
{
    RotateOp op;
    int kind;
    int target;
    explicit RotateArgs(const benchmark::State& st)
        : op(RotateOp(st.range(0))), kind(int(st.range(1))), target(int(st.range(2)))
    {
    }
    Color Shade() const { return op == ROT_FADE ? kCloud : Color::White; }
};

double RotateAngle(int i)
{
    return 0.1 + 0.37 * double(i % 17);
}

void ReportRotate(benchmark::State& state)
{
    ReportPixelRate(state, double(kRotateSize.w) * kRotateSize.h);
}

void RunRotateOurs(benchmark::State& state, bool scalar)
{
    const RotateArgs a(state);
    Target tg(a.target);
    NativeDisplay display =
        a.target == 0 ? NativeDisplay::Format8888() : NativeDisplay::Format565();
    SurfaceTarget t;
    t.mBits = tg.bytes.data();
    t.mPitch = tg.Pitch();
    t.mWidth = kDestW;
    t.mHeight = kDestH;
    t.mBitCount = tg.bits;
    t.mFormat = &display;
    t.mRGBOrder = true;

    const std::vector<uint32_t> sp =
        xebench::SourcePixels(kRotateSize.w, kRotateSize.h, ContentArg(a.kind));
    MemoryImage src;
    src.SetBits(sp.data(), kRotateSize.w, kRotateSize.h, true);
    const Rect whole(0, 0, kRotateSize.w, kRotateSize.h);
    const Rect clip(0, 0, kDestW, kDestH);
    const float cx = float(kRotateSize.w) / 2, cy = float(kRotateSize.h) / 2;
    const float x = float(kDestW) / 2 - cx, y = float(kDestH) / 2 - cy;
    surface_blit::UseScalarRotateWalk(scalar);
    int i = 0;
    for (auto _ : state)
    {
        BlitRotated(t, src, x, y, whole, clip, a.Shade(), 0, RotateAngle(i++), cx, cy);
        benchmark::ClobberMemory();
    }
    surface_blit::UseScalarRotateWalk(false);
    ReportRotate(state);
}

void BM_RotateNew(benchmark::State& state)
{
    RunRotateOurs(state, false);
}
void BM_RotateOld(benchmark::State& state)
{
    RunRotateOurs(state, true);
}

void BM_RotateSdl(benchmark::State& state)
{
    const RotateArgs a(state);
    Target tg(a.target);
    std::vector<uint32_t> sp =
        xebench::SourcePixels(kRotateSize.w, kRotateSize.h, ContentArg(a.kind));
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        sp.data(), kRotateSize.w, kRotateSize.h, 32, kRotateSize.w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(
        tg.bytes.data(), kDestW, kDestH, tg.bits, tg.Pitch(),
        a.target == 0 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565);
    SDL_Renderer* renderer = dst ? SDL_CreateSoftwareRenderer(dst) : nullptr;
    SDL_Texture* tex = renderer && src ? SDL_CreateTextureFromSurface(renderer, src) : nullptr;
    if (!tex)
    {
        state.SkipWithError("SDL software renderer");
        if (renderer)
            SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
        return;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    if (a.op == ROT_FADE)
        SDL_SetTextureAlphaMod(tex, Uint8(kCloud.mAlpha));
    const SDL_Rect to{kDestW / 2 - kRotateSize.w / 2, kDestH / 2 - kRotateSize.h / 2, kRotateSize.w,
                      kRotateSize.h};
    int i = 0;
    for (auto _ : state)
    {
        const double degrees = RotateAngle(i++) * 180.0 / 3.14159265358979323846;
        SDL_RenderCopyEx(renderer, tex, nullptr, &to, degrees, nullptr, SDL_FLIP_NONE);
        benchmark::ClobberMemory();
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    ReportRotate(state);
}

#if XE_BENCH_PIXMAN
void BM_RotatePixman(benchmark::State& state)
{
    const RotateArgs a(state);
    Target tg(a.target);
    std::vector<uint32_t> sp =
        xebench::SourcePixels(kRotateSize.w, kRotateSize.h, ContentArg(a.kind));
    Premultiply(sp);
    pixman_image_t* dst =
        pixman_image_create_bits(a.target == 0 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5, kDestW, kDestH,
                                 reinterpret_cast<uint32_t*>(tg.bytes.data()), tg.Pitch());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kRotateSize.w, kRotateSize.h,
                                                   sp.data(), kRotateSize.w * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_t* mask = a.op == ROT_FADE ? ColourMask(kCloud) : nullptr;
    // The turned image's bounding box, centred on the target.
    const int box = int(std::ceil(std::hypot(double(kRotateSize.w), double(kRotateSize.h))));
    const int bx = kDestW / 2 - box / 2, by = kDestH / 2 - box / 2;
    int i = 0;
    for (auto _ : state)
    {
        const double angle = RotateAngle(i++);
        // Destination (box-relative) to source: about the box's centre, back
        // by the angle, to the image's centre.
        pixman_f_transform_t f;
        pixman_f_transform_init_translate(&f, -box / 2.0, -box / 2.0);
        pixman_f_transform_rotate(&f, nullptr, std::cos(-angle), std::sin(-angle));
        pixman_f_transform_translate(&f, nullptr, kRotateSize.w / 2.0, kRotateSize.h / 2.0);
        pixman_transform_t tr;
        pixman_transform_from_pixman_f_transform(&tr, &f);
        pixman_image_set_transform(src, &tr);
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, bx, by, box, box);
        benchmark::ClobberMemory();
    }
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    ReportRotate(state);
}
#endif

void RotateArgsAll(benchmark::internal::Benchmark* b)
{
    for (int op = 0; op < ROT_OP_COUNT; ++op)
        for (int kind : {0, 1})
            for (int target : {0, 1})
                b->Args({op, kind, target});
}

BENCHMARK(BM_RotateNew)->Apply(RotateArgsAll);
BENCHMARK(BM_RotateOld)->Apply(RotateArgsAll);
BENCHMARK(BM_RotateSdl)->Apply(RotateArgsAll);
#if XE_BENCH_PIXMAN
BENCHMARK(BM_RotatePixman)->Apply(RotateArgsAll);
#endif

// ---------------------------------------------------------------------------
// Full-frame nearest stretches, as the zoom transitions, the info box and the
// projector's movie draw them: a 1024 x 768 picture zoomed by 5/4 (its
// middle 819 x 614 onto the whole target), shrunk to 9/10 (onto the middle
// 922 x 691, a zoom out mid-way) or a 512 x 384 one doubled, onto
// 32-bit or 565, white, faded (white at alpha 180), tinted and additive, from
// an opaque picture or one translucent everywhere. Ours by its row kernels
// ("new") and by its per-pixel loop ("old"); compare with BM_Memcpy/2/0/0,
// the full frame's copy (32-bit).

// Arguments: the shade (see StretchShade), 1 for the doubled picture (2 for
// the shrunk one), 1 for the translucent one, 1 for the 565 target.
enum StretchShade
{
    STR_WHITE,
    STR_FADE,
    STR_TINT,
    STR_ADD,
    STR_SHADE_COUNT
};
const char* const kStretchShadeNames[] = {"white", "fade 180", "tint", "add"};

void RunStretchOurs(benchmark::State& state, bool scalar)
{
    const int shade = int(state.range(0)), grow = int(state.range(1));
    const SourceAlpha content = state.range(2) == 0 ? SourceAlpha::kOpaque : ContentArg(1);
    const int target = int(state.range(3));
    Target tg(target);
    NativeDisplay display = target == 0 ? NativeDisplay::Format8888() : NativeDisplay::Format565();
    const std::vector<int> addR = AddTable(display.mRedBits), addG = AddTable(display.mGreenBits),
                           addB = AddTable(display.mBlueBits);
    SurfaceTarget t;
    t.mBits = tg.bytes.data();
    t.mPitch = tg.Pitch();
    t.mWidth = kDestW;
    t.mHeight = kDestH;
    t.mBitCount = tg.bits;
    t.mFormat = &display;
    t.mRedAddTable = addR.data();
    t.mGreenAddTable = addG.data();
    t.mBlueAddTable = addB.data();
    t.mRGBOrder = true;

    const Size s = grow == 1 ? Size{kDestW / 2, kDestH / 2} : Size{kDestW, kDestH};
    const std::vector<uint32_t> sp = xebench::SourcePixels(s.w, s.h, content);
    MemoryImage src;
    src.SetBits(sp.data(), s.w, s.h, true);
    const Rect part =
        grow != 0 ? Rect(0, 0, s.w, s.h) : Rect(s.w / 10, s.h / 10, s.w * 4 / 5, s.h * 4 / 5);
    const Rect all(0, 0, kDestW, kDestH);
    const Rect dest = grow == 2 ? Rect(51, 38, 922, 691) : all;
    const Color colour = shade == STR_FADE ? kCloud : shade == STR_TINT ? kTint : Color::White;
    const int mode = shade == STR_ADD ? 1 : 0;
    surface_blit::UseScalarStretch(scalar);
    for (auto _ : state)
    {
        BlitStretched(t, src, dest, part, all, colour, mode, true);
        benchmark::ClobberMemory();
    }
    surface_blit::UseScalarStretch(false);
    ReportPixelRate(state, double(kDestW) * kDestH);
}

void BM_StretchNew(benchmark::State& state)
{
    RunStretchOurs(state, false);
}
void BM_StretchOld(benchmark::State& state)
{
    RunStretchOurs(state, true);
}

void StretchArgsAll(benchmark::internal::Benchmark* b)
{
    for (int shade = 0; shade < STR_SHADE_COUNT; ++shade)
        for (int grow : {0, 1, 2})
            for (int translucent : {0, 1})
                for (int target : {0, 1})
                    b->Args({shade, grow, translucent, target});
}

BENCHMARK(BM_StretchNew)->Apply(StretchArgsAll);
BENCHMARK(BM_StretchOld)->Apply(StretchArgsAll);

// A zoom out mid-way over a kept copy of the screen: the opaque picture
// shrunk to 9/10 at alpha 128 over the copy, put down first row by row (0)
// or under the stretch's rows as they are drawn (1). Onto 32-bit.
void BM_ZoomOverCopy(benchmark::State& state)
{
    const bool onto = state.range(0) != 0;
    Target tg(0);
    NativeDisplay display = NativeDisplay::Format8888();
    SurfaceTarget t;
    t.mBits = tg.bytes.data();
    t.mPitch = tg.Pitch();
    t.mWidth = kDestW;
    t.mHeight = kDestH;
    t.mBitCount = 32;
    t.mFormat = &display;
    t.mRGBOrder = true;
    std::vector<uint8_t> copy(tg.bytes.size());
    for (size_t i = 0; i < copy.size(); ++i)
        copy[i] = uint8_t((i * 40503u) >> 7);
    const Rect all(0, 0, kDestW, kDestH);
    PixelsBeneath under;
    under.mBits = copy.data();
    under.mPitch = tg.Pitch();
    under.mBytes = 4;
    under.mRect = all;
    const std::vector<uint32_t> sp = xebench::SourcePixels(kDestW, kDestH, SourceAlpha::kOpaque);
    MemoryImage src;
    src.SetBits(sp.data(), kDestW, kDestH, true);
    const Rect dest(51, 38, 922, 691);
    for (auto _ : state)
    {
        Rect covered;
        if (onto)
        {
            BlitStretchedOnto(t, src, dest, all, all, kFade, 0, under, &covered);
            // The rest of the copy, around the part the stretch put down.
            for (int y = 0; y < kDestH; ++y)
            {
                const size_t row = size_t(y) * size_t(tg.Pitch());
                const bool in = y >= covered.mY && y < covered.mY + covered.mHeight;
                const int x0 = in ? covered.mX : kDestW, x1 = in ? covered.mX + covered.mWidth : 0;
                std::memcpy(tg.bytes.data() + row, copy.data() + row, size_t(x0) * 4);
                std::memcpy(tg.bytes.data() + row + size_t(x1) * 4,
                            copy.data() + row + size_t(x1) * 4, size_t(kDestW - x1) * 4);
            }
        }
        else
        {
            for (int y = 0; y < kDestH; ++y)
                std::memcpy(tg.bytes.data() + size_t(y) * size_t(tg.Pitch()),
                            copy.data() + size_t(y) * size_t(tg.Pitch()), size_t(tg.Pitch()));
            BlitStretched(t, src, dest, all, all, kFade, 0, true);
        }
        benchmark::ClobberMemory();
    }
    ReportPixelRate(state, double(kDestW) * kDestH);
}
BENCHMARK(BM_ZoomOverCopy)->Arg(0)->Arg(1);

// After the usual output, one table of Mpixel/s with the ratios of ours to
// each reference.
class SummaryReporter : public BestRateReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        BestRateReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const auto it = run.counters.find("rle");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                mRle[run.run_name.str()] = it->second.value > 0;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const char* targets[] = {"32-bit", "565"};
        std::printf("\nMpixel/s into a 1024x768 surface (stretch: destination pixels); ours %s\n",
                    OurVectors());
        std::printf("SDL2: its default blit; SDL-RLE: the same with its run-length path asked "
                    "for (-: SDL declined it and blitted as in the SDL2 column)\n");
        std::printf("fade: SDL alpha-mod 128, pixman a solid mask; keyed: pixman OVER of a "
                    "source with alpha 0 or 255 (it has no colour key)\n");
        std::printf("%-8s %-7s %-9s %-12s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "blit", "target",
                    "size", "source", "ours", "SDL2", "SDL-RLE", "pixman", "memcpy", "/SDL2",
                    "/SDL-RLE", "/pixman", "/memcpy");
        for (int op = 0; op < OP_COUNT; ++op)
            for (int target : {0, 1})
                for (int kind : {0, 1})
                    for (int size = 0; size < 3; ++size)
                    {
                        if (kind == 1 && op != ALPHA)
                            continue;
                        const std::string args =
                            "/" + std::to_string(op) + "/" + std::to_string(size) + "/" +
                            std::to_string(target) + "/" + std::to_string(kind);
                        const double ours = Rate("BM_Ours" + args), sdl = Rate("BM_Sdl" + args),
                                     rle = Rate("BM_SdlRle" + args), pix = Rate("BM_Pixman" + args),
                                     mem = Rate("BM_Memcpy" + args);
                        if (ours + sdl + rle + pix + mem == 0)
                            continue; // filtered out
                        auto ratio = [ours](double v) { return v > 0 ? ours / v : 0.0; };
                        const bool rleUsed = mRle["BM_SdlRle" + args];
                        char rleRate[16] = "-", rleRatio[16] = "-";
                        if (rleUsed)
                        {
                            std::snprintf(rleRate, sizeof rleRate, "%.0f", rle);
                            std::snprintf(rleRatio, sizeof rleRatio, "%.2f", ratio(rle));
                        }
                        std::printf("%-8s %-7s %-9s %-12s %8.0f %8.0f %8s %8.0f %8.0f %8.2f %8s "
                                    "%8.2f %8.2f\n",
                                    kOpNames[op], targets[target], kSizeNames[size],
                                    kContentNames[kind], ours, sdl, rleRate, pix, mem, ratio(sdl),
                                    rleRatio, ratio(pix), ratio(mem));
                    }
        SubpixelTable();
        RotateTable();
        StretchTable();
    }

private:
    // ms a frame of the full-frame stretches, new and old, and as multiples
    // of the full frame's memcpy.
    void StretchTable() const
    {
        auto ms = [this](const std::string& name)
        {
            const double rate = Rate(name);
            return rate > 0 ? double(kDestW) * kDestH / rate / 1000.0 : 0.0;
        };
        const double mem = ms("BM_Memcpy/0/2/0/0");
        bool header = false;
        const char* targets[] = {"32-bit", "565"};
        for (int shade = 0; shade < STR_SHADE_COUNT; ++shade)
            for (int grow : {0, 1, 2})
                for (int translucent : {0, 1})
                    for (int target : {0, 1})
                    {
                        const std::string args =
                            "/" + std::to_string(shade) + "/" + std::to_string(grow) + "/" +
                            std::to_string(translucent) + "/" + std::to_string(target);
                        const double ours = ms("BM_StretchNew" + args),
                                     old = ms("BM_StretchOld" + args);
                        if (ours + old == 0)
                            continue; // filtered out
                        if (!header)
                        {
                            std::printf("\nFull-frame nearest stretch: ms a frame; ours "
                                        "%s; memcpy: the 32-bit frame's copy, %.3f ms\n",
                                        OurVectors(), mem);
                            std::printf("new: our row kernels; old: our per-pixel loop\n");
                            std::printf("%-9s %-8s %-12s %-7s %8s %8s %8s %8s %8s\n", "shade",
                                        "scale", "source", "target", "new", "old", "old/new",
                                        "new/mem", "old/mem");
                            header = true;
                        }
                        auto over = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
                        std::printf("%-9s %-8s %-12s %-7s %8.3f %8.3f %8.2f %8.2f %8.2f\n",
                                    kStretchShadeNames[shade],
                                    grow == 2   ? "9/10"
                                    : grow == 1 ? "2"
                                                : "5/4",
                                    translucent ? "translucent" : "opaque", targets[target], ours,
                                    old, over(old, ours), over(ours, mem), over(old, mem));
                    }
    }

    // ns per image pixel of the rotated rows, and how many times as long as
    // ours each takes.
    void RotateTable() const
    {
        auto ns = [this](const std::string& name)
        {
            const double rate = Rate(name);
            return rate > 0 ? 1000.0 / rate : 0.0;
        };
        bool header = false;
        for (int op = 0; op < ROT_OP_COUNT; ++op)
            for (int kind : {0, 1})
                for (int target : {0, 1})
                {
                    const std::string args = "/" + std::to_string(op) + "/" + std::to_string(kind) +
                                             "/" + std::to_string(target);
                    const double ours = ns("BM_RotateNew" + args), old = ns("BM_RotateOld" + args),
                                 sdl = ns("BM_RotateSdl" + args),
                                 pix = ns("BM_RotatePixman" + args);
                    if (ours + old + sdl + pix == 0)
                        continue; // filtered out
                    if (!header)
                    {
                        std::printf("\nA 256x256 image turned about its centre, bilinear: ns per "
                                    "image pixel; ours %s\n",
                                    OurVectors());
                        std::printf("new: our row kernels; old: our scalar walk; pixman: a "
                                    "rotation transform; SDL2: SDL_RenderCopyEx, software\n");
                        std::printf("%-9s %-12s %-7s %7s %7s %7s %7s %8s %8s %8s\n", "blit",
                                    "source", "target", "new", "old", "pixman", "SDL2", "old/new",
                                    "pix/new", "SDL/new");
                        header = true;
                    }
                    auto over = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
                    std::printf("%-9s %-12s %-7s %7.3f %7.3f %7.3f %7.3f %8.2f %8.2f %8.2f\n",
                                kRotateOpNames[op], kContentNames[kind],
                                target == 0 ? "32-bit" : "565", ours, old, pix, sdl,
                                over(old, ours), over(pix, ours), over(sdl, ours));
                }
    }

    // ns per target pixel of the sub-pixel rows, and how many times as long
    // as ours each takes (ours/memcpy: how many memcpys ours costs).
    void SubpixelTable() const
    {
        auto ns = [this](const std::string& name)
        {
            const double rate = Rate(name);
            return rate > 0 ? 1000.0 / rate : 0.0;
        };
        bool header = false;
        for (int op = 0; op < SUB_OP_COUNT; ++op)
            for (int kind : {0, 1, 2})
                for (int target : {0, 1})
                {
                    const std::string args = "/" + std::to_string(op) + "/" + std::to_string(kind) +
                                             "/" + std::to_string(target);
                    const double ours = ns("BM_SubpixelNew" + args),
                                 old = ns("BM_SubpixelOld" + args),
                                 sdl = ns("BM_SubpixelSdl" + args),
                                 pix = ns("BM_SubpixelPixman" + args),
                                 mem = ns("BM_SubpixelMemcpy" + args);
                    if (ours + old + sdl + pix + mem == 0)
                        continue; // filtered out
                    if (!header)
                    {
                        std::printf("\nSub-pixel placement of a 1100x800 image over a 1024x768 "
                                    "target: ns per target pixel; ours %s\n",
                                    OurVectors());
                        std::printf("new: our sub-pixel rows; old: our general rotated walk; "
                                    "pixman: bilinear through a translation; SDL2: its blit at "
                                    "the whole-number position\n");
                        std::printf("%-9s %-12s %-7s %7s %7s %7s %7s %7s %8s %8s %8s %8s\n", "blit",
                                    "source", "target", "new", "old", "pixman", "SDL2", "memcpy",
                                    "old/new", "pix/new", "SDL/new", "new/mem");
                        header = true;
                    }
                    auto over = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
                    std::printf("%-9s %-12s %-7s %7.3f %7.3f %7.3f %7.3f %7.3f %8.2f %8.2f %8.2f "
                                "%8.2f\n",
                                kSubpixelOpNames[op], kSubpixelKindNames[kind],
                                target == 0 ? "32-bit" : "565", ours, old, pix, sdl, mem,
                                over(old, ours), over(pix, ours), over(sdl, ours), over(ours, mem));
                }
    }

    std::map<std::string, bool> mRle;
};

} // namespace

int main(int argc, char** argv)
{
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, 3, reporter);
}

// ---------------------------------------------------------------------------
// The teleport tunnel's frame, drawn as the level draws it: the frame made
// from the demo's wall texture, then the tunnel's Draw into a 1024 x 768
// 32-bit surface (the frame, and the turning far end; while the walls fade
// in, the old level's picture under them). Argument: 0 mid-way (the walls
// drawn whole), 1 the walls fading in at alpha 128. The frame changes every
// time, so nothing the blit derives from it can be kept.

#include "level/mv_teleport_tunnel.h"
#include "resources/xe_image_lib.h"
#include "xe_surface_screen.h"

#include <memory>

namespace
{

class TunnelBenchLevel : public MvTunnelHost
{
public:
    std::unique_ptr<MemoryImage> mWalls, mEnd;

    TunnelBenchLevel()
    {
        const std::string images = std::string(XE_SOURCE_DIR) + "/game/images/cmn/";
        mWalls.reset(LoadMemoryImage(images + "tunnel_walls_2d.png", nullptr, nullptr));
        mEnd.reset(LoadMemoryImage(images + "tunnel_end.png", nullptr, nullptr));
    }
    int TunnelWidth() override { return kDestW; }
    int TunnelHeight() override { return kDestH; }
    void DrawTunnelSnapshot(Graphics* g) override
    {
        g->SetColor(Color(40, 90, 120));
        g->FillRect(0, 0, kDestW, kDestH);
    }
    SharedImageHandle TunnelImage(const std::string& id) override
    {
        SharedImageHandle handle;
        handle = id == "MV_IMG_CMN_TunnelEnd" ? mEnd.get() : mWalls.get();
        return handle;
    }
};

void BM_TunnelDraw(benchmark::State& state)
{
    TunnelBenchLevel level;
    if (!level.mWalls || !level.mEnd)
    {
        state.SkipWithError("the tunnel's pictures did not load");
        return;
    }
    MvTeleportTunnel tunnel;
    tunnel.SetImages(&level, "MV_IMG_CMN_TunnelWalls2D", "", "");
    tunnel.StartLong();
    // Mid-way: the walls in and 176 updates into the middle phase; fading:
    // 60 of the 120 updates that fade the walls in.
    const int updates = state.range(0) == 0 ? MvTeleportTunnel::kWallsInUpdates + 176 : 60;
    for (int i = 0; i < updates; ++i)
    {
        tunnel.Update();
        tunnel.Move(1.0f);
    }
    xetest::SurfaceScreen screen(NativeDisplay::Format8888(), kDestW, kDestH);
    Graphics g(&screen);
    for (auto _ : state)
    {
        tunnel.Move(1.0f); // the phase stays: Update is not called
        tunnel.Draw(&g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TunnelDraw)->Arg(0)->Arg(1);

} // namespace

// ---------------------------------------------------------------------------
// The game's own sub-pixel draws with their pictures, into a 1024 x 768
// 32-bit surface: Orvund in the Warden's Hall (his picture white, then again
// added in a warm glow half a pixel higher, both bobbing at fractions that
// change every draw) and the menu's drifting cloud blended at alpha 180 as
// the sky under it is written (the sky's rows copied and the cloud over
// them in one pass).

#include "graphics/xe_graphics.h"

namespace
{

std::unique_ptr<MemoryImage> GamePicture(const std::string& path)
{
    return std::unique_ptr<MemoryImage>(
        LoadMemoryImage(std::string(XE_SOURCE_DIR) + "/game/images/" + path, nullptr, nullptr));
}

void BM_OrvundDraw(benchmark::State& state)
{
    std::unique_ptr<MemoryImage> orvund = GamePicture("s1/orvund.png");
    if (!orvund)
    {
        state.SkipWithError("Orvund's picture did not load");
        return;
    }
    xetest::SurfaceScreen screen(NativeDisplay::Format8888(), kDestW, kDestH);
    Graphics g(&screen);
    g.SetColorizeImages(true);
    int t = 0;
    for (auto _ : state)
    {
        ++t;
        const float bob = float(std::sin(t * 0.04) * 5), sway = float(std::sin(t * 0.017) * 2.5);
        g.SetDrawMode(DRAWMODE_NORMAL);
        g.SetColor(Color(255, 255, 255, 255));
        g.DrawImageF(orvund.get(), 600.0f + sway, 300.0f + bob);
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        g.SetColor(Color(255, 200, 150, 50 + int(30 * std::sin(t * 0.06))));
        g.DrawImageF(orvund.get(), 600.0f + sway, 300.0f + bob - 1.5f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OrvundDraw);

void BM_MenuCloudDraw(benchmark::State& state)
{
    std::unique_ptr<MemoryImage> sky = GamePicture("menu/blue_sky_clear.jpg");
    std::unique_ptr<MemoryImage> cloud = GamePicture("effects/big_cloud.png");
    if (!sky || !cloud)
    {
        state.SkipWithError("the menu's pictures did not load");
        return;
    }
    xetest::SurfaceScreen screen(NativeDisplay::Format8888(), kDestW, kDestH);
    const SurfaceTarget& target = screen.mSurface.mTarget;
    const uint32_t* under = sky->GetNativeAlpha(target.mFormat);
    const Rect clip(0, 0, kDestW, kDestH);
    const Rect whole(0, 0, cloud->GetWidth(), cloud->GetHeight());
    int t = 0;
    for (auto _ : state)
    {
        // The cloud's drift over its ten seconds, a step of a frame each.
        const float k = float(t++ % 1000) / 1000.0f;
        BlitRotatedOnto(target, under, sky->GetWidth(), sky->GetHeight(), 0, 0, *cloud,
                        15.3f - 269.3f * k, 15.7f - 495.7f * k, whole, clip,
                        Color(255, 255, 255, 180));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MenuCloudDraw);

} // namespace
