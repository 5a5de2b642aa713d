// Screen modes and the display restore on a real (off-screen) window: which
// requests rebuild the window, the fall back from a failing 3D switch, when a
// lost display may be rebuilt, and a desktop that became too small.

#include "app_harness.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "platform/display.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace FrameworkX;
using namespace platform;
using xetest::WindowedApp;

namespace
{

// Counts window builds, display starts and image rebuilds, keeps the popups it
// is asked to show, and can make every display start fail.
class ModeApp : public WindowedApp
{
public:
    using WindowedApp::WindowedApp;

    void BuildWindow() override
    {
        ++mBuilds;
        WindowedApp::BuildWindow();
    }
    void BeforeDisplayInitHook() override
    {
        ++mDisplayStarts;
        if (mKeepFailing)
            display_test::FailNextSurfaceCreation();
    }
    void ReinitAllImages() override
    {
        ++mImageRebuilds;
        WindowedApp::ReinitAllImages();
    }
    void ShowErrorPopup(const std::string& text) override { mPopups.push_back(text); }

    bool ScreenImageIsTheDisplays() const
    {
        return mWidgetManager->mScreenImage ==
               static_cast<Image*>(mDDInterface->GetScreenImage());
    }

    int mBuilds = 0;
    int mDisplayStarts = 0;
    int mImageRebuilds = 0;
    bool mKeepFailing = false;
    std::vector<std::string> mPopups;
};

class ScreenModes : public xetest::RealWindow
{
protected:
    void SetUp() override
    {
        RealWindow::SetUp();
        // A desktop roomy enough for the window unless a test says otherwise.
        window_test::OverrideWorkArea(0, 0, 1920, 1080);
        gDisplayLost = false;
    }
    void TearDown() override
    {
        window_test::OverrideWorkArea(0, 0, 0, 0);
        gDisplayLost = false;
        RealWindow::TearDown();
    }
};

TEST_F(ScreenModes, OnlyAChangedOrForcedModeRebuildsTheWindow)
{
    ModeApp app;
    app.Initialize();
    const int builds = app.mBuilds;
    app.SetWindowedMode(true);
    EXPECT_EQ(app.mBuilds, builds) << "same mode, no force";
    app.RebuildScreenMode();
    EXPECT_EQ(app.mBuilds, builds + 1);
    EXPECT_TRUE(app.mWindowedNow);
    app.SetWindowedMode(false);
    EXPECT_EQ(app.mBuilds, builds + 2);
    EXPECT_FALSE(app.mWindowedNow);

    // Once forced to full screen, a window is never built again.
    app.mForcedFullscreen = true;
    app.SetWindowedMode(true);
    EXPECT_EQ(app.mBuilds, builds + 2);
    EXPECT_FALSE(app.mWindowedNow);
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_TRUE(app.ScreenImageIsTheDisplays());
}

TEST_F(ScreenModes, AFailing3DSwitchEndsIn2DWithEveryImageRebuilt)
{
    ModeApp app;
    app.Initialize();
    const int rebuilds = app.mImageRebuilds;
    display_test::FailNextSurfaceCreation();
    app.Switch3D(true, true);
    EXPECT_FALSE(app.Is3DActive());
    EXPECT_TRUE(app.m3DChangedThisSession);
    EXPECT_EQ(app.mImageRebuilds, rebuilds + 1);
    ASSERT_TRUE(app.mDDInterface->mInitialized);
    EXPECT_TRUE(app.ScreenImageIsTheDisplays());
    EXPECT_TRUE(app.mPopups.empty());
}

TEST_F(ScreenModes, ALostDisplayIsRebuiltOnlyWhenTheGameMayHaveIt)
{
    xetest::ClockScope clock;
    struct Case
    {
        const char* what;
        bool windowed;
        bool active;
        bool minimized;
        std::vector<int> presentAtMs; // from the loss
        int attempts;
    };
    const Case cases[] = {
        {"active: at every present", true, true, false, {0, 1, 2}, 3},
        {"inactive window: once a second", true, false, false, {0, 500, 1000, 1001, 1500}, 2},
        {"minimised: never", true, true, true, {0, 2000, 4000}, 0},
        {"inactive full screen: never", false, false, false, {0, 2000, 4000}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gDisplayLost = false;
        ModeApp app(c.windowed);
        app.Initialize();
        ASSERT_EQ(app.mWindowedNow, c.windowed);
        app.mActive = c.active;
        app.mMinimized = c.minimized;
        app.mKeepFailing = true;
        const int starts = app.mDisplayStarts;
        display_test::LoseSurfaces();
        const uint32_t lost = TimeMs();
        for (int at : c.presentAtMs)
        {
            clock.mClock.AdvanceMs(lost + uint32_t(at) - TimeMs());
            app.PresentScreen(nullptr);
            EXPECT_TRUE(gDisplayLost);
        }
        EXPECT_EQ(app.mDisplayStarts - starts, c.attempts);

        // Back in the game (Alt+Tab to it), the display comes back whole.
        app.mMinimized = false;
        app.mKeepFailing = false;
        app.Deliver({{WM_ACTIVATEAPP, 1, 0}});
        const int rebuilds = app.mImageRebuilds;
        app.PresentScreen(nullptr);
        EXPECT_EQ(app.mImageRebuilds, rebuilds + 1);
        EXPECT_TRUE(app.ScreenImageIsTheDisplays());
        const uint64_t shown = app.mDDInterface->mDD->PresentCount();
        app.PresentScreen(nullptr);
        EXPECT_FALSE(gDisplayLost);
        EXPECT_GT(app.mDDInterface->mDD->PresentCount(), shown);
        display_test::Reset();
    }
}

TEST_F(ScreenModes, ADesktopTooSmallForTheWindowGoesFullScreenOnce)
{
    {
        ModeApp app;
        app.Initialize();
        app.mActive = true;
        // The desktop became the game's own size: a maximised window's client
        // area is smaller than the game.
        window_test::OverrideWorkArea(0, 0, 1024, 768);
        display_test::LoseSurfaces();
        app.PresentScreen(nullptr);
        EXPECT_TRUE(app.mForcedFullscreen);
        EXPECT_FALSE(app.mWindowedNow);
        app.PresentScreen(nullptr);
        EXPECT_FALSE(gDisplayLost);
        app.SetWindowedMode(true);
        EXPECT_FALSE(app.mWindowedNow) << "the switch is final";
        EXPECT_TRUE(app.mPopups.empty());
    }
    display_test::Reset();
    gDisplayLost = false;
    window_test::OverrideWorkArea(0, 0, 1920, 1080);
    {
        // Full screen already failed: the game says why and closes.
        ModeApp app;
        app.Initialize();
        app.mActive = true;
        app.mWindowedFallback = true;
        window_test::OverrideWorkArea(0, 0, 1024, 768);
        display_test::LoseSurfaces();
        app.PresentScreen(nullptr);
        EXPECT_EQ(app.mPopups,
                  std::vector<std::string>{"Please set your desktop color depth to 16 bit."});
        EXPECT_TRUE(app.mShutdown);
        EXPECT_TRUE(app.mWindowedNow);
    }
}

} // namespace
