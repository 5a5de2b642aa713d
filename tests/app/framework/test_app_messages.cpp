// The window procedure's queueing rules and the message step, without a
// window: records go in as the platform makes them and come out at the
// widget tree, the focus state and the screen-mode requests.

#include "app_harness.h"

#include "platform/audio_mixer.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "app/core/xe_common.h"
#include "app/core/xe_perf_timer.h"
#include "graphics/xe_memory_image.h"
#include "platform/files.h"
#include "resources/xe_dsound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace FrameworkX;
using namespace platform;
using xetest::ProbeWidget;
using xetest::TestApp;
using Log = std::vector<std::string>;

namespace
{

TEST(WindowPlacement, CentredOrPulledInsideTheWorkArea)
{
    struct Case
    {
        Rect work;
        int width, height, preferredX, preferredY;
        int x, y;
    };
    // Worked centring: (1280 - 1036) / 2 = 122 across, and (1024 - 802) * 0.382 = 84.8, cut to 84
    // down. With a 40 px top the free height is 1040 - 802 = 238, so 238 * 0.382 = 90 plus 40
    // gives 130. A too-small area gives (1024 - 1036) / 2 = -6 and -34 * 0.382 = -12.99, cut
    // toward zero to -12. The pull-in limit is the work edge less the window less 4: 1920 - 1036 -
    // 4 = 880 and 1080 - 802 - 4 = 274. A work area starting at 100,30 gives 104,34.
    const Case cases[] = {
        // 1024x768 client with a 6/28 frame on 1280x1024: centred, 38.2 % down.
        {{0, 0, 1280, 1024}, 1036, 802, -1, -1, 122, 84},
        {{0, 40, 1920, 1040}, 1036, 802, -1, -1, 442, 130},
        // A work area smaller than the window: negative free space.
        {{0, 0, 1024, 768}, 1036, 802, -1, -1, -6, -12},
        // Remembered positions inside stay; outside are pulled 4 px inside.
        {{0, 0, 1920, 1080}, 1036, 802, 100, 50, 100, 50},
        {{0, 0, 1920, 1080}, 1036, 802, -500, -20, 4, 4},
        {{0, 0, 1920, 1080}, 1036, 802, 1500, 900, 880, 274},
        {{100, 30, 1820, 1050}, 1036, 802, 0, 0, 104, 34},
        // Right edge exactly at the limit counts as over it.
        {{0, 0, 1920, 1080}, 1036, 802, 880, 10, 880, 10},
        {{0, 0, 1920, 1080}, 1036, 802, 881, 10, 880, 10},
    };
    for (const Case& c : cases)
    {
        const Point p =
            ComputeWindowPosition(c.work, c.width, c.height, c.preferredX, c.preferredY);
        // The preferred position in the message names the failing row, since several rows share a
        // work area and size.
        EXPECT_EQ(p.mX, c.x) << c.preferredX << "," << c.preferredY;
        EXPECT_EQ(p.mY, c.y) << c.preferredX << "," << c.preferredY;
    }
}

// Each test starts with one probe widget in the tree holding the keyboard focus, so records that
// reach widgets land in mProbe.mLog. mProbe is declared before mApp, so the application and its
// widget tree are destroyed first and never outlive the probe they point to.
class Messages : public ::testing::Test
{
protected:
    Messages()
    {
        mApp.mWidgetManager->AddChild(&mProbe);
        mApp.mWidgetManager->SetFocusWidget(&mProbe);
    }

    ProbeWidget mProbe;
    TestApp mApp;
};

// WindowProc only queues records, and ProcessNextMessage later takes them off. Three timers in a
// row become one entry. A count of 3 after display change, timer, display change means the timer
// behind the display change is queued again while the second display change is dropped.
TEST_F(Messages, TimersCoalesceAndNothingFollowsAClose)
{
    for (int i = 0; i < 3; ++i)
        mApp.WindowProc({WM_TIMER, 100, 0});
    EXPECT_EQ(mApp.mMessageQueue.size(), 1u);
    mApp.WindowProc({WM_DISPLAYCHANGE, 0, 0});
    mApp.WindowProc({WM_TIMER, 100, 0});
    mApp.WindowProc({WM_DISPLAYCHANGE, 0, 0});
    EXPECT_EQ(mApp.mMessageQueue.size(), 3u) << "one display change is enough";
    // After WM_CLOSE is queued, the key and the timer sent behind it are dropped, so the queue
    // ends at 4 entries with the close last.
    mApp.WindowProc({WM_CLOSE, 0, 0});
    mApp.WindowProc({WM_KEYDOWN, 'A', 1});
    mApp.WindowProc({WM_TIMER, 100, 0});
    ASSERT_EQ(mApp.mMessageQueue.size(), 4u);
    EXPECT_EQ(mApp.mMessageQueue.back().message, WM_CLOSE);

    // Handling the close sets mManualShutdown as well as mShutdown. The empty probe log shows that
    // neither the dropped key nor the queued timer and display changes reached a widget.
    while (mApp.ProcessNextMessage())
    {
    }
    EXPECT_TRUE(mApp.mManualShutdown);
    EXPECT_TRUE(mApp.mShutdown);
    EXPECT_TRUE(mProbe.mLog.empty());
}

TEST_F(Messages, ClicksArriveWithWindowsClickCounts)
{
    // MakeLParam packs x into the low half and y into the high half, as the platform does.
    const intptr_t at = MakeLParam(100, 200);
    mApp.Deliver({{WM_LBUTTONDOWN, MK_LBUTTON, at},
                  {WM_LBUTTONUP, 0, at},
                  {WM_LBUTTONDBLCLK, MK_LBUTTON, at},
                  {WM_LBUTTONUP, 0, at},
                  {WM_RBUTTONDOWN, MK_RBUTTON, at},
                  {WM_RBUTTONUP, 0, at},
                  {WM_MBUTTONDOWN, MK_MBUTTON, at},
                  {WM_MBUTTONUP, 0, at}});
    // The last number in each line is the click count: 1 for a left click, 2 for the double click,
    // -1 for the right button and 3 for the middle one. The up that follows a double click still
    // reports 1.
    const Log expected = {"mousedown 100,200 1", "mouseup 100,200 1",    "mousedown 100,200 2",
                          "mouseup 100,200 1",   "mousedown 100,200 -1", "mouseup 100,200 -1",
                          "mousedown 100,200 3", "mouseup 100,200 3"};
    EXPECT_EQ(mProbe.mLog, expected);
    // After these mouse records mMouseInWindow is set.
    EXPECT_TRUE(mApp.mMouseInWindow);
}

TEST_F(Messages, ControlCharactersAndKeysReachTheFocusedWidget)
{
    // As the platform turns Backspace, Enter, Escape and Ctrl+C into records.
    mApp.Deliver({{WM_KEYDOWN, VK_BACK, 1},
                  {WM_CHAR, 8, 1},
                  {WM_KEYUP, VK_BACK, 0},
                  {WM_KEYDOWN, VK_RETURN, 1},
                  {WM_CHAR, 13, 1},
                  {WM_KEYDOWN, VK_ESCAPE, 1},
                  {WM_CHAR, 27, 1},
                  {WM_KEYDOWN, VK_CONTROL, 1},
                  {WM_KEYDOWN, 'C', 1},
                  {WM_CHAR, 3, 1},
                  {WM_CHAR, 0xE9, 1}});
    // Keys and characters are logged as numbers: Backspace 8, Enter 13, Escape 27, Control 17 and
    // 'C' 67. Control characters such as Ctrl+C's 3 are passed on as characters, not filtered.
    // 0xE9 is logged as 233, so the character is taken unsigned.
    const Log expected = {"down 8",  "char 8",  "up 8",    "down 13", "char 13", "down 27",
                          "char 27", "down 17", "down 67", "char 3",  "char 233"};
    EXPECT_EQ(mProbe.mLog, expected);
    // No key-up for Control was sent, so Ctrl is still held at the end.
    EXPECT_TRUE(mApp.mCtrlDown);
}

TEST_F(Messages, AltEnterSwitchesTheModeUnlessAFallbackForcedIt)
{
    mApp.mIsWindowed = false;
    mApp.Deliver({{WM_SYSKEYDOWN, VK_MENU, 1}, {WM_SYSKEYDOWN, VK_RETURN, 1}});
    // Starting full screen, Alt+Enter asks for windowed, so a request of true means windowed.
    EXPECT_EQ(mApp.mModeRequests, std::vector<bool>{true});
    EXPECT_FALSE(mApp.mAltDown) << "held keys are forgotten";
    EXPECT_FALSE(mApp.mWidgetManager->IsKeyDown(VK_MENU));
    // Alt is no longer held after the first switch, but a WM_SYSKEYDOWN for Return on its own is
    // still taken as Alt+Enter. The second request goes back to full screen.
    mApp.Deliver({{WM_SYSKEYDOWN, VK_RETURN, 1}});
    EXPECT_EQ(mApp.mModeRequests, (std::vector<bool>{true, false}));
    // Only the Alt key-down (18) reached the probe; neither Return press did.
    EXPECT_EQ(mProbe.mLog, Log{"down 18"}) << "Alt+Enter itself goes nowhere else";

    // Once a fallback has fixed the mode, Alt+Enter asks for nothing. Its Return reaches the
    // widget as an ordinary key-down of 13.
    mApp.mWindowedFallback = true;
    mApp.Deliver({{WM_SYSKEYDOWN, VK_RETURN, 1}});
    EXPECT_EQ(mApp.mModeRequests.size(), 2u);
    EXPECT_EQ(mProbe.mLog.back(), "down 13");

    // Maximising the window asks for full screen.
    mApp.Deliver({{WM_SIZE, SIZE_MAXIMIZED, MakeLParam(1024, 768)}});
    // A maximise adds a request for full screen (false).
    EXPECT_EQ(mApp.mModeRequests.back(), false);
}

TEST_F(Messages, CtrlAltDTogglesTheDeveloperKeysWithASound)
{
    platform::AudioMixer mixer;
    mApp.mSoundManager = std::make_unique<DSoundManager>(mixer);
    // Shift in place of Alt: the developer keys stay off and nothing plays.
    mApp.Deliver({{WM_KEYDOWN, VK_CONTROL, 1}, {WM_KEYDOWN, VK_SHIFT, 1}, {WM_KEYDOWN, 'D', 1}});
    EXPECT_FALSE(mApp.mDebugKeys) << "Ctrl+Shift+D";
    EXPECT_EQ(mixer.PlayingCount(), 0);
    // Shift is released first, so only Ctrl and Alt are held when D arrives through WM_SYSKEYDOWN.
    mApp.Deliver({{WM_KEYUP, VK_SHIFT, 0}, {WM_SYSKEYDOWN, VK_MENU, 1}, {WM_SYSKEYDOWN, 'D', 1}});
    EXPECT_TRUE(mApp.mDebugKeys);
    EXPECT_EQ(mixer.PlayingCount(), 1) << "the confirmation sound";
    // It is short and audible.
    std::vector<int16_t> mix(2 * 44100 / 10);
    mixer.Mix(mix.data(), int(mix.size() / 2));
    EXPECT_GT(*std::max_element(mix.begin(), mix.end()), 1000);
    EXPECT_EQ(mixer.PlayingCount(), 0);
    // Releasing Alt and Ctrl keeps the F keys below from being read as Ctrl+F10 or Alt
    // combinations, which act differently.
    mApp.Deliver({{WM_KEYUP, VK_MENU, 0}, {WM_KEYUP, VK_CONTROL, 0}});

    // With the keys on, F10 stops at them; F3 acts and still reaches widgets.
    mProbe.mLog.clear();
    // VK_F1 + 2 is F3 (114). F10 sets the step mode to 1 and is consumed. F3 shows the overlay and
    // is still passed on, so only 114 is logged.
    mApp.Deliver({{WM_KEYDOWN, VK_F10, 1}, {WM_KEYDOWN, VK_F1 + 2, 1}});
    EXPECT_EQ(mApp.mSingleStepMode, 1);
    EXPECT_TRUE(mApp.mShowOverlay);
    EXPECT_EQ(mProbe.mLog, Log{"down 114"});

    // Ctrl+Alt+D turns the keys off again, with the sound once more. Here D arrives as a plain
    // WM_KEYDOWN while Alt came through WM_SYSKEYDOWN, so the toggle goes by the held keys.
    mApp.Deliver({{WM_KEYDOWN, VK_CONTROL, 1}, {WM_SYSKEYDOWN, VK_MENU, 1}, {WM_KEYDOWN, 'D', 1}});
    EXPECT_FALSE(mApp.mDebugKeys);
    EXPECT_EQ(mixer.PlayingCount(), 1);
    mProbe.mLog.clear();
    mApp.Deliver({{WM_KEYDOWN, VK_F10, 1}});
    EXPECT_EQ(mProbe.mLog, Log{"down 121"}) << "with the keys off F10 is an ordinary key";
    // The mixer is local to this test while mApp belongs to the fixture, so the manager built over
    // the mixer is dropped before the mixer ends.
    mApp.mSoundManager.reset();
}

// An application whose message boxes are recorded, not shown.
class BoxApp : public TestApp
{
public:
    // Records each box as "caption: text" and answers IDOK at once. Tests can then check which box
    // a key raised without one appearing.
    int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t) override
    {
        mBoxes.push_back(caption + ": " + text);
        return platform::IDOK;
    }
    std::vector<std::string> mBoxes;
};

// Each developer key with the keys off and on: what it does, and whether it
// still reaches the widgets afterwards.
TEST(DeveloperKeys, ActAndReachTheWidgetsByTable)
{
    struct Case
    {
        const char* name;
        bool on;
        const char* modifier; // "", "shift", "ctrl" or "alt"
        int key;
        // How many times the key is sent.
        int presses;
        // Whether each press is logged by the probe.
        bool reaches;
        const char* box; // caption of the box shown, "" for none
        bool overlay;
        int stepMode;
        // Expected mSpeed; 1.0 means untouched.
        double speed;
        // Whether _dump/imagelist.html was written in the data folder.
        bool dumped;
    };
    // Virtual-key codes for the F keys run in sequence, so F3, F9 and F11 are derived from VK_F1
    // and VK_F10.
    const int F3 = VK_F1 + 2, F9 = VK_F10 - 1, F11 = VK_F10 + 1;
    // F11 is pressed twice in its rows. With the keys on, the pair yields one Perf Results box,
    // and each row ends with the profiler stopped. Alt+F4 with the keys on neither reaches the
    // widget nor shows a box.
    const Case cases[] = {
        {"F3 off", false, "", F3, 1, true, "", false, 0, 1.0, false},
        {"F4 off", false, "", VK_F4, 1, true, "", false, 0, 1.0, false},
        {"F9 off", false, "", F9, 1, true, "", false, 0, 1.0, false},
        {"F10 off", false, "", VK_F10, 1, true, "", false, 0, 1.0, false},
        {"F11 off", false, "", F11, 2, true, "", false, 0, 1.0, false},
        {"Alt+R off", false, "alt", 'R', 1, true, "", false, 0, 1.0, false},
        {"F3", true, "", F3, 1, true, "", true, 0, 1.0, false},
        {"F4", true, "", VK_F4, 1, false, "Video Stats", false, 0, 1.0, false},
        {"Shift+F4", true, "shift", VK_F4, 1, false, "Mode Switch", false, 0, 1.0, false},
        {"Alt+F4", true, "alt", VK_F4, 1, false, "", false, 0, 1.0, false},
        {"F9", true, "", F9, 1, true, "", false, 0, 1.0, true},
        {"F10", true, "", VK_F10, 1, false, "", false, 1, 1.0, false},
        {"Shift+F10", true, "shift", VK_F10, 1, false, "", false, 0, 1.0, false},
        {"Ctrl+F10", true, "ctrl", VK_F10, 1, false, "", false, 0, 0.25, false},
        {"F11 twice", true, "", F11, 2, true, "Perf Results", false, 0, 1.0, false},
        {"R", true, "", 'R', 1, true, "", false, 0, 1.0, false},
        {"Alt+R", true, "alt", 'R', 1, true, "MODVAL WARNING!", false, 0, 1.0, false},
    };
    // The data folder is pointed at a temporary folder, where the F9 dump writes
    // _dump/imagelist.html. Each row removes _dump so the next starts without it.
    xetest::TempDir data;
    SetAppDataDirectory(data.Path());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh application for each row, so no flag, overlay or speed set by one row carries
        // into the next.
        BoxApp app;
        ProbeWidget probe;
        app.mWidgetManager->AddChild(&probe);
        app.mWidgetManager->SetFocusWidget(&probe);
        app.mDebugKeys = c.on;
        const std::string mod = c.modifier;
        // Bit 29 of lParam is the platform's context code, set when Alt is held; the low bits are
        // a repeat count of 1.
        const intptr_t alt = 1 | (1 << 29);
        if (mod == "alt")
            app.Deliver({{WM_SYSKEYDOWN, VK_MENU, alt}});
        else if (!mod.empty())
            app.Deliver({{WM_KEYDOWN, uintptr_t(mod == "shift" ? VK_SHIFT : VK_CONTROL), 1}});
        // The modifier's own key-down may reach the probe. Clearing the log here counts only the
        // presses of c.key.
        probe.mLog.clear();
        for (int i = 0; i < c.presses; ++i)
            app.Deliver({{mod == "alt" ? WM_SYSKEYDOWN : WM_KEYDOWN, uintptr_t(c.key),
                          mod == "alt" ? alt : 1}});
        const std::string down = "down " + std::to_string(c.key);
        EXPECT_EQ(std::count(probe.mLog.begin(), probe.mLog.end(), down),
                  c.reaches ? c.presses : 0);
        // This is an ASSERT, so a row with no recorded box stops before mBoxes[0] is read.
        ASSERT_EQ(app.mBoxes.size(), *c.box ? 1u : 0u);
        if (*c.box)
        {
            // rfind from position 0 can only match at the start, so this checks that the box's
            // caption is c.box.
            EXPECT_EQ(app.mBoxes[0].rfind(std::string(c.box) + ": ", 0), 0u) << app.mBoxes[0];
        }
        EXPECT_EQ(app.mShowOverlay, c.overlay);
        EXPECT_EQ(app.mSingleStepMode, c.stepMode);
        EXPECT_EQ(app.mSpeed, c.speed);
        EXPECT_EQ(platform::FileExists(data / "_dump/imagelist.html"), c.dumped);
        EXPECT_FALSE(TickProfiler::IsRunning());
        platform::RemoveTree(data / "_dump");
        // probe is declared after app and ends first, so it leaves the tree before that.
        app.mWidgetManager->RemoveChild(&probe);
    }
    // Clears the data folder setting so later tests do not write into this test's temporary
    // folder.
    SetAppDataDirectory("");
}

TEST(DeveloperKeys, OverlayCyclesAndSpeedToggles)
{
    BoxApp app;
    app.mDebugKeys = true;
    const int F3 = VK_F1 + 2;
    app.Deliver({{WM_KEYDOWN, uintptr_t(F3), 1}});
    ASSERT_TRUE(app.mShowOverlay);
    EXPECT_EQ(app.mOverlayKind, 0);
    // With the keys on, F3 shows kind 0. Shift+F3 while shown moves to kind 1, and pressed again
    // returns to 0 without hiding. Plain F3 while shown hides the overlay. Shift+F3 while hidden
    // shows kind 1.
    app.Deliver({{WM_KEYDOWN, VK_SHIFT, 1}, {WM_KEYDOWN, uintptr_t(F3), 1}});
    EXPECT_EQ(app.mOverlayKind, 1) << "the mouse position";
    EXPECT_TRUE(app.mShowOverlay);
    app.Deliver({{WM_KEYDOWN, uintptr_t(F3), 1}});
    EXPECT_EQ(app.mOverlayKind, 0) << "back to the frame rate";
    EXPECT_TRUE(app.mShowOverlay);
    app.Deliver({{WM_KEYUP, VK_SHIFT, 0}, {WM_KEYDOWN, uintptr_t(F3), 1}});
    EXPECT_FALSE(app.mShowOverlay);
    app.Deliver({{WM_KEYDOWN, VK_SHIFT, 1}, {WM_KEYDOWN, uintptr_t(F3), 1}});
    EXPECT_TRUE(app.mShowOverlay) << "Shift+F3 always shows it";
    EXPECT_EQ(app.mOverlayKind, 1);
    app.Deliver({{WM_KEYUP, VK_SHIFT, 0}});

    // Ctrl+F10: a quarter, and back to full speed only from exactly a quarter.
    struct Case
    {
        double from, to;
    };
    // Each pair is the speed before and after Ctrl+F10. Only exactly 0.25 goes back to 1.0, so
    // 0.2501 is set to 0.25 rather than restored. 2.0 and 0.5 also become 0.25.
    const Case speeds[] = {{1.0, 0.25}, {0.25, 1.0}, {0.5, 0.25}, {2.0, 0.25}, {0.2501, 0.25}};
    // Ctrl is held for every row; only F10 is sent each time.
    app.Deliver({{WM_KEYDOWN, VK_CONTROL, 1}});
    for (const Case& c : speeds)
    {
        app.mSpeed = c.from;
        app.Deliver({{WM_KEYDOWN, VK_F10, 1}});
        EXPECT_EQ(app.mSpeed, c.to) << c.from;
    }
}

TEST(DeveloperKeys, StatisticsCountTheImagesAndSayUnsupportedWithoutATest)
{
    BoxApp app;
    app.mDebugKeys = true;
    // Only a is given pixels; b is made but left empty.
    MemoryImage a(&app), b(&app);
    a.Allocate(4, 4);
    app.Deliver({{WM_KEYDOWN, VK_F4, 1}});
    ASSERT_EQ(app.mBoxes.size(), 1u);
    const std::string& box = app.mBoxes[0];
    // No 3D test has run, so the box opens with 3D off and unsupported. Its lines end in \r\n.
    EXPECT_EQ(box.rfind("Video Stats: 3D-Mode is Off (3D is Unsupported on this system)\r\n", 0),
              0u)
        << box;
    // The image count is compared with the registry's own count, not with a fixed number.
    EXPECT_NE(box.find(FormatString("Num Images: %d\r\n",
                                    int(app.GetImageRegistry().GetCount()))),
              std::string::npos);
    // No sound has been loaded, so the count is 0.
    EXPECT_NE(box.find("Num Sounds: 0\r\n"), std::string::npos);
}

// The session's end closes at once, and says so to the shutdown: it is no
// close by the window.
TEST_F(Messages, TheSessionsEndClosesAtOnce)
{
    mApp.WindowProc({WM_ENDSESSION, 1, 0});
    EXPECT_TRUE(mApp.mSessionEnded);
    EXPECT_FALSE(mApp.mManualShutdown);
    EXPECT_TRUE(mApp.mShutdown);
    EXPECT_TRUE(mApp.mMessageQueue.empty());
}

TEST_F(Messages, NothingIsKeptWhileASystemBoxIsUp)
{
    // While mSystemPopupShown is set, WindowProc drops key, mouse and close records alike and does
    // not even track Ctrl.
    mApp.mSystemPopupShown = true;
    mApp.WindowProc({WM_KEYDOWN, VK_CONTROL, 1});
    mApp.WindowProc({WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5)});
    mApp.WindowProc({WM_CLOSE, 0, 0});
    EXPECT_TRUE(mApp.mMessageQueue.empty());
    EXPECT_FALSE(mApp.mCtrlDown);
    mApp.mSystemPopupShown = false;
}

TEST_F(Messages, FocusFollowsActivationAndMinimising)
{
    // Deactivation clears the focus in both the application and the widget manager and counts one
    // automatic mute. Reactivation restores the focus and leaves the user mute count at zero.
    mApp.Deliver({{WM_ACTIVATEAPP, 0, 0}});
    EXPECT_FALSE(mApp.mHasFocus);
    EXPECT_FALSE(mApp.mWidgetManager->mHasFocus);
    EXPECT_EQ(mApp.mAutoMuteCount, 1);
    mApp.Deliver({{WM_ACTIVATEAPP, 1, 0}});
    EXPECT_TRUE(mApp.mHasFocus);
    EXPECT_TRUE(mApp.mWidgetManager->mHasFocus);
    EXPECT_EQ(mApp.mMuteCount, 0);

    // No muting when the game is told to keep playing without focus.
    mApp.mMuteOnLostFocus = false;
    // Minimising also takes the focus away. With mMuteOnLostFocus false, no mute is added.
    mApp.Deliver({{WM_SIZE, SIZE_MINIMIZED, 0}});
    EXPECT_TRUE(mApp.mMinimized);
    EXPECT_FALSE(mApp.mHasFocus);
    EXPECT_EQ(mApp.mMuteCount, 0);
    // Restoring from minimised gives the focus back.
    mApp.Deliver({{WM_SIZE, SIZE_RESTORED, 0}});
    EXPECT_TRUE(mApp.mHasFocus);
}

// What the window procedure answers itself and what it leaves to the default
// handling, for Alt combinations as the platform sends them. Alt+F4's
// default handling, the window's close, is queued behind the key.
TEST_F(Messages, AltCombinationsAreAnsweredByTheWindowProcedure)
{
    struct Case
    {
        const char* name;
        MessageRecord record;
        bool answered;
    };
    // Bit 29 marks Alt as held and the low bits a repeat count of 1, as the platform sets for
    // system keys.
    constexpr intptr_t alt = 1 | (1 << 29);
    // Alt+Enter's and Alt+R's characters are answered in either case, and Alt+D's is not. 0xD2 is
    // not answered, so the character is compared whole and not masked to seven bits. A
    // WM_SYSKEYDOWN is answered and still reaches the widgets. The plain key sent after Alt+F4 is
    // neither answered nor queued.
    const Case cases[] = {
        {"Alt+Enter's character", {WM_SYSCHAR, '\r', alt}, true},
        {"Alt+R's character", {WM_SYSCHAR, 'r', alt}, true},
        {"Alt+Shift+R's character", {WM_SYSCHAR, 'R', alt}, true},
        {"Alt+D's character", {WM_SYSCHAR, 'd', alt}, false},
        {"a byte whose low bits spell 'R'", {WM_SYSCHAR, 0xD2, alt}, false},
        {"Alt+X, a shortcut of this application", {WM_SYSCHAR, 'x', alt}, true},
        {"a system key", {WM_SYSKEYDOWN, 'R', alt}, true},
        {"a plain key", {WM_KEYDOWN, 'R', 1}, false},
        {"Alt+F4: the default handling closes", {WM_SYSKEYDOWN, VK_F4, alt}, false},
        {"nothing after the close", {WM_KEYDOWN, 'R', 1}, false},
    };
    // An application with a shortcut of its own.
    class WithShortcut : public TestApp
    {
    public:
        // Adds 'x' to the shortcut characters and defers every other character to TestApp's own
        // list, so the 'r' and 'R' rows keep their answer.
        bool IsAltShortcutKey(int character) override
        {
            return character == 'x' || TestApp::IsAltShortcutKey(character);
        }
    } app;
    ProbeWidget probe;
    app.mWidgetManager->AddChild(&probe);
    app.mWidgetManager->SetFocusWidget(&probe);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app.WindowProc(c.record), c.answered);
    }
    // The close sits at the back of the queue, and mShutdown stays false until the message step
    // handles it.
    ASSERT_FALSE(app.mMessageQueue.empty());
    EXPECT_EQ(app.mMessageQueue.back().message, WM_CLOSE);
    EXPECT_FALSE(app.mShutdown);
    while (app.ProcessNextMessage())
    {
    }
    // System characters reach no widget, answered or not.
    EXPECT_EQ(probe.mLog, (Log{"down 82", "down 82", "down 115"}));
    EXPECT_TRUE(app.mManualShutdown);
    EXPECT_TRUE(app.mShutdown);
    // probe is declared after app and destroyed before it, so it leaves the tree first.
    app.mWidgetManager->RemoveChild(&probe);
}

} // namespace
