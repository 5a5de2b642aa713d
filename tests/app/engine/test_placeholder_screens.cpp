// The stand-in screens (deleted with them): how each ends, and a whole
// round through the coordinator driven by clicks and keys.

#include "app/engine/mv_res_loader.h"
#include "app/engine/xe_coordinator.h"
#include "app/engine/xe_placeholder_screens.h"
#include "app/engine/xe_title_screen.h"

#include "game_harness.h"

#include <gtest/gtest.h>

namespace
{

using xetest::GameHarness;

TEST(PlaceholderScreens, EndedByAClickOnceShown)
{
    GameHarness g;
    TiXmlDocument& profile = g.AddProfile();
    MvMenu menu(g.mApp.get());
    MvCutScene cut(g.mApp.get(), false);
    MvCineCredits credits(g.mApp.get());
    XeLevelPlayData level(g.mApp.get());
    XePlaceholderScreen* screens[] = {&menu, &cut, &credits, &level};
    for (XePlaceholderScreen* s : screens)
    {
        s->MouseDown(5, 5, 1); // not shown yet
        EXPECT_FALSE(s->IsFinished()) << s->mName;
        s->Trigger();
        EXPECT_FALSE(s->IsFinished()) << s->mName;
        s->MouseDown(5, 5, 1);
        EXPECT_TRUE(s->IsFinished()) << s->mName;
    }
    EXPECT_FALSE(menu.mExitRequested);
    EXPECT_EQ(level.mState, XeLevelPlayData::kFinished);
    std::string switchTo;
    XeXmlData::get_string(profile, "SwitchTo", switchTo);
    EXPECT_EQ(switchTo, "SwitchToMenu");

    MvMenu exitMenu(g.mApp.get());
    exitMenu.Trigger();
    exitMenu.KeyDown(platform::VK_RETURN);
    EXPECT_FALSE(exitMenu.IsFinished());
    exitMenu.KeyDown(platform::VK_ESCAPE);
    EXPECT_TRUE(exitMenu.IsFinished());
    EXPECT_TRUE(exitMenu.mExitRequested);
}

TEST(PlaceholderScreens, RoundThroughTheCoordinator)
{
    GameHarness g;
    g.AddProfile({{"NewGame", "1"}});
    auto* coordinator = new XeCoordinator(g.mApp.get());
    coordinator->Resize(0, 0, 1024, 768);
    g.mApp->mWidgetManager->AddChild(coordinator);
    auto settle = [&](int state)
    { return g.UpdateUntil([&] { return coordinator->mState == state; }); };
    auto click = [&] { g.mApp->mWidgetManager->mFocusWidget->MouseDown(5, 5, 1); };

    g.Update();
    coordinator->mTitleScreen->mState = XeTitleScreen::kFinished;
    settle(XeCoordinator::kMenu);
    click(); // Play with a new game: the intro
    settle(XeCoordinator::kCutScene);
    click();
    settle(XeCoordinator::kResLoader);
    g.UpdateUntil([&] { return bool(g.mApp->mStageLoading); });
    g.mApp->WaitForLoadingThread();
    settle(XeCoordinator::kLevel);
    click(); // back to the menu
    settle(XeCoordinator::kMenu);
    g.mApp->mWidgetManager->mFocusWidget->KeyDown(platform::VK_ESCAPE);
    settle(XeCoordinator::kQuit);
    g.Update();
    EXPECT_TRUE(g.mApp->mShutdown);

    const std::vector<std::string> expected = {
        "XeCoordinator :: switch_to_titlescreen_state(): TitleScreen Added.",
        "XeCoordinator :: handle_menu_state(): Play Request",
        "XeCoordinator :: handle_menu_state(): Switching to cutscene.",
        "XeCoordinator :: handle_cutscene_state(): Cut scene end",
        "XeCoordinator :: handle_cutscene_state(): Switch to res_loader.",
        "XeCoordinator :: handle_res_loader_state(): Resource Loader Finished",
        "XeCoordinator :: handle_game_state(): Stage end.",
        "XeCoordinator :: handle_menu_state(): Exit Request",
    };
    std::vector<std::string> lines;
    for (const std::string& line : g.LogLines())
        if (line.rfind("XeCoordinator", 0) == 0)
            lines.push_back(line);
    EXPECT_EQ(lines, expected);
    g.mApp->mWidgetManager->RemoveChild(coordinator);
    delete coordinator;
}

} // namespace
