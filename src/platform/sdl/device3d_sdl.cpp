// The 3D device on the window's SDL renderer: the render target is a target
// texture, textures are streaming textures uploaded whole, primitives go to
// SDL_RenderGeometryRaw as index lists and lines to SDL_RenderDrawLinesF.
// Everything made here belongs to the renderer; a renderer that went with
// its window took its textures along, so they are not destroyed again.

#include "platform/device3d.h"
#include "platform/sdl/window_sdl.h"

#include <cstring>
#include <unordered_map>

namespace platform
{

namespace
{

// The vertex as SDL reads it, interleaved.
struct SdlVertex
{
    // SDL_RenderGeometryRaw reads x and y as two floats starting at mX, the colour at mColor, and
    // u and v starting at mU, with this struct's size as the stride, so the fields must keep this
    // order.
    float mX;
    float mY;
    SDL_Color mColor;
    float mU;
    float mV;
};

// Maps exactly one TEXTURE_ flag to its SDL format. Any other value, including several flags
// together, gives SDL_PIXELFORMAT_UNKNOWN, which CreateTexture turns into DDERR_INVALIDPARAMS.
Uint32 SdlTextureFormat(uint32_t format)
{
    switch (format)
    {
    case TEXTURE_A8R8G8B8:
        return SDL_PIXELFORMAT_ARGB8888;
    case TEXTURE_A4R4G4B4:
        return SDL_PIXELFORMAT_ARGB4444;
    case TEXTURE_R5G6B5:
        return SDL_PIXELFORMAT_RGB565;
    default:
        return SDL_PIXELFORMAT_UNKNOWN;
    }
}

// Splits a 0xAARRGGBB value by shifting and truncating to bytes: 0x80FF2010 gives r 0xFF, g 0x20,
// b 0x10 and a 0x80.
SDL_Color ToSdlColor(uint32_t argb)
{
    return SDL_Color{Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
}

// Two 64-bit FNV-1a hashes with different starts make the 16 bytes.
void HashGuid(const std::string& text, uint8_t (&guid)[16])
{
    // Each hash runs over the whole text from its own start, so the GUID depends only on the
    // description and is equal for renderers that describe themselves alike.
    uint64_t h[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    for (uint64_t& v : h)
        for (unsigned char c : text)
        {
            v ^= c;
            // Multiplying by the 64-bit FNV prime wraps modulo 2^64, as FNV-1a expects.
            v *= 0x100000001b3ull;
        }
    // Copies the two words as they lie in memory: h[0] into bytes 0–7 and h[1] into bytes 8–15.
    std::memcpy(guid, h, 16);
}

class SdlDevice3D : public Device3D
{
public:
    // Sharing the WindowNative lets Alive still inspect it after the window has dropped or remade
    // its renderer.
    explicit SdlDevice3D(std::shared_ptr<WindowNative> native, SDL_Renderer* renderer)
        : mNative(std::move(native)), mRenderer(renderer)
    {
        // The renderer stays while the device draws with it.
        ++mNative->mRendererUsers;
        // The struct is zeroed first, so if SDL_GetRendererInfo fails no formats are counted and
        // both size limits fall back to kUnlimitedTextureSide.
        SDL_RendererInfo info;
        std::memset(&info, 0, sizeof info);
        SDL_GetRendererInfo(renderer, &info);
        // SDL's 0 means no limit; a device of ours always has one.
        mCaps.mMaxTextureWidth =
            info.max_texture_width > 0 ? info.max_texture_width : kUnlimitedTextureSide;
        mCaps.mMaxTextureHeight =
            info.max_texture_height > 0 ? info.max_texture_height : kUnlimitedTextureSide;
        // SDL_RendererInfo holds at most 16 formats, so the count is capped at the array size.
        // Formats other than these three are ignored.
        for (Uint32 i = 0; i < info.num_texture_formats && i < 16; ++i)
            switch (info.texture_formats[i])
            {
            case SDL_PIXELFORMAT_ARGB8888:
                mCaps.mTextureFormats |= TEXTURE_A8R8G8B8;
                break;
            case SDL_PIXELFORMAT_ARGB4444:
                mCaps.mTextureFormats |= TEXTURE_A4R4G4B4;
                break;
            case SDL_PIXELFORMAT_RGB565:
                mCaps.mTextureFormats |= TEXTURE_R5G6B5;
                break;
            default:
                break;
            }
        const RendererIdentity id = DescribeRenderer(renderer);
        mIdentity.mDriver = id.mName;
        mIdentity.mDescription = id.mDescription;
        mIdentity.mSoftware = id.mOnProcessor;
        HashGuid(mIdentity.mDescription, mIdentity.mGuid);
    }

    // The user count always drops. Textures are destroyed only while the renderer is still the
    // window's, because a dropped renderer took them along.
    ~SdlDevice3D() override
    {
        --mNative->mRendererUsers;
        if (Alive())
        {
            // The target is deselected before it is freed, so the renderer is not left pointing at
            // a destroyed texture.
            if (SDL_GetRenderTarget(mRenderer) == mTarget)
                SDL_SetRenderTarget(mRenderer, nullptr);
            for (auto& t : mTextures)
                SDL_DestroyTexture(t.second);
            if (mTarget)
                SDL_DestroyTexture(mTarget);
        }
    }

    const Device3DCaps& Caps() const override { return mCaps; }
    const AdapterIdentity& Identity() const override { return mIdentity; }

    // Replaces any earlier target. The test hook is checked before anything else, so an injected
    // failure is returned even on a lost renderer.
    HResult CreateTarget(int width, int height) override
    {
        if (HResult f = device3d_test::TakeTargetFailure())
            return f;
        if (!Alive())
            return DDERR_SURFACELOST;
        if (width <= 0 || height <= 0)
            return DDERR_INVALIDPARAMS;
        if (mTarget)
        {
            if (SDL_GetRenderTarget(mRenderer) == mTarget)
                SDL_SetRenderTarget(mRenderer, nullptr);
            SDL_DestroyTexture(mTarget);
        }
        mTarget = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    width, height);
        // On failure mTarget stays null, so BeginScene, Clear, ReadTarget and BeginPresent report
        // DDERR_SURFACELOST until a target is made.
        if (!mTarget)
            return DDERR_OUTOFMEMORY;
        // The present copies the target as it is.
        SDL_SetTextureBlendMode(mTarget, SDL_BLENDMODE_NONE);
        mTargetWidth = width;
        mTargetHeight = height;
        return DD_OK;
    }

    // The target stays selected until EndScene or BeginPresent. A selection SDL refuses is
    // reported as a lost surface.
    HResult BeginScene() override
    {
        if (HResult f = device3d_test::TakeSceneFailure())
            return f;
        if (!Alive() || !mTarget)
            return DDERR_SURFACELOST;
        if (SDL_GetRenderTarget(mRenderer) != mTarget &&
            SDL_SetRenderTarget(mRenderer, mTarget) != 0)
            return DDERR_SURFACELOST;
        return DD_OK;
    }

    // Deselects only when this device's target is current.
    void EndScene() override
    {
        if (Alive() && SDL_GetRenderTarget(mRenderer) == mTarget)
            SDL_SetRenderTarget(mRenderer, nullptr);
    }

    // Works inside or outside a scene: OnTarget selects the target just for the clear and then
    // restores the previous one.
    HResult Clear(uint32_t argb) override
    {
        if (!Alive() || !mTarget)
            return DDERR_SURFACELOST;
        return OnTarget(
            [&]
            {
                const SDL_Color c = ToSdlColor(argb);
                SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
                return SDL_RenderClear(mRenderer) == 0 ? DD_OK : DDERR_GENERIC;
            });
    }

    // Ids come from ++mLastId, so the first id is 1 and 0 stays free to mean no texture. out is 0
    // whenever the call fails.
    HResult CreateTexture(uint32_t format, int width, int height, TextureId& out) override
    {
        out = 0;
        if (!Alive())
            return DDERR_SURFACELOST;
        const Uint32 f = SdlTextureFormat(format);
        if (f == SDL_PIXELFORMAT_UNKNOWN || width <= 0 || height <= 0)
            return DDERR_INVALIDPARAMS;
        SDL_Texture* t =
            SDL_CreateTexture(mRenderer, f, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!t)
            return DDERR_OUTOFMEMORY;
        out = ++mLastId;
        mTextures[out] = t;
        return DD_OK;
    }

    // A null rectangle updates the whole texture, so texels must hold every row, each pitch bytes
    // long, in the texture's format.
    HResult UpdateTexture(TextureId texture, const void* texels, int pitch) override
    {
        SDL_Texture* t = Find(texture);
        if (!t || !texels)
            return DDERR_INVALIDPARAMS;
        return SDL_UpdateTexture(t, nullptr, texels, pitch) == 0 ? DD_OK : DDERR_SURFACELOST;
    }

    // Unknown ids are ignored. The map entry is removed even when the renderer is gone, and a
    // selected texture is unselected so later draws go untextured.
    void DestroyTexture(TextureId texture) override
    {
        auto it = mTextures.find(texture);
        if (it == mTextures.end())
            return;
        if (Alive())
            SDL_DestroyTexture(it->second);
        mTextures.erase(it);
        if (mTexture == texture)
            mTexture = 0;
    }

    // 0 selects no texture. An unknown id fails and keeps the current selection.
    HResult SetTexture(TextureId texture) override
    {
        if (texture != 0 && !Find(texture))
            return DDERR_INVALIDPARAMS;
        mTexture = texture;
        return DD_OK;
    }

    void SetBlend(Blend3D blend) override { mBlend = blend; }
    void SetLinearFilter(bool linear) override { mLinear = linear; }

    HResult DrawPrimitive(Primitive3D type, const Vertex3D* vertices, int count) override
    {
        if (HResult f = device3d_test::TakeGeometryFailure())
            return f;
        if (!Alive())
            return DDERR_SURFACELOST;
        if (!vertices || count <= 0)
            return DDERR_INVALIDPARAMS;
        const SDL_BlendMode blend =
            mBlend == Blend3D::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        // A line strip ignores the texture and takes its colour from the first vertex only: count
        // points make count−1 segments, so 4 vertices draw 3 lines.
        if (type == Primitive3D::LineStrip)
        {
            mPoints.resize(size_t(count));
            // Lines get the same +0.5 on x and y as the triangle vertices below, so both kinds of
            // drawing land on the same pixels.
            for (int i = 0; i < count; ++i)
                mPoints[size_t(i)] = SDL_FPoint{vertices[i].mX + 0.5f, vertices[i].mY + 0.5f};
            const SDL_Color c = ToSdlColor(vertices[0].mDiffuse);
            SDL_SetRenderDrawBlendMode(mRenderer, blend);
            SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
            return SDL_RenderDrawLinesF(mRenderer, mPoints.data(), count) == 0 ? DD_OK
                                                                               : DDERR_GENERIC;
        }
        SDL_Texture* texture = nullptr;
        if (mTexture)
        {
            texture = Find(mTexture);
            // With a texture, blending follows the texture's own mode. Without one, the renderer's
            // draw blend mode set in the else branch applies.
            SDL_SetTextureBlendMode(texture, blend);
            const SDL_ScaleMode want = mLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
            SDL_ScaleMode now = SDL_ScaleModeNearest;
            // A failed query counts as a mismatch, so the mode is set anyway.
            if (SDL_GetTextureScaleMode(texture, &now) != 0 || now != want)
            {
                // The mode is the texture's, not the queued draw's: draws
                // already queued must be done before it changes.
                SDL_RenderFlush(mRenderer);
                SDL_SetTextureScaleMode(texture, want);
            }
        }
        else
            SDL_SetRenderDrawBlendMode(mRenderer, blend);
        mVertices.resize(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            const Vertex3D& v = vertices[i];
            mVertices[size_t(i)] =
                SdlVertex{v.mX + 0.5f, v.mY + 0.5f, ToSdlColor(v.mDiffuse), v.mU, v.mV};
        }
        const int* indices = nullptr;
        int indexCount = 0;
        // A triangle list whose count is a multiple of 3 is drawn straight from the vertices
        // without indices. Any other case, such as a 7-vertex list or another primitive type, goes
        // through TriangleIndices.
        if (type != Primitive3D::TriangleList || count % 3 != 0)
        {
            TriangleIndices(type, count, mIndices);
            indices = mIndices.data();
            indexCount = int(mIndices.size());
            // An empty index list draws nothing and still returns success.
            if (indexCount == 0)
                return DD_OK;
        }
        const SdlVertex* first = mVertices.data();
        const int stride = int(sizeof(SdlVertex));
        // Positions, colours and texture coordinates are read from the one interleaved array,
        // through pointers into its first element with the struct size as stride. The index size
        // is sizeof(int) only when indices are passed.
        const int result = SDL_RenderGeometryRaw(
            mRenderer, texture, &first->mX, stride, &first->mColor, stride, &first->mU, stride,
            count, indices, indexCount, indices ? int(sizeof(int)) : 0);
        return result == 0 ? DD_OK : DDERR_GENERIC;
    }

    HResult ReadTarget(TargetPixels& out) override
    {
        // out is reset first, so any failure hands back an empty frame with zero sizes.
        out = TargetPixels();
        if (!Alive() || !mTarget)
            return DDERR_SURFACELOST;
        return OnTarget(
            [&]
            {
                out.mWidth = mTargetWidth;
                out.mHeight = mTargetHeight;
                out.mBits = 32;
                // The masks describe the ARGB8888 pixels read below as 32-bit values: red in bits
                // 16–23, green in 8–15, blue in 0–7.
                out.mRedMask = 0xFF0000;
                out.mGreenMask = 0xFF00;
                out.mBlueMask = 0xFF;
                out.mPixels.resize(size_t(mTargetWidth) * size_t(mTargetHeight));
                return SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                            out.mPixels.data(), mTargetWidth * 4) == 0
                           ? DD_OK
                           : DDERR_GENERIC;
            });
    }

    // Switches from the scene's target to the window and clears it to black, so the bars outside
    // the destination are black. It then copies the target into destination, given in frame
    // coordinates. Nothing is shown until EndPresent.
    HResult BeginPresent(const SurfaceRect& destination) override
    {
        if (!Alive() || !mTarget)
            return DDERR_SURFACELOST;
        SDL_SetRenderTarget(mRenderer, nullptr);
        // The frame's coordinates, placed and scaled in the real window as
        // the display places its frame.
        ReadDrawableSize(*mNative);
        // ReadDrawableSize comes first so that AimRendererAtFrame places the frame in the window's
        // current real size.
        AimRendererAtFrame(*mNative);
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mRenderer);
        // A SurfaceRect holds edges while an SDL_Rect holds an origin and a size: {10,20,330,260}
        // becomes x 10, y 20, w 320, h 240.
        const SDL_Rect dst{destination.mLeft, destination.mTop,
                           destination.mRight - destination.mLeft,
                           destination.mBottom - destination.mTop};
        if (SDL_RenderCopy(mRenderer, mTarget, nullptr, &dst) != 0)
            return DDERR_SURFACELOST;
        return DD_OK;
    }

    void EndPresent() override
    {
        if (Alive())
            SDL_RenderPresent(mRenderer);
    }

private:
    // False when the device never had a renderer, or once the window has dropped or remade it so
    // that WindowNative's renderer no longer matches.
    bool Alive() const { return mNative && mNative->mRenderer == mRenderer && mRenderer; }

    SDL_Texture* Find(TextureId id) const
    {
        auto it = mTextures.find(id);
        return it == mTextures.end() ? nullptr : it->second;
    }

    // Runs fn with the target selected, then selects what was before.
    template <typename Fn> HResult OnTarget(Fn fn)
    {
        // If the target was already selected it stays selected after fn. Otherwise the earlier
        // target comes back, even when fn fails.
        SDL_Texture* before = SDL_GetRenderTarget(mRenderer);
        if (before != mTarget && SDL_SetRenderTarget(mRenderer, mTarget) != 0)
            return DDERR_SURFACELOST;
        const HResult hr = fn();
        if (before != mTarget)
            SDL_SetRenderTarget(mRenderer, before);
        return hr;
    }

    std::shared_ptr<WindowNative> mNative;
    SDL_Renderer* mRenderer;
    Device3DCaps mCaps;
    AdapterIdentity mIdentity;
    SDL_Texture* mTarget = nullptr;
    int mTargetWidth = 0;
    int mTargetHeight = 0;
    // Owns every texture made by CreateTexture, keyed by its id.
    std::unordered_map<TextureId, SDL_Texture*> mTextures;
    TextureId mLastId = 0;
    // The id chosen by SetTexture; 0 means untextured.
    TextureId mTexture = 0;
    Blend3D mBlend = Blend3D::Alpha;
    bool mLinear = false;
    // Scratch buffers that DrawPrimitive reuses, so repeated draws do not reallocate.
    std::vector<SdlVertex> mVertices;
    std::vector<int> mIndices;
    std::vector<SDL_FPoint> mPoints;
};

} // namespace

// Returns DDERR_NOHWND without a live SDL window, and DDERR_NODIRECTDRAWHW when WindowRenderer
// yields none. out stays empty on any failure.
HResult CreateDevice3D(Window* window, std::unique_ptr<Device3D>& out)
{
    out.reset();
    if (!window || !window->Native() || !window->Native()->mWindow)
        return DDERR_NOHWND;
    SDL_Renderer* renderer = WindowRenderer(*window->Native());
    if (!renderer)
        return DDERR_NODIRECTDRAWHW;
    // The device's renderer-user count makes the display's UseWindowSurface keep presenting
    // through this renderer instead of giving it up for the window surface.
    out.reset(new SdlDevice3D(window->Native(), renderer));
    return DD_OK;
}

} // namespace platform
