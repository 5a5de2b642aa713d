// The stand-in screens (deleted with them): how each ends, and a round
// through the coordinator driven by clicks up to the level.

#include "app/engine/mv_res_loader.h"
#include "app/engine/xe_coordinator.h"
#include "app/engine/xe_placeholder_screens.h"
#include "app/engine/xe_title_screen.h"
#include "level/xe_level_play_data.h"
#include "screens/vu_options_widget.h"

#include "game_harness.h"

#include <gtest/gtest.h>

namespace
{

using xetest::GameHarness;

TEST(PlaceholderScreens, EndedByAClickOnceShown)
{
    GameHarness g;
    g.AddProfile();
    MvMenu menu(g.mApp.get());
    XePlaceholderScreen* screens[] = {&menu};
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

// O opens the options panel in its menu form over the whole menu; while it
// is open the menu's click and Escape (and O again) do nothing. Once the
// panel has gone the click is Play again, and a panel still open when the
// menu goes is deleted with it.
TEST(PlaceholderScreens, MenuOpensTheOptionsPanel)
{
    GameHarness g;
    g.AddProfile();
    xetest::RecordingResources& r = *g.mResources;
    r.AddImage("MV_IMG_INTF_DIALOG_BOX", 60, 60);
    r.AddImage("MV_IMG_INTF_SLIDER_BAR", 220, 40)->mRows = 2;
    r.AddImage("MV_IMG_INTF_SLIDER_BUTTON", 18, 30);
    r.AddImage("MV_IMG_INTF_CHECK_BOX", 64, 32)->mCols = 2;
    r.AddImage("MV_IMG_INTF_DIALOG_BUTTON", 450, 44)->mCols = 3;
    for (const char* font : {"MV_FONT_DLG_HEADER", "MV_FONT_OPTIONS_TXT", "MV_FONT_DLG_BUTTON"})
        r.mFonts[font] = std::make_unique<xetest::RecordingFont>();

    auto* menu = new MvMenu(g.mApp.get());
    menu->Resize(0, 0, 1024, 768);
    g.mApp->mWidgetManager->AddChild(menu);
    menu->KeyDown('O'); // not shown yet
    EXPECT_TRUE(menu->mChildren.empty());
    menu->Trigger();
    menu->KeyDown('O');
    ASSERT_EQ(menu->mChildren.size(), 1u);
    auto* panel = dynamic_cast<VuOptionsWidget*>(menu->mChildren.front());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mPdata, nullptr);
    EXPECT_FALSE(panel->mInLevel);
    EXPECT_EQ(panel->mState, VuOptionsWidget::kWaitingForBox);
    EXPECT_EQ(panel->GetBounds(), FrameworkX::Rect(0, 0, 1024, 768));

    menu->MouseDown(5, 5, 1);
    menu->KeyDown(platform::VK_ESCAPE);
    menu->KeyDown('O');
    EXPECT_FALSE(menu->IsFinished());
    EXPECT_FALSE(menu->mExitRequested);
    EXPECT_EQ(menu->mChildren.size(), 1u);

    g.UpdateUntil([&] { return panel->mState == VuOptionsWidget::kOpen; });
    ASSERT_EQ(panel->mState, VuOptionsWidget::kOpen);
    panel->mState = VuOptionsWidget::kLeaving; // as after Done and its hiding
    g.Update(2);
    EXPECT_TRUE(menu->mChildren.empty());
    menu->MouseDown(5, 5, 1);
    EXPECT_TRUE(menu->IsFinished());
    EXPECT_FALSE(menu->mExitRequested);

    MvMenu second(g.mApp.get());
    second.Resize(0, 0, 1024, 768);
    second.Trigger();
    second.KeyDown('O');
    EXPECT_EQ(second.mChildren.size(), 1u);

    g.mApp->mWidgetManager->RemoveChild(menu);
    delete menu;
}

} // namespace
