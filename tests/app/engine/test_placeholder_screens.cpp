// The stand-in cut scene (deleted with it): how it ends, and a round through
// the coordinator from the menu's Play up to the level.

#include "app/engine/mv_res_loader.h"
#include "app/engine/xe_coordinator.h"
#include "app/engine/xe_placeholder_screens.h"
#include "app/engine/xe_title_screen.h"
#include "level/xe_level_play_data.h"
#include "screens/mv_menu.h"

#include "game_harness.h"

#include <gtest/gtest.h>

namespace
{

using xetest::GameHarness;

TEST(PlaceholderScreens, EndedByAClickOnceShown)
{
    GameHarness g;
    g.AddProfile();
    MvCutScene cut(g.mApp.get(), false);
    cut.MouseDown(5, 5, 1); // not shown yet
    EXPECT_FALSE(cut.IsFinished());
    cut.Trigger();
    EXPECT_FALSE(cut.IsFinished());
    cut.MouseDown(5, 5, 1);
    EXPECT_TRUE(cut.IsFinished());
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
    coordinator->mMenu->ButtonClicked(MvMenu::kPlayBoard); // a new game: the intro
    settle(XeCoordinator::kCutScene);
    click();
    settle(XeCoordinator::kResLoader);
    g.UpdateUntil([&] { return bool(g.mApp->mStageLoading); });
    g.mApp->WaitForLoadingThread();
    // The harness holds no game data: the level's first update cannot enter
    // a stage and raises the reason out of the update.
    try
    {
        settle(XeCoordinator::kLevel);
        g.Update();
        ADD_FAILURE() << "the level entered a stage without game data";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "XeLevelPlayData :: UpdateInit(): Runtime error: NewStage() "
                               "failed: XeLevelPlayData :: NewStage(): Current Stage (-1) is not "
                               "valid.");
    }

    const std::vector<std::string> expected = {
        "XeCoordinator :: switch_to_titlescreen_state(): TitleScreen Added.",
        "XeCoordinator :: handle_menu_state(): Play Request",
        "XeCoordinator :: handle_menu_state(): Switching to cutscene.",
        "XeCoordinator :: handle_cutscene_state(): Cut scene end",
        "XeCoordinator :: handle_cutscene_state(): Switch to res_loader.",
        "XeCoordinator :: handle_res_loader_state(): Resource Loader Finished",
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
