// Frames written into a window's pixels, checked pixel by pixel against a
// slow reference of the mapping (nearest frame pixel under each window
// pixel's centre, black bars) and the format conversion, over formats,
// scales, bars, cut windows, changed rows, rectangles and whole changes.

#include "platform/display_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <vector>

using namespace platform;

namespace
{

// Pixels in memory of our own, rows padded so that a writer ignoring the
// pitch shows.
struct Buffer
{
    PixelRows mRows;
    std::vector<uint8_t> mBytes;

    Buffer(int w, int h, const PixelFormat& f, uint32_t opaque = 0)
    {
        mRows.mWidth = w;
        mRows.mHeight = h;
        mRows.mFormat = f;
        mRows.mOpaqueBits = opaque;
        mRows.mPitch = w * f.mBits / 8 + 12;
        mBytes.assign(size_t(mRows.mPitch) * size_t(h), 0xCD);
        mRows.mPixels = mBytes.data();
    }
    uint32_t Get(int x, int y) const
    {
        const uint8_t* row = mBytes.data() + size_t(y) * size_t(mRows.mPitch);
        return mRows.mFormat.mBits == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                         : reinterpret_cast<const uint32_t*>(row)[x];
    }
    void Set(int x, int y, uint32_t v)
    {
        uint8_t* row = mBytes.data() + size_t(y) * size_t(mRows.mPitch);
        if (mRows.mFormat.mBits == 16)
            reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
        else
            reinterpret_cast<uint32_t*>(row)[x] = v;
    }
    std::vector<uint32_t> All() const
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < mRows.mHeight; ++y)
            for (int x = 0; x < mRows.mWidth; ++x)
                out.push_back(Get(x, y));
        return out;
    }
};

uint32_t Channels(const PixelFormat& f)
{
    return f.mRedMask | f.mGreenMask | f.mBlueMask;
}

// A channel's 8-bit value put into its mask the slow way, top bits kept.
uint32_t Put(uint32_t value8, uint32_t mask)
{
    if (!mask)
        return 0;
    int low = 0;
    while (!(mask & (1u << low)))
        ++low;
    int bits = 0;
    while (low + bits < 32 && (mask & (1u << (low + bits))))
        ++bits;
    return (value8 >> (8 - bits)) << low;
}

// What the window pixel at (x, y) must hold.
uint32_t Expected(const Buffer& frame, const Buffer& window, const FrameView& v, int x, int y)
{
    const uint32_t opaque = window.mRows.mOpaqueBits;
    if (x < v.mLeft || y < v.mTop || x >= v.mLeft + v.mWidth || y >= v.mTop + v.mHeight)
        return opaque;
    // The frame pixel under the window pixel's centre.
    const double cx = (x - v.mLeft + 0.5) * frame.mRows.mWidth / v.mWidth;
    const double cy = (y - v.mTop + 0.5) * frame.mRows.mHeight / v.mHeight;
    const uint32_t p = frame.Get(int(cx), int(cy));
    const PixelFormat& wf = window.mRows.mFormat;
    if (frame.mRows.mFormat == wf)
        return opaque ? (p & Channels(wf)) | opaque : p;
    const uint32_t argb = PixelToArgb(p, frame.mRows.mFormat);
    return Put((argb >> 16) & 0xFF, wf.mRedMask) | Put((argb >> 8) & 0xFF, wf.mGreenMask) |
           Put(argb & 0xFF, wf.mBlueMask) | opaque;
}

std::vector<uint32_t> ExpectedWindow(const Buffer& frame, const Buffer& window, const FrameView& v)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < window.mRows.mHeight; ++y)
        for (int x = 0; x < window.mRows.mWidth; ++x)
            out.push_back(Expected(frame, window, v, x, y));
    return out;
}

void Paint(Buffer& b, std::mt19937& random)
{
    const uint32_t channels = Channels(b.mRows.mFormat);
    for (int y = 0; y < b.mRows.mHeight; ++y)
        for (int x = 0; x < b.mRows.mWidth; ++x)
            b.Set(x, y, random() & channels);
}

struct Case
{
    const char* mName;
    PixelLayout mFrameLayout;
    int mFrameW, mFrameH;
    PixelFormat mWindowFormat;
    uint32_t mOpaque;
    int mWindowW, mWindowH;
    // The view; width 0 = FitFrame's for the window's size.
    FrameView mView;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.mName;
}

const PixelFormat kXrgb = FormatOf(PixelLayout::XRGB8888);
const PixelFormat kXbgr{32, 0x0000FFu, 0x00FF00u, 0xFF0000u};

class FrameRows : public ::testing::TestWithParam<Case>
{
protected:
    FrameView View() const
    {
        const Case& c = GetParam();
        return c.mView.mWidth > 0 ? c.mView
                                  : FitFrame(c.mWindowW, c.mWindowH, c.mFrameW, c.mFrameH);
    }
};

// Every window row that differs between two pictures lies in a band.
void ExpectChangedRowsInBands(const std::vector<uint32_t>& before,
                              const std::vector<uint32_t>& after, int width,
                              const std::vector<SurfaceRect>& bands)
{
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
        {
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            bool covered = false;
            for (const SurfaceRect& b : bands)
                covered = covered || (x >= b.mLeft && x < b.mRight && y >= b.mTop && y < b.mBottom);
            ASSERT_TRUE(covered) << "changed pixel " << x << "," << y << " in no band";
        }
}

TEST_P(FrameRows, WholeThenChangedRowsThenRectanglesThenEverything)
{
    const Case& c = GetParam();
    std::mt19937 random(7);
    Buffer frame(c.mFrameW, c.mFrameH, FormatOf(c.mFrameLayout));
    Buffer window(c.mWindowW, c.mWindowH, c.mWindowFormat, c.mOpaque);
    const FrameView view = View();
    const SurfaceRect all{0, 0, c.mFrameW, c.mFrameH};
    FrameRowWriter writer;
    std::vector<SurfaceRect> bands;

    // Whole: every pixel, bars included, handed over as one band.
    Paint(frame, random);
    ASSERT_TRUE(writer.Write(frame.mRows, all, window.mRows, view, true, bands));
    ASSERT_EQ(window.All(), ExpectedWindow(frame, window, view));
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].mRight - bands[0].mLeft, c.mWindowW);
    EXPECT_EQ(bands[0].mBottom - bands[0].mTop, c.mWindowH);

    // The same frame again: nothing to hand over.
    bands.clear();
    ASSERT_TRUE(writer.Write(frame.mRows, all, window.mRows, view, false, bands));
    EXPECT_TRUE(bands.empty());

    // One pixel changed in a few rows, the last column among them: those
    // rows only, in bands.
    const int rows[] = {0, 1, c.mFrameH / 2, c.mFrameH - 1};
    for (int y : rows)
    {
        const int x = y == 1 ? c.mFrameW - 1 : (y * 7) % c.mFrameW;
        frame.Set(x, y, ~frame.Get(x, y) & Channels(frame.mRows.mFormat));
    }
    std::vector<uint32_t> before = window.All();
    bands.clear();
    ASSERT_TRUE(writer.Write(frame.mRows, all, window.mRows, view, false, bands));
    std::vector<uint32_t> after = window.All();
    EXPECT_EQ(after, ExpectedWindow(frame, window, view));
    ExpectChangedRowsInBands(before, after, c.mWindowW, bands);
    EXPECT_FALSE(bands.empty());
    EXPECT_LE(bands.size(), 3u);

    // A rectangle: what changed inside it shows, what changed outside waits.
    const SurfaceRect r{c.mFrameW / 4, c.mFrameH / 3, c.mFrameW * 3 / 4, c.mFrameH * 2 / 3};
    Buffer shown = frame;
    shown.mRows.mPixels = shown.mBytes.data();
    Paint(frame, random);
    for (int y = r.mTop; y < r.mBottom; ++y)
        for (int x = r.mLeft; x < r.mRight; ++x)
            shown.Set(x, y, frame.Get(x, y));
    before = window.All();
    bands.clear();
    ASSERT_TRUE(writer.Write(frame.mRows, r, window.mRows, view, false, bands));
    after = window.All();
    const std::vector<uint32_t> inside = ExpectedWindow(shown, window, view);
    for (size_t i = 0; i < after.size(); ++i)
    {
        const int x = int(i % size_t(c.mWindowW)), y = int(i / size_t(c.mWindowW));
        // Window pixels whose frame pixel lies in r show it; the rest keep
        // what they had.
        ASSERT_EQ(after[i], inside[i]) << x << "," << y;
    }
    ExpectChangedRowsInBands(before, after, c.mWindowW, bands);

    // Everything changed, the whole frame presented: nothing old remains.
    Paint(frame, random);
    bands.clear();
    ASSERT_TRUE(writer.Write(frame.mRows, all, window.mRows, view, false, bands));
    EXPECT_EQ(window.All(), ExpectedWindow(frame, window, view));
    EXPECT_LE(bands.size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(
    Each, FrameRows,
    ::testing::Values(
        Case{"Xrgb_AtItsOwnSize", PixelLayout::XRGB8888, 64, 48, kXrgb, 0, 64, 48, {}},
        Case{"Xrgb_ScaledUpWithBarsAtTheSides",
             PixelLayout::XRGB8888,
             40,
             30,
             kXrgb,
             0,
             100,
             60,
             {}},
        Case{"Xrgb_ScaledUpWithBarsAboveAndBelow",
             PixelLayout::XRGB8888,
             64,
             48,
             kXrgb,
             0,
             90,
             100,
             {}},
        Case{"Xrgb_ShrunkWithBars", PixelLayout::XRGB8888, 64, 48, kXrgb, 0, 50, 41, {}},
        Case{
            "Xrgb_IntoAnArgbWindow", PixelLayout::XRGB8888, 33, 21, kXrgb, 0xFF000000u, 33, 21, {}},
        Case{"Xrgb_IntoAnXbgrWindowScaled", PixelLayout::XRGB8888, 30, 20, kXbgr, 0, 47, 31, {}},
        Case{"Xrgb_Into565",
             PixelLayout::XRGB8888,
             31,
             17,
             FormatOf(PixelLayout::RGB565),
             0,
             31,
             17,
             {}},
        Case{"Rgb565_IntoXrgb", PixelLayout::RGB565, 37, 23, kXrgb, 0, 37, 23, {}},
        Case{"Rgb565_AtItsOwnFormatAndSize",
             PixelLayout::RGB565,
             37,
             23,
             FormatOf(PixelLayout::RGB565),
             0,
             37,
             23,
             {}},
        Case{"Rgb565_AtItsOwnFormatScaled",
             PixelLayout::RGB565,
             20,
             15,
             FormatOf(PixelLayout::RGB565),
             0,
             64,
             48,
             {}},
        Case{"Rgb555_IntoXrgbScaled", PixelLayout::RGB555, 29, 19, kXrgb, 0, 73, 61, {}},
        Case{"Bgr565_IntoArgb", PixelLayout::BGR565, 16, 12, kXrgb, 0xFF000000u, 24, 18, {}},
        // At the frame's own size in either direction, placed by hand: bars
        // around it, or cut at any side.
        Case{"Xrgb_AtItsOwnSizeWithBarsAround",
             PixelLayout::XRGB8888,
             40,
             30,
             kXrgb,
             0,
             53,
             41,
             {5, 4, 40, 30}},
        Case{"Rgb565_IntoXrgbAtItsOwnSizeCutAboveAndRight",
             PixelLayout::RGB565,
             40,
             30,
             kXrgb,
             0,
             36,
             33,
             {3, -5, 40, 30}},
        Case{"Xrgb_OwnWidthScaledHeight",
             PixelLayout::XRGB8888,
             32,
             24,
             kXrgb,
             0,
             32,
             50,
             {0, 1, 32, 49}},
        Case{"Xrgb_OwnHeightScaledWidth",
             PixelLayout::XRGB8888,
             32,
             24,
             kXrgb,
             0,
             70,
             24,
             {2, 0, 67, 24}},
        // SDL's idea of the window larger than the real one: the view runs
        // past the pixels given, and is cut.
        Case{"Xrgb_ViewCutByASmallerWindow",
             PixelLayout::XRGB8888,
             64,
             48,
             kXrgb,
             0,
             50,
             40,
             {-6, 3, 64, 48}}));

TEST(FrameRowsFormats, OnlyWindowsOfSixteenOrThirtyTwoBitsWithNarrowChannels)
{
    EXPECT_TRUE(FrameRowWriter::CanWrite(kXrgb));
    EXPECT_TRUE(FrameRowWriter::CanWrite(FormatOf(PixelLayout::RGB555)));
    EXPECT_FALSE(FrameRowWriter::CanWrite(PixelFormat{24, 0xFF0000u, 0xFF00u, 0xFFu}));
    EXPECT_FALSE(FrameRowWriter::CanWrite(PixelFormat{32, 0x3FF00000u, 0xFFC00u, 0x3FFu}));
    // Nothing is written when it cannot be.
    Buffer frame(4, 4, kXrgb);
    Buffer window(4, 4, PixelFormat{32, 0x3FF00000u, 0xFFC00u, 0x3FFu});
    const std::vector<uint32_t> untouched = window.All();
    FrameRowWriter writer;
    std::vector<SurfaceRect> bands;
    EXPECT_FALSE(
        writer.Write(frame.mRows, {0, 0, 4, 4}, window.mRows, FitFrame(4, 4, 4, 4), true, bands));
    EXPECT_EQ(window.All(), untouched);
    EXPECT_TRUE(bands.empty());
}

// Changes far apart are handed over as bands of their own, near ones as
// one; a great many as one band around them all.
TEST(FrameRowsBands, NearChangesShareABandAndManyBecomeOne)
{
    Buffer frame(16, 200, kXrgb);
    Buffer window(16, 200, kXrgb);
    const FrameView view = FitFrame(16, 200, 16, 200);
    FrameRowWriter writer;
    std::vector<SurfaceRect> bands;
    ASSERT_TRUE(writer.Write(frame.mRows, {0, 0, 16, 200}, window.mRows, view, true, bands));

    struct Step
    {
        std::vector<int> mRows;
        std::vector<SurfaceRect> mBands;
    };
    const Step steps[] = {
        {{10, 100}, {{0, 10, 16, 11}, {0, 100, 16, 101}}},
        {{10, 12, 14}, {{0, 10, 16, 15}}},
        {{50, 51, 52, 190}, {{0, 50, 16, 53}, {0, 190, 16, 191}}},
    };
    uint32_t value = 1;
    for (const Step& s : steps)
    {
        for (int y : s.mRows)
            frame.Set(3, y, value++);
        bands.clear();
        ASSERT_TRUE(writer.Write(frame.mRows, {0, 0, 16, 200}, window.mRows, view, false, bands));
        ASSERT_EQ(bands.size(), s.mBands.size());
        for (size_t i = 0; i < bands.size(); ++i)
        {
            EXPECT_EQ(bands[i].mTop, s.mBands[i].mTop);
            EXPECT_EQ(bands[i].mBottom, s.mBands[i].mBottom);
            EXPECT_EQ(bands[i].mLeft, 0);
            EXPECT_EQ(bands[i].mRight, 16);
        }
    }
    // Every tenth row: more than sixteen bands, sent as one.
    for (int y = 5; y < 200; y += 10)
        frame.Set(0, y, value++);
    bands.clear();
    ASSERT_TRUE(writer.Write(frame.mRows, {0, 0, 16, 200}, window.mRows, view, false, bands));
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].mTop, 5);
    EXPECT_EQ(bands[0].mBottom, 196);
}

} // namespace

namespace
{

// A 16-bit frame takes its colours from the widening it is given (what the
// renderer would show for each value), the same whether scaled or not.
TEST(FrameRowsWidening, SixteenBitFramesTakeTheColoursGiven)
{
    std::vector<uint32_t> widen(65536);
    for (size_t v = 0; v < widen.size(); ++v)
        widen[v] = uint32_t(v * 2654435761u) & 0xFFFFFFu;
    for (PixelLayout layout : {PixelLayout::RGB565, PixelLayout::RGB555, PixelLayout::BGR565})
        for (int scale : {1, 2})
        {
            Buffer frame(9, 5, FormatOf(layout));
            std::mt19937 random(3);
            Paint(frame, random);
            Buffer window(9 * scale, 5 * scale, kXrgb);
            FrameRowWriter writer;
            std::vector<SurfaceRect> bands;
            ASSERT_TRUE(writer.Write(frame.mRows, {0, 0, 9, 5}, window.mRows,
                                     FitFrame(9 * scale, 5 * scale, 9, 5), true, bands,
                                     widen.data()));
            for (int y = 0; y < 5 * scale; ++y)
                for (int x = 0; x < 9 * scale; ++x)
                    ASSERT_EQ(window.Get(x, y), widen[frame.Get(x / scale, y / scale)])
                        << x << "," << y << " at scale " << scale;
        }
}

} // namespace

namespace
{

// Rows copied plainly or with streaming stores leave the same pixels and
// bands, whatever the rows' lengths and where they start against the cache
// lines (the window's pitch is no multiple of them).
TEST(FrameRowsCopies, StreamedRowsLeaveWhatPlainOnesLeave)
{
    struct CopyCase
    {
        PixelLayout mFrame;
        int mWidth;
        int mWindowWidth;
        SurfaceRect mRect;
    };
    const CopyCase cases[] = {
        {PixelLayout::XRGB8888, 300, 300, {0, 0, 300, 24}},
        {PixelLayout::XRGB8888, 300, 300, {3, 5, 290, 20}},
        {PixelLayout::XRGB8888, 300, 300, {100, 0, 229, 24}}, // just over the streamed length
        {PixelLayout::XRGB8888, 160, 173, {0, 0, 160, 24}},   // scaled: rows converted first
        {PixelLayout::RGB565, 257, 257, {1, 2, 256, 23}},
    };
    for (const CopyCase& c : cases)
    {
        SCOPED_TRACE(c.mWidth);
        std::mt19937 random(11);
        Buffer frame(c.mWidth, 24, FormatOf(c.mFrame));
        Buffer plainWindow(c.mWindowWidth, 24, kXrgb);
        Buffer streamedWindow(c.mWindowWidth, 24, kXrgb);
        const FrameView view = FitFrame(c.mWindowWidth, 24, c.mWidth, 24);
        FrameRowWriter plain, streamed;
        const RowCopy plainly = RowCopy::Plain, streaming = RowCopy::Streaming;
        plain.ForceRowCopy(&plainly);
        streamed.ForceRowCopy(&streaming);
        // Whole, then a rectangle, then a few rows of the rectangle.
        for (int step = 0; step < 3; ++step)
        {
            if (step < 2)
                Paint(frame, random);
            else
                for (int y : {c.mRect.mTop, c.mRect.mBottom - 1})
                    frame.Set(c.mRect.mRight - 1, y, frame.Get(c.mRect.mRight - 1, y) ^ 0x10101u);
            const SurfaceRect r = step == 0 ? SurfaceRect{0, 0, c.mWidth, 24} : c.mRect;
            std::vector<SurfaceRect> plainBands, streamedBands;
            ASSERT_TRUE(
                plain.Write(frame.mRows, r, plainWindow.mRows, view, step == 0, plainBands));
            ASSERT_TRUE(streamed.Write(frame.mRows, r, streamedWindow.mRows, view, step == 0,
                                       streamedBands));
            ASSERT_EQ(streamedWindow.mBytes, plainWindow.mBytes) << "step " << step;
            if (step == 0)
            {
                ASSERT_EQ(streamedWindow.All(), ExpectedWindow(frame, streamedWindow, view));
            }
            ASSERT_EQ(streamedBands.size(), plainBands.size());
            for (size_t i = 0; i < plainBands.size(); ++i)
            {
                EXPECT_EQ(streamedBands[i].mTop, plainBands[i].mTop);
                EXPECT_EQ(streamedBands[i].mBottom, plainBands[i].mBottom);
                EXPECT_EQ(streamedBands[i].mLeft, plainBands[i].mLeft);
                EXPECT_EQ(streamedBands[i].mRight, plainBands[i].mRight);
            }
        }
    }
}

// The chooser tries each way first, then keeps to the cheaper, streaming
// only when it costs clearly less; it tries the other way now and then, and
// a single slow write does not turn it, a lasting change does.
TEST(FrameRowsCopies, ChooserKeepsTheCheaperWayAndFollowsChanges)
{
    RowCopyChooser chooser;
    const size_t bytes = 1 << 20;
    ASSERT_EQ(chooser.Next(), RowCopy::Plain);
    chooser.Took(RowCopy::Plain, 0.05 * bytes, bytes);
    ASSERT_EQ(chooser.Next(), RowCopy::Streaming);
    // A little cheaper is not enough.
    chooser.Took(RowCopy::Streaming, 0.048 * bytes, bytes);
    // Counts the plain and the streamed writes of the next n.
    const auto next = [&](int n, double plainCost, double streamedCost)
    {
        int streamed = 0;
        for (int i = 0; i < n; ++i)
        {
            const RowCopy how = chooser.Next();
            streamed += how == RowCopy::Streaming;
            chooser.Took(how, (how == RowCopy::Plain ? plainCost : streamedCost) * bytes, bytes);
        }
        return streamed;
    };
    EXPECT_EQ(next(64, 0.05, 0.048), 2);
    // Plain writes grow dear for good: the next tries find streaming cheaper.
    next(96, 0.15, 0.03);
    EXPECT_EQ(next(64, 0.15, 0.03), 62);
    // One plain write slowed down a great deal while plain was kept.
    RowCopyChooser steady;
    steady.Took(RowCopy::Plain, 0.05 * bytes, bytes);
    steady.Took(RowCopy::Streaming, 0.06 * bytes, bytes);
    steady.Took(RowCopy::Plain, 100.0 * bytes, bytes);
    EXPECT_EQ(steady.Next(), RowCopy::Plain);
}

} // namespace
