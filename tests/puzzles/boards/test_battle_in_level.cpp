// The element battle's script opener over a running level of
// level_fixture.h, through the level's own puzzle host: what a bad call
// leaves behind, and the battle opening against the object's fight count.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "level/xe_game_object.h"
#include "puzzles/boards/mv_battle_widget.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

class BattleInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage(MvBattleWidget::kBgImage, 1024, 768);
        mServices.AddImage(MvBattleWidget::kEnemyBarImage, 300, 20, 2);
        for (int k = 0; k < 3; ++k)
            mServices.AddImage(MvBattleWidget::ElementImage(k), 120, 120);
        SelectBoxServices(&mServices);
        mRun.Start();
        mOrvund = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mOrvund, nullptr);
        mOrvund->mCsData.SetVal("FightNumber", 1);
    }
    void TearDown() override { SelectBoxServices(nullptr); }

    XeLevelPlayData& Level() { return mRun.mLevel; }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
    MvGameObject* mOrvund = nullptr;
};

TEST_F(BattleInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddBattleWidget(nullptr, mOrvund, "BattleOver"), std::runtime_error);
    EXPECT_THROW(AddBattleWidget(&Level(), nullptr, "BattleOver"), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddBattleWidget(&bare, mOrvund, "BattleOver"), std::runtime_error);
    // The player's bar is missing.
    EXPECT_NO_THROW(AddBattleWidget(&Level(), mOrvund, "BattleOver"));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mOrvund->mCsData.GetInt("FightNumber"), 1);

    mServices.AddImage(MvBattleWidget::kPlayerBarImage, 480, 24, 2);
    AddBattleWidget(&Level(), mOrvund, "BattleOver");
    ASSERT_EQ(Level().mChildren.size(), children + 1);
    auto* battle = dynamic_cast<MvBattleWidget*>(Level().mChildren.back());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->mState, MvBattleWidget::kOpening);
    EXPECT_EQ(battle->mRules.mEnemy.mMaxHealth, 160);
    Level().RemoveChild(battle);
    delete battle;
}

} // namespace
