#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/display_capture.h"
#include "platform/sdl/window_sdl.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/xe_child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

using namespace platform;

namespace
{

// A display whose surfaces use the given XE_DISPLAY_FORMAT (null = default).
std::unique_ptr<Display> MakeDisplay(const char* format)
{
    if (format)
        setenv("XE_DISPLAY_FORMAT", format, 1);
    else
        unsetenv("XE_DISPLAY_FORMAT");
    std::unique_ptr<Display> d;
    EXPECT_EQ(Display::Create(d), DD_OK);
    unsetenv("XE_DISPLAY_FORMAT");
    return d;
}

SurfacePtr MakeSurface(Display& d, int w, int h)
{
    SurfaceDesc desc;
    desc.mCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.mWidth = w;
    desc.mHeight = h;
    SurfacePtr s;
    EXPECT_EQ(d.CreateSurface(desc, s), DD_OK);
    return s;
}

uint32_t Get(Surface& s, int x, int y)
{
    LockedSurface l;
    s.Lock(l);
    const uint8_t* row = l.mPixels + size_t(y) * size_t(l.mPitch);
    uint32_t v = l.mBits == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                               : reinterpret_cast<const uint32_t*>(row)[x];
    s.Unlock();
    return v;
}

void Set(Surface& s, int x, int y, uint32_t v)
{
    LockedSurface l;
    s.Lock(l);
    uint8_t* row = l.mPixels + size_t(y) * size_t(l.mPitch);
    if (l.mBits == 16)
        reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
    else
        reinterpret_cast<uint32_t*>(row)[x] = v;
    s.Unlock();
}

// Row-major pixel values of the whole surface.
std::vector<uint32_t> Pixels(Surface& s)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            out.push_back(Get(s, x, y));
    return out;
}

void Load(Surface& s, const std::vector<uint32_t>& px)
{
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            Set(s, x, y, px[size_t(y * s.Width() + x)]);
}

struct FormatCase
{
    const char* mEnv;
    PixelFormat mFormat;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << (c.mEnv ? c.mEnv : "default");
}

class DisplayFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(DisplayFormats, SurfacesLockWithTheFormatAndAPitchOfTheirOwn)
{
    const FormatCase& c = GetParam();
    auto d = MakeDisplay(c.mEnv);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetDisplayFormat(), c.mFormat);
    // An odd width shows a pitch that is not simply width x bytes.
    auto s = MakeSurface(*d, 3, 2);
    ASSERT_TRUE(s);
    LockedSurface l;
    ASSERT_EQ(s->Lock(l), DD_OK);
    EXPECT_EQ(l.mBits, c.mFormat.mBits);
    EXPECT_EQ(l.mRedMask, c.mFormat.mRedMask);
    EXPECT_EQ(l.mGreenMask, c.mFormat.mGreenMask);
    EXPECT_EQ(l.mBlueMask, c.mFormat.mBlueMask);
    EXPECT_EQ(l.mWidth, 3);
    EXPECT_EQ(l.mHeight, 2);
    EXPECT_GE(l.mPitch, 3 * c.mFormat.mBits / 8);
    EXPECT_EQ(l.mPitch % 4, 0);
    // Nested locks are counted; a new surface is black.
    LockedSurface inner;
    ASSERT_EQ(s->Lock(inner), DD_OK);
    EXPECT_EQ(inner.mPixels, l.mPixels);
    EXPECT_EQ(s->LockCount(), 2);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 3 * c.mFormat.mBits / 8; ++i)
            EXPECT_EQ(l.mPixels[y * l.mPitch + i], 0);
    EXPECT_EQ(s->Unlock(), DD_OK);
    EXPECT_EQ(s->Unlock(), DD_OK);
    EXPECT_EQ(s->Unlock(), DDERR_NOTLOCKED);
}

INSTANTIATE_TEST_SUITE_P(Each, DisplayFormats,
                         ::testing::Values(FormatCase{nullptr, {32, 0xFF0000, 0xFF00, 0xFF}},
                                           FormatCase{"8888", {32, 0xFF0000, 0xFF00, 0xFF}},
                                           FormatCase{"565", {16, 0xF800, 0x07E0, 0x001F}},
                                           FormatCase{"555", {16, 0x7C00, 0x03E0, 0x001F}},
                                           FormatCase{"BGR565", {16, 0x001F, 0x07E0, 0xF800}}));

TEST(DisplayFormat, NamesDepthsAndWidening)
{
    PixelLayout l;
    EXPECT_FALSE(ParseDisplayFormat("24", l));
    EXPECT_FALSE(ParseDisplayFormat("", l));
    ASSERT_TRUE(ParseDisplayFormat("bgr565", l));
    EXPECT_EQ(l, PixelLayout::BGR565);
    EXPECT_EQ(DesktopDepth(24, 4), 32);
    EXPECT_EQ(DesktopDepth(24, 3), 24);
    EXPECT_EQ(DesktopDepth(16, 2), 16);
    EXPECT_EQ(PixelToArgb(0xFFFF, FormatOf(PixelLayout::RGB565)), 0xFFFFFFFFu);
    EXPECT_EQ(PixelToArgb(0xF800, FormatOf(PixelLayout::BGR565)), 0xFF0000FFu);
    EXPECT_EQ(PixelToArgb(0x7C00, FormatOf(PixelLayout::RGB555)), 0xFFFF0000u);
    EXPECT_EQ(PixelToArgb(0xAB123456, FormatOf(PixelLayout::XRGB8888)), 0xFF123456u);
}

// Blits, on 32-bit and 16-bit surfaces alike.
class DisplayBlt : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        mDisplay = MakeDisplay(GetParam());
        ASSERT_TRUE(mDisplay);
        m32 = mDisplay->GetDisplayFormat().mBits == 32;
    }
    std::unique_ptr<Display> mDisplay;
    bool m32 = true;
};

TEST_P(DisplayBlt, ColourKeySkipsKeyedPixelsOnTheirChannelBitsOnly)
{
    auto src = MakeSurface(*mDisplay, 4, 1);
    auto dst = MakeSurface(*mDisplay, 4, 1);
    const uint32_t key = m32 ? 0x00FF00FFu : 0xF81Fu;
    const uint32_t a = m32 ? 0x00123456u : 0x1234u;
    const uint32_t b = m32 ? 0x00ABCDEFu : 0xABCDu;
    // On 32-bit the top byte is no channel: the key still matches.
    const uint32_t keyWithTop = m32 ? 0x7F000000u | key : key;
    Load(*src, {key, a, keyWithTop, b});
    const uint32_t f = m32 ? 0x00010203u : 0x0102u;
    Load(*dst, {f, f, f, f});

    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC),
              DDERR_COLORKEYNOTSET);
    src->SetColorKey(key);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC), DD_OK);
    EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{f, a, f, b}));
    // Without the flag the key is ignored.
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT), DD_OK);
    EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{key, a, keyWithTop, b}));
}

TEST_P(DisplayBlt, StretchesNearestNeighbourBothWays)
{
    auto src = MakeSurface(*mDisplay, 2, 2);
    Load(*src, {1, 2, 3, 4});
    auto big = MakeSurface(*mDisplay, 5, 4);
    SurfaceRect to{1, 0, 5, 4};
    ASSERT_EQ(big->Blt(&to, src.get(), nullptr, DDBLT_WAIT), DD_OK);
    EXPECT_EQ(Pixels(*big), (std::vector<uint32_t>{0, 1, 1, 2, 2, //
                                                   0, 1, 1, 2, 2, //
                                                   0, 3, 3, 4, 4, //
                                                   0, 3, 3, 4, 4}));
    // Shrinking samples the pixel under each destination centre.
    auto row = MakeSurface(*mDisplay, 4, 1);
    Load(*row, {10, 11, 12, 13});
    auto half = MakeSurface(*mDisplay, 2, 1);
    ASSERT_EQ(half->Blt(nullptr, row.get(), nullptr, DDBLT_WAIT), DD_OK);
    EXPECT_EQ(Pixels(*half), (std::vector<uint32_t>{11, 13}));
}

TEST_P(DisplayBlt, FillAndOverlappingCopyWithinOneSurface)
{
    auto s = MakeSurface(*mDisplay, 4, 2);
    SurfaceRect r{1, 1, 3, 2};
    ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, 0x1F), DD_OK);
    EXPECT_EQ(Pixels(*s), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0x1F, 0x1F, 0}));

    Load(*s, {1, 2, 3, 4, 5, 6, 7, 8});
    SurfaceRect from{0, 0, 3, 2}, to{1, 0, 4, 2};
    ASSERT_EQ(s->Blt(&to, s.get(), &from, DDBLT_WAIT), DD_OK);
    EXPECT_EQ(Pixels(*s), (std::vector<uint32_t>{1, 1, 2, 3, 5, 5, 6, 7}));
}

TEST_P(DisplayBlt, BadRectanglesAndLockedSurfacesCopyNothing)
{
    auto src = MakeSurface(*mDisplay, 4, 4);
    auto dst = MakeSurface(*mDisplay, 4, 4);
    Load(*src, std::vector<uint32_t>(16, 7));
    const std::vector<uint32_t> before = Pixels(*dst);
    struct Case
    {
        SurfaceRect mDst, mSrc;
        bool mDstBad;
    };
    const SurfaceRect whole{0, 0, 4, 4};
    const Case cases[] = {
        {{1, 1, 5, 4}, whole, true},         // destination past the right edge
        {{-1, 0, 3, 4}, whole, true},        // destination left of the surface
        {{2, 2, 2, 4}, whole, true},         // empty destination
        {{3, 0, 1, 4}, whole, true},         // inverted destination
        {{0, 0, 4, 4}, {0, 2, 4, 5}, false}, // source past the bottom
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(dst->Blt(&c.mDst, src.get(), &c.mSrc, DDBLT_WAIT), DDERR_INVALIDRECT);
        if (c.mDstBad)
        {
            EXPECT_EQ(dst->Blt(&c.mDst, nullptr, nullptr, DDBLT_COLORFILL, 9), DDERR_INVALIDRECT);
        }
    }
    EXPECT_EQ(Pixels(*dst), before);

    LockedSurface l;
    src->Lock(l);
    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT), DDERR_SURFACEBUSY);
    src->Unlock();
    EXPECT_EQ(Pixels(*dst), before);
}

INSTANTIATE_TEST_SUITE_P(Formats, DisplayBlt, ::testing::Values("8888", "565"));

TEST(DisplayHooks, FailNextSurfaceCreationOnce)
{
    display_test::Reset();
    auto d = MakeDisplay(nullptr);
    display_test::FailNextSurfaceCreation();
    SurfaceDesc desc;
    desc.mCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.mWidth = desc.mHeight = 8;
    SurfacePtr s;
    EXPECT_EQ(d->CreateSurface(desc, s), DDERR_SURFACELOST);
    EXPECT_FALSE(s);
    EXPECT_EQ(d->CreateSurface(desc, s), DD_OK);
    // Nonsense sizes are refused, huge ones count as out of memory.
    desc.mWidth = 0;
    EXPECT_EQ(d->CreateSurface(desc, s), DDERR_INVALIDPARAMS);
    desc.mWidth = desc.mHeight = 30000;
    EXPECT_EQ(d->CreateSurface(desc, s), DDERR_OUTOFMEMORY);
}

// A window with a display on it, windowed, with a primary.
class DisplayOnWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display_test::Reset();
        unsetenv("XE_DISPLAY_FORMAT");
        std::string error;
        mWindow = Window::Create("Display test", 64, 48, false, &error);
        ASSERT_TRUE(mWindow) << error;
        ASSERT_EQ(Display::Create(mDisplay), DD_OK);
        mDisplay->SetKeepPresentedFrame(true);
    }
    void TearDown() override { display_test::Reset(); }

    SurfacePtr Primary(uint32_t caps = 0, int backBuffers = 0)
    {
        SurfaceDesc desc;
        desc.mCaps = DDSCAPS_PRIMARYSURFACE | caps;
        desc.mBackBufferCount = backBuffers;
        SurfacePtr p;
        EXPECT_EQ(mDisplay->CreateSurface(desc, p), DD_OK);
        return p;
    }

    std::vector<uint32_t> Presented()
    {
        PresentedFrame f;
        EXPECT_TRUE(mDisplay->ReadPresentedFrame(f));
        return f.mPixels;
    }

    std::unique_ptr<Window> mWindow;
    std::unique_ptr<Display> mDisplay;
};

TEST_F(DisplayOnWindow, PresentsThePrimaryAndKeepsWhatWasShown)
{
    SurfaceDesc desc;
    desc.mCaps = DDSCAPS_PRIMARYSURFACE;
    SurfacePtr none;
    EXPECT_EQ(mDisplay->CreateSurface(desc, none), DDERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_NORMAL), DD_OK);
    SurfacePtr primary = Primary();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->Width(), 64);
    EXPECT_EQ(primary->Height(), 48);
    EXPECT_EQ(mDisplay->CreateSurface(desc, none), DDERR_PRIMARYSURFACEALREADYEXISTS);

    std::vector<uint32_t> frame(64 * 48);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    Load(*primary, frame);
    ASSERT_EQ(mDisplay->Present(), DD_OK);
    EXPECT_EQ(Presented(), frame);
    EXPECT_EQ(mDisplay->PresentCount(), 1u);

    // A dirty rectangle presents too; a rectangle off the primary does not.
    Set(*primary, 5, 5, 0xABCDEF);
    frame[5 * 64 + 5] = 0xABCDEF;
    SurfaceRect dirty{4, 4, 8, 8};
    ASSERT_EQ(mDisplay->Present(&dirty), DD_OK);
    EXPECT_EQ(Presented(), frame);
    SurfaceRect off{60, 40, 65, 48};
    EXPECT_EQ(mDisplay->Present(&off), DDERR_INVALIDRECT);

    display_test::FailNextPresent();
    Set(*primary, 0, 0, 0x111111);
    EXPECT_EQ(mDisplay->Present(), DDERR_SURFACELOST);
    EXPECT_EQ(Presented(), frame);
    EXPECT_EQ(mDisplay->PresentCount(), 2u);
    EXPECT_EQ(mDisplay->Present(), DD_OK);
    EXPECT_EQ(mDisplay->PresentCount(), 3u);

    // A lost display (a device reset) stays lost until the primary is made
    // again, as the restore does.
    display_test::LoseSurfaces();
    EXPECT_EQ(mDisplay->Present(), DDERR_SURFACELOST);
    EXPECT_EQ(mDisplay->Present(), DDERR_SURFACELOST);
    primary.reset();
    primary = Primary();
    ASSERT_TRUE(primary);
    Load(*primary, frame);
    EXPECT_EQ(mDisplay->Present(), DD_OK);
    EXPECT_EQ(Presented(), frame);
}

TEST_F(DisplayOnWindow, PresentAskedOnAnotherThreadWaitsForTheDisplayThread)
{
    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_NORMAL), DD_OK);
    SurfacePtr primary = Primary();
    EXPECT_FALSE(mDisplay->PresentPending());
    HResult hr = DDERR_GENERIC;
    Thread t;
    t.Start(
        [&]
        {
            SurfaceRect r{0, 0, 8, 8};
            hr = mDisplay->Present(&r);
        });
    t.Join();
    EXPECT_EQ(hr, DD_OK);
    EXPECT_EQ(mDisplay->PresentCount(), 0u);
    EXPECT_TRUE(mDisplay->PresentPending());
    EXPECT_EQ(mDisplay->PresentCount(), 1u);
    EXPECT_FALSE(mDisplay->PresentPending());
}

TEST_F(DisplayOnWindow, FullScreenModeAndFlip)
{
    EXPECT_EQ(mDisplay->SetDisplayMode(64, 48, 32), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
              DD_OK);
    display_test::FailNextModeSet();
    EXPECT_EQ(mDisplay->SetDisplayMode(80, 60, 32), DDERR_SURFACELOST);
    EXPECT_EQ(mDisplay->SetDisplayMode(80, 60, 24), DDERR_INVALIDMODE);
    ASSERT_EQ(mDisplay->SetDisplayMode(80, 60, 16), DD_OK);
    EXPECT_TRUE(mWindow->IsFullScreen());
    // The mode's depth decides the format when nothing else asks.
    EXPECT_EQ(mDisplay->GetDisplayFormat(), FormatOf(PixelLayout::RGB565));

    SurfacePtr primary = Primary(DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->Width(), 80);
    SurfacePtr back;
    ASSERT_EQ(primary->GetAttachedSurface(back), DD_OK);
    std::vector<uint32_t> frame(80 * 60, 0x07E0);
    frame[0] = 0xF800;
    Load(*back, frame);
    ASSERT_EQ(mDisplay->Flip(), DD_OK);
    EXPECT_EQ(Presented(), frame);
    EXPECT_EQ(Pixels(*primary), frame);
    EXPECT_EQ(Pixels(*back), std::vector<uint32_t>(80 * 60, 0));

    ASSERT_EQ(mDisplay->RestoreDisplayMode(), DD_OK);
    EXPECT_FALSE(mWindow->IsFullScreen());
}

// The same on each way to the window: through its renderer and into its own
// surface.
class DisplayPaths : public DisplayOnWindow,
                     public ::testing::WithParamInterface<display_test::PresentPath>
{
protected:
    void SetUp() override
    {
        DisplayOnWindow::SetUp();
        display_test::ForcePresentPath(GetParam());
        display_test::CaptureScreen(true);
    }

    // What the window shows, as 0xFFRRGGBB.
    static std::vector<uint32_t> Screen(int& w, int& h)
    {
        std::vector<uint32_t> px;
        EXPECT_TRUE(display_test::ReadCapturedScreen(w, h, px));
        return px;
    }
    static std::vector<uint32_t> Screen()
    {
        int w = 0, h = 0;
        return Screen(w, h);
    }
    bool OnSurface() const { return GetParam() == display_test::PresentPath::WindowSurface; }
};

std::vector<uint32_t> Opaque(std::vector<uint32_t> px)
{
    for (uint32_t& p : px)
        p |= 0xFF000000u;
    return px;
}

std::vector<uint32_t> Pattern(size_t n, uint32_t seed)
{
    std::vector<uint32_t> px(n);
    for (size_t i = 0; i < n; ++i)
        px[i] = uint32_t((i + seed) * 2654435761u) & 0xFFFFFF;
    return px;
}

// What reaches the screen: the frame alone where it fills the output, and
// the frame with black bars where its shape differs from the desktop's, even
// over an earlier frame that filled the whole output.
TEST_P(DisplayPaths, ScreenShowsTheFrameAndBlackBarsOnly)
{
    auto screen = [](int& w, int& h) { return Screen(w, h); };
    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_NORMAL), DD_OK);
    SurfacePtr primary = Primary();
    ASSERT_TRUE(primary);
    for (uint32_t seed : {1u, 2u})
    {
        std::vector<uint32_t> frame = Pattern(64 * 48, seed);
        Load(*primary, frame);
        ASSERT_EQ(mDisplay->Present(), DD_OK);
        EXPECT_EQ(mDisplay->PresentedOnWindowSurface(), OnSurface());
        int w = 0, h = 0;
        std::vector<uint32_t> shown = screen(w, h);
        ASSERT_EQ(w, 64);
        ASSERT_EQ(h, 48);
        EXPECT_EQ(shown, Opaque(frame));
    }
    primary.reset();

    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
              DD_OK);
    int dw = 0, dh = 0;
    for (auto [mw, mh, colour] : {std::tuple{64, 48, 0xFFFFFFu}, std::tuple{64, 16, 0x00FF00u}})
    {
        ASSERT_EQ(mDisplay->SetDisplayMode(mw, mh, 32), DD_OK);
        primary = Primary();
        ASSERT_TRUE(primary);
        Load(*primary, std::vector<uint32_t>(size_t(mw) * size_t(mh), colour));
        ASSERT_EQ(mDisplay->Present(), DD_OK);
        std::vector<uint32_t> shown = screen(dw, dh);
        ASSERT_EQ(shown.size(), size_t(dw) * size_t(dh));
        // The frame scaled as large as it fits, centred, black around it;
        // pixels a step away from each edge, as the edge itself may round.
        const double scale = std::min(double(dw) / mw, double(dh) / mh);
        const int fw = int(mw * scale), fh = int(mh * scale);
        const int left = (dw - fw) / 2, top = (dh - fh) / 2;
        const int xs[] = {0, left - 2, left + 1, dw / 2, left + fw - 2, left + fw + 1, dw - 1};
        const int ys[] = {0, top - 2, top + 1, dh / 2, top + fh - 2, top + fh + 1, dh - 1};
        for (int y : ys)
            for (int x : xs)
            {
                if (x < 0 || y < 0 || x >= dw || y >= dh)
                    continue;
                const bool inFrame = x > left && x < left + fw - 1 && y > top && y < top + fh - 1;
                const bool inBar = x < left - 1 || x > left + fw || y < top - 1 || y > top + fh;
                if (inFrame || inBar)
                {
                    EXPECT_EQ(shown[size_t(y) * size_t(dw) + size_t(x)],
                              0xFF000000u | (inFrame ? colour : 0u))
                        << mw << "x" << mh << " at " << x << "," << y << " of " << dw << "x" << dh;
                }
            }
        primary.reset();
    }
    ASSERT_EQ(mDisplay->RestoreDisplayMode(), DD_OK);
}

INSTANTIATE_TEST_SUITE_P(Both, DisplayPaths,
                         ::testing::Values(display_test::PresentPath::Renderer,
                                           display_test::PresentPath::WindowSurface),
                         [](const auto& info) {
                             return info.param == display_test::PresentPath::Renderer
                                        ? "Renderer"
                                        : "WindowSurface";
                         });

// After a few changed pixels, a rectangle and a change of everything, the
// screen shows what was presented and nothing of an older frame; a
// rectangle shows only what lies in it.
TEST_P(DisplayPaths, ChangedRowsRectanglesAndWholeChangesLeaveNothingStale)
{
    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_NORMAL), DD_OK);
    SurfacePtr primary = Primary();
    ASSERT_TRUE(primary);
    std::vector<uint32_t> frame = Pattern(64 * 48, 3);
    Load(*primary, frame);
    ASSERT_EQ(mDisplay->Present(), DD_OK);
    ASSERT_EQ(Screen(), Opaque(frame));

    // A few pixels, the last of a row among them.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 1}, std::pair{30, 24}, std::pair{5, 47}})
    {
        frame[size_t(y * 64 + x)] ^= 0x00FFFFFFu;
        Set(*primary, x, y, frame[size_t(y * 64 + x)]);
    }
    ASSERT_EQ(mDisplay->Present(), DD_OK);
    EXPECT_EQ(Screen(), Opaque(frame));

    // A rectangle: what changed outside it waits for its own present.
    const std::vector<uint32_t> next = Pattern(64 * 48, 4);
    Load(*primary, next);
    const SurfaceRect r{10, 8, 40, 30};
    for (int y = r.mTop; y < r.mBottom; ++y)
        for (int x = r.mLeft; x < r.mRight; ++x)
            frame[size_t(y * 64 + x)] = next[size_t(y * 64 + x)];
    ASSERT_EQ(mDisplay->Present(&r), DD_OK);
    EXPECT_EQ(Screen(), Opaque(frame));

    ASSERT_EQ(mDisplay->Present(), DD_OK);
    EXPECT_EQ(Screen(), Opaque(next));
    EXPECT_EQ(Presented(), next);
}

// Scaled into bars in full screen, a present of a few changed rows shows
// what a first present of the same frame shows.
TEST_P(DisplayPaths, ScaledChangesShowAsAFirstPresentWould)
{
    const auto show = [&](std::unique_ptr<Display>& display, const std::vector<uint32_t>* before,
                          const std::vector<uint32_t>& frame)
    {
        EXPECT_EQ(display->SetCooperativeLevel(mWindow.get(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
                  DD_OK);
        EXPECT_EQ(display->SetDisplayMode(64, 16, 32), DD_OK);
        SurfaceDesc desc;
        desc.mCaps = DDSCAPS_PRIMARYSURFACE;
        SurfacePtr primary;
        EXPECT_EQ(display->CreateSurface(desc, primary), DD_OK);
        if (!primary)
            return std::vector<uint32_t>();
        if (before)
        {
            Load(*primary, *before);
            EXPECT_EQ(display->Present(), DD_OK);
        }
        Load(*primary, frame);
        EXPECT_EQ(display->Present(), DD_OK);
        return Screen();
    };
    const std::vector<uint32_t> first = Pattern(64 * 16, 5);
    std::vector<uint32_t> frame = first;
    for (int x = 0; x < 64; ++x)
        frame[size_t(64 * 7 + x)] = 0x00FF00u;
    frame[64 * 15 + 63] = 0xFF00FFu;
    const std::vector<uint32_t> changed = show(mDisplay, &first, frame);
    ASSERT_FALSE(changed.empty());

    std::unique_ptr<Display> fresh;
    ASSERT_EQ(Display::Create(fresh), DD_OK);
    EXPECT_EQ(show(fresh, nullptr, frame), changed);
    fresh->RestoreDisplayMode();
    mDisplay->RestoreDisplayMode();
}

// Both ways show the same picture, in each display format: at the frame's
// own size, and scaled into bars of either side. Scaled, a window pixel whose centre falls exactly
// on the edge between two frame pixels may show either (the renderer's choice there follows its own
// rounding); every other pixel is the same.
TEST_F(DisplayOnWindow, TheWindowSurfaceShowsWhatTheRendererShows)
{
    display_test::CaptureScreen(true);
    struct Mode
    {
        bool mFull;
        int mWidth, mHeight;
        const char* mFormat;
    };
    for (const Mode& m :
         {Mode{false, 64, 48, nullptr}, Mode{false, 64, 48, "565"}, Mode{false, 64, 48, "555"},
          Mode{false, 64, 48, "bgr565"}, Mode{true, 64, 16, nullptr}, Mode{true, 24, 40, nullptr},
          Mode{true, 40, 24, "565"}, Mode{true, 37, 11, nullptr}, Mode{true, 100, 30, nullptr},
          Mode{true, 30, 100, nullptr}, Mode{true, 17, 13, nullptr}, Mode{true, 96, 72, nullptr}})
    {
        std::vector<uint32_t> frame = Pattern(size_t(m.mWidth) * size_t(m.mHeight), 9);
        std::vector<uint32_t> shown[2];
        std::vector<uint32_t> expected; // the frame as 0xFFRRGGBB
        int w = 0, h = 0;
        bool gl = false;
        for (int i = 0; i < 2; ++i)
        {
            display_test::ForcePresentPath(i == 0 ? display_test::PresentPath::Renderer
                                                  : display_test::PresentPath::WindowSurface);
            std::unique_ptr<Display> d = MakeDisplay(m.mFormat);
            ASSERT_TRUE(d);
            ASSERT_EQ(d->SetCooperativeLevel(mWindow.get(), m.mFull
                                                                ? DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE
                                                                : DDSCL_NORMAL),
                      DD_OK);
            if (m.mFull)
            {
                ASSERT_EQ(d->SetDisplayMode(m.mWidth, m.mHeight, 32), DD_OK);
            }
            SurfaceDesc desc;
            desc.mCaps = DDSCAPS_PRIMARYSURFACE;
            SurfacePtr primary;
            ASSERT_EQ(d->CreateSurface(desc, primary), DD_OK);
            const PixelFormat format = primary->Format();
            for (uint32_t& p : frame)
                p &= format.mRedMask | format.mGreenMask | format.mBlueMask;
            Load(*primary, frame);
            ASSERT_EQ(d->Present(), DD_OK);
            EXPECT_EQ(d->PresentedOnWindowSurface(), i == 1);
            if (i == 0)
                gl = DescribeRenderer(mWindow->Native()->mRenderer).mName.compare(0, 6, "opengl") ==
                     0;
            expected.clear();
            for (uint32_t p : frame)
                expected.push_back(PixelToArgb(p, format));
            ASSERT_TRUE(display_test::ReadCapturedScreen(w, h, shown[i]));
            d->RestoreDisplayMode();
        }
        ASSERT_EQ(shown[0].size(), shown[1].size());
        // SDL's software renderer (a video driver without GL) scales by
        // rounding of its own.
        if (m.mFull && !gl)
            continue;
        const FrameView v = FitFrame(w, h, m.mWidth, m.mHeight);
        // A window pixel's centre on an edge between frame pixels, along a
        // span of `to` window pixels showing `from` frame pixels.
        const auto onEdge = [](int i, int from, int to)
        { return (int64_t(2 * i + 1) * from) % (int64_t(2) * to) == 0; };
        int ties = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t at = size_t(y) * size_t(w) + size_t(x);
                if (shown[0][at] == shown[1][at])
                    continue;
                const bool inside =
                    x >= v.mLeft && y >= v.mTop && x < v.mLeft + v.mWidth && y < v.mTop + v.mHeight;
                ASSERT_TRUE(inside && (onEdge(x - v.mLeft, m.mWidth, v.mWidth) ||
                                       onEdge(y - v.mTop, m.mHeight, v.mHeight)))
                    << m.mWidth << "x" << m.mHeight << " " << (m.mFormat ? m.mFormat : "8888")
                    << " differs at " << x << "," << y;
                ++ties;
            }
        // At the frame's own size every pixel is the same; a 32-bit frame
        // shows its own values (16-bit ones are widened as SDL widens them).
        if (!m.mFull)
        {
            EXPECT_EQ(ties, 0);
        }
        if (!m.mFull && !m.mFormat)
        {
            EXPECT_EQ(shown[1], expected);
        }
    }
}

// A frame shown from a surface other than the primary: no copy into the
// primary, which keeps its pixels; presents of the primary still waiting
// would bring them back, so they are dropped.
TEST_F(DisplayOnWindow, PresentFromShowsAnotherSurfaceAndLeavesThePrimary)
{
    display_test::CaptureScreen(true);
    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_NORMAL), DD_OK);
    SurfacePtr primary = Primary();
    ASSERT_TRUE(primary);
    SurfacePtr draw = MakeSurface(*mDisplay, 64, 48);
    const std::vector<uint32_t> frame = Pattern(64 * 48, 11);
    Load(*draw, frame);

    Thread t;
    t.Start(
        [&]
        {
            SurfaceRect r{0, 0, 8, 8};
            mDisplay->Present(&r);
        });
    t.Join();
    ASSERT_EQ(mDisplay->PresentFrom(*draw), DD_OK);
    EXPECT_FALSE(mDisplay->PresentPending());
    EXPECT_EQ(mDisplay->PresentCount(), 1u);
    EXPECT_EQ(Presented(), frame);
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(display_test::ReadCapturedScreen(w, h, shown));
    for (size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(shown[i], frame[i] | 0xFF000000u) << i;
    EXPECT_EQ(Pixels(*primary), std::vector<uint32_t>(64 * 48, 0));

    // A rectangle of it; then surfaces that cannot stand for the primary.
    Set(*draw, 3, 3, 0x123456);
    SurfaceRect r{2, 2, 6, 6};
    ASSERT_EQ(mDisplay->PresentFrom(*draw, &r), DD_OK);
    EXPECT_EQ(Presented()[3 * 64 + 3], 0x123456u);
    SurfacePtr small = MakeSurface(*mDisplay, 32, 48);
    EXPECT_EQ(mDisplay->PresentFrom(*small), DDERR_INVALIDPARAMS);
    auto narrow = MakeDisplay("565");
    SurfacePtr other = MakeSurface(*narrow, 64, 48);
    EXPECT_EQ(mDisplay->PresentFrom(*other), DDERR_INVALIDPIXELFORMAT);
    SurfaceRect off{60, 40, 65, 48};
    EXPECT_EQ(mDisplay->PresentFrom(*draw, &off), DDERR_INVALIDRECT);
    HResult fromThread = DD_OK;
    t.Start([&] { fromThread = mDisplay->PresentFrom(*draw); });
    t.Join();
    EXPECT_EQ(fromThread, DDERR_INVALIDPARAMS);
    display_test::FailNextPresent();
    EXPECT_EQ(mDisplay->PresentFrom(*draw), DDERR_SURFACELOST);
    EXPECT_EQ(mDisplay->PresentCount(), 2u);
}

// What the window's own surface shows of a frame presented unscaled comes
// back as it was sent, whole or after a part; nothing comes back from
// another thread, into another size, or after frames went through the
// renderer, whose pixels are not read.
TEST_F(DisplayOnWindow, ReadShownGivesBackTheFrameTheWindowSurfaceShows)
{
    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_NORMAL), DD_OK);
    SurfacePtr primary = Primary();
    ASSERT_TRUE(primary);
    SurfacePtr draw = MakeSurface(*mDisplay, 64, 48);
    std::vector<uint32_t> frame = Pattern(64 * 48, 5);
    Load(*draw, frame);
    EXPECT_FALSE(mDisplay->CanReadShown(*primary));
    EXPECT_EQ(mDisplay->ReadShown(*primary), DDERR_UNSUPPORTED);

    ASSERT_EQ(mDisplay->PresentFrom(*draw), DD_OK);
    ASSERT_TRUE(mDisplay->PresentedOnWindowSurface());
    EXPECT_TRUE(mDisplay->CanReadShown(*primary));
    ASSERT_EQ(mDisplay->ReadShown(*primary), DD_OK);
    EXPECT_EQ(Pixels(*primary), frame);

    // After a part; the draw surface changed outside it too, unsent.
    Set(*draw, 10, 10, 0x00ABCD);
    Set(*draw, 40, 30, 0x654321);
    frame[30 * 64 + 40] = 0x654321;
    SurfaceRect r{36, 28, 44, 34};
    ASSERT_EQ(mDisplay->PresentFrom(*draw, &r), DD_OK);
    ASSERT_EQ(mDisplay->ReadShown(*primary), DD_OK);
    EXPECT_EQ(Pixels(*primary), frame);

    Thread t;
    HResult fromThread = DD_OK;
    t.Start([&] { fromThread = mDisplay->ReadShown(*primary); });
    t.Join();
    EXPECT_EQ(fromThread, DDERR_INVALIDPARAMS);
    SurfacePtr small = MakeSurface(*mDisplay, 32, 48);
    EXPECT_FALSE(mDisplay->CanReadShown(*small));
    EXPECT_EQ(mDisplay->ReadShown(*small), DDERR_UNSUPPORTED);
    LockedSurface l;
    ASSERT_EQ(primary->Lock(l), DD_OK);
    EXPECT_EQ(mDisplay->ReadShown(*primary), DDERR_SURFACEBUSY);
    primary->Unlock();

    display_test::ForcePresentPath(display_test::PresentPath::Renderer);
    ASSERT_EQ(mDisplay->PresentFrom(*draw), DD_OK);
    ASSERT_FALSE(mDisplay->PresentedOnWindowSurface());
    EXPECT_FALSE(mDisplay->CanReadShown(*primary));
    EXPECT_EQ(mDisplay->ReadShown(*primary), DDERR_UNSUPPORTED);
}

// Where the renderer draws on the processor the frames go into the window's
// own surface and the renderer is given up; a 3D device brings it back, and
// the frames go through it while the device lives.
TEST_F(DisplayOnWindow, FramesGoThroughTheRendererOnlyWhileItIsNeeded)
{
    display_test::CaptureScreen(true);
    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_NORMAL), DD_OK);
    SurfacePtr primary = Primary();
    ASSERT_TRUE(primary);
    const std::vector<uint32_t> frame = Pattern(64 * 48, 13);
    Load(*primary, frame);
    ASSERT_EQ(mDisplay->Present(), DD_OK);
    WindowNative& native = *mWindow->Native();
    ASSERT_GE(DefaultRendererOnProcessor(), 0);
    const bool onProcessor = DefaultRendererOnProcessor() == 1;
    EXPECT_EQ(mDisplay->PresentedOnWindowSurface(), onProcessor);
    EXPECT_EQ(native.mRenderer == nullptr, onProcessor);

    auto shows = [&](const std::vector<uint32_t>& expected)
    {
        int w = 0, h = 0;
        std::vector<uint32_t> shown;
        EXPECT_TRUE(display_test::ReadCapturedScreen(w, h, shown));
        for (size_t i = 0; i < shown.size() && i < expected.size(); ++i)
            if (shown[i] != (expected[i] | 0xFF000000u))
                return false;
        return shown.size() == expected.size();
    };
    {
        std::unique_ptr<Device3D> device;
        ASSERT_EQ(CreateDevice3D(mWindow.get(), device), DD_OK);
        EXPECT_TRUE(native.mRenderer);
        ASSERT_EQ(mDisplay->Present(), DD_OK);
        EXPECT_FALSE(mDisplay->PresentedOnWindowSurface());
        EXPECT_TRUE(shows(frame));
        // Forcing the surface does not take the renderer from the device.
        display_test::ForcePresentPath(display_test::PresentPath::WindowSurface);
        ASSERT_EQ(mDisplay->Present(), DD_OK);
        EXPECT_FALSE(mDisplay->PresentedOnWindowSurface());
        display_test::ForcePresentPath(display_test::PresentPath::Auto);
    }
    ASSERT_EQ(mDisplay->Present(), DD_OK);
    EXPECT_EQ(mDisplay->PresentedOnWindowSurface(), onProcessor);
    EXPECT_TRUE(shows(frame));
}

TEST_F(DisplayOnWindow, OutlivingItsWindowIsSafe)
{
    ASSERT_EQ(mDisplay->SetCooperativeLevel(mWindow.get(), DDSCL_NORMAL), DD_OK);
    SurfacePtr primary = Primary();
    ASSERT_EQ(mDisplay->Present(), DD_OK);
    mWindow.reset();
    EXPECT_TRUE(Failed(mDisplay->Present()));
    EXPECT_EQ(mDisplay->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    primary.reset();
    mDisplay.reset();
}

// --- Full screen on a bare X server -------------------------------------------
// With no window manager nobody carries a full-screen request out: the window
// keeps its size while SDL believes it covers the screen. What the X server
// shows must still be the whole frame, fitted to the window's real size, and
// the mouse must point into it where the picture shows.

// One colour per quarter of the frame, so that a crop, a shift or a flip shows.
uint32_t QuarterColour(int x, int y, int width, int height)
{
    static const uint32_t kColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    return kColours[(x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0)];
}

// The frame as the X server shows it, and a mouse position in each quarter.
// Problems go to standard error; the result is their number.
int CheckShownFrame(Window& window, Display& display, const char* stage)
{
    constexpr int kW = 128, kH = 96;
    int problems = 0;
    const auto problem = [&](const std::string& text)
    {
        std::fprintf(stderr, "%s: %s\n", stage, text.c_str());
        ++problems;
    };
    std::vector<MessageRecord> records;
    for (int i = 0; i < 10; ++i)
    {
        records.clear();
        window.PollMessages(records);
        if (Failed(display.Present()))
            problem("present failed");
        usleep(10000);
    }
    int w = 0, h = 0;
    std::vector<uint32_t> shown;
    if (!window_test::ReadScreenPixels(window, &w, &h, shown))
    {
        problem("the X server shows nothing to read");
        return problems;
    }
    const FrameView v = FitFrame(w, h, kW, kH);
    const double scale = double(v.mWidth) / kW;
    for (int fy : {kH / 4, kH * 3 / 4})
        for (int fx : {kW / 4, kW * 3 / 4})
        {
            const int wx = v.mLeft + int(fx * scale), wy = v.mTop + int(fy * scale);
            const uint32_t got = shown[size_t(wy) * size_t(w) + size_t(wx)];
            if (got != QuarterColour(fx, fy, kW, kH))
                problem("window " + std::to_string(w) + "x" + std::to_string(h) + " shows " +
                        std::to_string(got) + " at " + std::to_string(wx) + "," +
                        std::to_string(wy) + " for frame " + std::to_string(fx) + "," +
                        std::to_string(fy));
            window_test::MovePointer(window, wx, wy);
            records.clear();
            window.PollMessages(records);
            intptr_t last = -1;
            for (const MessageRecord& r : records)
                if (r.message == WM_MOUSEMOVE)
                    last = r.lParam;
            if (last != MakeLParam(fx, fy))
                problem("the mouse at window " + std::to_string(wx) + "," + std::to_string(wy) +
                        " is not at frame " + std::to_string(fx) + "," + std::to_string(fy));
        }
    return problems;
}

// The child's exit when the X server would not take it.
constexpr int kNoServer = 77;

// A child's way to the window, from its parent: "renderer", "surface" or
// the display's own choice.
void ForcePathFromEnvironment()
{
    const char* path = std::getenv("XE_TEST_PRESENT_PATH");
    const std::string p = path ? path : "";
    display_test::ForcePresentPath(p == "renderer"  ? display_test::PresentPath::Renderer
                                   : p == "surface" ? display_test::PresentPath::WindowSurface
                                                    : display_test::PresentPath::Auto);
}

// A shown 128 x 96 window and a display over it; false, with why on
// standard error, where the X server gives none.
bool OpenBareX(std::unique_ptr<Window>& window, std::unique_ptr<Display>& display)
{
    std::string error;
    window = Window::Create("Bare X", 128, 96, false, &error);
    if (!window || Display::Create(display) != DD_OK)
    {
        std::fprintf(stderr, "no window or display: %s\n", error.c_str());
        return false;
    }
    window->Show();
    return true;
}

XE_TEST_CHILD(FullScreenOnABareXServer)
{
    ForcePathFromEnvironment();
    std::unique_ptr<Window> window;
    std::unique_ptr<Display> display;
    if (!OpenBareX(window, display))
        return kNoServer;
    if (display->SetCooperativeLevel(window.get(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK ||
        display->SetDisplayMode(128, 96, 32) != DD_OK)
    {
        std::fprintf(stderr, "no full screen\n");
        return 2;
    }
    SurfaceDesc desc;
    desc.mCaps = DDSCAPS_PRIMARYSURFACE;
    SurfacePtr primary;
    if (display->CreateSurface(desc, primary) != DD_OK)
        return 2;
    LockedSurface l;
    primary->Lock(l);
    for (int y = 0; y < l.mHeight; ++y)
        for (int x = 0; x < l.mWidth; ++x)
            reinterpret_cast<uint32_t*>(l.mPixels + size_t(y) * size_t(l.mPitch))[x] =
                QuarterColour(x, y, l.mWidth, l.mHeight);
    primary->Unlock();
    int problems = CheckShownFrame(*window, *display, "full screen");
    display->RestoreDisplayMode();
    problems += CheckShownFrame(*window, *display, "windowed again");
    return problems == 0 ? 0 : 1;
}

// Presents a few times (pumping the window's events between) and compares
// the whole window as the X server shows it with the frame, or a frame
// colour everywhere. Problems go to standard error; the result is their
// number.
int CheckWindowShows(Window& window, Display& display, const std::vector<uint32_t>& frame,
                     const char* stage)
{
    std::vector<MessageRecord> records;
    for (int i = 0; i < 5; ++i)
    {
        records.clear();
        window.PollMessages(records);
        if (Failed(display.Present()))
        {
            std::fprintf(stderr, "%s: present failed\n", stage);
            return 1;
        }
        usleep(20000);
    }
    int w = 0, h = 0;
    std::vector<uint32_t> shown;
    if (!window_test::ReadScreenPixels(window, &w, &h, shown) || shown.size() != frame.size())
    {
        std::fprintf(stderr, "%s: the X server shows no window of the frame's size (%dx%d)\n",
                     stage, w, h);
        return 1;
    }
    int wrong = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        if ((shown[i] & 0xFFFFFFu) != (frame[i] & 0xFFFFFFu) && wrong++ == 0)
            std::fprintf(stderr, "%s: %06x at %zu,%zu where the frame has %06x\n", stage,
                         shown[i] & 0xFFFFFFu, i % size_t(w), i / size_t(w), frame[i]);
    if (wrong)
        std::fprintf(stderr, "%s: %d pixels wrong\n", stage, wrong);
    return wrong ? 1 : 0;
}

// What the window's own surface shows on a real X server after its window
// was hidden and shown again (the server lost its pixels), and after frames
// went through the renderer meanwhile: the frame, though the surface's
// memory held it all along.
XE_TEST_CHILD(WindowSurfaceOnABareXServer)
{
    std::unique_ptr<Window> window;
    std::unique_ptr<Display> display;
    if (!OpenBareX(window, display))
        return kNoServer;
    // The display's own choice: GL on a bare X server draws on the processor.
    SurfaceDesc desc;
    desc.mCaps = DDSCAPS_PRIMARYSURFACE;
    SurfacePtr primary;
    if (display->SetCooperativeLevel(window.get(), DDSCL_NORMAL) != DD_OK ||
        display->CreateSurface(desc, primary) != DD_OK)
        return 2;
    std::vector<uint32_t> quarters(128 * 96), plain(128 * 96, 0x336699u);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            quarters[size_t(y * 128 + x)] = QuarterColour(x, y, 128, 96);
    Load(*primary, quarters);
    int problems = CheckWindowShows(*window, *display, quarters, "first frame");
    if (!display->PresentedOnWindowSurface())
        ++problems;

    window->Hide();
    std::vector<MessageRecord> records;
    for (int i = 0; i < 5; ++i)
    {
        window->PollMessages(records);
        usleep(20000);
    }
    window->Show();
    problems += CheckWindowShows(*window, *display, quarters, "shown again");

    display_test::ForcePresentPath(display_test::PresentPath::Renderer);
    Load(*primary, plain);
    problems += CheckWindowShows(*window, *display, plain, "through the renderer");
    display_test::ForcePresentPath(display_test::PresentPath::WindowSurface);
    Load(*primary, quarters);
    problems += CheckWindowShows(*window, *display, quarters, "back on the surface");
    return problems == 0 ? 0 : 1;
}

// The window's size is asked of the X server when something may have changed
// it, not at every poll and present; a size the window takes behind SDL's
// back (a window manager carrying out the full-screen request late, so that
// SDL, believing it done already, reports nothing) is still followed.
XE_TEST_CHILD(WindowSizeOnABareXServer)
{
    ForcePathFromEnvironment();
    std::unique_ptr<Window> window;
    std::unique_ptr<Display> display;
    if (!OpenBareX(window, display))
        return kNoServer;
    SurfaceDesc desc;
    desc.mCaps = DDSCAPS_PRIMARYSURFACE;
    SurfacePtr primary;
    if (display->SetCooperativeLevel(window.get(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK ||
        display->SetDisplayMode(128, 96, 32) != DD_OK ||
        display->CreateSurface(desc, primary) != DD_OK)
        return 2;
    std::vector<uint32_t> quarters(128 * 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            quarters[size_t(y * 128 + x)] = QuarterColour(x, y, 128, 96);
    Load(*primary, quarters);
    int problems = CheckShownFrame(*window, *display, "full screen nobody carried out");
    const auto countQueries = [&](const char* stage)
    {
        const uint64_t before = window_test::XWindowSizeQueries();
        std::vector<MessageRecord> records;
        for (int i = 0; i < 20; ++i)
        {
            window->PollMessages(records);
            display->Present();
        }
        if (const uint64_t asked = window_test::XWindowSizeQueries() - before)
        {
            std::fprintf(stderr, "%s: size asked %d times in 20 polls and presents\n", stage,
                         int(asked));
            ++problems;
        }
    };
    countQueries("full screen");
    // The whole screen (what SDL believes already), then smaller again.
    for (const auto& size : {std::make_pair(320, 256), std::make_pair(200, 120)})
    {
        if (!window_test::PlaceXWindow(*window, 0, 0, size.first, size.second))
            return 2;
        problems += CheckShownFrame(*window, *display, "resized behind SDL's back");
        countQueries("resized");
    }
    return problems == 0 ? 0 : 1;
}

// Xvfb on a display number it picks; stopped with the object.
class BareXServer
{
public:
    BareXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        const char* args[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              "320x256x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&mPid, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // The server writes its number and a line end once it takes
        // connections; a pipe closed before the line end ends the server.
        mNumberPipe = fds[0];
        std::string number;
        pollfd p{mNumberPipe, POLLIN, 0};
        char c = 0;
        while (mPid > 0 && number.find('\n') == std::string::npos && poll(&p, 1, 60000) == 1 &&
               read(mNumberPipe, &c, 1) == 1)
            number += c;
        if (number.find('\n') != std::string::npos)
            mDisplay = ":" + std::to_string(std::atoi(number.c_str()));
        else
            std::fprintf(stderr, "Xvfb gave no display number\n");
    }
    ~BareXServer()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGTERM);
            int status = 0;
            waitpid(mPid, &status, 0);
        }
        if (mNumberPipe >= 0)
            close(mNumberPipe);
    }
    // Empty when no server could be started.
    const std::string& DisplayName() const { return mDisplay; }

private:
    pid_t mPid = -1;
    int mNumberPipe = -1;
    std::string mDisplay;
};

// The child on a server of its own; its exit code, or -1 when it hangs.
// kNoServer: no server to be had.
int RunOnBareXServer(const char* child)
{
    BareXServer server;
    if (server.DisplayName().empty())
        return kNoServer;
    // The child alone runs on the server.
    const auto swap = [](const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        std::pair<bool, std::string> kept(old != nullptr, old ? old : "");
        setenv(name, value, 1);
        return kept;
    };
    const auto restore = [](const char* name, const std::pair<bool, std::string>& kept)
    {
        if (kept.first)
            setenv(name, kept.second.c_str(), 1);
        else
            unsetenv(name);
    };
    const auto display = swap("DISPLAY", server.DisplayName().c_str());
    const auto driver = swap("SDL_VIDEODRIVER", "x11");
    xetest::ChildProcess process;
    std::string error;
    const bool started = process.Start(child, &error);
    restore("DISPLAY", display);
    restore("SDL_VIDEODRIVER", driver);
    int exitCode = -1;
    if (!started)
        ADD_FAILURE() << error;
    else if (!process.Wait(60000, &exitCode))
        exitCode = -1;
    return exitCode;
}

TEST(DisplayOnBareX, FullScreenNobodyCarriesOutShowsTheWholeFrame)
{
    for (const char* path : {"renderer", "surface"})
    {
        setenv("XE_TEST_PRESENT_PATH", path, 1);
        const int exitCode = RunOnBareXServer("FullScreenOnABareXServer");
        unsetenv("XE_TEST_PRESENT_PATH");
        if (exitCode == kNoServer)
            GTEST_SKIP() << "no X server to be had (Xvfb)";
        EXPECT_NE(exitCode, -1) << path << ": the child hangs";
        EXPECT_EQ(exitCode, 0) << path << ": see the child's lines above";
    }
}

TEST(DisplayOnBareX, TheWindowSizeIsAskedOnlyAfterAChangeAndFollowed)
{
    for (const char* path : {"renderer", "surface"})
    {
        setenv("XE_TEST_PRESENT_PATH", path, 1);
        const int exitCode = RunOnBareXServer("WindowSizeOnABareXServer");
        unsetenv("XE_TEST_PRESENT_PATH");
        if (exitCode == kNoServer)
            GTEST_SKIP() << "no X server to be had (Xvfb)";
        EXPECT_NE(exitCode, -1) << path << ": the child hangs";
        EXPECT_EQ(exitCode, 0) << path << ": see the child's lines above";
    }
}

TEST(DisplayOnBareX, TheWindowSurfaceIsSentWholeWhenTheServerMayShowAnythingElse)
{
    const int exitCode = RunOnBareXServer("WindowSurfaceOnABareXServer");
    if (exitCode == kNoServer)
        GTEST_SKIP() << "no X server to be had (Xvfb)";
    EXPECT_NE(exitCode, -1) << "the child hangs";
    EXPECT_EQ(exitCode, 0) << "see the child's lines above";
}

} // namespace
