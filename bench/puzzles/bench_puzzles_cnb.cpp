// The code lock open over a level: the darkened level, the panel, its eleven
// keys and the typed counts and sentence after a wrong code, every fade at
// its end.

#include "bench_puzzle_scene.h"

#include "puzzles/contraptions/mv_cnb_widget.h"

namespace
{

using namespace benchpuzzles;

// Builds the lock's scene once: its pictures, fonts, string and answer are registered, the lock is
// opened, a wrong code is typed, and every fade is run out; mError is set if the lock does not end
// at rest.
struct CodeLockScene : PuzzleScene
{
    CodeLockScene() : PuzzleScene("bench_puzzles_cnb")
    {
        // The base constructor returns before it creates mPuzzles when a font fails to load, so
        // going on here would dereference a null host.
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage("cnb_lock_bg", 350, 510, SourceAlpha::kOpaque);
        mPuzzles->AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, SourceAlpha::kSprite, 4);
        mPuzzles->AddImage("cnb_enter_button", 254, 50, SourceAlpha::kSprite, 3);
        for (int d = 1; d <= 9; ++d)
            mPuzzles->AddImage("cnb_" + std::to_string(d), 80, 80, SourceAlpha::kSprite, 3);
        // The lock's own font ids map to the two game fonts the base scene loaded.
        mPuzzles->mFonts["MV_FONT_CNB"] = mBody.get();
        mPuzzles->mFonts["MV_FONT_CNB1"] = mTitle.get();
        mPuzzles->mStrings["s04_sc05_cnb4"] = "One digit in place.";
        mObject = std::make_unique<MvGameObject>(mHost.LevelGobj(), mLevel.get());
        // The lock reads its answer from the object's custom data, so the code typed below is
        // checked against 472.
        mObject->mCsData.SetVal("Answer", 472);
        MvCnBWidget* lock = MvCnBWidget::OpenOver(mPuzzles, mObject.get(), "Bench");
        Run(40);
        // 1 7 3: one digit in place; then every letter typed.
        for (int key : {1, 7, 3, MvCnBWidget::kEnterId})
        {
            lock->ButtonClicked(key);
            // One update after each press lets the lock take each key in its own frame before the
            // next one.
            Run(1);
        }
        // These 100 updates let the fades and the sentence's reveal finish, and the check below
        // needs reveal state 2.
        Run(100);
        if (lock->mState != MvCnBWidget::kPlaying || lock->mEntryText.mRevealState != 2)
            mError = "the code lock did not come to rest";
    }
    // This body runs before mObject is destroyed and before ~PuzzleScene, so the lock's widgets
    // leave the level while the object they were opened over still exists.
    ~CodeLockScene()
    {
        if (mLevel)
            mLevel->RemoveAllChildren(true, false);
    }

    std::unique_ptr<MvGameObject> mObject;
};

// The function-local static is built on the first call and then shared by both benchmarks, so both
// time the same state.
CodeLockScene& TheScene()
{
    static CodeLockScene scene;
    return scene;
}

void BM_CodeLockFrame(benchmark::State& state)
{
    CodeLockScene& scene = TheScene();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayCodeLockFrame(benchmark::State& state)
{
    CodeLockScene& scene = TheScene();
    benchscene::TimeReplay(state, scene);
}

// The constructor runs during static initialisation and adds this line to the summary that main
// prints after the runs.
const AddSummaryLine kSummary("code lock over a level", "BM_CodeLockFrame",
                              "BM_SdlReplayCodeLockFrame");

} // namespace

BENCHMARK(BM_CodeLockFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayCodeLockFrame)->Unit(benchmark::kMicrosecond);
