// The element battle on the fake host: the outcome table and its sounds,
// the enemy's repeat rule, the first fight won through to its twenty-first
// win, the enemy's health by fights fought, the endings' keys (won, lost,
// a tie emptying both bars), the exchange's timing with the shake, the red
// tint and the bars' clamped fill, effects replaced without a leak, and the
// opening refused before anything changes.

#include "puzzles/boards/mv_battle_widget.h"

#include "gamedata/xe_custom_data.h"
#include "level/xe_game_object.h"
#include "widgets/xe_particle_init_info.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

using namespace puzzletest;

namespace
{

using Battle = MvBattleWidget;
using Rules = MvBattleRules;

// The player's element (3..5) that beats the enemy's (0..2).
int Beating(int enemy)
{
    return 3 + (enemy + 1) % 3;
}

class BattleTest : public PuzzleFixture
{
protected:
    BattleTest()
    {
        mHost->AddImage(Battle::kBgImage, 1024, 768);
        mHost->AddImage(Battle::kEnemyBarImage, 300, 20, 2);
        mHost->AddImage(Battle::kPlayerBarImage, 480, 24, 2);
        for (int k = 0; k < 3; ++k)
            mHost->AddImage(Battle::ElementImage(k), 120, 120);
        XeParticleInitInfo info;
        info.mMaxAge = 1000;
        info.mSpawnRate = 1;
        info.mMinLife = info.mMaxLife = 40;
        for (const char* id : {"air_select", "fire_select", "water_select", "battle_element_air",
                               "battle_element_fire", "battle_element_water", "battle_player_win",
                               "battle_enemy_win", "battle_same"})
            mHost->mEmitters[id] = {info};
        mObject.mName = "orvund";
    }
    // Opens with the enemy's first element and waits out the fade.
    Battle* Open(int firstEnemy)
    {
        mHost->mNextRandoms.push_back(firstEnemy);
        Battle* battle = Battle::OpenOver(mHost, &mObject, "BattleOver");
        Step(30);
        EXPECT_EQ(battle->mState, Battle::kWaiting);
        return battle;
    }
    // Clicks the player's element and plays the exchange through.
    void Exchange(Battle* battle, int playerIndex)
    {
        const int* r = battle->mElements[size_t(playerIndex)].mHitRect;
        battle->MouseDown(r[0] + r[2] / 2, r[1] + r[3] / 2, 1);
        ASSERT_EQ(battle->mState, Battle::kToMiddle);
        Step(100 + 150 + 50 + 30);
    }
    bool Level(const char* key) const { return mHost->mLevelData.GetBool(key); }

    MvGameObject mObject{nullptr, nullptr};
};

TEST(BattleRules, OutcomeTableAndEffectSounds)
{
    const int table[3][3] = {{3, 2, 1}, {1, 3, 2}, {2, 1, 3}};
    for (int enemy = 0; enemy < 3; ++enemy)
        for (int player = 3; player < 6; ++player)
            EXPECT_EQ(Rules::Outcome(enemy, player), table[enemy][player - 3])
                << enemy << " vs " << player;
    // The winner's kind sounds, the shared kind on a tie.
    EXPECT_STREQ(Rules::EffectSound(0, 4), "MvSFX_s7_sc1_fire_rune_effect");
    EXPECT_STREQ(Rules::EffectSound(0, 5), "MvSFX_s7_sc1_air_rune_effect");
    EXPECT_STREQ(Rules::EffectSound(2, 5), "MvSFX_s7_sc1_water_rune_effect");
}

TEST_F(BattleTest, EnemyRepeatsAfterItsWinAndChangesAfterAWinOrTie)
{
    Rules rules;
    rules.mEnemyElement = 1;
    rules.mEnemyRepeats = true;
    EXPECT_EQ(rules.ChooseEnemy(*mHost), 1); // no random drawn
    rules.mPlayerElement = 3;                // fire beats air
    rules.Apply(mHost->mLevelData);
    EXPECT_TRUE(rules.mEnemyRepeats);
    rules.mPlayerElement = 5; // water beats fire
    rules.Apply(mHost->mLevelData);
    EXPECT_FALSE(rules.mEnemyRepeats);
    mHost->mNextRandoms = {4, 7, 3}; // fire, fire again, then air
    EXPECT_EQ(rules.ChooseEnemy(*mHost), 0);
    EXPECT_TRUE(mHost->mNextRandoms.empty());
    rules.mPlayerElement = 3; // a tie changes too
    rules.Apply(mHost->mLevelData);
    EXPECT_FALSE(rules.mEnemyRepeats);
    // Past its scripted numbers the host fails the draw instead of answering
    // 0 forever, on which this choice would never end.
    EXPECT_THROW(rules.ChooseEnemy(*mHost), std::logic_error);
}

TEST_F(BattleTest, FirstFightWonStepByStep)
{
    // The enemy plays air, then fire, water, air... each time the player
    // answers with the element that beats it.
    Battle* battle = Open(0);
    int enemy = 0;
    std::vector<int> health;
    for (int win = 1; win <= 21; ++win)
    {
        if (win > 1)
        {
            enemy = (enemy + 1) % 3;
            mHost->mNextRandoms.push_back(enemy);
        }
        Exchange(battle, Beating(enemy));
        ASSERT_EQ(battle->mRules.mEnemyElement, enemy);
        health.push_back(battle->mRules.mEnemy.mHealth);
        EXPECT_EQ(Level(Rules::kHalfKey), win >= 9) << win;
        EXPECT_EQ(battle->mRules.mPlayer.mHealth, 200);
    }
    const std::vector<int> expected = {188, 176, 164, 152, 140, 128, 116, 104, 92, 84, 76,
                                       68,  60,  52,  44,  36,  28,  20,  12,  4,  -4};
    EXPECT_EQ(health, expected);
    EXPECT_EQ(battle->mState, Battle::kClosing);
    EXPECT_TRUE(Level(Rules::kPlayerWonKey));
    EXPECT_FALSE(Level("BattleOver")); // written at the end of the closing
    Step(20);
    EXPECT_TRUE(battle->IsRemoved());
    EXPECT_TRUE(Level("BattleOver"));
    EXPECT_TRUE(Level(Rules::kEndKey));
    EXPECT_EQ(mObject.mCsData.GetInt(Rules::kFightKey), 1);
    const std::vector<std::string> music = mHost->Calls("music");
    ASSERT_EQ(music.size(), 4u);
    EXPECT_EQ(music[0], "music-clear 140");
    EXPECT_EQ(music[2], "music-clear 100");
    EXPECT_EQ(music[3], "music-restore");
}

TEST_F(BattleTest, EnemyHealthByFightsFought)
{
    // A negative count from a damaged save is no fight fought.
    for (auto [fights, health] :
         {std::pair{0, 200}, {1, 160}, {2, 120}, {5, 120}, {-1, 200}, {INT_MIN, 200}})
    {
        mObject.mCsData.SetVal(Rules::kFightKey, fights);
        Battle* battle = Open(0);
        EXPECT_EQ(battle->mRules.mEnemy.mMaxHealth, health);
        EXPECT_EQ(battle->mRules.mEnemy.mHealth, health);
        EXPECT_EQ(battle->mRules.mPlayer.mMaxHealth, 200);
        mHost->ClearUp();
    }
}

TEST_F(BattleTest, EndingsWriteTheirKeys)
{
    struct Case
    {
        int enemyHealth, playerHealth, enemy, player;
        bool playerWon, orvundWon;
        int fights = 3, fightsAfter = 4;
    };
    // A win, a loss, and a tie emptying both bars; a count at the int
    // range's end stays there.
    for (const Case& c :
         {Case{12, 200, 0, 4, true, false}, Case{200, 8, 0, 5, false, true},
          Case{6, 4, 1, 4, true, true}, Case{12, 200, 0, 4, true, false, INT_MAX, INT_MAX}})
    {
        mHost->mLevelData.Clear();
        mObject.mCsData.SetVal(Rules::kFightKey, c.fights);
        Battle* battle = Open(c.enemy);
        battle->mRules.mEnemy.mHealth = c.enemyHealth;
        battle->mRules.mPlayer.mHealth = c.playerHealth;
        Exchange(battle, c.player);
        ASSERT_EQ(battle->mState, Battle::kClosing);
        EXPECT_EQ(Level(Rules::kPlayerWonKey), c.playerWon);
        EXPECT_EQ(Level(Rules::kEnemyWonKey), c.orvundWon);
        // A loss writes the key false, not just leaves it out.
        EXPECT_EQ(mHost->mLevelData.IfExistsBool("BattleOver"), c.orvundWon);
        Step(20);
        EXPECT_TRUE(battle->IsRemoved());
        EXPECT_EQ(Level("BattleOver"), c.playerWon);
        EXPECT_TRUE(mHost->mLevelData.IfExistsBool("BattleOver"));
        EXPECT_TRUE(Level(Rules::kEndKey));
        EXPECT_EQ(mObject.mCsData.GetInt(Rules::kFightKey), c.fightsAfter);
        mHost->ClearUp();
    }
}

TEST_F(BattleTest, ExchangeTimingShakeAndEffects)
{
    Battle* battle = Open(0);
    battle->MouseDown(10, 10, 1); // outside every element
    battle->MouseDown(415, 667, 3);
    EXPECT_EQ(battle->mState, Battle::kWaiting);
    battle->MouseDown(415, 667, 1); // air against air: a tie
    EXPECT_EQ(mHost->Calls("sfx").back(), "sfx MvSFX_s7_sc1_air_rune_launched");
    battle->MouseDown(512, 658, 1); // taken no more
    Step(99);
    EXPECT_EQ(battle->mState, Battle::kToMiddle);
    Step(1);
    EXPECT_EQ(battle->mState, Battle::kToBar);
    EXPECT_TRUE(battle->mEnemyRune.mEffect && battle->mPlayerRune.mEffect);
    Step(150);
    EXPECT_EQ(battle->mState, Battle::kShrinking);
    EXPECT_EQ(mHost->Calls("shake").size(), 1u);
    EXPECT_EQ(battle->mRules.mEnemy.mHealth, 194);
    EXPECT_EQ(battle->mRules.mPlayer.mHealth, 196);
    Step(80);
    EXPECT_EQ(battle->mState, Battle::kWaiting);
    EXPECT_FALSE(battle->mEnemyRune.mEffect || battle->mPlayerRune.mEffect);

    // A won exchange drops the enemy's rune at the meeting and shakes nothing.
    mHost->mNextRandoms.push_back(1); // fire
    battle->MouseDown(609, 667, 1);
    Step(100);
    EXPECT_FALSE(battle->mEnemyRune.mEffect);
    EXPECT_TRUE(battle->mPlayerRune.mEffect);
    Step(230);
    EXPECT_EQ(mHost->Calls("shake").size(), 1u);
}

TEST(BattleRules, RedTintAndClampedFill)
{
    Rules rules;
    for (auto [health, alpha] :
         {std::pair{200, 0}, {80, 0}, {79, 1}, {40, 75}, {0, 150}, {-12, 150}})
    {
        rules.mPlayer.mHealth = health;
        EXPECT_EQ(rules.RedTintAlpha(), alpha) << health;
    }
    MvBattleBar bar;
    bar.Reset(120);
    for (auto [health, width] : {std::pair{120, 300}, {60, 150}, {0, 0}, {-4, 0}, {150, 300}})
    {
        bar.mHealth = health;
        EXPECT_EQ(bar.FillWidth(300, bar.Ratio()), width) << health;
    }
}

TEST_F(BattleTest, RulesToldOnTheFirstOpeningOnly)
{
    Battle* battle = Open(0);
    EXPECT_EQ(mHost->Calls("profile"), std::vector<std::string>{"profile BattleHelpShown=1"});
    EXPECT_EQ(mHost->Calls("dialog"),
              std::vector<std::string>{"dialog 0 MV_TXT_BATTLE_HELP_TITLE|MV_TXT_BATTLE_HELP"});
    // The box does not hold the battle up: the elements answer as before.
    Exchange(battle, 5);
    EXPECT_EQ(mHost->Calls("dialog").size(), 1u);
    mHost->mCalls.clear();
    Open(0);
    EXPECT_TRUE(mHost->Calls("dialog").empty());
}

TEST_F(BattleTest, OpeningRefusedBeforeAnythingChanges)
{
    EXPECT_THROW(Battle::OpenOver(mHost, nullptr, "BattleOver"), std::runtime_error);
    mHost->mImages.erase(Battle::kPlayerBarImage);
    EXPECT_ANY_THROW(Battle::OpenOver(mHost, &mObject, "BattleOver"));
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_TRUE(mHost->Calls("music").empty());
}

// The opaque arena hides the level once fully faded in, and only then: not
// while fading, nor moved off the screen's edge, nor with a clear pixel.
TEST_F(BattleTest, TheOpenArenaHidesTheLevel)
{
    mHost->AddPixelImage(Battle::kBgImage, 1024, 768);
    mHost->mNextRandoms.push_back(0);
    Battle* battle = Battle::OpenOver(mHost, &mObject, "BattleOver");
    Step(15);
    EXPECT_FALSE(HidesTheLevel(*battle));
    Step(15);
    EXPECT_TRUE(HidesTheLevel(*battle));
    EXPECT_FALSE(HidesTheLevel(*battle, 0.5f));
    EXPECT_FALSE(HidesTheLevel(*battle, 1.0f));
    mHost->AddPixelImage(Battle::kBgImage, 1024, 768, true);
    EXPECT_FALSE(HidesTheLevel(*battle));
}

} // namespace
