// The rectangle fills' vector kernels against the pixel loops they replace:
// every byte of the surface, the padding between rows included, over display
// formats (those the kernels take and those left to the loops), rectangles
// that cut the registers' widths and the target's edges, alphas, colours and
// both vector widths.

#include "graphics/xe_surface_blit.h"
#include "graphics/xe_surface_draw.h"
#include "graphics/xe_surface_fill.h"

#include "surface_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace FrameworkX;

namespace
{

struct Format
{
    const char* mName;
    int mBits;
    uint32_t mRed, mGreen, mBlue;
};

NativeDisplay Display(const Format& f)
{
    NativeDisplay d;
    d.SetPixelFormat(f.mBits, f.mRed, f.mGreen, f.mBlue);
    return d;
}

} // namespace

TEST(SurfaceFill, KernelsMatchThePixelLoops)
{
    const Format kFormats[] = {
        {"8888", 32, 0xFF0000, 0x00FF00, 0x0000FF},
        {"8888 red low", 32, 0x0000FF, 0x00FF00, 0xFF0000},
        {"10-10-10 (pixel loops)", 32, 0x3FF00000, 0x000FFC00, 0x000003FF},
        {"565", 16, 0xF800, 0x07E0, 0x001F},
        {"565 red low", 16, 0x001F, 0x07E0, 0xF800},
        {"555", 16, 0x7C00, 0x03E0, 0x001F},
        {"444", 16, 0x0F00, 0x00F0, 0x000F},
    };
    // Rows padded (each row its own run) or not (the rows one run); widths
    // that leave part of a 4-, 8- or 16-pixel register at the end of a run.
    struct Target
    {
        int mW, mH, mPad;
    };
    const Target kTargets[] = {{37, 6, 12}, {23, 5, 0}, {3, 3, 0}};
    auto rects = [](int w, int h)
    {
        return std::vector<std::pair<const char*, Rect>>{
            {"whole", Rect(0, 0, w, h)},
            {"past every edge", Rect(-5, -2, w + 11, h + 7)},
            {"inside", Rect(1, 1, std::max(w - 3, 1), std::max(h - 2, 1))},
            {"one pixel", Rect(w / 2, h / 2, 1, 1)},
            {"a column", Rect(w - 1, 0, 1, h)},
            {"off the right", Rect(w - 2, 1, 9, 2)},
            {"empty", Rect(1, 1, 0, 3)},
            {"outside", Rect(w, 0, 4, 4)},
        };
    };
    const int kAlphas[] = {0, 1, 2, 64, 127, 128, 129, 200, 254, 255, 300, -4};
    const Color kColours[] = {Color(255, 255, 255), Color(0, 0, 0), Color(255, 0, 128),
                              Color(17, 200, 99), Color(1, 254, 3)};

    std::mt19937 rng(39);
    int cases = 0, faults = 0;
    for (bool baseline : {false, true})
    {
        surface_fill::UseBaselineFillVectors(baseline);
        for (const Format& f : kFormats)
            for (const Target& tg : kTargets)
            {
                // One surface a way, both set to the same random bytes
                // before each fill.
                const NativeDisplay display = Display(f);
                xetest::TestSurface ways[2] = {{display, tg.mW, tg.mH, tg.mPad, true},
                                               {display, tg.mW, tg.mH, tg.mPad, true}};
                for (const auto& [rectName, rect] : rects(tg.mW, tg.mH))
                    for (int alpha : kAlphas)
                        for (const Color& colour : kColours)
                        {
                            std::vector<uint8_t> before(ways[0].mBytes.size());
                            for (uint8_t& b : before)
                                b = uint8_t(rng());
                            Color c = colour;
                            c.mAlpha = alpha;
                            for (int pixels : {0, 1})
                            {
                                xetest::TestSurface& s = ways[pixels];
                                std::copy(before.begin(), before.end(), s.mBytes.begin());
                                surface_fill::UsePixelFills(pixels == 1);
                                FillRectNormal(s.mTarget, rect, c);
                            }
                            surface_fill::UsePixelFills(false);
                            ++cases;
                            const std::vector<uint8_t>& got = ways[0].mBytes;
                            const std::vector<uint8_t>& want = ways[1].mBytes;
                            if (got == want)
                                continue;
                            const size_t at =
                                size_t(std::mismatch(got.begin(), got.end(), want.begin()).first -
                                       got.begin());
                            const size_t pitch = size_t(ways[0].mTarget.mPitch);
                            if (++faults <= 5)
                                ADD_FAILURE()
                                    << f.mName << " " << tg.mW << "x" << tg.mH << "+" << tg.mPad
                                    << " " << rectName << (baseline ? " baseline" : " widest")
                                    << " colour (" << c.mRed << "," << c.mGreen << "," << c.mBlue
                                    << "," << c.mAlpha << "): byte " << at % pitch << " of row "
                                    << at / pitch << " is " << int(got[at]) << ", the pixel loop's "
                                    << int(want[at]);
                        }
            }
    }
    surface_fill::UseBaselineFillVectors(false);
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(cases, 2 * 7 * 3 * 8 * 12 * 5);
}
