// The stage loader: its group, the hint it takes from the profile, the
// previous stage's unloading, its timeline around the loading thread and
// what it draws.

#include "app/engine/mv_res_loader.h"

#include "game_harness.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using xetest::GameHarness;

// Seven strings, MV_LVL_LOAD_INFO0 to MV_LVL_LOAD_INFO6, valued "Hint 0" to "Hint 6", so the
// loader's tip text shows which hint number it took.
std::string Strings()
{
    std::string text = "<ResourceManifest><Resources>";
    for (int n = 0; n < 7; ++n)
        text += "<String id=\"MV_LVL_LOAD_INFO" + std::to_string(n) + "\" Value=\"Hint " +
                std::to_string(n) + "\"/>";
    return text + "</Resources></ResourceManifest>";
}

TEST(ResLoader, HintFromTheProfileAndItsGroup)
{
    // Rows: the stored hint number, the tip expected, and the number left in the profile; -2 has
    // no matching string, so the tip is empty and -1 is stored, and with no profile the tip is the
    // first hint.
    struct Case
    {
        const char* stored; // null: no profile at all
        std::string tip;
        int next;
    } cases[] = {
        {"0", "Hint 0", 1}, {"6", "Hint 6", 7},     {"7", "Hint 0", 1},
        {"-2", "", -1},     {nullptr, "Hint 0", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "(no profile)");
        GameHarness g;
        ASSERT_TRUE(xetest::WriteFileBytes(g.mDir / "strings.xml", Strings()));
        g.mApp->mDataManager.LoadStrings(g.mDir / "strings.xml");
        TiXmlDocument* profile = nullptr;
        if (c.stored)
            profile = &g.AddProfile({{"CurrentLoadingHelpStr", c.stored}});
        {
            // Scoped so the loader is destroyed before mCalls is checked: construction loads the
            // LevelLoader group and destruction unloads it, which gives exactly those two calls.
            MvResLoader loader(g.mApp.get());
            EXPECT_EQ(loader.mTip, c.tip);
            EXPECT_EQ(loader.mState, MvResLoader::kIdle);
            if (profile)
            {
                int next = -100;
                XeXmlData::get_int(*profile, "CurrentLoadingHelpStr", next);
                EXPECT_EQ(next, c.next);
            }
            // The bar is centred on the application's width; its frame shows.
            EXPECT_EQ(loader.mLoadingBar.mPositions[1].x, 220);
            EXPECT_EQ(loader.mLoadingBar.mPositions[1].y, 680);
            EXPECT_EQ(loader.mLoadingBar.mAlphas[0].GetVal(), 255);
        }
        EXPECT_EQ(g.mResources->mCalls,
                  (std::vector<std::string>{"load LevelLoader", "unload LevelLoader"}));
    }
}

TEST(ResLoader, TriggerUnloadsThePreviousStage)
{
    // Rows: the OldStage value, whether a profile exists, and the group Trigger must unload;
    // without OldStage, or without any profile, Stage0 is unloaded.
    struct Case
    {
        const char* oldStage; // null: not in the profile
        bool profile;
        std::string group;
    } cases[] = {
        {"2", true, "Stage2"},
        {nullptr, true, "Stage0"},
        {nullptr, false, "Stage0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        GameHarness g;
        if (c.oldStage)
            g.AddProfile({{"OldStage", c.oldStage}});
        else if (c.profile)
            g.AddProfile();
        MvResLoader loader(g.mApp.get());
        // Cleared so that only Trigger's calls remain and the constructor's LevelLoader load is
        // dropped.
        g.mResources->mCalls.clear();
        loader.Trigger();
        EXPECT_EQ(g.mResources->mCalls, std::vector<std::string>{"unload " + c.group});
        EXPECT_EQ(loader.mState, MvResLoader::kShowBar);
    }
}

TEST(ResLoader, TimelineAfterTheFade)
{
    struct Case
    {
        const char* name;
        int loadingUpdates; // updates the loading thread is held after the request
        // finishedAfter counts updates from Trigger to IsFinished: 40 before the load request,
        // then the held updates, then the rest; both rows need a rest of 60, as 40 + 0 + 60 = 100
        // and 40 + 75 + 60 = 175.
        int finishedAfter;  // updates after the trigger
    } cases[] = {
        {"instant load", 0, 100},
        {"slow load", 75, 175},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameHarness g;
        g.AddProfile({{"CurrentStage", "2"}});
        auto loader = std::make_unique<MvResLoader>(g.mApp.get());
        g.mApp->mWidgetManager->AddChild(loader.get());
        loader->Resize(0, 0, 1024, 768);
        // With the gate closed the loading thread is held after taking the group, so the loader
        // stays in kLoading however many updates pass.
        g.mResources->SetGate(false);
        loader->Trigger();
        // The bar itself appears 20 updates after the fade, the caption
        // fading in then.
        g.Update(19);
        EXPECT_EQ(loader->mLoadingBar.mAlphas[1].GetVal(), 0);
        g.Update();
        EXPECT_EQ(loader->mState, MvResLoader::kRequestLoad);
        EXPECT_EQ(loader->mLoadingBar.mAlphas[1].GetVal(), 255);
        EXPECT_FALSE(g.mApp->mStageLoading);
        // 20 updates later the stage's group goes to the loading thread.
        g.Update(20);
        EXPECT_EQ(loader->mState, MvResLoader::kLoading);
        EXPECT_TRUE(g.mApp->mStageLoading);
        EXPECT_EQ(g.mApp->mLoadingGroups, std::vector<std::string>{"Stage2"});
        g.Update(c.loadingUpdates);
        EXPECT_EQ(loader->mState, MvResLoader::kLoading);
        // Opening the gate and waiting for the thread means the remaining updates are counted
        // after loading is done, so rest does not depend on thread timing.
        g.mResources->SetGate(true);
        g.mApp->WaitForLoadingThread();
        ASSERT_TRUE(g.mApp->mLoadingDone);
        const int rest = g.UpdateUntil([&] { return loader->IsFinished(); });
        EXPECT_EQ(40 + c.loadingUpdates + rest, c.finishedAfter);
        g.mApp->mWidgetManager->RemoveChild(loader.get());
    }
}

TEST(ResLoader, AStageGroupFailureIsShownOnTheMainThreadAndClosesTheGame)
{
    GameHarness g;
    g.AddProfile();
    // The profile has no CurrentStage, so the loader asks for Stage0; that group's failure
    // requests a close and leaves mLoadingDone false.
    g.mResources->mFailingGroups.insert("Stage0");
    MvResLoader loader(g.mApp.get());
    g.mApp->mWidgetManager->AddChild(&loader);
    loader.Trigger();
    g.UpdateUntil([&] { return bool(g.mApp->mStageLoading); });
    g.mApp->WaitForLoadingThread();
    EXPECT_TRUE(g.mApp->mCloseRequested);
    EXPECT_FALSE(g.mApp->mLoadingDone);
    // What the scheduler does at its next message step.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(g.mApp->ShowQueuedPopups());
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(g.mApp->mErrorPopups.empty());
    const auto& shown = g.mApp->mErrorPopups.back();
    EXPECT_TRUE(shown.second) << "shown off the main thread";
    EXPECT_NE(shown.first.find("images/Stage0.png"), std::string::npos) << shown.first;
    // The loader never moves on.
    g.Update(300);
    EXPECT_EQ(loader.mState, MvResLoader::kLoading);
    g.mApp->mWidgetManager->RemoveChild(&loader);
}

TEST(ResLoader, DrawsTheHintAboveTheBar)
{
    GameHarness g;
    g.AddProfile();
    MvResLoader loader(g.mApp.get());
    loader.Resize(0, 0, 1024, 768);
    // Set after construction to replace the profile's hint, so its 13 characters fix the expected
    // x: (1024 - 13 × 8) / 2 = 460.
    loader.mTip = "Mind the tide";
    xetest::BlitRecorder target;
    FrameworkX::Graphics graphics(&target);
    loader.Draw(&graphics);
    ASSERT_FALSE(target.mOps.empty());
    // The first operation is the black fill under everything else.
    EXPECT_TRUE(target.mOps[0].fill);
    EXPECT_EQ(target.mOps[0].color, FrameworkX::Color::Black);
    // Centred over the screen: 13 characters of 8 pixels; the baseline at
    // 670 - 18 + 14, in the palette's first colour.
    EXPECT_EQ(g.mFont->mDrawn, std::vector<std::string>{"Mind the tide@460,666"});
    EXPECT_EQ(g.mFont->mColors[0], g.mApp->mDataManager.GetColor(0));
    EXPECT_EQ(target.DrawsOf(g.mResources->mImages["MV_IMG_LLDR_LOADING_BAR_BASE"].get()).size(),
              1u);
}

TEST(ResLoader, MissingBarImageOrGroupThrows)
{
    {
        // Each block has its own harness: a missing bar image throws some std::exception from the
        // constructor, and a failing LevelLoader group throws a std::runtime_error.
        GameHarness g;
        g.mResources->mImages.erase("MV_IMG_LLDR_LOADING_TEXT");
        EXPECT_THROW(MvResLoader(g.mApp.get()), std::exception);
    }
    {
        GameHarness g;
        g.mResources->mFailingGroups.insert("LevelLoader");
        EXPECT_THROW(MvResLoader(g.mApp.get()), std::runtime_error);
    }
}

} // namespace
