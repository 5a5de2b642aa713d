// The memory cards' rules: the deal from the sheet (with its redraw when a
// card would swap with itself) and the turn, show and match timers.

#include "puzzles/boards/mv_memory_board.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <stdexcept>

namespace
{

// Cel i sits at y = i * 72 with width 80 and height 72, so a card's face number picks its cel; the
// deal test checks each card's mFaceRect against exactly this rectangle.
std::vector<FrameworkX::Rect> Sheet(int cels)
{
    std::vector<FrameworkX::Rect> out;
    for (int i = 0; i < cels; ++i)
        out.emplace_back(0, i * 72, 80, 72);
    return out;
}

// A scripted rand: 15 zeros give the pool's faces in order (0, 0, 1, 1, ...
// 14, 14); the shuffle's first draw hits position 0 itself, so it is drawn
// again (5) and cards 0 and 5 swap; every later position draws itself twice
// and stays. Cards 0..5 show faces 2, 0, 1, 1, 2, 0.
std::function<int()> Script()
{
    // The deque sits behind a shared_ptr because std::function copies its callable, and every copy
    // must draw from one sequence rather than each from its own.
    auto numbers = std::make_shared<std::deque<int>>(15, 0);
    numbers->push_back(0);
    numbers->push_back(5);
    // One pair of draws for each position 1..29, so with the 15 face draws and the redrawn first
    // position the script holds exactly 15 + 2 + 58 = 75 numbers.
    for (int i = 1; i < 30; ++i)
    {
        numbers->push_back(i);
        numbers->push_back(i);
    }
    return [numbers]
    {
        // Calling front or pop_front on an empty deque is undefined, so an extra draw is reported
        // as a test failure and answered with 0.
        if (numbers->empty())
        {
            ADD_FAILURE() << "rand asked beyond the script";
            return 0;
        }
        const int n = numbers->front();
        numbers->pop_front();
        return n;
    };
}

class MemoryBoardTest : public ::testing::Test
{
protected:
    // Every test starts from this same deal: 15 cels, board origin (100, 50), area 640 by 450, so
    // the faces and positions below are fixed.
    MemoryBoardTest() { mBoard.Deal(Sheet(15), Script(), XeVector2d(100, 50), 640, 450); }

    // The middle of card i.
    int Click(int i, int clickCount = 1)
    {
        // Adding 40 and 36, half of the 80 by 72 card, hits the card's centre; the board's answer
        // is the turned card's index or -1.
        const MvMemoryCard& card = mBoard.Cards()[size_t(i)];
        return mBoard.Click(int(card.mPos.x) + 40, int(card.mPos.y) + 36, clickCount);
    }
    void Step(int n)
    {
        for (int i = 0; i < n; ++i)
            mBoard.Step();
    }
    int StateOf(int i) const { return mBoard.Cards()[size_t(i)].mState; }

    MvMemoryBoard mBoard;
};

} // namespace

TEST_F(MemoryBoardTest, DealsFifteenPairsInRowsWithEvenGaps)
{
    const std::vector<MvMemoryCard>& cards = mBoard.Cards();
    ASSERT_EQ(cards.size(), 30u);
    // Traced: the pool is 0,0,1,1,2,2,3,3,4,4,...; swapping positions 0 and 5 gives 2,0,1,1,2,0,
    // and positions 6..9 keep 3,3,4,4.
    const int faces[] = {2, 0, 1, 1, 2, 0, 3, 3, 4, 4};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cards[size_t(i)].mFace, faces[i]) << "card " << i;
    std::map<int, int> count;
    for (const MvMemoryCard& card : cards)
    {
        ++count[card.mFace];
        EXPECT_EQ(card.mFaceRect, FrameworkX::Rect(0, card.mFace * 72, 80, 72));
        EXPECT_EQ(card.mState, MvMemoryCard::kFaceDown);
        // A face-down card starts with its flip at 1; a turn runs it down to 0.
        EXPECT_EQ(card.mFlip.GetVal(), 1.0f);
    }
    EXPECT_EQ(count.size(), 15u);
    for (const auto& [face, n] : count)
        EXPECT_EQ(n, 2) << "face " << face;
    // Gaps of (640 - 6 x 80) / 7 and (450 - 5 x 72) / 6 around the cards.
    const float gapX = 160.0f / 7, gapY = 15.0f;
    EXPECT_FLOAT_EQ(cards[0].mPos.x, 100 + gapX);
    EXPECT_FLOAT_EQ(cards[0].mPos.y, 50 + gapY);
    // Six cards per row puts card 14 in row 2, column 2: three gaps and two card widths from the
    // origin in x, three gaps and two card heights in y.
    EXPECT_FLOAT_EQ(cards[14].mPos.x, 100 + 3 * gapX + 2 * 80);
    EXPECT_FLOAT_EQ(cards[14].mPos.y, 50 + 3 * gapY + 2 * 72);
    // The card's top-left corner itself counts as inside the card.
    EXPECT_EQ(mBoard.CardAt(int(cards[14].mPos.x), int(cards[14].mPos.y)), 14);
    EXPECT_EQ(mBoard.CardAt(100, 50), -1); // a gap
}

TEST(MemoryBoard, ASheetTooSmallForThePairsIsRefused)
{
    MvMemoryBoard board;
    int draws = 0;
    // Ten cels cannot cover 15 faces; the refusal must come before any rand draw and leave no
    // cards.
    EXPECT_THROW(board.Deal(
                     Sheet(10), [&] { return draws++; }, XeVector2d(0, 0), 640, 450),
                 std::runtime_error);
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(board.Cards().empty());
}

TEST_F(MemoryBoardTest, AnUnequalPairIsShownFor70UpdatesThenTurnsBackOver20)
{
    EXPECT_EQ(Click(0), 0);
    Step(20);
    EXPECT_EQ(StateOf(0), MvMemoryCard::kFaceUp);
    EXPECT_FALSE(mBoard.IsBusy());
    EXPECT_EQ(Click(1), 1); // face 0 against face 2
    // 89 steps inside the loop and one after make 90: 70 updates until the unequal pair starts
    // turning back, then 20 for the turn, with each click on card 6 tried before its step and
    // refused.
    for (int n = 1; n < 90; ++n)
    {
        EXPECT_EQ(Click(6), -1) << "a third card turned after " << n - 1 << " updates";
        Step(1);
        if (n == 20)
        {
            EXPECT_EQ(StateOf(1), MvMemoryCard::kFaceUp);
        }
        if (n == 69)
        {
            EXPECT_EQ(StateOf(0), MvMemoryCard::kFaceUp);
        }
        if (n == 70)
        {
            EXPECT_EQ(StateOf(0), MvMemoryCard::kTurningDown);
        }
    }
    EXPECT_TRUE(mBoard.IsBusy());
    Step(1);
    EXPECT_FALSE(mBoard.IsBusy());
    EXPECT_EQ(StateOf(0), MvMemoryCard::kFaceDown);
    EXPECT_EQ(StateOf(1), MvMemoryCard::kFaceDown);
    // Only once both cards lie face down again does a new card turn.
    EXPECT_EQ(Click(6), 6);
}

TEST_F(MemoryBoardTest, AnEqualPairIsMatchedAfter20UpdatesAndOpenCardsTakeNoClick)
{
    EXPECT_EQ(Click(2), 2);
    // The first card is still turning, so no second card is taken yet.
    EXPECT_EQ(Click(3), -1) << "a second card while the first turns";
    Step(20);
    EXPECT_EQ(Click(2), -1) << "the open card itself";
    // A click count of 2 is refused even on a card that would otherwise turn.
    EXPECT_EQ(Click(3, 2), -1) << "a double click's second click";
    EXPECT_EQ(Click(3), 3);
    // Card 3 is still turning after 19 updates; the 20th makes both cards matched at once.
    Step(19);
    EXPECT_EQ(Click(6), -1);
    EXPECT_EQ(StateOf(3), MvMemoryCard::kTurningUp);
    Step(1);
    EXPECT_EQ(StateOf(2), MvMemoryCard::kMatched);
    EXPECT_EQ(StateOf(3), MvMemoryCard::kMatched);
    EXPECT_FALSE(mBoard.IsBusy());
    EXPECT_EQ(Click(2), -1) << "a matched card";
    // A match leaves no picked cards behind, so the next click starts a fresh pair.
    EXPECT_EQ(mBoard.PickCount(), 0);
    EXPECT_EQ(Click(6), 6);
}

TEST_F(MemoryBoardTest, TheFlipCrossFadesOverTheTurn)
{
    Click(2);
    // The flip falls evenly over 20 updates: after 5 it is 1 - 5 / 20 = 0.75.
    mBoard.StepFlips(5);
    EXPECT_FLOAT_EQ(mBoard.Cards()[2].mFlip.GetVal(), 0.75f);
    mBoard.StepFlips(15);
    EXPECT_FLOAT_EQ(mBoard.Cards()[2].mFlip.GetVal(), 0.0f);
    // Card 3 was never clicked, so its flip stays at the face-down 1.
    EXPECT_FLOAT_EQ(mBoard.Cards()[3].mFlip.GetVal(), 1.0f);
}
