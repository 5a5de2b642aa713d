// The element battle's rules: outcome table, damage, the enemy's choice and
// the keys. Everything here is counted in exchanges, not in time.

#include "puzzles/boards/mv_battle_rules.h"

#include "gamedata/xe_custom_data.h"
#include "puzzles/contraptions/mv_puzzle_host.h"

#include <algorithm>
#include <climits>

void MvBattleBar::Reset(int maxHealth)
{
    mHealth = mMaxHealth = mPrevHealth = maxHealth;
}

void MvBattleBar::Hit(int damage)
{
    mPrevHealth = mHealth;
    mHealth -= damage;
}

float MvBattleBar::Ratio() const
{
    return mMaxHealth > 0 ? float(mHealth) / float(mMaxHealth) : 0.0f;
}

float MvBattleBar::PrevRatio() const
{
    return mMaxHealth > 0 ? float(mPrevHealth) / float(mMaxHealth) : 0.0f;
}

int MvBattleBar::FillWidth(int w, float ratio) const
{
    return static_cast<int>(float(w) * std::clamp(ratio, 0.0f, 1.0f));
}

int MvBattleRules::Outcome(int enemyElement, int playerElement)
{
    const int enemy = enemyElement % 3;
    const int player = playerElement % 3;
    if (enemy == player)
        return kEqual;
    // Each kind beats the one before it: fire air, water fire, air water.
    return player == (enemy + 1) % 3 ? kPlayerWon : kEnemyWon;
}

int MvBattleRules::EnemyMaxHealth(int fightsFought)
{
    // A negative count (only a damaged save holds one) is taken as no fight
    // fought: left as it is, it would give the enemy more than its full 200.
    return 200 - 40 * std::clamp(fightsFought, 0, 2);
}

const char* MvBattleRules::EffectSound(int enemyElement, int playerElement)
{
    static const char* const kSounds[] = {"MvSFX_s7_sc1_air_rune_effect",
                                          "MvSFX_s7_sc1_fire_rune_effect",
                                          "MvSFX_s7_sc1_water_rune_effect"};
    const int result = Outcome(enemyElement, playerElement);
    return kSounds[(result == kEnemyWon ? enemyElement : playerElement) % 3];
}

int MvBattleRules::ChooseEnemy(MvPuzzleHost& host)
{
    if (!mEnemyRepeats)
    {
        int next = host.PuzzleNextRandom() % 3;
        while (next == mEnemyElement)
            next = host.PuzzleNextRandom() % 3;
        mEnemyElement = next;
    }
    return mEnemyElement;
}

int MvBattleRules::Apply(MvCustomData& level)
{
    const int result = Outcome(mEnemyElement, mPlayerElement);
    mLastResult = result;
    switch (result)
    {
    case kEnemyWon:
        mPlayer.Hit(mHalfBattle ? 12 : 8);
        mEnemyRepeats = true;
        break;
    case kPlayerWon:
        mEnemy.Hit(mHalfBattle ? 8 : 12);
        mEnemyRepeats = false;
        break;
    default:
        mEnemy.Hit(mHalfBattle ? 4 : 6);
        mPlayer.Hit(mHalfBattle ? 6 : 4);
        mEnemyRepeats = false;
        break;
    }
    if (!mHalfBattle && mEnemy.Ratio() < 0.5f)
    {
        mHalfBattle = true;
        level.SetVal(kHalfKey, true);
    }
    return result;
}

bool MvBattleRules::CheckWinner(MvCustomData& level, const std::string& key) const
{
    bool ended = false;
    if (mEnemy.mHealth <= 0)
    {
        level.SetVal(kPlayerWonKey, true);
        ended = true;
    }
    if (mPlayer.mHealth <= 0)
    {
        level.SetVal(key, false);
        level.SetVal(kEnemyWonKey, true);
        ended = true;
    }
    return ended;
}

void MvBattleRules::WriteEnding(MvCustomData& level, MvCustomData& object, const std::string& key)
{
    if (level.GetBool(kPlayerWonKey))
        level.SetVal(key, true);
    level.SetVal(kEndKey, true);
    // The count comes from a save file: one at the int range's end stays there.
    const int fights = object.GetInt(kFightKey);
    object.SetVal(kFightKey, fights < INT_MAX ? fights + 1 : fights);
}

int MvBattleRules::RedTintAlpha() const
{
    const float ratio = mPlayer.Ratio();
    if (ratio >= 0.4f)
        return 0;
    return std::min(150, static_cast<int>((1.0f - ratio / 0.4f) * 150.0f));
}
