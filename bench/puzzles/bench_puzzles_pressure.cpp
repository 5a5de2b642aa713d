// The pressure gauge open over a level: its plate at full alpha, the needle
// rotated well off upright through the transformed draw, the lamp drawn
// over it, and the three buttons.

#include "bench_puzzle_scene.h"

#include "puzzles/contraptions/mv_pressure_controller.h"

namespace
{

using namespace benchpuzzles;
using G = MvPressureController;

struct PressureScene : PuzzleScene
{
    PressureScene() : PuzzleScene("bench_puzzles_pressure")
    {
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage(G::kBgImage, 320, 320, SourceAlpha::kTranslucent);
        mPuzzles->AddImage(G::kLeftImage, 56, 40, SourceAlpha::kSprite, 4);
        mPuzzles->AddImage(G::kRightImage, 56, 40, SourceAlpha::kSprite, 4);
        mPuzzles->AddImage(G::kNeedleImage, 12, 140, SourceAlpha::kSprite);
        mPuzzles->AddImage(G::kNeedleCoverImage, 40, 40, SourceAlpha::kSprite);
        mPuzzles->AddImage(G::kCloseImage, 40, 40, SourceAlpha::kSprite, 3);
        G* gauge = G::OpenOver(mPuzzles, "Bench", "BenchLost", false);
        Run(MvPuzzleWidget::kDialogFadeUpdates);
        gauge->DialogButtonClicked(G::kStartHelpDialog, 1000);
        Run(2);
        // The needle far off upright, as a player catching a drift sees it.
        gauge->mRules.mNeedle = -23.5f;
        if (gauge->mState != G::kPlaying || gauge->mPanelAlpha.GetVal() < 1.0f)
            mError = "the gauge is not playing at full alpha";
    }
};

PressureScene& TheScene()
{
    static PressureScene scene;
    return scene;
}

void BM_PressureFrame(benchmark::State& state)
{
    PressureScene& scene = TheScene();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayPressureFrame(benchmark::State& state)
{
    PressureScene& scene = TheScene();
    benchscene::TimeReplay(state, scene);
}

const AddSummaryLine kSummary("pressure gauge over a level", "BM_PressureFrame",
                              "BM_SdlReplayPressureFrame");

} // namespace

BENCHMARK(BM_PressureFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayPressureFrame)->Unit(benchmark::kMicrosecond);
