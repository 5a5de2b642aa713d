#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_image_registry.h"
#include "platform/display.h"
#include "platform/display_capture.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace FrameworkX;

namespace
{

constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kArea = 16;
constexpr uint32_t kRgb = 0xFFFFFFu;
constexpr uint32_t kCursorColor = 0x00FF00u;
constexpr uint32_t kOtherCelColor = 0xFF0000u;

class CursorHost : public DisplayHost
{
public:
    int GetDrawWidth() const override { return kW; }
    int GetDrawHeight() const override { return kH; }
    int GetFullScreenBits() const override { return 32; }
    int GetCursorAreaWidth() const override { return kArea; }
    int GetCursorAreaHeight() const override { return kArea; }
    bool IsFullScreenPageFlip() const override { return mPageFlip; }
    bool IsSystemPopupShown() const override { return false; }
    void SetVSyncBroken() override {}
    void SetMouseMapGame(const TRect<int>&) override {}

    bool mPageFlip = true;
};

using Pixels = std::vector<uint32_t>;

// A headless 8888 display with a two-cel cursor image: the first cel (the
// one shown) is 6 by 5 with its corners transparent.
class SoftwareCursor : public ::testing::Test
{
protected:
    void SetUp() override { Open(false); }
    void TearDown() override
    {
        mCursor.reset();
        mDisplay.reset();
        GetDefaultImageRegistryHost().SetNativeDisplay(NativeDisplay::Format8888());
        platform::display_test::Reset();
    }

    void Open(bool fullScreen)
    {
        mCursor.reset();
        mDisplay.reset();
        mWindow.reset();
        unsetenv("XE_DISPLAY_FORMAT");
        std::string error;
        mWindow = platform::Window::Create("Cursor", kW, kH, fullScreen, &error);
        ASSERT_TRUE(mWindow) << error;
        mDisplay.reset(new DDInterface(&mHost));
        ASSERT_EQ(mDisplay->Init(mWindow.get(), !fullScreen), DDInterface::RESULT_OK)
            << mDisplay->mErrorString;
        GetDefaultImageRegistryHost().SetNativeDisplay(*mDisplay);
        Pixels bits(12 * 5, 0xFF000000u | kOtherCelColor);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                bits[size_t(y * 12 + x)] = Opaque(x, y) ? 0xFF000000u | kCursorColor : 0u;
        mCursor.reset(new DDImage(mDisplay.get()));
        mCursor->SetBits(bits.data(), 12, 5, true);
        mCursor->mCols = 2;
    }

    static bool Opaque(int x, int y) { return !((x == 0 || x == 5) && (y == 0 || y == 4)); }

    static Pixels Read(platform::Surface& s)
    {
        platform::LockedSurface l;
        EXPECT_EQ(s.Lock(l), platform::DD_OK);
        Pixels out;
        for (int y = 0; y < l.mHeight; ++y)
        {
            const uint32_t* row =
                reinterpret_cast<const uint32_t*>(l.mPixels + size_t(y) * size_t(l.mPitch));
            for (int x = 0; x < l.mWidth; ++x)
                out.push_back(row[x] & kRgb);
        }
        s.Unlock();
        return out;
    }

    static void Load(platform::Surface& s, const Pixels& px)
    {
        platform::LockedSurface l;
        ASSERT_EQ(s.Lock(l), platform::DD_OK);
        for (int y = 0; y < l.mHeight; ++y)
            std::memcpy(l.mPixels + size_t(y) * size_t(l.mPitch), &px[size_t(y * l.mWidth)],
                        size_t(l.mWidth) * 4);
        s.Unlock();
    }

    // Fills a surface with a pattern that differs from pixel to pixel.
    static Pixels Paint(platform::Surface& s, uint32_t seed)
    {
        platform::LockedSurface l;
        EXPECT_EQ(s.Lock(l), platform::DD_OK);
        for (int y = 0; y < l.mHeight; ++y)
        {
            uint32_t* row = reinterpret_cast<uint32_t*>(l.mPixels + size_t(y) * size_t(l.mPitch));
            for (int x = 0; x < l.mWidth; ++x)
                row[x] = (uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u) ^ seed) & 0x7F7F7Fu;
        }
        s.Unlock();
        return Read(s);
    }

    // The background with the cursor's cel centred on (x, y), cut to clip.
    static Pixels Expected(Pixels background, int x, int y, const Rect& clip)
    {
        const int left = x - kArea / 2 + (kArea - 6) / 2;
        const int top = y - kArea / 2 + (kArea - 5) / 2;
        for (int cy = 0; cy < 5; ++cy)
            for (int cx = 0; cx < 6; ++cx)
                if (Opaque(cx, cy) && clip.Contains(left + cx, top + cy))
                    background[size_t((top + cy) * kW + left + cx)] = kCursorColor;
        return background;
    }
    static Pixels Expected(const Pixels& background, int x, int y)
    {
        return Expected(background, x, y, Rect(0, 0, kW, kH));
    }

    Pixels Screen() { return Read(*mDisplay->mPrimarySurface); }

    // What was presented last (the display keeps it once asked to).
    Pixels Shown()
    {
        platform::PresentedFrame shown;
        EXPECT_TRUE(mDisplay->mDD->ReadPresentedFrame(shown));
        for (uint32_t& px : shown.mPixels)
            px &= kRgb;
        return shown.mPixels;
    }

    // What the window itself shows (captured at every present once asked).
    Pixels Window()
    {
        int w = 0, h = 0;
        Pixels shown;
        EXPECT_TRUE(platform::display_test::ReadCapturedScreen(w, h, shown));
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        for (uint32_t& px : shown)
            px &= kRgb;
        return shown;
    }

    CursorHost mHost;
    std::unique_ptr<platform::Window> mWindow;
    std::unique_ptr<DDInterface> mDisplay;
    std::unique_ptr<DDImage> mCursor;
};

} // namespace

TEST_F(SoftwareCursor, SettingTheSameImageChangesNothing)
{
    EXPECT_TRUE(mDisplay->SetCursorImage(mCursor.get()));
    EXPECT_FALSE(mDisplay->SetCursorImage(mCursor.get()));
    EXPECT_TRUE(mDisplay->SetCursorImage(nullptr));
    EXPECT_FALSE(mDisplay->SetCursorImage(nullptr));

    // An image going away is dropped only when it is the cursor.
    DDImage other(mDisplay.get());
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->ForgetCursorImage(&other);
    EXPECT_EQ(mDisplay->mCursorImage, mCursor.get());
    mDisplay->ForgetCursorImage(mCursor.get());
    EXPECT_EQ(mDisplay->mCursorImage, nullptr);
}

TEST_F(SoftwareCursor, PresentsShowTheCursorAndMovesLeaveNoTrace)
{
    mDisplay->mDD->SetKeepPresentedFrame(true);
    const Pixels frame = Paint(*mDisplay->mDrawSurface, 0);
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->mCursorX = 20;
    mDisplay->mCursorY = 20;
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Shown(), Expected(frame, 20, 20));
    // The frame itself never keeps the cursor.
    EXPECT_EQ(Read(*mDisplay->mDrawSurface), frame);
    EXPECT_TRUE(mDisplay->mHasCursorArea);

    // Small steps (the areas overlap), a standstill, a jump, both edges of
    // the screen, off the screen and back.
    const int path[][2] = {{23, 21}, {26, 26}, {26, 26},   {21, 30}, {50, 40}, {62, 46},
                           {1, 1},   {-3, 20}, {-20, -20}, {10, 30}, {14, 27}};
    for (const auto& p : path)
    {
        mDisplay->SetCursorPos(p[0], p[1]);
        ASSERT_EQ(Screen(), Expected(frame, p[0], p[1])) << p[0] << "," << p[1];
        ASSERT_EQ(Shown(), Expected(frame, p[0], p[1])) << p[0] << "," << p[1];
        EXPECT_EQ(mDisplay->mCursorDrawnX, p[0]);
    }

    // From another thread the move only asks for a present, which the
    // display's thread carries out.
    const uint64_t presents = mDisplay->mDD->PresentCount();
    std::thread([&] { mDisplay->SetCursorPos(30, 25); }).join();
    EXPECT_EQ(mDisplay->mDD->PresentCount(), presents);
    EXPECT_TRUE(mDisplay->PresentPending());
    EXPECT_EQ(mDisplay->mDD->PresentCount(), presents + 1);
    EXPECT_EQ(Shown(), Expected(frame, 30, 25));
    EXPECT_FALSE(mDisplay->PresentPending());

    // Without an image nothing is drawn and the next present clears it.
    mDisplay->SetCursorImage(nullptr);
    mDisplay->SetCursorPos(35, 25);
    EXPECT_FALSE(mDisplay->mHasCursorArea);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Shown(), frame);
}

// With no cursor the frame is shown straight from the draw surface and the
// screen surface keeps an older one. A cursor set then must wait for the
// next present: drawn on the screen surface, it would bring the old frame
// back around it.
TEST_F(SoftwareCursor, AfterAFrameShownFromTheDrawSurfaceTheCursorWaitsForThePresent)
{
    mDisplay->mDD->SetKeepPresentedFrame(true);
    const Pixels frame = Paint(*mDisplay->mDrawSurface, 0x224466u);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_FALSE(mDisplay->mScreenOnPrimary);
    EXPECT_EQ(Shown(), frame);

    const uint64_t presents = mDisplay->mDD->PresentCount();
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->SetCursorPos(20, 20);
    std::thread([&] { mDisplay->SetCursorPos(24, 22); }).join();
    EXPECT_FALSE(mDisplay->PresentPending());
    EXPECT_EQ(mDisplay->mDD->PresentCount(), presents);
    EXPECT_EQ(Shown(), frame);

    // The present shows it, and from then on it moves between frames.
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Shown(), Expected(frame, 24, 22));
    mDisplay->SetCursorPos(30, 25);
    EXPECT_EQ(Shown(), Expected(frame, 30, 25));
    EXPECT_EQ(Screen(), Expected(frame, 30, 25));
}

TEST_F(SoftwareCursor, OnlyTheVisiblePartIsSavedDrawnAndRestored)
{
    // A presentation rectangle inside the screen, as on a wider desktop.
    const Rect shown(8, 6, 40, 30);
    mDisplay->mPresentationRect = shown;
    const Pixels screen = Paint(*mDisplay->mPrimarySurface, 0x5A5A5Au);
    mDisplay->SetCursorImage(mCursor.get());
    const int path[][2] = {{10, 8}, {30, 20}, {46, 34}, {50, 38}, {8, 30}, {3, 3}, {20, 12}};
    for (const auto& p : path)
    {
        mDisplay->SetCursorPos(p[0], p[1]);
        ASSERT_EQ(Screen(), Expected(screen, p[0], p[1], shown)) << p[0] << "," << p[1];
    }
}

TEST_F(SoftwareCursor, AMoveDuringAPresentOnlyStoresThePosition)
{
    mDisplay->mDD->SetKeepPresentedFrame(true);
    const Pixels frame = Paint(*mDisplay->mDrawSurface, 0x123456u);
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->mCursorX = 20;
    mDisplay->mCursorY = 20;
    ASSERT_TRUE(mDisplay->Redraw());

    mDisplay->mInRedraw = true;
    mDisplay->SetCursorPos(40, 30);
    mDisplay->mInRedraw = false;
    EXPECT_EQ(mDisplay->mCursorX, 40);
    EXPECT_EQ(mDisplay->mCursorY, 30);
    EXPECT_EQ(mDisplay->mCursorDrawnX, 20);
    EXPECT_EQ(Shown(), Expected(frame, 20, 20));

    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Shown(), Expected(frame, 40, 30));
    EXPECT_EQ(mDisplay->mCursorDrawnX, 40);
}

TEST_F(SoftwareCursor, FullScreenFramesCarryTheCursorAndABlitPresentDropsTheSavedArea)
{
    Open(true);
    Pixels frame = Paint(*mDisplay->mDrawSurface, 0);
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->mCursorX = 20;
    mDisplay->mCursorY = 20;
    ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
    EXPECT_EQ(Screen(), Expected(frame, 20, 20));
    mDisplay->SetCursorPos(24, 22);
    EXPECT_EQ(Screen(), Expected(frame, 24, 22));

    // Copied without a flip, the new frame covers the cursor; the next move
    // must not put back pixels of the frame before.
    mHost.mPageFlip = false;
    frame = Paint(*mDisplay->mDrawSurface, 0x333333u);
    ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
    EXPECT_EQ(Screen(), frame);
    mDisplay->SetCursorPos(27, 25);
    EXPECT_EQ(Screen(), Expected(frame, 27, 25));
}

// A present told which part of the frame was drawn sends only that part and
// the cursor's old and new places; what shows must be what a present of the
// whole frame shows, frame after frame, with the cursor moving between and
// during frames, put away and set again, windowed and full screen, copied or
// flipped.
TEST_F(SoftwareCursor, PresentsOfTheRedrawnPartShowWhatWholePresentsShow)
{
    struct Step
    {
        Rect mDrawn;  // painted afresh and reported
        int mX, mY;   // the cursor at the present
        int mMoveX;   // then moved between frames by this much (0: not)
        bool mCursor; // a cursor image is set
    };
    const Step steps[] = {
        {Rect(4, 4, 10, 6), 20, 20, 3, true},    {Rect(), 30, 22, 0, true},
        {Rect(40, 30, 20, 12), 50, 40, 4, true}, {Rect(0, 0, kW, 3), 62, 46, 0, true},
        {Rect(10, 40, 8, 8), 5, 5, 0, false},    {Rect(), 12, 12, 0, false},
        {Rect(30, 10, 6, 30), 33, 20, 2, true},  {Rect(-5, -5, 12, 12), -3, 44, 0, true},
        // Off the screen, and then nothing at all to send.
        {Rect(), -40, -40, 0, true},             {Rect(), -40, -40, 0, true},
    };
    const struct
    {
        bool mFullScreen;
        bool mFlip;
    } kModes[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& mode : kModes)
    {
        const bool fullScreen = mode.mFullScreen;
        Open(fullScreen);
        mHost.mPageFlip = mode.mFlip;
        mDisplay->mDD->SetKeepPresentedFrame(true);
        Pixels frame = Paint(*mDisplay->mDrawSurface, 0);
        ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
        uint32_t seed = 1;
        for (const Step& s : steps)
        {
            const char* modeName = !fullScreen ? "windowed " : mode.mFlip ? "flipped " : "copied ";
            SCOPED_TRACE(testing::Message() << modeName << s.mX << "," << s.mY);
            // Only the reported part changes in the frame.
            const Pixels fresh = Paint(*mDisplay->mDrawSurface, 0x10101u * seed++);
            const Rect painted = s.mDrawn.Intersection(Rect(0, 0, kW, kH));
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (painted.Contains(x, y))
                        frame[size_t(y * kW + x)] = fresh[size_t(y * kW + x)];
            Load(*mDisplay->mDrawSurface, frame);
            mDisplay->SetCursorImage(s.mCursor ? mCursor.get() : nullptr);
            mDisplay->mCursorX = s.mX;
            mDisplay->mCursorY = s.mY;
            ASSERT_TRUE(mDisplay->Redraw(&s.mDrawn)) << mDisplay->mErrorString;
            // A full-screen copy leaves the cursor to the cursor thread.
            const bool drawn = s.mCursor && (!fullScreen || mode.mFlip);
            const Pixels expected = drawn ? Expected(frame, s.mX, s.mY) : frame;
            ASSERT_EQ(Shown(), expected);
            if (s.mMoveX != 0)
            {
                mDisplay->SetCursorPos(s.mX + s.mMoveX, s.mY);
                mDisplay->PresentPending();
                ASSERT_EQ(Shown(), Expected(frame, s.mX + s.mMoveX, s.mY));
            }
        }
    }
}

// Windowed, the frame goes to the window straight from the draw surface with
// the cursor drawn in; the screen surface catches up from what the window
// shows only when the cursor must move before the next present, never from
// the draw surface (the next frame may be half drawn there). Where the window
// cannot be read back (through a renderer) the screen surface takes every
// frame as before. Either way the window shows each frame with the cursor at
// its place, and each move.
TEST_F(SoftwareCursor, TheWindowShowsFramesWithTheCursorAndMovesBetweenThem)
{
    using Path = platform::display_test::PresentPath;
    for (const Path path : {Path::Auto, Path::Renderer})
    {
        SCOPED_TRACE(path == Path::Auto ? "window surface" : "renderer");
        platform::display_test::ForcePresentPath(path);
        Open(false);
        platform::display_test::CaptureScreen(true);
        mDisplay->SetCursorImage(mCursor.get());

        // A whole frame.
        Pixels frame = Paint(*mDisplay->mDrawSurface, 0x0F0F0Fu);
        mDisplay->mCursorX = 20;
        mDisplay->mCursorY = 20;
        ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
        ASSERT_EQ(Window(), Expected(frame, 20, 20));
        EXPECT_EQ(Read(*mDisplay->mDrawSurface), frame);
        // Read back or not, the screen surface took no copy of the frame.
        EXPECT_EQ(mDisplay->mScreenOnPrimary, path == Path::Renderer);

        // A part of one, the cursor elsewhere.
        const Rect part(30, 4, 20, 10);
        const Pixels fresh = Paint(*mDisplay->mDrawSurface, 0x2A2A2Au);
        for (int y = part.mY; y < part.mY + part.mHeight; ++y)
            for (int x = part.mX; x < part.mX + part.mWidth; ++x)
                frame[size_t(y * kW + x)] = fresh[size_t(y * kW + x)];
        Load(*mDisplay->mDrawSurface, frame);
        mDisplay->mCursorX = 44;
        mDisplay->mCursorY = 36;
        ASSERT_TRUE(mDisplay->Redraw(&part)) << mDisplay->mErrorString;
        ASSERT_EQ(Window(), Expected(frame, 44, 36));

        // A whole frame, then the next drawn halfway while the cursor thread
        // moves the cursor at once: the window shows the frame presented,
        // with the cursor moved once the display's thread looks.
        ASSERT_TRUE(mDisplay->Redraw()) << mDisplay->mErrorString;
        Paint(*mDisplay->mDrawSurface, 0x313131u);
        std::thread([&] { mDisplay->SetCursorPos(12, 30); }).join();
        EXPECT_TRUE(mDisplay->PresentPending());
        ASSERT_EQ(Window(), Expected(frame, 12, 30));
        EXPECT_EQ(Screen(), Expected(frame, 12, 30));
        std::thread([&] { mDisplay->SetCursorPos(15, 33); }).join();
        EXPECT_TRUE(mDisplay->PresentPending());
        ASSERT_EQ(Window(), Expected(frame, 15, 33));

        // A move asked for and not yet shown when a present of a part comes:
        // the present shows no cursor at its old place.
        Load(*mDisplay->mDrawSurface, frame);
        std::thread([&] { mDisplay->SetCursorPos(50, 10); }).join();
        const Rect corner(56, 0, 8, 8);
        ASSERT_TRUE(mDisplay->Redraw(&corner)) << mDisplay->mErrorString;
        EXPECT_FALSE(mDisplay->PresentPending());
        ASSERT_EQ(Window(), Expected(frame, 50, 10));
        mDisplay->SetCursorPos(52, 12);
        ASSERT_EQ(Window(), Expected(frame, 52, 12));
        platform::display_test::CaptureScreen(false);
    }
}
