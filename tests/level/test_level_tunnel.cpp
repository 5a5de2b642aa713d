// The level drives its tunnel: started by the completion's transition at the
// last mouse point, moved and drawn over the new level in the tunnel states
// only.

#include "level_fixture.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "level/mv_teleport_tunnel.h"

#include "../support/xe_recording_image.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// How many blits of the tunnel's snapshot one drawn frame of the level makes.
int SnapshotBlits(XeLevelPlayData& level)
{
    xetest::RecordingImage dest(1024, 768);
    FrameworkX::Graphics g(&dest);
    level.Draw(&g);
    int n = 0;
    for (const auto& call : dest.mCalls)
        n += call.mSource == level.mTunnel.mSnapshot.get() ? 1 : 0;
    return n;
}

} // namespace

TEST(LevelTunnel, ALevelChangeZoomsThePictureOfTheOldLevelAboutTheMouse)
{
    LevelHostFixture host;
    host.SetCfg("LoadStage", "0");
    host.SetCfg("LoadLevel", "1");
    LevelRun run(host);
    run.Start();
    EXPECT_EQ(SnapshotBlits(run.mLevel), 0);

    run.mLevel.mLpStats.mMouseOldX = 100;
    run.mLevel.mLpStats.mMouseOldY = 200;
    run.mLevel.SetNextLevel(2);
    run.mLevel.LevelComplete(false, 1);
    run.Update(4); // done, leave, tunnel start, tunnel
    ASSERT_EQ(run.mLevel.mState, XeLevelPlayData::kStateTunnel);
    EXPECT_EQ(run.mLevel.mTunnel.mStyle, MvTeleportTunnel::kStyleZoomIn);
    EXPECT_EQ(run.mLevel.mTunnel.mX, 100);
    EXPECT_EQ(run.mLevel.mTunnel.mY, 200);

    for (int i = 0; i < 30; ++i)
    {
        run.Update();
        run.mLevel.UpdateF(1.0f);
    }
    EXPECT_GT(run.mLevel.mTunnel.mScale.GetVal(), 1.1f);
    EXPECT_EQ(SnapshotBlits(run.mLevel), 1);

    run.Update(run.mLevel.mAnimTimer);
    ASSERT_EQ(run.mLevel.mState, XeLevelPlayData::kStatePlay);
    EXPECT_EQ(run.mLevel.GetCurrentLevel(), 2);
    EXPECT_EQ(run.mLevel.mTunnel.mPhase, MvTeleportTunnel::kPhaseDone);
    EXPECT_EQ(SnapshotBlits(run.mLevel), 0);
}
