// The logic-gate board open over a level during a failed test: the
// full-screen board with its tray, four gates seated (NOT, OR, AND, NOT),
// the nine trace lamps lit with their alpha, the result lamp and the
// pressed test button, and the short-circuit sparks over the last socket:
// an additive flash, a spray of sparks and a wisp of smoke.

#include "bench_puzzle_scene.h"

#include "platform/random.h"
#include "puzzles/boards/mv_mobo_widget.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_toolkit_services.h"

namespace
{

using namespace benchpuzzles;

// The particle pictures the short circuit draws with.
void AddSparkImages(ParticleImages& images)
{
    {
        // The ids are the pictures the three emitters below name, and each one is translucent.
        images.Add("MV_IMG_PARTICLE_SPARK", 16, 16, xebench::SourceAlpha::kTranslucent);
        images.Add("MV_IMG_PARTICLE_SPARKLE02", 64, 64, xebench::SourceAlpha::kTranslucent);
        images.Add("MV_IMG_PARTICLE_CLOUD", 128, 64, xebench::SourceAlpha::kTranslucent);
    }
}

// The game's short circuit: flash, sparks and smoke (as its emitter file
// describes them).
std::vector<XeParticleInitInfo> ShortCircuit()
{
    // The flash uses the shortest mMaxAge (10) and an almost still spread of 360 degrees; it
    // shares mBmode 1 with the sparks, while the smoke alone uses 0.
    XeParticleInitInfo flash;
    flash.mMaxAge = 10;
    flash.mSpawnRate = 0.6f;
    flash.mBmode = 1;
    flash.mMinLife = 8;
    flash.mMaxLife = 14;
    flash.mMinStartSize = 1.0f;
    flash.mMaxStartSize = 1.6f;
    flash.mMidSize = 1.3f;
    flash.mEndSize = 0.4f;
    flash.mStartColor = {225, 250, 255, 255};
    flash.mMidColor = {140, 230, 210, 170};
    flash.mEndColor = {60, 180, 160, 0};
    flash.mSpread = 360;
    flash.mMaxSpeed = 0.1f;
    flash.mImage = "MV_IMG_PARTICLE_SPARKLE02";
    // Sparks are born in a 12 x 12 square centred on the emitter, aimed at 270 degrees with 170
    // degrees of spread, and positive mGravity bends their paths as they live 12 to 28 updates.
    XeParticleInitInfo sparks;
    sparks.mMaxAge = 24;
    sparks.mSpawnRate = 2.5f;
    sparks.mBmode = 1;
    sparks.mGenShape = 4;
    sparks.mRect = FrameworkX::FRect(-6, -6, 12, 12);
    sparks.mMinLife = 12;
    sparks.mMaxLife = 28;
    sparks.mMinStartSize = 0.9f;
    sparks.mMaxStartSize = 1.6f;
    sparks.mMidSize = 1.0f;
    sparks.mEndSize = 0.1f;
    sparks.mStartColor = {255, 255, 235, 255};
    sparks.mMidColor = {255, 214, 120, 230};
    sparks.mEndColor = {255, 120, 40, 0};
    sparks.mMinRot = -12;
    sparks.mMaxRot = 12;
    sparks.mDirection = 270;
    sparks.mSpread = 170;
    sparks.mMinSpeed = 1.5f;
    sparks.mMaxSpeed = 5;
    sparks.mGravity = 0.22f;
    sparks.mImage = "MV_IMG_PARTICLE_SPARK";
    // The smoke starts as a copy of the sparks, so it keeps their mGenShape, mRect, rotation range
    // and mDirection, and only the fields set below differ; its small negative mGravity works
    // against the sparks' pull.
    XeParticleInitInfo smoke = sparks;
    smoke.mMaxAge = 30;
    smoke.mSpawnRate = 0.3f;
    smoke.mBmode = 0;
    smoke.mMinLife = 40;
    smoke.mMaxLife = 60;
    smoke.mMinStartSize = 0.2f;
    smoke.mMaxStartSize = 0.35f;
    smoke.mMidSize = 0.6f;
    smoke.mEndSize = 0.9f;
    smoke.mStartColor = {70, 80, 78, 150};
    smoke.mMidColor = {90, 100, 98, 90};
    smoke.mEndColor = {110, 120, 118, 0};
    smoke.mSpread = 40;
    smoke.mMinSpeed = 0.3f;
    smoke.mMaxSpeed = 0.7f;
    smoke.mGravity = -0.005f;
    smoke.mImage = "MV_IMG_PARTICLE_CLOUD";
    return {flash, sparks, smoke};
}

struct GatesScene : PuzzleScene
{
    GatesScene() : PuzzleScene("bench_puzzles_gates")
    {
        // The pictures are added and selected before the mError check, and the scope guard puts
        // back the earlier manager when the constructor exits by either return.
        AddSparkImages(mSparkImages);
        ParticleImages::Selected use(mSparkImages);
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage(MvMoboWidget::kBgImage, 1024, 768, SourceAlpha::kTranslucent);
        mPuzzles->AddImage(MvMoboWidget::kCloseImage, 40, 40, SourceAlpha::kSprite, 4);
        for (const char* id : {"MV_IMG_CMN_not_gate", "MV_IMG_CMN_rest_not_1", "MV_IMG_CMN_rest_not_2",
                               "MV_IMG_CMN_or_gate", "MV_IMG_CMN_rest_or", "MV_IMG_CMN_and_gate",
                               "MV_IMG_CMN_rest_and"})
            mPuzzles->AddImage(id, 110, 112, SourceAlpha::kSprite);
        mPuzzles->AddImage(MvMoboWidget::kLightImage, 72, 72, SourceAlpha::kSprite, 2);
        mPuzzles->AddImage(MvMoboWidget::kButtonImage, 76, 56, SourceAlpha::kSprite, 2);
        // The lamp ids are numbered 0 to kLamps - 1, and each is a two-cel strip.
        for (int k = 0; k < MvMoboBoard::kLamps; ++k)
            mPuzzles->AddImage("MV_IMG_CMN_transform" + std::to_string(k), 40, 40,
                               SourceAlpha::kTranslucent, 2);
        // Only this id has emitters, because PuzzleEmitterInfos returns false for any other id.
        mPuzzles->mEmitters[MvMoboWidget::kSparksId] = ShortCircuit();
        // A fixed seed makes each build of the scene draw the same numbers from the platform's
        // generator.
        platform::SeedRand(1);

        mObject = std::make_unique<MvGameObject>(mHost.LevelGobj(), mLevel.get());
        MvMoboWidget* board = MvMoboWidget::OpenOver(mPuzzles, mObject.get(), "Bench");
        // These 31 updates let the board's opening end before any input arrives.
        Run(31);
        // NOT, OR, AND, NOT: the test runs through lamp 7 and sparks at the
        // last socket.
        for (const auto& [type, slot] : {std::pair{MvGate::kNot, 0}, std::pair{MvGate::kOr, 1},
                                         std::pair{MvGate::kAnd, 2}, std::pair{MvGate::kNot, 3}})
        {
            // The first loose gate of the wanted type is picked up with a click inside its rect,
            // and the click at the slot's centre then drops it; 12 updates separate the gates.
            for (const MvGate& gate : board->mBoard.mLooseGates)
                if (gate.mType == type)
                {
                    board->MouseDown(gate.mRect.mX + 30, gate.mRect.mY + 25, 1);
                    break;
                }
            const XeVector2d to = board->mBoard.SlotCentre(slot);
            board->MouseDown(int(to.x), int(to.y), 1);
            Run(12);
        }
        // This is the click expected to start the test, since the check below needs kTestRunning;
        // the update count that follows is the one at which that check expects live sparks.
        board->MouseDown(860, 264, 1);
        Run(341 + 8);
        if (board->mState != MvMoboWidget::kTestRunning || !board->mSparksOn ||
            board->mBoard.mPlacedGates.size() != 4 || !IsParticleSystemAlive(board->mSparks))
            mError = "the gate board is not sparking during a failed test";
    }
    // The puzzle's widgets leave the level while mObject and mSparkImages still exist, because
    // members are destroyed only after this body has run.
    ~GatesScene()
    {
        if (mLevel)
            mLevel->RemoveAllChildren(true, false);
    }

    // Before the level in destruction: its pictures belong to the level's host.
    ParticleImages mSparkImages;
    std::unique_ptr<MvGameObject> mObject;
};

// The scene is built once on the first call, and both benchmarks time that one scene.
GatesScene& TheScene()
{
    static GatesScene scene;
    return scene;
}

void BM_GatesFrame(benchmark::State& state)
{
    GatesScene& scene = TheScene();
    // The guard keeps this scene's spark pictures selected for the whole timed loop and puts back
    // the earlier manager when it returns.
    ParticleImages::Selected use(scene.mSparkImages);
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayGatesFrame(benchmark::State& state)
{
    GatesScene& scene = TheScene();
    ParticleImages::Selected use(scene.mSparkImages);
    benchscene::TimeReplay(state, scene);
}

// The constructor runs during static initialisation and adds the gate board's line to the summary
// that main prints.
const AddSummaryLine kSummary("gate board sparking over a level", "BM_GatesFrame",
                              "BM_SdlReplayGatesFrame");

} // namespace

// Both rows report in microseconds, and main's reporter pairs them through the summary line above.
BENCHMARK(BM_GatesFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayGatesFrame)->Unit(benchmark::kMicrosecond);
