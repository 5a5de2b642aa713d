#include "app/framework/xe_app_cursor.h"

#include "graphics/xe_dd_interface.h"
#include "graphics/xe_memory_image.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include "support/xe_test_support.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

using namespace FrameworkX;
using platform::SystemCursor;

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

    // On: the display draws the image and the system cursor is hidden; the
    // change is reported once.
    EXPECT_TRUE(mCursors.Apply(mDisplay.get(), State(CURSOR_HAND, true)));
    EXPECT_EQ(platform::ShownCursor(), nullptr);
    EXPECT_EQ(mDisplay->mCursorImage, &mImage);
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
    mCursors.NoteMousePosition(20, 15);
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
    mCursors.NoteMousePosition(7, 15);
    mCursors.CursorPass(mLinks, now, knownX, knownY);
    EXPECT_EQ(knownX, 7);
    EXPECT_EQ(mDisplay->mCursorX, 20); // nothing to do
}

TEST_F(AppCursorsOnDisplay, TheThreadStartsOnceMovesTheCursorAndStopsCleanly)
{
    mDisplay->SetCursorImage(&mImage);
    // A next present far ahead, as while loading: moves happen at once.
    mNextDrawTime = platform::TimeMs() + 1000000u;
    mCursors.NoteMousePosition(30, 20);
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
