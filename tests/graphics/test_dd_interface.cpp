/*
 * Tests DDInterface, the display device, against a platform layer that can keep the last presented
 * frame and inject faults. A fake host supplies fixed answers: a 1024x768 draw size, 32
 * full-screen bits and a 96x96 cursor area. It also records what Init reports back. Each fixture
 * test opens a window, calls Init, paints the draw surface with a known pattern, calls Redraw and
 * compares the frame the platform kept with the painted pixels. SetUp and TearDown reset the
 * platform::display_test hooks and clear XE_DISPLAY_FORMAT, so an injected fault or format never
 * carries into the next test. Free-standing tests cover result names, the aspect helpers and
 * DXErrorName.
 */
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_dx_errors.h"
#include "platform/display.h"
#include "platform/display_capture.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

using namespace FrameworkX;

namespace
{

// Most answers are fixed. mPageFlip lets a test switch full screen between flipping and copying.
// mVSyncBroken and mMouseMap only record what the display tells the host, so tests can check them
// after Init.
class FakeHost : public DisplayHost
{
public:
    int GetDrawWidth() const override { return 1024; }
    int GetDrawHeight() const override { return 768; }
    int GetFullScreenBits() const override { return 32; }
    int GetCursorAreaWidth() const override { return 96; }
    int GetCursorAreaHeight() const override { return 96; }
    bool IsFullScreenPageFlip() const override { return mPageFlip; }
    bool IsSystemPopupShown() const override { return false; }
    void SetVSyncBroken() override { mVSyncBroken = true; }
    void SetMouseMapGame(const TRect<int>& r) override { mMouseMap = r; }

    bool mPageFlip = true;
    bool mVSyncBroken = false;
    TRect<int> mMouseMap;
};

class DisplayDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::display_test::Reset();
        // With the variable cleared, Init analyses the platform's default desktop format; only the
        // parameterised format test sets it.
        unsetenv("XE_DISPLAY_FORMAT");
        OpenWindow(false);
    }
    void TearDown() override
    {
        // The display is released first, so its surfaces go while the platform hooks are still in
        // the state they were made under.
        mDisplay.reset();
        platform::display_test::Reset();
        unsetenv("XE_DISPLAY_FORMAT");
    }

    // Replaces mWindow, destroying any earlier window. The ASSERT inside this void helper only
    // leaves the helper, so a caller carries on after a failed open.
    void OpenWindow(bool fullScreen)
    {
        std::string error;
        mWindow = platform::Window::Create("Morvessa", 1024, 768, fullScreen, &error);
        ASSERT_TRUE(mWindow) << error;
    }

    // Fills the draw surface with a pattern and returns it as raw pixels.
    std::vector<uint32_t> PaintDrawSurface()
    {
        platform::LockedSurface l;
        EXPECT_EQ(mDisplay->mDrawSurface->Lock(l), platform::DD_OK);
        std::vector<uint32_t> px;
        // The painted value is masked to the format's colour bits, so only bits the screen can
        // show are written and compared. For 16-bit formats the three masks fit in 16 bits, so
        // narrowing to uint16_t loses nothing.
        const uint32_t mask = mDisplay->mRedMask | mDisplay->mGreenMask | mDisplay->mBlueMask;
        for (int y = 0; y < l.mHeight; ++y)
        {
            // Rows are addressed by pitch, which may exceed width times bytes per pixel; padding
            // bytes are neither written nor recorded.
            uint8_t* row = l.mPixels + size_t(y) * size_t(l.mPitch);
            for (int x = 0; x < l.mWidth; ++x)
            {
                // For example, x=1, y=0 in the 8888 format gives 7919 & 0xFFFFFF = 7919. The
                // largest sum, about 88 million, still fits in int.
                uint32_t v = uint32_t(x * 7919 + y * 104729) & mask;
                if (l.mBits == 16)
                    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
                else
                    reinterpret_cast<uint32_t*>(row)[x] = v;
                // px is packed row by row without padding, matching the layout of the presented
                // frame, so the two vectors compare directly.
                px.push_back(v);
            }
        }
        mDisplay->mDrawSurface->Unlock();
        return px;
    }

    // Only works after SetKeepPresentedFrame(true) and a successful Redraw. The size must match
    // the host's draw size.
    std::vector<uint32_t> Presented()
    {
        platform::PresentedFrame f;
        EXPECT_TRUE(mDisplay->mDD->ReadPresentedFrame(f));
        EXPECT_EQ(f.mWidth, 1024);
        EXPECT_EQ(f.mHeight, 768);
        return f.mPixels;
    }

    FakeHost mHost;
    std::unique_ptr<platform::Window> mWindow;
    // Made with the fixture, before SetUp opens the window; the window is given to it only in
    // Init.
    std::unique_ptr<DDInterface> mDisplay{new DDInterface(&mHost)};
};

TEST_F(DisplayDevice, WindowedInitAnalysesTheFormatAndPresentsTheDrawBuffer)
{
    // Before Init there is nothing to present, so Redraw refuses.
    EXPECT_FALSE(mDisplay->Redraw());
    ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK)
        << mDisplay->mErrorString;
    EXPECT_TRUE(mDisplay->mInitialized);
    EXPECT_EQ(mDisplay->mRGBBits, 32);
    // The default desktop is 32-bit with red in bits 16 to 23, hence mask 0xFF0000 and shift 16.
    EXPECT_EQ(mDisplay->mRedMask, 0xFF0000u);
    EXPECT_EQ(mDisplay->mRedShift, 16);
    EXPECT_EQ(mDisplay->mGreenShift, 8);
    EXPECT_EQ(mDisplay->mBlueBits, 8);
    EXPECT_TRUE(gDisplayRGBOrder);
    EXPECT_EQ(mDisplay->mPresentationRect, TRect<int>(0, 0, 1024, 768));
    EXPECT_EQ(mHost.mMouseMap, TRect<int>(0, 0, 1024, 768));
    // 1024x768 reduced by their common factor 256 gives 4:3.
    EXPECT_EQ(mDisplay->mAspect.mNumerator, 4);
    EXPECT_EQ(mDisplay->mAspect.mDenominator, 3);
    ASSERT_TRUE(mDisplay->mOldCursorArea && mDisplay->mNewCursorArea);
    EXPECT_EQ(mDisplay->mOldCursorArea->Width(), 96);
    EXPECT_EQ(mDisplay->mNewCursorArea->Height(), 96);

    mDisplay->mDD->SetKeepPresentedFrame(true);
    const std::vector<uint32_t> frame = PaintDrawSurface();
    ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
    EXPECT_EQ(Presented(), frame);

    // A lost present is reported, with the step named, and the next one works.
    platform::display_test::FailNextPresent();
    // Only the next present fails. The error text is the step name, a colon and the code name.
    // mInRedraw is cleared even on failure, which lets the following Redraw succeed.
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mErrorString, "Redraw Windowed: DDERR_SURFACELOST");
    EXPECT_FALSE(mDisplay->mInRedraw);
    EXPECT_TRUE(mDisplay->Redraw());

    // After Cleanup the device is gone, so Redraw fails again.
    mDisplay->Cleanup();
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_FALSE(mDisplay->mDD);
}

TEST_F(DisplayDevice, FullScreenFlipsTheDrawBufferOntoTheScreen)
{
    OpenWindow(true);
    ASSERT_EQ(mDisplay->Init(mWindow.get(), false), DDInterface::RESULT_OK)
        << mDisplay->mErrorString;
    ASSERT_TRUE(mDisplay->mSecondarySurface);
    EXPECT_TRUE(mWindow->IsFullScreen());
    mDisplay->mDD->SetKeepPresentedFrame(true);
    std::vector<uint32_t> frame = PaintDrawSurface();
    ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
    EXPECT_EQ(Presented(), frame);

    // Without page flipping the draw buffer is copied onto the primary.
    mHost.mPageFlip = false;
    // The same initialised device is used; only the host's flag changed since Init.
    frame = PaintDrawSurface();
    ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
    EXPECT_EQ(Presented(), frame);
}

// Whether every pixel of the surface is 0.
bool Blank(platform::Surface& s)
{
    platform::LockedSurface l;
    if (s.Lock(l) != platform::DD_OK)
        return false;
    bool blank = true;
    // Only the first mWidth*mBits/8 bytes of each row are checked, skipping pitch padding. Both
    // loops stop at the first non-zero byte.
    for (int y = 0; y < l.mHeight && blank; ++y)
        for (int i = 0; i < l.mWidth * l.mBits / 8; ++i)
            blank = blank && l.mPixels[size_t(y) * size_t(l.mPitch) + size_t(i)] == 0;
    s.Unlock();
    return blank;
}

// The frame reaches the screen straight from the draw surface, in a window
// and in full screen, flipped or copied: the screen shows it and the screen
// surfaces are not written. A failure still names the step it stands for.
TEST_F(DisplayDevice, RedrawShowsTheDrawSurfaceWithoutCopyingIt)
{
    // Makes the platform keep the image that reaches the screen itself, read later by
    // ReadCapturedScreen.
    platform::display_test::CaptureScreen(true);
    struct Case
    {
        bool mFull;
        bool mFlip;
        const char* mStep;
    };
    // Each case also gives the step name that a failed present must report.
    for (const Case& c :
         {Case{false, true, "Redraw Windowed"}, Case{true, true, "Redraw FullScreen Flip"},
          Case{true, false, "Redraw FullScreen Blt"}})
    {
        // The same DDInterface is reinitialised for each case, after the previous case's Cleanup.
        OpenWindow(c.mFull);
        mHost.mPageFlip = c.mFlip;
        ASSERT_EQ(mDisplay->Init(mWindow.get(), !c.mFull), DDInterface::RESULT_OK)
            << mDisplay->mErrorString;
        mDisplay->mDD->SetKeepPresentedFrame(true);
        const std::vector<uint32_t> frame = PaintDrawSurface();
        ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
        EXPECT_EQ(Presented(), frame) << c.mStep;
        EXPECT_FALSE(mDisplay->mScreenOnPrimary);
        // Primary and secondary stay all zero, showing the frame never passed through them.
        EXPECT_TRUE(Blank(*mDisplay->mPrimarySurface)) << c.mStep;
        if (mDisplay->mSecondarySurface)
        {
            EXPECT_TRUE(Blank(*mDisplay->mSecondarySurface)) << c.mStep;
        }
        int w = 0, h = 0;
        std::vector<uint32_t> shown;
        ASSERT_TRUE(platform::display_test::ReadCapturedScreen(w, h, shown));
        // Only the windowed case compares the captured screen. Its pixels carry full alpha, so
        // 7919 (0x1EEF) is expected as 0xFF001EEF.
        if (!c.mFull)
        {
            ASSERT_EQ(shown.size(), frame.size());
            for (size_t i = 0; i < frame.size(); ++i)
                ASSERT_EQ(shown[i], frame[i] | 0xFF000000u) << i;
        }

        platform::display_test::FailNextPresent();
        EXPECT_FALSE(mDisplay->Redraw());
        EXPECT_EQ(mDisplay->mErrorString, std::string(c.mStep) + ": DDERR_SURFACELOST");
        mDisplay->Cleanup();
    }
}

// mEnv is the XE_DISPLAY_FORMAT value. Bits and shifts are in red, green, blue order. mRGBOrder is
// the expected gDisplayRGBOrder.
struct FormatCase
{
    const char* mEnv;
    int mBits[3];
    int mShift[3];
    bool mRGBOrder;
    int mRed128; // red channel table at 128
};

// Lets gtest print a failing parameter by its format string instead of its bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.mEnv;
}

class DisplayDeviceFormats : public DisplayDevice, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(DisplayDeviceFormats, TablesFollowTheScreenFormat)
{
    const FormatCase& c = GetParam();
    setenv("XE_DISPLAY_FORMAT", c.mEnv, 1);
    ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK)
        << mDisplay->mErrorString;
    // Over 16 channel bits means 32-bit pixels: 5+6+5 = 16 gives 16, 8+8+8 = 24 gives 32.
    EXPECT_EQ(mDisplay->mRGBBits, c.mBits[0] + c.mBits[1] + c.mBits[2] > 16 ? 32 : 16);
    EXPECT_EQ(mDisplay->mRedBits, c.mBits[0]);
    EXPECT_EQ(mDisplay->mGreenBits, c.mBits[1]);
    EXPECT_EQ(mDisplay->mBlueBits, c.mBits[2]);
    EXPECT_EQ(mDisplay->mRedShift, c.mShift[0]);
    EXPECT_EQ(mDisplay->mGreenShift, c.mShift[1]);
    EXPECT_EQ(mDisplay->mBlueShift, c.mShift[2]);
    EXPECT_EQ(bool(gDisplayRGBOrder), c.mRGBOrder);

    const int* conv[3] = {mDisplay->mRedConvTable, mDisplay->mGreenConvTable,
                          mDisplay->mBlueConvTable};
    const uint32_t masks[3] = {mDisplay->mRedMask, mDisplay->mGreenMask, mDisplay->mBlueMask};
    const std::vector<int>* add[3] = {&mDisplay->mRedAddTable, &mDisplay->mGreenAddTable,
                                      &mDisplay->mBlueAddTable};
    for (int i = 0; i < 3; ++i)
    {
        // Each conversion table maps channel value 0 to 0 and 255 to the whole channel mask.
        EXPECT_EQ(conv[i][0], 0);
        EXPECT_EQ(uint32_t(conv[i][255]), masks[i]);
        const int max = (1 << c.mBits[i]) - 1;
        // For 5 bits, max is 31, so the add table has 63 entries. Entries 30 and 31 map to
        // themselves, and entry 62, the largest sum of two channel values, is still 31.
        ASSERT_EQ(add[i]->size(), size_t(2 * max + 1));
        EXPECT_EQ((*add[i])[size_t(max - 1)], max - 1);
        EXPECT_EQ((*add[i])[size_t(max)], max);
        EXPECT_EQ(add[i]->back(), max);
    }
    EXPECT_EQ(mDisplay->mRedConvTable[128], c.mRed128);

    // Surfaces and what is presented are in the same format.
    mDisplay->mDD->SetKeepPresentedFrame(true);
    const std::vector<uint32_t> frame = PaintDrawSurface();
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Presented(), frame);
}

// Red at 128 is 128 x 0xFF0000 / 255 = 0x800000 for 8888. For 555, 128 x 0x7C00 / 255 = 0x3E3E,
// masked to 0x3C00. For bgr565, red sits in the low 5 bits: 128 x 31 / 255 = 15 = 0x0F.
INSTANTIATE_TEST_SUITE_P(
    Each, DisplayDeviceFormats,
    ::testing::Values(FormatCase{"8888", {8, 8, 8}, {16, 8, 0}, true, 0x800000},
                      // 128 x 0xF800 / 255 = 0x7C7D, masked to 0x7800.
                      FormatCase{"565", {5, 6, 5}, {11, 5, 0}, true, 0x7800},
                      FormatCase{"555", {5, 5, 5}, {10, 5, 0}, true, 0x3C00},
                      FormatCase{"bgr565", {5, 6, 5}, {0, 5, 11}, false, 0x0F}));

TEST_F(DisplayDevice, InitFailuresGiveTheirResultAndText)
{
    namespace dt = platform::display_test;
    struct Case
    {
        void (*mArrange)();
        bool mWindowed;
        int mResult;
        const char* mError;
    };
    // Every case injects one fault and names the step whose text must replace "earlier text". The
    // windowed or full-screen choice decides which step names appear.
    const Case cases[] = {
        {[] { dt::FailNextSurfaceCreation(); }, true, DDInterface::RESULT_SURFACE_FAIL,
         "CreateSurface Windowed Primary: DDERR_SURFACELOST"},
        {[] { dt::FailNextSurfaceCreation(platform::DDERR_OUTOFMEMORY); }, false,
         DDInterface::RESULT_SURFACE_FAIL, "CreateSurface FullScreen Primary: E_OUTOFMEMORY"},
        {[] { dt::FailNextCooperativeLevel(); }, false, DDInterface::RESULT_EXCLUSIVE_FAIL,
         "SetCooperativeLevel FullScreen: DDERR_SURFACELOST"},
        {[] { dt::FailNextModeSet(); }, false, DDInterface::RESULT_DISPCHANGE_FAIL,
         "SetDisplayMode FullScreen: DDERR_SURFACELOST"},
        // A desktop of 24 bits in 3 bytes cannot be drawn on; the primary step
        // leaves the error text alone.
        {[] { dt::OverrideDesktop(24, 3, -1); }, true, DDInterface::RESULT_INVALID_COLORDEPTH,
         "earlier text"},
        {[] { dt::OverrideDesktop(8, 1, -1); }, true, DDInterface::RESULT_INVALID_COLORDEPTH,
         "earlier text"},
        {[] { dt::OverrideDesktop(24, 4, -1); }, true, DDInterface::RESULT_OK, "earlier text"},
        {[] { dt::OverrideDesktop(16, 2, -1); }, true, DDInterface::RESULT_OK, "earlier text"},
    };
    for (const Case& c : cases)
    {
        // Hooks are reset before each case, so one case's override does not reach the next.
        dt::Reset();
        mDisplay->mErrorString = "earlier text";
        c.mArrange();
        const int result = mDisplay->Init(mWindow.get(), c.mWindowed);
        EXPECT_EQ(result, c.mResult) << c.mError;
        EXPECT_EQ(mDisplay->mErrorString, c.mError);
        // mInitialized is set exactly when Init returns 0, RESULT_OK; after a failed Init, Redraw
        // refuses.
        EXPECT_EQ(mDisplay->mInitialized, result == 0);
        if (result != 0)
        {
            EXPECT_FALSE(mDisplay->Redraw());
        }
    }
    // A clean Init after all the failures still succeeds at 32 bits, so no failed Init leaves the
    // object unusable.
    dt::Reset();
    EXPECT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mRGBBits, 32);
}

TEST_F(DisplayDevice, RefreshRateIsClampedAndFlagsBrokenVSync)
{
    struct Case
    {
        int mHz;
        unsigned mRate, mPeriod;
        bool mBroken;
    };
    // Rates below 60, including 0, become 60, and rates above 100 become 100; either case marks
    // vsync broken. The period is 1000 / rate truncated: 1000/75 = 13, 1000/85 = 11, 1000/100 =
    // 10.
    const Case cases[] = {
        {0, 60, 16, true},   {59, 60, 16, true},   {75, 75, 13, false},
        {85, 85, 11, false}, {120, 100, 10, true},
    };
    for (const Case& c : cases)
    {
        platform::display_test::OverrideDesktop(0, 0, c.mHz);
        // The host only ever sets this flag, so it is cleared before each case.
        mHost.mVSyncBroken = false;
        ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK);
        EXPECT_EQ(mDisplay->mRefreshRate.load(), c.mRate) << c.mHz;
        EXPECT_EQ(mDisplay->mMillisPerFrame.load(), c.mPeriod) << c.mHz;
        EXPECT_EQ(mHost.mVSyncBroken, c.mBroken) << c.mHz;
    }
}

TEST_F(DisplayDevice, SurvivesItsWindowBeingReplaced)
{
    // The second Init runs on the same object with a new window, after the first window has been
    // destroyed.
    ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK);
    // A new window for another mode is made after the old one is gone.
    mWindow.reset();
    OpenWindow(false);
    ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK);
    EXPECT_TRUE(mDisplay->Redraw());
}

TEST(DisplayDeviceRules, ResultNamesAndAspects)
{
    // Codes 0 to 6 have names; anything else, negatives included, is RESULT_UNKNOWN.
    EXPECT_EQ(DDInterface::ResultToString(0), "RESULT_OK");
    EXPECT_EQ(DDInterface::ResultToString(6), "RESULT_INVALID_COLORDEPTH");
    EXPECT_EQ(DDInterface::ResultToString(7), "RESULT_UNKNOWN");
    EXPECT_EQ(DDInterface::ResultToString(-1), "RESULT_UNKNOWN");

    const AspectRatio r43(1024, 768), r1610(1680, 1050), r169(1920, 1080), r43b(1600, 1200);
    // 1600x1200 is also 4:3, so it is not wider: the comparison is strict. A 0:0 ratio is never
    // wider.
    EXPECT_TRUE(DDInterface::IsWiderAspect(r1610, r43));
    EXPECT_FALSE(DDInterface::IsWiderAspect(r43, r1610));
    EXPECT_FALSE(DDInterface::IsWiderAspect(r43b, r43));
    // A 4:3 area at full height 1050 is 1400 wide, centred at (1680 - 1400) / 2 = 140. At 1080 it
    // is 1440 wide, at 240.
    EXPECT_EQ(DDInterface::WidescreenPresentation(1024, 768, 1680, 1050),
              TRect<int>(140, 0, 1400, 1050));
    EXPECT_EQ(DDInterface::WidescreenPresentation(1024, 768, 1920, 1080),
              TRect<int>(240, 0, 1440, 1080));
    EXPECT_TRUE(DDInterface::IsWiderAspect(r169, r43));
    EXPECT_FALSE(DDInterface::IsWiderAspect(AspectRatio(0, 0), r43));
}

TEST(DXErrorName, KnownCodesByNameOthersInHex)
{
    struct Case
    {
        uint32_t mCode;
        const char* mName;
    };
    // Unknown codes come back as lowercase hex with no prefix or padding, so 0 gives "0".
    const Case cases[] = {
        {0x88760091, "DDERR_INVALIDPIXELFORMAT"},
        {0x88760219, "DDERR_VERTICALBLANKINPROGRESS"},
        {0x88760005, "DDERR_ALREADYINITIALIZED"},
        {0x887602BB, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x887602BC, "D3DERR_BADMAJORVERSION"},
        {0x88760800, "D3DERR_INVALIDVERTEXFORMAT"},
        {0x88760836, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000A, "DSERR_ALLOCATED"},
        {0x887800AA, "DSERR_UNINITIALIZED"},
        {0x80004005, "DSERR_GENERIC"},
        {0x8007000E, "E_OUTOFMEMORY"},
        {0x80070057, "DDERR_INVALIDPARAMS"},
        {0x88760001, "88760001"},
        {0x88760ABC, "88760abc"},
        {0x88780000 + 5, "88780005"},
        {0, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DXErrorName(HRESULT(c.mCode)), c.mName);
    // The platform's codes carry the same values.
    EXPECT_EQ(DXErrorName(platform::DDERR_INVALIDRECT), "DDERR_INVALIDRECT");
    EXPECT_EQ(DXErrorName(platform::DDERR_SURFACELOST), "DDERR_SURFACELOST");
    EXPECT_EQ(DXErrorName(platform::DDERR_SURFACEBUSY), "DDERR_SURFACEBUSY");
    EXPECT_EQ(DXErrorName(platform::DDERR_NOTLOCKED), "DDERR_NOTLOCKED");
    EXPECT_EQ(DXErrorName(platform::DDERR_PRIMARYSURFACEALREADYEXISTS),
              "DDERR_PRIMARYSURFACEALREADYEXISTS");
}

} // namespace
