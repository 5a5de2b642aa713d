// The software triangle rasteriser against SDL2's software renderer and
// pixman, on the same scenes:
//   a) 1,000 rotated, tinted, alpha-blended 32x32 sprites into 1024x768,
//   b) 10,000 such 8x8 sprites,
//   c) an opaque textured quad covering the whole 1024x768 screen (pixman
//      with the texture as premultiplied ARGB and, told it is opaque, as
//      x8r8g8b8),
//   d) the sprites of a) as 1,000 live particles of an additive emitter,
//      drawn by the particle system through the drawing context into a
//      1024x768 memory image, against SDL2 drawing them with additive
//      blending (as geometry, and one RenderCopyEx each). Our software path
//      draws scaled and rotated images through the matrix rasteriser's
//      additive routines.
//   e) 200 rotated blits of a soft 64x64 sprite (bilinear, alpha-blended,
//      untinted) by the surface blitter into a 1024x768 XRGB or 5-6-5
//      display surface, against SDL2's software renderer turning each with
//      RenderCopyEx at linear scale mode and pixman compositing each through
//      a rotation with its bilinear filter, onto the same formats,
//   f) the sprites of a) into 16-bit 5-6-5 and 5-5-5 buffers, against SDL2
//      drawing the same geometry onto RGB565 / RGB555 surfaces and pixman
//      onto r5g6b5 / x1r5g5b5,
//   g) the sprites of a) with bilinear filtering, against SDL2 turning,
//      scaling and tinting each with RenderCopyEx at linear scale mode (its
//      geometry path samples nearest only) and pixman with its bilinear
//      filter,
//   h) 35 soft 32x32 sprites turned and scaled 2.2 to 3 times, tinted at
//      alpha 60 to 90, into 32-bit RGB (the battle's halos), blended and,
//      as the game draws them, added,
//   i) 40 soft 64x64 sprites upright, scaled 1.4 to 1.8 times and tinted
//      grey at alpha 14 to 57, blended into 32-bit RGB (the day menu's
//      clouds).
// Our routines draw into 32-bit ARGB (table entry 0x1A, 0x10 for c) and
// 32-bit RGB (0x3A, 0x30). A summary of the ratios is printed at the end.
// The pixel_loop rows of a) and b) draw the same sprites through the
// routines' pixel loop instead of their span kernels, the way they were
// drawn before those kernels (XE_NO_AVX2=1 times the baseline kernels).

#include "bench_reporter.h"

#include "graphics/swraster/xe_raster.h"
#include "graphics/swraster/xe_raster_pixel.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_native_display.h"
#include "graphics/xe_shared_image.h"
#include "graphics/xe_surface_blit.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_toolkit_services.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;

// A texture that owns its pixels, as the images hand them to the rasteriser.
class BenchTexture : public MemoryImage
{
public:
    BenchTexture(int w, int h) : mPixels(size_t(w) * size_t(h))
    {
        mWidth = w;
        mHeight = h;
    }
    void UpdateAlphaFlags() override
    {
        mHasTrans = mHasAlpha = false;
        for (uint32_t p : mPixels)
        {
            uint32_t a = p >> 24;
            mHasTrans |= a == 0;
            mHasAlpha |= a != 0 && a != 255;
        }
        mStale = false;
    }
    uint32_t* GetBits() override { return mPixels.data(); }
    std::vector<uint32_t> mPixels;
    bool mStale = true;
};

// The flags are computed once, as an image with current flags does.
class CachedTexture : public BenchTexture
{
public:
    using BenchTexture::BenchTexture;
    void UpdateAlphaFlags() override
    {
        if (mStale)
            BenchTexture::UpdateAlphaFlags();
    }
};

// A soft round sprite with a coloured pattern.
CachedTexture MakeSprite(int size)
{
    CachedTexture t(size, size);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            float d = std::sqrt(dx * dx + dy * dy) / r;
            int a = d >= 1 ? 0 : int(255 * std::min(1.0f, (1 - d) * 2.5f));
            uint32_t rgb =
                (uint32_t(x * 255 / size) << 16) | (uint32_t(y * 255 / size) << 8) | 0x80;
            t.mPixels[size_t(y * size + x)] = (uint32_t(a) << 24) | rgb;
        }
    return t;
}

CachedTexture MakeOpaque(int w, int h)
{
    CachedTexture t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.mPixels[size_t(y * w + x)] = 0xFF000000u | uint32_t((x ^ y) & 255) << 16 |
                                           uint32_t(x & 255) << 8 | uint32_t(y & 255);
    return t;
}

struct Sprite
{
    float x, y, angle, scale;
    uint8_t a, r, g, b;
};

std::vector<Sprite> MakeSprites(int count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> px(-16, kScreenW + 16), py(-16, kScreenH + 16);
    std::uniform_real_distribution<float> angle(0, 6.2831853f), scale(0.75f, 1.25f);
    std::uniform_int_distribution<int> tint(128, 255);
    std::vector<Sprite> s;
    for (int i = 0; i < count; ++i)
        s.push_back({px(rng), py(rng), angle(rng), scale(rng), uint8_t(tint(rng)),
                     uint8_t(tint(rng)), uint8_t(tint(rng)), uint8_t(tint(rng))});
    return s;
}

// The four corners as the matrix blit hands them over: top-left, top-right,
// bottom-left, bottom-right, moved by -0.5 to pixel centres.
void Corners(const Sprite& s, float half, float out[4][2])
{
    const float c = std::cos(s.angle) * s.scale, n = std::sin(s.angle) * s.scale;
    const float ox[4] = {-half, half, -half, half}, oy[4] = {-half, -half, half, half};
    for (int i = 0; i < 4; ++i)
    {
        out[i][0] = ox[i] * c - oy[i] * n + s.x - 0.5f;
        out[i][1] = ox[i] * n + oy[i] * c + s.y - 0.5f;
    }
}

std::vector<uint32_t>& Screen()
{
    static std::vector<uint32_t> screen(size_t(kScreenW) * kScreenH);
    return screen;
}

void ClearScreen()
{
    for (size_t i = 0; i < Screen().size(); ++i)
        Screen()[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8 & 0x3F3F3F);
}

// ---- our rasteriser -----------------------------------------------------

// Bytes between rows of the screen in a format: 16-bit ones use the first
// half of the same buffer.
int ScreenPitch(int format)
{
    return format == 0x565 || format == 0x555 ? kScreenW * 2 : kScreenW * 4;
}

void DrawOurs(const std::vector<Sprite>& sprites, CachedTexture& tex, int format,
              bool bilinear = false, bool additive = false)
{
    const AdditiveSource add{nullptr};
    const float half = tex.GetWidth() / 2.0f;
    const Rect clip(0, 0, kScreenW, kScreenH);
    TriangleVertex v[4];
    for (const Sprite& s : sprites)
    {
        float c[4][2];
        Corners(s, half, c);
        for (int i = 0; i < 4; ++i)
        {
            v[i].x = c[i][0];
            v[i].y = c[i][1];
            v[i].u = float(i & 1);
            v[i].v = float(i >> 1);
            v[i].color = 0xFFFFFFFF;
        }
        RasterizeTriangleStrip(clip, Color(s.r, s.g, s.b, s.a), v, 4, &tex, Screen().data(),
                               ScreenPitch(format), format, bilinear, false,
                               additive ? &add : nullptr);
    }
}

void OursSprites(benchmark::State& state, int count, int size, int format, bool bilinear)
{
    InitTriangleFillTable();
    CachedTexture tex = MakeSprite(size);
    std::vector<Sprite> sprites = MakeSprites(count, 7);
    ClearScreen();
    for (auto _ : state)
    {
        DrawOurs(sprites, tex, format, bilinear);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void OursHalos(benchmark::State& state, bool additive)
{
    InitTriangleFillTable();
    CachedTexture tex = MakeSprite(32);
    std::vector<Sprite> sprites = MakeSprites(35, 11);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> scale(2.2f, 3.0f);
    std::uniform_int_distribution<int> alpha(60, 90);
    for (Sprite& s : sprites)
    {
        s.scale = scale(rng);
        s.a = uint8_t(alpha(rng));
    }
    ClearScreen();
    for (auto _ : state)
    {
        DrawOurs(sprites, tex, 0x888, false, additive);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 35);
}

void OursClouds(benchmark::State& state)
{
    InitTriangleFillTable();
    CachedTexture tex = MakeSprite(64);
    std::vector<Sprite> sprites = MakeSprites(40, 13);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> scale(1.4f, 1.8f);
    std::uniform_int_distribution<int> alpha(14, 57), grey(114, 255);
    for (Sprite& s : sprites)
    {
        s.angle = 0;
        s.scale = scale(rng);
        s.a = uint8_t(alpha(rng));
        s.r = s.g = s.b = uint8_t(grey(rng));
    }
    ClearScreen();
    for (auto _ : state)
    {
        DrawOurs(sprites, tex, 0x888);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 40);
}

void OursSpritesPixelLoop(benchmark::State& state, int count, int size, int format)
{
    Raster::UseNearestPixelLoop(true);
    OursSprites(state, count, size, format, false);
    Raster::UseNearestPixelLoop(false);
}

void OursFullScreen(benchmark::State& state, int format)
{
    InitTriangleFillTable();
    CachedTexture tex = MakeOpaque(512, 512);
    const TriangleVertex v[4] = {{-0.5f, -0.5f, 0, 0, 0},
                                 {kScreenW - 0.5f, -0.5f, 1, 0, 0},
                                 {-0.5f, kScreenH - 0.5f, 0, 1, 0},
                                 {kScreenW - 0.5f, kScreenH - 0.5f, 1, 1, 0}};
    for (auto _ : state)
    {
        // The last column and row stay out (the clip's right and bottom
        // bounds are inclusive and the fill leaves right and bottom edges):
        // 0.2% of the screen, left as it is.
        RasterizeTriangleStrip(Rect(0, 0, kScreenW, kScreenH), Color::White, v, 4, &tex,
                               Screen().data(), kScreenW * 4, format, false, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}

// ---- SDL2 software renderer ---------------------------------------------

struct SdlTarget
{
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    explicit SdlTarget(Uint32 format = SDL_PIXELFORMAT_ARGB8888)
    {
        surface =
            SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, SDL_BITSPERPIXEL(format), format);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    ~SdlTarget()
    {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }
    SDL_Texture* Upload(CachedTexture& t, SDL_BlendMode mode)
    {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(t.mPixels.data(), t.GetWidth(), t.GetHeight(), 32,
                                               t.GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(tex, mode);
        return tex;
    }
};

void SdlSprites(benchmark::State& state, int count, int size, Uint32 format)
{
    SdlTarget target(format);
    if (!target.renderer)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    CachedTexture sprite = MakeSprite(size);
    SDL_Texture* tex = target.Upload(sprite, SDL_BLENDMODE_BLEND);
    std::vector<Sprite> sprites = MakeSprites(count, 7);
    std::vector<SDL_Vertex> verts(size_t(count) * 4);
    std::vector<int> indices;
    for (int i = 0; i < count; ++i)
        for (int k : {0, 1, 2, 1, 3, 2})
            indices.push_back(i * 4 + k);
    for (auto _ : state)
    {
        // The vertices are built per frame, as ours are.
        for (size_t i = 0; i < sprites.size(); ++i)
        {
            const Sprite& s = sprites[i];
            float c[4][2];
            Corners(s, size / 2.0f, c);
            for (int k = 0; k < 4; ++k)
            {
                SDL_Vertex& v = verts[i * 4 + size_t(k)];
                v.position = {c[k][0] + 0.5f, c[k][1] + 0.5f};
                v.color = {s.r, s.g, s.b, s.a};
                v.tex_coord = {float(k & 1), float(k >> 1)};
            }
        }
        SDL_RenderGeometry(target.renderer, tex, verts.data(), int(verts.size()), indices.data(),
                           int(indices.size()));
        SDL_RenderFlush(target.renderer);
        benchmark::ClobberMemory();
    }
    SDL_DestroyTexture(tex);
    state.SetItemsProcessed(state.iterations() * count);
}

void SdlFullScreen(benchmark::State& state)
{
    SdlTarget target;
    if (!target.renderer)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    CachedTexture image = MakeOpaque(512, 512);
    SDL_Texture* tex = target.Upload(image, SDL_BLENDMODE_NONE);
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex verts[4] = {{{0, 0}, white, {0, 0}},
                                 {{float(kScreenW), 0}, white, {1, 0}},
                                 {{0, float(kScreenH)}, white, {0, 1}},
                                 {{float(kScreenW), float(kScreenH)}, white, {1, 1}}};
    const int indices[6] = {0, 1, 2, 1, 3, 2};
    for (auto _ : state)
    {
        SDL_RenderGeometry(target.renderer, tex, verts, 4, indices, 6);
        SDL_RenderFlush(target.renderer);
        benchmark::ClobberMemory();
    }
    SDL_DestroyTexture(tex);
    state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}

// ---- pixman -----------------------------------------------------------------

struct PixmanTarget
{
    pixman_image_t* dest;
    explicit PixmanTarget(pixman_format_code_t format)
    {
        dest = pixman_image_create_bits(format, kScreenW, kScreenH, Screen().data(),
                                        kScreenW * PIXMAN_FORMAT_BPP(format) / 8);
    }
    ~PixmanTarget() { pixman_image_unref(dest); }
};

// Premultiplied copy of a texture (pixman's source format).
pixman_image_t* PixmanSource(const CachedTexture& t, std::vector<uint32_t>& store)
{
    store.resize(t.mPixels.size());
    for (size_t i = 0; i < store.size(); ++i)
    {
        uint32_t p = t.mPixels[i], a = p >> 24;
        uint32_t r = ((p >> 16) & 255) * a / 255, g = ((p >> 8) & 255) * a / 255,
                 b = (p & 255) * a / 255;
        store[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, t.GetWidth(), t.GetHeight(), store.data(),
                                    t.GetWidth() * 4);
}

void PixmanSprites(benchmark::State& state, int count, int size, pixman_format_code_t format,
                   pixman_filter_t filter)
{
    PixmanTarget target(format);
    std::vector<uint32_t> store;
    CachedTexture sprite = MakeSprite(size);
    pixman_image_t* src = PixmanSource(sprite, store);
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    std::vector<Sprite> sprites = MakeSprites(count, 7);
    // One solid component-alpha mask per sprite tints the source channel by channel.
    std::vector<pixman_image_t*> masks;
    for (const Sprite& s : sprites)
    {
        auto c16 = [&](uint32_t c) { return uint16_t(c * s.a / 255 * 257); };
        pixman_color_t color{c16(s.r), c16(s.g), c16(s.b), uint16_t(s.a * 257)};
        pixman_image_t* m = pixman_image_create_solid_fill(&color);
        pixman_image_set_component_alpha(m, 1);
        masks.push_back(m);
    }
    ClearScreen();
    const float half = size / 2.0f;
    for (auto _ : state)
    {
        for (size_t i = 0; i < sprites.size(); ++i)
        {
            const Sprite& s = sprites[i];
            // Destination to source: undo the move, the rotation and the scale.
            const double c = std::cos(s.angle) / s.scale, n = std::sin(s.angle) / s.scale;
            pixman_f_transform f;
            f.m[0][0] = c;
            f.m[0][1] = n;
            f.m[0][2] = -(c * s.x + n * s.y) + half;
            f.m[1][0] = -n;
            f.m[1][1] = c;
            f.m[1][2] = -(-n * s.x + c * s.y) + half;
            f.m[2][0] = 0;
            f.m[2][1] = 0;
            f.m[2][2] = 1;
            pixman_transform t;
            pixman_transform_from_pixman_f_transform(&t, &f);
            pixman_image_set_transform(src, &t);
            const float r = half * s.scale * 1.4143f;
            const int x0 = int(std::floor(s.x - r)), y0 = int(std::floor(s.y - r));
            const int x1 = int(std::ceil(s.x + r)), y1 = int(std::ceil(s.y + r));
            pixman_image_composite32(PIXMAN_OP_OVER, src, masks[i], target.dest, x0, y0, 0, 0, x0,
                                     y0, x1 - x0, y1 - y0);
        }
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* m : masks)
        pixman_image_unref(m);
    pixman_image_unref(src);
    state.SetItemsProcessed(state.iterations() * count);
}

// opaqueSource: the texture handed over as x8r8g8b8, so that pixman knows,
// as our routine selection does, that it has no alpha. Which form is faster
// depends on the destination format, so both are measured.
void PixmanFullScreen(benchmark::State& state, pixman_format_code_t format, bool opaqueSource)
{
    PixmanTarget target(format);
    std::vector<uint32_t> store;
    CachedTexture image = MakeOpaque(512, 512);
    pixman_image_t* src = PixmanSource(image, store);
    if (opaqueSource)
    {
        pixman_image_unref(src);
        src = pixman_image_create_bits(PIXMAN_x8r8g8b8, image.GetWidth(), image.GetHeight(),
                                       store.data(), image.GetWidth() * 4);
    }
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_transform t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(512.0 / kScreenW),
                                pixman_double_to_fixed(512.0 / kScreenH));
    pixman_image_set_transform(src, &t);
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, target.dest, 0, 0, 0, 0, 0, 0,
                                 kScreenW, kScreenH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}

// ---- additive particles ---------------------------------------------------

// The particle image by id, as the emitters look it up.
class ParticleImages : public ResourceManager
{
public:
    explicit ParticleImages(MemoryImage* image) : mImage(image) { SetHandleResourceManager(this); }
    ~ParticleImages() override { SetHandleResourceManager(nullptr); }
    SharedImageHandle GetImageOrThrow(const std::string&) override
    {
        SharedImageHandle handle;
        handle = mImage;
        return handle;
    }

private:
    MemoryImage* mImage;
};

// One additive emitter whose 1,000 live particles are the sprites of scene a.
XeParticleSystem SpriteParticles(const std::vector<Sprite>& sprites)
{
    XeParticleInitInfo d;
    d.mUndying = true;
    d.mSpawnRate = float(sprites.size()) + 0.5f;
    d.mMinLife = d.mMaxLife = 1000;
    d.mMinStartSize = d.mMaxStartSize = d.mMidSize = d.mEndSize = 1;
    d.mBmode = 1;
    d.mImage = "MV_IMG_PARTICLE_BENCH";
    XeParticleSystem system;
    CreateParticleSystem({d}, system);
    RestartParticleSystem(system);
    UpdateParticleSystem(system, 1);
    XeParticleEmitter& e = *system.mEmitters[0];
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        const Sprite& s = sprites[i];
        XeParticle& p = e.mParticles[i];
        p.mPos[0] = s.x;
        p.mPos[1] = s.y;
        // The emitter turns by minus its angle in degrees; the sprites turn
        // by their angle in radians the other way round.
        p.mAngle = s.angle * 57.29578f;
        p.mSize = s.scale;
        const float c[4] = {float(s.r), float(s.g), float(s.b), float(s.a)};
        for (int k = 0; k < 4; ++k)
            p.mColor[k] = c[k];
    }
    return system;
}

void OursParticles(benchmark::State& state)
{
    InitTriangleFillTable();
    CachedTexture sprite = MakeSprite(32);
    ParticleImages images(&sprite);
    std::vector<Sprite> sprites = MakeSprites(1000, 7);
    XeParticleSystem system = SpriteParticles(sprites);
    if (system.mEmitters.size() != 1 || system.mEmitters[0]->mNumAlive != 1000)
    {
        state.SkipWithError("the emitter did not hold the 1,000 sprites");
        return;
    }
    BenchTexture screen(kScreenW, kScreenH);
    for (size_t i = 0; i < screen.mPixels.size(); ++i)
        screen.mPixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8 & 0x3F3F3F);
    Graphics g(&screen);
    for (auto _ : state)
    {
        DrawParticleSystem(&g, system);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void SdlAdditive(benchmark::State& state, bool copyEx)
{
    SdlTarget target;
    if (!target.renderer)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    CachedTexture sprite = MakeSprite(32);
    SDL_Texture* tex = target.Upload(sprite, SDL_BLENDMODE_ADD);
    std::vector<Sprite> sprites = MakeSprites(1000, 7);
    std::vector<SDL_Vertex> verts(sprites.size() * 4);
    std::vector<int> indices;
    for (int i = 0; i < int(sprites.size()); ++i)
        for (int k : {0, 1, 2, 1, 3, 2})
            indices.push_back(i * 4 + k);
    for (auto _ : state)
    {
        if (copyEx)
        {
            for (const Sprite& s : sprites)
            {
                SDL_SetTextureColorMod(tex, s.r, s.g, s.b);
                SDL_SetTextureAlphaMod(tex, s.a);
                const float w = 32 * s.scale;
                const SDL_FRect dest{s.x - w / 2, s.y - w / 2, w, w};
                SDL_RenderCopyExF(target.renderer, tex, nullptr, &dest, s.angle * 57.29578, nullptr,
                                  SDL_FLIP_NONE);
            }
        }
        else
        {
            for (size_t i = 0; i < sprites.size(); ++i)
            {
                const Sprite& s = sprites[i];
                float c[4][2];
                Corners(s, 16, c);
                for (int k = 0; k < 4; ++k)
                {
                    SDL_Vertex& v = verts[i * 4 + size_t(k)];
                    v.position = {c[k][0] + 0.5f, c[k][1] + 0.5f};
                    v.color = {s.r, s.g, s.b, s.a};
                    v.tex_coord = {float(k & 1), float(k >> 1)};
                }
            }
            SDL_RenderGeometry(target.renderer, tex, verts.data(), int(verts.size()),
                               indices.data(), int(indices.size()));
        }
        SDL_RenderFlush(target.renderer);
        benchmark::ClobberMemory();
    }
    SDL_DestroyTexture(tex);
    state.SetItemsProcessed(state.iterations() * 1000);
}

// ---- bilinear sprites: SDL2 turning each copy --------------------------------

// The sprites of scene a, each turned, scaled, tinted and blended by
// RenderCopyEx at linear scale mode (SDL2's software renderer smooths only
// there).
void SdlCopyExSprites(benchmark::State& state, int count, int size)
{
    SdlTarget target;
    if (!target.renderer)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    CachedTexture sprite = MakeSprite(size);
    SDL_Texture* tex = target.Upload(sprite, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    std::vector<Sprite> sprites = MakeSprites(count, 7);
    for (auto _ : state)
    {
        for (const Sprite& s : sprites)
        {
            SDL_SetTextureColorMod(tex, s.r, s.g, s.b);
            SDL_SetTextureAlphaMod(tex, s.a);
            const float w = size * s.scale;
            const SDL_FRect dest{s.x - w / 2, s.y - w / 2, w, w};
            SDL_RenderCopyExF(target.renderer, tex, nullptr, &dest, s.angle * 57.29578, nullptr,
                              SDL_FLIP_NONE);
        }
        SDL_RenderFlush(target.renderer);
        benchmark::ClobberMemory();
    }
    SDL_DestroyTexture(tex);
    state.SetItemsProcessed(state.iterations() * count);
}

// ---- rotated surface blits ----------------------------------------------------

constexpr int kTurnedSize = 64;
constexpr int kTurnedCount = 200;

// Where each 64x64 sprite's corner goes before turning, and its angle
// (radians, counter-clockwise on the screen), about the sprite's centre.
struct Turned
{
    float x, y;
    double angle;
};

std::vector<Turned> MakeTurned()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> px(-32, kScreenW - 32), py(-32, kScreenH - 32);
    std::uniform_real_distribution<double> angle(0, 6.283185307179586);
    std::vector<Turned> t;
    for (int i = 0; i < kTurnedCount; ++i)
        t.push_back({px(rng), py(rng), angle(rng)});
    return t;
}

void OursTurned(benchmark::State& state, int bits)
{
    CachedTexture sprite = MakeSprite(kTurnedSize);
    MemoryImage src;
    src.SetBits(sprite.mPixels.data(), kTurnedSize, kTurnedSize, true);
    NativeDisplay display = bits == 32 ? NativeDisplay::Format8888() : NativeDisplay::Format565();
    SurfaceTarget t;
    t.mBits = Screen().data();
    t.mPitch = kScreenW * bits / 8;
    t.mWidth = kScreenW;
    t.mHeight = kScreenH;
    t.mBitCount = bits;
    t.mFormat = &display;
    t.mRGBOrder = true;
    const Rect whole(0, 0, kTurnedSize, kTurnedSize), clip(0, 0, kScreenW, kScreenH);
    const float centre = kTurnedSize / 2.0f;
    const std::vector<Turned> turned = MakeTurned();
    ClearScreen();
    for (auto _ : state)
    {
        for (const Turned& p : turned)
            BlitRotated(t, src, p.x, p.y, whole, clip, Color::White, 0, p.angle, centre, centre);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTurnedCount);
}

void SdlTurned(benchmark::State& state, Uint32 format)
{
    SdlTarget target(format);
    if (!target.renderer)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    CachedTexture sprite = MakeSprite(kTurnedSize);
    SDL_Texture* tex = target.Upload(sprite, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    const SDL_FPoint centre{kTurnedSize / 2.0f, kTurnedSize / 2.0f};
    const std::vector<Turned> turned = MakeTurned();
    for (auto _ : state)
    {
        for (const Turned& p : turned)
        {
            const SDL_FRect dest{p.x, p.y, float(kTurnedSize), float(kTurnedSize)};
            // Ours turns counter-clockwise in radians, SDL clockwise in degrees.
            SDL_RenderCopyExF(target.renderer, tex, nullptr, &dest, -p.angle * 57.29577951308232,
                              &centre, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(target.renderer);
        benchmark::ClobberMemory();
    }
    SDL_DestroyTexture(tex);
    state.SetItemsProcessed(state.iterations() * kTurnedCount);
}

void PixmanTurned(benchmark::State& state, pixman_format_code_t format)
{
    PixmanTarget target(format);
    std::vector<uint32_t> store;
    CachedTexture sprite = MakeSprite(kTurnedSize);
    pixman_image_t* src = PixmanSource(sprite, store);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    const double half = kTurnedSize / 2.0;
    const std::vector<Turned> turned = MakeTurned();
    ClearScreen();
    for (auto _ : state)
    {
        for (const Turned& p : turned)
        {
            // Destination to source: the turn about the centre undone.
            const double c = std::cos(p.angle), n = std::sin(p.angle);
            const double ox = p.x + half, oy = p.y + half;
            pixman_f_transform f;
            f.m[0][0] = c;
            f.m[0][1] = -n;
            f.m[0][2] = half - c * ox + n * oy;
            f.m[1][0] = n;
            f.m[1][1] = c;
            f.m[1][2] = half - n * ox - c * oy;
            f.m[2][0] = 0;
            f.m[2][1] = 0;
            f.m[2][2] = 1;
            pixman_transform tr;
            pixman_transform_from_pixman_f_transform(&tr, &f);
            pixman_image_set_transform(src, &tr);
            // The turned square's bounding box, as ours draws it.
            const double r = half * (std::fabs(c) + std::fabs(n));
            const int x0 = int(std::floor(ox - r)), y0 = int(std::floor(oy - r));
            const int x1 = int(std::ceil(ox + r)), y1 = int(std::ceil(oy + r));
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, target.dest, x0, y0, 0, 0, x0,
                                     y0, x1 - x0, y1 - y0);
        }
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    state.SetItemsProcessed(state.iterations() * kTurnedCount);
}

// ---- registration and summary ---------------------------------------------

void Register()
{
    using benchmark::RegisterBenchmark;
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    const pixman_filter_t nearest = PIXMAN_FILTER_NEAREST, bilinear = PIXMAN_FILTER_BILINEAR;
    ms(RegisterBenchmark("a_sprites32/ours_argb_1A", OursSprites, 1000, 32, 0x8888, false));
    ms(RegisterBenchmark("a_sprites32/ours_rgb_3A", OursSprites, 1000, 32, 0x888, false));
    ms(RegisterBenchmark("a_sprites32/pixel_loop_argb_1A", OursSpritesPixelLoop, 1000, 32, 0x8888));
    ms(RegisterBenchmark("a_sprites32/pixel_loop_rgb_3A", OursSpritesPixelLoop, 1000, 32, 0x888));
    ms(RegisterBenchmark("a_sprites32/sdl2", SdlSprites, 1000, 32, SDL_PIXELFORMAT_ARGB8888));
    ms(RegisterBenchmark("a_sprites32/pixman_argb", PixmanSprites, 1000, 32, PIXMAN_a8r8g8b8,
                         nearest));
    ms(RegisterBenchmark("a_sprites32/pixman_rgb", PixmanSprites, 1000, 32, PIXMAN_x8r8g8b8,
                         nearest));
    ms(RegisterBenchmark("h_halos/ours_rgb_3A", OursHalos, false));
    ms(RegisterBenchmark("h_halos/ours_rgb_add", OursHalos, true));
    ms(RegisterBenchmark("i_clouds/ours_rgb_3A", OursClouds));
    ms(RegisterBenchmark("b_sprites8/ours_argb_1A", OursSprites, 10000, 8, 0x8888, false));
    ms(RegisterBenchmark("b_sprites8/ours_rgb_3A", OursSprites, 10000, 8, 0x888, false));
    ms(RegisterBenchmark("b_sprites8/pixel_loop_argb_1A", OursSpritesPixelLoop, 10000, 8, 0x8888));
    ms(RegisterBenchmark("b_sprites8/pixel_loop_rgb_3A", OursSpritesPixelLoop, 10000, 8, 0x888));
    ms(RegisterBenchmark("b_sprites8/sdl2", SdlSprites, 10000, 8, SDL_PIXELFORMAT_ARGB8888));
    ms(RegisterBenchmark("b_sprites8/pixman_argb", PixmanSprites, 10000, 8, PIXMAN_a8r8g8b8,
                         nearest));
    ms(RegisterBenchmark("b_sprites8/pixman_rgb", PixmanSprites, 10000, 8, PIXMAN_x8r8g8b8,
                         nearest));
    ms(RegisterBenchmark("c_fullscreen/ours_argb_10", OursFullScreen, 0x8888));
    ms(RegisterBenchmark("c_fullscreen/ours_rgb_30", OursFullScreen, 0x888));
    ms(RegisterBenchmark("c_fullscreen/sdl2", SdlFullScreen));
    ms(RegisterBenchmark("c_fullscreen/pixman_argb", PixmanFullScreen, PIXMAN_a8r8g8b8, false));
    ms(RegisterBenchmark("c_fullscreen/pixman_rgb", PixmanFullScreen, PIXMAN_x8r8g8b8, false));
    ms(RegisterBenchmark("c_fullscreen/pixman_argb_opaque_src", PixmanFullScreen, PIXMAN_a8r8g8b8,
                         true));
    ms(RegisterBenchmark("c_fullscreen/pixman_rgb_opaque_src", PixmanFullScreen, PIXMAN_x8r8g8b8,
                         true));
    ms(RegisterBenchmark("d_particles32/ours_psys", OursParticles));
    ms(RegisterBenchmark("d_particles32/sdl2_add", SdlAdditive, false));
    ms(RegisterBenchmark("d_particles32/sdl2_copyex_add", SdlAdditive, true));
    ms(RegisterBenchmark("e_turned64/ours_xrgb", OursTurned, 32));
    ms(RegisterBenchmark("e_turned64/sdl2_copyex_linear_xrgb", SdlTurned,
                         SDL_PIXELFORMAT_XRGB8888));
    ms(RegisterBenchmark("e_turned64/pixman_bilinear_xrgb", PixmanTurned, PIXMAN_x8r8g8b8));
    ms(RegisterBenchmark("e_turned64/ours_565", OursTurned, 16));
    ms(RegisterBenchmark("e_turned64/sdl2_copyex_linear_565", SdlTurned, SDL_PIXELFORMAT_RGB565));
    ms(RegisterBenchmark("e_turned64/pixman_bilinear_565", PixmanTurned, PIXMAN_r5g6b5));
    ms(RegisterBenchmark("f_sprites32_16bit/ours_565", OursSprites, 1000, 32, 0x565, false));
    ms(RegisterBenchmark("f_sprites32_16bit/sdl2_565", SdlSprites, 1000, 32,
                         SDL_PIXELFORMAT_RGB565));
    ms(RegisterBenchmark("f_sprites32_16bit/pixman_565", PixmanSprites, 1000, 32, PIXMAN_r5g6b5,
                         nearest));
    ms(RegisterBenchmark("f_sprites32_16bit/ours_555", OursSprites, 1000, 32, 0x555, false));
    ms(RegisterBenchmark("f_sprites32_16bit/sdl2_555", SdlSprites, 1000, 32,
                         SDL_PIXELFORMAT_RGB555));
    ms(RegisterBenchmark("f_sprites32_16bit/pixman_555", PixmanSprites, 1000, 32, PIXMAN_x1r5g5b5,
                         nearest));
    ms(RegisterBenchmark("g_sprites32_bilinear/ours_argb", OursSprites, 1000, 32, 0x8888, true));
    ms(RegisterBenchmark("g_sprites32_bilinear/sdl2_copyex_linear_argb", SdlCopyExSprites, 1000,
                         32));
    ms(RegisterBenchmark("g_sprites32_bilinear/pixman_argb", PixmanSprites, 1000, 32,
                         PIXMAN_a8r8g8b8, bilinear));
    ms(RegisterBenchmark("g_sprites32_bilinear/ours_rgb", OursSprites, 1000, 32, 0x888, true));
    ms(RegisterBenchmark("g_sprites32_bilinear/pixman_rgb", PixmanSprites, 1000, 32,
                         PIXMAN_x8r8g8b8, bilinear));
}

// Prints the usual table and keeps each run's time per frame for the summary.
class SummaryReporter : public xebench::FastestRunReporter
{
public:
    void PrintSummary() const
    {
        std::printf("\nPer frame (ms, fastest repetition) and how many times faster ours is:\n");
        for (const char* scene : {"a_sprites32", "b_sprites8", "c_fullscreen"})
        {
            std::string s(scene);
            const char* ours[] = {"/ours_argb_1A", "/ours_rgb_3A"};
            for (int k = 0; k < 2; ++k)
            {
                std::string name =
                    s + (s == "c_fullscreen" ? (k ? "/ours_rgb_30" : "/ours_argb_10") : ours[k]);
                auto own = mTimes.find(name);
                if (own == mTimes.end())
                    continue;
                std::printf("  %-26s %8.3f ms", name.c_str(), own->second);
                for (const char* other : {"/sdl2", k ? "/pixman_rgb" : "/pixman_argb",
                                          k ? "/pixman_rgb_opaque_src" : "/pixman_argb_opaque_src"})
                {
                    auto o = mTimes.find(s + other);
                    if (o != mTimes.end())
                        std::printf("   vs %s %8.3f ms: %5.2fx", other + 1, o->second,
                                    o->second / own->second);
                }
                std::printf("\n");
            }
        }
        auto own = mTimes.find("d_particles32/ours_psys");
        if (own != mTimes.end())
        {
            std::printf("  %-26s %8.3f ms", own->first.c_str(), own->second);
            for (const char* other : {"/sdl2_add", "/sdl2_copyex_add"})
            {
                auto o = mTimes.find(std::string("d_particles32") + other);
                if (o != mTimes.end())
                    std::printf("   vs %s %8.3f ms: %5.2fx", other + 1, o->second,
                                o->second / own->second);
            }
            std::printf("\n");
        }
        // Scenes e to g: each of our rows against the references of the
        // same scene drawing the same format (the name's last part).
        for (const auto& own : mTimes)
        {
            const std::string& name = own.first;
            const size_t slash = name.find('/');
            if (name[0] < 'e' || name.compare(slash + 1, 5, "ours_") != 0)
                continue;
            const std::string scene = name.substr(0, slash + 1);
            const std::string format = name.substr(name.rfind('_'));
            std::printf("  %-34s %8.3f ms", name.c_str(), own.second);
            for (const auto& other : mTimes)
            {
                const std::string& o = other.first;
                if (o.compare(0, scene.size(), scene) != 0 || o == name ||
                    o.compare(scene.size(), 5, "ours_") == 0 || o.size() < format.size() ||
                    o.compare(o.size() - format.size(), format.size(), format) != 0)
                    continue;
                std::printf("   vs %s %8.3f ms: %5.2fx", o.c_str() + scene.size(), other.second,
                            other.second / own.second);
            }
            std::printf("\n");
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
