// Orvund's element battle open over a level: the arena, both health bars
// (the player's hit and shrinking), the six elements drawn scaled, the
// player's element under the mouse glowing additively, the chosen
// elements' additive glows, both runes in flight with their trails, and the
// red tint of a weak player.

#include "bench_puzzle_scene.h"

#include "level/xe_game_object.h"
#include "puzzles/boards/mv_battle_widget.h"
#include "platform/random.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_toolkit_services.h"

namespace
{

using namespace benchpuzzles;

// The particle pictures the runes draw with.
void AddRuneImages(ParticleImages& images)
{
        for (const char* id : {"MV_IMG_PARTICLE_SPARKLE01", "MV_IMG_PARTICLE_DOT",
                               "MV_IMG_PARTICLE_RUNE_FIRE", "MV_IMG_PARTICLE_FLAME",
                               "MV_IMG_PARTICLE_RUNE_WATER"})
            images.Add(id, 32, 32, xebench::SourceAlpha::kTranslucent);
}

XeParticleInitInfo Emitter(const char* image, float rate, float size, int rect)
{
    XeParticleInitInfo e;
    e.mUndying = true;
    e.mSpawnRate = rate;
    e.mBmode = 1;
    e.mGenShape = 4;
    e.mRect = FrameworkX::FRect(float(-rect), float(-rect), float(2 * rect), float(2 * rect));
    e.mMinLife = 14;
    e.mMaxLife = 30;
    e.mMinStartSize = e.mMaxStartSize = size;
    e.mMidSize = size;
    e.mEndSize = size * 0.2f;
    e.mStartColor = {255, 220, 170, 230};
    e.mMidColor = {220, 120, 60, 160};
    e.mEndColor = {120, 40, 10, 0};
    e.mSpread = 360;
    e.mMaxSpeed = 0.6f;
    e.mImage = image;
    return e;
}

struct BattleScene : PuzzleScene
{
    BattleScene() : PuzzleScene("bench_puzzles_battle")
    {
        AddRuneImages(mRuneImages);
        ParticleImages::Selected use(mRuneImages);
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage(MvBattleWidget::kBgImage, 1024, 768, SourceAlpha::kOpaque);
        mPuzzles->AddImage(MvBattleWidget::kEnemyBarImage, 834, 26, SourceAlpha::kSprite, 2);
        mPuzzles->AddImage(MvBattleWidget::kPlayerBarImage, 488, 30, SourceAlpha::kSprite, 2);
        for (int k = 0; k < 3; ++k)
            mPuzzles->AddImage(MvBattleWidget::ElementImage(k), 128, 128, SourceAlpha::kSprite);
        for (const char* id : {"fire_select", "water_select"})
            mPuzzles->mEmitters[id] = {Emitter("MV_IMG_PARTICLE_SPARKLE01", 0.5f, 2.4f, 8),
                                       Emitter("MV_IMG_PARTICLE_DOT", 0.8f, 0.5f, 34)};
        mPuzzles->mEmitters["battle_element_fire"] = {Emitter("MV_IMG_PARTICLE_RUNE_FIRE", 0.25f, 1.0f, 1),
                                                      Emitter("MV_IMG_PARTICLE_FLAME", 2.0f, 0.7f, 5)};
        mPuzzles->mEmitters["battle_element_water"] = {
            Emitter("MV_IMG_PARTICLE_RUNE_WATER", 0.25f, 1.0f, 1),
            Emitter("MV_IMG_PARTICLE_DOT", 2.0f, 0.7f, 5)};
        platform::SeedRand(1);

        mObject = std::make_unique<MvGameObject>(mHost.LevelGobj(), mLevel.get());
        // The bench host's NextRandom is 0: the warden plays air first.
        MvBattleWidget* battle = MvBattleWidget::OpenOver(mPuzzles, mObject.get(), "Bench");
        Run(31);
        // A weak player (the red tint) hit last time, then fire against
        // water... the warden repeats air after his win: fire launched.
        battle->mRules.mPlayer.mHealth = 40;
        battle->mRules.mPlayer.mPrevHealth = 52;
        battle->mRules.mLastResult = MvBattleRules::kEnemyWon;
        battle->MouseMove(512, 658);
        battle->MouseDown(512, 658, 1);
        Run(60);
        if (battle->mState != MvBattleWidget::kToMiddle || !battle->mPlayerRune.mEffect ||
            !IsParticleSystemAlive(*battle->mPlayerRune.mEffect) ||
            battle->mRules.RedTintAlpha() == 0)
            mError = "the battle has no runes in flight over a red-tinted arena";
    }
    ~BattleScene()
    {
        if (mLevel)
            mLevel->RemoveAllChildren(true, false);
    }

    // Before the level in destruction: its pictures belong to the level's host.
    ParticleImages mRuneImages;
    std::unique_ptr<MvGameObject> mObject;
};

BattleScene& TheScene()
{
    static BattleScene scene;
    return scene;
}

void BM_BattleFrame(benchmark::State& state)
{
    BattleScene& scene = TheScene();
    ParticleImages::Selected use(scene.mRuneImages);
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayBattleFrame(benchmark::State& state)
{
    BattleScene& scene = TheScene();
    ParticleImages::Selected use(scene.mRuneImages);
    benchscene::TimeReplay(state, scene);
}

const AddSummaryLine kSummary("element battle with runes in flight over a level", "BM_BattleFrame",
                              "BM_SdlReplayBattleFrame");

} // namespace

BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayBattleFrame)->Unit(benchmark::kMicrosecond);
