// Blits of images whose premultiplied native form is their own 32-bit
// pixels (opaque, cleanly keyed and black-shadow images on a 32-bit screen
// of byte channels) against the same blits from a twin that has a separate
// premultiplied copy, as every image had before; and images whose forms were
// made ready ahead of their first draw against images whose draw makes them.

#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_surface_blit.h"
#include "graphics/xe_surface_blit_ops.h"

#include "../support/xe_surface_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

struct Format
{
    const char* mName;
    int mBits;
    uint32_t mRed, mGreen, mBlue;
    bool mShares; // the native form of premultiplied pixels is the pixels
};

const Format kFormats[] = {
    {"8888", 32, 0xFF0000, 0x00FF00, 0x0000FF, true},
    {"BGR8888", 32, 0x0000FF, 0x00FF00, 0xFF0000, false},
    {"565", 16, 0xF800, 0x07E0, 0x001F, false},
};

enum class Kind
{
    kOpaque,
    kKeyed,       // alpha 0 or 255, the clear pixels 0 all through
    kShadow,      // black at any alpha beside opaque colours
    kDirtyKeyed,  // clear pixels that keep a colour: not premultiplied
    kTranslucent, // coloured and translucent: not premultiplied
};

bool Premultiplied(Kind k)
{
    return k == Kind::kOpaque || k == Kind::kKeyed || k == Kind::kShadow;
}

// Runs of 1 to 6 pixels, so the run walks and the vector blocks both see
// every class next to every other.
std::vector<uint32_t> Pixels(int w, int h, Kind kind, std::mt19937& rng)
{
    std::vector<uint32_t> p;
    while (p.size() < size_t(w) * size_t(h))
    {
        const int len = 1 + int(rng() % 6);
        const int cls = int(rng() % 3); // clear, opaque, translucent
        for (int i = 0; i < len; ++i)
        {
            const uint32_t rgb = rng() & 0xFFFFFF;
            const uint32_t a = 1 + rng() % 254;
            uint32_t v = 0xFF000000u | rgb;
            switch (kind)
            {
            case Kind::kOpaque:
                break;
            case Kind::kKeyed:
                v = cls == 0 ? 0 : v;
                break;
            case Kind::kShadow:
                v = cls == 0 ? 0 : cls == 2 ? a << 24 : v;
                break;
            case Kind::kDirtyKeyed:
                v = cls == 0 ? rgb : v;
                break;
            case Kind::kTranslucent:
                v = cls == 0 ? 0 : cls == 2 ? (a << 24 | rgb) : v;
                break;
            }
            p.push_back(v);
        }
    }
    p.resize(size_t(w) * size_t(h));
    return p;
}

enum class Op
{
    kNormal,
    kMirror,
    kAdditive,
    kStretched
};

const char* OpName(Op op)
{
    switch (op)
    {
    case Op::kNormal:
        return "normal";
    case Op::kMirror:
        return "mirror";
    case Op::kAdditive:
        return "additive";
    case Op::kStretched:
        return "stretched";
    }
    return "?";
}

void Draw(const SurfaceTarget& t, MemoryImage& img, Op op, const Color& color, const Rect& src,
          int x, int y)
{
    switch (op)
    {
    case Op::kNormal:
        BlitNormal(t, img, x, y, src, color);
        break;
    case Op::kMirror:
        BlitMirrorNormal(t, img, x, y, src, color);
        break;
    case Op::kAdditive:
        BlitAdditive(t, img, x, y, src, color);
        break;
    case Op::kStretched:
        // One and a half times as large, cut by the clip on the right.
        BlitStretched(t, img, Rect(x, y, src.mWidth * 3 / 2, src.mHeight * 3 / 2), src,
                      Rect(0, 0, x + src.mWidth, t.mHeight), color, DRAWMODE_NORMAL, true);
        break;
    }
}

} // namespace

// Every format x source kind x colour x blit x source rectangle, with the
// widest vector kernels and the baseline ones: the surface ends up the same
// to the bit whether the native form is the image's own pixels or a copy.
// A shared form for pixels that are not premultiplied, or on a screen whose
// channels lie otherwise, shows here; so does a walk left without the runs it
// reads.
TEST(SurfaceBlitNative, OwnPixelsDrawAsASeparateCopyWould)
{
    const Kind kKinds[] = {Kind::kOpaque, Kind::kKeyed, Kind::kShadow, Kind::kDirtyKeyed,
                           Kind::kTranslucent};
    const Color kColors[] = {
        Color::White,
        Color(200, 200, 200, 255), // grey
        Color(255, 160, 80, 255),  // tint
        Color(255, 255, 255, 140), // a fade: grey form
        Color(180, 180, 40, 100),  // tint at alpha < 255
    };
    const Op kOps[] = {Op::kNormal, Op::kMirror, Op::kAdditive, Op::kStretched};
    // The whole image, and a part of it whose rows start and end inside.
    const Rect kSources[] = {Rect(0, 0, 32, 12), Rect(3, 1, 27, 10)};
    const int kW = 32, kH = 12, kSurfaceW = 60, kSurfaceH = 24;

    std::mt19937 rng(77);
    int cases = 0;
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const Format& f : kFormats)
            for (Kind kind : kKinds)
                for (const Color& color : kColors)
                    for (Op op : kOps)
                        for (const Rect& src : kSources)
                        {
                            NativeDisplay display;
                            display.SetPixelFormat(f.mBits, f.mRed, f.mGreen, f.mBlue);
                            xetest::SurfaceScreen ours(display, kSurfaceW, kSurfaceH);
                            xetest::SurfaceScreen copy(display, kSurfaceW, kSurfaceH);
                            for (int y = 0; y < kSurfaceH; ++y)
                                for (int x = 0; x < kSurfaceW; ++x)
                                {
                                    const uint32_t v = rng();
                                    ours.mSurface.Set(x, y, v);
                                    copy.mSurface.Set(x, y, v);
                                }
                            const std::vector<uint32_t> pixels = Pixels(kW, kH, kind, rng);
                            MemoryImage img;
                            img.SetBits(pixels.data(), kW, kH, true);
                            auto twin = xetest::CopiedNativeTwin(img, display);

                            Draw(ours.mSurface.mTarget, img, op, color, src, 5, 3);
                            Draw(copy.mSurface.mTarget, *twin, op, color, src, 5, 3);

                            const std::string label =
                                std::string(f.mName) + " kind " + std::to_string(int(kind)) +
                                " colour (" + std::to_string(color.mRed) + "," +
                                std::to_string(color.mGreen) + "," + std::to_string(color.mBlue) +
                                "," + std::to_string(color.mAlpha) + ") " + OpName(op) +
                                " source " + std::to_string(src.mX) + (baseline ? " baseline" : "");
                            ASSERT_NE(img.mNativeAlpha, nullptr) << label;
                            EXPECT_EQ(img.mNativeAlpha == img.mBits,
                                      f.mShares && Premultiplied(kind))
                                << label;
                            // Tinted onto 32 bits of this order every pixel is
                            // blended by itself: a frame that changes every
                            // frame (the tunnel's walls fading) builds no runs.
                            if (op == Op::kNormal && f.mShares && color != Color::White)
                            {
                                EXPECT_EQ(img.mRLAlpha, nullptr) << label;
                            }
                            int faults = 0;
                            for (int y = 0; y < kSurfaceH; ++y)
                                for (int x = 0; x < kSurfaceW; ++x)
                                    if (ours.mSurface.Get(x, y) != copy.mSurface.Get(x, y) &&
                                        ++faults <= 3)
                                        ADD_FAILURE()
                                            << label << " at " << x << "," << y << ": got 0x"
                                            << std::hex << ours.mSurface.Get(x, y) << " want 0x"
                                            << copy.mSurface.Get(x, y);
                            ++cases;
                        }
    }
    surface_blit::UseBaselineVectors(false);
    EXPECT_EQ(cases, 2 * 3 * 5 * 5 * 4 * 2);
}

// Forms made ready ahead of the first draw, for the host's display, draw to
// the bit what forms made by the draw itself do, in every format: a form
// built for another format than the one drawn to shows here.
TEST(SurfaceBlitNative, PreparedPicturesDrawAsUnpreparedOnes)
{
    const Kind kKinds[] = {Kind::kOpaque, Kind::kKeyed, Kind::kShadow, Kind::kDirtyKeyed,
                           Kind::kTranslucent};
    const Color kColors[] = {Color::White, Color(255, 160, 80, 255), Color(255, 255, 255, 140)};
    const Op kOps[] = {Op::kNormal, Op::kMirror, Op::kAdditive};
    const int kW = 32, kH = 12, kSurfaceW = 40, kSurfaceH = 16;
    const Rect src(0, 0, kW, kH);
    std::mt19937 rng(5);
    for (const Format& f : kFormats)
        for (Kind kind : kKinds)
            for (const Color& color : kColors)
                for (Op op : kOps)
                {
                    const std::string label = std::string(f.mName) + " kind " +
                                              std::to_string(int(kind)) + " " + OpName(op) +
                                              " alpha " + std::to_string(color.mAlpha);
                    NativeDisplay display;
                    display.SetPixelFormat(f.mBits, f.mRed, f.mGreen, f.mBlue);
                    DefaultImageRegistryHost host;
                    host.SetNativeDisplay(display);
                    const std::vector<uint32_t> pixels = Pixels(kW, kH, kind, rng);
                    MemoryImage prepared(&host);
                    MemoryImage plain(&host);
                    for (MemoryImage* img : {&prepared, &plain})
                        img->SetBits(pixels.data(), kW, kH, true);
                    prepared.PrepareForDrawing();
                    ASSERT_NE(prepared.mNativeAlpha, nullptr) << label;
                    EXPECT_EQ(prepared.mRLAlpha != nullptr, prepared.mHasAlpha) << label;
                    EXPECT_EQ(prepared.mKeySpans != nullptr,
                              prepared.mHasAlpha || prepared.mHasTrans)
                        << label;

                    xetest::SurfaceScreen ours(display, kSurfaceW, kSurfaceH);
                    xetest::SurfaceScreen theirs(display, kSurfaceW, kSurfaceH);
                    Draw(ours.mSurface.mTarget, prepared, op, color, src, 3, 2);
                    Draw(theirs.mSurface.mTarget, plain, op, color, src, 3, 2);
                    int faults = 0;
                    for (int y = 0; y < kSurfaceH; ++y)
                        for (int x = 0; x < kSurfaceW; ++x)
                            if (ours.mSurface.Get(x, y) != theirs.mSurface.Get(x, y) &&
                                ++faults <= 3)
                                ADD_FAILURE() << label << " at " << x << "," << y;
                }
}
