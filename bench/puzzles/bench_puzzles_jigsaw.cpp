// The jigsaw open over a level: the backdrop, the table, the faint guide,
// 29 pieces placed with their shadows, the other five turned and scaled in
// the tray (one of them mid-turn) and one of those carried at full size
// under the mouse with its shadow: the six transformed pieces and a
// board of shadowed pieces that a late frame of the puzzle draws.

#include "bench_puzzle_scene.h"

#include "gamedata/xe_puzzle_data.h"
#include "puzzles/boards/mv_jigsaw.h"

namespace
{

using namespace benchpuzzles;

struct JigsawScene : PuzzleScene
{
    JigsawScene() : PuzzleScene("bench_puzzles_jigsaw")
    {
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage(MvJigsaw::kBgImage, 720, 500, SourceAlpha::kTranslucent);
        mPuzzles->AddImage(MvJigsaw::kCloseImage, 40, 40, SourceAlpha::kSprite, 4);
        mPuzzles->AddImage(MvJigsaw::PiecesImage(0), 560, 400, SourceAlpha::kTranslucent);
        mPuzzles->AddImage(MvJigsaw::GuideImage(0), 560, 400, SourceAlpha::kTranslucent);
        mPuzzles->AddImage(MvJigsaw::PictureImage(0), 560, 400, SourceAlpha::kTranslucent);
        MvJigsawInfo record;
        for (int i = 0; i < MvJigsawBoard::kPieces; ++i)
        {
            const FrameworkX::FRect r(float(80 * (i % 7)), float(80 * (i / 7)), 80, 80);
            record.mSrcRects.push_back(r);
            record.mDstRects.push_back(r);
        }
        MvJigsaw* jigsaw = MvJigsaw::OpenOver(mPuzzles, 0, "Bench", record);
        Run(30);
        MvJigsawBoard& board = jigsaw->mBoard;
        // 29 pieces placed, each turned upright in the hand first.
        for (int n = 0; n < 29; ++n)
        {
            const MvJigsawPiece& piece = board.mInventory[0];
            board.LeftClick(piece.mSlot.mX + 1, piece.mSlot.mY + 1);
            board.mInventory[0].mAngle = XeAutoNumChgr(0);
            board.MoveHeld(board.mInventory[0].mTarget.mX + 40,
                           board.mInventory[0].mTarget.mY + 40);
            board.LeftClick(0, 0);
        }
        // One tray piece mid-turn, another carried over the board mid-turn.
        board.mInventory[1].mAngle.SetupChange(board.mInventory[1].mAngle.GetVal(),
                                               board.mInventory[1].mAngle.GetVal() - 90, 15,
                                               XE_ANCM_LINEAR);
        jigsaw->MouseDown(board.mInventory[0].mSlot.mX + 1, board.mInventory[0].mSlot.mY + 1, 1);
        jigsaw->MouseMove(520, 330);
        jigsaw->MouseDown(520, 330, -1);
        Run(6);
        if (jigsaw->mState != MvJigsaw::kPlaying || board.mPlaced.size() != 29 ||
            board.mInventory.size() != 5 || board.mHeld != 0 ||
            !board.mInventory[0].mAngle.IsChanging())
            mError = "the jigsaw is not playing with 29 pieces placed, five in the tray and one "
                     "carried mid-turn";
    }
};

JigsawScene& TheScene()
{
    static JigsawScene scene;
    return scene;
}

void BM_JigsawFrame(benchmark::State& state)
{
    JigsawScene& scene = TheScene();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayJigsawFrame(benchmark::State& state)
{
    JigsawScene& scene = TheScene();
    benchscene::TimeReplay(state, scene);
}

const AddSummaryLine kSummary("jigsaw over a level", "BM_JigsawFrame", "BM_SdlReplayJigsawFrame");

} // namespace

BENCHMARK(BM_JigsawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayJigsawFrame)->Unit(benchmark::kMicrosecond);
