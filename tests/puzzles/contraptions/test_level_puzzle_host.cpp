// The running game's puzzle host where it does more than forward: the mouse
// position in the coordinates of a level that does not lie at the origin,
// the colour table's default past its end, and the level's music coming back
// after a puzzle cleared or replaced it, and a seed fixing what a puzzle
// draws.

#include "../../level/level_fixture.h"

#include "app/core/xe_common.h"
#include "puzzles/contraptions/mv_level_puzzle_host.h"
#include "resources/player/xe_sound_player.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// Every name has music, numbered in order of first request.
class MusicIds : public XeMusicIdSource
{
public:
    int GetMusicId(const std::string& name) override
    {
        return mIds.emplace(name, int(mIds.size())).first->second;
    }
    std::map<std::string, int> mIds;
};

class LevelPuzzleHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRun.Start();
        XeSoundServices services;
        services.mMusicIds = &mMusicIds;
        mHost.mSound.SetServices(services);
    }
    void TearDown() override
    {
        auto& manager = *mHost.mApp.mWidgetManager;
        if (manager.HasChild(&mRun.mLevel))
            manager.RemoveChild(&mRun.mLevel);
    }
    // The name of the music first in the queue once the queue has moved on
    // (without a music player a started entry counts as ended).
    std::string MusicAfter(int updates)
    {
        for (int i = 0; i < updates; ++i)
            mHost.mSound.Update();
        const MusicQueueEntry* current = mHost.mSound.CurrentMusic();
        return current ? current->mMusicName : std::string();
    }

    MusicIds mMusicIds;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

// After a seed a puzzle (the fifteen's shuffle, the vault's, Orvund's
// elements) draws the same numbers whatever else draws from the shared
// generator meanwhile: the menu's clouds of a game before, say.
TEST_F(LevelPuzzleHostTest, ASeedFixesThePuzzlesDrawsWhateverElseDraws)
{
    MvLevelPuzzleHost host(mRun.mLevel);
    const auto draws = [&](int othersBetween)
    {
        FrameworkX::SeedRandom(15);
        std::vector<int> drawn;
        for (int i = 0; i < 6; ++i)
        {
            for (int k = 0; k < othersBetween; ++k)
                FrameworkX::NextRandom();
            drawn.push_back(host.PuzzleNextRandom());
        }
        return drawn;
    };
    const std::vector<int> alone = draws(0);
    EXPECT_EQ(draws(1), alone);
    EXPECT_EQ(draws(3), alone);
}

TEST_F(LevelPuzzleHostTest, MousePositionIsInTheLevelsCoordinates)
{
    auto& manager = *mHost.mApp.mWidgetManager;
    auto* frame = new FrameworkX::Widget();
    frame->Resize(30, 20, 1024, 768);
    manager.AddChild(frame);
    frame->AddChild(&mRun.mLevel);
    mRun.mLevel.Resize(100, 40, 800, 600);
    manager.mLastMouseX = 300;
    manager.mLastMouseY = 250;
    MvLevelPuzzleHost host(mRun.mLevel);
    const XeVector2d p = host.PuzzleLastMousePos();
    EXPECT_FLOAT_EQ(p.x, 170);
    EXPECT_FLOAT_EQ(p.y, 190);
    frame->RemoveChild(&mRun.mLevel);
    manager.RemoveChild(frame);
    delete frame;
}

TEST_F(LevelPuzzleHostTest, PaletteEntriesAndWhitePastTheEnds)
{
    MvLevelPuzzleHost host(mRun.mLevel);
    const auto& palette = mHost.mData.Palette();
    ASSERT_GT(palette.size(), 7u);
    for (int n : {6, 7})
    {
        const FrameworkX::Color c = host.PuzzlePaletteColor(n);
        EXPECT_EQ(c.mRed, palette[size_t(n)].mRed);
        EXPECT_EQ(c.mGreen, palette[size_t(n)].mGreen);
        EXPECT_EQ(c.mBlue, palette[size_t(n)].mBlue);
    }
    for (int n : {int(palette.size()), -1, 1 << 30})
    {
        const FrameworkX::Color c = host.PuzzlePaletteColor(n);
        EXPECT_EQ(c.mRed + c.mGreen + c.mBlue + c.mAlpha, 4 * 255) << n;
    }
}

TEST_F(LevelPuzzleHostTest, RestoreBringsBackTheLevelsMusicOnce)
{
    mHost.mSound.PlayMusic("Level", 1, 0.02f, 0.04f, true);
    ASSERT_EQ(MusicAfter(1), "Level");
    MvLevelPuzzleHost host(mRun.mLevel);
    // The music before the puzzle's first change is the one that returns
    // (when the puzzle's own music starts, none is queued).
    host.PuzzleClearMusic(140);
    host.PuzzlePlayMusic("Battle", 1, 0.2f, 0.2f, true);
    EXPECT_EQ(MusicAfter(0), "Battle");
    host.PuzzleRestoreMusic();
    EXPECT_EQ(MusicAfter(0), "Battle");
    EXPECT_EQ(MusicAfter(2), "Level");
    const MusicQueueEntry* level = mHost.mSound.CurrentMusic();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->mLoop);
    EXPECT_FLOAT_EQ(level->mFadeInSpeed, 0.02f);
    EXPECT_FLOAT_EQ(level->mFadeOutSpeed, 0.04f);
    // Nothing changed since: a second restore leaves the music alone.
    host.PuzzleRestoreMusic();
    EXPECT_EQ(MusicAfter(0), "Level");

    // Over a silent level the puzzle's music just goes.
    mHost.mSound.ClearMusic(1);
    MvLevelPuzzleHost quiet(mRun.mLevel);
    quiet.PuzzlePlayMusic("Battle", 1, 0.2f, 0.2f, true);
    EXPECT_EQ(MusicAfter(0), "Battle");
    quiet.PuzzleRestoreMusic();
    EXPECT_EQ(MusicAfter(0), "");
}

} // namespace
