// The application with a real (off-screen) window and display: start-up,
// the lines logged before the log opens, screenshots on key release and of
// 3D frames, the Alt+Enter round trip, message boxes that swallow the input
// meant for them, the "Is3D" setting over several runs, the single-instance
// hand-over to a second copy of the program; and the in-game dialog
// registry.

#include "app_harness.h"

#include "app/core/xe_common.h"
#include "app/core/xe_log.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_music_interface.h"
#include "support/xe_child_process.h"
#include "support/xe_test_support.h"
#include "widgets/xe_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace FrameworkX;
using namespace platform;
using xetest::ProbeWidget;
using xetest::RealWindow;
using xetest::TestApp;
using xetest::WindowedApp;

namespace
{


TEST_F(RealWindow, StartsAndSavesScreenshotsWhenPrintScreenIsReleased)
{
    WindowedApp app;
    // Initialize creates the window, the display with its screen image, sound and music, and marks
    // the run with InProgress = 1.
    app.Initialize();
    ASSERT_TRUE(app.mInitialized);
    ASSERT_TRUE(app.mHWnd);
    EXPECT_TRUE(app.mWindowedNow);
    ASSERT_TRUE(app.mDDInterface && app.mDDInterface->mInitialized);
    EXPECT_EQ(app.mWidgetManager->mScreenImage,
              static_cast<Image*>(app.mDDInterface->GetScreenImage()));
    EXPECT_TRUE(app.mSoundManager);
    EXPECT_TRUE(app.mMusicInterface);
    int inProgress = 0;
    EXPECT_TRUE(app.ReadRegInt("InProgress", inProgress));
    EXPECT_EQ(inProgress, 1);
    const std::string folder = AppDataDirectory() + "screenshots";
    EXPECT_NE(folder.find("/Xenthora/FrameTest/screenshots"), std::string::npos) << folder;

    // Moving the window remembers where it stands.
    app.mHWnd->SetFramePosition(200, 150);
    app.Deliver({{WM_MOVE, 0, 0}});
    EXPECT_EQ(app.mPreferredX, 200);
    EXPECT_EQ(app.mPreferredY, 150);

    // A screenshot is taken on the key's release, not on its press. JoinScreenshotWriter waits for
    // the writer, so the file check sees its result.
    app.Deliver({{WM_KEYDOWN, VK_SNAPSHOT, 1}});
    app.JoinScreenshotWriter();
    EXPECT_FALSE(FileExists(folder + "/image_001.png")) << "nothing on the press";
    app.Deliver({{WM_KEYUP, VK_SNAPSHOT, 0}});
    app.JoinScreenshotWriter();
    EXPECT_TRUE(FileExists(folder + "/image_001.png"));

    // Numbers follow the highest one already there; other names do not count.
    ASSERT_TRUE(xetest::WriteFileBytes(folder + "/image_7.png", "x"));
    ASSERT_TRUE(xetest::WriteFileBytes(folder + "/holiday_99.png", "x"));
    // image_7 counts as 7 despite its missing zero padding, so the next two files are 008 and 009.
    app.Deliver({{WM_KEYUP, VK_SNAPSHOT, 0}, {WM_KEYUP, VK_SNAPSHOT, 0}});
    app.JoinScreenshotWriter();
    EXPECT_TRUE(FileExists(folder + "/image_008.png"));
    EXPECT_TRUE(FileExists(folder + "/image_009.png")) << "two quick presses, two files";
    // 001 to 009 present: the next is 010.
    ASSERT_TRUE(RemoveFile(folder + "/image_7.png"));
    for (int n = 2; n <= 7; ++n)
        ASSERT_TRUE(xetest::WriteFileBytes(folder + FormatString("/image_%03d.png", n), "x"));
    app.Deliver({{WM_KEYUP, VK_SNAPSHOT, 0}});
    app.JoinScreenshotWriter();
    EXPECT_TRUE(FileExists(folder + "/image_010.png"));

    // A folder that cannot be made: the picture is lost, said in the log,
    // nothing is left behind and the game goes on.
    struct Lines : XeLogSink
    {
        void LogWritten(const std::string& text) override
        {
            std::lock_guard<std::mutex> lock(mLock);
            mText += text;
        }
        std::mutex mLock;
        std::string mText;
    } lines;
    XeSetLogSink(&lines);
    ASSERT_TRUE(RemoveTree(folder));
    // A plain file where the folder belongs keeps the folder from being made.
    ASSERT_TRUE(xetest::WriteFileBytes(folder, "in the way"));
    app.Deliver({{WM_KEYUP, VK_SNAPSHOT, 0}});
    app.JoinScreenshotWriter();
    XeSetLogSink(nullptr);
    EXPECT_NE(lines.mText.find("Screenshot not saved: "), std::string::npos) << lines.mText;
    EXPECT_EQ(xetest::ReadFileBytes(folder), "in the way");
    std::vector<DirEntry> left;
    // No stray image file may be left in the data folder itself.
    ASSERT_TRUE(ListDirectory(AppDataDirectory(), "*", left));
    for (const DirEntry& e : left)
        EXPECT_EQ(e.name.find("image_"), std::string::npos) << e.name;
    app.AdvanceStep(nullptr);
    ASSERT_TRUE(RemoveFile(folder));

    // Closing clears the InProgress mark.
    app.CloseApp();
    EXPECT_TRUE(app.ReadRegInt("InProgress", inProgress));
    EXPECT_EQ(inProgress, 0);
}

// Four coloured bands: a picture that shows any shift or scaling.
class Bands : public Widget
{
public:
    Bands() { Resize(0, 0, 1024, 768); }
    void Draw(Graphics* g) override
    {
        const Color colours[] = {Color(200, 40, 40), Color(40, 200, 40), Color(40, 40, 200),
                                 Color(220, 220, 60)};
        for (int i = 0; i < 4; ++i)
        {
            g->SetColor(colours[i]);
            // Band i covers x from i*256 for 256 px and y from i*100 down to 768. The four bands
            // span 1024 px across and leave a stepped gap at the top right. The top-left pixel is
            // red and the bottom-right one yellow.
            g->FillRect(i * 256, i * 100, 256, 768 - i * 100);
        }
    }
};

// Shots taken before the writers are done each keep their own frame, and a
// later shot into pixels a writer has handed back holds its own frame: each
// file equals the frame presented when its key was released.
TEST_F(RealWindow, QuickScreenshotsEachHoldTheirPresentedFrame)
{
    WindowedApp app;
    app.Initialize();
    ASSERT_TRUE(app.mDDInterface && app.mDDInterface->mInitialized);
    // Keeping presented frames lets ReadPresentedFrame return the pixels last shown.
    app.mDDInterface->mDD->SetKeepPresentedFrame(true);
    struct Plain : Widget
    {
        Plain() { Resize(0, 0, 1024, 768); }
        void Draw(Graphics* g) override
        {
            g->SetColor(mColour);
            g->FillRect(0, 0, 1024, 768);
        }
        Color mColour;
    } plain;
    Bands bands;
    app.mWidgetManager->AddChild(&plain);
    app.mWidgetManager->AddChild(&bands);
    // Draws one frame with the given background and returns what was presented. The alpha byte of
    // every pixel is set to 0xFF before the frame is compared with the saved files.
    const auto present = [&app, &plain](const Color& colour)
    {
        plain.mColour = colour;
        app.mWidgetManager->InvalidateTree();
        app.DrawFrameNow();
        PresentedFrame frame;
        EXPECT_TRUE(app.mDDInterface->mDD->ReadPresentedFrame(frame));
        for (uint32_t& p : frame.mPixels)
            p |= 0xFF000000u;
        return frame.mPixels;
    };
    const std::string folder = AppDataDirectory() + "screenshots";
    // Reads screenshot n back. A failed read gives an empty vector, which no frame equals.
    const auto saved = [&folder](int n)
    {
        std::string error;
        std::unique_ptr<ImageLib::Image> png(
            ImageLib::ReadPng(folder + FormatString("/image_%03d.png", n), &error));
        EXPECT_TRUE(png) << error;
        return png ? std::vector<uint32_t>(png->mBits, png->mBits + png->mWidth * png->mHeight)
                   : std::vector<uint32_t>();
    };
    const std::vector<uint32_t> grey = present(Color(90, 90, 90));
    app.TakeScreenshot();
    const std::vector<uint32_t> white = present(Color(250, 250, 250));
    app.TakeScreenshot();
    ASSERT_EQ(grey.size(), 1024u * 768u);
    // The background shows in the gap above the bands, so the grey and white frames differ.
    ASSERT_TRUE(grey != white) << "the background was drawn";
    app.WaitForScreenshots();
    // Written in the order taken, each from its own copy.
    EXPECT_TRUE(saved(1) == grey);
    EXPECT_TRUE(saved(2) == white);

    const std::vector<uint32_t> black = present(Color(0, 0, 0));
    app.TakeScreenshot();
    app.JoinScreenshotWriter();
    EXPECT_TRUE(saved(3) == black);
    app.mWidgetManager->RemoveChild(&bands);
    app.mWidgetManager->RemoveChild(&plain);
    app.CloseApp();
}

TEST_F(RealWindow, AltEnterGoesFullScreenAndBack)
{
    WindowedApp app;
    app.Initialize();
    ASSERT_TRUE(app.mHWnd);
    Bands bands;
    app.mWidgetManager->AddChild(&bands);
    // What reaches the screen in the current mode.
    const auto shown = [&app]
    {
        app.mDDInterface->mDD->SetKeepPresentedFrame(true);
        app.mWidgetManager->InvalidateTree();
        // Full screen paces its frames by the display: step until a frame
        // drawn after the invalidation was presented.
        const uint64_t before = app.mDDInterface->mDD->PresentCount();
        // The count is bounded at 500 steps, so a display that stops presenting fails the test
        // instead of hanging. Two presents more than before are awaited.
        for (int i = 0; i < 500 && app.mDDInterface->mDD->PresentCount() < before + 2; ++i)
            app.AdvanceStep(nullptr);
        PresentedFrame frame;
        EXPECT_TRUE(app.mDDInterface->mDD->ReadPresentedFrame(frame));
        return frame.mPixels;
    };
    const std::vector<uint32_t> windowed = shown();
    ASSERT_EQ(windowed.size(), 1024u * 768u);
    // Top-left is the red band and bottom-right the yellow one, so equal ends would mean nothing
    // was drawn.
    ASSERT_NE(windowed.front(), windowed.back()) << "the bands were drawn";

    // A WM_SYSKEYDOWN for Return is taken as Alt+Enter. The display restarts full screen, and the
    // widget manager's screen image follows the new one.
    app.Deliver({{WM_SYSKEYDOWN, VK_RETURN, 1}});
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_FALSE(app.mWindowedNow);
    ASSERT_TRUE(app.mHWnd);
    EXPECT_TRUE(app.mHWnd->IsFullScreen());
    EXPECT_TRUE(app.mDDInterface->mInitialized);
    EXPECT_EQ(app.mWidgetManager->mScreenImage,
              static_cast<Image*>(app.mDDInterface->GetScreenImage()));
    EXPECT_TRUE(shown() == windowed) << "full screen shows the same picture";

    app.Deliver({{WM_SYSKEYDOWN, VK_RETURN, 1}});
    EXPECT_TRUE(app.mWindowedNow);
    EXPECT_FALSE(app.mHWnd->IsFullScreen());
    EXPECT_TRUE(app.mDDInterface->mInitialized);
    EXPECT_TRUE(shown() == windowed) << "the round trip leaves the picture as it was";
    // The switch there and back leaves no lost-display flag behind.
    EXPECT_FALSE(gDisplayLost);
    app.mWidgetManager->RemoveChild(&bands);
}

TEST_F(RealWindow, InputMeantForAMessageBoxNeverReachesTheGame)
{
    ProbeWidget probe;
    WindowedApp app;
    app.Initialize();
    ASSERT_TRUE(app.mHWnd);
    app.mWidgetManager->AddChild(&probe);
    app.mWidgetManager->SetFocusWidget(&probe);
    // Shift is held and the left button pressed before the box appears, to see what the box does
    // with held input.
    app.Deliver({{WM_KEYDOWN, VK_SHIFT, 1}, {WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10)}});
    probe.mLog.clear();

    // Typed while the box is up.
    app.mHWnd->PostMessage({WM_KEYDOWN, 'A', 1});
    app.mHWnd->PostMessage({WM_CHAR, 'a', 1});
    testing::internal::CaptureStderr();
    // Here the box answers with its default button: Yes, or No when MB_DEFBUTTON2 makes that the
    // default. It also writes "caption: text" to stderr.
    EXPECT_EQ(app.ShowMessageBox("Keep going?", "Question", MB_YESNO), IDYES);
    EXPECT_EQ(app.ShowMessageBox("Really?", "Question", MB_YESNO | MB_DEFBUTTON2), IDNO);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Question: Keep going?"), std::string::npos) << err;

    EXPECT_FALSE(app.mWidgetManager->IsKeyDown(VK_SHIFT)) << "held keys count as released";
    EXPECT_EQ(probe.mLog, std::vector<std::string>{"mouseup 10,10 1"})
        << "the held button is released on the capture widget";
    // Ten steps give any leftover records the chance to arrive; only the release stays in the log.
    for (int i = 0; i < 10; ++i)
        app.AdvanceStep(nullptr);
    EXPECT_EQ(probe.mLog.size(), 1u) << "the typing went to the box";
}

TEST_F(RealWindow, TheHardwareAccelerationChoiceOverSeveralRuns)
{
    // A renderer that passes the hardware test, whatever this machine has.
    platform::device3d_test::AcceptSoftwareRenderer(true);
    // A run that never switches 3D stores nothing.
    {
        WindowedApp app;
        app.Initialize();
    }
    bool is3D = false;
    {
        WindowedApp reader;
        // ReadRegBool fails when no value is stored.
        EXPECT_FALSE(reader.ReadRegBool("Is3D", is3D));
    }
    // Switched on without a passed hardware test: the player is asked, and
    // the default answer keeps it.
    {
        WindowedApp app;
        app.Initialize();
        // Switch3D(true, true) turns 3D on and marks the change for this session.
        app.Switch3D(true, true);
        EXPECT_TRUE(app.m3DChangedThisSession);
        // The capture starts only after Switch3D returns, so the confirmation text is written as
        // the application ends.
        testing::internal::CaptureStderr();
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Hardware Acceleration Confirmation"),
              std::string::npos);
    {
        WindowedApp app;
        // Before Initialize, the read finds the true stored when the previous run ended.
        EXPECT_TRUE(app.ReadRegBool("Is3D", is3D));
        EXPECT_TRUE(is3D);
        app.mAutoEnable3D = true;
        app.Initialize();
        EXPECT_TRUE(app.Is3DActive()) << "the stored choice is taken";
        EXPECT_TRUE(app.mTest3D);
        EXPECT_FALSE(app.mAutoEnable3D) << "a stored choice replaces the automatic one";
        // Switched off again: the stored value follows without a question.
        app.Switch3D(false, true);
    }
    // The false set by Switch3D was stored when that run ended.
    WindowedApp reader;
    EXPECT_TRUE(reader.ReadRegBool("Is3D", is3D));
    EXPECT_FALSE(is3D);
}

TEST_F(RealWindow, DisplayFailuresFallBackToTheOtherModeOnce)
{
    struct Case
    {
        const char* what;
        bool windowed;
        void (*arrange)();
        bool windowedAfter;
        bool forcedFullscreen;
        bool windowedFallback;
    };
    // Full-screen failures, at the cooperative level or at the mode set, fall back to windowed and
    // set mWindowedFallback. A windowed start on an 8-bit desktop goes to full screen instead and
    // sets mForcedFullscreen.
    const Case cases[] = {
        {"no exclusive full screen", false, [] { display_test::FailNextCooperativeLevel(); }, true,
         false, true},
        {"no full-screen mode", false, [] { display_test::FailNextModeSet(); }, true, false, true},
        {"a desktop depth a window cannot use", true,
         [] { display_test::OverrideDesktop(8, 1, 60); }, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Resetting before arranging and again after Initialize keeps an injected failure from
        // carrying into the Alt+Enter below or into the next row.
        display_test::Reset();
        WindowedApp app(c.windowed);
        c.arrange();
        app.Initialize();
        display_test::Reset();
        ASSERT_TRUE(app.mHWnd);
        EXPECT_EQ(app.mWindowedNow, c.windowedAfter);
        // The stored preference follows the mode actually reached.
        EXPECT_EQ(app.mIsWindowed, c.windowedAfter);
        EXPECT_EQ(app.mForcedFullscreen, c.forcedFullscreen);
        EXPECT_EQ(app.mWindowedFallback, c.windowedFallback);
        ASSERT_TRUE(app.mDDInterface->mInitialized);
        EXPECT_EQ(app.mWidgetManager->mScreenImage,
                  static_cast<Image*>(app.mDDInterface->GetScreenImage()));
        // The fallback is final: Alt+Enter no longer switches.
        app.Deliver({{WM_SYSKEYDOWN, VK_RETURN, 1}});
        EXPECT_EQ(app.mWindowedNow, c.windowedAfter);
    }
}

TEST_F(RealWindow, AFailedStartWith3DFallsBackTo2DAndFinishesTheWindow)
{
    // A renderer that passes the hardware test, then fails the start.
    platform::device3d_test::AcceptSoftwareRenderer(true);
    // The unary + turns each captureless lambda into a plain function pointer, so both share one
    // type in the list.
    for (auto fail : {+[] { display_test::FailNextSurfaceCreation(); },
                      +[] { platform::device3d_test::FailNextTargetCreation(); }})
    {
        {
            WindowedApp writer;
            // Each round first stores Is3D = true, so Initialize tries to start in 3D.
            writer.WriteRegBool("Is3D", true);
        }
        WindowedApp app;
        fail();
        app.Initialize();
        EXPECT_FALSE(app.Is3DActive());
        EXPECT_TRUE(app.m3DChangedThisSession);
        ASSERT_TRUE(app.mDDInterface->mInitialized);
        EXPECT_EQ(app.mWidgetManager->mScreenImage,
                  static_cast<Image*>(app.mDDInterface->GetScreenImage()));
        EXPECT_FALSE(app.mDDInterface->GetScreenImage()->Is3DTarget());
        // The window's timer runs after the fallback too (within ten
        // seconds, for a loaded machine).
        bool timer = false;
        for (int i = 0; i < 2000 && !timer; ++i)
        {
            std::vector<MessageRecord> records;
            app.mHWnd->PollMessages(records);
            for (const MessageRecord& r : records)
                timer = timer || r.message == WM_TIMER;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(timer);
    }
}

// The display starts, and tests 3D, before the application opens its log:
// those lines reach the first log attached, in order and bounded, and the
// sink is not told them twice.
TEST_F(RealWindow, LinesLoggedBeforeTheLogOpensReachTheFirstLog)
{
    struct CountingSink : XeLogSink
    {
        void LogWritten(const std::string& text) override
        {
            // Counts the sink calls that carry the first early line. A count of one means the held
            // lines were passed on once.
            mHeard += text.find("early 0\n") != std::string::npos;
        }
        int mHeard = 0;
    } sink;
    XeSetLogSink(&sink);
    xetest::TempDir dir;
    {
        WindowedApp app;
        // mTest3D makes Initialize run the 3D test, whose lines are logged before any log exists.
        app.mTest3D = true;
        app.Initialize();
        // 300 early lines are more than are kept. early 200 must arrive and early 299 must not,
        // with a note that the rest was left out.
        const int extra = 300;
        for (int i = 0; i < extra; ++i)
            app.LogLine("early " + std::to_string(i));
        XeLog log(dir / "log.txt");
        log << "first line\n";
        // The first attach writes the held lines after what the log already holds, then takes new
        // lines.
        app.AttachLog(&log);
        app.LogLine("attached");
        app.AttachLog(nullptr);
        // Logged after detaching, so it reaches no file.
        app.LogLine("detached");
        // Only the first log receives the early lines.
        XeLog second(dir / "second.txt");
        app.AttachLog(&second);
        app.AttachLog(nullptr);
    }
    XeSetLogSink(nullptr);
    EXPECT_EQ(sink.mHeard, 1);
    const std::string text = xetest::ReadFileBytes(dir / "log.txt");
    // Each part is searched from the end of the previous match, so the parts must appear in this
    // order.
    const std::vector<std::string> order = {"first line\n", "Hardware 3D test",
                                            "\nearly 0\n", "early 1\n", "early 200\n",
                                            "more lines logged before the log opened are left out",
                                            "\nattached\n"};
    size_t at = 0;
    for (const std::string& part : order)
    {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " missing or out of order in\n" << text;
        at = found + part.size();
    }
    EXPECT_EQ(text.find("early 299"), std::string::npos) << "the count is bounded";
    EXPECT_EQ(text.find("detached"), std::string::npos);
    EXPECT_EQ(xetest::ReadFileBytes(dir / "second.txt"), "");
}

// A screenshot of a frame drawn in 3D holds the frame, the same as the one
// drawn in software.
TEST_F(RealWindow, ScreenshotsOf3DFramesMatchTheSoftwareFrame)
{
    platform::device3d_test::AcceptSoftwareRenderer(true);
    xetest::TempDir dir;
    WindowedApp app;
    app.Initialize();
    Bands bands;
    app.mWidgetManager->AddChild(&bands);
    const auto capture = [&](const std::string& name)
    {
        app.mWidgetManager->InvalidateTree();
        app.DrawFrameNow();
        std::string error;
        // SaveScreenImage writes the current screen image to a PNG, which is read back for
        // comparison.
        EXPECT_TRUE(app.SaveScreenImage(dir / name, &error)) << error;
        std::unique_ptr<ImageLib::Image> png(ImageLib::ReadPng(dir / name, &error));
        EXPECT_TRUE(png) << error;
        return png ? std::vector<uint32_t>(png->mBits, png->mBits + png->mWidth * png->mHeight)
                   : std::vector<uint32_t>();
    };
    const std::vector<uint32_t> software = capture("software.png");
    // The software frame was captured before the switch, so both captures come from the same
    // widget tree.
    app.Switch3D(true, true);
    ASSERT_TRUE(app.Is3DActive());
    const std::vector<uint32_t> hardware = capture("3d.png");
    ASSERT_EQ(software.size(), 1024u * 768u);
    ASSERT_EQ(hardware.size(), software.size());
    ASSERT_NE(software.front(), software.back()) << "the bands were drawn";
    size_t differing = 0;
    // A pixel counts as differing when any of its four bytes is more than 2 apart between the
    // captures; up to 2 per byte is accepted.
    for (size_t i = 0; i < software.size(); ++i)
    {
        const uint32_t a = software[i], b = hardware[i];
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            {
                ++differing;
                break;
            }
    }
    EXPECT_EQ(differing, 0u);
    app.mWidgetManager->RemoveChild(&bands);
}

TEST_F(RealWindow, ADisplayThatCannotStartEndsTheProgramWithItsReason)
{
    // EXPECT_EXIT runs the block in a separate process. Initialize must end that process with code
    // 1 and the reason on stderr. The exit(3) is reached only if Initialize returns, and it fails
    // the check.
    EXPECT_EXIT(
        {
            WindowedApp app;
            display_test::FailNextSurfaceCreation();
            app.Initialize();
            std::exit(3);
        },
        testing::ExitedWithCode(1), "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL");
    // Clears any injected display failure in this process as well.
    display_test::Reset();
}

// A second copy of the program, started afresh: it finds the first running,
// hands over and ends with 0 inside Initialize.
XE_TEST_CHILD(SecondCopy)
{
    WindowedApp second;
    second.Initialize();
    return 3; // not reached
}

TEST_F(RealWindow, ASecondCopyHandsOverToTheFirstAndEnds)
{
    WindowedApp first;
    first.Initialize();
    // The first copy must hold the single-instance mutex before the second starts.
    ASSERT_TRUE(first.mMutex && first.mMutex->IsHeld());
    xetest::ChildProcess second;
    std::string error;
    ASSERT_TRUE(second.Start("SecondCopy", &error)) << error;
    int exitCode = -1;
    bool ended = false;
    // The first copy keeps stepping while it waits, so it can take the hand-over. 4000 polls 5 ms
    // apart give the child about twenty seconds.
    for (int i = 0; i < 4000 && !ended; ++i)
    {
        first.AdvanceStep(nullptr);
        ended = second.TryWait(&exitCode);
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ended) << "the second copy did not end";
    EXPECT_EQ(exitCode, 0);
    // The raise may arrive a few steps after the child ends. Up to 50 steps are given, and exactly
    // one raise is expected.
    for (int i = 0; i < 50 && first.mRaises == 0; ++i)
        first.AdvanceStep(nullptr);
    EXPECT_EQ(first.mRaises, 1) << "the first window comes to the front";
}

// --- In-game dialogs ---------------------------------------------------------------

class Dialogs : public ::testing::Test
{
protected:
    // Returns a new, unattached dialog with footer buttons under the given id, for the test to
    // attach or free.
    Dialog* Make(int id, bool modal)
    {
        return new Dialog(nullptr, nullptr, id, modal, "Header", "Some lines of text", "OK",
                          Dialog::BUTTONS_FOOTER);
    }

    TestApp mApp;
};

TEST_F(Dialogs, AttachingUnderAnOpenIdReplacesTheDialog)
{
    Dialog* first = mApp.OpenDialog(4, false, "One", "first", "OK", Dialog::BUTTONS_FOOTER);
    // A dialog opened without a size gets width 512 and is centred across the 1024 px screen:
    // (1024 - 512) / 2 = 256.
    EXPECT_EQ(first->mX, 256);
    EXPECT_EQ(first->mY, 153);
    EXPECT_EQ(first->mWidth, 512);
    EXPECT_GT(first->mHeight, 0);
    EXPECT_EQ(mApp.FindDialog(4), first);

    Dialog* second = Make(4, false);
    second->Resize(10, 20, 300, 100);
    // Attaching under an id already open takes the old dialog out of the tree. It queues the old
    // one in mDeferredDeletes instead of deleting it at once.
    mApp.AttachDialog(second);
    EXPECT_EQ(mApp.FindDialog(4), second);
    EXPECT_EQ(mApp.DialogCount(), 1);
    EXPECT_EQ(second->mX, 10) << "a sized dialog keeps its place";
    EXPECT_FALSE(mApp.mWidgetManager->HasChild(first));
    ASSERT_EQ(mApp.mDeferredDeletes.size(), 1u);
    EXPECT_EQ(mApp.mDeferredDeletes.front().second, first);
    // Frees the replaced dialog.
    mApp.ProcessDeferredDeletes();
    // An id never opened gives false.
    EXPECT_FALSE(mApp.DismissDialog(99, true, true));
}

TEST_F(Dialogs, ModalDialogsUnwindInOrder)
{
    Dialog* a = Make(1, true);
    Dialog* b = Make(2, true);
    mApp.AttachDialog(a);
    EXPECT_EQ(mApp.mWidgetManager->mModalWidget, a);
    mApp.AttachDialog(b);
    // Modal dialogs stack: the newest one attached is the modal widget.
    EXPECT_EQ(mApp.mWidgetManager->mModalWidget, b);

    // Unlisted and unmodal, but left in the tree and alive.
    EXPECT_TRUE(mApp.DismissDialog(2, false, false));
    EXPECT_EQ(mApp.mWidgetManager->mModalWidget, a);
    EXPECT_TRUE(mApp.mWidgetManager->HasChild(b));
    EXPECT_TRUE(mApp.mDeferredDeletes.empty());
    EXPECT_EQ(mApp.FindDialog(2), nullptr);

    // Closing the last modal dialog leaves no modal widget.
    mApp.CloseDialogById(1);
    EXPECT_EQ(mApp.mWidgetManager->mModalWidget, nullptr);
    // b was only unlisted, so the test removes and deletes it itself. ProcessDeferredDeletes then
    // clears whatever the close queued.
    mApp.mWidgetManager->RemoveChild(b);
    delete b;
    mApp.ProcessDeferredDeletes();
}

class ButtonRecorder : public TestApp
{
public:
    // Record the ids the dialog button handlers forward.
    void ButtonPressed(int id) override { mPressed.push_back(id); }
    void ButtonClicked(int id) override { mClicked.push_back(id); }
    std::vector<int> mPressed;
    std::vector<int> mClicked;
};

TEST(DialogButtons, BecomeTheApplicationsOwnButtonIds)
{
    ButtonRecorder app;
    app.DialogButtonPressed(5, Dialog::ID_YES);
    app.DialogButtonPressed(5, Dialog::ID_NO);
    app.DialogButtonPressed(5, 7);
    app.DialogButtonClicked(6, Dialog::ID_OK);
    // Dialog buttons are mapped into the application's ids. Yes becomes 2000 + dialog id and No
    // 3000 + id, giving 2005 and 3005. OK is treated as Yes, giving 2006. Button 7 is not
    // forwarded.
    EXPECT_EQ(app.mPressed, (std::vector<int>{2005, 3005}));
    EXPECT_EQ(app.mClicked, std::vector<int>{2006});
}

} // namespace

TEST_F(RealWindow, ACustomCursorImageIsDrawnByTheDisplayUntilTheImageGoes)
{
    WindowedApp app;
    app.Initialize();
    ASSERT_TRUE(app.mDDInterface && app.mDDInterface->mInitialized);
    // x 10 in the low half and y 20 in the high half. The move puts the pointer inside the window.
    app.Deliver({{WM_MOUSEMOVE, 0, 10 | (20 << 16)}});
    ASSERT_TRUE(app.mMouseInWindow);

    auto image = std::make_unique<MemoryImage>();
    image->Allocate(8, 8);
    app.UseCustomCursors(true);
    app.SetCursorImage(3, image.get());
    EXPECT_EQ(app.mDDInterface->mCursorImage, nullptr) << "another number is showing";
    // Changing to number 3 hands its image to the display and sets mCursorChanged.
    app.ChangeCursor(3);
    EXPECT_EQ(app.mDDInterface->mCursorImage, image.get());
    EXPECT_TRUE(app.mCursorChanged);

    // Freeing the image unregisters it: neither the display nor the table
    // may keep it.
    const Image* gone = image.get();
    image.reset();
    EXPECT_EQ(app.mDDInterface->mCursorImage, nullptr);
    EXPECT_EQ(app.mCursorImages[3], nullptr);
    // Asking for number 3 again must not bring back the freed pointer.
    app.ChangeCursor(3);
    EXPECT_NE(app.mDDInterface->mCursorImage, gone);
    app.CloseApp();
}
