// The story board open over a level: the full-screen panel, seven sketches
// in the tray and four on the board, one carried with its soft shadow, and
// the rolled-up shutter with its shadow over everything: two full-screen
// translucent layers on top of an opaque one.

#include "bench_puzzle_scene.h"

#include "puzzles/boards/mv_story_arrange_widget.h"

namespace
{

using namespace benchpuzzles;

struct StoryScene : PuzzleScene
{
    StoryScene() : PuzzleScene("bench_puzzles_story")
    {
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage("sc9_story_bg", 1024, 768, SourceAlpha::kOpaque);
        mPuzzles->AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, SourceAlpha::kSprite, 4);
        mPuzzles->AddImage("sc9_piece_shadow", 200, 200, SourceAlpha::kTranslucent);
        // The skip button is made whether hints are on or not.
        mPuzzles->AddImage("MV_IMG_INTF_DIALOG_BUTTON", 150, 44, SourceAlpha::kSprite, 3);
        mPuzzles->mFonts["MV_FONT_DLG_BUTTON"] = mBody.get();
        mPuzzles->mFonts[MvStoryArrangeWidget::kFont] = mBody.get();
        for (int k = 1; k <= 12; ++k)
            mPuzzles->AddImage("sc9_story_" + std::to_string(k), 175, 175, SourceAlpha::kOpaque);
        for (int f = 1; f <= 4; ++f)
        {
            mPuzzles->AddImage("board_shutter" + std::to_string(f), 1024, 768,
                               SourceAlpha::kTranslucent);
            mPuzzles->AddImage("board_shadow" + std::to_string(f), 1024, 768,
                               SourceAlpha::kTranslucent);
        }
        mObject = std::make_unique<MvGameObject>(mHost.LevelGobj(), mLevel.get());
        MvStoryArrangeWidget* story =
            MvStoryArrangeWidget::OpenOver(mPuzzles, mObject.get(), "Bench");
        Run(200);
        // Four of the tray's sketches onto the board, a fifth carried.
        for (int i = 0; i < 5; ++i)
        {
            const FrameworkX::Rect top = story->mBoard.mTray.back().mRect;
            story->MouseDown(top.mX + 87, top.mY + 87, 1);
            Run(12);
            if (i == 4)
                break;
            const XeVector2d cell = story->mBoard.CellCentre(i, i % 3);
            story->MouseDown(int(cell.x), int(cell.y), 1);
            Run(12);
        }
        story->MouseMove(400, 300);
        Run(12);
        if (story->mState != MvStoryArrangeWidget::kPlaying || !story->mBoard.IsHolding() ||
            story->mBoard.mBoard.size() != 4)
            mError = "the story board did not come to rest";
    }
    ~StoryScene()
    {
        if (mLevel)
            mLevel->RemoveAllChildren(true, false);
    }

    std::unique_ptr<MvGameObject> mObject;
};

StoryScene& TheScene()
{
    static StoryScene scene;
    return scene;
}

void BM_StoryBoardFrame(benchmark::State& state)
{
    StoryScene& scene = TheScene();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayStoryBoardFrame(benchmark::State& state)
{
    StoryScene& scene = TheScene();
    benchscene::TimeReplay(state, scene);
}

const AddSummaryLine kSummary("story board over a level", "BM_StoryBoardFrame",
                              "BM_SdlReplayStoryBoardFrame");

} // namespace

BENCHMARK(BM_StoryBoardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayStoryBoardFrame)->Unit(benchmark::kMicrosecond);
