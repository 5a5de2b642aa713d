/*
 * Tests SysFont, the wrapper over a platform system font: its point-to-pixel rounding through
 * MulDiv, its metrics and string widths against a platform font made directly, and its drawing
 * through Graphics. The drawing tests render onto a CapturingImage, which records each image
 * blitted to it, and compare the captured pixels with the platform's own coverage of the same
 * text. CountingHost and HostScope count the temporary images a draw registers. The last test
 * draws on a display surface and on a memory image and compares the two paths.
 */
#include "graphics/xe_sys_font.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/window.h"

#include "display_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

// Keeps a copy of every image blitted onto it, with where it went.
class CapturingImage : public Image
{
public:
    // One recorded blit: destination position, size and a copy of the source pixels, row-major
    // with stride w.
    struct Capture
    {
        int x, y;
        int w, h;
        std::vector<uint32_t> pixels;
        uint32_t At(int px, int py) const { return pixels[size_t(py) * size_t(w) + size_t(px)]; }
    };
    std::vector<Capture> mBlits;

    CapturingImage()
    {
        mWidth = 400;
        mHeight = 200;
    }
    void Blit(Image* image, int x, int y, const Rect& src, const Color&, int) override
    {
        // ASSERT macros here return from Blit only, so a non-memory source or a partial source
        // rectangle records a failure and no capture. Otherwise the whole source image's pixels
        // are copied at the time of the blit.
        auto* memory = dynamic_cast<MemoryImage*>(image);
        ASSERT_NE(memory, nullptr);
        ASSERT_EQ(src, Rect(0, 0, image->GetWidth(), image->GetHeight()));
        const uint32_t* bits = memory->GetBits();
        mBlits.push_back({x, y, src.mWidth, src.mHeight,
                          std::vector<uint32_t>(bits, bits + size_t(src.mWidth) * src.mHeight)});
    }
};

// Counts images made, to see whether a draw made its temporary image.
class CountingHost : public DefaultImageRegistryHost
{
public:
    int mRegistered = 0;
    void RegisterImage(MemoryImage* image) override
    {
        ++mRegistered;
        // Counts, then forwards, so registration still works as it does with the default host.
        DefaultImageRegistryHost::RegisterImage(image);
    }
};

// The platform's coverage of a text with its cell's top-left at (dx, dy) of
// a w x h area.
std::vector<uint8_t> Coverage(const platform::SystemFont& font, const std::string& text, int w,
                              int h, int dx, int dy)
{
    // Zero-filled, so pixels the text misses read 0; the buffer is passed with width w, height h
    // and a row length of w, one byte per pixel.
    std::vector<uint8_t> out(size_t(w) * size_t(h), 0);
    font.RenderText(text, {out.data(), w, h, w}, dx, dy);
    return out;
}

TEST(SysFont, PointSizeToPixels)
{
    struct Case
    {
        int a, b, c, result;
    };
    // Rounded to nearest with halves away from zero: 10*96/72 = 13.33 gives 13, 8*96/72 = 10.67
    // gives 11, 3*1/2 = 1.5 gives 2 and -1.5 gives -2. A zero divisor and a result too large for
    // int (0x7FFFFFFF*2) both give -1.
    const Case cases[] = {
        {10, 96, 72, 13},   {8, 96, 72, 11},        {12, 96, 72, 16}, {9, 96, 72, 12},
        {-10, 96, 72, -13}, {3, 1, 2, 2},           {-3, 1, 2, -2},   {3, 1, -2, -2},
        {1, 1, 0, -1},      {0x7FFFFFFF, 2, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;

    // A 10-point font becomes 13 pixels at 96 over 72, the same height the platform font was asked
    // for.
    SysFont font("Tahoma", 10);
    ASSERT_TRUE(font.mGdiFont);
    EXPECT_EQ(font.GetPixelHeight(), 13);
    EXPECT_EQ(font.mGdiFont->Request().pixelHeight, 13);
    // The overlay constructor takes a null first argument and a charset last; it asks for the same
    // rounding and no bold.
    SysFont overlay(nullptr, "Tahoma", 8, ANSI_CHARSET);
    EXPECT_EQ(overlay.mGdiFont->Request().pixelHeight, 11);
    EXPECT_FALSE(overlay.mGdiFont->Request().bold);
}

TEST(SysFont, MetricsAndMeasuring)
{
    // 12 points at 96 over 72 is 16 pixels, so the reference is the platform font asked for
    // directly at 16 pixels with the flag set.
    SysFont font("Tahoma", 12, true, false, false);
    ASSERT_TRUE(font.mGdiFont);
    auto reference = platform::CreateSystemFont({"Tahoma", 16, true});
    const platform::FontMetrics& m = reference->Metrics();
    EXPECT_EQ(font.GetHeight(), m.height);
    EXPECT_EQ(font.GetAscent(), m.ascent);
    // Descent is whatever the height leaves below the ascent, and line spacing adds no gap.
    EXPECT_EQ(font.GetDescent(), m.height - m.ascent);
    EXPECT_EQ(font.GetLineSpacing(), m.height);
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_FALSE(font.mShadowed);
    EXPECT_FALSE(font.mDoubleStrike);

    EXPECT_EQ(font.StringWidth(""), 0);
    const int one = reference->StringWidth("Wide line");
    EXPECT_EQ(font.StringWidth("Wide line"), one);
    EXPECT_EQ(font.CharWidth('W'), reference->StringWidth("W"));
    // No kerning is applied: the pair 'A', 'V' measures as 'A' alone.
    EXPECT_EQ(font.CharWidthKern('A', 'V'), font.CharWidth('A'));
    // Multi-line text measures its widest line.
    EXPECT_EQ(font.StringWidth("ab\nWide line\r\nc"), one);
    // A lone '\r' also breaks the line, and "\n" alone measures as two empty lines.
    EXPECT_EQ(font.StringWidth("Wide line\rab"), one);
    EXPECT_EQ(font.StringWidth("\n"), 0);
}

class SysFontDrawing : public ::testing::Test
{
protected:
    CapturingImage mDest;
    Graphics mGraphics{&mDest};
    // 30 points is 40 pixels, which the clone check later asserts.
    SysFont mFont{"Tahoma", 30}; // 40-pixel em: stems many pixels wide

    void SetUp() override { ASSERT_TRUE(mFont.mGdiFont); }

    // Clears earlier captures so the returned one belongs to this draw. at(0) throws instead of
    // reading past an empty vector when nothing was blitted. The returned reference points into
    // mBlits and lasts only until the next DrawOne clears it.
    const CapturingImage::Capture& DrawOne(SysFont& font, const std::string& text, Color color)
    {
        mDest.mBlits.clear();
        mGraphics.SetColor(color);
        mGraphics.SetFont(&font);
        mGraphics.DrawString(text, 10, 100);
        EXPECT_EQ(mDest.mBlits.size(), 1u);
        return mDest.mBlits.at(0);
    }
};

TEST_F(SysFontDrawing, MemoryPathGivesTheTextColourWithCoverageAsAlpha)
{
    mGraphics.Translate(5, 7);
    const auto& c = DrawOne(mFont, "HM", Color(200, 100, 50));
    // The translation (5, 7) plus the draw position (10, 100) gives x 15 and a baseline at 107,
    // and the capture's top lies one ascent above that.
    EXPECT_EQ(c.x, 15);
    EXPECT_EQ(c.y, 107 - mFont.GetAscent());
    EXPECT_EQ(c.w, mFont.StringWidth("HM"));
    EXPECT_EQ(c.h, mFont.GetHeight());

    // Coverage is taken at the cell origin, which is the captured bitmap's origin, so the indices
    // match one to one.
    const std::vector<uint8_t> cover = Coverage(*mFont.mGdiFont, "HM", c.w, c.h, 0, 0);
    int full = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
        {
            const uint32_t px = c.At(x, y);
            const int a = cover[size_t(y) * size_t(c.w) + size_t(x)];
            if (a == 0)
            {
                ASSERT_EQ(px, 0u) << x << "," << y; // untouched
            }
            else if (a == 255)
            {
                // Full coverage gives the colour as 0xAARRGGBB with alpha 255: 200, 100 and 50 are
                // C8, 64 and 32.
                ASSERT_EQ(px, 0xFFC86432u) << x << "," << y;
                ++full;
            }
            else
            {
                // Partial coverage becomes the alpha within 1; the colour channels of these pixels
                // are not checked.
                ASSERT_NEAR(int(px >> 24), a, 1) << x << "," << y;
            }
        }
    // Makes sure the loop checked real stems and not an almost empty bitmap.
    EXPECT_GT(full, 50);
}

TEST_F(SysFontDrawing, ShadowAndDoubleStrikeAndACloneWithout)
{
    mFont.mShadowed = true;
    mFont.mDoubleStrike = true;
    // Copied, not referenced, because the later DrawOne calls clear mBlits.
    const auto shadowed = DrawOne(mFont, "H", Color::White);
    const int w = shadowed.w, h = shadowed.h;
    // Main passes at (0, 0) and (1, 0); shadow passes at (1, 1) and (2, 1).
    const auto at00 = Coverage(*mFont.mGdiFont, "H", w, h, 0, 0);
    const auto at10 = Coverage(*mFont.mGdiFont, "H", w, h, 1, 0);
    const auto at11 = Coverage(*mFont.mGdiFont, "H", w, h, 1, 1);
    const auto at21 = Coverage(*mFont.mGdiFont, "H", w, h, 2, 1);
    int black = 0, white = 0;
    for (size_t i = 0; i < at00.size(); ++i)
    {
        // Any pixel fully covered by either main pass must be opaque text colour, so the main
        // passes lie over the shadow. Pixels where partial text and shadow mix are left unchecked.
        const bool text = at00[i] == 255 || at10[i] == 255;
        const bool anyText = at00[i] != 0 || at10[i] != 0;
        const bool shadow = at11[i] == 255 || at21[i] == 255;
        if (text)
        {
            EXPECT_EQ(shadowed.pixels[i], 0xFFFFFFFFu) << i;
            ++white;
        }
        else if (shadow && !anyText)
        {
            EXPECT_EQ(shadowed.pixels[i], 0xFF000000u) << i;
            ++black;
        }
        else if (!anyText && at11[i] == 0 && at21[i] == 0)
        {
            EXPECT_EQ(shadowed.pixels[i], 0u) << i;
        }
    }
    // Both counts guard against the checks passing on a blank bitmap.
    EXPECT_GT(white, 20);
    EXPECT_GT(black, 20);

    // The unique_ptr owns the clone; the static_cast relies on Clone returning a SysFont.
    std::unique_ptr<Font> clone(mFont.Clone());
    auto* copy = static_cast<SysFont*>(clone.get());
    // The clone drops the shadow and double-strike flags but keeps the size, with a pixel height
    // of 40.
    EXPECT_FALSE(copy->mShadowed);
    EXPECT_FALSE(copy->mDoubleStrike);
    EXPECT_EQ(copy->GetHeight(), mFont.GetHeight());
    EXPECT_EQ(copy->GetPixelHeight(), 40);
    SysFont plain("Tahoma", 30);
    const auto fromClone = DrawOne(*copy, "H", Color::White);
    const auto fromPlain = DrawOne(plain, "H", Color::White);
    // The clone draws the same pixels as a fresh plain font and different ones from the shadowed
    // draw, so the flags really were dropped.
    EXPECT_EQ(fromClone.pixels, fromPlain.pixels);
    EXPECT_NE(fromClone.pixels, shadowed.pixels);
}

TEST_F(SysFontDrawing, ColoursAcrossTheConversion)
{
    // Every colour survives where the text covers fully, shadowed or not
    // (channels of 0 and 255 mixed with partial coverage included).
    const Color colours[] = {Color(0, 0, 0), Color(255, 0, 0),     Color(0, 255, 0),
                             Color(1, 2, 3), Color(255, 255, 255), Color(128, 0, 255)};
    // Measured once without the shadow and indexed into every capture, so each capture is taken to
    // have the width StringWidth gives.
    const auto cover =
        Coverage(*mFont.mGdiFont, "Ag", mFont.StringWidth("Ag"), mFont.GetHeight(), 0, 0);
    for (bool shadow : {false, true})
        for (const Color& colour : colours)
        {
            mFont.mShadowed = shadow;
            mFont.mDoubleStrike = shadow;
            const auto c = DrawOne(mFont, "Ag", colour);
            for (size_t i = 0; i < cover.size(); ++i)
            {
                if (cover[i] == 255)
                {
                    // The alpha byte is forced to 255 to match a fully covered pixel.
                    ASSERT_EQ(c.pixels[i], colour.ToInt() | 0xFF000000u) << i;
                }
            }
        }
}

// Selects a host for the scope.
struct HostScope
{
    // Installs the host for the scope and clears it on exit, so no later code keeps a pointer to
    // the test's local host.
    explicit HostScope(ImageRegistryHost* host) { SetImageRegistryHost(host); }
    ~HostScope() { SetImageRegistryHost(nullptr); }
};

TEST_F(SysFontDrawing, NothingToDrawTouchesNothing)
{
    CountingHost host;
    HostScope scope(&host);
    // The measuring context's image and an empty text make no image at all.
    Graphics measure;
    measure.SetFont(&mFont);
    measure.DrawString("text", 0, 20);
    // No font is set on this context yet: it must neither blit nor register an image.
    mGraphics.DrawString("", 0, 20);
    mGraphics.SetFont(&mFont);
    mGraphics.DrawString("", 0, 20);
    EXPECT_EQ(host.mRegistered, 0);
    EXPECT_TRUE(mDest.mBlits.empty());
    // One character gives exactly one registered image and one blit, which shows the count does
    // see the temporary image.
    mGraphics.DrawString("x", 0, 100);
    EXPECT_EQ(host.mRegistered, 1);
    EXPECT_EQ(mDest.mBlits.size(), 1u);
}

TEST(SysFontSurface, OpaqueTextOnePixelLowerThanInMemory)
{
    // Requests a 32-bit display format before the test display opens; the final 1 overwrites any
    // existing value.
    setenv("XE_DISPLAY_FORMAT", "8888", 1);
    xetest::TestDisplayHost host(200, 80);
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<DDInterface> display;
    ASSERT_NO_FATAL_FAILURE(xetest::OpenTestDisplay("SysFont", host, window, display));

    const int w = 200, h = 80;
    // Both images start opaque black, so ink shows in the low byte and untouched pixels stay
    // 0xFF000000.
    std::vector<uint32_t> black(size_t(w) * h, 0xFF000000u);
    DDImage surface(display.get());
    surface.SetBits(black.data(), w, h, true);
    ASSERT_NE(surface.GetSurface(), nullptr);
    MemoryImage memory;
    memory.SetBits(black.data(), w, h, true);

    SysFont font("Tahoma", 20);
    font.mShadowed = true;
    for (Image* image : {static_cast<Image*>(&surface), static_cast<Image*>(&memory)})
    {
        Graphics g(image);
        g.SetFont(&font);
        g.SetColor(Color(255, 255, 255));
        // Same translation and position for both images, so the text starts at x = 3 + 10 = 13,
        // the left bound used below.
        g.Translate(3, 2);
        g.DrawString("Tg", 10, 40);
    }
    // The software copies were dropped: reading the pixels reads the surface.
    EXPECT_EQ(surface.mBits, nullptr);

    const uint32_t* s = surface.GetBits();
    const uint32_t* m = memory.GetBits();
    ASSERT_NE(s, nullptr);
    // Compared where the memory path's bitmap lies (it cuts overhangs).
    int inked = 0;
    // Only columns inside the measured string are compared, since that is where the memory path's
    // bitmap lies.
    const int left = 13, right = left + font.StringWidth("Tg");
    for (int y = 0; y + 1 < h; ++y)
        for (int x = left; x < right; ++x)
        {
            // Surface row y+1 is compared with memory row y, within 2, because the surface path
            // draws one pixel lower. Only the low byte is compared; for white text it matches the
            // other channels.
            const int below = int(s[size_t(y + 1) * w + x] & 0xFF);
            const int here = int(m[size_t(y) * w + x] & 0xFF);
            ASSERT_NEAR(below, here, 2) << x << "," << y;
            inked += here > 0;
        }
    EXPECT_GT(inked, 50);
    // With the text one row lower on a black start, the surface's top row must stay untouched.
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(s[x], 0xFF000000u);

    // A surface locked by its owner stays locked across the draw; a clip
    // keeps the text inside it.
    ASSERT_TRUE(surface.LockSurface());
    Graphics g(&surface);
    g.SetFont(&font);
    g.SetColor(Color(255, 0, 0));
    g.SetClipRect(0, 0, 20, 80);
    g.DrawString("Wide text", 0, 60);
    // Drawing into a surface the caller locked leaves the lock count at 1.
    EXPECT_EQ(surface.mLockCount, 1);
    ASSERT_TRUE(surface.UnlockSurface());
    const uint32_t* after = surface.GetBits();
    bool red = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t px = after[size_t(y) * w + x];
            // A pixel with red and no green is the red text, and every one must lie within the
            // clip's 20 columns.
            if ((px & 0xFF0000) != 0 && (px & 0xFF00) == 0)
            {
                red = true;
                ASSERT_LT(x, 20) << y;
            }
        }
    EXPECT_TRUE(red);
    // Clears the variable set at the start of the test.
    unsetenv("XE_DISPLAY_FORMAT");
}

} // namespace
