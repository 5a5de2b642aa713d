// The electric circuit open over a level: the backdrop and panel, a 5 x 5
// grid of scaled cells (one breaker bouncing), the current lit down the
// middle column with its additive glow layers and stopped at a breaker
// that pulses red, both plugs with the start plug's glow, and a piece
// carried under the mouse at 1.3 times its size.

#include "bench_puzzle_scene.h"

#include "gamedata/xe_puzzle_data.h"
#include "puzzles/contraptions/mv_circuit_puzzle.h"

namespace
{

using namespace benchpuzzles;
using R = MvCircuitRules;

struct CircuitScene : PuzzleScene
{
    CircuitScene() : PuzzleScene("bench_puzzles_circuit")
    {
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage("PANEL", 340, 340, SourceAlpha::kTranslucent);
        mPuzzles->AddImage(MvCircuitPuzzle::kCloseImage, 40, 40, SourceAlpha::kSprite, 4);
        mPuzzles->AddImage(MvCircuitPuzzle::kBreakerImage, 48, 48, SourceAlpha::kSprite);
        for (int kind = R::kTopLeft; kind <= R::kTopBottom; ++kind)
            mPuzzles->AddImage(MvCircuitPuzzle::PieceImage(kind), 48, 48, SourceAlpha::kSprite, 3);
        for (int side = 0; side < 4; ++side)
            mPuzzles->AddImage(MvCircuitPuzzle::PlugImage(R::Side(side)), 48, 48,
                               SourceAlpha::kSprite, 4);
        MvCircuitInfo record;
        record.mStart = 2;
        record.mEnd = 22;
        record.mBreakers = 3;
        record.mSize = 5;
        MvCircuitPuzzle* panel = MvCircuitPuzzle::OpenOver(mPuzzles, "Bench", "PANEL", 0, &record);
        // The current runs down the middle column to the breaker in the
        // bottom row.
        const std::vector<int> kinds = {
            R::kTopLeft,     R::kLeftRight,  R::kTopBottom, R::kTopRight,    R::kBreaker,   //
            R::kBottomRight, R::kTopRight,   R::kTopBottom, R::kTopLeft,     R::kTopBottom, //
            R::kBottomLeft,  R::kTopLeft,    R::kTopBottom, R::kBottomRight, R::kLeftRight, //
            R::kBreaker,     R::kLeftRight,  R::kTopBottom, R::kBreaker,     R::kTopLeft,   //
            R::kTopRight,    R::kBottomLeft, R::kBreaker,   R::kTopRight,    R::kBottomLeft};
        panel->mRules.Lay(record, kinds);
        Run(40);
        // A breaker pressed (bouncing), then a piece taken and carried.
        const int x0 = panel->mGridRect.mX + 24, y0 = panel->mGridRect.mY + 24;
        panel->MouseDown(x0 + 4 * 48, y0, 1);
        panel->MouseDown(x0, y0 + 4 * 48, 1);
        panel->MouseUp(x0, y0 + 4 * 48, 1);
        panel->MouseMove(x0 + 3 * 48 + 10, y0 + 2 * 48 + 8);
        Run(3);
        if (panel->mState != MvCircuitPuzzle::kPlaying || !panel->mRules.mCarrying ||
            !panel->mRules.At(4, 2).blocked || !panel->mRules.At(3, 2).lit ||
            !panel->mScales[4].IsChanging())
            mError = "the circuit is not playing with a piece carried, the current lit to a "
                     "blocked breaker and a breaker bouncing";
    }
};

CircuitScene& TheScene()
{
    static CircuitScene scene;
    return scene;
}

void BM_CircuitFrame(benchmark::State& state)
{
    CircuitScene& scene = TheScene();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayCircuitFrame(benchmark::State& state)
{
    CircuitScene& scene = TheScene();
    benchscene::TimeReplay(state, scene);
}

const AddSummaryLine kSummary("electric circuit over a level", "BM_CircuitFrame",
                              "BM_SdlReplayCircuitFrame");

} // namespace

BENCHMARK(BM_CircuitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayCircuitFrame)->Unit(benchmark::kMicrosecond);
