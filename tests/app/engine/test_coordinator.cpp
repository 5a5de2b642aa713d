// The screen coordinator over the real screens and the cut-scene placeholder: the
// first title screen, the fades and their order, the decisions between
// screens, the quit state and the errors of a failed switch.

#include "app/engine/mv_res_loader.h"
#include "app/engine/xe_coordinator.h"
#include "app/engine/xe_fader_widget.h"
#include "app/engine/xe_title_screen.h"
#include "level/xe_level_play_data.h"
#include "screens/mv_cine_credits.h"
#include "screens/mv_cut_scene.h"
#include "screens/mv_menu.h"

#include "game_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace
{

using xetest::GameHarness;

// Each test gets a coordinator sized to the full 1024 by 768 screen, placed in the widget tree and
// registered on the application; the destructor undoes these steps in reverse order.
class Coordinator : public ::testing::Test
{
protected:
    Coordinator()
    {
        coordinator = new XeCoordinator(h.mApp.get());
        coordinator->Resize(0, 0, 1024, 768);
        h.mApp->mWidgetManager->AddChild(coordinator);
        h.mApp->mCoordinator = coordinator;
    }
    // The coordinator leaves the tree before it is deleted, so the widget manager never holds a
    // deleted child. Members such as h are destroyed only after this body has run, so the harness
    // is still alive here.
    ~Coordinator() override
    {
        h.mApp->mWidgetManager->RemoveChild(coordinator);
        delete coordinator;
        h.mApp->mCoordinator = nullptr;
    }

    // Runs the first update and ends the title screen at once.
    void LeaveTitle()
    {
        // The first update builds the title screen. Marking it kFinished makes the next update
        // start the fade away from it.
        h.Update();
        ASSERT_EQ(coordinator->mState, XeCoordinator::kTitle);
        coordinator->mTitleScreen->mState = XeTitleScreen::kFinished;
        h.Update();
    }
    // Updates until the running fade has ended.
    void FinishFade()
    {
        // The fade moves the coordinator out of kFading into the target state, so this loops until
        // the target screen has taken over.
        h.UpdateUntil([this] { return coordinator->mState != XeCoordinator::kFading; });
    }
    bool InTree(FrameworkX::Widget* w) { return h.mApp->mWidgetManager->HasChild(w); }

    GameHarness h;
    XeCoordinator* coordinator = nullptr;
};

// The first screen is added directly, with no fader. The title screen gets the coordinator's width
// of 1024 and is published as mTscr.
TEST_F(Coordinator, FirstUpdateShowsTheTitleScreenWithoutFade)
{
    h.Update();
    EXPECT_EQ(coordinator->mState, XeCoordinator::kTitle);
    EXPECT_EQ(coordinator->mNextState, XeCoordinator::kTitle);
    ASSERT_NE(coordinator->mTitleScreen, nullptr);
    EXPECT_EQ(h.mApp->mTscr, coordinator->mTitleScreen);
    EXPECT_TRUE(InTree(coordinator->mTitleScreen));
    EXPECT_EQ(coordinator->mTitleScreen->mWidth, 1024);
    EXPECT_EQ(coordinator->mFader, nullptr);
    EXPECT_TRUE(h.Logged("XeCoordinator :: switch_to_titlescreen_state(): TitleScreen Added."));
}

// Each case builds its own harness and coordinator instead of the fixture's, so the LoadStage
// setting of one case never reaches the other. With no LoadStage the title leads to the menu; with
// LoadStage present it leads straight to the stage loader.
TEST_F(Coordinator, TitleLeadsToMenuOrStraightToTheStageLoader)
{
    struct Case
    {
        bool loadStage;
        int next;
    } cases[] = {{false, XeCoordinator::kMenu}, {true, XeCoordinator::kResLoader}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loadStage ? "LoadStage" : "no LoadStage");
        GameHarness g;
        g.AddProfile();
        if (c.loadStage)
            g.SetCfg("LoadStage", 0);
        XeCoordinator* co = new XeCoordinator(g.mApp.get());
        co->Resize(0, 0, 1024, 768);
        g.mApp->mWidgetManager->AddChild(co);
        // Music is started first so that the fade-out call and its rate can be checked. A rate of
        // 0.005000 is 1/200 and 0.007143 is 1/140.
        g.mApp->mSoundPlayer.PlayMusic("Loading", 1, 0.04f, 0.01f, true);
        g.Update();
        XeTitleScreen* title = co->mTitleScreen;
        title->mState = XeTitleScreen::kFinished;
        g.Update();
        // One update after the title ends, the coordinator is fading and remembers kTitle as the
        // previous state. The title screen is handed to mOutgoing, and mTscr is cleared at once.
        EXPECT_EQ(co->mState, XeCoordinator::kFading);
        EXPECT_EQ(co->mNextState, c.next);
        EXPECT_EQ(co->mPrevState, XeCoordinator::kTitle);
        EXPECT_EQ(g.mApp->mTscr, nullptr);
        EXPECT_EQ(co->mOutgoing, title);
        EXPECT_EQ(g.Logged("XeCoordinator :: handle_titlescreen_state(): CFG_FILE: Directly "
                           "starting level"),
                  c.loadStage);
        // The music fades out over 200 updates on the direct start; the menu
        // clears it over 140 for its own.
        EXPECT_EQ(g.mMusic.mCalls, std::vector<std::string>{c.loadStage ? "fadeout 0 0.005000"
                                                                         : "fadeout 0 0.007143"});
        EXPECT_FALSE(g.mApp->mSoundPlayer.IsMusicPlaying("Loading"));
        g.mApp->mWidgetManager->RemoveChild(co);
        delete co;
    }
}

// OldStage 3 together with LoadStage starts the stage loader, whose trigger unloads the group
// "Stage3". This test uses that unload to check when the title screen leaves the tree.
TEST_F(Coordinator, FadeAddsAtTheMidpointAndTriggersAtTheEnd)
{
    h.AddProfile({{"OldStage", "3"}});
    h.SetCfg("LoadStage", 1);
    LeaveTitle();
    MvResLoader* loader = coordinator->mResLoader;
    ASSERT_NE(loader, nullptr);
    XeFader* fader = coordinator->mFader;
    ASSERT_NE(fader, nullptr);
    // Until the midpoint the loader is only held as mIncoming and is not in the tree. The fader
    // sits last among the children, which puts it above every screen.
    EXPECT_EQ(coordinator->mIncoming, loader);
    EXPECT_FALSE(InTree(loader));
    EXPECT_EQ(h.mApp->mWidgetManager->mChildren.back(), fader);

    // The old screen keeps running under the veil until the midpoint.
    FrameworkX::Widget* title = coordinator->mOutgoing;
    // Steps until the loader is added, which is the midpoint of the fade. The fader is still last,
    // so it still covers the new screen.
    h.UpdateUntil([&] { return InTree(loader); });
    EXPECT_FALSE(fader->mMidpoint); // cleared by the coordinator
    EXPECT_TRUE(InTree(title));
    EXPECT_EQ(loader->mState, MvResLoader::kIdle);
    EXPECT_EQ(h.mApp->mWidgetManager->mChildren.back(), fader);

    // At the end the old screen has left the tree before the new one's
    // trigger unloads the previous stage.
    bool titleInTreeAtUnload = true;
    // Records whether the title is still in the tree at the moment its successor unloads the
    // previous stage.
    h.mResources->mOnUnload = [&](const std::string& group)
    {
        if (group == "Stage3")
            titleInTreeAtUnload = InTree(title);
    };
    FinishFade();
    EXPECT_FALSE(titleInTreeAtUnload);
    // When the fade ends, the loader is the current screen, has focus and is last in the tree. The
    // fader and both hand-over pointers are cleared.
    EXPECT_EQ(coordinator->mState, XeCoordinator::kResLoader);
    EXPECT_EQ(loader->mState, MvResLoader::kShowBar);
    EXPECT_EQ(h.mApp->mWidgetManager->mFocusWidget, loader);
    EXPECT_EQ(h.mApp->mWidgetManager->mChildren.back(), loader);
    EXPECT_EQ(coordinator->mFader, nullptr);
    EXPECT_EQ(coordinator->mOutgoing, nullptr);
    EXPECT_EQ(coordinator->mIncoming, nullptr);
    // The title screen was deleted after the update step: its group went.
    EXPECT_NE(
        std::find(h.mResources->mCalls.begin(), h.mResources->mCalls.end(), "unload TitleScreen"),
        h.mResources->mCalls.end());
}

// Back in the menu, the pictures of the stage played last go once the fade
// has let go of the old screen; with no stage loaded nothing is unloaded.
TEST_F(Coordinator, TheMenuLetsGoOfTheLastStage)
{
    // Each case names the screen the menu is reached from and the stage recorded as loaded; -1
    // means no stage is loaded.
    struct Case
    {
        const char* name;
        int from;
        int loadedStage;
    } cases[] = {
        {"level", XeCoordinator::kLevel, 2},
        {"credits", XeCoordinator::kCredits, 4},
        {"credits, no stage", XeCoordinator::kCredits, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameHarness g;
        // SwitchTo set to SwitchToMenu sends a finished level to the menu. GameFinished 1 is also
        // set, and ended credits go to the menu as well.
        g.AddProfile({{"SwitchTo", "SwitchToMenu"}, {"GameFinished", "1"}});
        g.mApp->mLoadedStage = c.loadedStage;
        XeCoordinator* co = new XeCoordinator(g.mApp.get());
        co->Resize(0, 0, 1024, 768);
        g.mApp->mWidgetManager->AddChild(co);
        if (c.from == XeCoordinator::kLevel)
        {
            co->mPlayWidget = new XeLevelPlayData(g.mApp.get());
            co->mPlayWidget->mState = XeLevelPlayData::kStateFinished;
        }
        else
        {
            co->mCredits = new MvCineCredits(g.mApp.get());
            co->mCredits->mState = MvCineCredits::kEnded;
        }
        // The state is set directly, which skips the title screen and the fade from it.
        co->mState = c.from;
        std::vector<std::string> stages;
        bool oldScreenHeld = true;
        // rfind with position 0 is a prefix test, so only groups starting with "Stage" are
        // collected. For each one, the hook notes whether the fade still held the old screen at
        // that moment.
        g.mResources->mOnUnload = [&](const std::string& group)
        {
            if (group.rfind("Stage", 0) == 0)
            {
                stages.push_back(group);
                oldScreenHeld = co->mOutgoing != nullptr;
            }
        };
        g.UpdateUntil([&] { return co->mState == XeCoordinator::kMenu; });
        if (c.loadedStage < 0)
            EXPECT_TRUE(stages.empty());
        else
            EXPECT_EQ(stages, std::vector<std::string>{"Stage" + std::to_string(c.loadedStage)});
        if (!stages.empty())
        {
            EXPECT_FALSE(oldScreenHeld);
        }
        // In every case, including the one with no stage, the loaded stage is reset to -1 once the
        // menu is reached.
        EXPECT_EQ(g.mApp->mLoadedStage, -1);
        // The hook captures co and locals of this loop by reference, so it is removed before co is
        // deleted and the locals go out of scope.
        g.mResources->mOnUnload = nullptr;
        g.mApp->mWidgetManager->RemoveChild(co);
        delete co;
    }
}

// This coordinator lives on the stack and is never added to the tree; a single direct Update makes
// the decision and starts the fade. A profile map holding the key "-" means no profile is created
// at all.
TEST_F(Coordinator, PlayDecision)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> profile; // none at all when it holds "-"
        int next;
        bool message; // "Switching to cutscene."
        bool reset;
    } cases[] = {
        {"resume in a location", {{"InLocation", "1"}}, XeCoordinator::kResLoader, false, false},
        {"between stages", {{"InLocation", "0"}}, XeCoordinator::kCutScene, false, false},
        {"new game",
         {{"NewGame", "1"}, {"InLocation", "1"}},
         XeCoordinator::kCutScene,
         true,
         false},
        {"finished game",
         {{"GameFinished", "1"}, {"InLocation", "1"}},
         XeCoordinator::kCutScene,
         true,
         true},
        {"no profile", {{"-", ""}}, XeCoordinator::kCutScene, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameHarness g;
        TiXmlDocument* profile = nullptr;
        if (!c.profile.count("-"))
            profile = &g.AddProfile(c.profile);
        XeCoordinator co(g.mApp.get());
        co.Resize(0, 0, 1024, 768);
        co.mMenu = new MvMenu(g.mApp.get());
        co.mMenu->mState = MvMenu::kFinished;
        co.mState = XeCoordinator::kMenu;
        co.Update();
        EXPECT_EQ(co.mState, XeCoordinator::kFading);
        EXPECT_EQ(co.mNextState, c.next);
        EXPECT_EQ(co.mPrevState, XeCoordinator::kMenu);
        EXPECT_TRUE(g.Logged("XeCoordinator :: handle_menu_state(): Play Request"));
        EXPECT_EQ(g.Logged("XeCoordinator :: handle_menu_state(): Switching to cutscene."),
                  c.message);
        // finished starts at -1, so a missing GameFinished key is not read as a reset. Only the
        // finished-game case rewrites GameFinished to 0.
        if (profile)
        {
            int finished = -1;
            XeXmlData::get_int(*profile, "GameFinished", finished);
            EXPECT_EQ(finished == 0, c.reset);
        }
    }
}

// An empty SwitchTo, an unknown one such as SwitchToMap, and a missing one all fall back to the
// stage loader.
TEST_F(Coordinator, LevelEndFollowsSwitchTo)
{
    struct Case
    {
        const char* switchTo; // null: not in the profile
        int next;
    } cases[] = {
        {"SwitchToMenu", XeCoordinator::kMenu}, {"SwitchToCutscene", XeCoordinator::kCutScene},
        {"", XeCoordinator::kResLoader},        {"SwitchToMap", XeCoordinator::kResLoader},
        {nullptr, XeCoordinator::kResLoader},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.switchTo ? c.switchTo : "(none)");
        GameHarness g;
        if (c.switchTo)
            g.AddProfile({{"SwitchTo", c.switchTo}});
        else
            g.AddProfile();
        XeCoordinator co(g.mApp.get());
        co.Resize(0, 0, 1024, 768);
        co.mPlayWidget = new XeLevelPlayData(g.mApp.get());
        co.mPlayWidget->mState = XeLevelPlayData::kStateFinished;
        co.mState = XeCoordinator::kLevel;
        co.Update();
        EXPECT_EQ(co.mNextState, c.next);
        EXPECT_TRUE(g.Logged("XeCoordinator :: handle_game_state(): Stage end."));
    }
}

// Each case ends one screen with a single Update. The whole log is compared, so an extra line or a
// different order would fail the case.
TEST_F(Coordinator, CutSceneCreditsAndLoaderEnds)
{
    struct Case
    {
        const char* name;
        int from;
        const char* gameFinished;
        int next;
        std::vector<std::string> lines;
    } cases[] = {
        {"cut scene, game going on",
         XeCoordinator::kCutScene,
         "0",
         XeCoordinator::kResLoader,
         {"XeCoordinator :: handle_cutscene_state(): Cut scene end",
          "XeCoordinator :: handle_cutscene_state(): Switch to res_loader."}},
        {"cut scene, game finished",
         XeCoordinator::kCutScene,
         "1",
         XeCoordinator::kCredits,
         {"XeCoordinator :: handle_cutscene_state(): Cut scene end"}},
        {"credits",
         XeCoordinator::kCredits,
         "1",
         XeCoordinator::kMenu,
         {"XeCoordinator :: handle_credits_state(): Credits end"}},
        {"stage loader",
         XeCoordinator::kResLoader,
         "0",
         XeCoordinator::kLevel,
         {"XeCoordinator :: handle_res_loader_state(): Resource Loader Finished"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameHarness g;
        g.AddProfile({{"GameFinished", c.gameFinished}});
        XeCoordinator co(g.mApp.get());
        co.Resize(0, 0, 1024, 768);
        co.mState = c.from;
        if (c.from == XeCoordinator::kCutScene)
        {
            co.mCutScene = new MvCutScene(g.mApp.get(), false);
            co.mCutScene->mState = MvCutScene::kFinished;
        }
        else if (c.from == XeCoordinator::kCredits)
        {
            co.mCredits = new MvCineCredits(g.mApp.get());
            co.mCredits->mState = MvCineCredits::kEnded;
        }
        else
        {
            co.mResLoader = new MvResLoader(g.mApp.get());
            co.mResLoader->mState = MvResLoader::kFinished;
        }
        co.Update();
        EXPECT_EQ(co.mNextState, c.next);
        EXPECT_EQ(co.mPrevState, c.from);
        const std::vector<std::string> log = g.LogLines();
        EXPECT_EQ(log, c.lines);
    }
}

// The end credits of the game's own object: their music at once, the cursor
// hidden once the fade has ended (an empty credits table still scrolls), a
// click back to the menu, and the pointer again when they are deleted.
TEST_F(Coordinator, CreditsScreenOfTheGame)
{
    // With GameFinished set to 1, the end of the cut scene leads to the credits rather than the
    // stage loader.
    h.AddProfile({{"GameFinished", "1"}});
    coordinator->mState = XeCoordinator::kCutScene;
    coordinator->mCutScene = new MvCutScene(h.mApp.get(), false);
    coordinator->mCutScene->mState = MvCutScene::kFinished;
    h.Update();
    ASSERT_NE(coordinator->mCredits, nullptr);
    EXPECT_EQ(h.mMusic.mIds.count("XeMusicCredits"), 1u);
    // The scrolling band leaves 100 pixels above and below: 768 minus 200 gives a height of 568,
    // starting at y 100.
    EXPECT_EQ(coordinator->mCredits->mBand, FrameworkX::Rect(0, 100, 1024, 568));
    FinishFade();
    ASSERT_EQ(coordinator->mState, XeCoordinator::kCredits);
    EXPECT_EQ(coordinator->mCredits->mState, MvCineCredits::kScrolling);
    EXPECT_EQ(h.mApp->CurrentCursor(), MvCineCredits::kCursorNone);
    // Three more updates with no input leave the credits running.
    h.Update(3);
    EXPECT_EQ(coordinator->mState, XeCoordinator::kCredits);

    // A click anywhere on the credits ends them. The coordinator then fades to the menu and
    // deletes the credits screen.
    coordinator->mCredits->MouseDown(5, 5, 1);
    h.UpdateUntil([this] { return coordinator->mState == XeCoordinator::kMenu; });
    EXPECT_TRUE(h.Logged("XeCoordinator :: handle_credits_state(): Credits end"));
    EXPECT_EQ(coordinator->mCredits, nullptr);
    EXPECT_EQ(h.mApp->CurrentCursor(), MvCineCredits::kCursorPointer);
}

// The path is the MvMoviesDir property, a backslash, then the property named by CurrentCutSceneId,
// with CsIntro used when the id is absent. For example, "movies" + "\\" + "stage1.ogv" gives
// "movies\\stage1.ogv". An id with no property, such as CsNowhere, leaves only the directory and
// the backslash.
TEST_F(Coordinator, MoviePathFromTheProfileOrTheIntro)
{
    struct Case
    {
        const char* cutScene; // null: not in the profile
        std::string path;
    } cases[] = {
        {nullptr, "movies\\intro.ogv"},
        {"CsStage1", "movies\\stage1.ogv"},
        {"CsNowhere", "movies\\"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cutScene ? c.cutScene : "(none)");
        GameHarness g;
        g.mApp->SetPropertyText("MvMoviesDir", L"movies");
        g.mApp->SetPropertyText("CsIntro", L"intro.ogv");
        g.mApp->SetPropertyText("CsStage1", L"stage1.ogv");
        if (c.cutScene)
            g.AddProfile({{"CurrentCutSceneId", c.cutScene}});
        else
            g.AddProfile();
        XeCoordinator co(g.mApp.get());
        co.Resize(0, 0, 1024, 768);
        // The switch is called directly, without an update, so only the cut scene it builds is
        // checked.
        co.switch_to_cutscene_state();
        ASSERT_NE(co.mCutScene, nullptr);
        EXPECT_EQ(co.mCutScene->mMoviePath, c.path);
        EXPECT_EQ(co.mCutScene->mFadeTime, 20);
        EXPECT_FALSE(co.mCutScene->mFadeInOut);
    }
}

// The exit button puts the coordinator in kQuit without a fade. The menu stays in the tree as
// mOutgoing, and every later update asks the application to close again: three updates give 3
// calls and one more gives 4.
TEST_F(Coordinator, ExitQuitsAndClosesOnEveryUpdate)
{
    h.AddProfile();
    coordinator->mMenu = new MvMenu(h.mApp.get());
    MvMenu* menu = coordinator->mMenu;
    h.mApp->mWidgetManager->AddChild(menu);
    menu->Trigger();
    menu->ButtonClicked(MvMenu::kExitBoard);
    coordinator->mState = XeCoordinator::kMenu;
    h.Update();
    EXPECT_EQ(coordinator->mState, XeCoordinator::kQuit);
    EXPECT_TRUE(h.Logged("XeCoordinator :: handle_menu_state(): Exit Request"));
    EXPECT_EQ(coordinator->mOutgoing, menu);
    EXPECT_TRUE(InTree(menu));
    h.Update(3);
    EXPECT_EQ(h.mApp->mCloseCalls, 3);
    EXPECT_TRUE(h.mApp->mShutdown);
    h.Update();
    EXPECT_EQ(h.mApp->mCloseCalls, 4);
}

// State 5 is not a known state. The update logs both numbers, with two spaces before each as
// shown, and leaves the state unchanged.
TEST_F(Coordinator, UnknownStateIsLoggedAndKept)
{
    coordinator->mState = 5;
    coordinator->mNextState = 9;
    h.Update();
    EXPECT_EQ(coordinator->mState, 5);
    EXPECT_TRUE(
        h.Logged("XeCoordinator :: Update(): Incorrect State!: Current State:  5, Next State:  9"));
}

// Making the LevelLoader group fail to load makes the switch throw. The thrown text is the
// switch's own prefix followed by the loading error; the same text is logged, and no loader is
// kept.
TEST_F(Coordinator, FailedSwitchIsLoggedAndThrown)
{
    h.AddProfile();
    h.mResources->mFailingGroups.insert("LevelLoader");
    const std::string text = "XeCoordinator :: switch_to_res_loader_state(): Runtime error: "
                             "XeLoadResourceGroup(): Loading resource group LevelLoader Failed: "
                             "Unable to load resources!";
    try
    {
        coordinator->switch_to_res_loader_state();
        // Reached only when the switch returns without throwing.
        FAIL() << "no error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ(e.what(), text);
    }
    EXPECT_EQ(coordinator->mResLoader, nullptr);
    EXPECT_TRUE(h.Logged(text));
}

// LeaveTitle leaves a fade to the menu in progress, so the coordinator holds the menu as the
// incoming screen and the title as the outgoing one, and the destructor must delete both.
TEST_F(Coordinator, DestructorDeletesEveryScreenItHolds)
{
    h.AddProfile();
    LeaveTitle(); // a fade to the menu is running
    ASSERT_NE(coordinator->mMenu, nullptr);
    ASSERT_NE(coordinator->mOutgoing, nullptr);
    h.mApp->mWidgetManager->RemoveChild(coordinator);
    delete coordinator; // the sanitizers see a leak or a double delete
    coordinator = nullptr;
    // An empty tree shows that the title screen and the fader were removed as well.
    EXPECT_TRUE(h.mApp->mWidgetManager->mChildren.empty());
    EXPECT_EQ(h.mApp->mTscr, nullptr);
    // A fresh coordinator gives the fixture destructor a live object to remove and delete.
    coordinator = new XeCoordinator(h.mApp.get());
}

} // namespace
