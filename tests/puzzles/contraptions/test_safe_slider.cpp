// The wall safe on the fake host: the win's timing (judged 30 updates after
// the last press, written 100 updates later), presses ignored while bolts
// flip, the bolts' cross-fade, the closing that disables every button, a
// reopening that starts unset, and the refusal to open with a picture
// missing.

#include "puzzles/contraptions/mv_safe_slider.h"

#include "graphics/xe_graphics.h"
#include "level/xe_game_object.h"
#include "widgets/xe_widget_button.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace
{

// Registers every picture MvSafeSlider loads: panel 600 by 420, close button, six bolts and four
// buttons.
void AddSafeContent(FakePuzzleHost& host)
{
    host.AddImage("s05_sc02_safe_bg", 600, 420);
    host.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
    for (int b = 1; b <= 6; ++b)
        host.AddImage("s05_sc02_safe_sliders" + std::to_string(b), 60, 120, 2);
    for (int b = 1; b <= 4; ++b)
        host.AddImage("s05_sc02_safe_button" + std::to_string(b), 64, 64, 4);
}

class SafeTest : public PuzzleFixture
{
protected:
    SafeTest() { AddSafeContent(*mHost); }
    // Opened over the fake level and played until its buttons wake.
    MvSafeSlider* OpenSafe()
    {
        // OpenOver lays the panel over the fake level; stepping the opening's length leaves the
        // buttons awake.
        MvSafeSlider* safe = MvSafeSlider::OpenOver(mHost, &mObject, "SafeOpen");
        Step(MvPuzzleWidget::kPanelOpenUpdates);
        return safe;
    }
    bool AllButtonsDisabled(const MvSafeSlider* safe) const
    {
        bool all = safe->mCloseButton->mDisabled;
        for (const XeWidgetButton* b : safe->mButtons)
            all = all && b->mDisabled;
        return all;
    }
    bool KeyWritten() { return mHost->mLevelData.IfExistsBool("SafeOpen"); }

    MvGameObject mObject{nullptr, nullptr};
};

TEST_F(SafeTest, OpensCentredWithItsButtonsAndBoltsPlaced)
{
    MvSafeSlider* safe = MvSafeSlider::OpenOver(mHost, &mObject, "SafeOpen");
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    // 212 and 174 are (1024 - 600) / 2 and (768 - 420) / 2: the 600 by 420 panel centred in 1024
    // by 768.
    EXPECT_EQ(safe->mPanelPos.x, 212);
    EXPECT_EQ(safe->mPanelPos.y, 174);
    ASSERT_EQ(safe->mButtons.size(), 4u);
    EXPECT_EQ(safe->mButtons[3]->mId, 4);
    EXPECT_EQ(safe->mButtons[3]->mX, 212 + 389);
    EXPECT_EQ(safe->mButtons[3]->mY, 174 + 222);
    EXPECT_EQ(safe->mButtons[3]->mWidth, 64);
    // The close button hangs below the panel's bottom-right corner.
    EXPECT_EQ(safe->mCloseButton->mX, 212 + 600 - 40);
    EXPECT_EQ(safe->mCloseButton->mY, 174 + 420);
    EXPECT_EQ(safe->mBolts[5].mPos.x, 212 + 475);
    EXPECT_EQ(safe->mBolts[5].mPos.y, 174 + 4);
    // The first opening says what the bolts want.
    EXPECT_EQ(mHost->Calls("dialog 0 MV_INTF_SAFEHELP|MV_INTF_SAFEHELP_BODY").size(), 1u);
    EXPECT_EQ(mHost->mProfile["SafeHelpShown"], 1);
    Step(MvPuzzleWidget::kPanelOpenUpdates - 1);
    EXPECT_TRUE(AllButtonsDisabled(safe));
    Step(1);
    EXPECT_EQ(safe->mState, MvSafeSlider::kPlaying);
    EXPECT_FALSE(safe->mButtons[0]->mDisabled);
    EXPECT_FALSE(safe->mCloseButton->mDisabled);
}

TEST_F(SafeTest, OneThreeFourInAnyOrderWritesTheKeyAfterThirtyAndAHundredUpdates)
{
    // The last order presses 2 twice, which undoes its bolts, so the solution still holds.
    for (const std::vector<int>& order :
         {std::vector<int>{1, 3, 4}, {4, 1, 3}, {3, 4, 1}, {1, 2, 3, 2, 4}})
    {
        mHost->ClearUp();
        mHost->mCalls.clear();
        mHost->mLevelData = MvCustomData();
        MvSafeSlider* safe = OpenSafe();
        // Every press but the last: all buttons sleep during the flip, and the state returns to
        // kPlaying only on the update after kFlipUpdates.
        for (size_t i = 0; i + 1 < order.size(); ++i)
        {
            safe->ButtonClicked(order[i]);
            EXPECT_TRUE(AllButtonsDisabled(safe));
            // Pressed while the bolts flip: nothing happens.
            safe->ButtonClicked(order[i + 1]);
            Step(MvSafeSlider::kFlipUpdates);
            EXPECT_EQ(safe->mState, MvSafeSlider::kOpening);
            Step(1);
            ASSERT_EQ(safe->mState, MvSafeSlider::kPlaying);
        }
        // The win is judged when the last flip ends: the unlock sound plays once and closing
        // starts, but the key waits kSolvedFadeUpdates more updates.
        safe->ButtonClicked(order.back());
        Step(MvSafeSlider::kFlipUpdates - 1);
        EXPECT_EQ(safe->mState, MvSafeSlider::kFlipping);
        EXPECT_TRUE(mHost->Calls("sfx MvSFX_s1_sc9_unlock_only").empty());
        Step(1);
        EXPECT_EQ(safe->mState, MvSafeSlider::kClosing);
        EXPECT_TRUE(safe->mSolved);
        EXPECT_EQ(mHost->Calls("sfx MvSFX_s1_sc9_unlock_only").size(), 1u);
        Step(MvSafeSlider::kSolvedFadeUpdates - 1);
        EXPECT_FALSE(KeyWritten());
        EXPECT_EQ(mHost->mLevel.mChildren.size(), 1u);
        Step(1);
        EXPECT_TRUE(KeyWritten() && mHost->mLevelData.GetBool("SafeOpen"));
        EXPECT_TRUE(mHost->mLevel.mChildren.empty());
        // One clamp sound per accepted press; the presses made during a flip add none.
        EXPECT_EQ(mHost->Calls("sfx MvSFX_s0_sc3_clampdown").size(), order.size());
        EXPECT_EQ(mHost->Calls("defer").size(), 1u);
        Step(5);
        EXPECT_EQ(mHost->Calls("sfx MvSFX_s1_sc9_unlock_only").size(), 1u);
    }
}

TEST_F(SafeTest, AFlippingBoltCrossFadesFromItsOldLookToItsNew)
{
    MvSafeSlider* safe = OpenSafe();
    const auto boltCalls = [&](int bolt)
    {
        xetest::RecordingImage dest(1024, 768);
        FrameworkX::Graphics g(&dest);
        safe->Draw(&g);
        std::vector<xetest::RecordingImage::Call> out;
        FrameworkX::Image* image = mHost->PuzzleImage(MvSafeSlider::BoltImage(bolt));
        for (const auto& call : dest.mCalls)
            if (call.mSource == image)
                out.push_back(call);
        return out;
    };
    // At rest: the unset look, opaque.
    auto calls = boltCalls(4);
    ASSERT_EQ(calls.size(), 1u);
    // Source row 0 is the unset look; row 120, one bolt height down, is the set look.
    EXPECT_EQ(calls[0].mSrc.mY, 0);
    EXPECT_EQ(calls[0].mColor.mAlpha, 255);

    // Button 4 flips bolts 6 and 3, so bolt 4 stays at rest.
    safe->ButtonClicked(4); // flips bolts 6 and 3
    Step(MvSafeSlider::kFlipUpdates / 2);
    calls = boltCalls(3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mSrc.mY, 0);   // unset, going
    EXPECT_EQ(calls[1].mSrc.mY, 120); // set, coming
    // Halfway through the flip, old and new looks are each drawn at about half alpha.
    EXPECT_NEAR(calls[0].mColor.mAlpha, 127, 2);
    EXPECT_NEAR(calls[1].mColor.mAlpha, 127, 2);
    EXPECT_EQ(boltCalls(4).size(), 1u);

    Step(MvSafeSlider::kFlipUpdates / 2 + 1);
    // The flip ends in Draw, on its last cross-fade frame, so only the next draw shows the set
    // look alone.
    boltCalls(3); // the last cross-fade frame ends the flip
    calls = boltCalls(3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mSrc.mY, 120);
    EXPECT_EQ(calls[0].mColor.mAlpha, 255);
}

TEST_F(SafeTest, ClosingDisablesEveryButtonAndAReopeningStartsUnset)
{
    MvSafeSlider* safe = OpenSafe();
    safe->ButtonClicked(1);
    Step(MvSafeSlider::kFlipUpdates + 1);
    ASSERT_TRUE(safe->mRules.IsSet(1));
    safe->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_EQ(safe->mState, MvSafeSlider::kClosing);
    EXPECT_TRUE(AllButtonsDisabled(safe));
    // A press reaching the closing panel changes nothing.
    safe->ButtonClicked(3);
    EXPECT_EQ(safe->mState, MvSafeSlider::kClosing);
    // Only the earlier press of button 1 made a sound; the press after closing made none.
    EXPECT_EQ(mHost->Calls("sfx MvSFX_s0_sc3_clampdown").size(), 1u);
    Step(MvPuzzleWidget::kPanelCloseUpdates);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    // An unsolved close writes no key.
    EXPECT_FALSE(KeyWritten());

    // The new panel gets new rules, so bolt 1 set on the closed panel is unset again.
    MvSafeSlider* again = OpenSafe();
    for (int bolt = 1; bolt <= MvSafeRules::kBoltCount; ++bolt)
        EXPECT_FALSE(again->mRules.IsSet(bolt)) << bolt;
    // Buttons 3 and 4 alone do not open it: 1 is needed again.
    for (int button : {3, 4})
    {
        again->ButtonClicked(button);
        Step(MvSafeSlider::kFlipUpdates + 1);
    }
    EXPECT_EQ(again->mState, MvSafeSlider::kPlaying);
    EXPECT_FALSE(again->mSolved);
}

// Each missing picture throws before the panel is added and before the help dialog or profile
// write, so the host logs nothing.
TEST_F(SafeTest, AMissingPictureRefusesTheOpeningBeforeAnythingIsMade)
{
    for (const char* missing : {"s05_sc02_safe_bg", "MV_IMG_CMN_BOOK_CLOSE",
                                "s05_sc02_safe_sliders6", "s05_sc02_safe_button4"})
    {
        auto host = std::make_shared<FakePuzzleHost>();
        AddSafeContent(*host);
        host->mImages.erase(missing);
        EXPECT_THROW(MvSafeSlider::OpenOver(host, &mObject, "SafeOpen"),
                     FrameworkX::ResourceManagerException)
            << missing;
        EXPECT_TRUE(host->mLevel.mChildren.empty()) << missing;
        EXPECT_TRUE(host->mCalls.empty()) << missing;
    }
}

} // namespace
