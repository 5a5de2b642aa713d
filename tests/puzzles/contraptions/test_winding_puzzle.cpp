// The winding machine's dialog on the fake host: where the opening puts the
// panel and its buttons (and that it leaves the cursor alone), pictures
// refused before anything is made, a right and a wrong order timed by
// stepped updates, the buttons resting during the wait, the targets that
// are logged, the close button, and the marks drawn.

#include "puzzles/contraptions/mv_winding_puzzle.h"

#include "graphics/xe_graphics.h"
#include "widgets/xe_widget_button.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace puzzletest;

namespace
{

const char* const kKey = "ClockWound";

// The panel is 480 x 160: at ((1024 - 480) / 2, 768 - 160 - 80) = (272, 528).
class WindingTest : public PuzzleFixture
{
protected:
    WindingTest()
    {
        mHost->AddImage("MV_IMG_STG5_SC4_WIDGET_BG", 480, 160);
        mHost->AddImage("MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", 40, 40, 3);
        mHost->AddImage("MV_IMG_STG5_SC4_WIDGET_MARK", 42, 25, 4);
        mHost->AddImage("MV_IMG_STG5_SC4_SCR_CUPBOARD_MACHINE_LOADING", 64, 64);
        for (const std::string& id : MvWindingPuzzle::ButtonImages())
            mHost->AddImage(id, 36, 30, 4);
    }

    MvWindingPuzzle* Open(const std::string& target)
    {
        return MvWindingPuzzle::OpenOver(mHost, kKey, target);
    }

    static bool AllButtonsDisabled(const MvWindingPuzzle* puzzle, bool disabled)
    {
        for (const XeWidgetButton* button : puzzle->mButtons)
            if (button->mDisabled != disabled)
                return false;
        return true;
    }

    static std::vector<xetest::RecordingImage::Call> Drawn(MvWindingPuzzle* puzzle)
    {
        xetest::RecordingImage dest(1024, 768);
        FrameworkX::Graphics g(&dest);
        puzzle->Draw(&g);
        return dest.mCalls;
    }
};

} // namespace

TEST_F(WindingTest, OpensNearTheBottomWithItsButtonsSpacedAndTheCursorLeftAlone)
{
    MvWindingPuzzle* puzzle = Open("0123");
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    EXPECT_EQ(mHost->mLevel.mChildren.back(), puzzle);
    EXPECT_EQ(puzzle->mWidth, 1024);
    EXPECT_EQ(puzzle->mHeight, 768);
    EXPECT_EQ(puzzle->mPanelPos.x, 272);
    EXPECT_EQ(puzzle->mPanelPos.y, 528);
    // No cursor change, no log for a playable target: only the first
    // opening's help, which says what the machine wants.
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{
                                 "profile WindingHelpShown=1",
                                 "dialog 0 MV_HELP_WINDING_01|MV_HELP_WINDING_02",
                             }));

    ASSERT_NE(puzzle->mCloseButton, nullptr);
    EXPECT_EQ(puzzle->mCloseButton->mId, 4);
    EXPECT_EQ(puzzle->mCloseButton->mX, 272 + 480 - 40);
    EXPECT_EQ(puzzle->mCloseButton->mY, 528);
    // The strip (150, 105, 183, 35) holds four 36-wide buttons with gaps of
    // (183 - 144) / 5 = 7.8: from 272 + 150 + 7.8 every 43.8, rounded;
    // y 528 + 105 + (35 - 30) / 2, rounded.
    ASSERT_EQ(puzzle->mButtons.size(), 4u);
    const int xs[] = {430, 474, 517, 561};
    for (int i = 0; i < 4; ++i)
    {
        const XeWidgetButton* button = puzzle->mButtons[size_t(i)];
        EXPECT_EQ(button->mId, i);
        EXPECT_EQ(button->mX, xs[i]) << i;
        EXPECT_EQ(button->mY, 636) << i;
        EXPECT_EQ(button->mWidth, 36);
        EXPECT_EQ(button->mHeight, 30);
    }
    // Every button works from the start, while the panel fades in.
    EXPECT_FALSE(puzzle->mCloseButton->mDisabled);
    EXPECT_TRUE(AllButtonsDisabled(puzzle, false));
    EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kOpening);
}

TEST_F(WindingTest, RefusesAMissingPictureBeforeAddingAnything)
{
    std::vector<std::string> ids = MvWindingPuzzle::ButtonImages();
    ids.insert(ids.end(), {"MV_IMG_STG5_SC4_WIDGET_BG", "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE",
                           "MV_IMG_STG5_SC4_WIDGET_MARK",
                           "MV_IMG_STG5_SC4_SCR_CUPBOARD_MACHINE_LOADING"});
    for (const std::string& id : ids)
    {
        auto host = std::make_shared<FakePuzzleHost>();
        for (const auto& [known, image] : mHost->mImages)
            if (known != id)
                host->AddImage(known, image->GetCelWidth(), image->GetCelHeight(),
                               image->mRows);
        EXPECT_ANY_THROW(MvWindingPuzzle::OpenOver(host, kKey, "0123")) << id;
        EXPECT_TRUE(host->mLevel.mChildren.empty()) << id;
        EXPECT_TRUE(host->mCalls.empty()) << id;
    }
    EXPECT_ANY_THROW(MvWindingPuzzle::OpenOver(nullptr, kKey, "0123"));
}

TEST_F(WindingTest, AFullInputWaitsTwentyUpdatesThenSolvesOrClears)
{
    struct Case
    {
        std::vector<int> presses;
        bool solves;
    };
    for (const Case& c : {Case{{0, 1, 2, 3}, true}, Case{{0, 1, 3, 2}, false}})
    {
        mHost->ClearUp();
        mHost->mLevelData = MvCustomData();
        MvWindingPuzzle* puzzle = Open("0123");
        Step(MvPuzzleWidget::kDialogFadeUpdates);
        ASSERT_EQ(puzzle->mState, MvWindingPuzzle::kPlaying);
        for (size_t i = 0; i < c.presses.size(); ++i)
        {
            puzzle->ButtonClicked(c.presses[i]);
            Step(3);
            // Nothing is compared before the input is complete.
            if (i + 1 < c.presses.size())
            {
                EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kPlaying);
            }
        }
        // The three updates after the last press count into the wait.
        EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kWaiting);
        EXPECT_EQ(puzzle->mRules.Input(), c.presses);
        EXPECT_TRUE(AllButtonsDisabled(puzzle, true));
        EXPECT_FALSE(puzzle->mCloseButton->mDisabled);
        // A press that gets through anyway changes nothing.
        puzzle->ButtonClicked(0);
        EXPECT_EQ(puzzle->mRules.Input().size(), 4u);
        Step(MvWindingPuzzle::kWaitUpdates - 4);
        EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kWaiting);
        Step(1);
        if (c.solves)
        {
            EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kClosing);
            EXPECT_TRUE(puzzle->mSolved);
            Step(MvPuzzleWidget::kDialogFadeUpdates - 1);
            EXPECT_FALSE(mHost->mLevelData.IfExistsBool(kKey));
            Step(1);
            EXPECT_TRUE(mHost->mLevelData.GetBool(kKey));
            EXPECT_TRUE(puzzle->IsRemoved());
            EXPECT_EQ(mHost->Calls("defer").size(), 1u);
        }
        else
        {
            EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kPlaying);
            EXPECT_TRUE(puzzle->mRules.Input().empty());
            EXPECT_TRUE(AllButtonsDisabled(puzzle, false));
            Step(200);
            EXPECT_FALSE(mHost->mLevelData.IfExistsBool(kKey));
            // Another try, the right order this time.
            for (int p : {0, 1, 2, 3})
                puzzle->ButtonClicked(p);
            Step(MvWindingPuzzle::kWaitUpdates + MvPuzzleWidget::kDialogFadeUpdates);
            EXPECT_TRUE(mHost->mLevelData.GetBool(kKey));
        }
    }
}

TEST_F(WindingTest, TargetsThatCannotBePlayedAsMeantAreLogged)
{
    // Empty: solved as soon as the opening ends, logged.
    MvWindingPuzzle* puzzle = Open("");
    ASSERT_EQ(mHost->Calls("log").size(), 1u);
    EXPECT_NE(mHost->Calls("log")[0].find("empty"), std::string::npos);
    EXPECT_TRUE(mHost->Calls("cursor").empty());
    puzzle->ButtonClicked(2); // during the opening: no mark, still solved
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kPlaying);
    Step(1);
    EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kClosing);
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    EXPECT_TRUE(mHost->mLevelData.GetBool(kKey));

    // A character other than 0 to 3: logged; no order of presses matches.
    mHost->ClearUp();
    mHost->mCalls.clear();
    mHost->mLevelData = MvCustomData();
    puzzle = Open("3a12");
    ASSERT_EQ(mHost->Calls("log").size(), 1u);
    EXPECT_NE(mHost->Calls("log")[0].find("\"3a12\""), std::string::npos);
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    for (int p : {3, 0, 1, 2})
        puzzle->ButtonClicked(p);
    Step(MvWindingPuzzle::kWaitUpdates);
    EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kPlaying);
    EXPECT_TRUE(puzzle->mRules.Input().empty());
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool(kKey));
}

TEST_F(WindingTest, TheCloseButtonWorksFromTheFirstUpdateAndWritesNothing)
{
    MvWindingPuzzle* puzzle = Open("0123");
    Step(1);
    puzzle->ButtonClicked(1);
    puzzle->ButtonClicked(MvWindingPuzzle::kWindCloseId);
    EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kClosing);
    EXPECT_TRUE(puzzle->mCloseButton->mDisabled);
    EXPECT_TRUE(AllButtonsDisabled(puzzle, true));
    // The fade shows each button's normal look, not its disabled one.
    for (const XeWidgetButton* button : puzzle->mButtons)
        EXPECT_EQ(button->mDisabledCel, button->mNormalCel);
    EXPECT_EQ(puzzle->mCloseButton->mDisabledCel, puzzle->mCloseButton->mNormalCel);
    // A second close changes nothing.
    Step(10);
    puzzle->ButtonClicked(MvWindingPuzzle::kWindCloseId);
    Step(MvPuzzleWidget::kDialogFadeUpdates - 10);
    EXPECT_EQ(puzzle->mState, MvWindingPuzzle::kGone);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool(kKey));
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(WindingTest, DrawsThePanelThenOneMarkPerPressLeftToRight)
{
    MvWindingPuzzle* puzzle = Open("3012");
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    for (int p : {3, 0, 2})
        puzzle->ButtonClicked(p);
    const auto calls = Drawn(puzzle);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].mSource, mHost->PuzzleImage("MV_IMG_STG5_SC4_WIDGET_BG"));
    EXPECT_EQ(calls[0].mX, 272);
    EXPECT_EQ(calls[0].mY, 528);
    EXPECT_EQ(calls[0].mColor.mAlpha, 255);
    const int cels[] = {3, 0, 2};
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(calls[i].mSource, mHost->PuzzleImage("MV_IMG_STG5_SC4_WIDGET_MARK"));
        EXPECT_EQ(calls[i].mX, 272 + 154 + 42 * int(i - 1));
        EXPECT_EQ(calls[i].mY, 528 + 27);
        EXPECT_EQ(calls[i].mSrc.mY, 25 * cels[i - 1]);
    }
    puzzle->ButtonClicked(MvWindingPuzzle::kWindCloseId);
    Step(MvPuzzleWidget::kDialogFadeUpdates);
    EXPECT_TRUE(Drawn(puzzle).empty());
}
