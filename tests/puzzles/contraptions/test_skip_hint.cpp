// The skip button on a small object-bound puzzle of the fake host: how long
// the fill runs from the stored fraction, what the profile's hints switch
// decides, what a closing keeps, that a skip writes the puzzle's success,
// that a button never shown does not fill itself, bad stored fractions, and
// the drawing of the lit fill over the faint button.

#include "puzzles/contraptions/mv_skip_hint.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "puzzles/contraptions/mv_widget_skip_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace puzzletest;

namespace
{

// Family A with a skip button of id 99; offers the skip when asked to.
class SkipToy : public MvPuzzleWidget
{
public:
    // States of the toy's own cycle, switched on in Update; kGone is handed to FinishClosing once
    // the closing countdown ends.
    enum
    {
        kOpening = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4
    };
    // The one id that ButtonClicked treats as a skip; a click with any other id while playing
    // closes without marking the puzzle solved.
    static constexpr int kSkipId = 99;

    // The skip hint is bound to the host and to the object whose custom data keeps its fill;
    // offerSkip only decides whether Open calls ShowButton.
    SkipToy(std::shared_ptr<MvPuzzleHost> host, MvCustomData* object, bool offerSkip)
        : MvPuzzleWidget(std::move(host), "Solved", "toy_bg", "toy_close"), mSkip(*mHost, object),
          mOfferSkip(offerSkip)
    {
        // The same count is passed to HideButton on a click, so the skip button fades out over
        // exactly the updates the closing takes (20 in the tests).
        mCloseTime = kPanelCloseUpdates;
    }
    void Open()
    {
        // Order matters: the close button and the skip button exist and are adopted before the
        // panel starts opening, so both take part in the opening from its first update.
        CreateCloseButton(10, 10);
        AdoptPuzzleButton(mSkip.CreateButton(this, kSkipId, 100, 600), Follow::kClose);
        // Without this call the button is created but never shown;
        // AButtonNeverShownDoesNotFillItself checks that it then stays invisible, disabled and
        // writes no keys, even when stored as filled.
        if (mOfferSkip)
            mSkip.ShowButton(kPanelOpenUpdates);
        OpenPanel(kOpening, kPanelOpenUpdates);
    }
    void Update() override
    {
        switch (mState)
        {
        case kOpening:
            // The opening lasts 30 updates in these tests (29 leave the skip disabled, the 30th
            // wakes it), which is the 30 added to every fill length below.
            if (CountDown())
            {
                mState = kPlaying;
                SetButtonsDisabled(false);
                // Wakes the skip only when its fill is already complete; an unfilled button stays
                // disabled until its own fill ends during play.
                mSkip.EnableIfFilled();
            }
            break;
        case kPlaying:
            // The hint's own update runs only while playing, so nothing in it is advanced during
            // the opening or the closing.
            mSkip.Update();
            break;
        case kClosing:
            if (CountDown())
            {
                // The success is written only at the end of the closing: the skip test sees no
                // "Solved" after 19 closing updates and sees it on the 20th.
                if (mSolved)
                    WriteResultTrue();
                FinishClosing(kGone);
            }
            break;
        default:
            break;
        }
    }
    void ButtonClicked(int id) override
    {
        // Clicks during the opening or the closing are dropped, so a second click cannot restart
        // the closing.
        if (mState != kPlaying)
            return;
        if (id == kSkipId)
            mSolved = true;
        // Every accepted click, skip or close, hides the skip button over the closing time before
        // the closing starts.
        mSkip.HideButton(mCloseTime);
        BeginClosing(kClosing);
    }

    MvSkipHint mSkip;
    bool mOfferSkip;
};

// Each test starts with the close picture, the skip picture and font registered, and the profile's
// hints switch on.
class SkipHintTest : public PuzzleFixture
{
protected:
    SkipHintTest()
    {
        mHost->AddImage("toy_close", 30, 20, 3);
        mHost->AddImage(MvSkipHint::kImage, 150, 44, 3);
        mHost->AddFont(MvSkipHint::kFont);
        // With the switch on the ended fill counts; WithHintsOffTheFillRunsButNothingWakesOrIsKept
        // sets it to 0.
        mHost->mProfile[MvSkipHint::kHintsKey] = 1;
    }
    SkipToy* Open(MvCustomData& object, bool offerSkip = true)
    {
        // Sized to the whole 1024 x 768 screen and opened before it joins the level, so the first
        // Step already sees a puzzle in its opening.
        auto* toy = new SkipToy(mHost, &object, offerSkip);
        toy->Resize(0, 0, 1024, 768);
        toy->Open();
        mHost->mLevel.AddChild(toy);
        return toy;
    }
    // Updates as the widget tree runs them: the puzzle, then its children.
    void StepTree(SkipToy* toy, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            Step();
            // Copied first so that an update which adds or removes children cannot disturb the
            // loop over them.
            std::vector<FrameworkX::Widget*> children(toy->mChildren.begin(), toy->mChildren.end());
            for (FrameworkX::Widget* child : children)
                child->Update();
        }
    }
    // Opens over the object and checks that the skip wakes exactly on the
    // update after `updates` of filling.
    void ExpectFillOver(MvCustomData& object, int updates, const std::string& what)
    {
        // After exactly `updates` steps the button must still be unfilled and disabled; one more
        // step must fill and wake it, store the filled flag and a fraction of 1, and after the
        // filled fade bring it to full alpha.
        SkipToy* toy = Open(object);
        MvWidgetSkipButton* skip = toy->mSkip.Button();
        StepTree(toy, updates);
        EXPECT_FALSE(toy->mSkip.IsFilled()) << what;
        EXPECT_TRUE(skip->mDisabled) << what;
        StepTree(toy, 1);
        EXPECT_TRUE(toy->mSkip.IsFilled()) << what;
        EXPECT_FALSE(skip->mDisabled) << what;
        EXPECT_TRUE(object.GetBool(MvSkipHint::kFilledKey)) << what;
        EXPECT_FLOAT_EQ(object.GetFloat(MvSkipHint::kFillKey), 1.0f) << what;
        StepTree(toy, MvSkipHint::kFilledFadeUpdates);
        EXPECT_EQ(XeFadeAlpha(skip->mAlpha), 255) << what;
        // Clears the host so that the next row can open a fresh toy.
        mHost->ClearUp();
    }
};

TEST_F(SkipHintTest, FillRunsTwoMinutesFromTheStoredFractionPlusTheOpening)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        bool stored;
        float fraction;
        int frameTime;
        int updates;
        bool logged;
    };
    // Each expected length is 30 opening updates plus the rest of two minutes. At 10 ms a full
    // fill is 12000 updates, so 0.5 stored leaves 6000 and gives 6030; at 20 ms it is 6000
    // updates, so 0.25 stored leaves 4500, giving 4530. A fraction of 3 is held to 1 (30 updates),
    // while -0.5 and NaN are held to 0 (12030), each logging once.
    const Row rows[] = {
        {false, 0, 10, 12030, false},
        {true, 0, 10, 12030, false},
        {true, 0.5f, 10, 6030, false},
        {true, 1, 10, 30, false},
        {true, 0.25f, 20, 4530, false}, // 6000 updates of 20 ms
        // Out of range: clamped and logged.
        {true, 3, 10, 30, true},
        {true, -0.5f, 10, 12030, true},
        {true, nan, 10, 12030, true},
    };
    for (const Row& row : rows)
    {
        const std::string what =
            std::to_string(row.fraction) + " at " + std::to_string(row.frameTime) + " ms";
        MvCustomData object;
        if (row.stored)
            object.SetValf(MvSkipHint::kFillKey, row.fraction);
        mHost->mFrameTime = row.frameTime;
        // Cleared per row so the log count below covers only this row's opening and fill.
        mHost->mCalls.clear();
        ExpectFillOver(object, row.updates, what);
        EXPECT_EQ(mHost->Calls("log MvSkipHint").size(), row.logged ? 1u : 0u) << what;
    }
}

TEST_F(SkipHintTest, WithHintsOffTheFillRunsButNothingWakesOrIsKept)
{
    mHost->mProfile[MvSkipHint::kHintsKey] = 0;
    MvCustomData object;
    SkipToy* toy = Open(object);
    MvWidgetSkipButton* skip = toy->mSkip.Button();
    // 12100 updates is past the 12030 a full fill takes from nothing: the button's fill reaches 1,
    // yet with hints off it neither wakes nor writes either key.
    StepTree(toy, 12100);
    EXPECT_FLOAT_EQ(skip->mFill.GetVal(), 1.0f);
    EXPECT_FALSE(toy->mSkip.IsFilled());
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_FALSE(object.IfExistsFloat(MvSkipHint::kFillKey));
    EXPECT_FALSE(object.IfExistsBool(MvSkipHint::kFilledKey));
    // Hints switched on: the ended fill counts at the next update.
    mHost->mProfile[MvSkipHint::kHintsKey] = 1;
    StepTree(toy, 1);
    EXPECT_FALSE(skip->mDisabled);
    EXPECT_TRUE(object.GetBool(MvSkipHint::kFilledKey));
}

TEST_F(SkipHintTest, AClosingKeepsTheFractionAndTheNextOpeningGoesOnFromIt)
{
    MvCustomData object;
    SkipToy* toy = Open(object);
    MvWidgetSkipButton* skip = toy->mSkip.Button();
    // 30 opening updates plus 6000 of 12000 leaves the stored fraction near one half, and it must
    // follow the button's fill value.
    StepTree(toy, 30 + 6000);
    const float kept = object.GetFloat(MvSkipHint::kFillKey);
    EXPECT_NEAR(kept, skip->mFill.GetVal(), 1e-3f);
    EXPECT_GT(kept, 0.45f);
    EXPECT_LT(kept, 0.55f);

    toy->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_TRUE(skip->mDisabled);
    // Twenty updates are the whole closing: the toy is then removed, the skip button faded to
    // alpha 0, the fraction left as it was and no success written.
    StepTree(toy, 20);
    ASSERT_TRUE(toy->IsRemoved());
    EXPECT_EQ(XeFadeAlpha(skip->mAlpha), 0);
    EXPECT_FLOAT_EQ(object.GetFloat(MvSkipHint::kFillKey), kept);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("Solved"));
    mHost->ClearUp();

    // The reopened fill runs only over what is left: for a kept 0.5 that is 12000 x 0.5 + 30 =
    // 6030 updates.
    ExpectFillOver(object, static_cast<int>(12000.0f * (1.0f - kept) + 30.0f), "reopened");
}

TEST_F(SkipHintTest, ASkipWritesTheSuccessAsASolutionDoes)
{
    // Every palette entry is (1, 2, 3) except 6 and 7, so the reds 10 and 40 read back below show
    // that the button's two colours come from those two entries.
    mHost->mPalette.assign(8, FrameworkX::Color(1, 2, 3));
    mHost->mPalette[6] = FrameworkX::Color(10, 20, 30);
    mHost->mPalette[7] = FrameworkX::Color(40, 50, 60);
    MvCustomData object;
    // Stored as filled, the button is visible from the start and wakes at full alpha on the 30th
    // opening update instead of filling again.
    object.SetVal(MvSkipHint::kFilledKey, true);
    SkipToy* toy = Open(object);
    MvWidgetSkipButton* skip = toy->mSkip.Button();
    EXPECT_EQ(skip->mLabel, "MV_INTF_SKIP");
    EXPECT_EQ(skip->GetColorAt(0).mRed, 10);
    EXPECT_EQ(skip->GetColorAt(1).mRed, 40);
    EXPECT_TRUE(skip->mVisible);
    // A filled button comes up to full alpha and wakes with the panel.
    StepTree(toy, 29);
    EXPECT_TRUE(skip->mDisabled);
    StepTree(toy, 1);
    EXPECT_FALSE(skip->mDisabled);
    EXPECT_EQ(XeFadeAlpha(skip->mAlpha), 255);

    // The skip disables the button at once; the success then arrives only with the end of the
    // closing, together with exactly one "defer" call.
    toy->ButtonClicked(SkipToy::kSkipId);
    EXPECT_TRUE(skip->mDisabled);
    StepTree(toy, 19);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("Solved"));
    StepTree(toy, 1);
    EXPECT_TRUE(mHost->mLevelData.GetBool("Solved"));
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(SkipHintTest, AButtonNeverShownDoesNotFillItself)
{
    MvCustomData object;
    SkipToy* toy = Open(object, false);
    MvWidgetSkipButton* skip = toy->mSkip.Button();
    StepTree(toy, 40);
    EXPECT_FALSE(toy->mSkip.IsFilled());
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_FALSE(skip->mVisible);
    EXPECT_FALSE(object.IfExistsBool(MvSkipHint::kFilledKey));
    EXPECT_FALSE(object.IfExistsFloat(MvSkipHint::kFillKey));
    // Even a button stored as filled stays asleep when it is not offered.
    toy->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    StepTree(toy, 20);
    mHost->ClearUp();
    // Reopened over an object stored as filled but without ShowButton, the button still stays
    // disabled after 40 updates.
    object.SetVal(MvSkipHint::kFilledKey, true);
    toy = Open(object, false);
    StepTree(toy, 40);
    EXPECT_TRUE(toy->mSkip.Button()->mDisabled);
}

TEST_F(SkipHintTest, AMissingPictureOrFontThrowsBeforeAnythingIsMade)
{
    MvCustomData object;
    for (bool image : {true, false})
    {
        // The first pass removes only the picture; the second puts it back and removes only the
        // font, so each throw is caused by one resource alone.
        FakePuzzleHost& host = *mHost;
        if (image)
            host.mImages.erase(MvSkipHint::kImage);
        else
        {
            host.AddImage(MvSkipHint::kImage, 150, 44, 3);
            host.mFonts.erase(MvSkipHint::kFont);
        }
        MvSkipHint hint(host, &object);
        // The throw must come before the button is made: Button() still returns null afterwards.
        EXPECT_THROW(hint.CreateButton(nullptr, 1, 0, 0), FrameworkX::ResourceManagerException);
        EXPECT_EQ(hint.Button(), nullptr);
    }
}

TEST(SkipButtonDraw, TheFilledPartIsDrawnLitOverTheFaintWhole)
{
    // Three white cels of 4 x 8 stacked; the button draws onto black.
    FrameworkX::MemoryImage sheet;
    // One sheet of 4 x 24 split into three rows of cels, so each cel matches the 4 x 8 button.
    sheet.Allocate(4, 24);
    std::fill(sheet.GetBits(), sheet.GetBits() + 4 * 24, 0xFFFFFFFFu);
    sheet.mRows = 3;
    sheet.MarkBitsChanged();
    sheet.UpdateAlphaFlags();
    struct Row
    {
        float fill;
        int litRows; // from the bottom
    };
    // The fill lights rows from the bottom: 0.5 of 8 rows lights 4 and 0.25 lights 2, while both 0
    // and a complete 1 light none.
    for (const Row& row : {Row{0.5f, 4}, Row{0.25f, 2}, Row{0.0f, 0}, Row{1.0f, 0}})
    {
        MvWidgetSkipButton button(nullptr, &sheet, 1);
        button.Resize(0, 0, 4, 8);
        // The faint filling alpha with the light at 1: unlit rows of white over black come out
        // with green near 60, lit rows at 250 or more.
        button.mAlpha.SetCurrent(MvSkipHint::kFillingAlpha);
        button.mLight.SetCurrent(1);
        button.mFill.SetCurrent(row.fill);
        FrameworkX::MemoryImage target;
        target.Allocate(4, 8);
        std::fill(target.GetBits(), target.GetBits() + 4 * 8, 0xFF000000u);
        target.MarkBitsChanged();
        FrameworkX::Graphics g(&target);
        button.Draw(&g);
        for (int y = 0; y < 8; ++y)
        {
            // Reads the green channel of the pixel in column 1 of row y.
            const int green = int((target.GetBits()[y * 4 + 1] >> 8) & 0xFF);
            if (y >= 8 - row.litRows)
                EXPECT_GE(green, 250) << row.fill << " row " << y;
            else
                EXPECT_NEAR(green, 60, 4) << row.fill << " row " << y;
        }
    }
}

} // namespace
