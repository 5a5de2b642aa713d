// The number lock of three stages open over a level, half-way through its
// first picture change: the backdrop, both pictures cross-fading, the three
// wheels clipped to their windows, one of them rolling (two digits).

#include "bench_puzzle_scene.h"

#include "puzzles/contraptions/mv_numlock_puzzle.h"

namespace
{

using namespace benchpuzzles;

struct NumlockScene : PuzzleScene
{
    NumlockScene() : PuzzleScene("bench_puzzles_numlock")
    {
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        for (int i = 0; i < 3; ++i)
            mPuzzles->AddImage("LOCK_" + std::to_string(i), 420, 300, SourceAlpha::kTranslucent);
        mPuzzles->AddImage(MvNumlockPuzzle::kCloseImage, 40, 40, SourceAlpha::kSprite, 4);
        mPuzzles->mFonts[MvNumlockPuzzle::kTextFont] = mBody.get();
        mPuzzles->mFonts[MvNumlockPuzzle::kStagesFont] = mTitle.get();
        // The host's rand answers 0: the wheels start at 0 0 0 and the code
        // 011 needs one click on each of the last two.
        MvNumlockPuzzle* lock = MvNumlockPuzzle::OpenOver(mPuzzles, "LOCK_", 3, "Bench", 11, true);
        Run(40);
        const std::vector<MvNumlockWheel>& wheels = lock->mRules.Wheels();
        auto click = [&](size_t i)
        { lock->MouseDown(wheels[i].mRect.mX + 2, wheels[i].mRect.mY + 2, 1); };
        click(1);
        click(2);
        for (int i = 0; i < 100; ++i)
        {
            Run(1);
            if (lock->mState == MvNumlockPuzzle::kChangingPicture &&
                lock->mAnimator.mAnimTimer <= 10)
                break;
        }
        click(0);
        Run(5);
        if (lock->mState != MvNumlockPuzzle::kChangingPicture || !wheels[0].IsMoving())
            mError = "the number lock is not changing its picture with a wheel rolling";
    }
};

NumlockScene& TheScene()
{
    static NumlockScene scene;
    return scene;
}

void BM_NumlockFrame(benchmark::State& state)
{
    NumlockScene& scene = TheScene();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayNumlockFrame(benchmark::State& state)
{
    NumlockScene& scene = TheScene();
    benchscene::TimeReplay(state, scene);
}

const AddSummaryLine kSummary("number lock over a level", "BM_NumlockFrame",
                              "BM_SdlReplayNumlockFrame");

} // namespace

BENCHMARK(BM_NumlockFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayNumlockFrame)->Unit(benchmark::kMicrosecond);
