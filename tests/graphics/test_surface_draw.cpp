/*
 * Checks the pixel-level results of the normal and additive rectangle fills and line draws on
 * 16-bit 565 and 32-bit 8888 targets. Each test builds a Canvas with every pixel at a known value,
 * runs draw calls on its SurfaceTarget, then reads back which pixels changed and whether the row
 * padding stayed zero. The packing table draws one centre pixel per case, so each drawer's colour
 * rounding, blending and clamping shows in a single expected value.
 */
#include "graphics/xe_surface_blit.h"
#include "graphics/xe_surface_draw.h"

#include "surface_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace FrameworkX;

namespace
{

// A surface of our own in a display format, every pixel set to `fill`.
class Canvas : public xetest::TestSurface
{
public:
    // Rows 8 bytes wider than their pixels.
    Canvas(const NativeDisplay& format, int w, int h, uint32_t fill)
        : TestSurface(format, w, h, 8, false)
    {
        // Writes through Set pixel by pixel, so only pixel bytes change and each row's 8 padding
        // bytes keep whatever TestSurface gave them.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, fill);
    }

    // Pixels that differ from the fill value.
    std::set<std::pair<int, int>> Changed(uint32_t fill) const
    {
        std::set<std::pair<int, int>> out;
        // Scans only the mWidth x mHeight pixels, never the padding; the set keeps results ordered
        // by (x, y), so tests can compare it to a literal set whatever order the pixels were drawn
        // in.
        for (int y = 0; y < mTarget.mHeight; ++y)
            for (int x = 0; x < mTarget.mWidth; ++x)
                if (Get(x, y) != fill)
                    out.insert({x, y});
        return out;
    }

    // Bytes past each row's pixels must never be written.
    bool PaddingUntouched() const
    {
        // Width times bits per pixel over 8: 3 pixels at 32 bits give 12, so bytes 12 up to mPitch
        // form the padding. Any non-zero byte there fails, so the check relies on the padding
        // starting at zero.
        const int rowBytes = mTarget.mWidth * mTarget.mBitCount / 8;
        for (int y = 0; y < mTarget.mHeight; ++y)
            for (int i = rowBytes; i < mTarget.mPitch; ++i)
                if (mBytes[size_t(y) * size_t(mTarget.mPitch) + size_t(i)] != 0)
                    return false;
        return true;
    }

    const SurfaceTarget& Target() const { return mTarget; }
};

// Selects which of the four draw calls a PackCase runs.
enum Drawer
{
    FILL,
    LINE,
    FILL_ADD,
    LINE_ADD,
};

struct PackCase
{
    const char* name;
    int bits;
    Drawer drawer;
    Color color;
    // under is the value every canvas pixel starts with; expected is the packed value wanted at
    // the centre pixel (1, 1).
    uint32_t under;
    uint32_t expected;
};

NativeDisplay FormatFor(int bits)
{
    return bits == 16 ? NativeDisplay::Format565() : NativeDisplay::Format8888();
}

} // namespace

// Each drawer packs the colour by its own rule; one pixel of each tells.
TEST(SurfaceDraw, EachDrawerPacksTheColourByItsOwnRule)
{
    // Worked readings: half-alpha black over 565 white leaves 0x7BEF, which is red 15, green 31
    // and blue 15, about half of each channel. Additive blue 128 over 0x0001 gives 0x0011, so 16
    // is added in the 5-bit blue field. Additive red over 0xF000 stops at 0xF800 because the red
    // field clamps at its maximum of 31.
    const PackCase cases[] = {
        {"565 white fill keeps full channels", 16, FILL, Color::White, 0, 0xFFFF},
        {"565 white line rounds down a step", 16, LINE, Color::White, 0, 0xF7DE},
        {"8888 white fill packs 255 to 254", 32, FILL, Color::White, 0, 0xFEFEFE},
        {"8888 white line", 32, LINE, Color::White, 0, 0xFEFEFE},
        {"565 half black fill over white", 16, FILL, Color(0, 0, 0, 128), 0xFFFF, 0x7BEF},
        {"565 half black line over white", 16, LINE, Color(0, 0, 0, 128), 0xFFFF, 0x7BEF},
        {"8888 half black fill over white", 32, FILL, Color(0, 0, 0, 128), 0xFFFFFF, 0x7F7F7F},
        {"8888 half white fill over black", 32, FILL, Color(255, 255, 255, 128), 0, 0x7F7F7F},
        {"565 additive red clamps at the top", 16, FILL_ADD, Color(255, 0, 0), 0xF000, 0xF800},
        {"565 additive leaves other channels", 16, FILL_ADD, Color(255, 0, 0), 0x07E0, 0xFFE0},
        {"565 additive blue adds in channel units", 16, LINE_ADD, Color(0, 0, 128), 0x0001, 0x0011},
        {"565 additive scaled by alpha", 16, FILL_ADD, Color(255, 255, 255, 128), 0, 0x8410},
        {"8888 additive clamps per channel", 32, FILL_ADD, Color(255, 128, 0), 0x808080, 0xFFFF80},
    };
    for (const PackCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A 3x3 canvas with the draw confined to its centre, so the Changed check below catches
        // any write that spills into the eight neighbours.
        Canvas canvas(FormatFor(c.bits), 3, 3, c.under);
        switch (c.drawer)
        {
        case FILL:
            FillRectNormal(canvas.Target(), Rect(1, 1, 1, 1), c.color);
            break;
        case FILL_ADD:
            FillRectAdditive(canvas.Target(), Rect(1, 1, 1, 1), c.color);
            break;
        case LINE:
            DrawLineNormal(canvas.Target(), 1, 1, 1, 1, c.color);
            break;
        case LINE_ADD:
            DrawLineAdditive(canvas.Target(), 1, 1, 1, 1, c.color);
            break;
        }
        EXPECT_EQ(canvas.Get(1, 1), c.expected);
        EXPECT_EQ(canvas.Changed(c.under), (std::set<std::pair<int, int>>{{1, 1}}));
    }
}

TEST(SurfaceDraw, LinesVisitTheBresenhamPixels)
{
    using Pixels = std::set<std::pair<int, int>>;
    struct LineCase
    {
        const char* name;
        double x1, y1, x2, y2;
        Pixels expected;
    };
    // Coordinates are doubles. The 2.5, 1.5 case shows fractions truncate to pixel (2, 1), and the
    // backwards cases require the same pixels whichever end the line starts from.
    const LineCase cases[] = {
        {"equal end points", 2.5, 1.5, 2.5, 1.5, {{2, 1}}},
        {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"x-major", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"x-major drawn backwards", 4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"y-major going left", 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        // The minor step at the last row would leave the end points' box
        // (x up to 0.9), so the line stops a pixel short.
        {"y-major early stop", 0.1, 0, 0.9, 2, {{0, 0}, {0, 1}}},
        {"y-major early stop drawn backwards", 0.9, 2, 0.1, 0, {{0, 0}, {0, 1}}},
        {"an end outside draws nothing", -3, 0, 2, 2, {}},
        {"an end past the right edge draws nothing", 0, 0, 6, 1, {}},
    };
    // Every case runs at both pixel sizes on a 6x5 canvas, so the 6 in the last case lies just
    // past the right edge, whose columns run 0 to 5.
    for (int bits : {16, 32})
        for (const LineCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (bits == 16 ? " on 565" : " on 8888"));
            Canvas canvas(FormatFor(bits), 6, 5, 0);
            DrawLineNormal(canvas.Target(), c.x1, c.y1, c.x2, c.y2, Color::White);
            EXPECT_EQ(canvas.Changed(0), c.expected);
            EXPECT_TRUE(canvas.PaddingUntouched());
        }
}

TEST(SurfaceDraw, EqualEndPointsAddOnce)
{
    Canvas canvas(NativeDisplay::Format565(), 3, 3, 0);
    DrawLineAdditive(canvas.Target(), 1, 1, 1, 1, Color(0, 0, 64));
    // Blue 64 adds 8 units to the 5-bit blue field; plotting the point once for each end would
    // read 16.
    EXPECT_EQ(canvas.Get(1, 1), 8u);
}

TEST(SurfaceDraw, FillsStayInsideTheTarget)
{
    for (int bits : {16, 32})
    {
        Canvas canvas(FormatFor(bits), 4, 3, 0);
        // On the 4x3 canvas this fill clips to columns 0-3 of rows 1-2, eight pixels. The additive
        // fill clips to column 3 of row 0 only, and the zero-width fill draws nothing, which gives
        // 4*2+1 changed pixels.
        FillRectNormal(canvas.Target(), Rect(-2, 1, 10, 10), Color::White);
        FillRectAdditive(canvas.Target(), Rect(3, -5, 4, 6), Color(0, 0, 255));
        FillRectNormal(canvas.Target(), Rect(1, 1, 0, 2), Color(255, 0, 0));
        EXPECT_TRUE(canvas.PaddingUntouched());
        EXPECT_EQ(canvas.Changed(0).size(), 4u * 2u + 1u);
        EXPECT_EQ(canvas.Get(0, 0), 0u);
        EXPECT_NE(canvas.Get(3, 0), 0u);
    }
}

TEST(SurfaceDraw, OtherBitCountsAreLeftUntouched)
{
    Canvas canvas(NativeDisplay::Format8888(), 2, 2, 0);
    // Copies the target and sets mBitCount to 24, a depth neither drawer handles, while the memory
    // is still the 32-bit canvas's. Both calls must then leave every pixel at 0.
    SurfaceTarget t = canvas.Target();
    t.mBitCount = 24;
    FillRectNormal(t, Rect(0, 0, 2, 2), Color::White);
    DrawLineAdditive(t, 0, 0, 1, 1, Color::White);
    EXPECT_TRUE(canvas.Changed(0).empty());
}
