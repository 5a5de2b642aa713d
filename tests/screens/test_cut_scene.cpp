// The cut scene as the coordinator's screen and over a level, on short
// generated clips: its fades and states, the skip button, and the movies
// that cannot play.

#include "screens/mv_cut_scene.h"

#include "platform/window.h"
#include "widgets/xe_video_widget.h"
#include "widgets/xe_widget_button.h"

#include "../fixtures/video_clips.h"
#include "options_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

class CutSceneTest : public ::testing::Test
{
protected:
    CutSceneTest()
    {
        h.AddImage("MV_IMG_CMN_MovieBorder", 1024, 768, 1);
        h.AddImage("MV_IMG_CMN_InfoOverlayMorvessa", 96, 96, 23);
        h.AddImage("MV_IMG_INTF_SKIP_BUTTON", 150, 44, 3);
        h.SetStrings({{"MV_INTF_SKIP", "Skip"}});
        // 2:1 and six seconds long: it never ends by itself in a test.
        xetest::ClipSpec spec;
        spec.mWidth = 64;
        spec.mHeight = 32;
        spec.mFps = 5;
        spec.mFrames = std::vector<xetest::ClipColor>(30, {126, 128, 128});
        mMovie = h.mDir / "movie.ogv";
        xetest::WriteFileBytes(mMovie, xetest::MakeClip(spec));
    }

    // One fixed update and one drawn frame of a whole update.
    void Step(MvCutScene& scene, int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            scene.Update();
            scene.UpdateF(1.0f);
        }
    }
    // The log flushes every line.
    std::string Log()
    {
        std::ifstream in(h.mDir / "log.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    optionstest::OptionsHost h;
    std::string mMovie;
};

TEST_F(CutSceneTest, ScreenStartsBlackFadesItsOverlayInAndEndsWithTheMovie)
{
    MvCutScene scene(&h, false);
    scene.Resize(0, 0, 1024, 768);
    scene.StartMovie(20, mMovie);
    EXPECT_EQ(scene.mState, MvCutScene::kWaiting);
    EXPECT_FALSE(scene.IsFinished());
    EXPECT_EQ(scene.mCover.GetVal(), 255.0f); // black from the start

    scene.Trigger();
    ASSERT_EQ(scene.mState, MvCutScene::kPlaying);
    ASSERT_NE(scene.mVideo, nullptr);
    EXPECT_FALSE(scene.mVideo->IsFinished());
    // The 2:1 picture fills the width, centred; the button sits right under it.
    EXPECT_EQ(scene.mVideo->GetBounds(), FrameworkX::Rect(0, 128, 1024, 512));
    ASSERT_NE(scene.mSkipButton, nullptr);
    EXPECT_EQ(scene.mSkipButton->GetBounds(), FrameworkX::Rect(1024 - 150, 640, 150, 44));
    EXPECT_EQ(scene.mSkipButton->mLabel, "Skip");
    EXPECT_EQ(scene.mSkipButton->GetColorAt(0), FrameworkX::Color(60, 60, 60));
    EXPECT_EQ(scene.mSkipButton->GetColorAt(1), FrameworkX::Color(246, 221, 167));

    // Border and emblem fade in over twice the fade length.
    Step(scene, 20);
    EXPECT_NEAR(scene.mOverlayAlpha.GetVal(), 127.5f, 0.5f);
    Step(scene, 20);
    EXPECT_EQ(scene.mOverlayAlpha.GetVal(), 255.0f);
    EXPECT_EQ(scene.mState, MvCutScene::kPlaying);

    // Keys never skip.
    for (int key : {int(platform::VK_ESCAPE), int(platform::VK_SPACE), int(platform::VK_RETURN)})
        scene.KeyDown(key);
    Step(scene, 3);
    EXPECT_EQ(scene.mState, MvCutScene::kPlaying);

    // The movie's end: finished at once while the overlay fades over 20.
    scene.mVideo->Stop();
    Step(scene);
    EXPECT_TRUE(scene.IsFinished());
    Step(scene, 9);
    EXPECT_NEAR(scene.mOverlayAlpha.GetVal(), 127.5f, 13.0f);
    Step(scene, 10);
    EXPECT_EQ(scene.mOverlayAlpha.GetVal(), 0.0f);
}

TEST_F(CutSceneTest, SkipHidesTheButtonAndFinishesNextUpdate)
{
    MvCutScene scene(&h, false);
    scene.Resize(0, 0, 1024, 768);
    scene.StartMovie(20, mMovie);
    scene.Trigger();
    Step(scene, 30);
    ASSERT_NE(scene.mSkipButton, nullptr);
    EXPECT_EQ(FrameworkX::GetWidgetAppHost(), &h.mApp);

    scene.ButtonClicked(7); // not the skip button
    Step(scene);
    EXPECT_FALSE(scene.IsFinished());

    scene.ButtonClicked(MvCutScene::kSkipId);
    EXPECT_TRUE(scene.mVideo->mFinished);
    EXPECT_FALSE(scene.mVideo->mVideoPlaying);
    EXPECT_FALSE(scene.mVideo->mAudioPlaying);
    EXPECT_TRUE(scene.mSkipButton->mDisabled);
    EXPECT_FALSE(scene.IsFinished());
    Step(scene);
    EXPECT_TRUE(scene.IsFinished());
    for (int i = 0; i < 9; ++i)
        scene.mSkipButton->Update();
    EXPECT_GT(scene.mSkipButton->mAlpha.GetVal(), 0.0f);
    scene.mSkipButton->Update();
    EXPECT_EQ(scene.mSkipButton->mAlpha.GetVal(), 0.0f);
}

TEST_F(CutSceneTest, OverALevelDarkensPlaysBrightensAndRemovesItself)
{
    FrameworkX::Widget level;
    level.Resize(0, 0, 1024, 768);
    auto* scene = new MvCutScene(&h, true);
    scene->Resize(0, 0, 1024, 768);
    level.AddChild(scene);
    scene->StartMovie(30, mMovie);
    EXPECT_EQ(scene->mState, MvCutScene::kFadingIn);
    EXPECT_EQ(scene->mCover.GetVal(), 0.0f); // the level shows

    // 30 updates of darkening before the movie opens (halfway by then).
    Step(*scene, 29);
    EXPECT_EQ(scene->mState, MvCutScene::kFadingIn);
    EXPECT_FALSE(scene->mVideo->IsDecoding());
    Step(*scene);
    EXPECT_EQ(scene->mState, MvCutScene::kPlaying);
    EXPECT_NEAR(scene->mCover.GetVal(), 127.5f, 5.0f);
    Step(*scene, 30);
    EXPECT_EQ(scene->mCover.GetVal(), 255.0f);

    // After the movie, cover and overlay lift together over 30 updates.
    scene->mVideo->Stop();
    Step(*scene);
    EXPECT_EQ(scene->mState, MvCutScene::kFadingOut);
    Step(*scene, 28);
    EXPECT_GT(scene->mCover.GetVal(), 0.0f);
    EXPECT_GT(scene->mOverlayAlpha.GetVal(), 0.0f);
    Step(*scene);
    EXPECT_TRUE(level.HasChild(scene));
    Step(*scene);
    EXPECT_EQ(scene->mState, MvCutScene::kFinished);
    EXPECT_FALSE(level.HasChild(scene));
    EXPECT_NE(Log().find("Cut scene end over the level"), std::string::npos);
    h.mApp.ProcessDeferredDeletes();
}

TEST_F(CutSceneTest, MoviesThatCannotPlayEndAtOnce)
{
    std::filesystem::create_directory(h.mDir / "movies");
    struct Case
    {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"unknown id: the folder", h.mDir / "movies" + "\\"},
        {"missing file", h.mDir / "movies/none.ogv"},
        {"not a movie", h.mDir / "log.txt"},
    };
    for (const Case& c : cases)
    {
        MvCutScene scene(&h, false);
        scene.Resize(0, 0, 1024, 768);
        scene.StartMovie(20, c.path);
        scene.Trigger();
        EXPECT_TRUE(scene.IsFinished()) << c.name;
        EXPECT_EQ(scene.mSkipButton, nullptr) << c.name;
        EXPECT_NE(Log().find("Cut scene: cannot play the movie"), std::string::npos) << c.name;
    }
    // Without a movie the screen finishes too.
    MvCutScene bare(&h, false);
    bare.Trigger();
    EXPECT_TRUE(bare.IsFinished());

    // Over a level it still brightens the level again and goes.
    FrameworkX::Widget level;
    auto* scene = new MvCutScene(&h, true);
    level.AddChild(scene);
    scene->StartMovie(30, h.mDir / "movies" + "\\");
    Step(*scene, 30);
    EXPECT_EQ(scene->mState, MvCutScene::kFadingOut);
    Step(*scene, 30);
    EXPECT_FALSE(level.HasChild(scene));
    h.mApp.ProcessDeferredDeletes();
}

} // namespace
