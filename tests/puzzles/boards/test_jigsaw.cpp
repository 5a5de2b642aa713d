// The jigsaw on the fake host: the deal, turns and the snap distance on the
// rules; the opening with its one-time help, records refused before
// anything is made, the slide back, the solve's timing and the cursor on
// the widget.

#include "puzzles/boards/mv_jigsaw.h"

#include "gamedata/xe_puzzle_data.h"
#include "gamedata/xe_puzzle_files.h"
#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <stdexcept>

using namespace puzzletest;

namespace
{

// 7 x 5 pieces of 80 x 80, each cut from where it belongs.
MvJigsawInfo Record(int pieces = MvJigsawBoard::kPieces)
{
    // Piece i sits at column i % 7 and row i / 7 of an 80-pixel grid, and its source and target
    // are the same rectangle. For example, piece 9 is at (160, 80).
    MvJigsawInfo info;
    for (int i = 0; i < pieces; ++i)
    {
        const FrameworkX::FRect r(float(80 * (i % 7)), float(80 * (i / 7)), 80, 80);
        info.mSrcRects.push_back(r);
        info.mDstRects.push_back(r);
    }
    return info;
}

class JigsawTest : public PuzzleFixture
{
protected:
    // Every rand the board draws comes from mRands. Because an empty queue yields 0, tests only
    // need to script the draws that matter.
    JigsawTest()
    {
        // Scripted rand: the queue, then 0s (angle 0, the first pool piece).
        platform::SetRandSource(
            [this]
            {
                if (mRands.empty())
                    return 0;
                const int v = mRands.front();
                mRands.pop_front();
                return v;
            });
        // A 720 by 500 background on the 1024 by 768 screen is what puts the panel at (152, 134).
        mHost->AddImage("MV_IMG_CMN_JIGSAW_BG", 720, 500);
        mHost->AddImage("MV_IMG_CMN_BOOK_CLOSE", 60, 60, 3);
        mHost->AddImage("MV_IMG_CMN_JIGSAW_PCS_0", 560, 400);
        mHost->AddImage("MV_IMG_CMN_JIGSAW_IMG_0", 560, 400);
        mHost->AddImage("MV_IMG_CMN_JIGSAW_IMG_ORIG_0", 560, 400);
    }

    // The panel at ((1024 - 720) / 2, (768 - 500) / 2) = (152, 134): the
    // board at (191, 185), inventory slot k at (778, 211 + 75 k, 48, 48).
    MvJigsaw* Open(const MvJigsawInfo& info = Record())
    {
        // The jigsaw is opened as number 0, and "ChartMended" is the level key it writes once
        // solved.
        return MvJigsaw::OpenOver(mHost, 0, "ChartMended", info);
    }

    // Picks the first inventory piece and holds its top-left (dx, dy) off
    // its place.
    static void HoldFirst(MvJigsawBoard& board, int dx, int dy)
    {
        const MvJigsawPiece& piece = board.mInventory[0];
        // The click lands one pixel inside the slot, so it picks the piece that is there.
        board.LeftClick(piece.mSlot.mX + 1, piece.mSlot.mY + 1);
        ASSERT_EQ(board.mHeld, 0);
        // The pointer holds the middle of the 80 by 80 piece, so its top-left ends up dx, dy away
        // from the target.
        board.MoveHeld(piece.mTarget.mX + 40 + dx, piece.mTarget.mY + 40 + dy);
    }

    static void PlaceFirst(MvJigsawBoard& board)
    {
        HoldFirst(board, 0, 0);
        // A click with a piece held drops it. The point given does not matter, because the drop is
        // judged by where the held piece is.
        board.LeftClick(0, 0);
    }

    std::deque<int> mRands;
};

} // namespace

TEST_F(JigsawTest, DealsFiveTurnedPiecesIntoTheColumn)
{
    // The first kPieces draws turn the pieces, one draw each. A draw of 4 comes out as 0 degrees,
    // as the comment shows.
    mRands = {1, 2, 3, 4}; // pieces 0..3 at 90, 180, 270, 0 degrees
    for (int i = 4; i < MvJigsawBoard::kPieces; ++i)
        mRands.push_back(0);
    // The picks index the pool as it shrinks. 34 of 35 takes piece 34. 0 of the remaining 34 takes
    // piece 0. 33 of 33 wraps to index 0, which is piece 1. 1 of pieces 2..33 takes piece 3. 30 of
    // 31 takes piece 33.
    mRands.insert(mRands.end(), {34, 0, 33, 1, 30}); // picks from the shrinking pool
    MvJigsawBoard board(*mHost);
    board.Build(Record(), 152, 134);
    ASSERT_EQ(board.mInventory.size(), 5u);
    EXPECT_EQ(board.mPool.size(), 30u);
    EXPECT_EQ(board.mInventory[0].mSource, FrameworkX::Rect(480, 320, 80, 80)); // piece 34
    EXPECT_EQ(board.mInventory[1].mSource, FrameworkX::Rect(0, 0, 80, 80));
    EXPECT_EQ(board.mInventory[1].mAngle.GetVal(), 90);
    EXPECT_EQ(board.mInventory[2].mAngle.GetVal(), 180);                      // 33 % 33: piece 1
    EXPECT_EQ(board.mInventory[3].mSource, FrameworkX::Rect(240, 0, 80, 80)); // piece 3
    // Piece 0's target is the board origin (191, 185) plus its own place (0, 0).
    EXPECT_EQ(board.mInventory[1].mTarget, FrameworkX::Rect(191, 185, 80, 80));
    for (int k = 0; k < 5; ++k)
    {
        // Slots stack 75 pixels apart, and the mover starts 24 pixels down each slot.
        EXPECT_EQ(board.mInventory[size_t(k)].mSlot, FrameworkX::Rect(778, 211 + 75 * k, 48, 48));
        EXPECT_EQ(board.mInventory[size_t(k)].mMover.GetPos().x, 802.5f);
        EXPECT_EQ(board.mInventory[size_t(k)].mMover.GetPos().y, float(235 + 75 * k));
    }
}

TEST_F(JigsawTest, OnlyAnUprightPieceFits)
{
    struct Case
    {
        int deal;        // quarter turns dealt
        int rightClicks; // each finished before the next
        float angle;
        bool fits;
    };
    // Each right click turns the piece by -90. Only angles that are a whole multiple of 360 fit;
    // for example, 0 plus four turns gives -360, which fits.
    const Case cases[] = {
        {1, 0, 90, false},   {1, 1, 0, true},    {0, 0, 0, true}, {0, 1, -90, false},
        {0, 3, -270, false}, {0, 4, -360, true}, {2, 2, 0, true},
    };
    for (const Case& c : cases)
    {
        mRands = {c.deal};
        MvJigsawBoard board(*mHost);
        board.Build(Record(), 0, 0);
        HoldFirst(board, 0, 0);
        mHost->mCalls.clear();
        for (int k = 0; k < c.rightClicks; ++k)
        {
            board.RightClick();
            // The second click lands while the turn is still running, so the sound count stays
            // equal to rightClicks.
            board.RightClick(); // ignored while turning
            for (int u = 0; u < MvJigsawBoard::kTurnUpdates; ++u)
                board.Step(1);
        }
        EXPECT_EQ(mHost->Calls("sfx").size(), size_t(c.rightClicks)) << c.deal << c.rightClicks;
        EXPECT_FLOAT_EQ(board.mInventory[0].mAngle.GetVal(), c.angle) << c.deal << c.rightClicks;
        EXPECT_EQ(board.HeldFits(), c.fits) << c.deal << c.rightClicks;
    }
    // Mid-turn the truncated angle counts: -89.x is not upright.
    mRands = {1};
    MvJigsawBoard board(*mHost);
    board.Build(Record(), 0, 0);
    HoldFirst(board, 0, 0);
    board.RightClick();
    // This stops partway through a turn, fewer updates than kTurnUpdates.
    board.Step(14);
    EXPECT_FALSE(board.HeldFits());
    // A right click with nothing held does nothing.
    MvJigsawBoard idle(*mHost);
    idle.Build(Record(), 0, 0);
    mHost->mCalls.clear();
    idle.RightClick();
    EXPECT_TRUE(mHost->mCalls.empty());
}

TEST_F(JigsawTest, SnapsBelowFourteenPixelsAndSlidesBackOtherwise)
{
    struct Case
    {
        int dx, dy;
        bool snaps;
    };
    // A piece snaps when its distance from the target is under 14. For (9, 10) the distance is
    // sqrt(181), about 13.45, so it snaps; for (10, 10) it is sqrt(200), about 14.14, so it does
    // not.
    for (const Case& c : {Case{13, 0, true}, Case{0, -13, true}, Case{14, 0, false},
                          Case{0, 14, false}, Case{9, 10, true}, Case{10, 10, false}})
    {
        MvJigsawBoard board(*mHost);
        board.Build(Record(), 0, 0);
        HoldFirst(board, c.dx, c.dy);
        mHost->mCalls.clear();
        board.LeftClick(0, 0);
        EXPECT_EQ(board.mHeld, -1);
        EXPECT_EQ(board.mPlaced.size(), c.snaps ? 1u : 0u) << c.dx << "," << c.dy;
        if (c.snaps)
        {
            EXPECT_EQ(mHost->mCalls,
                      (std::vector<std::string>{"cursor 0", "sfx MV_SFX_JIGSAWPIECEFIT"}));
            // Built at (0, 0), the board origin is (191 - 152, 185 - 134) = (39, 51), and piece
            // 0's target is that origin.
            EXPECT_EQ(board.mPlaced[0].mMover.GetPos().x, 39);
            EXPECT_EQ(board.mPlaced[0].mMover.GetPos().y, 51);
            // The next pool piece took its slot.
            EXPECT_EQ(board.mInventory.back().mSource, FrameworkX::Rect(400, 0, 80, 80));
            EXPECT_EQ(board.mInventory.back().mSlot.mY, 77);
            EXPECT_EQ(board.mInventory.size(), 5u);
            continue;
        }
        EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{"cursor 0"}));
        // No sound plays on the return's updates before its last one.
        for (int u = 1; u < MvJigsawBoard::kReturnUpdates; ++u)
            board.Step(1);
        EXPECT_TRUE(mHost->Calls("sfx").empty());
        board.Step(1);
        EXPECT_EQ(mHost->Calls("sfx"),
                  (std::vector<std::string>{"sfx MV_SFX_JIGSAWPIECEINVENTORY"}));
        // The resting point is the slot's start from the opened panel, less the panel offset:
        // 802.5 - 152 and 235 - 134.
        EXPECT_FLOAT_EQ(board.mInventory[0].mMover.GetPos().x, 650.5f);
        EXPECT_FLOAT_EQ(board.mInventory[0].mMover.GetPos().y, 101);
        // A sliding piece cannot be picked; a resting one can.
        board.LeftClick(630, 80);
        EXPECT_EQ(board.mHeld, 0);
    }
}

TEST_F(JigsawTest, TheColumnShrinksOnceThePoolIsEmpty)
{
    MvJigsawBoard board(*mHost);
    board.Build(Record(), 0, 0);
    for (int n = 1; n <= MvJigsawBoard::kPieces; ++n)
    {
        PlaceFirst(board);
        ASSERT_EQ(board.mPlaced.size(), size_t(n));
        // The pool runs out after the 30th placing, and from then on each placing shortens the
        // column by one.
        EXPECT_EQ(board.mPool.size(), size_t(std::max(0, 30 - n))) << n;
        EXPECT_EQ(board.mInventory.size(), size_t(std::min(5, 35 - n))) << n;
    }
    EXPECT_TRUE(board.AllPlaced());
    // Drawn in reading order whatever the order of placing.
    for (size_t i = 0; i < board.mPlaced.size(); ++i)
        EXPECT_EQ(board.mPlaced[i].mSource.mX + 560 * board.mPlaced[i].mSource.mY / 80,
                  80 * int(i % 7) + 560 * int(i / 7));
}

TEST_F(JigsawTest, OpensCentredWithTheHelpTheFirstTimeOnly)
{
    MvJigsaw* puzzle = Open();
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    EXPECT_EQ(puzzle->mPanelPos.x, 152);
    EXPECT_EQ(puzzle->mPanelPos.y, 134);
    // The close button sits 30 pixels in from the panel's right edge and 20 pixels up from its
    // bottom.
    EXPECT_EQ(puzzle->mCloseButton->mX, 152 + 720 - 30);
    EXPECT_EQ(puzzle->mCloseButton->mY, 134 + 500 - 20);
    EXPECT_FALSE(puzzle->mCloseButton->mDisabled);
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{
                                 "cursor 0",
                                 "profile JigsawHelpShown=1",
                                 "dialog 0 MV_INTF_JIGPHELP|MV_S00_SC1_HELP14",
                             }));
    mHost->mCalls.clear();
    // The second opening finds JigsawHelpShown already set in the profile, so it shows no dialog.
    Open();
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{"cursor 0"}));
}

TEST_F(JigsawTest, RefusesAShortRecordOrAMissingPictureBeforeAddingAnything)
{
    struct Case
    {
        const char* name;
        MvJigsawInfo info;
        const char* missingImage;
        const char* message;
    };
    MvJigsawInfo fewTargets = Record();
    fewTargets.mDstRects.pop_back();
    // One piece's rectangle spoilt: rectangles the board would convert to
    // ints beyond their range, or that could never be drawn or placed.
    auto spoilt = [](bool target, FrameworkX::FRect r)
    {
        MvJigsawInfo info = Record();
        (target ? info.mDstRects : info.mSrcRects)[9] = r;
        return info;
    };
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    const Case cases[] = {
        {"34 pieces", Record(34), "", "jigsaw 0 cannot be played: it holds 34 of 35 pieces"},
        {"34 targets", fewTargets, "", "it holds 34 of 35"},
        {"no record", MvJigsawInfo(), "", "it holds 0 of 35"},
        {"a place of NaN", spoilt(true, {nan, 0, 80, 80}), "", "piece 9 belongs off the board"},
        {"a place past the int range", spoilt(true, {0, 1e30f, 80, 80}), "", "piece 9 belongs off"},
        {"a place off the board", spoilt(true, {481, 0, 80, 80}), "", "piece 9 belongs off"},
        {"a negative place", spoilt(true, {-1, 0, 80, 80}), "", "piece 9 belongs off"},
        {"an infinite cel", spoilt(false, {0, 0, inf, 80}), "", "piece 9 is cut from outside"},
        {"a cel past any picture", spoilt(false, {16380, 0, 80, 80}), "", "piece 9 is cut from"},
        {"a cel past the int range", spoilt(false, {0, 3e9f, 80, 80}), "", "piece 9 is cut from"},
        {"the piece sheet missing", Record(), "MV_IMG_CMN_JIGSAW_PCS_0", "MV_IMG_CMN_JIGSAW_PCS_0"},
        {"the finished picture missing", Record(), "MV_IMG_CMN_JIGSAW_IMG_ORIG_0",
         "MV_IMG_CMN_JIGSAW_IMG_ORIG_0"},
    };
    for (const Case& c : cases)
    {
        // An empty name means this case removes no picture.
        if (*c.missingImage)
            mHost->mImages.erase(c.missingImage);
        mHost->mCalls.clear();
        try
        {
            Open(c.info);
            ADD_FAILURE() << c.name << ": opened";
        }
        catch (const std::exception& e)
        {
            // The case's message only has to appear somewhere inside the exception's text.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
        EXPECT_TRUE(mHost->mLevel.mChildren.empty()) << c.name;
        // No calls at all means the refusal came before the cursor, profile or dialog were
        // touched.
        EXPECT_TRUE(mHost->mCalls.empty()) << c.name;
        if (*c.missingImage)
            mHost->AddImage(c.missingImage, 560, 400);
    }
}

TEST_F(JigsawTest, LeavingTheWidgetSendsTheHeldPieceBack)
{
    MvJigsaw* puzzle = Open();
    // After the fade the puzzle is playing, and the press at (790, 220) lands in slot 0 (778 to
    // 826 by 211 to 259).
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    puzzle->MouseDown(790, 220, 1);
    EXPECT_EQ(puzzle->mBoard.mHeld, 0);
    puzzle->MouseMove(400, 300);
    puzzle->MouseDown(400, 300, -1); // a turn, then out of the widget
    mHost->mCalls.clear();
    puzzle->MouseLeave();
    EXPECT_EQ(puzzle->mBoard.mHeld, -1);
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{"cursor 0"}));
    Step(MvJigsawBoard::kReturnUpdates);
    EXPECT_EQ(mHost->Calls("sfx"), (std::vector<std::string>{"sfx MV_SFX_JIGSAWPIECEINVENTORY"}));
    // The piece rests back in its slot at the same point it was dealt to.
    EXPECT_FLOAT_EQ(puzzle->mBoard.mInventory[0].mMover.GetPos().x, 802.5f);
}

TEST_F(JigsawTest, TheKeyIsWrittenAfterTheWaitAndTheCloseOnlyWhenSolved)
{
    MvJigsaw* puzzle = Open();
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    ASSERT_EQ(puzzle->mState, MvJigsaw::kPlaying);
    while (!puzzle->mBoard.mInventory.empty())
    {
        const MvJigsawPiece& piece = puzzle->mBoard.mInventory[0];
        const int tx = piece.mTarget.mX, ty = piece.mTarget.mY;
        // Pressing on the slot picks the piece. Dragging brings its middle over the target, and
        // the second press drops it so it snaps.
        puzzle->MouseDown(piece.mSlot.mX, piece.mSlot.mY, 1);
        puzzle->MouseDrag(tx + 40, ty + 40);
        puzzle->MouseDown(tx + 40, ty + 40, 1);
    }
    mHost->mCalls.clear();
    // The solve is only noticed on the update after the last drop.
    Step(1);
    EXPECT_EQ(puzzle->mState, MvJigsaw::kSolvedWait);
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{"sfx MvSFX_gen_GoodJob"}));
    Step(MvJigsaw::kBlendUpdates);
    EXPECT_EQ(int(puzzle->mPictureAlpha.GetVal()), 255);
    EXPECT_EQ(int(puzzle->mPiecesAlpha.GetVal()), 0);
    // The solved wait lasts kSolvedUpdates in all, counting the blend that came before it.
    Step(MvJigsaw::kSolvedUpdates - MvJigsaw::kBlendUpdates);
    EXPECT_EQ(puzzle->mState, MvJigsaw::kClosing);
    Step(MvPuzzleWidget::kDialogFadeUpdates - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("ChartMended"));
    // The key is written only on the last update of the closing fade.
    Step(1);
    EXPECT_TRUE(mHost->mLevelData.GetBool("ChartMended"));
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());

    // Closed unsolved, with a piece held: nothing written, the pointer back.
    mHost->mLevelData = MvCustomData();
    MvJigsaw* second = Open();
    second->MouseDown(790, 220, 1);
    mHost->mCalls.clear();
    second->ButtonClicked(0);
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{"cursor 0"}));
    // Waiting well past any solve or close shows that an unsolved close never writes the key.
    Step(MvPuzzleWidget::kDialogFadeUpdates + MvJigsaw::kSolvedUpdates);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("ChartMended"));
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
}

TEST_F(JigsawTest, PlacedPiecesStayPlacedWhenTheChartIsClosedAndOpenedAgain)
{
    MvJigsaw* puzzle = Open();
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    std::vector<FrameworkX::Rect> placed;
    for (int n = 0; n < 2; ++n)
    {
        const MvJigsawPiece& piece = puzzle->mBoard.mInventory[0];
        const int tx = piece.mTarget.mX, ty = piece.mTarget.mY;
        placed.push_back(piece.mSource);
        puzzle->MouseDown(piece.mSlot.mX, piece.mSlot.mY, 1);
        puzzle->MouseDrag(tx + 40, ty + 40);
        puzzle->MouseDown(tx + 40, ty + 40, 1);
    }
    // Kept as each piece fits, so no way of leaving loses it.
    EXPECT_EQ(mHost->mLevelData.GetString(MvJigsaw::PlacedKey(0)), "0 1");
    puzzle->ButtonClicked(0);
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("ChartMended"));
    mHost->ClearUp();

    MvJigsaw* again = Open();
    const MvJigsawBoard& board = again->mBoard;
    ASSERT_EQ(board.mPlaced.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(board.mPlaced[i].mSource, placed[i]);
        EXPECT_EQ(board.mPlaced[i].mMover.GetPos().x, float(board.mPlaced[i].mTarget.mX));
        EXPECT_EQ(board.mPlaced[i].mMover.GetPos().y, float(board.mPlaced[i].mTarget.mY));
    }
    EXPECT_EQ(board.mInventory.size(), 5u);
    // 35 pieces minus the 2 placed and the 5 dealt leaves 28 in the pool.
    EXPECT_EQ(board.mPool.size(), 28u);
    for (const auto* list : {&board.mInventory, &board.mPool})
        for (const MvJigsawPiece& piece : *list)
            EXPECT_GT(piece.mIndex, 1);
}

TEST_F(JigsawTest, AKeptListKeepsOnlyPiecesOfTheChart)
{
    struct Case
    {
        const char* kept;
        std::vector<int> placed;
        int dropped;
    };
    const Case cases[] = {
        {"", {}, 0},          {"34 0 17", {34, 0, 17}, 0},   {"  5   6 ", {5, 6}, 0},
        {"5 5 6", {5, 6}, 1}, {"35 -1 x 7 4.5 007", {7}, 5},
    };
    for (const Case& c : cases)
    {
        int dropped = -1;
        EXPECT_EQ(MvJigsaw::ParsePlaced(c.kept, &dropped), c.placed) << c.kept;
        EXPECT_EQ(dropped, c.dropped) << c.kept;
    }
    // Opened on a list with strangers: they are logged and dealt again.
    mHost->mLevelData.SetVal(MvJigsaw::PlacedKey(0), "3 99");
    MvJigsaw* puzzle = Open();
    EXPECT_EQ(puzzle->mBoard.mPlaced.size(), 1u);
    EXPECT_EQ(puzzle->mBoard.mPool.size() + puzzle->mBoard.mInventory.size(), 34u);
    EXPECT_EQ(mHost->Calls("log").size(), 1u);
}

TEST_F(JigsawTest, DeletingItWhileAPieceIsHeldShowsThePointerAgain)
{
    for (bool holding : {true, false})
    {
        MvJigsaw* puzzle = Open();
        if (holding)
            puzzle->MouseDown(790, 220, 1);
        EXPECT_EQ(mHost->mCalls.back(),
                  holding ? "cursor 11" : "dialog 0 MV_INTF_JIGPHELP|MV_S00_SC1_HELP14");
        mHost->mCalls.clear();
        mHost->ClearUp();
        EXPECT_EQ(mHost->mCalls,
                  holding ? std::vector<std::string>{"cursor 0"} : std::vector<std::string>{})
            << holding;
        // The profile is cleared so the second pass shows the help again, which makes its last
        // call the dialog.
        mHost->mProfile.clear();
    }
}

TEST_F(JigsawTest, TheGamesRecordCanBePlayed)
{
    std::vector<MvJigsawInfo> table;
    LoadJigsaws("/", XE_TEST_DATA_DIR "/../game/data/puzzles/jigsaw", table);
    ASSERT_EQ(table.size(), 1u);
    // An empty string from CheckRecord means the record passes.
    EXPECT_EQ(MvJigsawBoard::CheckRecord(table[0]), "");
    // Every place lies on the 560 x 400 board and every cel on the sheet.
    const FrameworkX::FRect board(0, 0, 560, 400);
    for (size_t i = 0; i < table[0].mDstRects.size(); ++i)
    {
        // A rectangle whose intersection with the board is itself lies wholly on the board.
        EXPECT_EQ(table[0].mDstRects[i].Intersection(board), table[0].mDstRects[i]) << i;
        EXPECT_EQ(table[0].mSrcRects[i].Intersection(board), table[0].mSrcRects[i]) << i;
    }
}
