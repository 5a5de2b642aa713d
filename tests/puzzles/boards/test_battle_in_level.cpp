// The element battle's script opener over a running level of
// level_fixture.h, through the level's own puzzle host: what a bad call
// leaves behind, the battle opening against the object's fight count, and
// its music opened ahead for the stage that holds it.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "graphics/xe_image_registry.h"
#include "level/xe_game_object.h"
#include "puzzles/boards/mv_battle_widget.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_resource_manager.h"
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

    datatree::FakeMusic mMusic; // outlives the level's sound player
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

// What the loading thread opens ahead for a stage holding the arena is the
// file the battle's opening asks the music player for first, so the opening
// takes it over; a group without the arena opens nothing.
TEST_F(BattleInLevel, TheMusicOpenedAheadIsTheBattlesFirstRequest)
{
    xetest::TempDir dir;
    FrameworkX::ImageLib::Image png;
    ASSERT_TRUE(png.Allocate(4, 4));
    std::string error;
    ASSERT_TRUE(FrameworkX::ImageLib::WritePng(dir / "pic.png", &png, &error)) << error;
    const auto group = [&](const char* id, const char* picture)
    {
        return std::string("<Resources id=\"") + id + "\"><Image id=\"" + picture + "\" path=\"" +
               dir / "pic.png" + "\"/></Resources>";
    };
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "resources.xml",
                                       "<ResourceManifest>" + group("Stage0", "sc00_bg") +
                                           group("Stage1", MvBattleWidget::kBgImage) +
                                           "</ResourceManifest>"));
    {
        FrameworkX::ResourceManager resources;
        ASSERT_TRUE(resources.ParseManifest(dir / "resources.xml")) << resources.ErrorText();
        for (const char* stage : {"Stage0", "Stage1"})
            ASSERT_TRUE(resources.LoadGroup(stage)) << resources.ErrorText();
        mHost.mOwner.mMusic = &mMusic;
        mHost.mSound.SetServices({nullptr, &mMusic, nullptr, &mHost.mData});
        EXPECT_TRUE(MvBattleWidget::MusicAheadOfGroup(resources, "Stage0").empty());
        for (const std::string& name : MvBattleWidget::MusicAheadOfGroup(resources, "Stage1"))
            mHost.mData.PrepareMusic(name);
        ASSERT_EQ(mMusic.mPrepared.size(), 1u);

        mServices.AddImage(MvBattleWidget::kPlayerBarImage, 480, 24, 2);
        AddBattleWidget(&Level(), mOrvund, "BattleOver");
        ASSERT_FALSE(mMusic.mLoaded.empty());
        EXPECT_EQ(mMusic.mLoaded.front().second, mMusic.mPrepared.front());
        auto* battle = dynamic_cast<MvBattleWidget*>(Level().mChildren.back());
        ASSERT_NE(battle, nullptr);
        Level().RemoveChild(battle);
        delete battle;
    }
    FrameworkX::GetDefaultImageRegistryHost().PurgeUnusedSharedImages();
}

} // namespace
