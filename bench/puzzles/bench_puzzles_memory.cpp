// The memory cards open over a level: the table, 30 cards of which one pair
// lies matched face up, one card half-way through turning up (the back and
// the face cross-faded) and one face-down card lit under the mouse by an
// additive second draw.

#include "bench_puzzle_scene.h"

#include "puzzles/boards/mv_card_puzzle.h"

namespace
{

using namespace benchpuzzles;

struct MemoryScene : PuzzleScene
{
    MemoryScene() : PuzzleScene("bench_puzzles_memory")
    {
        if (!mError.empty())
            return;
        using xebench::SourceAlpha;
        mPuzzles->AddImage(MvCardPuzzle::kBgImage, 734, 538, SourceAlpha::kTranslucent);
        mPuzzles->AddImage(MvCardPuzzle::kCloseImage, 40, 40, SourceAlpha::kSprite, 3);
        mPuzzles->AddImage(MvCardPuzzle::kFaceImage, 80, 72, SourceAlpha::kSprite, 15);
        mPuzzles->AddImage(MvCardPuzzle::kCoverImage, 80, 72, SourceAlpha::kSprite);
        MvCardPuzzle* panel = MvCardPuzzle::OpenOver(mPuzzles, "Bench");
        Run(30);
        const std::vector<MvMemoryCard>& cards = panel->mBoard.Cards();
        const auto click = [&](size_t i)
        { panel->MouseDown(int(cards[i].mPos.x) + 40, int(cards[i].mPos.y) + 36, 1); };
        // A pair found, then another card turned for half its turn.
        size_t twin = 1;
        while (cards[twin].mFace != cards[0].mFace)
            ++twin;
        click(0);
        Run(20);
        click(twin);
        Run(21);
        const size_t turning = twin == 1 ? 2 : 1;
        click(turning);
        Run(10);
        // The mouse over the last card still face down.
        size_t hovered = cards.size() - 1;
        while (cards[hovered].mState != MvMemoryCard::kFaceDown)
            --hovered;
        panel->MouseMove(int(cards[hovered].mPos.x) + 40, int(cards[hovered].mPos.y) + 36);
        if (panel->mState != MvCardPuzzle::kPlaying || cards[0].mState != MvMemoryCard::kMatched ||
            cards[turning].mState != MvMemoryCard::kTurningUp ||
            cards[turning].mFlip.GetVal() <= 0.1f || cards[turning].mFlip.GetVal() >= 0.9f)
            mError = "the cards are not playing with a pair matched and a card half turned";
    }
};

MemoryScene& TheScene()
{
    static MemoryScene scene;
    return scene;
}

void BM_MemoryFrame(benchmark::State& state)
{
    MemoryScene& scene = TheScene();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayMemoryFrame(benchmark::State& state)
{
    MemoryScene& scene = TheScene();
    benchscene::TimeReplay(state, scene);
}

const AddSummaryLine kSummary("memory cards over a level", "BM_MemoryFrame",
                              "BM_SdlReplayMemoryFrame");

} // namespace

BENCHMARK(BM_MemoryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayMemoryFrame)->Unit(benchmark::kMicrosecond);
