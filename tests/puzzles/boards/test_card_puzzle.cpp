// The memory cards' dialog on the fake host: the opening (and a face sheet
// too small refused before anything is made), the turn sound only for a
// card that turns, and the last pair closing the dialog in the update it is
// matched, the key written at the end of the 25-update fade.

#include "puzzles/boards/mv_card_puzzle.h"

#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace puzzletest;

namespace
{

// The panel is 734 x 538: at ((1024 - 734) / 2, 768 - 538 - 80) = (145, 150),
// so the table starts at (192, 194).
class CardPuzzleTest : public PuzzleFixture
{
protected:
    // Registers the panel, a three-cel close button, a sheet of 15 card faces for the 30 cards'
    // pairs and the cover, then seeds the random source with 7 so the deal depends only on that
    // seed.
    CardPuzzleTest()
    {
        mHost->AddImage("MV_IMG_CMN_MEMORY_BG", 734, 538);
        mHost->AddImage("MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", 40, 40, 3);
        mHost->AddImage("MV_IMG_CMN_MEMORY_CARD", 80, 72, 15);
        mHost->AddImage("MV_IMG_CMN_MEMORY_CARD_COVER", 80, 72);
        platform::SeedRand(7);
    }

    MvCardPuzzle* Open() { return MvCardPuzzle::OpenOver(mHost, "PairsWon"); }

    // Cards are 80 x 72, so adding 40 and 36 to a card's position clicks its centre.
    void ClickCard(MvCardPuzzle* puzzle, int i)
    {
        const MvMemoryCard& card = puzzle->mBoard.Cards()[size_t(i)];
        puzzle->MouseDown(int(card.mPos.x) + 40, int(card.mPos.y) + 36, 1);
    }
    // Counts only the turn sound, so other effects the puzzle plays do not change the count.
    size_t Sounds() const { return mHost->Calls("sfx MV_SFX_JIGSAWPIECEROTATED").size(); }
};

} // namespace

TEST_F(CardPuzzleTest, OpensOverTheLevelWithTheCardsOnTheTable)
{
    MvCardPuzzle* puzzle = Open();
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    EXPECT_EQ(mHost->mLevel.mChildren.back(), puzzle);
    EXPECT_EQ(mHost->Calls("cursor"), std::vector<std::string>{"cursor 0"});
    EXPECT_EQ(mHost->Calls("dialog"),
              std::vector<std::string>{"dialog 0 MV_HELP_MEMORY_01|MV_HELP_MEMORY_02"});
    EXPECT_EQ(mHost->mProfile["MemoryHelpShown"], 1);
    EXPECT_EQ(puzzle->mState, MvCardPuzzle::kOpening);
    EXPECT_FLOAT_EQ(puzzle->mPanelPos.x, 145);
    EXPECT_FLOAT_EQ(puzzle->mPanelPos.y, 150);
    // The close button is 40 wide and sits flush with the panel's top right corner: 145 + 734 - 40
    // = 839.
    EXPECT_EQ(puzzle->mCloseButton->mX, 145 + 734 - 40);
    EXPECT_EQ(puzzle->mCloseButton->mY, 150);
    const std::vector<MvMemoryCard>& cards = puzzle->mBoard.Cards();
    ASSERT_EQ(cards.size(), 30u);
    EXPECT_FLOAT_EQ(cards[0].mPos.x, 192 + 160.0f / 7);
    EXPECT_FLOAT_EQ(cards[0].mPos.y, 194 + 15);
    // The opening fade lasts 25 updates; only after it do clicks play.
    Step(25);
    EXPECT_EQ(puzzle->mState, MvCardPuzzle::kPlaying);
}

TEST_F(CardPuzzleTest, AFaceSheetOfTenCelsIsRefusedBeforeAnythingIsAdded)
{
    // Ten faces cannot cover the 15 pairs; the counted draws show that the refusal comes before
    // the deal takes any random number.
    mHost->AddImage("MV_IMG_CMN_MEMORY_CARD", 80, 72, 10);
    int draws = 0;
    platform::SetRandSource([&] { return draws++; });
    EXPECT_THROW(Open(), std::runtime_error);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_TRUE(mHost->mCalls.empty());
    EXPECT_EQ(draws, 0);
}

TEST_F(CardPuzzleTest, OnlyACardThatTurnsSounds)
{
    MvCardPuzzle* puzzle = Open();
    const std::vector<MvMemoryCard>& cards = puzzle->mBoard.Cards();
    // A card whose face differs from card 0, so the pair opened below cannot match.
    int other = 1;
    while (cards[size_t(other)].mFace == cards[0].mFace)
        ++other;
    ClickCard(puzzle, 0);
    EXPECT_EQ(Sounds(), 1u);
    Step(20);
    ClickCard(puzzle, 0); // open
    EXPECT_EQ(Sounds(), 1u);
    puzzle->MouseDown(0, 0, 1); // no card
    EXPECT_EQ(Sounds(), 1u);
    ClickCard(puzzle, other);
    EXPECT_EQ(Sounds(), 2u);
    // Two cards are already open, so a third click is refused without a sound.
    ClickCard(puzzle, 29 - other); // busy
    EXPECT_EQ(Sounds(), 2u);
    // Lets the mismatched pair turn back face down before the matching pair is played.
    Step(90);
    // A matched card: find the pair of card 0 and match it.
    int twin = 1;
    while (cards[size_t(twin)].mFace != cards[0].mFace)
        ++twin;
    ClickCard(puzzle, 0);
    Step(20);
    ClickCard(puzzle, twin);
    Step(20);
    ASSERT_EQ(cards[0].mState, MvMemoryCard::kMatched);
    ClickCard(puzzle, twin);
    // Card 0 and its twin sounded once each for 4; the click on the matched twin adds nothing.
    EXPECT_EQ(Sounds(), 4u);
}

TEST_F(CardPuzzleTest, TheLastPairClosesAtOnceAndTheKeyComesAfterTheFade)
{
    MvCardPuzzle* puzzle = Open();
    Step(25);
    const std::vector<MvMemoryCard>& cards = puzzle->mBoard.Cards();
    std::map<int, std::vector<int>> pairs;
    for (size_t i = 0; i < cards.size(); ++i)
        pairs[cards[i].mFace].push_back(int(i));
    int left = int(pairs.size());
    for (const auto& [face, both] : pairs)
    {
        ClickCard(puzzle, both[0]);
        Step(20);
        ClickCard(puzzle, both[1]);
        // A match takes 20 updates to settle, so after 19 the puzzle still plays whichever pair
        // this is.
        Step(19);
        EXPECT_EQ(puzzle->mState, MvCardPuzzle::kPlaying);
        Step(1);
        // Only the last pair is left out of this check, since its 20th update switches the state
        // to closing.
        if (--left > 0)
        {
            EXPECT_EQ(puzzle->mState, MvCardPuzzle::kPlaying) << "face " << face;
        }
    }
    EXPECT_EQ(puzzle->mState, MvCardPuzzle::kClosing);
    EXPECT_TRUE(puzzle->mSolved);
    EXPECT_TRUE(puzzle->mCloseButton->mDisabled);
    // The closing fade is 25 updates; the key and the single deferred call wait for its final
    // update.
    Step(24);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("PairsWon"));
    EXPECT_TRUE(mHost->Calls("defer").empty());
    Step(1);
    EXPECT_TRUE(mHost->mLevelData.IfExistsBool("PairsWon"));
    EXPECT_TRUE(mHost->mLevelData.GetBool("PairsWon"));
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
}

TEST_F(CardPuzzleTest, TheCloseButtonWritesNothing)
{
    MvCardPuzzle* puzzle = Open();
    // Button 0 is the close button: it runs the same 25-update fade but never writes the key.
    puzzle->ButtonClicked(0);
    Step(25);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("PairsWon"));
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}
