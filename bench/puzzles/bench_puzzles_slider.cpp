// The sliding blocks open over a level: the panel and the eight blocks of the
// demo's first record, the key held (drawn once more, additively) after it
// ran into a block that flashes, every fade at its end.

#include "bench_puzzle_scene.h"

#include "puzzles/boards/mv_slider_puzzle.h"

namespace
{

using namespace benchpuzzles;

MvSliderEntry Entry(int id, int dir, MvCellRect rect)
{
    MvSliderEntry e;
    e.mId = id;
    e.mDir = dir;
    e.mRect = rect;
    e.mTarget = id == 0 ? MvCellRect{4, 2, 2, 1} : rect;
    return e;
}

struct SliderScene : PuzzleScene
{
    SliderScene() : PuzzleScene("bench_puzzles_slider")
    {
        // When the base scene has already recorded an error, the whole puzzle setup is skipped and
        // that error stands as the scene's result.
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage(MvSliderPuzzle::kBgImage, 444, 436, SourceAlpha::kTranslucent);
        mPuzzles->AddImage(MvSliderPuzzle::kCloseImage, 40, 40, SourceAlpha::kSprite, 3);
        // Block images go by kind and length: lengths 2 and 3 are 116 and 174 pixels long by 58,
        // one 58-pixel step per length.
        mPuzzles->AddImage("MV_IMG_CMN_SLIDER_KEY_2", 116, 58, SourceAlpha::kSprite);
        mPuzzles->AddImage("MV_IMG_CMN_SLIDER_HORZ_2", 116, 58, SourceAlpha::kSprite);
        mPuzzles->AddImage("MV_IMG_CMN_SLIDER_HORZ_3", 174, 58, SourceAlpha::kSprite);
        mPuzzles->AddImage("MV_IMG_CMN_SLIDER_VERT_2", 58, 116, SourceAlpha::kSprite);
        mPuzzles->AddImage("MV_IMG_CMN_SLIDER_VERT_3", 58, 174, SourceAlpha::kSprite);
        MvSliderLayout layout;
        layout.mRows = layout.mCols = 6;
        layout.mEntries = {Entry(0, 1, {0, 2, 2, 1}), Entry(1, 2, {2, 1, 1, 2}),
                           Entry(2, 2, {4, 2, 1, 3}), Entry(3, 1, {0, 0, 3, 1}),
                           Entry(4, 1, {1, 5, 3, 1}), Entry(5, 2, {5, 0, 1, 2}),
                           Entry(6, 1, {1, 3, 2, 1}), Entry(7, 2, {3, 3, 1, 2})};
        MvSliderPuzzle* puzzle = MvSliderPuzzle::OpenOver(mPuzzles, 0, "Bench", layout);
        Run(40);
        // The key pushed into column 2's block, which flashes; then held again.
        const XeVector2d key = puzzle->mBoard.Blocks()[0].mPos;
        // Five pixels in from the key's corner keeps the press inside the key rather than on its
        // edge.
        const int x = int(key.x) + 5, y = int(key.y) + 5;
        puzzle->MouseDown(x, y, 1);
        // Drags right in 10-pixel steps while any block is still held; the 700 bound ends the loop
        // even if the board never lets go.
        for (int to = x + 10; puzzle->mBoard.HeldBlock() >= 0 && to < 700; to += 10)
            puzzle->MouseDrag(to, y);
        // Pressing the starting point again takes the key once more, which the check below demands
        // with HeldBlock() == 0.
        puzzle->MouseDown(x, y, 1);
        if (puzzle->mState != MvSliderPuzzle::kPlaying || puzzle->mBoard.HeldBlock() != 0 ||
            puzzle->mBoard.Blocks()[1].mFlash <= 0)
            mError = "the sliding blocks did not take the moves";
    }
};

// Built once on first use and shared, so both benchmarks time the same prepared board.
SliderScene& TheScene()
{
    static SliderScene scene;
    return scene;
}

void BM_SliderPuzzleFrame(benchmark::State& state)
{
    SliderScene& scene = TheScene();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplaySliderPuzzleFrame(benchmark::State& state)
{
    SliderScene& scene = TheScene();
    benchscene::TimeReplay(state, scene);
}

const AddSummaryLine kSummary("sliding blocks over a level", "BM_SliderPuzzleFrame",
                              "BM_SdlReplaySliderPuzzleFrame");

} // namespace

BENCHMARK(BM_SliderPuzzleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplaySliderPuzzleFrame)->Unit(benchmark::kMicrosecond);
