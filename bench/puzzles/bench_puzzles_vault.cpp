// The vault dials open over a level: the opaque backdrop, the full-screen
// door panel, both knobs, the ten pegs and the five buttons, every fade at
// its end, after one turn of the left knob.

#include "bench_puzzle_scene.h"

#include "puzzles/contraptions/mv_vault_revolve.h"

namespace
{

using namespace benchpuzzles;

struct VaultScene : PuzzleScene
{
    VaultScene() : PuzzleScene("bench_puzzles_vault")
    {
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage("s06_sc01_vault_bg", 1024, 768, SourceAlpha::kOpaque);
        mPuzzles->AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, SourceAlpha::kSprite, 4);
        mPuzzles->AddImage("s06_sc01_vault_knob", 76, 76, SourceAlpha::kSprite, 40);
        mPuzzles->AddImage("s06_sc01_vault_button", 48, 48, SourceAlpha::kSprite, 13);
        mPuzzles->AddImage("s06_sc01_vault_press_clock", 60, 40, SourceAlpha::kSprite, 3);
        mPuzzles->AddImage("s06_sc01_vault_press_anticlock", 60, 40, SourceAlpha::kSprite, 3);
        mObject = std::make_unique<MvGameObject>(mHost.LevelGobj(), mLevel.get());
        mObject->mCsData.SetVal("InitialRevolve", 12);
        MvVaultRevolve* vault = MvVaultRevolve::OpenOver(mPuzzles, mObject.get(), "Bench");
        Run(40);
        // One turn: the knob stands on a cel of its own and the pegs on
        // new places.
        vault->ButtonClicked(1);
        Run(MvVaultRevolve::kTurnUpdates + 5);
        if (vault->mState != MvVaultRevolve::kPlaying)
            mError = "the vault dials did not come to rest";
    }
    ~VaultScene()
    {
        if (mLevel)
            mLevel->RemoveAllChildren(true, false);
    }

    std::unique_ptr<MvGameObject> mObject;
};

VaultScene& TheScene()
{
    static VaultScene scene;
    return scene;
}

void BM_VaultFrame(benchmark::State& state)
{
    VaultScene& scene = TheScene();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayVaultFrame(benchmark::State& state)
{
    VaultScene& scene = TheScene();
    benchscene::TimeReplay(state, scene);
}

const AddSummaryLine kSummary("vault dials over a level", "BM_VaultFrame",
                              "BM_SdlReplayVaultFrame");

} // namespace

BENCHMARK(BM_VaultFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayVaultFrame)->Unit(benchmark::kMicrosecond);
