#include "app/framework/xe_app_cursor.h"

#include "app_harness.h"

#include "graphics/xe_dd_interface.h"
#include "graphics/xe_memory_image.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include "support/xe_test_support.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

using namespace FrameworkX;
using platform::SystemCursor;
using xetest::RealWindow;

namespace
{

CursorChoice Sys(SystemCursor which)
{
    CursorChoice c;
    c.mSystem = which;
    return c;
}

CursorChoice Kind(CursorKind kind)
{
    CursorChoice c;
    c.mKind = kind;
    return c;
}

struct ChoiceCase
{
    const char* mName;
    int mNumber;
    bool mHidden;
    bool mInWindow;
    bool mCustom;
    bool mHasFile;
    bool mHasImage;
    CursorChoice mWant;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.mName;
}

const ChoiceCase kChoices[] = {
    // Hidden or outside the window: the arrow, whatever the number has.
    {"Hidden", CURSOR_HAND, true, true, true, true, true, Sys(SystemCursor::Arrow)},
    {"Outside", CURSOR_HAND, false, false, false, true, true, Sys(SystemCursor::Arrow)},
    {"OutsideNone", CURSOR_NONE, false, false, false, false, false, Sys(SystemCursor::Arrow)},
    // Custom cursors off: a file wins over an image.
    {"FileWins", CURSOR_HAND, false, true, false, true, true, Kind(CursorKind::File)},
    {"ImageUnusedWhenOff", CURSOR_HAND, false, true, false, false, true,
     Kind(CursorKind::HandBuiltIn)},
    // Custom cursors on: an image wins over a file; without one the table.
    {"ImageWins", CURSOR_HAND, false, true, true, true, true, Kind(CursorKind::Image)},
    {"FileUnusedWhenOn", CURSOR_DRAGGING, false, true, true, true, false,
     Kind(CursorKind::DragBuiltIn)},
    {"NoneWithImage", CURSOR_NONE, false, true, true, false, true, Kind(CursorKind::Image)},
    // The table of system cursors.
    {"Pointer", CURSOR_POINTER, false, true, false, false, false, Sys(SystemCursor::Arrow)},
    {"Text", CURSOR_TEXT, false, true, true, false, false, Sys(SystemCursor::IBeam)},
    {"No", 4, false, true, false, false, false, Sys(SystemCursor::No)},
    {"SizeAll", 5, false, true, false, false, false, Sys(SystemCursor::SizeAll)},
    {"SizeNESW", 6, false, true, false, false, false, Sys(SystemCursor::SizeNESW)},
    {"SizeNS", 7, false, true, false, false, false, Sys(SystemCursor::SizeNS)},
    {"SizeNWSE", 8, false, true, false, false, false, Sys(SystemCursor::SizeNWSE)},
    {"SizeWE", 9, false, true, false, false, false, Sys(SystemCursor::SizeWE)},
    {"Wait", CURSOR_WAIT, false, true, false, false, false, Sys(SystemCursor::Wait)},
    {"None", CURSOR_NONE, false, true, false, false, false, Kind(CursorKind::None)},
    {"Zoom", CURSOR_ZOOM, false, true, true, false, false, Sys(SystemCursor::Arrow)},
    {"Grab", CURSOR_GRAB, false, true, false, false, false, Sys(SystemCursor::Arrow)},
    {"Last", 25, false, true, false, false, false, Sys(SystemCursor::Arrow)},
    // Past the image slots only a file applies.
    {"BeyondWithFile", 40, false, true, false, true, false, Kind(CursorKind::File)},
    {"BeyondCustom", 40, false, true, true, true, false, Sys(SystemCursor::Arrow)},
    {"Negative", -1, false, true, false, false, false, Sys(SystemCursor::Arrow)},
};

class CursorChoices : public ::testing::TestWithParam<ChoiceCase>
{
};

} // namespace

TEST_P(CursorChoices, FollowTheTable)
{
    const ChoiceCase& c = GetParam();
    EXPECT_TRUE(ChooseCursor(c.mNumber, c.mHidden, c.mInWindow, c.mCustom, c.mHasFile,
                             c.mHasImage) == c.mWant);
}

INSTANTIATE_TEST_SUITE_P(Table, CursorChoices, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<ChoiceCase>& i)
                         { return std::string(i.param.mName); });

TEST(CursorThreadTiming, MovesAtOnceOnlyWhenPresentsLag)
{
    // A 60 Hz display: 16 ms a frame, so more than 21 ms without a present.
    EXPECT_FALSE(MoveCursorAtOnce(1000, 1000, 16));
    EXPECT_FALSE(MoveCursorAtOnce(1000, 979, 16));
    EXPECT_TRUE(MoveCursorAtOnce(1000, 978, 16));
    // A next present still to come (presents spaced while loading).
    EXPECT_TRUE(MoveCursorAtOnce(1000, 1040, 16));
    // Across the wrap of the millisecond clock.
    EXPECT_TRUE(MoveCursorAtOnce(10, 0xFFFFFFF0u, 16));
}

namespace
{

class SmallHost : public DisplayHost
{
public:
    int GetDrawWidth() const override { return 64; }
    int GetDrawHeight() const override { return 48; }
    int GetFullScreenBits() const override { return 32; }
    int GetCursorAreaWidth() const override { return 16; }
    int GetCursorAreaHeight() const override { return 16; }
    bool IsFullScreenPageFlip() const override { return true; }
    bool IsSystemPopupShown() const override { return false; }
    void SetVSyncBroken() override {}
    void SetMouseMapGame(const TRect<int>&) override {}
};

// A 2 by 2 cursor file with alpha.
std::string TinyCursorFile()
{
    std::string s("\0\0\2\0\1\0", 6);
    const unsigned char entry[16] = {2, 2, 0, 0, 1, 0, 1, 0, 56, 0, 0, 0, 22, 0, 0, 0};
    s.append(reinterpret_cast<const char*>(entry), 16);
    const unsigned char header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
    s.append(reinterpret_cast<const char*>(header), 40);
    s.append(16, '\xFF');
    return s;
}

class AppCursorsOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        mWindow = platform::Window::Create("Cursors", 64, 48, false, &error);
        ASSERT_TRUE(mWindow) << error;
        mDisplay.reset(new DDInterface(&mHost));
        ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK)
            << mDisplay->mErrorString;
        mImage.Allocate(4, 4);
        mImages[CURSOR_HAND] = &mImage;
        mLinks.mShutdown = &mShutdown;
        mLinks.mDrawCount = &mDrawCount;
        mLinks.mNextDrawTime = &mNextDrawTime;
        mLinks.mRunning = &mRunning;
        mLinks.mDisplay = mDisplay.get();
    }
    void TearDown() override { platform::ShowCursor(nullptr); }

    CursorState State(int number, bool custom, bool inWindow = true)
    {
        CursorState s;
        s.mNumber = number;
        s.mCustomCursors = custom;
        s.mMouseInWindow = inWindow;
        s.mImages = mImages;
        return s;
    }

    SmallHost mHost;
    std::unique_ptr<platform::Window> mWindow;
    std::unique_ptr<DDInterface> mDisplay;
    MemoryImage mImage;
    Image* mImages[kCursorImageSlots] = {};

    std::atomic<bool> mShutdown{false};
    std::atomic<int> mDrawCount{0};
    std::atomic<uint32_t> mNextDrawTime{0};
    std::atomic<bool> mRunning{false};
    CursorThreadLinks mLinks;
    // Last: its thread ends before what it reads goes.
    AppCursors mCursors;
};

} // namespace

TEST_F(AppCursorsOnDisplay, ApplyShowsFilesImagesAndFallbacks)
{
    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "hand.cur", TinyCursorFile()));
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "bad.cur", "MZ"));
    std::string error;
    ASSERT_TRUE(mCursors.CreateBuiltInCursors(&error)) << error;
    ASSERT_TRUE(mCursors.LoadCursorFile(CURSOR_HAND, dir / "hand.cur", &error)) << error;
    EXPECT_FALSE(mCursors.LoadCursorFile(CURSOR_DRAGGING, dir / "bad.cur", &error));
    EXPECT_NE(error.find("bad.cur"), std::string::npos) << error;
    EXPECT_FALSE(mCursors.HasCursorFile(CURSOR_DRAGGING));

    const platform::Cursor* arrow = platform::Cursor::System(SystemCursor::Arrow);
    // Custom cursors off: the file's cursor, no drawn cursor.
    EXPECT_FALSE(mCursors.Apply(mDisplay.get(), State(CURSOR_HAND, false)));
    const platform::Cursor* fromFile = platform::ShownCursor();
    EXPECT_NE(fromFile, nullptr);
    EXPECT_NE(fromFile, arrow);
    EXPECT_EQ(mDisplay->mCursorImage, nullptr);

    // On: the display draws the image, at the pointer, and the system cursor
    // is hidden; the change is reported once.
    platform::window_test::MovePointer(*mWindow, 20, 15);
    EXPECT_TRUE(mCursors.Apply(mDisplay.get(), State(CURSOR_HAND, true)));
    EXPECT_EQ(platform::ShownCursor(), nullptr);
    EXPECT_EQ(mDisplay->mCursorImage, &mImage);
    EXPECT_EQ(mDisplay->mCursorX, 20);
    EXPECT_EQ(mDisplay->mCursorY, 15);
    EXPECT_FALSE(mCursors.Apply(mDisplay.get(), State(CURSOR_HAND, true)));

    // Leaving the window shows the arrow and removes the drawn cursor;
    // coming back restores it.
    EXPECT_TRUE(mCursors.Apply(mDisplay.get(), State(CURSOR_HAND, true, false)));
    EXPECT_EQ(platform::ShownCursor(), arrow);
    EXPECT_EQ(mDisplay->mCursorImage, nullptr);
    EXPECT_TRUE(mCursors.Apply(mDisplay.get(), State(CURSOR_HAND, true)));

    // A file that could not be read falls back to the built-in hand, which
    // is neither the arrow nor the file's cursor.
    EXPECT_TRUE(mCursors.Apply(mDisplay.get(), State(CURSOR_DRAGGING, false)));
    EXPECT_NE(platform::ShownCursor(), nullptr);
    EXPECT_NE(platform::ShownCursor(), arrow);
    EXPECT_NE(platform::ShownCursor(), fromFile);

    // No cursor at all, and numbers past the image table.
    mCursors.Apply(mDisplay.get(), State(CURSOR_NONE, true));
    EXPECT_EQ(platform::ShownCursor(), nullptr);
    mCursors.Apply(mDisplay.get(), State(1000, true));
    EXPECT_EQ(platform::ShownCursor(), arrow);

    // Nothing happens without a display.
    EXPECT_FALSE(mCursors.Apply(nullptr, State(CURSOR_HAND, true)));
    EXPECT_EQ(platform::ShownCursor(), arrow);

    // Freed cursors leave the arrow showing.
    mCursors.Apply(mDisplay.get(), State(CURSOR_HAND, false));
    mCursors.DestroyCursors();
    EXPECT_EQ(platform::ShownCursor(), arrow);
}

TEST_F(AppCursorsOnDisplay, APassMovesTheCursorOnlyWhenPresentsLag)
{
    mDisplay->SetCursorImage(&mImage);
    platform::window_test::MovePointer(*mWindow, 20, 15);
    const uint32_t now = 5000;
    int knownX = 0;
    int knownY = 0;

    // Frames come regularly: the position waits for the next present.
    mNextDrawTime = now - 3;
    mCursors.CursorPass(mLinks, now, knownX, knownY);
    EXPECT_EQ(mDisplay->mCursorX, 20);
    EXPECT_EQ(mDisplay->mCursorY, 15);
    EXPECT_EQ(mDisplay->mCursorDrawnX, 0);
    EXPECT_EQ(knownX, 0);

    // No present for a while: the cursor moves on the screen at once.
    mNextDrawTime = now - 100;
    mCursors.CursorPass(mLinks, now, knownX, knownY);
    EXPECT_EQ(mDisplay->mCursorDrawnX, 20);
    EXPECT_EQ(mDisplay->mCursorDrawnY, 15);
    EXPECT_TRUE(mDisplay->mHasCursorArea);
    EXPECT_EQ(knownX, 20);

    // Once frames were presented, the drawn position is the known one.
    mDrawCount = 1;
    mDisplay->mCursorDrawnX = 7;
    platform::window_test::MovePointer(*mWindow, 7, 15);
    mCursors.CursorPass(mLinks, now, knownX, knownY);
    EXPECT_EQ(knownX, 7);
    EXPECT_EQ(mDisplay->mCursorX, 20); // nothing to do
}

TEST_F(AppCursorsOnDisplay, TheThreadStartsOnceMovesTheCursorAndStopsCleanly)
{
    mDisplay->SetCursorImage(&mImage);
    // A next present far ahead, as while loading: moves happen at once.
    mNextDrawTime = platform::TimeMs() + 1000000u;
    platform::window_test::MovePointer(*mWindow, 30, 20);
    ASSERT_TRUE(mCursors.StartCursorThread(mLinks));
    EXPECT_TRUE(mRunning);
    EXPECT_FALSE(mCursors.StartCursorThread(mLinks));

    const uint32_t start = platform::TimeMs();
    while (mDisplay->mCursorDrawnX != 30 && platform::TimeMs() - start < 5000)
        platform::SleepMs(1);
    EXPECT_EQ(mDisplay->mCursorDrawnX, 30);
    // The move was made off the display's thread: its present waits here.
    EXPECT_TRUE(mDisplay->PresentPending());

    // Shutting down ends the thread by itself; it can be started again.
    mShutdown = true;
    while (mRunning && platform::TimeMs() - start < 10000)
        platform::SleepMs(1);
    EXPECT_FALSE(mRunning);
    mShutdown = false;
    ASSERT_TRUE(mCursors.StartCursorThread(mLinks));
    mCursors.StopCursorThread();
    EXPECT_FALSE(mRunning);
}

// --- The whole loop with the cursor thread ------------------------------------------

namespace
{

// Time moves only when the main thread sleeps or the test spends it, and the
// cursor thread makes one pass at every 10 ms of it, while the main thread is
// away in its sleep or its draw: a real run's timing, made exact.
class CursorPassClock : public platform::ClockSource
{
public:
    uint32_t TimeMs() override { return uint32_t(mUs.load() / 1000); }
    uint64_t PerfCounter() override { return mUs.load() * 1000; }
    uint64_t PerfFrequency() override { return 1000000000ull; }
    void SleepMs(uint32_t ms) override
    {
        if (std::this_thread::get_id() != mMain)
        {
            WaitForTurn();
            return;
        }
        if (mOnMainSleep)
            mOnMainSleep();
        Spend(ms);
    }

    // Lets ms pass, with a cursor pass at each 10 ms mark.
    void Spend(uint32_t ms)
    {
        const uint64_t end = mUs + uint64_t(ms) * 1000;
        const uint64_t period = uint64_t(kCursorPassMs) * 1000;
        while (mUs < end)
        {
            const uint64_t mark = (mUs / period + 1) * period;
            if (mark > end)
            {
                mUs = end;
                break;
            }
            mUs = mark;
            if (mPassing)
            {
                EXPECT_TRUE(Pass()) << "the cursor thread stopped";
                if (mOnPass)
                    mOnPass();
            }
        }
    }

    // Lets every waiting and later sleep of the cursor thread through.
    void Open()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mOpen = true;
        mTurn.notify_all();
    }

    std::function<void()> mOnMainSleep;
    std::function<void()> mOnPass;
    bool mPassing = false;

private:
    void WaitForTurn()
    {
        std::unique_lock<std::mutex> lock(mLock);
        ++mEntries;
        mWaiting = true;
        mTurn.notify_all();
        mTurn.wait(lock, [&] { return mGrants > 0 || mOpen; });
        if (mGrants > 0)
            --mGrants;
        mWaiting = false;
    }

    // One pass: the thread wakes, passes and is asleep again.
    bool Pass()
    {
        std::unique_lock<std::mutex> lock(mLock);
        const auto limit = std::chrono::seconds(5);
        if (!mTurn.wait_for(lock, limit, [&] { return mWaiting; }))
            return false;
        const long before = mEntries;
        ++mGrants;
        mTurn.notify_all();
        return mTurn.wait_for(lock, limit, [&] { return mEntries > before && mWaiting; });
    }

    const std::thread::id mMain = std::this_thread::get_id();
    std::atomic<uint64_t> mUs{uint64_t(1000000) * 1000};
    std::mutex mLock;
    std::condition_variable mTurn;
    long mEntries = 0;
    int mGrants = 0;
    bool mWaiting = false;
    bool mOpen = false;
};

// The whole screen; its next draw runs what the test hands it.
class BusyScreen : public Widget
{
public:
    BusyScreen() { Resize(0, 0, 1024, 768); }
    void Draw(Graphics*) override
    {
        std::function<void()> work;
        work.swap(mOnDraw);
        if (work)
            work();
    }
    void Busy(std::function<void()> work)
    {
        mOnDraw = std::move(work);
        mParent->InvalidateChild(this);
    }

private:
    std::function<void()> mOnDraw;
};

} // namespace

TEST_F(RealWindow, WhileLoadingTheDrawnCursorFollowsThePointerHoweverBusyTheMainThread)
{
    CursorPassClock clock;
    platform::SetClockSource(&clock);
    struct Restore
    {
        CursorPassClock& mClock;
        ~Restore()
        {
            mClock.Open();
            platform::SetClockSource(nullptr);
        }
    };
    BusyScreen screen;
    xetest::WindowedApp app;
    Restore restore{clock}; // before the application goes: its thread may be waiting
    app.Initialize();
    ASSERT_TRUE(app.mDDInterface && app.mDDInterface->mInitialized);
    DDInterface& display = *app.mDDInterface;
    app.mWidgetManager->AddChild(&screen);
    MemoryImage arrow;
    arrow.Allocate(8, 8);
    app.SetCursorImage(CURSOR_POINTER, &arrow);
    app.UseCustomCursors(true);
    // The loading thread runs: presents are at least 50 ms apart.
    app.mLoadingThreadStarted = true;
    app.mLoadingInProgress = true;
    platform::window_test::MovePointer(*app.mHWnd, 100, 100);
    app.StartCursorThread();
    clock.mPassing = true;

    const auto drawnAt = [&](int x, int y)
    { return display.mCursorDrawnX == x && display.mCursorDrawnY == y; };
    const auto step = [&](const std::function<bool()>& until)
    {
        for (int i = 0; i < 20000 && !until(); ++i)
            app.AdvanceStep(nullptr);
        return until();
    };
    ASSERT_TRUE(step([&] { return display.mHasCursorArea && drawnAt(100, 100); }));
    const uint32_t frame = display.mMillisPerFrame;

    // 1. A draw that takes 150 ms: the main thread reads no message meanwhile,
    // and nothing reaches the window (presents asked for by other threads
    // wait for the display's thread); the cursor thread takes the position
    // up from the pointer all the same.
    uint32_t moved = 0;
    uint32_t followed = 0;
    clock.mOnPass = [&]
    {
        if (!followed && display.mCursorX == 300 && display.mCursorY == 200)
            followed = clock.TimeMs();
    };
    // 2. Then the main thread sleeps twice as long as it worked (loading):
    // the cursor is shown where the pointer went within a pass of the
    // cursor thread moving it.
    bool drew = false;
    uint32_t movedAgain = 0;
    uint64_t presentsAtMove = 0;
    uint32_t shown = 0;
    screen.Busy(
        [&]
        {
            moved = clock.TimeMs();
            platform::window_test::MovePointer(*app.mHWnd, 300, 200);
            clock.Spend(150);
            drew = true;
            const auto look = [&]
            {
                if (movedAgain && !shown && drawnAt(500, 400) &&
                    display.mDD->PresentCount() > presentsAtMove)
                    shown = clock.TimeMs();
            };
            clock.mOnPass = look;
            clock.mOnMainSleep = [&, look]
            {
                if (!movedAgain)
                {
                    movedAgain = clock.TimeMs();
                    presentsAtMove = display.mDD->PresentCount();
                    platform::window_test::MovePointer(*app.mHWnd, 500, 400);
                }
                else
                    look();
            };
        });
    ASSERT_TRUE(step([&] { return drew; }));
    ASSERT_NE(followed, 0u) << "the cursor thread stayed behind during the draw";
    EXPECT_LE(followed - moved, frame + 5 + 2 * kCursorPassMs);

    ASSERT_TRUE(step([&] { return shown != 0; }));
    // Presents come regularly while the last one is under a frame and 5 ms
    // old; past that the cursor moves by itself, at the next pass, and is
    // shown within one more.
    EXPECT_LE(shown - movedAgain, frame + 5 + 3 * kCursorPassMs);
    EXPECT_TRUE(drawnAt(500, 400));

    clock.mOnMainSleep = nullptr;
    clock.mOnPass = nullptr;
    clock.Open();
    app.CloseApp();
    EXPECT_FALSE(app.mCursorThreadRunning);
}
