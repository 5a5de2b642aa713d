#pragma once
// The element battle's rules, apart from any widget: the outcome of two
// elements, the two health bars and how each outcome hurts them, the
// enemy's choice of element, the half-battle mark and the keys an ending
// writes. The widget (mv_battle_widget.h) only times, animates and draws.
//
// Elements are numbered as the widget lays them out: 0..2 the enemy's air,
// fire and water, 3..5 the player's; an element's kind is its number
// modulo 3. Fire beats air, air beats water, water beats fire.

#include <string>

class MvCustomData;
class MvPuzzleHost;

struct MvBattleBar
{
    int mHealth = 200;
    int mMaxHealth = 200;
    int mPrevHealth = 200;

    void Reset(int maxHealth);
    void Hit(int damage);
    float Ratio() const;
    float PrevRatio() const;
    // The filled part of a bar of width w: health may fall below 0 (and a
    // ratio past 1 would draw beyond the picture), so it stays within 0..w.
    int FillWidth(int w, float ratio) const;
};

class MvBattleRules
{
public:
    enum Kind
    {
        kAir = 0,
        kFire = 1,
        kWater = 2
    };
    enum Result
    {
        kNone = 0,
        kEnemyWon = 1,
        kPlayerWon = 2,
        kEqual = 3
    };
    static constexpr int kPlayerHealth = 200;
    static constexpr const char* kHalfKey = "s07_sc01_half_battle";
    static constexpr const char* kPlayerWonKey = "s07_sc01_player_won";
    static constexpr const char* kEnemyWonKey = "s07_sc01_orvund_won";
    static constexpr const char* kEndKey = "s07_sc01_battle_end";
    static constexpr const char* kFightKey = "FightNumber";

    MvBattleBar mEnemy;
    MvBattleBar mPlayer;
    int mEnemyElement = 0; // 0..2
    int mPlayerElement = 3; // 3..5
    bool mEnemyRepeats = true;
    bool mHalfBattle = false;
    int mLastResult = kNone;

    // The outcome of the enemy's element (0..2) against the player's (3..5).
    static int Outcome(int enemyElement, int playerElement);
    // The enemy's health in the fight after `fightsFought` earlier ones:
    // 200, 160, then 120 for good; a negative count gives 200.
    static int EnemyMaxHealth(int fightsFought);
    // The sound of an outcome: the winning kind's, the shared kind's on a tie.
    static const char* EffectSound(int enemyElement, int playerElement);

    // The enemy's element of the next exchange: the same after a lost one,
    // else a random other one.
    int ChooseEnemy(MvPuzzleHost& host);
    // The exchange's damage to the bars; the half-battle key once the enemy
    // falls below half. Returns the outcome.
    int Apply(MvCustomData& level);
    // At the end of an exchange: the winner's keys; true when it has ended.
    bool CheckWinner(MvCustomData& level, const std::string& key) const;
    // At the end of the closing: the result key, the end key and the fight
    // count (which stops at the int range's end), on every ending.
    static void WriteEnding(MvCustomData& level, MvCustomData& object, const std::string& key);
    // The red over the screen as the player weakens: from 0 at 40 % of the
    // player's health to 150 at 0.
    int RedTintAlpha() const;
    // Whether the bar was hit in the exchange being shown.
    bool EnemyHit() const { return mLastResult == kPlayerWon || mLastResult == kEqual; }
    bool PlayerHit() const { return mLastResult == kEnemyWon || mLastResult == kEqual; }
};
