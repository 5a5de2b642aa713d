#pragma once
// The element battle: an object-bound panel without a close button where
// the player picks one of three elements each exchange, the enemy answers
// with one of its own, the two runes meet in the middle and the winner's
// rune flies on into the loser's health bar (rules in mv_battle_rules.h).
// It closes only once a bar is empty. The battle plays its own music and
// gives the level's back when it closes; each hit on the player shakes the
// level.
//
// Every particle system is owned by a unique_ptr: one that is replaced
// (a new selection glow, rune or outcome effect) is deleted with it.

#include "graphics/xe_geometry.h"
#include "puzzles/boards/mv_battle_rules.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_particle_tav.h"

#include <array>
#include <memory>

class MvGameObject;

namespace FrameworkX
{
class ResourceManager;
}

struct MvBattleElement
{
    std::string mImageId;
    XeAutoNumChgr mAlpha;
    std::unique_ptr<XeParticleSystem> mSelectEffect; // the glow while chosen
    XeAutoMover mMover;                              // its position is the element's centre
    float mScale = 1;
    int mHitRect[4] = {0, 0, 0, 0}; // x, y, w, h; the player's only
};

struct MvBattleRune
{
    XeAutoMover mMover;
    std::unique_ptr<XeParticleSystem> mEffect;
};

class MvBattleWidget : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kWaiting = 2,
        kClosing = 3,
        kGone = 4,
        kToMiddle = 5,
        kToBar = 6,
        kShrinking = 7,
        kPause = 8,
    };
    static constexpr int kMiddleUpdates = 100;
    static constexpr int kBarUpdates = 150;
    static constexpr int kShrinkUpdates = 50;
    static constexpr int kPauseUpdates = 30;
    static constexpr int kHoverPulseUpdates = 160;
    static constexpr float kShakeAmplitude = 5.0f;
    static constexpr const char* kBgImage = "sc01_wg_bg1";
    static constexpr const char* kEnemyBarImage = "sc01_wg_enemy_health_bar";
    static constexpr const char* kPlayerBarImage = "sc01_wg_player_health_bar";
    static constexpr const char* kMusic = "SuspenseDangerLoop";
    // The rules, told once per player on the first opening.
    static constexpr const char* kHelpKey = "BattleHelpShown";
    static constexpr const char* kHelpHeader = "MV_TXT_BATTLE_HELP_TITLE";
    static constexpr const char* kHelpBody = "MV_TXT_BATTLE_HELP";

    MvGameObject* mObject = nullptr; // not owned
    MvBattleRules mRules;
    XeAutoNumChgr mHoverPulse;
    XeAutoNumChgr mHitFlash;
    float mMouseX = 0;
    float mMouseY = 0;
    XeVector2d mEnemyBarPos;
    XeVector2d mPlayerBarPos;
    std::unique_ptr<XeParticleSystem> mResultEffect;
    std::array<MvBattleElement, 6> mElements;
    MvBattleRune mEnemyRune;
    MvBattleRune mPlayerRune;
    XeVector2d mEnemyMeet;
    XeVector2d mPlayerMeet;
    XeVector2d mEffectPoint;

    MvBattleWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object, const std::string& key,
                   const std::string& bgImageId);
    ~MvBattleWidget() override;

    // The script's opening: every picture looked up first, so a missing one
    // throws before anything is made (or any music changes); then the widget
    // over the whole level, Open, added to the level.
    static MvBattleWidget* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                    const std::string& key);
    static std::vector<std::string> PictureIds();
    // The music to open ahead once a group is loaded: the battle's when the
    // group holds its arena (the stage it is fought in), else none. Opening
    // it at the battle's start would hold that update up.
    static std::vector<std::string> MusicAheadOfGroup(FrameworkX::ResourceManager& resources,
                                                      const std::string& group);
    static const char* ElementImage(int kind);

    // The panel centred, the battle built, fading in over 30 updates.
    void Open();
    void BuildBattle();
    // The player's element (3..5) and then the enemy's are launched.
    void LaunchPlayer(int index);
    void LaunchEnemy();
    void ResolveExchange();
    void PlayResult();

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    // The opaque panel fully shown hides the level under it.
    bool HidesLevel(const FrameworkX::Graphics& g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseMove(int x, int y) override;

private:
    // A particle system of the id at the point, started or idle; empty for
    // an id the data tables lack.
    std::unique_ptr<XeParticleSystem> MakeEffect(const std::string& id, const XeVector2d& at,
                                                 bool start);
    XeVector2d HitPoint(const MvBattleBar& bar, const XeVector2d& pos) const;
    void StartElementFades(float from, float to, int time);
    void Close();
    void FinishBattle();
};
