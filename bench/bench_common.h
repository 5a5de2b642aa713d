#pragma once
// What the blit benchmark programs share: the 1024 x 768 destination, the
// source sizes, pixels and where their blits land, the tint, premultiplied
// source pixels and tint masks for pixman (when it is installed), the rate
// counter, a console reporter that keeps each run's best rate for a closing
// table, and a main that repeats every benchmark by default.
//
// For the scene benchmarks (level, screens, puzzles): a drawing pass
// recorded call by call and replayed through SDL2's software renderer onto a
// 1024 x 768 ARGB surface, the same images as SDL textures, with the same
// blending and colour modulation, so SDL gets the same job as our drawing.

#include "graphics/xe_color.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_simd.h"

#include "xe_recording_image.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#if __has_include(<pixman.h>)
#include <pixman.h>
#define XE_BENCH_PIXMAN 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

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

// Which vector forms our blitters run here, for the tables' headings.
inline const char* OurVectors()
{
#if XE_SIMD_AVX2
    return FrameworkX::simd::ProcessorHasAvx2() ? "AVX2" : "SSE2 (AVX2 off or absent)";
#elif XE_SIMD_SSE2
    return "SSE2";
#else
    return "scalar";
#endif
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

// Processor seconds a process (by its pid) has used, user and system: utime
// and stime, the 14th and 15th fields of its stat line; -1 when unreadable.
inline double ProcessCpuSeconds(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The command in parentheses may hold blanks: the fields after it count
    // from the 3rd.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < line.size())
    {
        const size_t end = line.find(' ', at);
        fields.push_back(line.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (fields.size() < 13)
        return -1;
    const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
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
// The repetitions of all rows run interleaved in random order (unless the
// command line says otherwise): a slow spell of the machine then spreads over
// ours and the references alike instead of shifting one column of ratios.
inline int RunBenchmarks(int argc, char** argv, int repetitions,
                         benchmark::BenchmarkReporter& reporter)
{
    std::vector<char*> args(argv, argv + argc);
    auto given = [&](const char* flag)
    {
        return std::any_of(args.begin(), args.end(), [flag](const char* a)
                           { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
    };
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!given("--benchmark_repetitions"))
        args.insert(args.begin() + 1, repeat.data());
    if (!given("--benchmark_enable_random_interleaving"))
        args.insert(args.begin() + 1, interleave.data());
    argc = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&argc, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// ---- recorded drawing replayed through SDL2 --------------------------------

// The calls one drawing pass makes onto a 1024 x 768 screen.
inline std::vector<xetest::RecordingImage::Call>
RecordDrawing(const std::function<void(FrameworkX::Graphics&)>& draw)
{
    xetest::RecordingImage screen(kDestW, kDestH);
    FrameworkX::Graphics g(&screen);
    draw(g);
    return std::move(screen.mCalls);
}

// Replays recorded calls through SDL2's software renderer. The source images
// must be memory images; their pixels are uploaded once, at construction.
// A call SDL cannot draw the same way is counted in Skipped, not drawn.
class SdlReplay
{
public:
    using Call = xetest::RecordingImage::Call;
    using Kind = xetest::RecordingImage::Kind;

    explicit SdlReplay(std::vector<Call> calls) : mCalls(std::move(calls))
    {
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, kDestW, kDestH, 32, SDL_PIXELFORMAT_ARGB8888);
        mRenderer = mSurface ? SDL_CreateSoftwareRenderer(mSurface) : nullptr;
        if (!mRenderer)
            return;
        for (const Call& call : mCalls)
            if (call.mSource && !mTextures.count(call.mSource))
                mTextures[call.mSource] = Upload(call.mSource);
    }
    ~SdlReplay()
    {
        for (auto& entry : mTextures)
            if (entry.second.mTexture)
                SDL_DestroyTexture(entry.second.mTexture);
        if (mRenderer)
            SDL_DestroyRenderer(mRenderer);
        if (mSurface)
            SDL_FreeSurface(mSurface);
    }
    SdlReplay(const SdlReplay&) = delete;
    SdlReplay& operator=(const SdlReplay&) = delete;

    bool Ok() const { return mRenderer != nullptr; }
    size_t Calls() const { return mCalls.size(); }
    size_t Skipped() const { return mSkipped; }
    // The screen, 0xAARRGGBB, kDestW pixels a row.
    const uint32_t* Pixels() const { return static_cast<const uint32_t*>(mSurface->pixels); }
    uint32_t* Pixels() { return static_cast<uint32_t*>(mSurface->pixels); }

    // Every call in order, then the renderer's queue flushed onto the screen.
    void Play()
    {
        mSkipped = 0;
        mClipSet = false;
        SDL_RenderSetClipRect(mRenderer, nullptr);
        for (const Call& call : mCalls)
            PlayOne(call);
        SDL_RenderFlush(mRenderer);
    }

private:
    struct Texture
    {
        SDL_Texture* mTexture = nullptr;
        int mWidth = 0, mHeight = 0;
        bool mOpaque = false;
    };

    Texture Upload(FrameworkX::Image* image)
    {
        Texture t;
        auto* memory = dynamic_cast<FrameworkX::MemoryImage*>(image);
        uint32_t* bits = memory ? memory->GetBits() : nullptr;
        if (!bits || image->GetWidth() <= 0 || image->GetHeight() <= 0)
            return t;
        t.mWidth = image->GetWidth();
        t.mHeight = image->GetHeight();
        t.mOpaque = std::all_of(bits, bits + size_t(t.mWidth) * t.mHeight,
                                [](uint32_t p) { return p >> 24 == 255; });
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(bits, t.mWidth, t.mHeight, 32,
                                                            t.mWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        t.mTexture = s ? SDL_CreateTextureFromSurface(mRenderer, s) : nullptr;
        if (s)
            SDL_FreeSurface(s);
        return t;
    }

    static SDL_Rect ToSdl(const FrameworkX::Rect& r) { return {r.mX, r.mY, r.mWidth, r.mHeight}; }

    // Only the calls that take a clip set one; the others draw unclipped.
    void Clip(const FrameworkX::Rect* clip)
    {
        if (!clip)
        {
            if (mClipSet)
                SDL_RenderSetClipRect(mRenderer, nullptr);
            mClipSet = false;
            return;
        }
        if (mClipSet && *clip == mClip)
            return;
        const SDL_Rect r = ToSdl(*clip);
        SDL_RenderSetClipRect(mRenderer, &r);
        mClip = *clip;
        mClipSet = true;
    }

    // Blending as ours chooses it: an opaque image drawn untinted is copied.
    // Geometry takes the colour in its vertices instead of the texture's
    // modulation.
    SDL_Texture* Prepare(const Call& call, bool modulate)
    {
        auto found = mTextures.find(call.mSource);
        if (found == mTextures.end() || !found->second.mTexture)
            return nullptr;
        const Texture& t = found->second;
        const FrameworkX::Color& c = call.mColor;
        SDL_BlendMode blend = call.mMode == FrameworkX::DRAWMODE_ADDITIVE ? SDL_BLENDMODE_ADD
                              : t.mOpaque && c.mAlpha == 255 ? SDL_BLENDMODE_NONE
                                                             : SDL_BLENDMODE_BLEND;
        const FrameworkX::Color m = modulate ? c : FrameworkX::Color::White;
        SDL_SetTextureBlendMode(t.mTexture, blend);
        SDL_SetTextureColorMod(t.mTexture, Uint8(m.mRed), Uint8(m.mGreen), Uint8(m.mBlue));
        SDL_SetTextureAlphaMod(t.mTexture, Uint8(m.mAlpha));
        return t.mTexture;
    }

    void DrawColour(const Call& call)
    {
        const FrameworkX::Color& c = call.mColor;
        SDL_SetRenderDrawBlendMode(mRenderer, call.mKind == Kind::kClearRect ? SDL_BLENDMODE_NONE
                                              : call.mMode == FrameworkX::DRAWMODE_ADDITIVE
                                                  ? SDL_BLENDMODE_ADD
                                              : c.mAlpha == 255 ? SDL_BLENDMODE_NONE
                                                                : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(mRenderer, Uint8(c.mRed), Uint8(c.mGreen), Uint8(c.mBlue),
                               Uint8(c.mAlpha));
    }

    void PlayOne(const Call& call)
    {
        const FrameworkX::Rect& src = call.mSrc;
        const SDL_Rect sdlSrc = ToSdl(src);
        switch (call.mKind)
        {
        case Kind::kFillRect:
        case Kind::kClearRect:
        case Kind::kDrawRect:
        {
            Clip(nullptr);
            DrawColour(call);
            SDL_Rect r = ToSdl(call.mDest);
            if (call.mKind == Kind::kDrawRect)
            {
                // Ours covers width + 1 by height + 1 pixels.
                ++r.w;
                ++r.h;
                SDL_RenderDrawRect(mRenderer, &r);
            }
            else
                SDL_RenderFillRect(mRenderer, &r);
            return;
        }
        case Kind::kDrawLine:
        case Kind::kDrawLineSmooth:
            Clip(nullptr);
            DrawColour(call);
            SDL_RenderDrawLineF(mRenderer, float(call.mX), float(call.mY), float(call.mX2),
                                float(call.mY2));
            return;
        case Kind::kFillSpansCoverage:
        {
            // The coverage has no SDL form: the spans are filled whole.
            Clip(nullptr);
            DrawColour(call);
            std::vector<SDL_Rect> rects;
            for (const FrameworkX::ScanSpan& s : call.mSpans)
                rects.push_back({s.x, s.y, s.width, 1});
            SDL_RenderFillRects(mRenderer, rects.data(), int(rects.size()));
            ++mSkipped;
            return;
        }
        default:
            break;
        }

        const bool geometry = call.mKind == Kind::kBlitMatrix || call.mKind == Kind::kBlitTriangles;
        SDL_Texture* texture = Prepare(call, !geometry);
        const FrameworkX::Color& c = call.mColor;
        if (!texture)
        {
            ++mSkipped;
            return;
        }
        switch (call.mKind)
        {
        case Kind::kBlit:
        case Kind::kBlitMirror:
        {
            Clip(nullptr);
            const SDL_Rect dest{int(call.mX), int(call.mY), src.mWidth, src.mHeight};
            if (call.mKind == Kind::kBlit)
                SDL_RenderCopy(mRenderer, texture, &sdlSrc, &dest);
            else
                SDL_RenderCopyEx(mRenderer, texture, &sdlSrc, &dest, 0, nullptr,
                                 SDL_FLIP_HORIZONTAL);
            return;
        }
        case Kind::kBlitF:
        {
            Clip(&call.mClip);
            const SDL_FRect dest{float(call.mX), float(call.mY), float(src.mWidth),
                                 float(src.mHeight)};
            SDL_RenderCopyF(mRenderer, texture, &sdlSrc, &dest);
            return;
        }
        case Kind::kBlitRotated:
        {
            Clip(&call.mClip);
            const SDL_FRect dest{float(call.mX), float(call.mY), float(src.mWidth),
                                 float(src.mHeight)};
            const SDL_FPoint centre{call.mCenterX, call.mCenterY};
            // Ours turns counter-clockwise in radians, SDL clockwise in degrees.
            SDL_RenderCopyExF(mRenderer, texture, &sdlSrc, &dest, -call.mAngle * 57.29577951308232,
                              &centre, SDL_FLIP_NONE);
            return;
        }
        case Kind::kBlitStretched:
        case Kind::kBlitStretchedMirror:
        {
            Clip(&call.mClip);
            const SDL_Rect dest = ToSdl(call.mDest);
            if (call.mKind == Kind::kBlitStretched)
                SDL_RenderCopy(mRenderer, texture, &sdlSrc, &dest);
            else
                SDL_RenderCopyEx(mRenderer, texture, &sdlSrc, &dest, 0, nullptr,
                                 SDL_FLIP_HORIZONTAL);
            return;
        }
        case Kind::kBlitMatrix:
        {
            // The source rectangle centred on the origin, through the matrix,
            // moved to the position: four corners, two triangles.
            Clip(&call.mClip);
            const Texture& t = mTextures[call.mSource];
            const float hw = src.mWidth / 2.0f, hh = src.mHeight / 2.0f;
            const float u0 = float(src.mX) / t.mWidth, u1 = float(src.mX + src.mWidth) / t.mWidth;
            const float v0 = float(src.mY) / t.mHeight,
                        v1 = float(src.mY + src.mHeight) / t.mHeight;
            const float corners[4][4] = {
                {-hw, -hh, u0, v0}, {hw, -hh, u1, v0}, {-hw, hh, u0, v1}, {hw, hh, u1, v1}};
            SDL_Vertex v[4];
            const auto& m = call.mMatrix.m;
            for (int i = 0; i < 4; ++i)
            {
                const float x = corners[i][0], y = corners[i][1];
                v[i].position = {m[0][0] * x + m[0][1] * y + m[0][2] + float(call.mX),
                                 m[1][0] * x + m[1][1] * y + m[1][2] + float(call.mY)};
                v[i].color = {Uint8(c.mRed), Uint8(c.mGreen), Uint8(c.mBlue), Uint8(c.mAlpha)};
                v[i].tex_coord = {corners[i][2], corners[i][3]};
            }
            static const int indices[6] = {0, 1, 2, 1, 3, 2};
            SDL_RenderGeometry(mRenderer, texture, v, 4, indices, 6);
            return;
        }
        case Kind::kBlitTriangles:
        {
            Clip(&call.mClip);
            std::vector<SDL_Vertex> v;
            for (const FrameworkX::TriangleVertex& t : call.mVertices)
            {
                // The vertex colour (none: white) times the call's.
                const uint32_t k = t.color ? t.color : 0xFFFFFFFFu;
                auto mul = [](uint32_t a, int b) { return Uint8((a & 255) * uint32_t(b) / 255); };
                v.push_back({{t.x, t.y},
                             {mul(k >> 16, c.mRed), mul(k >> 8, c.mGreen), mul(k, c.mBlue),
                              mul(k >> 24, c.mAlpha)},
                             {t.u, t.v}});
            }
            SDL_RenderGeometry(mRenderer, texture, v.data(), int(v.size()), nullptr, 0);
            return;
        }
        default:
            ++mSkipped;
            return;
        }
    }

    std::vector<Call> mCalls;
    SDL_Surface* mSurface = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    std::map<FrameworkX::Image*, Texture> mTextures;
    FrameworkX::Rect mClip;
    bool mClipSet = false;
    size_t mSkipped = 0;
};

// The share of pixels (0..1) whose channels differ by more than the
// tolerance: a check that a replay drew the same picture as ours.
inline double PixelDifference(const uint32_t* a, const uint32_t* b, size_t count, int tolerance)
{
    size_t differing = 0;
    for (size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255)) > tolerance)
            {
                ++differing;
                break;
            }
    return count ? double(differing) / double(count) : 0.0;
}

// Times SDL's replay of one drawing pass, then reports its calls, the calls
// it could not draw the same way, and the share of pixels differing from
// ours: the pass drawn once more into target, a full screen.
inline void TimeSdlReplay(benchmark::State& state,
                          const std::function<void(FrameworkX::Graphics&)>& draw,
                          FrameworkX::MemoryImage& target)
{
    SdlReplay replay(RecordDrawing(draw));
    if (!replay.Ok())
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state)
    {
        replay.Play();
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = double(replay.Calls());
    state.counters["skipped"] = double(replay.Skipped());
    FrameworkX::Graphics g(&target);
    draw(g);
    state.counters["differ"] =
        PixelDifference(target.GetBits(), replay.Pixels(), size_t(kDestW) * kDestH, 8);
}

} // namespace xebench
