// The 3D device's cost over the renderer it draws with. One scene (500 alpha
// sprites, 600 glyphs of text, 40 translucent fills) is drawn through the
// display's 3D side; the vertex lists it sent are recorded, and the same
// lists, already in the renderer's form, go straight to SDL_RenderGeometryRaw
// on the same renderer and textures. Goal: ours within 1.2 x of the direct
// calls. The same scene drawn by the software path is printed beside (no
// goal: a machine without a graphics card draws in software).
//
//   bench_device3d [frames]      (SDL_VIDEODRIVER=offscreen runs it headless)

#include "graphics/xe_d3d_interface.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "platform/device3d.h"
#include "platform/sanitizer_excuses.h"
#include "platform/sdl/window_sdl.h"
#include "platform/window.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

using namespace FrameworkX;

namespace
{

// Screen size, used for the window, the display host, the SDL target and the bounds for scene
// placement.
constexpr int kW = 1024;
constexpr int kH = 768;

// Forwards to the real device and keeps what one frame sent.
class RecordingDevice : public platform::Device3D
{
public:
    // Takes ownership of the real device. Every call below is forwarded to it.
    explicit RecordingDevice(std::unique_ptr<platform::Device3D> real) : mReal(std::move(real)) {}

    // One recorded draw: the texture and blend current at the call, the primitive type, and a copy
    // of its vertices.
    struct Draw
    {
        platform::TextureId mTexture;
        platform::Blend3D mBlend;
        platform::Primitive3D mType;
        std::vector<platform::Vertex3D> mVertices;
    };
    // Format and size come from CreateTexture; pitch and a copy of the texels come from the latest
    // UpdateTexture.
    struct Texture
    {
        uint32_t mFormat;
        int mWidth, mHeight, mPitch;
        std::vector<uint8_t> mTexels;
    };
    // Only DrawPrimitive checks this flag. Textures are recorded whether it is set or not.
    bool mRecording = false;
    std::vector<Draw> mDraws;
    std::map<platform::TextureId, Texture> mTextures;

    const platform::Device3DCaps& Caps() const override { return mReal->Caps(); }
    const platform::AdapterIdentity& Identity() const override { return mReal->Identity(); }
    platform::HResult CreateTarget(int w, int h) override { return mReal->CreateTarget(w, h); }
    platform::HResult BeginScene() override { return mReal->BeginScene(); }
    void EndScene() override { mReal->EndScene(); }
    platform::HResult Clear(uint32_t argb) override { return mReal->Clear(argb); }
    platform::HResult CreateTexture(uint32_t format, int w, int h,
                                    platform::TextureId& out) override
    {
        const platform::HResult hr = mReal->CreateTexture(format, w, h, out);
        // The entry starts with pitch 0 and no texels. A texture that is never uploaded stays
        // empty and is skipped when the SDL copies are made.
        mTextures[out] = Texture{format, w, h, 0, {}};
        return hr;
    }
    platform::HResult UpdateTexture(platform::TextureId t, const void* texels, int pitch) override
    {
        // The copy is pitch × height bytes; for a pitch of 256 and a height of 64, that is 16384.
        // An id that CreateTexture never saw gets a zeroed entry here, so nothing is copied.
        Texture& k = mTextures[t];
        k.mPitch = pitch;
        k.mTexels.assign(static_cast<const uint8_t*>(texels),
                         static_cast<const uint8_t*>(texels) + size_t(pitch) * size_t(k.mHeight));
        return mReal->UpdateTexture(t, texels, pitch);
    }
    // The recorded copy is kept after destruction and is still turned into an SDL texture.
    void DestroyTexture(platform::TextureId t) override { mReal->DestroyTexture(t); }
    platform::HResult SetTexture(platform::TextureId t) override
    {
        // SetTexture and SetBlend remember the current state so that DrawPrimitive can stamp it on
        // each recorded draw.
        mTexture = t;
        return mReal->SetTexture(t);
    }
    void SetBlend(platform::Blend3D b) override
    {
        mBlend = b;
        mReal->SetBlend(b);
    }
    void SetLinearFilter(bool linear) override { mReal->SetLinearFilter(linear); }
    platform::HResult DrawPrimitive(platform::Primitive3D type, const platform::Vertex3D* v,
                                    int count) override
    {
        // Copies count vertices starting at v.
        if (mRecording)
            mDraws.push_back(Draw{mTexture, mBlend, type, {v, v + count}});
        return mReal->DrawPrimitive(type, v, count);
    }
    platform::HResult ReadTarget(platform::TargetPixels& out) override
    {
        return mReal->ReadTarget(out);
    }
    platform::HResult BeginPresent(const platform::SurfaceRect& r) override
    {
        return mReal->BeginPresent(r);
    }
    void EndPresent() override { mReal->EndPresent(); }

private:
    std::unique_ptr<platform::Device3D> mReal;
    // Texture id 0 stands for no texture. Such draws become untextured SDL geometry.
    platform::TextureId mTexture = 0;
    platform::Blend3D mBlend = platform::Blend3D::Alpha;
};

// Fills w × h pixels row by row from pixel(x, y), then makes an image registered with host.
std::unique_ptr<MemoryImage> MakeImage(DefaultImageRegistryHost& host, int w, int h,
                                       uint32_t (*pixel)(int, int))
{
    std::vector<uint32_t> bits(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y);
    auto image = std::make_unique<MemoryImage>(&host);
    image->SetBits(bits.data(), w, h, true);
    return image;
}

uint32_t SpritePixel(int x, int y)
{
    // A disc centred at 31.5 in a 64 × 64 image.
    const double dx = x - 31.5, dy = y - 31.5;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Opaque within radius 28, ramping to 0 by radius 32. At d = 30, alpha is 2 × 63 = 126.
    const int a = d > 32 ? 0 : d > 28 ? int((32 - d) * 63) : 255;
    // Red and green follow x × 4 and y × 4, which reach 252 at 63, with blue fixed at 0x80.
    return uint32_t(a) << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80;
}

// 16 x 4 glyph cells of 8 x 16, each a few strokes.
uint32_t GlyphPixel(int x, int y)
{
    // Cells are 8 × 16, so a 128 × 64 image has 16 columns and 4 rows. Each cell inks one column,
    // (cell % 5) + 1, and one row, (cell % 11) + 3. For cell 17 these are column 3 and row 9.
    const int cell = (y / 16) * 16 + x / 8;
    const bool ink = ((x % 8) == (cell % 5) + 1) || ((y % 16) == (cell % 11) + 3);
    return ink ? 0xFFFFFFFFu : 0u;
}

// Non-owning pointers. The images are owned by main's unique_ptrs.
struct Scene
{
    MemoryImage* mSprite;
    MemoryImage* mGlyphs;
};

// The scene through a drawing context: as the game draws.
void DrawScene(Graphics& g, const Scene& s)
{
    g.SetColor(Color::White);
    for (int i = 0; i < 500; ++i)
        g.DrawImage(s.mSprite, (i * 97) % (kW - 64), (i * 53) % (kH - 64));
    // 30 lines of 20 tinted glyphs give 600 draws.
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 230, 160));
    for (int line = 0; line < 30; ++line)
        for (int c = 0; c < 20; ++c)
        {
            const int cell = (line * 7 + c * 3) % 64;
            g.DrawImage(s.mGlyphs, 40 + c * 9, 20 + line * 24,
                        Rect((cell % 16) * 8, (cell / 16) * 16, 8, 16));
        }
    g.SetColorizeImages(false);
    // Forty 120 × 80 fills with alpha 96, also kept inside the screen. Colorize is turned off
    // first so the glyph tint does not carry over.
    for (int i = 0; i < 40; ++i)
    {
        // For i = 5, the colour is (200, 225, 90, 96).
        g.SetColor(Color(40 * (i % 6), 255 - 6 * i, 90, 96));
        g.FillRect((i * 131) % (kW - 120), (i * 71) % (kH - 80), 120, 80);
    }
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    // Converts a duration to fractional milliseconds.
    return std::chrono::duration<double, std::milli>(d).count();
}

// A minimal host: kW × kH, 32 bits, windowed, no page flip. Its setters do nothing.
struct DisplayHost2D : DisplayHost
{
    int GetDrawWidth() const override { return kW; }
    int GetDrawHeight() const override { return kH; }
    int GetFullScreenBits() const override { return 32; }
    int GetCursorAreaWidth() const override { return 96; }
    int GetCursorAreaHeight() const override { return 96; }
    bool IsFullScreenPageFlip() const override { return false; }
    bool IsSystemPopupShown() const override { return false; }
    void SetVSyncBroken() override {}
    void SetMouseMapGame(const TRect<int>&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    // Frame count from argv[1], clamped to at least 1, so a non-number becomes 1. The default is
    // 200.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::string error;
    auto window = platform::Window::Create("bench 3D", kW, kH, false, &error);
    if (!window)
    {
        std::fprintf(stderr, "bench_device3d: no window: %s\n", error.c_str());
        return 1;
    }

    // The 3D display's screen image, on a recording device.
    DisplayHost2D host;
    DDInterface display(&host);
    // This first Init runs before mIs3D is set, and its screen image serves the software timing.
    if (display.Init(window.get(), true) != DDInterface::RESULT_OK)
    {
        std::fprintf(stderr, "bench_device3d: %s\n", display.mErrorString.c_str());
        return 1;
    }
    // The display is set on the registry before the images are made with it.
    GetDefaultImageRegistryHost().SetNativeDisplay(display);
    DefaultImageRegistryHost& images = GetDefaultImageRegistryHost();
    auto sprite = MakeImage(images, 64, 64, SpritePixel);
    auto glyphs = MakeImage(images, 128, 64, GlyphPixel);
    const Scene scene{sprite.get(), glyphs.get()};

    // The software frame first, while the display is in 2D.
    double software = 0;
    {
        Graphics g(display.GetScreenImage());
        DrawScene(g, scene); // warm-up: native forms
        const auto t0 = Clock::now();
        // Each timed frame fills the background and then draws the scene. The total is divided by
        // frames.
        for (int f = 0; f < frames; ++f)
        {
            g.SetColor(Color(20, 30, 60));
            g.FillRect(0, 0, kW, kH);
            DrawScene(g, scene);
        }
        software = Ms(Clock::now() - t0) / frames;
    }

    std::unique_ptr<platform::Device3D> real;
    if (platform::Failed(platform::CreateDevice3D(window.get(), real)))
    {
        std::fprintf(stderr, "bench_device3d: no 3D device\n");
        return 1;
    }
    // The description is copied before the device is moved into the wrapper.
    const std::string renderer = real->Identity().mDescription;
    auto recordingOwned = std::make_unique<RecordingDevice>(std::move(real));
    // A raw pointer is kept because ownership passes to InitDevice. It stays valid while the
    // display holds the device.
    RecordingDevice* recording = recordingOwned.get();
    // Init runs again in 3D mode, then InitDevice installs the recording device.
    display.mIs3D = true;
    if (display.Init(window.get(), true) != DDInterface::RESULT_OK ||
        !display.mD3DInterface->InitDevice(std::move(recordingOwned), kW, kH, &host))
    {
        std::fprintf(stderr, "bench_device3d: 3D start failed: %s\n", gLastD3DError.c_str());
        return 1;
    }
    D3DInterface& d3d = *display.mD3DInterface;
    DDImage* screen = display.GetScreenImage();
    // Init made a device of its own first; the recording one replaced it, and
    // the screen must be the 3D target of the one in use.
    if (!screen->Is3DTarget())
    {
        std::fprintf(stderr, "bench_device3d: the screen is no 3D target\n");
        return 1;
    }
    // The window's renderer is the one the direct path draws with, alongside the 3D device.
    SDL_Renderer* sdl = window->Native()->mRenderer;

    auto ourFrame = [&]
    {
        Graphics g(screen);
        // The clear only happens when BeginScene succeeds. Drawing and EndScene run either way.
        if (d3d.BeginScene())
            d3d.mD3DDevice->Clear(0xFF141E3C);
        DrawScene(g, scene);
        d3d.EndScene();
    };
    // The first frame creates and uploads the textures, so the recorded frame holds only
    // steady-state draws. The texture copies are kept regardless.
    ourFrame(); // textures made and uploaded
    recording->mRecording = true;
    ourFrame();
    recording->mRecording = false;

    // The same lists in the renderer's form, with the same textures.
    struct Direct
    {
        SDL_Texture* mTexture;
        SDL_BlendMode mBlend;
        std::vector<SDL_Vertex> mVertices;
        std::vector<int> mIndices;
    };
    std::map<platform::TextureId, SDL_Texture*> textures;
    for (const auto& t : recording->mTextures)
    {
        // Each uploaded texture becomes a streaming ARGB8888 SDL texture with its recorded size
        // and pitch.
        if (t.second.mTexels.empty())
            continue;
        SDL_Texture* tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, t.second.mWidth,
                                             t.second.mHeight);
        SDL_UpdateTexture(tex, nullptr, t.second.mTexels.data(), t.second.mPitch);
        textures[t.first] = tex;
    }
    std::vector<Direct> direct;
    for (const auto& d : recording->mDraws)
    {
        Direct out;
        // Id 0, or an id with no texels, maps to a null texture. In the second case, operator[]
        // inserts the null.
        out.mTexture = d.mTexture ? textures[d.mTexture] : nullptr;
        // Only Additive maps to SDL_BLENDMODE_ADD. Every other blend becomes SDL_BLENDMODE_BLEND.
        out.mBlend = d.mBlend == platform::Blend3D::Additive ? SDL_BLENDMODE_ADD
                                                             : SDL_BLENDMODE_BLEND;
        // Positions shift by half a pixel. Diffuse is unpacked from ARGB; 0x60FF8000 gives r 255,
        // g 128, b 0, a 96.
        for (const auto& v : d.mVertices)
            out.mVertices.push_back(SDL_Vertex{
                {v.mX + 0.5f, v.mY + 0.5f},
                {Uint8(v.mDiffuse >> 16), Uint8(v.mDiffuse >> 8), Uint8(v.mDiffuse),
                 Uint8(v.mDiffuse >> 24)},
                {v.mU, v.mV}});
        // Turns the primitive type and vertex count into the triangle index list SDL needs.
        platform::TriangleIndices(d.mType, int(d.mVertices.size()), out.mIndices);
        direct.push_back(std::move(out));
    }
    // A screen-sized render target, so the direct frames draw offscreen just as ours draw into the
    // device's target.
    SDL_Texture* target =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
    auto directFrame = [&]
    {
        SDL_SetRenderTarget(sdl, target);
        SDL_SetRenderDrawColor(sdl, 20, 30, 60, 255);
        SDL_RenderClear(sdl);
        for (const Direct& d : direct)
        {
            // Textured draws take their blend on the texture; untextured draws take it on the
            // renderer.
            if (d.mTexture)
                SDL_SetTextureBlendMode(d.mTexture, d.mBlend);
            else
                SDL_SetRenderDrawBlendMode(sdl, d.mBlend);
            const SDL_Vertex* v = d.mVertices.data();
            // A stride of sizeof(SDL_Vertex) walks position, colour and UV out of the one
            // interleaved array.
            SDL_RenderGeometryRaw(sdl, d.mTexture, &v->position.x, sizeof(SDL_Vertex), &v->color,
                                  sizeof(SDL_Vertex), &v->tex_coord.x, sizeof(SDL_Vertex),
                                  int(d.mVertices.size()), d.mIndices.data(),
                                  int(d.mIndices.size()), sizeof(int));
        }
        SDL_SetRenderTarget(sdl, nullptr);
    };

    // Interleaved rounds, the best of each kept: the machine is shared.
    double ours = 1e9, theirs = 1e9;
    // Five rounds alternate the two paths. Each ends with a read-back inside its timing, so queued
    // work is finished before the clock stops.
    for (int round = 0; round < 5; ++round)
    {
        auto t0 = Clock::now();
        for (int f = 0; f < frames; ++f)
            ourFrame();
        platform::TargetPixels sync;
        d3d.mD3DDevice->ReadTarget(sync);
        ours = std::min(ours, Ms(Clock::now() - t0) / frames);
        t0 = Clock::now();
        for (int f = 0; f < frames; ++f)
            directFrame();
        SDL_SetRenderTarget(sdl, target);
        std::vector<uint32_t> pixels(size_t(kW) * kH);
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kW * 4);
        SDL_SetRenderTarget(sdl, nullptr);
        theirs = std::min(theirs, Ms(Clock::now() - t0) / frames);
    }
    // Vertices summed over all recorded draws of one frame.
    size_t vertices = 0;
    for (const Direct& d : direct)
        vertices += d.mVertices.size();
    std::printf("bench_device3d: renderer %s; %zu draws, %zu vertices a frame, %d frames\n",
                renderer.c_str(), direct.size(), vertices, frames);
    std::printf("  3D device                 %8.3f ms/frame\n", ours);
    std::printf("  SDL_RenderGeometryRaw     %8.3f ms/frame\n", theirs);
    // Values above 1 mean the 3D device is slower than the direct calls.
    std::printf("  ratio                     %8.3f (goal <= 1.2)\n", ours / theirs);
    std::printf("  software drawing          %8.3f ms/frame\n", software);
    // Only the SDL textures made here are destroyed. The display's own objects are left to their
    // destructors.
    for (auto& t : textures)
        SDL_DestroyTexture(t.second);
    SDL_DestroyTexture(target);
    return 0;
}
