// The memory cards' script opener over a running level of level_fixture.h,
// through the level's own puzzle host and the application's widget tree:
// what a bad call leaves behind, and a card turned by the mouse.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "puzzles/boards/mv_card_puzzle.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

class MemoryInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The face image has 15 cels of 80 by 72, one per pair; the close image has 3 cels.
        mServices.AddImage(MvCardPuzzle::kBgImage, 734, 538);
        mServices.AddImage(MvCardPuzzle::kCloseImage, 40, 40, 3);
        mServices.AddImage(MvCardPuzzle::kFaceImage, 80, 72, 15);
        mServices.AddImage(MvCardPuzzle::kCoverImage, 80, 72);
        SelectBoxServices(&mServices);
        mRun.Start();
        // The level joins the widget manager with focus so that the manager's mouse calls in the
        // click test reach the puzzle.
        Manager().AddChild(&Level());
        Manager().mHasFocus = true;
    }
    void TearDown() override
    {
        SelectBoxServices(nullptr);
        // The level is taken out of the tree only when still in it.
        if (Manager().HasChild(&Level()))
            Manager().RemoveChild(&Level());
    }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    FrameworkX::WidgetManager& Manager() { return *mHost.mApp.mWidgetManager; }
    // Returns the first level child that is an MvCardPuzzle, or nullptr when there is none.
    MvCardPuzzle* Puzzle()
    {
        for (FrameworkX::Widget* child : Level().mChildren)
            if (auto* puzzle = dynamic_cast<MvCardPuzzle*>(child))
                return puzzle;
        return nullptr;
    }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

} // namespace

TEST_F(MemoryInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddMemoryWidget(nullptr, "PairsWon"), std::runtime_error);
    // A level built with a null host is refused as a null level is.
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddMemoryWidget(&bare, "PairsWon"), std::runtime_error);
    // Re-registered with 10 cels, too few for 15 pairs: the call does not throw, yet adds nothing.
    mServices.AddImage(MvCardPuzzle::kFaceImage, 80, 72, 10);
    EXPECT_NO_THROW(AddMemoryWidget(&Level(), "PairsWon"));
    // With the cover picture gone the call again adds nothing.
    mServices.mImages.erase(MvCardPuzzle::kCoverImage);
    EXPECT_NO_THROW(AddMemoryWidget(&Level(), "PairsWon"));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
}

TEST_F(MemoryInLevel, AClickOnTheLevelTurnsACardWithItsSound)
{
    AddMemoryWidget(&Level(), "PairsWon");
    MvCardPuzzle* puzzle = Puzzle();
    ASSERT_NE(puzzle, nullptr);
    // The puzzle is added as the level's last child.
    EXPECT_EQ(Level().mChildren.back(), puzzle);
    const MvMemoryCard& card = puzzle->mBoard.Cards()[7];
    const int x = int(card.mPos.x) + 40, y = int(card.mPos.y) + 36;
    // The mouse moves before the press, as a real pointer would.
    Manager().MouseMove(x, y);
    Manager().MouseDown(x, y, 1);
    Manager().MouseUp(x, y, 1);
    EXPECT_EQ(card.mState, MvMemoryCard::kTurningUp);
    // Exactly one turn sound, recorded as "sfx " followed by the sound name.
    EXPECT_EQ(std::count(mServices.mSounds.begin(), mServices.mSounds.end(),
                         std::string("sfx ") + MvCardPuzzle::kTurnSound),
              1);
}
