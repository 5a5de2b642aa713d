// The level as the application's screen: its pause screen over the whole
// level, drawn in the overlay pass with the game's dialog fonts.

#include "game_harness.h"

#include "graphics/xe_graphics.h"
#include "level/xe_level_play_data.h"

#include <gtest/gtest.h>

namespace
{

using xetest::GameHarness;
using xetest::RecordingFont;

TEST(LevelScreen, PauseScreenTitleAndBlinkingLine)
{
    GameHarness g;
    auto* title = new RecordingFont;
    auto* line = new RecordingFont;
    g.mResources->mFonts["MV_FONT_DLG_HEADER"].reset(title);
    g.mResources->mFonts["MV_FONT_DLG_TXT"].reset(line);
    XeLevelPlayData level(g.mApp.get());
    level.Resize(0, 0, 1024, 768);
    level.mState = XeLevelPlayData::kStatePaused;
    level.mLpStats.mDrawPause = true;
    level.mNumba.SetCurrent(100.7f);
    FrameworkX::MemoryImage target;
    target.Allocate(1024, 768);
    FrameworkX::Graphics gfx(&target);

    struct Case
    {
        int updateCount;
        int lineAlpha;
    } cases[] = {{0, 0}, {50, 127}, {100, 255}, {150, 127}, {399, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.updateCount);
        title->mDrawn.clear();
        title->mColors.clear();
        line->mDrawn.clear();
        line->mColors.clear();
        level.mUpdateCount = c.updateCount;
        level.DrawOverlay(&gfx);
        // Centred: 11 and 30 characters of 8 pixels, lines 18 high with the
        // baseline 14 down.
        EXPECT_EQ(title->mDrawn, std::vector<std::string>{"GAME PAUSED@468,389"});
        EXPECT_EQ(line->mDrawn, std::vector<std::string>{"PRESS SPACE BAR TO RESUME PLAY@392,407"});
        ASSERT_EQ(title->mColors.size(), 1u);
        EXPECT_EQ(title->mColors[0].mAlpha, 100);
        ASSERT_EQ(line->mColors.size(), 1u);
        EXPECT_EQ(line->mColors[0].mAlpha, c.lineAlpha);
    }

    // Not paused, or paused without the screen: nothing.
    title->mDrawn.clear();
    level.mLpStats.mDrawPause = false;
    level.DrawOverlay(&gfx);
    level.mState = XeLevelPlayData::kStatePlay;
    level.mLpStats.mDrawPause = true;
    level.DrawOverlay(&gfx);
    EXPECT_TRUE(title->mDrawn.empty());
}

} // namespace
