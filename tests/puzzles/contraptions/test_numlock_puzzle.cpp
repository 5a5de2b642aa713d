// The number lock on the fake host: the opening, the close button from the
// first update, the solve through the stage pictures by stepping updates,
// the one-stage lock, the disabled lock, and the mended code and stage count.

#include "puzzles/contraptions/mv_numlock_puzzle.h"

#include "graphics/xe_font_data.h"
#include "graphics/xe_image_font.h"
#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace puzzletest;

namespace
{

// A gate lock of three 420 x 300 stages stands at ((1024 - 420) / 2,
// 768 - 300 - 78) = (302, 390); its wheels at x 500, 543, 586, y 523.
class NumlockTest : public PuzzleFixture
{
protected:
    NumlockTest()
    {
        for (int i = 0; i < 3; ++i)
            mHost->AddImage("GATE_" + std::to_string(i), 420, 300);
        mHost->AddImage("ONE_0", 600, 400);
        mHost->AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        mHost->AddImage("nl1_num_lock_overlay", 330, 140);
        for (const char* font : {"MV_FONT_TEXT", "MV_FONT_NUM_LOCK1", "MV_FONT_DLG_HEADER"})
            mHost->AddFont(font);
        // Every wheel starts at 4.
        platform::SetRandSource([] { return 4; });
    }

    MvNumlockPuzzle* Open(const std::string& prefix, int stages, int code, bool enabled = true)
    {
        return MvNumlockPuzzle::OpenOver(mHost, prefix, stages, "GateOpen", code, enabled);
    }

    // Clicks each wheel until it shows its digit, letting every roll end.
    void Dial(MvNumlockPuzzle* lock, const std::vector<int>& digits)
    {
        for (size_t i = 0; i < digits.size(); ++i)
            for (int n = 0; n < 10 && lock->mRules.Wheels()[i].mDigit != digits[i]; ++n)
            {
                const FrameworkX::Rect r = lock->mRules.Wheels()[i].mRect;
                lock->MouseDown(r.mX + 2, r.mY + 2, 1);
                for (int t = 0; t < MvNumlockWheel::kRollTime; ++t)
                    lock->UpdateF(1);
            }
    }
};

} // namespace

TEST_F(NumlockTest, OpensWithTheCloseButtonWorkingAtOnce)
{
    MvNumlockPuzzle* lock = Open("GATE_", 3, 375);
    EXPECT_EQ(mHost->mCalls.front(), "cursor 0");
    EXPECT_EQ(mHost->Calls("dialog"),
              std::vector<std::string>{"dialog 0 MV_HELP_NUMLOCK_01|MV_HELP_NUMLOCK_02"});
    EXPECT_EQ(mHost->mProfile["NumlockHelpShown"], 1);
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    EXPECT_EQ(lock->mState, MvNumlockPuzzle::kOpening);
    EXPECT_EQ(lock->mPanelPos.x, 302);
    EXPECT_EQ(lock->mPanelPos.y, 390);
    EXPECT_EQ(lock->mCloseButton->mX, 302 + 420 - 40 - 3);
    EXPECT_EQ(lock->mCloseButton->mY, 690);
    EXPECT_EQ(lock->mRules.Wheels()[1].mRect, FrameworkX::Rect(543, 523, 22, 42));
    EXPECT_EQ(lock->mWheelFontId, "MV_FONT_DLG_HEADER");
    EXPECT_TRUE(lock->mCloseButton->mVisible);
    EXPECT_FALSE(lock->mCloseButton->mDisabled);

    Step(1);
    lock->ButtonClicked(0);
    EXPECT_EQ(lock->mState, MvNumlockPuzzle::kClosing);
    EXPECT_TRUE(lock->mCloseButton->mDisabled);
    Step(MvNumlockPuzzle::kFadeUpdates - 1);
    EXPECT_EQ(mHost->mLevel.mChildren.size(), 1u);
    Step(1);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("GateOpen"));
    Step(3);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

// Three clicks a second on one wheel come as the window counts them:
// down, up, double click, up, and again. Every one of them turns it.
TEST_F(NumlockTest, QuickClicksEachTurnTheWheel)
{
    MvNumlockPuzzle* lock = Open("GATE_", 3, 375);
    Step(MvNumlockPuzzle::kFadeUpdates);
    mHost->mCalls.clear();
    const FrameworkX::Rect r = lock->mRules.Wheels()[0].mRect;
    for (int click : {1, 2, 1, 2})
    {
        lock->MouseDown(r.mX + 2, r.mY + 2, click);
        lock->MouseUp(r.mX + 2, r.mY + 2, 1);
        Step(33);
    }
    EXPECT_EQ(lock->mRules.Wheels()[0].mDigit, 8);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_RuneSlideNumLock").size(), 4u);
}

TEST_F(NumlockTest, OpensThroughItsStagePicturesThenWritesTheKey)
{
    MvNumlockPuzzle* lock = Open("GATE_", 3, 375);
    Step(MvNumlockPuzzle::kFadeUpdates);
    EXPECT_EQ(lock->mState, MvNumlockPuzzle::kPlaying);
    mHost->mCalls.clear();
    Dial(lock, {3, 7, 5});
    // 4 -> 3 wraps through 9 and 0: nine clicks, then three and one.
    EXPECT_EQ(mHost->Calls("sfx MvSFX_RuneSlideNumLock").size(), 9u + 3u + 1u);
    EXPECT_EQ(lock->mState, MvNumlockPuzzle::kPlaying); // checked on the update

    Step(1);
    EXPECT_EQ(lock->mState, MvNumlockPuzzle::kNextPicture);
    EXPECT_EQ(mHost->mCalls.back(), "sfx MvSFX_gen_NumlockUnlocks");
    // Each picture fades in over 60 / 3 updates, then the lock closes over 30.
    std::vector<std::string> pictures;
    int updates = 0;
    while (!mHost->mLevelData.IfExistsBool("GateOpen") && updates < 200)
    {
        Step(1);
        ++updates;
        if (pictures.empty() || pictures.back() != lock->mAnimator.mNextImageId)
            pictures.push_back(lock->mAnimator.mNextImageId);
    }
    EXPECT_EQ(updates, 1 + 20 + 1 + 20 + 1 + 30);
    EXPECT_EQ(pictures, (std::vector<std::string>{"GATE_1", "GATE_2"}));
    EXPECT_TRUE(mHost->mLevelData.GetBool("GateOpen"));
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(NumlockTest, OneStageLocksDisabledLocksAndMendedArguments)
{
    struct Case
    {
        const char* name;
        int stages;
        int code;
        bool enabled;
        std::vector<int> dial;
        bool solves;
        const char* logged; // part of a log line, "" for none
    };
    const Case cases[] = {
        {"one stage", 1, 123, true, {1, 2, 3}, true, ""},
        {"code 7 is 007", 1, 7, true, {0, 0, 7}, true, ""},
        {"stage count 0 counts as 1", 0, 123, true, {1, 2, 3}, true, "stage count of 0"},
        {"code 1234 keeps 234", 1, 1234, true, {2, 3, 4}, true, "code 1234"},
        {"disabled", 1, 123, false, {1, 2, 3}, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mHost->ClearUp();
        mHost->mCalls.clear();
        mHost->mLevelData = MvCustomData();
        MvNumlockPuzzle* lock = Open("ONE_", c.stages, c.code, c.enabled);
        EXPECT_TRUE(lock->mSingleStage);
        EXPECT_EQ(lock->mPanelPos.y, (768 - 400) / 2); // centred
        EXPECT_EQ(lock->mRules.Wheels()[2].mRect.mX, 212 + 174 + 204);
        EXPECT_EQ(mHost->Calls("log").size(), *c.logged ? 1u : 0u);
        if (*c.logged)
        {
            EXPECT_NE(mHost->Calls("log")[0].find(c.logged), std::string::npos);
        }
        Step(MvNumlockPuzzle::kFadeUpdates);
        Dial(lock, c.dial);
        Step(1);
        if (!c.solves)
        {
            Step(100);
            EXPECT_EQ(lock->mState, MvNumlockPuzzle::kPlaying);
            lock->ButtonClicked(0);
            Step(MvNumlockPuzzle::kFadeUpdates);
            EXPECT_TRUE(mHost->mLevel.mChildren.empty());
            EXPECT_FALSE(mHost->mLevelData.IfExistsBool("GateOpen"));
            continue;
        }
        EXPECT_EQ(lock->mState, MvNumlockPuzzle::kNextPicture);
        Step(1); // closes right after the sound, with no picture change
        EXPECT_EQ(lock->mState, MvNumlockPuzzle::kClosing);
        EXPECT_EQ(lock->mAnimator.mImageId, "ONE_0");
        Step(MvNumlockPuzzle::kFadeUpdates);
        EXPECT_TRUE(mHost->mLevelData.GetBool("GateOpen"));
    }
}

TEST_F(NumlockTest, RefusesAMissingPictureBeforeAddingAnything)
{
    struct Case
    {
        const char* name;
        const char* prefix;
        int stages;
        const char* missing;
    };
    const Case cases[] = {
        {"a later stage", "GATE_", 4, "GATE_3"},
        {"the overlay", "ONE_", 1, "nl1_num_lock_overlay"},
        {"the wheels' font", "GATE_", 3, "MV_FONT_DLG_HEADER"},
    };
    for (const Case& c : cases)
    {
        mHost->mImages.erase("nl1_num_lock_overlay");
        mHost->mFonts.erase("MV_FONT_DLG_HEADER");
        if (std::string(c.missing) != "nl1_num_lock_overlay")
            mHost->AddImage("nl1_num_lock_overlay", 330, 140);
        if (std::string(c.missing) != "MV_FONT_DLG_HEADER")
            mHost->AddFont("MV_FONT_DLG_HEADER");
        mHost->mCalls.clear();
        try
        {
            Open(c.prefix, c.stages, 123);
            ADD_FAILURE() << c.name << ": opened";
        }
        catch (const std::exception& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.missing), std::string::npos) << e.what();
        }
        EXPECT_TRUE(mHost->mLevel.mChildren.empty()) << c.name;
        EXPECT_TRUE(mHost->mCalls.empty()) << c.name;
    }
}

namespace
{

// The gate lock's wheels draw in the game's title font (MV_FONT_DLG_HEADER)
// in windows of 22 x 42: at its own size its digits overrun a window, so the
// lock draws them with a copy scaled to fit, kDigitPad to spare on each side.
TEST(NumlockWheelFont, TheTitleDigitsAreScaledToFitTheGateWindows)
{
    const std::string path = std::string(XE_TEST_DATA_DIR) + "/../game/fonts/title.txt";
    // The manager brings the picture decoders the glyph sheets need.
    FrameworkX::ResourceManager manager;
    FrameworkX::ImageFont title(static_cast<FrameworkX::ImageRegistryHost*>(nullptr), path);
    ASSERT_TRUE(title.mSharedData && title.mSharedData->mLoaded);
    title.AddTag("Shadow");
    title.Prepare();
    const int w = 22;
    const int h = 42;
    ASSERT_GT(title.StringWidth("8"), 0);
    EXPECT_LT(MvNumlockPuzzle::WheelFitScale(&title, w, h), 1.0);

    std::unique_ptr<FrameworkX::Font> fitted = MvNumlockPuzzle::FittedWheelFont(&title, w, h);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(MvNumlockPuzzle::WheelFitScale(fitted.get(), w, h), 1.0);
    for (char d = '0'; d <= '9'; ++d)
    {
        SCOPED_TRACE(d);
        const int width = fitted->StringWidth(std::string(1, d));
        EXPECT_LE(width, w - 2 * MvNumlockPuzzle::kDigitPad);
        // Still a wheel's digit, not a speck.
        EXPECT_GE(width, 8);
    }
    EXPECT_LE(fitted->GetHeight() - fitted->GetAscentPadding(),
              h - 2 * MvNumlockPuzzle::kDigitPad);
    // A font that fits is drawn as it is.
    EXPECT_FALSE(MvNumlockPuzzle::FittedWheelFont(&title, 200, 200));
}

} // namespace
