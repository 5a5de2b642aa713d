#pragma once
// A screen for drawers that are tested or timed through Graphics: an image
// whose blits go straight into a display-format surface of its own by the
// software surface blitters, as the display's screen image sends them once
// it has locked its surface (normal and additive blits, mirrored, stretched,
// rotated, and sub-pixel blits as rotations by 0). Fills, lines and the 3D
// slots draw nothing. Header only, so that it adds no link dependency beyond
// the graphics library.
//
// A reference draw can swap each source for another image through
// mSourceFor, so the same calls draw from both: CopiedNativeTwin makes one
// whose premultiplied form is a copy of its own, built pixel by pixel the
// way every image's was before an image whose pixels already are that form
// went without one.

#include "../graphics/surface_fixture.h"

#include "graphics/xe_image.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_surface_blit.h"

#include <functional>
#include <memory>

namespace xetest
{

// A pixel premultiplied by alpha + 1 over 256 and packed in the display's
// channels, the alpha kept in the top byte.
inline uint32_t ReferenceNative(const FrameworkX::NativeDisplay& d, uint32_t argb)
{
    const uint32_t a = argb >> 24, h = a + 1;
    auto place = [](uint32_t value, int bits, int shift, uint32_t mask) -> uint32_t
    {
        if (bits <= 0)
            return 0;
        const int drop = 8 - bits;
        const uint32_t cut = drop >= 0 ? value >> drop : value << -drop;
        return (cut << shift) & mask;
    };
    return (a << 24) |
           place((((argb >> 16) & 0xFF) * h) >> 8, d.mRedBits, d.mRedShift, d.mRedMask) |
           place((((argb >> 8) & 0xFF) * h) >> 8, d.mGreenBits, d.mGreenShift, d.mGreenMask) |
           place(((argb & 0xFF) * h) >> 8, d.mBlueBits, d.mBlueShift, d.mBlueMask);
}

// The image's pixels and alpha flags (forced as they read now) in a new
// image whose native form for the display is a separate buffer made by
// ReferenceNative.
inline std::unique_ptr<FrameworkX::MemoryImage>
CopiedNativeTwin(FrameworkX::MemoryImage& image, const FrameworkX::NativeDisplay& display)
{
    auto twin = std::make_unique<FrameworkX::MemoryImage>(image.mApp);
    const uint32_t* bits = image.GetBits();
    twin->SetBits(bits, image.mWidth, image.mHeight, false);
    image.UpdateAlphaFlags();
    twin->ForceAlphaFlags(image.mHasTrans, image.mHasAlpha);
    const size_t n = size_t(image.mWidth) * size_t(image.mHeight);
    twin->mNativeAlpha = new uint32_t[n];
    for (size_t i = 0; i < n; ++i)
        twin->mNativeAlpha[i] = ReferenceNative(display, bits[i]);
    return twin;
}

class SurfaceScreen : public FrameworkX::Image
{
public:
    TestSurface mSurface;
    // Given each source before it is drawn; returns what to draw instead.
    std::function<FrameworkX::MemoryImage*(FrameworkX::MemoryImage*)> mSourceFor;
    // Pixels written straight into the surface, as the screen takes them;
    // off, their writer draws them as a picture instead.
    bool mTakesPixels = true;

    SurfaceScreen(const FrameworkX::NativeDisplay& format, int width, int height)
        : mSurface(format, width, height, 0, true)
    {
        mWidth = width;
        mHeight = height;
    }

    void Blit(FrameworkX::Image* image, int x, int y, const FrameworkX::Rect& src,
              const FrameworkX::Color& color, int mode) override
    {
        if (FrameworkX::MemoryImage* s = Source(image))
            mode == FrameworkX::DRAWMODE_ADDITIVE
                ? FrameworkX::BlitAdditive(mSurface.mTarget, *s, x, y, src, color)
                : FrameworkX::BlitNormal(mSurface.mTarget, *s, x, y, src, color);
    }
    void BlitMirror(FrameworkX::Image* image, int x, int y, const FrameworkX::Rect& src,
                    const FrameworkX::Color& color, int mode) override
    {
        if (FrameworkX::MemoryImage* s = Source(image))
            mode == FrameworkX::DRAWMODE_ADDITIVE
                ? FrameworkX::BlitMirrorAdditive(mSurface.mTarget, *s, x, y, src, color)
                : FrameworkX::BlitMirrorNormal(mSurface.mTarget, *s, x, y, src, color);
    }
    void BlitF(FrameworkX::Image* image, float x, float y, const FrameworkX::Rect& src,
               const FrameworkX::Rect& clip, const FrameworkX::Color& color, int mode) override
    {
        BlitRotated(image, x, y, src, clip, color, mode, 0.0, 0.0f, 0.0f);
    }
    void BlitRotated(FrameworkX::Image* image, float x, float y, const FrameworkX::Rect& src,
                     const FrameworkX::Rect& clip, const FrameworkX::Color& color, int mode,
                     double angle, float centerX, float centerY) override
    {
        if (FrameworkX::MemoryImage* s = Source(image))
            FrameworkX::BlitRotated(mSurface.mTarget, *s, x, y, src, clip, color, mode, angle,
                                    centerX, centerY);
    }
    void BlitStretched(FrameworkX::Image* image, const FrameworkX::Rect& dest,
                       const FrameworkX::Rect& src, const FrameworkX::Rect& clip,
                       const FrameworkX::Color& color, int mode, bool fastStretch) override
    {
        if (FrameworkX::MemoryImage* s = Source(image))
            FrameworkX::BlitStretched(mSurface.mTarget, *s, dest, src, clip, color, mode,
                                      fastStretch);
    }

    bool WriteOpaquePixels(const FrameworkX::Rect& rect, const PixelRowsFn& write) override
    {
        return mTakesPixels && FrameworkX::WritePixels32(mSurface.mTarget, rect, write);
    }

private:
    FrameworkX::MemoryImage* Source(FrameworkX::Image* image)
    {
        if (image)
            image->mDrawn = true;
        auto* memory = dynamic_cast<FrameworkX::MemoryImage*>(image);
        return memory && mSourceFor ? mSourceFor(memory) : memory;
    }
};

} // namespace xetest
