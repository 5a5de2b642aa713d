#pragma once
// The 3D device: a render target the size of the draw buffer, textures in a
// few pixel formats, two blend states and pre-transformed coloured vertices,
// shaped after what a Direct3D 7 user of the 2D kind expects (scene begin
// and end, set texture, draw primitive, result codes).
//
// It draws on the window's own renderer, the one the display presents
// through (a window has one). Vertices come with Direct3D's pixel centres
// (integers); the device moves every vertex by half a pixel, once, because
// the renderer's centres lie at +0.5.
//
// Main thread only, like every other use of the renderer.

#include "platform/display.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

class Window;

// Texture formats, as bits of a mask.
constexpr uint32_t TEXTURE_A8R8G8B8 = 1;
constexpr uint32_t TEXTURE_A4R4G4B4 = 2;
constexpr uint32_t TEXTURE_R5G6B5 = 4;

// Bytes per texel of a format bit (0 for anything else).
int TextureBytesPerTexel(uint32_t format);

struct Device3DCaps
{
    // Largest texture; a renderer that names no limit gets ours
    // (kUnlimitedTextureSide). 0 = the device gives none.
    int mMaxTextureWidth = 0;
    int mMaxTextureHeight = 0;
    int mMinTextureWidth = 1;
    int mMinTextureHeight = 1;
    int mMaxTextureAspect = 0; // 0 = any
    uint32_t mTextureFormats = 0; // TEXTURE_ bits
};

// The texture side given where the renderer says "unlimited".
constexpr int kUnlimitedTextureSide = 16384;

// What identifies the adapter to the hardware 3D test.
struct AdapterIdentity
{
    // The renderer's name, and under OpenGL its vendor and renderer strings.
    std::string mDescription;
    std::string mDriver; // the renderer's name
    uint8_t mGuid[16] = {}; // a hash of the description
    // The renderer draws on the processor: SDL's software renderer, or a GL
    // driver that rasterises in software.
    bool mSoftware = false;
};

// One pre-transformed vertex: position with the pixel centres at integers,
// diffuse colour 0xAARRGGBB, texture coordinates.
struct Vertex3D
{
    float mX = 0;
    float mY = 0;
    uint32_t mDiffuse = 0;
    float mU = 0;
    float mV = 0;
};

enum class Primitive3D
{
    TriangleList,
    TriangleStrip,
    TriangleFan,
    LineStrip,
};

enum class Blend3D
{
    Alpha,    // source alpha, inverse source alpha
    Additive, // source alpha, one
};

using TextureId = uint32_t; // 0 = none

// Pixels read back from the render target.
struct TargetPixels
{
    int mWidth = 0;
    int mHeight = 0;
    int mBits = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    std::vector<uint32_t> mPixels; // one value per pixel, row after row
};

class Device3D
{
public:
    virtual ~Device3D() = default;

    virtual const Device3DCaps& Caps() const = 0;
    virtual const AdapterIdentity& Identity() const = 0;

    // The render target, replacing any earlier one.
    virtual HResult CreateTarget(int width, int height) = 0;
    // Selects the target for drawing; fails when it cannot be selected.
    virtual HResult BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual HResult Clear(uint32_t argb) = 0;

    // Textures are uploaded whole: width x height texels of the format's
    // size, rows pitch bytes apart.
    virtual HResult CreateTexture(uint32_t format, int width, int height, TextureId& out) = 0;
    virtual HResult UpdateTexture(TextureId texture, const void* texels, int pitch) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;

    // State for the following draws: the texture (0 = untextured), blend and
    // filtering (nearest or linear). Addressing is always clamped.
    virtual HResult SetTexture(TextureId texture) = 0;
    virtual void SetBlend(Blend3D blend) = 0;
    virtual void SetLinearFilter(bool linear) = 0;

    // Strips and fans become index lists; lines use the first vertex's colour.
    virtual HResult DrawPrimitive(Primitive3D type, const Vertex3D* vertices, int count) = 0;

    // The target's pixels (the scene need not be open).
    virtual HResult ReadTarget(TargetPixels& out) = 0;
    // Copies the target into the rectangle of the window; draws that follow
    // go over it on the window (the cursor), until EndPresent shows the frame.
    virtual HResult BeginPresent(const SurfaceRect& destination) = 0;
    virtual void EndPresent() = 0;
};

// The device on the window's renderer; DDERR_NODIRECTDRAWHW when the window
// has none.
HResult CreateDevice3D(Window* window, std::unique_ptr<Device3D>& out);

// Strips and fans as the index list of their triangles (lists are given
// back as they are: 0, 1, 2, ...).
void TriangleIndices(Primitive3D type, int count, std::vector<int>& out);

// Failure injection for tests, process-wide; each applies to the next
// matching call only.
namespace device3d_test
{
void FailNextTargetCreation(HResult hr = DDERR_OUTOFMEMORY);
void FailNextSceneBegin(HResult hr = DDERR_SURFACELOST);
void FailNextGeometry(HResult hr = DDERR_GENERIC);
// Taken by the next failure check of the kind (for devices other than the
// SDL one, such as test fakes): 0 when none is pending.
HResult TakeTargetFailure();
HResult TakeSceneFailure();
HResult TakeGeometryFailure();
// Lets the software renderer count as hardware for the 3D test, so 3D can
// be run on machines without a graphics card (tests, tools).
void AcceptSoftwareRenderer(bool accept);
bool SoftwareRendererAccepted();
void Reset();
} // namespace device3d_test

} // namespace platform
