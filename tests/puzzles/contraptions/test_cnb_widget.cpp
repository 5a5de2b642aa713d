// The code lock on the fake host: its counting as one table of key
// sequences, the win's timing, the keys during the closing, the opening's
// order and its refusal to open with a picture missing.

#include "puzzles/contraptions/mv_cnb_widget.h"

#include "graphics/xe_graphics.h"
#include "level/xe_game_object.h"
#include "widgets/xe_widget_button.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace
{

// The lock's pictures and fonts.
void AddLockContent(FakePuzzleHost& host)
{
    host.AddImage("cnb_lock_bg", 400, 520);
    host.AddImage("MV_IMG_CMN_BOOK_CLOSE", 60, 30, 3);
    host.AddImage("cnb_enter_button", 250, 50, 3);
    for (int d = 1; d <= 9; ++d)
        host.AddImage("cnb_" + std::to_string(d), 80, 80, 3);
    host.AddFont("MV_FONT_CNB");
    host.AddFont("MV_FONT_CNB1");
}

class CnBTest : public PuzzleFixture
{
protected:
    CnBTest() { AddLockContent(*mHost); }
    // Opened over the fake level and played until its buttons wake.
    MvCnBWidget* OpenLock(int answer)
    {
        mObject.mCsData.SetVal("Answer", answer);
        MvCnBWidget* lock = MvCnBWidget::OpenOver(mHost, &mObject, "LockOpen");
        Step(MvPuzzleWidget::kPanelOpenUpdates);
        return lock;
    }
    // 'E' is enter, digits are digits.
    void Press(MvCnBWidget* lock, const std::string& keys)
    {
        for (char k : keys)
        {
            lock->ButtonClicked(k == 'E' ? MvCnBWidget::kEnterId : k - '0');
            Step(1); // the typed texts refresh on the next update
        }
    }

    MvGameObject mObject{nullptr, nullptr};
};

TEST_F(CnBTest, CountsAndLabelledGuessesForKeySequences)
{
    struct Case
    {
        int answer;
        const char* keys;
        const char* counts; // the rules' entry: digits, or "cows bulls"
        bool entryMode;     // the top line shows digits being keyed in
        const char* listed; // the newest guess in the list, labelled
        const char* sound;  // the last sound
        int state;
    };
    const Case cases[] = {
        {123, "123E", "0 3", false, "123   3 right places   0 wrong places",
         "sfx MvSFX_s5_sc5_arcade_machine_puzzle_won", MvCnBWidget::kSolvedWait},
        {123, "321E", "2 1", false, "321   1 right place   2 wrong places",
         "sfx MvSFX_s0_sc6_ElectricPuzzle_Bad_Move", MvCnBWidget::kPlaying},
        {123, "456E", "0 0", false, "456   0 right places   0 wrong places",
         "sfx MvSFX_s0_sc6_ElectricPuzzle_Bad_Move", MvCnBWidget::kPlaying},
        // Two digits are checked as they are.
        {123, "12E", "0 2", false, "12   2 right places   0 wrong places",
         "sfx MvSFX_s0_sc6_ElectricPuzzle_Bad_Move", MvCnBWidget::kPlaying},
        // One entered 1 counts both 1s of the code.
        {112, "231E", "3 0", false, "231   0 right places   3 wrong places",
         "sfx MvSFX_s0_sc6_ElectricPuzzle_Bad_Move", MvCnBWidget::kPlaying},
        {123, "152E", "1 1", false, "152   1 right place   1 wrong place",
         "sfx MvSFX_s0_sc6_ElectricPuzzle_Bad_Move", MvCnBWidget::kPlaying},
        {123, "415E", "1 0", false, "415   0 right places   1 wrong place",
         "sfx MvSFX_s0_sc6_ElectricPuzzle_Bad_Move", MvCnBWidget::kPlaying},
        // A fourth digit is ignored.
        {123, "1234E", "0 3", false, "123   3 right places   0 wrong places",
         "sfx MvSFX_s5_sc5_arcade_machine_puzzle_won", MvCnBWidget::kSolvedWait},
        // The next digit after a check starts a new entry; the guess stays
        // listed.
        {123, "456E7", "7", true, "456   0 right places   0 wrong places", "sfx MvSFX_cnbBtn",
         MvCnBWidget::kPlaying},
        // A second enter checks nothing more.
        {123, "456EE", "0 0", false, "456   0 right places   0 wrong places", "sfx MvSFX_cnbBtn",
         MvCnBWidget::kPlaying},
    };
    // Labels told apart by the counts' kind, as the strings allow.
    mHost->mStrings = {{"s04_sc05_cnb2", "wrong places|right places"},
                       {"s04_sc05_cnb3", "wrong place|right places"},
                       {"s04_sc05_cnb4", "wrong places|right place"},
                       {"s04_sc05_cnb5", "wrong place|right place"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.answer) + " / " + c.keys);
        mHost->mCalls.clear();
        MvCnBWidget* lock = OpenLock(c.answer);
        Press(lock, c.keys);
        EXPECT_EQ(lock->mRules.mEntry, c.counts);
        EXPECT_EQ(lock->mEntryMode, c.entryMode);
        EXPECT_EQ(lock->mEntryText.mText, c.entryMode ? c.counts : "");
        // The newest guess heads the list, typed in letter by letter.
        EXPECT_EQ(lock->mFeedbackText.mText, c.listed);
        const std::vector<std::string> listed =
            lock->ListedLines(mHost->PuzzleFont(MvCnBWidget::kCountsFont));
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0], c.listed);
        EXPECT_EQ(mHost->mCalls.back(), c.sound);
        EXPECT_EQ(lock->mState, c.state);
        // Each key sounds once; a check adds its verdict.
        const size_t keys = std::string(c.keys).size();
        EXPECT_EQ(mHost->Calls("sfx MvSFX_cnbBtn").size(), keys);
        EXPECT_FALSE(mHost->mLevelData.IfExistsBool("LockOpen"));
        mHost->ClearUp();
    }
}

// Enter before any digit checks nothing: no "0 0" for an empty guess, no
// line in the list, no verdict; the keys then work as ever.
TEST_F(CnBTest, AnEnterBeforeAnyDigitChecksNothing)
{
    MvCnBWidget* lock = OpenLock(123);
    Press(lock, "EE");
    EXPECT_TRUE(lock->mRules.mGuesses.empty());
    EXPECT_TRUE(lock->mEntryMode);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_s0_sc6_ElectricPuzzle_Bad_Move").size(), 0u);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_cnbBtn").size(), 2u);
    Press(lock, "123E");
    EXPECT_EQ(lock->mRules.mGuesses.size(), 1u);
    EXPECT_EQ(lock->mState, MvCnBWidget::kSolvedWait);
}

TEST_F(CnBTest, TheWindowListsTheGuessesNewestFirstAsManyAsFit)
{
    // Nothing is listed before the first check.
    MvCnBWidget* lock = OpenLock(472);
    FrameworkX::Font* font = mHost->PuzzleFont(MvCnBWidget::kCountsFont);
    EXPECT_TRUE(lock->ListedLines(font).empty());
    EXPECT_TRUE(lock->mFeedbackText.mText.empty());
    Press(lock, "123E456E478E");
    // Without a bar the labels split at the first space.
    mHost->mStrings["s04_sc05_cnb2"] = "misplaced in place";
    mHost->mStrings["s04_sc05_cnb4"] = "misplaced|in place";
    const std::vector<std::string> listed = lock->ListedLines(font);
    // Rows of 20 pixels from 88 to the window's bottom at 147: two.
    ASSERT_EQ(MvCnBWidget::ListedRows(font), 2);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], "478   2 in place   0 misplaced");
    EXPECT_EQ(listed[1], "456   1 in place   0 misplaced");
    EXPECT_EQ(lock->mRules.mGuesses.size(), 3u);
}

TEST_F(CnBTest, TheWinShowsItsTextThenClosesAndWritesTheKey)
{
    MvCnBWidget* lock = OpenLock(123);
    Press(lock, "123");
    lock->ButtonClicked(MvCnBWidget::kEnterId);
    // Nothing can be pressed while the solved panel shows.
    EXPECT_TRUE(lock->mCloseButton->mDisabled);
    for (XeWidgetButton* b : lock->mButtons)
        EXPECT_TRUE(b->mDisabled);
    Step(MvCnBWidget::kSolvedWaitUpdates - 1);
    EXPECT_EQ(lock->mState, MvCnBWidget::kSolvedWait);
    Step(1);
    EXPECT_EQ(lock->mState, MvCnBWidget::kSuccessText);
    EXPECT_EQ(lock->mEntryText.mText, "s04_sc05_cnb1");
    EXPECT_TRUE(lock->mEntryMode);
    Step(MvCnBWidget::kSuccessTextUpdates - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("LockOpen"));
    Step(1);
    // The key is written as the closing starts; the panel is gone 20 later.
    EXPECT_EQ(lock->mState, MvCnBWidget::kClosing);
    EXPECT_TRUE(mHost->mLevelData.GetBool("LockOpen"));
    Step(MvPuzzleWidget::kPanelCloseUpdates - 1);
    EXPECT_TRUE(mHost->mLevel.HasChild(lock));
    Step(1);
    EXPECT_FALSE(mHost->mLevel.HasChild(lock));
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(CnBTest, KeysDuringTheOpeningOrTheClosingDoNothing)
{
    mObject.mCsData.SetVal("Answer", 123);
    MvCnBWidget* lock = MvCnBWidget::OpenOver(mHost, &mObject, "LockOpen");
    // Opening: all eleven buttons asleep, and a key that still arrives is lost.
    Step(MvPuzzleWidget::kPanelOpenUpdates - 1);
    EXPECT_TRUE(lock->mCloseButton->mDisabled);
    EXPECT_EQ(lock->mButtons.size(), 10u);
    lock->ButtonClicked(1);
    EXPECT_TRUE(lock->mRules.mEntry.empty());
    Step(1);
    EXPECT_FALSE(lock->mCloseButton->mDisabled);

    Press(lock, "123");
    lock->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    for (XeWidgetButton* b : lock->mButtons)
        EXPECT_TRUE(b->mDisabled);
    // Enter with the right code during the closing fade neither checks nor
    // brings the panel back.
    lock->ButtonClicked(MvCnBWidget::kEnterId);
    EXPECT_EQ(lock->mState, MvCnBWidget::kClosing);
    EXPECT_FALSE(lock->mRules.mChecked);
    Step(MvPuzzleWidget::kPanelCloseUpdates);
    EXPECT_EQ(lock->mState, MvCnBWidget::kGone);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("LockOpen"));
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(CnBTest, TheOpeningSetsTheCursorCoversTheLevelAndPlacesThePanel)
{
    MvCnBWidget* lock = OpenLock(123);
    EXPECT_EQ(mHost->mCalls.front(), "cursor 0");
    EXPECT_EQ(mHost->mLevel.mChildren.back(), lock);
    EXPECT_EQ(lock->mWidth, 1024);
    EXPECT_EQ(lock->mHeight, 768);
    // Centred across; vertically in the level less 90 pixels.
    EXPECT_FLOAT_EQ(lock->mPanelPos.x, 312.0f);
    EXPECT_FLOAT_EQ(lock->mPanelPos.y, 79.0f);
    EXPECT_EQ(lock->mCloseButton->mX, 312 + 400 - 60);
    EXPECT_EQ(lock->mCloseButton->mY, 79 + 520);
    // Digit 5 sits in the middle of the keypad.
    EXPECT_EQ(lock->mButtons[5]->mX, 312 + 48 + 87);
    EXPECT_EQ(lock->mButtons[5]->mY, 79 + 165 + 87);
    EXPECT_TRUE(lock->CoversLevelKeys());
    // The first opening says what the lock wants.
    EXPECT_EQ(mHost->Calls("dialog 0 MV_INTF_CNBHELP|MV_INTF_CNBHELP_BODY").size(), 1u);
    EXPECT_EQ(mHost->mProfile["CodeLockHelpShown"], 1);
}

TEST_F(CnBTest, AMissingPictureOrFontOpensNothing)
{
    for (const char* missing : {"cnb_7", "cnb_enter_button", "MV_FONT_CNB"})
    {
        SCOPED_TRACE(missing);
        auto host = std::make_shared<FakePuzzleHost>();
        AddLockContent(*host);
        host->mImages.erase(missing);
        host->mFonts.erase(missing);
        EXPECT_THROW(MvCnBWidget::OpenOver(host, &mObject, "LockOpen"),
                     FrameworkX::ResourceManagerException);
        EXPECT_TRUE(host->mLevel.mChildren.empty());
        EXPECT_TRUE(host->mCalls.empty());
    }
}

TEST_F(CnBTest, DrawsItsBackdropUpTo200ThenThePanelAndNothingOnceGone)
{
    MvCnBWidget* lock = OpenLock(123);
    const auto drawn = [&]
    {
        xetest::RecordingImage dest(1024, 768);
        FrameworkX::Graphics g(&dest);
        lock->Draw(&g);
        return dest.mCalls;
    };
    auto calls = drawn();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].mKind, xetest::RecordingImage::Kind::kFillRect);
    EXPECT_EQ(calls[0].mColor.mAlpha, 200);
    EXPECT_EQ(calls[1].mSource, mHost->PuzzleImage("cnb_lock_bg"));
    EXPECT_EQ(calls[1].mX, 312);
    EXPECT_EQ(calls[1].mY, 79);
    EXPECT_EQ(calls[1].mColor.mAlpha, 255);

    lock->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    Step(MvPuzzleWidget::kPanelCloseUpdates / 2);
    calls = drawn();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_NEAR(calls[0].mColor.mAlpha, 100, 2);
    EXPECT_NEAR(calls[1].mColor.mAlpha, 127, 2);
    Step(MvPuzzleWidget::kPanelCloseUpdates / 2);
    EXPECT_TRUE(drawn().empty());
}

} // namespace
