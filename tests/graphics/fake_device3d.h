/*
 * Records 3D calls instead of drawing them. CreateTexture registers a texture under a fresh id and
 * UpdateTexture stores its texels, while SetTexture, SetBlend and SetLinearFilter set a current
 * state that DrawPrimitive copies into each recorded Draw. With mSimulate set, CreateTarget sizes
 * a pixel buffer, Clear fills it, and four-vertex strips are composited into it for ReadTarget to
 * copy out. Each injected failure is returned before the call records anything.
 */
#pragma once
// A 3D device that draws nothing and records what it is asked: the caps it
// reports are set by the test, every texture keeps its last upload, and
// every primitive is kept with the state it was drawn with (positions as the
// graphics side sends them, before the device's half-pixel shift).

#include "platform/device3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace xetest
{

class FakeDevice3D : public platform::Device3D
{
public:
    // One created texture: the format and size come from CreateTexture, and the texels from the
    // latest UpdateTexture.
    struct Texture
    {
        uint32_t mFormat = 0;
        int mWidth = 0;
        int mHeight = 0;
        std::vector<uint8_t> mTexels;
        int mUploads = 0;
    };
    // One DrawPrimitive call, with the texture, blend and filter that were current when it was
    // made.
    struct Draw
    {
        platform::Primitive3D mType;
        std::vector<platform::Vertex3D> mVertices;
        platform::TextureId mTexture;
        platform::Blend3D mBlend;
        bool mLinear;
    };

    platform::Device3DCaps mCaps;
    platform::AdapterIdentity mIdentity;
    std::map<platform::TextureId, Texture> mTextures;
    std::vector<Draw> mDraws;
    // Also the source of ids: the n-th successful create gets id n, so id 0 never names a texture.
    int mTexturesCreated = 0;
    int mScenes = 0;
    // Failures of the next calls of a kind; 0 = none.
    platform::HResult mFailCreateTexture = 0;
    platform::HResult mFailSetTexture = 0;
    // What ReadTarget gives. With mSimulate, the target is drawn into:
    // axis-aligned textured quads (strips of four) of 32-bit textures, sampled
    // nearest, modulated by the first vertex's colour and blended as a
    // renderer would; enough for the hardware test's scenes.
    platform::TargetPixels mTarget;
    // Must be set before CreateTarget, since only then is the pixel buffer sized; SimulateQuad
    // writes into that buffer using the target's width and height.
    bool mSimulate = false;

    FakeDevice3D()
    {
        mCaps.mMaxTextureWidth = 1024;
        mCaps.mMaxTextureHeight = 1024;
        mCaps.mTextureFormats = platform::TEXTURE_A8R8G8B8 | platform::TEXTURE_A4R4G4B4;
        mIdentity.mDescription = "fake renderer";
        mIdentity.mDriver = "fake";
    }

    const platform::Device3DCaps& Caps() const override { return mCaps; }
    const platform::AdapterIdentity& Identity() const override { return mIdentity; }
    platform::HResult CreateTarget(int width, int height) override
    {
        // A non-zero failure from the test hook is returned, and the target keeps its previous
        // size and pixels.
        if (platform::HResult f = platform::device3d_test::TakeTargetFailure())
            return f;
        mTarget.mWidth = width;
        mTarget.mHeight = height;
        mTarget.mBits = 32;
        mTarget.mRedMask = 0xFF0000;
        mTarget.mGreenMask = 0xFF00;
        mTarget.mBlueMask = 0xFF;
        if (mSimulate)
            mTarget.mPixels.assign(size_t(width) * size_t(height), 0);
        return platform::DD_OK;
    }
    platform::HResult BeginScene() override
    {
        if (platform::HResult f = platform::device3d_test::TakeSceneFailure())
            return f;
        ++mScenes;
        return platform::DD_OK;
    }
    void EndScene() override {}
    platform::HResult Clear(uint32_t argb) override
    {
        if (mSimulate)
            std::fill(mTarget.mPixels.begin(), mTarget.mPixels.end(), argb);
        return platform::DD_OK;
    }
    platform::HResult CreateTexture(uint32_t format, int width, int height,
                                    platform::TextureId& out) override
    {
        // Cleared first so that a failed create hands back no stale id; a failure does not advance
        // the id counter.
        out = 0;
        if (platform::HResult f = mFailCreateTexture)
        {
            mFailCreateTexture = 0;
            return f;
        }
        out = platform::TextureId(++mTexturesCreated);
        Texture& t = mTextures[out];
        t.mFormat = format;
        t.mWidth = width;
        t.mHeight = height;
        return platform::DD_OK;
    }
    platform::HResult UpdateTexture(platform::TextureId texture, const void* texels,
                                    int pitch) override
    {
        auto it = mTextures.find(texture);
        if (it == mTextures.end())
            return platform::DDERR_INVALIDPARAMS;
        Texture& t = it->second;
        // Stores pitch * height bytes as given, padding included, using the height fixed at
        // creation.
        t.mTexels.resize(size_t(pitch) * size_t(t.mHeight));
        std::memcpy(t.mTexels.data(), texels, t.mTexels.size());
        ++t.mUploads;
        return platform::DD_OK;
    }
    void DestroyTexture(platform::TextureId texture) override { mTextures.erase(texture); }
    platform::HResult SetTexture(platform::TextureId texture) override
    {
        if (platform::HResult f = mFailSetTexture)
        {
            mFailSetTexture = 0;
            return f;
        }
        mTexture = texture;
        return platform::DD_OK;
    }
    void SetBlend(platform::Blend3D blend) override { mBlend = blend; }
    void SetLinearFilter(bool linear) override { mLinear = linear; }
    platform::HResult DrawPrimitive(platform::Primitive3D type, const platform::Vertex3D* v,
                                    int count) override
    {
        if (platform::HResult f = platform::device3d_test::TakeGeometryFailure())
            return f;
        mDraws.push_back(Draw{type, std::vector<platform::Vertex3D>(v, v + count), mTexture,
                              mBlend, mLinear});
        // Only four-vertex strips are simulated; other primitives are recorded but leave the
        // target untouched.
        if (mSimulate && type == platform::Primitive3D::TriangleStrip && count == 4)
            SimulateQuad(v);
        return platform::DD_OK;
    }
    platform::HResult ReadTarget(platform::TargetPixels& out) override
    {
        out = mTarget;
        return platform::DD_OK;
    }
    platform::HResult BeginPresent(const platform::SurfaceRect&) override
    {
        ++mPresents;
        return platform::DD_OK;
    }
    void EndPresent() override {}
    int mPresents = 0;

    // A texel of a 32-bit texture.
    uint32_t Texel32(platform::TextureId id, int x, int y) const
    {
        const Texture& t = mTextures.at(id);
        uint32_t v;
        // Rows are taken as mWidth * 4 bytes apart, so the texture needs an upload that covers
        // that much.
        std::memcpy(&v, t.mTexels.data() + (size_t(y) * size_t(t.mWidth) + size_t(x)) * 4, 4);
        return v;
    }

private:
    void SimulateQuad(const platform::Vertex3D* v)
    {
        auto it = mTextures.find(mTexture);
        // Vertices 0 and 3 of the strip are taken as opposite corners, with 0 at the top left; an
        // axis-aligned quad needs no more.
        const float x0 = v[0].mX, y0 = v[0].mY, x1 = v[3].mX, y1 = v[3].mY;
        // Covers the pixels whose integer position p has x0 <= p < x1, clamped to the target: x0 =
        // 10.5 and x1 = 20.5 give columns 11 to 20.
        for (int py = std::max(0, int(std::ceil(y0))); py < std::min(mTarget.mHeight, int(std::ceil(y1))); ++py)
            for (int px = std::max(0, int(std::ceil(x0))); px < std::min(mTarget.mWidth, int(std::ceil(x1))); ++px)
            {
                // Without a known 32-bit texture the source is opaque white, so the quad shows the
                // vertex colour alone.
                uint32_t src = 0xFFFFFFFF;
                if (it != mTextures.end() && it->second.mFormat == platform::TEXTURE_A8R8G8B8)
                {
                    const Texture& t = it->second;
                    // Nearest sampling by the pixel's share of the quad: x0 = 10, x1 = 20, width 4
                    // and px = 15 give texel 2; the min keeps the far edge inside.
                    const int tx = std::min(t.mWidth - 1, int((px - x0) / (x1 - x0) * t.mWidth));
                    const int ty = std::min(t.mHeight - 1, int((py - y0) / (y1 - y0) * t.mHeight));
                    src = Texel32(it->first, tx, ty);
                }
                uint32_t& dst = mTarget.mPixels[size_t(py) * size_t(mTarget.mWidth) + size_t(px)];
                // The target's own alpha byte is kept; only the three colour bytes are blended.
                uint32_t out = dst & 0xFF000000u;
                const uint32_t a = ((src >> 24) * (v[0].mDiffuse >> 24)) / 255;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    const uint32_t s = (((src >> shift) & 0xFF) * ((v[0].mDiffuse >> shift) & 0xFF)) / 255;
                    const uint32_t d = (dst >> shift) & 0xFF;
                    // With a = 128, s = 200 and d = 0, alpha blending gives 25600 / 255 = 100;
                    // additive blending turns d = 200, s = 100, a = 255 into 255.
                    const uint32_t c = mBlend == platform::Blend3D::Additive
                                           ? std::min<uint32_t>(255, d + s * a / 255)
                                           : (s * a + d * (255 - a)) / 255;
                    out |= c << shift;
                }
                dst = out;
            }
    }

    platform::TextureId mTexture = 0;
    platform::Blend3D mBlend = platform::Blend3D::Alpha;
    bool mLinear = false;
};

} // namespace xetest
