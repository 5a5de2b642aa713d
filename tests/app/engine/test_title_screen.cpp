// The title screen's timeline: the logos, the room and the bar, the release
// of the loading thread, the end after loading, and what input does when.

#include "app/engine/xe_title_screen.h"

#include "platform/files.h"
#include "resources/xe_image_lib.h"

#include "game_harness.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using xetest::GameHarness;

// Writes data/publisher<n>.png for n = 1..count into the folder and makes it
// the current one while it lives.
class PublisherFiles
{
public:
    // The previous directory is saved before anything changes, and the destructor restores it so
    // later tests run where they started.
    PublisherFiles(const xetest::TempDir& dir, int count) : mOld(platform::CurrentDirectory())
    {
        platform::MakeDirectories(dir / "data");
        for (int n = 1; n <= count; ++n)
        {
            FrameworkX::ImageLib::Image image;
            image.Allocate(64, 32);
            // A failed write is reported but does not stop the constructor, so the remaining files
            // are still written.
            EXPECT_TRUE(FrameworkX::ImageLib::WritePng(
                dir / ("data/publisher" + std::to_string(n) + ".png"), &image));
        }
        // The directory switches only after every file is written under the folder's full paths.
        platform::SetCurrentDirectory(dir.Path());
    }
    ~PublisherFiles() { platform::SetCurrentDirectory(mOld); }

private:
    std::string mOld;
};

class TitleScreen : public ::testing::Test
{
protected:
    TitleScreen()
    {
        title = new XeTitleScreen(h.mApp.get());
        title->Resize(0, 0, 1024, 768);
        h.mApp->mWidgetManager->AddChild(title);
        // Setting mTscr lets the application route the loading thread's completion to this screen,
        // which the completion test relies on.
        h.mApp->mTscr = title;
    }
    ~TitleScreen() override
    {
        h.mApp->mWidgetManager->RemoveChild(title);
        delete title;
    }
    // Updates until the title screen reaches the state; how many it took.
    int UpdatesTo(int state)
    {
        return h.UpdateUntil([&] { return title->mState == state; });
    }

    xetest::TempDir files;
    GameHarness h;
    XeTitleScreen* title = nullptr;
};

TEST_F(TitleScreen, LogoOrder)
{
    struct Case
    {
        int publishers;
        // Each logo's fade-out and show time, in order.
        std::vector<std::pair<int, int>> starts;
    } cases[] = {
        {0, {{60, 400}}},
        {1, {{60, 400}, {1, 400}}},
        {3, {{60, 400}, {60, 300}, {60, 300}, {1, 400}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.publishers << " publisher files");
        GameHarness g;
        // This is constructed before the screen so the screen finds the files. Reverse destruction
        // also destroys the screen before the old directory comes back.
        PublisherFiles publishers(files, c.publishers);
        XeTitleScreen screen(g.mApp.get());
        screen.Resize(0, 0, 1024, 768);
        g.mApp->mWidgetManager->AddChild(&screen);
        // The first update performs the set-up that fills mLogos and the publisher images.
        g.Update();
        ASSERT_EQ(screen.mLogos.size(), c.starts.size());
        // The maker's logo, from the resources, comes last.
        EXPECT_EQ(screen.mLogos.back().mSprite.mIptr,
                  g.mResources->mImages["MV_IMG_TSCR_XENTHORA_LOGO"].get());
        EXPECT_EQ(screen.mPublisherImages.size(), size_t(c.publishers));
        // 40 updates of black after the set-up.
        EXPECT_EQ(g.UpdateUntil([&] { return screen.mState != XeTitleScreen::kBlack; }), 40);
        for (size_t i = 0; i < c.starts.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "logo " << i);
            EXPECT_EQ(screen.mCurrentLogo, int(i));
            const XeTitleSprite& logo = screen.mLogos[i];
            EXPECT_EQ(logo.mFadeOutTime, c.starts[i].first);
            EXPECT_EQ(logo.mState, XeTitleSprite::kShowing);
            EXPECT_EQ(screen.mState,
                      i + 1 == c.starts.size() ? XeTitleScreen::kLastLogo : XeTitleScreen::kLogos);
            // The full time per logo is show, plus the 80-update fade-in, plus fade-out. For
            // example, the first logo takes 400 + 80 + 60 = 540 and the maker's last logo 400 + 80
            // + 1 = 481.
            const int shown = c.starts[i].second + 80 + c.starts[i].first;
            EXPECT_EQ(g.UpdateUntil(
                          [&] {
                              return screen.mCurrentLogo != int(i) ||
                                     screen.mState == XeTitleScreen::kRoomFadeIn;
                          }),
                      shown);
        }
        // The screen is removed from the manager before it is destroyed at the end of the
        // iteration.
        g.mApp->mWidgetManager->RemoveChild(&screen);
    }
}

TEST_F(TitleScreen, InputSkipsLogosOnlyInTheLogoStates)
{
    struct Case
    {
        int state;
        bool skips;
    } cases[] = {
        {XeTitleScreen::kBlack, false},   {XeTitleScreen::kLogos, true},
        {XeTitleScreen::kLastLogo, true}, {XeTitleScreen::kRoomFadeIn, false},
        {XeTitleScreen::kLoading, false}, {XeTitleScreen::kFinished, false},
    };
    // One update builds the content, so mLogos[0] exists before the loop touches it.
    h.Update(); // content
    for (const Case& c : cases)
    {
        for (bool key : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "state " << c.state << (key ? " key" : " click"));
            XeTitleSprite& logo = title->mLogos[0];
            // Logo and screen state are reset before each input so every case starts from a shown
            // first logo.
            logo.mState = XeTitleSprite::kShowing;
            logo.mFadeOutTime = 60;
            title->mCurrentLogo = 0;
            title->mState = c.state;
            if (key)
                title->KeyDown(platform::VK_SPACE);
            else
                title->MouseDown(10, 10, 1);
            EXPECT_EQ(logo.mState, c.skips ? XeTitleSprite::kFadingOut : XeTitleSprite::kShowing);
            if (c.skips)
            {
                // A skip halves the fade-out of 60, leaving 30 updates.
                EXPECT_EQ(logo.mCounter, 30);
            }
        }
    }
}

TEST_F(TitleScreen, ReleasesTheLoaderOnlyWithTheBarOnScreen)
{
    // The wait cursor is set first so the test can see it replaced by the pointer when the loader
    // is released.
    h.mApp->ChangeCursor(FrameworkX::CURSOR_WAIT);
    UpdatesTo(XeTitleScreen::kLastLogo);
    UpdatesTo(XeTitleScreen::kRoomFadeIn);
    // The room, the music and the logo's particles.
    EXPECT_TRUE(h.mApp->mSoundPlayer.IsMusicPlaying("Loading"));
    EXPECT_TRUE(title->mRoomAlpha.IsChanging());
    // 60 + 1 + 60 + 60 updates to the release, and not before it.
    EXPECT_EQ(UpdatesTo(XeTitleScreen::kCaptionShown), 61 + 60);
    EXPECT_EQ(title->mLoadingBar.mAlphas[2].GetTargetVal(), 255);
    // WaitFor(0) polls without blocking. The loading event must still be unset at kCaptionShown.
    EXPECT_FALSE(h.mApp->mLoadingEvent.WaitFor(0));
    EXPECT_EQ(UpdatesTo(XeTitleScreen::kLoading), 60);
    EXPECT_TRUE(h.mApp->mLoadingEvent.WaitFor(0));
    EXPECT_EQ(h.mApp->CurrentCursor(), FrameworkX::CURSOR_POINTER);
    // Waits for the loading thread however long it takes.
    h.Update(500);
    EXPECT_EQ(title->mState, XeTitleScreen::kLoading);
    EXPECT_FALSE(title->IsFinished());
    EXPECT_FALSE(h.mApp->mLoadingEvent.WaitFor(0));

    // Calling LoadingComplete directly switches the state at once, without an update.
    title->LoadingComplete();
    EXPECT_EQ(title->mState, XeTitleScreen::kLoaded);
    // Finished on its own 1 + 40 + 50 + 30 updates later.
    EXPECT_EQ(h.UpdateUntil([&] { return title->IsFinished(); }), 121);
}

TEST_F(TitleScreen, TheLoadingThreadsCompletionArrivesInStateFourteen)
{
    // As Run starts it: the thread waits for the title screen.
    h.mApp->mLoadingGroups = {"Effects", "Fonts"};
    // The thread starts but waits for the title screen's release before loading any group.
    h.mApp->RestartLoadingThread();
    UpdatesTo(XeTitleScreen::kCaptionShown);
    h.Update(30);
    EXPECT_FALSE(h.mApp->mLoadingThreadDone);
    // No group has been loaded before the release.
    EXPECT_EQ(h.mResources->mThreadGroup, "");
    UpdatesTo(XeTitleScreen::kLoading);
    // This blocks until the thread finishes. The last group it loads is Fonts, the last one
    // listed.
    h.mApp->WaitForLoadingThread();
    EXPECT_EQ(h.mResources->mThreadGroup, "Fonts");
    EXPECT_EQ(title->mState, XeTitleScreen::kLoading);
    // The next update hands the completion over before it runs the screen.
    h.Update();
    EXPECT_EQ(title->mState, XeTitleScreen::kHideCaption);
    EXPECT_TRUE(h.Logged("XeGobj :: LoadingThreadCompleted(): Called mTscr->LoadingComplete()"));
    EXPECT_EQ(title->mLoadingBar.mProgress, 1.0);
}

TEST_F(TitleScreen, DrawsLogosOnBlackThenTheRoomAndTheBar)
{
    xetest::BlitRecorder target;
    FrameworkX::Graphics g(&target);
    title->Draw(&g);
    // Before the first update there is no content, so nothing is drawn.
    EXPECT_TRUE(target.mOps.empty()); // no content yet

    UpdatesTo(XeTitleScreen::kLastLogo);
    h.Update(100);
    target.mOps.clear();
    title->Draw(&g);
    ASSERT_FALSE(target.mOps.empty());
    // Logos are drawn over a black fill, which is the first operation.
    EXPECT_TRUE(target.mOps[0].fill);
    EXPECT_EQ(target.mOps[0].color, FrameworkX::Color::Black);

    UpdatesTo(XeTitleScreen::kBarShown);
    // After 15 updates past kBarShown, the room is expected at full colour.
    h.Update(15);
    target.mOps.clear();
    title->Draw(&g);
    FrameworkX::MemoryImage* room = h.mResources->mImages["MV_IMG_TSCR_LOADING_ROOM"].get();
    auto roomDraws = target.DrawsOf(room);
    ASSERT_EQ(roomDraws.size(), 1u);
    EXPECT_EQ(roomDraws[0].color, FrameworkX::Color::White); // faded in by now
    EXPECT_EQ(target.DrawsOf(h.mResources->mImages["MV_IMG_TSCR_LOADING_BAR_BASE"].get()).size(),
              1u);
}

TEST_F(TitleScreen, DestructorUnloadsItsGroup)
{
    h.Update();
    h.mApp->mWidgetManager->RemoveChild(title);
    delete title;
    title = nullptr;
    // Destroying the screen unloads its resource group, and that is the only resource call
    // recorded.
    EXPECT_EQ(h.mResources->mCalls, std::vector<std::string>{"unload TitleScreen"});
    // A fresh screen gives the fixture's destructor something to remove and delete.
    title = new XeTitleScreen(h.mApp.get());
}

} // namespace
