#include "graphics/swraster/xe_raster.h"
#include "graphics/swraster/xe_raster_pixel.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_surface_blit_ops.h"
#include "platform/display.h"
#include "platform/window.h"

#include "display_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

// A one-row image and the colour key its surface gets.
struct KeyCase
{
    const char* name;
    std::vector<uint32_t> pixels;
    uint32_t key;
};

// A display in the given format ("8888" or "565"), windowed and headless.
class SurfaceImages : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        setenv("XE_DISPLAY_FORMAT", Format(), 1);
        ASSERT_NO_FATAL_FAILURE(xetest::OpenTestDisplay("SurfaceImages", mHost, mWindow, mDisplay));
        // Native pixels of memory images are made in the display's format.
        GetDefaultImageRegistryHost().SetNativeDisplay(*mDisplay);
        InitTriangleFillTable();
    }
    void TearDown() override
    {
        mDisplay.reset();
        GetDefaultImageRegistryHost().SetNativeDisplay(NativeDisplay::Format8888());
        unsetenv("XE_DISPLAY_FORMAT");
    }

    virtual const char* Format() const { return GetParam(); }
    // 5-6-5 channel widths, in either channel order.
    bool Is565() const { return std::string(Format()) != "8888"; }
    // What an opaque 0xAARRGGBB pixel reads back as from a surface.
    uint32_t Quantised(uint32_t argb) const
    {
        return 0xFF000000u | (argb & (Is565() ? 0xF8FCF8u : 0xFFFFFFu));
    }

    std::unique_ptr<DDImage> Make(int w, int h, const std::vector<uint32_t>& px)
    {
        std::unique_ptr<DDImage> image(new DDImage(mDisplay.get()));
        image->SetBits(px.data(), w, h, true);
        return image;
    }

    // Raw surface pixels of an image, row by row.
    static std::vector<uint32_t> SurfacePixels(DDImage& image)
    {
        std::vector<uint32_t> out;
        platform::LockedSurface l;
        EXPECT_EQ(image.mSurface->Lock(l), platform::DD_OK);
        for (int y = 0; y < l.mHeight; ++y)
            for (int x = 0; x < l.mWidth; ++x)
            {
                const uint8_t* p = l.mPixels + size_t(y) * size_t(l.mPitch);
                uint32_t v = 0;
                std::memcpy(&v, p + size_t(x) * size_t(l.mBits / 8), size_t(l.mBits / 8));
                out.push_back(v);
            }
        image.mSurface->Unlock();
        return out;
    }

    // Builds the surface of each case's one-row image and checks its colour
    // key; `check` then looks at the key among the raw surface pixels.
    template <size_t N>
    void CheckColourKeys(const KeyCase (&cases)[N],
                         const std::function<void(const KeyCase&, uint32_t key,
                                                  const std::vector<uint32_t>& surface)>& check)
    {
        for (const KeyCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::unique_ptr<DDImage> image = Make(int(c.pixels.size()), 1, c.pixels);
            ASSERT_TRUE(image->BuildSurface());
            uint32_t key = 1;
            ASSERT_TRUE(image->mSurface->GetColorKey(key));
            EXPECT_EQ(key, c.key);
            check(c, key, SurfacePixels(*image));
        }
    }

    static std::vector<uint32_t> Bits(MemoryImage& image)
    {
        const uint32_t* bits = image.GetBits();
        EXPECT_NE(bits, nullptr);
        if (!bits)
            return {};
        return std::vector<uint32_t>(bits, bits + size_t(image.mWidth) * size_t(image.mHeight));
    }

    xetest::TestDisplayHost mHost{64, 48};
    std::unique_ptr<platform::Window> mWindow;
    std::unique_ptr<DDInterface> mDisplay;
};

class Surface565 : public SurfaceImages
{
    const char* Format() const override { return "565"; }
};

class Surface8888 : public SurfaceImages
{
    const char* Format() const override { return "8888"; }
};

// Notes the rectangles the line slot turns into fills.
class FillRecorder : public DDImage
{
public:
    using DDImage::DDImage;
    std::vector<Rect> mFills;
    void FillRect(const Rect& rect, const Color& color, int mode) override
    {
        mFills.push_back(rect);
        DDImage::FillRect(rect, color, mode);
    }
};

} // namespace

// The blue-first layout has no rasteriser routines of its own: matrix drawing
// then goes through memory.
INSTANTIATE_TEST_SUITE_P(Formats, SurfaceImages, ::testing::Values("8888", "565", "bgr565"));

// The layouts the rasteriser draws into.
class RasterSurfaces : public SurfaceImages
{
};
INSTANTIATE_TEST_SUITE_P(Formats, RasterSurfaces, ::testing::Values("8888", "565", "555"));

TEST_F(Surface565, ColourKeyIsZeroUnlessOpaqueBlackTakesIt)
{
    const KeyCase cases[] = {
        {"transparent black, no opaque black", {0x00000000, 0xFFFF0000, 0xFF00FF00}, 0},
        // Then the lowest free value of the highest block of 32 with a free
        // value: the top block is untouched here.
        {"opaque black takes 0", {0x00000000, 0xFF000000, 0xFFFF0000}, 0xFFE0},
        {"the top block partly used", {0x00000000, 0xFF000000, 0xFFF8FC00, 0xFFF8FC08}, 0xFFE2},
        {"the first transparent pixel's colour", {0xFF000000, 0x00FF0000, 0x000000FF}, 0xF800},
    };
    CheckColourKeys(cases,
                    [](const KeyCase& c, uint32_t key, const std::vector<uint32_t>& surface)
                    {
                        for (size_t i = 0; i < c.pixels.size(); ++i)
                        {
                            if (c.pixels[i] >> 24 == 0)
                                EXPECT_EQ(surface[i], key) << i;
                            else
                                EXPECT_NE(surface[i], key) << i;
                        }
                    });
}

TEST_F(Surface8888, ColourKeyIsTheLowestFreeValueWhenTheCandidateIsTaken)
{
    const KeyCase cases[] = {
        {"candidate free", {0xFF000000, 0x00123456, 0xFFFFFFFF}, 0x123456},
        {"candidate taken", {0x00000000, 0xFF000000, 0xFF000001, 0xFF000003, 0x00000004}, 2},
    };
    CheckColourKeys(cases,
                    [](const KeyCase& c, uint32_t key, const std::vector<uint32_t>& surface)
                    {
                        for (size_t i = 0; i < c.pixels.size(); ++i)
                            EXPECT_EQ(surface[i] & 0xFFFFFF,
                                      c.pixels[i] >> 24 == 0 ? key : c.pixels[i] & 0xFFFFFF);
                    });
}

TEST_F(Surface565, NoFreeKeyValueKeepsTheImageInMemory)
{
    // Every 16-bit value is used by an opaque pixel, and a transparent pixel
    // needs a key: no value is left for it.
    std::vector<uint32_t> px;
    for (uint32_t v = 0; v < 0x10000; ++v)
        px.push_back(0xFF000000u | ((v >> 11) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3));
    px.resize(256 * 257, 0xFF000000);
    px.back() = 0x00000000;
    std::unique_ptr<DDImage> image = Make(256, 257, px);
    EXPECT_FALSE(image->BuildSurface());
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(Bits(*image), px);

    // Drawing still works, in memory.
    image->FillRect(Rect(0, 0, 1, 1), Color(10, 20, 30), DRAWMODE_NORMAL);
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0xFF0A141Eu);
    EXPECT_EQ(image->GetBits()[px.size() - 1], 0u);

    // With one value set free, that value becomes the key.
    px[0x1234] = 0xFF000000;
    std::unique_ptr<DDImage> freed = Make(256, 257, px);
    ASSERT_TRUE(freed->BuildSurface());
    uint32_t key = 0;
    ASSERT_TRUE(freed->mSurface->GetColorKey(key));
    EXPECT_EQ(key, 0x1234u);
}

TEST_P(SurfaceImages, ReadBackLeavesTheLowBitsClear)
{
    std::unique_ptr<DDImage> image = Make(3, 1, {0xFFFFFFFF, 0xFF123456, 0xFF000000});
    ASSERT_TRUE(image->BuildSurface());
    image->DiscardMemoryCopies();
    const std::vector<uint32_t> expected =
        Is565() ? std::vector<uint32_t>{0xFFF8FCF8, 0xFF103450, 0xFF000000}
                : std::vector<uint32_t>{0xFFFFFFFF, 0xFF123456, 0xFF000000};
    EXPECT_EQ(Bits(*image), expected);
    EXPECT_EQ(image->mBits[3], MemoryImage::GUARD_WORD);
}

TEST_P(SurfaceImages, AllocateKeepsForcedAlphaFlags)
{
    DDImage image(mDisplay.get());
    image.ForceAlphaFlags(false, false);
    image.Allocate(8, 4);
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
    EXPECT_TRUE(image.BuildSurface());

    // Allocating again drops the old surface, not the flags.
    image.Allocate(4, 4);
    EXPECT_EQ(image.mSurface, nullptr);
    EXPECT_FALSE(image.mHasTrans);
    ASSERT_NE(image.GetSurface(), nullptr);
    EXPECT_EQ(image.mSurface->Width(), 4);
}

TEST_P(SurfaceImages, LocksNest)
{
    std::unique_ptr<DDImage> image = Make(2, 2, std::vector<uint32_t>(4, 0xFF808080));
    EXPECT_FALSE(image->UnlockSurface());
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    EXPECT_EQ(image->mLockCount, 2);
    EXPECT_EQ(image->mSurface->LockCount(), 1);
    EXPECT_NE(image->mLockedDesc.mPixels, nullptr);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_EQ(image->mSurface->LockCount(), 1);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_EQ(image->mLockCount, 0);
    EXPECT_EQ(image->mSurface->LockCount(), 0);
}

TEST_P(SurfaceImages, SoftwareDrawsLeaveTheSurfaceAsTheOnlyCopy)
{
    std::unique_ptr<DDImage> image = Make(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    ASSERT_NE(image->GetNativeAlpha(mDisplay.get()), nullptr);
    ASSERT_NE(image->GetNative16(mDisplay.get()), nullptr);
    ASSERT_NE(image->GetRLAlpha(), nullptr);
    image->FillRect(Rect(1, 1, 2, 2), Color::White, DRAWMODE_NORMAL);
    EXPECT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->mNativeAlpha, nullptr);
    EXPECT_EQ(image->mNative16, nullptr);
    EXPECT_EQ(image->mRLAlpha, nullptr);
    EXPECT_EQ(image->mRLAdditive, nullptr);

    // Read back on demand; dropping the surface keeps that copy.
    const uint32_t white = Is565() ? 0xFFF8FCF8 : 0xFFFEFEFE;
    EXPECT_EQ(image->GetBits()[5], white);
    image->DiscardMemoryCopies();
    image->DeleteDDSurface();
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[5], white);
    EXPECT_EQ(image->mBits[0], 0xFF000000u);

    // New pixels in the bits drop the surface without reading it back.
    image->GetSurface();
    image->mBits[0] = 0xFF0000FF;
    image->MarkBitsChanged();
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0xFF0000FFu);

    // A surface kept by DropBits holds the pixels alone.
    image->DropBits();
    EXPECT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->GetBits()[0], Quantised(0xFF0000FF));
}

TEST_P(SurfaceImages, StraightLinesBecomeFillsCountingBothEnds)
{
    FillRecorder image(mDisplay.get());
    image.ForceAlphaFlags(false, false);
    image.Allocate(10, 10);
    image.FillRect(Rect(0, 0, 10, 10), Color::Black, DRAWMODE_NORMAL);
    image.mFills.clear();

    image.DrawLine(7.6, 2.2, 2.9, 2.2, Color::White, DRAWMODE_NORMAL);
    image.DrawLine(1, 8, 1, 4, Color::White, DRAWMODE_NORMAL);
    image.DrawLine(5, 5, 5, 5, Color::White, DRAWMODE_NORMAL);
    image.DrawLine(0, 9, 3, 6, Color::White, DRAWMODE_NORMAL);
    ASSERT_EQ(image.mFills.size(), 3u);
    EXPECT_EQ(image.mFills[0], Rect(2, 2, 6, 1));
    EXPECT_EQ(image.mFills[1], Rect(1, 4, 1, 5));
    EXPECT_EQ(image.mFills[2], Rect(5, 5, 1, 1));

    // On 5-6-5 the fills keep full white; the slanted line rounds it down.
    ASSERT_NE(image.mSurface, nullptr);
    const std::vector<uint32_t> px = SurfacePixels(image);
    const uint32_t fillWhite = Is565() ? 0xFFFF : 0xFEFEFE;
    const uint32_t lineWhite = Is565() ? 0xF7DE : 0xFEFEFE;
    EXPECT_EQ(px[2 * 10 + 2], fillWhite);
    EXPECT_EQ(px[2 * 10 + 7], fillWhite);
    EXPECT_EQ(px[2 * 10 + 8], 0u);
    EXPECT_EQ(px[5 * 10 + 1], fillWhite);
    EXPECT_EQ(px[9 * 10 + 0], lineWhite);
    EXPECT_EQ(px[6 * 10 + 3], lineWhite);
}

TEST_P(SurfaceImages, DrawingMatchesAMemoryImageForOpaqueAndKeyedSprites)
{
    std::vector<uint32_t> opaque, keyed, background;
    for (int i = 0; i < 64; ++i)
    {
        opaque.push_back(0xFF000000u | uint32_t(i * 0x030507));
        keyed.push_back(i % 3 == 0 ? 0x00000000u : 0xFF000000u | uint32_t(0xF0 - i * 2) << 8);
    }
    for (int i = 0; i < 40 * 30; ++i)
        background.push_back(0xFF000000u | uint32_t(i * 0x010203 & 0xFFFFFF));
    std::unique_ptr<DDImage> opaqueDD = Make(8, 8, opaque), keyedDD = Make(8, 8, keyed);
    MemoryImage opaqueMem, keyedMem;
    opaqueMem.SetBits(opaque.data(), 8, 8, true);
    keyedMem.SetBits(keyed.data(), 8, 8, true);

    std::unique_ptr<DDImage> dd = Make(40, 30, background);
    dd->ForceAlphaFlags(false, false);
    MemoryImage mem;
    mem.SetBits(background.data(), 40, 30, true);
    mem.ForceAlphaFlags(false, false);

    auto draw = [](Image* target, Image* a, Image* b)
    {
        Graphics g(target);
        g.DrawImage(a, 3, 4);
        g.DrawImage(b, 20, 2);
        g.DrawImage(b, 14, 10, Rect(2, 1, 5, 6));
        g.SetClipRect(0, 0, 36, 27);
        g.DrawImage(a, 33, 24);
        g.DrawImage(b, -3, 22);
        g.DrawImageWithMatrix(b, Matrix3x3(), Rect(0, 0, 8, 8), 28, 8);
    };
    draw(dd.get(), opaqueDD.get(), keyedDD.get());
    draw(&mem, &opaqueMem, &keyedMem);
    // Compare what the surface holds (a draw through memory leaves it in the
    // bits until the surface is built again).
    ASSERT_NE(dd->GetSurface(), nullptr);
    dd->DiscardMemoryCopies();

    const std::vector<uint32_t> got = Bits(*dd), want = Bits(mem);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], Quantised(want[i])) << "pixel " << i % 40 << "," << i / 40;
}

TEST_P(SurfaceImages, SmoothLinesAreTheMemoryImagesLinesInTheSurface)
{
    // Each line on black, on a surface image and on a memory image; the
    // surface keeps fewer bits per channel and blends by its own rounding.
    struct Case
    {
        const char* name;
        double x1, y1, x2, y2;
        Color color;
    };
    const Case cases[] = {
        {"steep, from a fractional start", 3.3, 1.6, 9.8, 14.2, Color::White},
        {"shallow, leftwards", 22.7, 3.2, 1.1, 9.9, Color(255, 200, 40)},
        {"translucent", 2.5, 12.5, 20.5, 1.25, Color(60, 255, 160, 128)},
        // The walk skips the rows and columns outside the image.
        {"shallow, ends outside", -6.5, -3.75, 30.5, 18.25, Color::White},
        {"shallow leftwards, ends outside", 30.5, 2.5, -5.5, 13.5, Color::White},
        {"steep, ends outside", 5.5, -10.25, 12.75, 30.5, Color::White},
    };
    const int W = 24, H = 16;
    const int tolerance = Is565() ? 9 : 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DDImage> dd = Make(W, H, std::vector<uint32_t>(W * H, 0xFF000000));
        MemoryImage mem;
        const std::vector<uint32_t> black(W * H, 0xFF000000);
        mem.SetBits(black.data(), W, H, true);
        dd->DrawLineSmooth(c.x1, c.y1, c.x2, c.y2, c.color, DRAWMODE_NORMAL);
        mem.DrawLineSmooth(c.x1, c.y1, c.x2, c.y2, c.color, DRAWMODE_NORMAL);
        // Drawn in the surface, which now holds the only copy.
        ASSERT_NE(dd->mSurface, nullptr);
        EXPECT_EQ(dd->mBits, nullptr);

        const std::vector<uint32_t> got = Bits(*dd), want = Bits(mem);
        int lit = 0;
        for (size_t i = 0; i < got.size(); ++i)
        {
            lit += want[i] != 0xFF000000u;
            for (int shift : {0, 8, 16})
                ASSERT_NEAR(int(got[i] >> shift & 0xFF), int(Quantised(want[i]) >> shift & 0xFF),
                            tolerance)
                    << "pixel " << i % W << "," << i / W;
        }
        EXPECT_GT(lit, W / 2);
    }
}

TEST_P(SurfaceImages, AdditiveSmoothLinesAddTheirCoverage)
{
    const int W = 20, H = 12;
    const std::vector<uint32_t> black(W * H, 0xFF000000);
    const Color color(120, 90, 200);
    std::unique_ptr<DDImage> once = Make(W, H, black), twice = Make(W, H, black),
                             normal = Make(W, H, black);
    for (DDImage* image : {once.get(), twice.get(), twice.get()})
        image->DrawLineSmooth(1.5, 2.25, 18.5, 9.75, color, DRAWMODE_ADDITIVE);
    normal->DrawLineSmooth(1.5, 2.25, 18.5, 9.75, color, DRAWMODE_NORMAL);
    EXPECT_EQ(once->mBits, nullptr);

    // On black, adding the coverage is blending it in; a second line adds
    // as much again, up to the channel's top.
    const std::vector<uint32_t> a = Bits(*once), b = Bits(*twice), n = Bits(*normal);
    const uint32_t top = Quantised(0xFFFFFFFF);
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
        {
            const int one = int(a[i] >> shift & 0xFF);
            ASSERT_NEAR(one, int(n[i] >> shift & 0xFF), Is565() ? 8 : 2) << i;
            ASSERT_EQ(int(b[i] >> shift & 0xFF), std::min(2 * one, int(top >> shift & 0xFF))) << i;
        }

    // An image with transparency keeps the memory image's rule: only the
    // normal mode draws a smooth line.
    std::vector<uint32_t> keyed(black);
    keyed[0] = 0;
    std::unique_ptr<DDImage> sprite = Make(W, H, keyed);
    sprite->DrawLineSmooth(1.5, 2.25, 18.5, 9.75, color, DRAWMODE_ADDITIVE);
    EXPECT_EQ(sprite->mSurface, nullptr);
    EXPECT_EQ(Bits(*sprite), keyed);
}

TEST_P(SurfaceImages, CreateSurfaceWithKeyTakesTheCallersKey)
{
    const Color magenta(255, 0, 255);
    const uint32_t magentaKey = Is565() ? 0xF81F : 0xFF00FF;
    struct Case
    {
        const char* name;
        std::vector<uint32_t> pixels;
        bool built565, built8888;
    };
    const Case cases[] = {
        {"transparent pixels take the key",
         {0x00000000, 0xFFFF0000, 0x0000FF00, 0xFF00FF00},
         true,
         true},
        {"opaque magenta would vanish", {0x00000000, 0xFFFF00FF}, false, false},
        // Only five bits of red and blue are kept on 5-6-5.
        {"a near magenta packs to the key on 16 bits", {0x00000000, 0xFFFA00FA}, false, true},
        {"no transparency: the key stays unused", {0xFF123456, 0xFF000000}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DDImage> image = Make(int(c.pixels.size()), 1, c.pixels);
        // A searched key first: the caller's one replaces it.
        ASSERT_TRUE(image->BuildSurface());
        const bool built = image->CreateSurfaceWithKey(magenta);
        ASSERT_EQ(built, Is565() ? c.built565 : c.built8888);
        if (!built)
        {
            // Nothing lost: the pixels wait in memory for a later surface.
            EXPECT_EQ(image->mSurface, nullptr);
            EXPECT_EQ(Bits(*image), c.pixels);
            EXPECT_TRUE(image->BuildSurface());
            continue;
        }
        uint32_t key = 0;
        ASSERT_TRUE(image->mSurface->GetColorKey(key));
        EXPECT_EQ(key, magentaKey);
        const std::vector<uint32_t> surface = SurfacePixels(*image);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(surface[i] == magentaKey, c.pixels[i] >> 24 == 0) << i;

        // Keyed copies leave the target showing through the key.
        std::unique_ptr<DDImage> target =
            Make(int(c.pixels.size()), 1, std::vector<uint32_t>(c.pixels.size(), 0xFF808080));
        target->ForceAlphaFlags(false, false);
        Graphics(target.get()).DrawImage(image.get(), 0, 0);
        const std::vector<uint32_t> drawn = Bits(*target);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(drawn[i], Quantised(c.pixels[i] >> 24 ? c.pixels[i] : 0xFF808080)) << i;
    }

    // The screen keeps the surface it was given; and every surface here is
    // system memory.
    DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    const platform::SurfacePtr before = screen->mSurface;
    EXPECT_FALSE(screen->CreateSurfaceWithKey(magenta));
    EXPECT_FALSE(screen->SetVideoMemory(true));
    EXPECT_TRUE(screen->SetVideoMemory(false));
    EXPECT_EQ(screen->mSurface, before);
}

TEST_P(SurfaceImages, FastStretchOfASurfaceImageCopiesNearestPixels)
{
    const std::vector<uint32_t> px = {0xFF102030, 0x00000000, 0xFF405060, 0xFF708090,
                                      0xFFA0B0C0, 0xFFD0E0F0, 0x00000000, 0xFF0000FF};
    std::unique_ptr<DDImage> sprite = Make(4, 2, px);
    std::unique_ptr<DDImage> target = Make(10, 6, std::vector<uint32_t>(60, 0xFF808080));
    target->ForceAlphaFlags(false, false);
    Graphics g(target.get());
    g.SetFastStretch(true);
    g.DrawImageStretched(sprite.get(), Rect(1, 1, 8, 4), Rect(0, 0, 4, 2));
    EXPECT_NE(sprite->mSurface, nullptr);
    const std::vector<uint32_t> got = Bits(*target);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
        {
            uint32_t want = 0xFF808080;
            if (x >= 1 && x < 9 && y >= 1 && y < 5)
            {
                const uint32_t s = px[size_t((y - 1) / 2 * 4 + (x - 1) / 2)];
                if (s >> 24)
                    want = s;
            }
            EXPECT_EQ(got[size_t(y * 10 + x)], Quantised(want)) << x << "," << y;
        }
}

TEST_P(SurfaceImages, TheScreenImageDrawsIntoThePresentedFrame)
{
    DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->mExternalSurface);
    EXPECT_EQ(screen->mSurface, mDisplay->mDrawSurface);
    EXPECT_EQ(screen->GetWidth(), 64);
    EXPECT_EQ(mDisplay->mOldCursorAreaImage->GetWidth(), 8);

    Graphics g(screen);
    g.SetColor(Color(0, 0, 255));
    g.FillRect(0, 0, 64, 48);
    g.SetColor(Color::White);
    g.FillRect(10, 10, 4, 4);
    // A draw through the memory path lands in the surface as well.
    screen->ClearRect(Rect(0, 40, 2, 2));
    EXPECT_EQ(screen->mSurface, mDisplay->mDrawSurface);

    mDisplay->mDD->SetKeepPresentedFrame(true);
    ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
    platform::PresentedFrame frame;
    ASSERT_TRUE(mDisplay->mDD->ReadPresentedFrame(frame));
    auto at = [&](int x, int y)
    { return platform::PixelToArgb(frame.mPixels[size_t(y) * 64 + size_t(x)], frame.mFormat); };
    EXPECT_EQ(at(0, 0), Is565() ? 0xFF0000FFu : 0xFF0000FEu);
    // Opaque fills keep 5- and 6-bit channels full and pack 255 to 254 in
    // 8-bit ones.
    EXPECT_EQ(at(11, 12), Is565() ? 0xFFFFFFFFu : 0xFFFEFEFEu);
    EXPECT_EQ(at(1, 41), 0xFF000000u);
    EXPECT_EQ(at(2, 41), Is565() ? 0xFF0000FFu : 0xFF0000FEu);

    mDisplay->Cleanup();
    EXPECT_EQ(mDisplay->GetScreenImage(), nullptr);
}

TEST_P(SurfaceImages, AnUnreadableSourceDrawsNothing)
{
    // An adopted surface that no longer matches the image's size cannot be
    // read back: its readers get no pixels and draw nothing.
    platform::SurfaceDesc desc;
    desc.mWidth = 4;
    desc.mHeight = 4;
    platform::SurfacePtr surface;
    ASSERT_EQ(mDisplay->CreateSurface(desc, surface), platform::DD_OK);
    DDImage broken(mDisplay.get());
    broken.SetSurface(surface);
    broken.ForceAlphaFlags(false, false);
    broken.Allocate(6, 6);
    EXPECT_EQ(broken.GetBits(), nullptr);

    std::unique_ptr<DDImage> target = Make(8, 8, std::vector<uint32_t>(64, 0xFF102030));
    target->ForceAlphaFlags(false, false);
    const std::vector<uint32_t> before = Bits(*target);
    Graphics g(target.get());
    g.DrawImage(&broken, 0, 0);
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 0, 0, 128));
    g.DrawImage(&broken, 1, 1);
    g.DrawImageRotated(&broken, 1, 1, 0.5, 3, 3);
    g.DrawImageWithMatrix(&broken, Matrix3x3(), Rect(0, 0, 6, 6), 4, 4);
    EXPECT_EQ(Bits(*target), before);
}

TEST(SurfaceImagesWithoutDisplay, DrawsLandInMemory)
{
    DDImage image(nullptr);
    image.ForceAlphaFlags(false, false);
    const std::vector<uint32_t> px(16, 0xFF000000);
    image.SetBits(px.data(), 4, 4, true);
    EXPECT_FALSE(image.BuildSurface());
    image.FillRect(Rect(1, 1, 2, 1), Color(0, 255, 0), DRAWMODE_NORMAL);
    image.DrawLine(0, 3, 3, 0, Color(255, 0, 0), DRAWMODE_NORMAL);
    ASSERT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mBits[5], 0xFF00FF00u);
    EXPECT_EQ(image.mBits[12] & 0xFF00FFFFu, 0xFF000000u);
    EXPECT_GE(image.mBits[12] >> 16 & 0xFF, 0xFEu);
    EXPECT_EQ(image.mBits[0], 0xFF000000u);
}

TEST(SurfaceImagesWithoutDisplay, SharedEmptyImagesAreSurfaceImages)
{
    DefaultImageRegistryHost host;
    SharedImageHandle handle = host.AcquireSharedImage("!work", "", nullptr);
    ASSERT_NE(handle.GetDDImage(), nullptr);
    EXPECT_EQ(static_cast<MemoryImage*>(handle.GetDDImage()), handle.GetImage());
    SharedImageHandle none;
    EXPECT_EQ(none.GetDDImage(), nullptr);
}

// Pixels written straight into the screen are the pixels a blit of an
// opaque picture of them leaves there, on 32-bit byte channels; on other
// formats, or where the context tints or scales, nothing is written and the
// caller is told to draw the picture.
TEST_P(SurfaceImages, OpaquePixelsWrittenIntoTheScreenAreTheBlittedPicture)
{
    DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    std::vector<uint32_t> px(20 * 10);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(i * 0x9E3779B1u >> 8);
    std::unique_ptr<DDImage> picture = Make(20, 10, px);
    const bool takes = std::string(Format()) == "8888";
    const struct
    {
        float scale;
        Color colour;
        bool written;
    } kCases[] = {{1.0f, Color::White, takes},
                  {1.0f, Color(255, 255, 255, 128), false},
                  {2.0f, Color::White, false}};
    for (const auto& c : kCases)
    {
        std::vector<uint32_t> results[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            Graphics g(screen);
            g.SetColor(Color(0, 0, 255));
            g.FillRect(0, 0, 64, 48);
            g.Translate(50, -3); // cut at the right and the top
            g.SetColorizeImages(true);
            g.SetColor(c.colour);
            g.SetScale(c.scale, c.scale, 0.0f, 0.0f);
            if (pass == 0)
            {
                const bool done = g.WriteOpaquePixels(
                    0, 0, 20, 10,
                    [&](uint32_t* bits, ptrdiff_t pitch, const Rect& part)
                    {
                        for (int y = 0; y < part.mHeight; ++y)
                            for (int x = 0; x < part.mWidth; ++x)
                                bits[y * pitch + x] =
                                    px[size_t(part.mY + y) * 20 + size_t(part.mX + x)];
                    });
                EXPECT_EQ(done, c.written);
                if (!done)
                    break;
            }
            else
                g.DrawImage(picture.get(), 0, 0);
            results[pass] = SurfacePixels(*screen);
        }
        if (c.written)
            EXPECT_EQ(results[0], results[1]);
    }
}

// A picture drawn tinted at a fractional position over an opaque sky: the
// sky copied and the picture blended over it in one pass where the screen
// takes it, two draws elsewhere; the same pixels as the two draws, and as
// the general walk's, in every case, on both vector widths.
TEST_P(SurfaceImages, AnImageDrawnOntoASkyIsTheSkyThenTheImage)
{
    DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    std::vector<uint32_t> skyPx(64 * 48), cloudPx;
    for (size_t i = 0; i < skyPx.size(); ++i)
        skyPx[i] = 0xFF000000u | uint32_t(i * 0x9E3779B1u >> 8);
    MemoryImage sky;
    sky.SetBits(skyPx.data(), 64, 48, true);
    // Stretches clear, opaque, translucent and of one value, some rows a
    // copy of the one above: every branch of the blended rows.
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const int cw = 70, ch = 40;
    for (int y = 0; y < ch; ++y)
    {
        if (y > 0 && next() % 3 == 0)
        {
            cloudPx.insert(cloudPx.end(), cloudPx.end() - cw, cloudPx.end());
            continue;
        }
        for (int x = 0; x < cw;)
        {
            const int kind = int(next() >> 8) % 4;
            const uint32_t value = kind == 0   ? 0
                                   : kind == 1 ? 0xFF000000u | (next() >> 8)
                                               : (1 + (next() >> 8) % 254) << 24 | (next() >> 8);
            for (int n = 1 + int(next() >> 8) % 30; n > 0 && x < cw; --n, ++x)
                cloudPx.push_back(kind == 3 ? (1 + (next() >> 8) % 254) << 24 | (next() >> 8)
                                            : value);
        }
    }
    MemoryImage cloud;
    cloud.SetBits(cloudPx.data(), cw, ch, true);

    const Color kCloud(255, 255, 255, 180);
    const struct
    {
        const char* name;
        float x, y;
        Rect clip;
        Color colour;
        bool colourise = true;
        int tx = 0, ty = 0;
    } kCases[] = {
        {"over the whole sky", -3.25f, -2.5f, Rect(0, 0, 64, 48), kCloud},
        {"clipped above the ground", -1.75f, -6.125f, Rect(0, 0, 64, 30), kCloud},
        {"clip cut on every side", 1.5f, 2.25f, Rect(5, 4, 40, 30), kCloud},
        {"leaving rows and columns bare", 20.75f, 30.5f, Rect(0, 0, 64, 48), kCloud},
        {"whole-number place", 4.0f, 3.0f, Rect(0, 0, 64, 48), kCloud},
        {"fraction across only", -2.5f, 1.0f, Rect(0, 0, 64, 48), kCloud},
        {"all off the screen", 90.5f, 10.5f, Rect(0, 0, 64, 48), kCloud},
        {"clip past the screen", -3.25f, -2.5f, Rect(-10, -10, 100, 100), kCloud},
        {"tinted", -3.25f, -2.5f, Rect(0, 0, 64, 48), Color(200, 120, 60, 255)},
        {"faded to nothing", -3.25f, -2.5f, Rect(0, 0, 64, 48), Color(255, 255, 255, 0)},
        {"not colourised", -3.25f, -2.5f, Rect(0, 0, 64, 48), kCloud, false},
        {"sky moved off the clip", -3.25f, -2.5f, Rect(0, 0, 64, 48), kCloud, true, 3, 2},
        {"sky moved within the clip", -3.25f, -2.5f, Rect(3, 2, 50, 40), kCloud, true, 3, 2},
    };
    for (bool baseline : {false, true})
    {
        surface_blit::UseBaselineVectors(baseline);
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(std::string(c.name) + (baseline ? " baseline" : " widest"));
            // The one pass, the two draws, and the two draws by the
            // general rotated walk.
            std::vector<uint32_t> results[3];
            for (int pass = 0; pass < 3; ++pass)
            {
                surface_blit::UseGeneralRotateWalk(pass == 2);
                Graphics g(screen);
                g.SetColor(Color(0, 0, 255));
                g.FillRect(0, 0, 64, 48);
                g.Translate(float(c.tx), float(c.ty));
                g.SetClipRect(c.clip.mX, c.clip.mY, c.clip.mWidth, c.clip.mHeight);
                g.SetColorizeImages(c.colourise);
                g.SetColor(c.colour);
                if (pass == 0)
                {
                    g.DrawImageFOnto(&sky, &cloud, c.x, c.y);
                }
                else
                {
                    g.SetColorizeImages(false);
                    g.DrawImage(&sky, 0, 0);
                    g.SetColorizeImages(c.colourise);
                    g.DrawImageF(&cloud, c.x, c.y);
                }
                results[pass] = SurfacePixels(*screen);
            }
            surface_blit::UseGeneralRotateWalk(false);
            EXPECT_EQ(results[0], results[1]);
            EXPECT_EQ(results[0], results[2]);
        }
    }
    surface_blit::UseBaselineVectors(false);
}

// An additive matrix draw 1:1 into a surface adds what the surface's
// additive blit adds, with each vector width and with the pixel loop. The
// blit clears the alpha byte of the 32-bit pixels it adds to; the rasteriser
// keeps it, so only the colour is compared.
TEST_P(RasterSurfaces, AdditiveMatrixDrawAddsAsTheAdditiveBlit)
{
    const int sw = 29, sh = 7, dw = 48, dh = 20;
    std::mt19937 random(7);
    auto next = [&](uint32_t bound) { return uint32_t(random() % bound); };
    std::vector<uint32_t> sprite, background;
    for (int i = 0; i < sw * sh; ++i)
    {
        // Runs of clear, opaque and translucent texels, white and coloured.
        const uint32_t kind = (uint32_t(i) / 5) % 4;
        const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + next(254);
        sprite.push_back(alpha << 24 | (kind == 3 ? 0xFFFFFFu : next(0x1000000)));
    }
    for (int i = 0; i < dw * dh; ++i)
        background.push_back(0xFF000000u | next(0x1000000));
    MemoryImage texture;
    texture.SetBits(sprite.data(), sw, sh, true);
    const uint32_t colourMask = std::string(GetParam()) == "8888" ? 0xFFFFFFu : 0xFFFFu;
    for (int vectors = 0; vectors < 3; ++vectors)
    {
        Raster::UseBaselineRasterVectors(vectors == 1);
        Raster::UseNearestPixelLoop(vectors == 2);
        for (const Color& colour : {Color::White, Color(200, 100, 50), Color(255, 240, 200, 90)})
        {
            SCOPED_TRACE(testing::Message()
                         << "vectors " << vectors << " colour " << std::hex << colour.ToInt());
            std::unique_ptr<DDImage> blit = Make(dw, dh, background),
                                     matrix = Make(dw, dh, background),
                                     untouched = Make(dw, dh, background);
            for (DDImage* d : {blit.get(), matrix.get(), untouched.get()})
            {
                d->ForceAlphaFlags(false, false);
                ASSERT_NE(d->GetSurface(), nullptr);
            }
            blit->Blit(&texture, 6, 5, Rect(0, 0, sw, sh), colour, DRAWMODE_ADDITIVE);
            matrix->BlitMatrix(&texture, 6 + sw / 2.0f, 5 + sh / 2.0f, Matrix3x3(),
                               Rect(0, 0, dw, dh), colour, DRAWMODE_ADDITIVE, Rect(0, 0, sw, sh),
                               false);
            const std::vector<uint32_t> want = SurfacePixels(*blit), got = SurfacePixels(*matrix),
                                        before = SurfacePixels(*untouched);
            ASSERT_EQ(got.size(), want.size());
            int changed = 0;
            for (size_t i = 0; i < got.size(); ++i)
            {
                changed += (want[i] & colourMask) != (before[i] & colourMask);
                ASSERT_EQ(got[i] & colourMask, want[i] & colourMask)
                    << "pixel " << i % dw << "," << i / dw;
            }
            EXPECT_GT(changed, sw * sh / 3);
        }
    }
    Raster::UseBaselineRasterVectors(false);
    Raster::UseNearestPixelLoop(false);
}

// Scaled and turned (as a particle is), an additive matrix draw into a
// surface adds at each pixel it covers what the 1:1 blit adds for the
// texel the rasteriser picks there (found by drawing a texture of texel
// numbers the same way), onto a background of one colour whose green
// saturates. Sizes up to several times the texture's, each vector width
// and the pixel loop, colours and alphas from 0 to 255.
TEST_P(RasterSurfaces, TurnedAdditiveMatrixDrawAddsEachTexelAsTheBlit)
{
    const int sw = 29, sh = 7, dw = 112, dh = 104;
    const uint32_t ground = 0xFF30E010u;
    std::mt19937 random(11);
    std::vector<uint32_t> sprite, numbers;
    for (int i = 0; i < sw * sh; ++i)
    {
        const uint32_t kind = (uint32_t(i) / 4) % 4;
        const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + uint32_t(random() % 254);
        sprite.push_back(alpha << 24 | (kind == 3 ? 0xFFFFFFu : uint32_t(random() % 0x1000000)));
        numbers.push_back(0xFF000000u | uint32_t(i + 1));
    }
    MemoryImage texture, numbered;
    texture.SetBits(sprite.data(), sw, sh, true);
    numbered.SetBits(numbers.data(), sw, sh, true);
    const std::vector<uint32_t> background(size_t(dw) * dh, ground);
    const uint32_t colourMask = std::string(GetParam()) == "8888" ? 0xFFFFFFu : 0xFFFFu;
    struct Placing
    {
        float scale, angle;
    };
    const Placing placings[] = {{1.7f, 0.3f}, {2.6f, -0.9f}, {3.3f, 2.5f}, {2.5f, 0.0f}};
    const Color colours[] = {Color::White,
                             Color(200, 100, 50),
                             Color(255, 240, 200, 90),
                             Color(0, 1, 128, 255),
                             Color(255, 128, 1, 1),
                             Color(90, 200, 255, 0),
                             Color(255, 255, 255, 128)};
    for (int vectors = 0; vectors < 3; ++vectors)
    {
        Raster::UseBaselineRasterVectors(vectors == 1);
        Raster::UseNearestPixelLoop(vectors == 2);
        for (const Color& colour : colours)
        {
            std::unique_ptr<DDImage> blit = Make(dw, dh, background);
            blit->ForceAlphaFlags(false, false);
            ASSERT_NE(blit->GetSurface(), nullptr);
            blit->Blit(&texture, 6, 5, Rect(0, 0, sw, sh), colour, DRAWMODE_ADDITIVE);
            const std::vector<uint32_t> added = SurfacePixels(*blit);
            // The 1:1 blit leaves the last pixel as the background.
            const uint32_t groundPixel = added.back();
            for (const Placing& placing : placings)
            {
                SCOPED_TRACE(testing::Message() << "vectors " << vectors << " colour " << std::hex
                                                << colour.ToInt() << std::dec << " scale "
                                                << placing.scale << " angle " << placing.angle);
                Matrix3x3 turned;
                turned.Scale(placing.scale, placing.scale);
                turned.RotateRad(placing.angle);
                MemoryImage where;
                const std::vector<uint32_t> black(size_t(dw) * dh, 0xFF000000u);
                where.SetBits(black.data(), dw, dh, true);
                where.BlitMatrix(&numbered, dw / 2.0f, dh / 2.0f, turned, Rect(0, 0, dw, dh),
                                 Color::White, DRAWMODE_NORMAL, Rect(0, 0, sw, sh), false);
                std::unique_ptr<DDImage> drawn = Make(dw, dh, background);
                drawn->ForceAlphaFlags(false, false);
                ASSERT_NE(drawn->GetSurface(), nullptr);
                drawn->BlitMatrix(&texture, dw / 2.0f, dh / 2.0f, turned, Rect(0, 0, dw, dh),
                                  colour, DRAWMODE_ADDITIVE, Rect(0, 0, sw, sh), false);
                const std::vector<uint32_t> got = SurfacePixels(*drawn);
                const uint32_t* at = where.GetBits();
                int covered = 0;
                for (size_t i = 0; i < got.size(); ++i)
                {
                    const uint32_t n = at[i] & 0xFFFFFFu;
                    covered += n != 0;
                    const uint32_t want =
                        n == 0 ? groundPixel
                               : added[size_t(5 + (n - 1) / sw) * dw + 6 + (n - 1) % sw];
                    ASSERT_EQ(got[i] & colourMask, want & colourMask)
                        << "pixel " << i % dw << "," << i / dw;
                }
                EXPECT_GT(covered, sw * sh * 2);
            }
        }
    }
    Raster::UseBaselineRasterVectors(false);
    Raster::UseNearestPixelLoop(false);
}
