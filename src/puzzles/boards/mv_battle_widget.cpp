// The element battle's widget shell: the exchange's states, the runes'
// flights, the effects, the music and the drawing around the rules. Timed
// steps count fixed updates; the fades, the movers and the particles
// advance by drawn frames.

#include "puzzles/boards/mv_battle_widget.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_particle_init_info.h"
#include "widgets/xe_widget_app_host.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{

// Each element's centre on screen and its drawing scale; the enemy's row at the top is drawn at
// 0.7 and the player's at the bottom at 0.63.
struct ElementPlace
{
    float x, y, scale;
};
// Enemy air, fire, water, then the player's.
constexpr ElementPlace kPlaces[6] = {{405, 105, 0.7f},  {514, 111, 0.7f},  {621, 104, 0.7f},
                                     {417, 665, 0.63f}, {512, 658, 0.63f}, {609, 667, 0.63f}};
// x, y, width and height of the player's three elements only, in order air, fire, water. MouseDown
// counts the left and top edges as inside and the right and bottom as outside, so a click at (410,
// 660) picks index 3, the player's air.
constexpr int kHitRects[3][4] = {{395, 647, 40, 40}, {493, 638, 40, 40}, {589, 647, 40, 40}};
// These tables are indexed by kind (0 air, 1 fire, 2 water), so player indices are taken modulo 3
// before use.
const char* const kSelectIds[3] = {"air_select", "fire_select", "water_select"};
const char* const kRuneIds[3] = {"battle_element_air", "battle_element_fire",
                                 "battle_element_water"};
const char* const kLaunchSounds[3] = {"MvSFX_s7_sc1_air_rune_launched",
                                      "MvSFX_s7_sc1_fire_rune_launched",
                                      "MvSFX_s7_sc1_water_rune_launched"};
// Particle emitter ids for the three outcomes, started at the meeting point by ResolveExchange.
constexpr const char* kPlayerWinId = "battle_player_win";
constexpr const char* kEnemyWinId = "battle_enemy_win";
constexpr const char* kSameId = "battle_same";

// Tolerates a missing system; each step updates the particles and then moves them by the frame's
// scale.
void StepEffect(XeParticleSystem* system, float dt)
{
    if (!system)
        return;
    UpdateParticleSystem(*system, dt);
    MoveParticleSystem(*system, dt);
}

// An empty pointer counts as dead, so callers may test before dereferencing.
bool Alive(const std::unique_ptr<XeParticleSystem>& system)
{
    return system && IsParticleSystemAlive(*system);
}

void StopEmitting(const std::unique_ptr<XeParticleSystem>& system)
{
    if (system)
        StopParticleSystemEmission(-1, *system, false);
}

} // namespace

MvBattleWidget::MvBattleWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                               const std::string& key, const std::string& bgImageId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, ""), mObject(object)
{
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    // With mEnemyRepeats set, the first ChooseEnemy keeps the random kind drawn here instead of
    // drawing another.
    mRules.mEnemyRepeats = true;
    mRules.mEnemyElement = mHost->PuzzleNextRandom() % 3;
    // The battle music replaces the level's until FinishBattle restores it.
    mHost->PuzzleClearMusic(140);
    mHost->PuzzlePlayMusic(kMusic, 1, 0.2f, 0.2f, true);
}

MvBattleWidget::~MvBattleWidget() = default;

const char* MvBattleWidget::ElementImage(int kind)
{
    static const char* const kImages[3] = {"sc01_wg_air_element", "sc01_wg_fire_element",
                                           "sc01_wg_water_element"};
    // Enemy and player indices map to the same three pictures: index 4 gives the fire element.
    return kImages[kind % 3];
}

std::vector<std::string> MvBattleWidget::PictureIds()
{
    // Only pictures are listed; runes and effects come from emitter data fetched in MakeEffect.
    return {kBgImage,        kEnemyBarImage,  kPlayerBarImage,
            ElementImage(0), ElementImage(1), ElementImage(2)};
}

std::vector<std::string> MvBattleWidget::MusicAheadOfGroup(FrameworkX::ResourceManager& resources,
                                                           const std::string& group)
{
    // The battle music is named only when the background is already loaded in that group;
    // otherwise the list is empty.
    if (!resources.FindLoadedImage(kBgImage, group).GetImage())
        return {};
    return {kMusic};
}

MvBattleWidget* MvBattleWidget::OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                         const std::string& key)
{
    if (!host)
        throw std::runtime_error("AddBattleWidget(): no level");
    if (!object)
        throw std::runtime_error("AddBattleWidget(): no object");
    // Nothing is made, and the music stays, while a picture is missing.
    for (const std::string& id : PictureIds())
        host->PuzzleImage(id);

    FrameworkX::Widget& level = host->PuzzleLevel();
    // The unique_ptr owns the widget through Resize and Open, which builds the battle. Only then
    // does release pass the raw pointer to the level.
    auto battle = std::make_unique<MvBattleWidget>(host, object, key, kBgImage);
    battle->Resize(0, 0, level.mWidth, level.mHeight);
    battle->Open();
    MvBattleWidget* added = battle.release();
    level.AddChild(added);
    added->Invalidate();
    // The help is offered on every opening, since this widget has no dark state.
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

std::unique_ptr<XeParticleSystem> MvBattleWidget::MakeEffect(const std::string& id,
                                                             const XeVector2d& at, bool start)
{
    auto system = std::make_unique<XeParticleSystem>();
    std::vector<XeParticleInitInfo> infos;
    // A system is returned even when the host has no emitter data for the id; it is then left
    // empty.
    if (!mHost->PuzzleEmitterInfos(id, infos))
        return system;
    CreateParticleSystem(infos, *system);
    const float pos[2] = {at.x, at.y};
    SetParticleSystemPos(pos, *system);
    // With start false the system is built idle, as BuildBattle does for each select effect until
    // a launch replaces it with a started one.
    if (start)
        RestartParticleSystem(*system);
    return system;
}

void MvBattleWidget::StartElementFades(float from, float to, int time)
{
    for (MvBattleElement& element : mElements)
        element.mAlpha.SetupChange(from, to, time, XE_ANCM_LINEAR);
}

void MvBattleWidget::Open()
{
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    // The panel is centred in the widget: a 1024-wide level with a 1000-wide panel puts it at x
    // 12. The bars, elements and meeting points below are not offset by this position.
    mPanelPos =
        XeVector2d(float(mWidth - mPanelWidth) * 0.5f, float(mHeight - mPanelHeight) * 0.5f);
    // BuildBattle must run before the element fades start, since it sets each element's image,
    // place and scale.
    BuildBattle();
    OpenPanel(kOpening, kPanelOpenUpdates);
    StartElementFades(0, 1, kPanelOpenUpdates);
}

void MvBattleWidget::BuildBattle()
{
    // Without an object the count is 0. The enemy then starts at 200 health, 160 after one fight
    // and 120 after two or more.
    const int fights = mObject ? mObject->mCsData.GetInt(MvBattleRules::kFightKey) : 0;
    mRules.mEnemy.Reset(MvBattleRules::EnemyMaxHealth(fights));
    mRules.mPlayer.Reset(MvBattleRules::kPlayerHealth);
    mEnemyBarPos = XeVector2d(95, 36);
    mPlayerBarPos = XeVector2d(268, 703);
    for (int i = 0; i < 6; ++i)
    {
        MvBattleElement& element = mElements[size_t(i)];
        element.mImageId = ElementImage(i);
        const XeVector2d centre(kPlaces[i].x, kPlaces[i].y);
        element.mMover.SetCurrentPosition(centre);
        element.mScale = kPlaces[i].scale;
        element.mSelectEffect = MakeEffect(kSelectIds[i % 3], centre, false);
        // Only the player's elements get hit rectangles; MouseDown never tests the enemy's.
        if (i >= 3)
            std::copy(kHitRects[i - 3], kHitRects[i - 3] + 4, element.mHitRect);
    }
    mEnemyMeet = XeVector2d(506, 354);
    mPlayerMeet = XeVector2d(507, 358);
    mEffectPoint = XeVector2d(511, 371);
    // An idle result effect, so Alive has a system to test before the first exchange.
    mResultEffect = MakeEffect(kEnemyWinId, mEffectPoint, false);
}

// --- Input ------------------------------------------------------------------------------

void MvBattleWidget::MouseMove(int x, int y)
{
    mMouseX = float(x);
    mMouseY = float(y);
}

void MvBattleWidget::MouseDown(int x, int y, int clickCount)
{
    MouseMove(x, y);
    // Only single and double clicks count, and only in the states this check lets through, which
    // include the opening fade.
    if (mState >= kClosing || mState == kBuilt || (clickCount != 1 && clickCount != 2))
        return;
    for (int i = 3; i < 6; ++i)
    {
        const int* r = mElements[size_t(i)].mHitRect;
        if (x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3])
        {
            // mTimer is set before LaunchPlayer, which uses it as the player's flight length; both
            // runes therefore take kMiddleUpdates to meet.
            mState = kToMiddle;
            mTimer = kMiddleUpdates;
            LaunchPlayer(i);
            return;
        }
    }
}

void MvBattleWidget::LaunchPlayer(int index)
{
    mHost->PuzzlePlaySfx(kLaunchSounds[index % 3]);
    // The index 3..5 is stored as it is; the rules take it modulo 3.
    mRules.mPlayerElement = index;
    MvBattleElement& element = mElements[size_t(index)];
    const XeVector2d centre = element.mMover.GetPos();
    mPlayerRune.mMover.SetupMove(centre, mPlayerMeet, XE_AMM_LINEAR, mTimer);
    // Assigning a new select effect drops the idle one from BuildBattle or the one left by the
    // last exchange.
    element.mSelectEffect = MakeEffect(kSelectIds[index % 3], centre, true);
    mPlayerRune.mEffect = MakeEffect(kRuneIds[index % 3], centre, true);
    LaunchEnemy();
}

void MvBattleWidget::LaunchEnemy()
{
    // ChooseEnemy gives 0..2, so the enemy's index needs no modulo here.
    const int index = mRules.ChooseEnemy(*mHost);
    MvBattleElement& element = mElements[size_t(index)];
    const XeVector2d centre = element.mMover.GetPos();
    mEnemyRune.mMover.SetupMove(centre, mEnemyMeet, XE_AMM_LINEAR, kMiddleUpdates);
    element.mSelectEffect = MakeEffect(kSelectIds[index], centre, true);
    mEnemyRune.mEffect = MakeEffect(kRuneIds[index], centre, true);
}

// --- The exchange -----------------------------------------------------------------------

XeVector2d MvBattleWidget::HitPoint(const MvBattleBar& bar, const XeVector2d& pos) const
{
    // The bar is told apart by address, so only the rules' own two bars may be passed.
    FrameworkX::Image* picture =
        mHost->PuzzleImage(&bar == &mRules.mEnemy ? kEnemyBarImage : kPlayerBarImage);
    const FrameworkX::Rect full = picture->GetCelRect(1);
    // The point sits at the fill's end, half way down: a 300-wide fill at ratio 0.5 gives pos.x +
    // 150. ResolveExchange calls this before Apply, so a rune aims at the health before this
    // exchange's damage.
    return XeVector2d(pos.x + float(bar.FillWidth(full.mWidth, bar.Ratio())),
                      pos.y + float(full.mHeight / 2));
}

void MvBattleWidget::ResolveExchange()
{
    // Apply has not run yet, so the outcome is worked out here from the two elements; mTimer
    // already holds kBarUpdates for these flights.
    const int result = MvBattleRules::Outcome(mRules.mEnemyElement, mRules.mPlayerElement);
    const XeVector2d playerHit = HitPoint(mRules.mPlayer, mPlayerBarPos);
    const XeVector2d enemyHit = HitPoint(mRules.mEnemy, mEnemyBarPos);
    switch (result)
    {
    case MvBattleRules::kEnemyWon:
        // On a loss the player's rune vanishes, the enemy's flies on to the player's bar, and the
        // player's select effect stops emitting.
        mResultEffect = MakeEffect(kEnemyWinId, mEffectPoint, true);
        mPlayerRune.mEffect.reset();
        mEnemyRune.mMover.SetupMove(mEnemyRune.mMover.GetPos(), playerHit, XE_AMM_LINEAR, mTimer);
        StopEmitting(mElements[size_t(mRules.mPlayerElement)].mSelectEffect);
        break;
    case MvBattleRules::kPlayerWon:
        mResultEffect = MakeEffect(kPlayerWinId, mEffectPoint, true);
        mEnemyRune.mEffect.reset();
        mPlayerRune.mMover.SetupMove(mPlayerRune.mMover.GetPos(), enemyHit, XE_AMM_LINEAR, mTimer);
        StopEmitting(mElements[size_t(mRules.mEnemyElement)].mSelectEffect);
        break;
    default:
        // On a tie both runes fly to the opposite bars and neither effect is dropped.
        mResultEffect = MakeEffect(kSameId, mEffectPoint, true);
        mEnemyRune.mMover.SetupMove(mEnemyRune.mMover.GetPos(), playerHit, XE_AMM_LINEAR, mTimer);
        mPlayerRune.mMover.SetupMove(mPlayerRune.mMover.GetPos(), enemyHit, XE_AMM_LINEAR, mTimer);
        break;
    }
}

void MvBattleWidget::PlayResult()
{
    // Apply lowers the bars and may set the half-battle key. The outcome it returns decides the
    // shake, which happens whenever the player was hurt.
    const int result = mRules.Apply(LevelData());
    StopEmitting(mElements[size_t(mRules.mPlayerElement)].mSelectEffect);
    StopEmitting(mElements[size_t(mRules.mEnemyElement)].mSelectEffect);
    mHost->PuzzlePlaySfx(MvBattleRules::EffectSound(mRules.mEnemyElement, mRules.mPlayerElement));
    if (result == MvBattleRules::kEnemyWon || result == MvBattleRules::kEqual)
        mHost->PuzzleScreenShake(kShakeAmplitude, kShrinkUpdates);
    // mHitFlash runs from 1 to 0 over the shrink; drawBar uses it to shorten the hit bar from its
    // old length to its new one.
    mHitFlash.SetupChange(1, 0, kShrinkUpdates, XE_ANCM_LINEAR);
}

void MvBattleWidget::Close()
{
    BeginClosing(kClosing);
    // The elements fade out over mTimer updates along with the panel.
    StartElementFades(1, 0, mTimer);
}

void MvBattleWidget::FinishBattle()
{
    // The ending is written only when the closing count ends, before the panel is marked gone and
    // the music cleared.
    MvBattleRules::WriteEnding(LevelData(), mObject->mCsData, mKey);
    FinishClosing(kGone);
    mHost->PuzzleClearMusic(100);
    // Beyond the clear: the level's own music comes back, where clearing
    // alone would leave the level silent until its next music change.
    mHost->PuzzleRestoreMusic();
}

// --- Updates ----------------------------------------------------------------------------

void MvBattleWidget::Update()
{
    Widget::Update();
    // While opening or closing only the countdown runs; the exchange states below are not
    // advanced.
    if (mState == kOpening)
    {
        // A click may already have chosen during the fade.
        if (CountDown())
            mState = kWaiting;
        return;
    }
    if (mState == kClosing)
    {
        if (CountDown())
            FinishBattle();
        return;
    }
    // An exchange runs through four timed steps: runes to the middle, the outcome's flight to a
    // bar, the bars shrinking, then a pause. Waiting takes no action here.
    switch (mState)
    {
    case kToMiddle:
        if (CountDown())
        {
            mTimer = kBarUpdates;
            mState = kToBar;
            ResolveExchange();
        }
        break;
    case kToBar:
        if (CountDown())
        {
            mTimer = kShrinkUpdates;
            mState = kShrinking;
            PlayResult();
        }
        break;
    case kShrinking:
        if (CountDown())
        {
            mTimer = kPauseUpdates;
            // Clearing the result ends drawBar's shrinking band, since EnemyHit and PlayerHit then
            // read false.
            mRules.mLastResult = MvBattleRules::kNone;
            mState = kPause;
        }
        break;
    case kPause:
        if (CountDown())
        {
            mState = kWaiting;
            mEnemyRune.mEffect.reset();
            mPlayerRune.mEffect.reset();
            // The winner is checked only after the pause, so the last hit shows before the panel
            // closes.
            if (mRules.CheckWinner(LevelData(), mKey))
                Close();
        }
        break;
    default:
        break;
    }
}

void MvBattleWidget::UpdateF(float pScaleFactor)
{
    mHoverPulse.Change(pScaleFactor);
    mHoverPulse.Update(pScaleFactor);
    // Element fades and select effects run in every state; an effect stops being stepped once it
    // is no longer alive.
    for (MvBattleElement& element : mElements)
    {
        element.mAlpha.Change(pScaleFactor);
        element.mAlpha.Update(pScaleFactor);
        if (Alive(element.mSelectEffect))
            StepEffect(element.mSelectEffect.get(), pScaleFactor);
    }
    // Runes and the result effect move only in states numbered above kGone.
    if (mState > kGone)
    {
        for (MvBattleRune* rune : {&mEnemyRune, &mPlayerRune})
        {
            rune->mMover.Move(pScaleFactor);
            rune->mMover.Update(pScaleFactor);
            if (rune->mEffect)
            {
                StepEffect(rune->mEffect.get(), pScaleFactor);
                // The rune's particles follow its mover each frame.
                const XeVector2d at = rune->mMover.GetPos();
                const float pos[2] = {at.x, at.y};
                SetParticleSystemPos(pos, *rune->mEffect);
            }
        }
        if (Alive(mResultEffect))
            StepEffect(mResultEffect.get(), pScaleFactor);
    }
    mHitFlash.Change(pScaleFactor);
    mHitFlash.Update(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Drawing ----------------------------------------------------------------------------

bool MvBattleWidget::HidesLevel(const FrameworkX::Graphics& g)
{
    return !(mState == kBuilt || mState == kGone) &&
           PanelHidesLevel(g, FadeAlpha(mPanelAlpha, 255));
}

void MvBattleWidget::Draw(FrameworkX::Graphics* g)
{
    const int a = FadeAlpha(mPanelAlpha, 255);
    if (a <= 0 || mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    // The red tint covers the whole widget beneath the panel, growing as the player's health falls
    // below 40 %.
    if (const int red = mRules.RedTintAlpha(); red > 0)
    {
        g->SetColor(FrameworkX::Color(255, 0, 0, red));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, a));
    g->DrawImage(mHost->PuzzleImage(mBgImageId), int(mPanelPos.x + 0.5f), int(mPanelPos.y + 0.5f));

    auto drawBar = [&](const char* id, const MvBattleBar& bar, const XeVector2d& pos, bool hit)
    {
        FrameworkX::Image* picture = mHost->PuzzleImage(id);
        const int x = int(pos.x);
        const int y = int(pos.y);
        // Cel 0 is the bar's frame and cel 1 its fill, cut to the health's share of the width.
        g->DrawImage(picture, x, y, picture->GetCelRect(0));
        FrameworkX::Rect full = picture->GetCelRect(1);
        const int w = full.mWidth;
        if (hit)
        {
            // On a hit the fill first reaches the old health and closes on the new one as
            // mHitFlash falls: with 200 before and 188 now (ratio 0.94), a flash of 0.5 draws 0.97
            // of the width.
            const float ratio = bar.Ratio() + (bar.PrevRatio() - bar.Ratio()) * mHitFlash.GetVal();
            FrameworkX::Rect cut = full;
            cut.mWidth = bar.FillWidth(w, ratio);
            if (cut.mWidth > 0)
                g->DrawImage(picture, x, y, cut);
        }
        // The current fill is drawn on top of that band; a width of 0 or less draws nothing.
        full.mWidth = bar.FillWidth(w, bar.Ratio());
        if (full.mWidth > 0)
            g->DrawImage(picture, x, y, full);
    };
    drawBar(kEnemyBarImage, mRules.mEnemy, mEnemyBarPos, mRules.EnemyHit());
    drawBar(kPlayerBarImage, mRules.mPlayer, mPlayerBarPos, mRules.PlayerHit());

    for (int i = 0; i < 6; ++i)
    {
        MvBattleElement& element = mElements[size_t(i)];
        FrameworkX::Image* picture = mHost->PuzzleImage(element.mImageId);
        const int alpha = std::clamp(int(element.mAlpha.GetVal() * 255.0f), 0, 255);
        const XeVector2d centre = element.mMover.GetPos();
        FrameworkX::Transform2D transform;
        transform.Scale(element.mScale, element.mScale);
        g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
        g->DrawImageTransformed(picture, transform, centre.x, centre.y);
        const float dx = centre.x - mMouseX;
        const float dy = centre.y - mMouseY;
        // Only the player's elements glow on hover, when the pointer lies within a quarter of the
        // picture's height from the centre.
        if (i >= 3 && std::sqrt(dx * dx + dy * dy) <= float(picture->GetCelHeight()) * 0.25f)
        {
            const int glow = std::clamp(int(float(alpha) * mHoverPulse.GetVal()), 0, 255);
            // The pulse is restarted from here, reversing each time it stops: from near 0 it rises
            // to 1, otherwise it falls to 0, over kHoverPulseUpdates.
            if (!mHoverPulse.IsChanging())
            {
                if (mHoverPulse.GetVal() < 0.01f)
                    mHoverPulse.SetupChange(0, 1, kHoverPulseUpdates, XE_ANCM_LINEAR);
                else
                    mHoverPulse.SetupChange(1, 0, kHoverPulseUpdates, XE_ANCM_LINEAR);
            }
            if (glow > 0)
            {
                // The glow is the same picture drawn again additively, then the draw mode is reset
                // for what follows.
                g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
                g->SetColor(FrameworkX::Color(255, 255, 255, glow));
                g->DrawImageTransformed(picture, transform, centre.x, centre.y);
                g->SetDrawMode(FrameworkX::DRAWMODE_NORMAL);
            }
        }
        if (Alive(element.mSelectEffect))
            DrawParticleSystem(g, *element.mSelectEffect);
    }
    // Rune and result effects are drawn over the elements, in the same states where UpdateF moves
    // them.
    if (mState > kGone)
    {
        for (MvBattleRune* rune : {&mEnemyRune, &mPlayerRune})
            if (rune->mEffect)
                DrawParticleSystem(g, *rune->mEffect);
        if (Alive(mResultEffect))
            DrawParticleSystem(g, *mResultEffect);
    }
}
