// The pressure gauge on the fake host with a scripted random sequence: the
// opening (the cursor left alone, pictures checked first), the start help
// that holds the countdown back, the needle's edges and stops, success at
// the end of the countdown, the keys written only at the end of the closing
// fade, the blocked gauge, and the help boxes closed with the gauge.

#include "puzzles/contraptions/mv_pressure_controller.h"

#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace puzzletest;

namespace
{

using State = MvPressureController::State;

constexpr int kFade = MvPuzzleWidget::kDialogFadeUpdates;
constexpr int kDriftUp = 0;       // +1.6
constexpr int kDriftDown = 32767; // -1.6

// The panel is 320 x 320: at ((1024 - 320) / 2, 768 - 320 - 80) = (352, 368).
class PressureTest : public PuzzleFixture
{
protected:
    PressureTest()
    {
        mHost->AddImage(MvPressureController::kBgImage, 320, 320);
        mHost->AddImage(MvPressureController::kLeftImage, 56, 40, 4);
        mHost->AddImage(MvPressureController::kRightImage, 56, 40, 4);
        mHost->AddImage(MvPressureController::kNeedleImage, 12, 140);
        mHost->AddImage(MvPressureController::kNeedleCoverImage, 40, 40);
        mHost->AddImage(MvPressureController::kCloseImage, 40, 40, 3);
        // The drift alternates up and down, so an untouched needle stays at
        // 0 or 1.6; each number drawn is counted.
        platform::SetRandSource(
            [this]
            {
                ++mDraws;
                if (!mScript.empty())
                {
                    const int r = mScript.front();
                    mScript.pop_front();
                    return r;
                }
                return mDraws % 2 ? kDriftUp : kDriftDown;
            });
    }

    MvPressureController* Open(bool blocked = false)
    {
        return MvPressureController::OpenOver(mHost, "DoorPressureOk", "DoorPressureLost",
                                              blocked);
    }
    // Opened, faded in and the start help answered: playing.
    MvPressureController* Playing()
    {
        MvPressureController* gauge = Open();
        Step(kFade);
        gauge->DialogButtonClicked(MvPressureController::kStartHelpDialog, 1000);
        EXPECT_EQ(gauge->mState, State::kPlaying);
        return gauge;
    }
    bool NothingWritten()
    {
        return !mHost->mLevelData.IfExistsBool("DoorPressureOk") &&
               !mHost->mLevelData.IfExistsBool("DoorPressureLost");
    }
    bool Has(const std::string& key)
    {
        return mHost->mLevelData.IfExistsBool(key) && mHost->mLevelData.GetBool(key);
    }

    int mDraws = 0;
    std::deque<int> mScript;
};

} // namespace

TEST_F(PressureTest, OpensWithTheCursorAsItWasAndRefusesAMissingPictureFirst)
{
    for (const char* id :
         {MvPressureController::kBgImage, MvPressureController::kLeftImage,
          MvPressureController::kRightImage, MvPressureController::kNeedleImage,
          MvPressureController::kNeedleCoverImage, MvPressureController::kCloseImage})
    {
        auto kept = std::move(mHost->mImages[id]);
        mHost->mImages.erase(id);
        EXPECT_THROW(Open(), FrameworkX::ResourceManagerException) << id;
        EXPECT_TRUE(mHost->mLevel.mChildren.empty()) << id;
        mHost->mImages[id] = std::move(kept);
    }

    MvPressureController* gauge = Open();
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    EXPECT_EQ(gauge->mWidth, 1024);
    EXPECT_EQ(gauge->mHeight, 768);
    EXPECT_EQ(gauge->mPanelPos.x, 352);
    EXPECT_EQ(gauge->mPanelPos.y, 368);
    EXPECT_EQ(gauge->mNeedlePivot.x, 157);
    EXPECT_EQ(gauge->mNeedlePivot.y, 55);
    // Close, left, right, in that order, at their places and working at once.
    std::vector<FrameworkX::Widget*> children(gauge->mChildren.begin(), gauge->mChildren.end());
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], gauge->mCloseButton);
    EXPECT_EQ(children[1], gauge->mLeftButton);
    EXPECT_EQ(children[2], gauge->mRightButton);
    EXPECT_EQ(gauge->mCloseButton->mId, 2);
    EXPECT_EQ(gauge->mLeftButton->mId, 0);
    EXPECT_EQ(gauge->mRightButton->mId, 1);
    EXPECT_EQ(FrameworkX::Rect(gauge->mCloseButton->mX, gauge->mCloseButton->mY,
                               gauge->mCloseButton->mWidth, gauge->mCloseButton->mHeight),
              FrameworkX::Rect(352 + 280, 368 + 0, 40, 40));
    EXPECT_EQ(FrameworkX::Rect(gauge->mLeftButton->mX, gauge->mLeftButton->mY,
                               gauge->mLeftButton->mWidth, gauge->mLeftButton->mHeight),
              FrameworkX::Rect(352 + 83, 368 + 256, 56, 40));
    EXPECT_EQ(gauge->mRightButton->mX, 352 + 179);
    EXPECT_EQ(gauge->mRightButton->mY, 368 + 258);
    for (FrameworkX::Widget* button : children)
        EXPECT_FALSE(button->mDisabled);
    // The pressure gauge alone among the puzzles leaves the cursor alone.
    EXPECT_TRUE(mHost->mCalls.empty());
}

TEST_F(PressureTest, TheStartHelpHoldsTheCountdownBackUntilItIsAnswered)
{
    MvPressureController* gauge = Open();
    Step(kFade - 1);
    EXPECT_EQ(gauge->mState, State::kOpening);
    EXPECT_TRUE(mHost->Calls("dialog").empty());
    Step();
    EXPECT_EQ(gauge->mState, State::kStartHelp);
    EXPECT_EQ(mHost->Calls("dialog"),
              std::vector<std::string>{"dialog 3 MV_HELP_PRESCON_01|MV_HELP_PRESCON_02"});
    EXPECT_EQ(gauge->mRules.mCountdown, MvPressureRules::kCountdownUpdates);

    // A player who leaves the help open loses no time and the needle waits.
    Step(500);
    EXPECT_EQ(gauge->mRules.mCountdown, MvPressureRules::kCountdownUpdates);
    EXPECT_EQ(gauge->mRules.mNeedle, 0.0f);
    EXPECT_EQ(mDraws, 0);

    // Another dialog's answer does not start play.
    gauge->DialogButtonClicked(MvPressureController::kBlockedHelpDialog, 1000);
    EXPECT_EQ(gauge->mState, State::kStartHelp);
    gauge->DialogButtonClicked(MvPressureController::kStartHelpDialog, 1000);
    EXPECT_EQ(gauge->mState, State::kPlaying);
    EXPECT_EQ(mHost->Calls("close-dialog"),
              (std::vector<std::string>{"close-dialog 4", "close-dialog 3"}));
    Step();
    EXPECT_EQ(mDraws, 1);
    EXPECT_EQ(gauge->mRules.mCountdown, MvPressureRules::kCountdownUpdates - 1);
    EXPECT_FLOAT_EQ(gauge->mRules.mNeedle, 1.6f);
}

TEST_F(PressureTest, ANeedleAtExactly34IsInsideAndBeyondItFailsAfterTheFade)
{
    MvPressureController* gauge = Playing();
    Step(10);
    // Set so that the next drift of +1.6 lands on 34 exactly.
    const float start = 34.0f - MvPressureRules::Drift(kDriftUp);
    ASSERT_EQ(start + MvPressureRules::Drift(kDriftUp), 34.0f);
    gauge->mRules.mNeedle = start;
    mScript = {kDriftUp, kDriftUp};
    Step();
    EXPECT_EQ(gauge->mRules.mNeedle, 34.0f);
    EXPECT_EQ(gauge->mState, State::kPlaying);
    Step();
    EXPECT_EQ(gauge->mState, State::kClosing);
    EXPECT_TRUE(gauge->mRules.mFailed);
    EXPECT_TRUE(gauge->mCloseButton->mDisabled);
    EXPECT_TRUE(gauge->mLeftButton->mDisabled);
    // The failure key only at the end of the 25-update fade, with the
    // gauge gone on the same update.
    Step(kFade - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("DoorPressureLost"));
    EXPECT_TRUE(mHost->Calls("defer").empty());
    Step();
    EXPECT_TRUE(Has("DoorPressureLost"));
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("DoorPressureOk"));
    EXPECT_EQ(gauge->mState, State::kGone);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    const int draws = mDraws;
    Step(5); // gone: nothing more
    EXPECT_EQ(mDraws, draws);
}

TEST_F(PressureTest, APressPastTheStopIsClampedAndFailsAtTheNextUpdate)
{
    MvPressureController* gauge = Playing();
    Step(100); // the needle rests at 0 after an even number of updates
    for (int i = 0; i < 11; ++i)
        gauge->ButtonClicked(MvPressureController::kRightId);
    EXPECT_FLOAT_EQ(gauge->mRules.mNeedle, 44.0f);
    EXPECT_EQ(gauge->mState, State::kPlaying);
    Step();
    EXPECT_FLOAT_EQ(gauge->mRules.mNeedle, 40.0f);
    EXPECT_EQ(gauge->mState, State::kClosing);
    EXPECT_TRUE(gauge->mRules.mFailed);
    // A press during the fade moves nothing.
    gauge->ButtonClicked(MvPressureController::kLeftId);
    EXPECT_FLOAT_EQ(gauge->mRules.mNeedle, 40.0f);
    Step(kFade);
    EXPECT_TRUE(Has("DoorPressureLost"));

    // The left button moves the other way.
    MvPressureController* second = Playing();
    second->ButtonClicked(MvPressureController::kLeftId);
    EXPECT_FLOAT_EQ(second->mRules.mNeedle, -4.0f);
}

TEST_F(PressureTest, HeldToTheEndOfTheCountdownItSucceedsAfterTheFade)
{
    MvPressureController* gauge = Playing();
    Step(MvPressureRules::kCountdownUpdates - 1);
    EXPECT_EQ(gauge->mState, State::kPlaying);
    EXPECT_EQ(gauge->mRules.mCountdown, 1);
    // The last update succeeds whatever the needle shows.
    gauge->mRules.mNeedle = 39.0f;
    Step();
    EXPECT_EQ(gauge->mState, State::kClosing);
    EXPECT_TRUE(gauge->mRules.mSucceeded);
    EXPECT_FALSE(gauge->mRules.mFailed);
    Step(kFade - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("DoorPressureOk"));
    Step();
    EXPECT_TRUE(Has("DoorPressureOk"));
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("DoorPressureLost"));
    EXPECT_EQ(mDraws, MvPressureRules::kCountdownUpdates);
}

TEST_F(PressureTest, TheCloseButtonWritesNothingFromAnyState)
{
    // Before the help, with the help open, and while playing.
    for (int stepsBefore : {3, kFade, kFade + 40})
    {
        mHost->ClearUp();
        MvPressureController* gauge = Open();
        Step(stepsBefore);
        if (stepsBefore > kFade)
            gauge->DialogButtonClicked(MvPressureController::kStartHelpDialog, 1000);
        gauge->ButtonClicked(MvPressureController::kCloseId);
        EXPECT_EQ(gauge->mState, State::kClosing) << stepsBefore;
        // An answer to the start help now does not bring play back.
        gauge->DialogButtonClicked(MvPressureController::kStartHelpDialog, 1000);
        EXPECT_EQ(gauge->mState, State::kClosing) << stepsBefore;
        // No button changes its look as it fades.
        EXPECT_EQ(gauge->mLeftButton->mDisabledCel, gauge->mLeftButton->mNormalCel);
        EXPECT_EQ(gauge->mCloseButton->mDisabledCel, gauge->mCloseButton->mNormalCel);
        Step(kFade);
        EXPECT_EQ(gauge->mState, State::kGone) << stepsBefore;
    }
    EXPECT_TRUE(NothingWritten());
}

TEST_F(PressureTest, ABlockedGaugeOnlyExplainsItsButtonsAndNeverWrites)
{
    MvPressureController* gauge = Open(true);
    // Its buttons look disabled in every look but still take clicks.
    const FrameworkX::Rect disabled = mHost->mImages[MvPressureController::kLeftImage]->GetCelRect(3);
    for (XeWidgetButton* button : {gauge->mLeftButton, gauge->mRightButton})
    {
        EXPECT_FALSE(button->mDisabled);
        EXPECT_EQ(button->mNormalCel, disabled);
        EXPECT_EQ(button->mOverCel, disabled);
        EXPECT_EQ(button->mDownCel, disabled);
    }
    Step(kFade);
    EXPECT_EQ(gauge->mState, State::kPlaying);
    EXPECT_TRUE(mHost->Calls("dialog").empty()); // no start help
    gauge->ButtonClicked(MvPressureController::kRightId);
    EXPECT_EQ(mHost->Calls("dialog"),
              std::vector<std::string>{"dialog 4 MV_HELP_PRESCON_03|MV_HELP_PRESCON_04"});
    gauge->DialogButtonClicked(MvPressureController::kBlockedHelpDialog, 1000);
    EXPECT_EQ(mHost->Calls("close-dialog"), std::vector<std::string>{"close-dialog 4"});
    Step(MvPressureRules::kCountdownUpdates + 100);
    EXPECT_EQ(gauge->mState, State::kPlaying);
    EXPECT_EQ(gauge->mRules.mNeedle, 0.0f);
    EXPECT_EQ(mDraws, 0);
    gauge->ButtonClicked(MvPressureController::kCloseId);
    Step(kFade);
    EXPECT_EQ(gauge->mState, State::kGone);
    EXPECT_TRUE(NothingWritten());
}

TEST_F(PressureTest, TheHelpBoxesCloseWithTheGauge)
{
    // Deleted while its start help is open (the level torn down): the box
    // goes with it and never answers a deleted gauge.
    Open();
    Step(kFade);
    mHost->mCalls.clear();
    mHost->ClearUp();
    EXPECT_EQ(mHost->mCalls, std::vector<std::string>{"close-dialog 3"});

    MvPressureController* blocked = Open(true);
    Step(kFade);
    blocked->ButtonClicked(MvPressureController::kLeftId);
    mHost->mCalls.clear();
    mHost->ClearUp();
    EXPECT_EQ(mHost->mCalls, std::vector<std::string>{"close-dialog 4"});
}

TEST_F(PressureTest, HelpBoxesThatCannotBeMadeAreLogged)
{
    // A help box that cannot be made is logged: the gauge does not wait for
    // a start help that cannot come, and a blocked button's click does not
    // throw.
    class NoDialogs : public FakePuzzleHost
    {
    public:
        void PuzzleOkDlg(const std::string&, const std::string&, int,
                         FrameworkX::DialogListener*) override
        {
            throw FrameworkX::ResourceManagerException("Image resource not found: box");
        }
    };
    auto host = std::make_shared<NoDialogs>();
    for (const auto& [id, image] : mHost->mImages)
        host->AddImage(id, image->GetCelWidth(), image->GetCelHeight(), image->mRows);
    mHost = host;
    MvPressureController* gauge = Open();
    Step(kFade);
    EXPECT_EQ(gauge->mState, State::kPlaying);
    EXPECT_EQ(mHost->Calls("log"),
              std::vector<std::string>{"log MvPressureController: no start help: Image resource "
                                       "not found: box"});
    Step();
    EXPECT_EQ(gauge->mRules.mCountdown, MvPressureRules::kCountdownUpdates - 1);

    mHost->mCalls.clear();
    MvPressureController* blocked = Open(true);
    Step(kFade);
    EXPECT_NO_THROW(blocked->ButtonClicked(MvPressureController::kLeftId));
    EXPECT_EQ(mHost->Calls("log"),
              std::vector<std::string>{"log MvPressureController: no blocked help: Image "
                                       "resource not found: box"});
    EXPECT_EQ(blocked->mState, State::kPlaying);
}

TEST_F(PressureTest, TheSharedGeneratorDriftsTheNeedleAtMost1Point6AnUpdate)
{
    // The generator itself, not a script: its 0..32767 range keeps every
    // step small (a wider range would throw the needle to -40 at once).
    platform::SetRandSource(nullptr);
    platform::SeedRand(109);
    MvPressureController* gauge = Playing();
    float last = 0;
    for (int i = 0; i < 200 && gauge->mState == State::kPlaying; ++i)
    {
        Step();
        EXPECT_LE(std::fabs(gauge->mRules.mNeedle - last), 1.6f + 1e-5f) << i;
        last = gauge->mRules.mNeedle;
    }
}
