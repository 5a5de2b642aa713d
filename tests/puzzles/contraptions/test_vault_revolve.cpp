// The vault dials on the fake host: which dial the profile opens, a turn's
// timing and the win's, the knob's cels through real turns, the stored
// shuffle count after a closing (absurd counts included), the refusal to
// open with a picture missing, and the drawing.

#include "puzzles/contraptions/mv_vault_revolve.h"

#include "graphics/xe_graphics.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_widget_skip_button.h"
#include "widgets/xe_widget_button.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <climits>

using namespace puzzletest;

namespace
{

void AddVaultContent(FakePuzzleHost& host)
{
    host.AddImage("s06_sc01_vault_bg", 1024, 768);
    host.AddImage("s06_sc01_vault_easy_bg", 1024, 768);
    host.AddImage("MV_IMG_CMN_BOOK_CLOSE", 60, 30, 3);
    host.AddImage("s06_sc01_vault_knob", 120, 120, 40);
    host.AddImage("s06_sc01_vault_button", 48, 48, 13);
    host.AddImage("s06_sc01_vault_press_clock", 60, 40, 3);
    host.AddImage("s06_sc01_vault_press_anticlock", 60, 40, 3);
    host.AddImage("MV_IMG_INTF_DIALOG_BUTTON", 150, 44, 3);
    host.AddFont("MV_FONT_DLG_BUTTON");
}

class VaultTest : public PuzzleFixture
{
protected:
    VaultTest() { AddVaultContent(*mHost); }
    // Opened with the shuffle's draws scripted and played until the buttons
    // wake.
    MvVaultRevolve* OpenVault(std::initializer_list<int> draws)
    {
        mHost->mNextRandoms.assign(draws.begin(), draws.end());
        MvVaultRevolve* vault = MvVaultRevolve::OpenOver(mHost, &mObject, "VaultOpen");
        Step(MvPuzzleWidget::kPanelOpenUpdates);
        EXPECT_EQ(vault->mState, MvVaultRevolve::kPlaying);
        return vault;
    }
    // A rotate button pressed and the turn played out, with the update that
    // wakes the buttons again.
    void Turn(MvVaultRevolve* vault, int button)
    {
        vault->ButtonClicked(button);
        Step(MvVaultRevolve::kTurnUpdates + 1);
    }
    // Updates as the widget tree runs them: the puzzles, then their
    // children (the skip button fills in its own Update).
    void StepTree(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            Step();
            for (FrameworkX::Widget* puzzle : mHost->mLevel.mChildren)
                for (FrameworkX::Widget* child : puzzle->mChildren)
                    child->Update();
        }
    }
    // The close and the four rotate buttons.
    static bool AllAsleep(const MvVaultRevolve* vault)
    {
        bool asleep = vault->mCloseButton->mDisabled;
        for (size_t i = 0; i < 4; ++i)
            asleep = asleep && vault->mButtons[i]->mDisabled;
        return asleep;
    }
    // The easy dial, opened while the profile shows hints.
    MvVaultRevolveEasy* OpenEasy(std::initializer_list<int> draws)
    {
        mHost->mProfile["ShowHints"] = 1;
        mHost->mNextRandoms.assign(draws.begin(), draws.end());
        auto* vault = dynamic_cast<MvVaultRevolveEasy*>(
            MvVaultRevolve::OpenOver(mHost, &mObject, "VaultOpen"));
        StepTree(MvPuzzleWidget::kPanelOpenUpdates);
        EXPECT_NE(vault, nullptr);
        return vault;
    }

    MvGameObject mObject{nullptr, nullptr};
};

TEST_F(VaultTest, TheProfilesHintsPickTheEasyDial)
{
    struct Case
    {
        const char* name;
        bool setHints;
        int hints;
        bool easy;
        const char* bg;
        size_t pegs;
        int closeX;
    };
    const Case cases[] = {
        {"hints on", true, 1, true, "s06_sc01_vault_easy_bg", 13, 1024 - 60 - 10},
        {"hints off", true, 0, false, "s06_sc01_vault_bg", 10, 1024 - 60},
        {"no value", false, 0, false, "s06_sc01_vault_bg", 10, 1024 - 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mHost->mProfile.clear();
        if (c.setHints)
            mHost->mProfile["ShowHints"] = c.hints;
        mHost->mCalls.clear();
        MvVaultRevolve* vault = OpenVault({0});
        EXPECT_EQ(dynamic_cast<MvVaultRevolveEasy*>(vault) != nullptr, c.easy);
        EXPECT_EQ(vault->mBgImageId, c.bg);
        EXPECT_EQ(vault->mPegs.size(), c.pegs);
        EXPECT_EQ(vault->mRules.mSlots.size(), c.pegs);
        EXPECT_EQ(mHost->mCalls.front(), "cursor 0");
        EXPECT_EQ(mHost->mLevel.mChildren.back(), vault);
        EXPECT_EQ(vault->mWidth, 1024);
        EXPECT_EQ(vault->mHeight, 768);
        EXPECT_EQ(vault->mCloseButton->mX, c.closeX);
        EXPECT_EQ(vault->mCloseButton->mY, 768 - 30);
        // The easy dial adds the skip button.
        ASSERT_EQ(vault->mButtons.size(), c.easy ? 5u : 4u);
        // The shuffle is silent and still: one move of the left ring.
        EXPECT_TRUE(mHost->Calls("sfx").empty());
        EXPECT_FALSE(vault->mRules.Solved());
        for (const MvVaultRevolve::Peg& peg : vault->mPegs)
        {
            EXPECT_FALSE(peg.mMoving);
            EXPECT_FALSE(peg.mMover.IsMoving());
        }
        mHost->ClearUp();
    }
}

TEST_F(VaultTest, TheHelpComesWithTheFirstOpeningOfEitherDialOnly)
{
    mHost->mProfile["ShowHints"] = 1;
    OpenVault({0});
    EXPECT_EQ(mHost->Calls("dialog"),
              (std::vector<std::string>{"dialog 0 MV_INTF_VAULTHELP|MV_HELP_VAULT_HELP01"}));
    EXPECT_EQ(mHost->mProfile["VaultHelpShown"], 1);
    mHost->ClearUp();
    mHost->mCalls.clear();
    mHost->mProfile["ShowHints"] = 0;
    OpenVault({0});
    EXPECT_TRUE(mHost->Calls("dialog").empty());
}

TEST_F(VaultTest, TheWinningTurnClosesAndTheKeyComesAtTheEndOfTheFade)
{
    // Shuffled by one clockwise turn of the left knob; the anticlockwise
    // turn (button 2) solves it.
    MvVaultRevolve* vault = OpenVault({0});
    mHost->mCalls.clear();
    vault->ButtonClicked(2);
    EXPECT_EQ(mHost->mCalls, (std::vector<std::string>{"sfx MvSFX_RotatePuzzleBtn",
                                                       "sfx MvSFX_RotatePuzzlePegsRotate"}));
    EXPECT_EQ(vault->mState, MvVaultRevolve::kTurning);
    EXPECT_TRUE(AllAsleep(vault));
    // A second press while the pegs slide starts nothing.
    vault->ButtonClicked(1);
    EXPECT_EQ(mHost->mCalls.size(), 2u);

    Step(MvVaultRevolve::kTurnUpdates - 1);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kTurning);
    Step(1);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kClosing);
    EXPECT_TRUE(vault->mSolved);
    EXPECT_TRUE(AllAsleep(vault));
    Step(MvPuzzleWidget::kPanelCloseUpdates - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("VaultOpen"));
    EXPECT_TRUE(mHost->mLevel.HasChild(vault));
    Step(1);
    EXPECT_TRUE(mHost->mLevelData.GetBool("VaultOpen"));
    EXPECT_FALSE(mHost->mLevel.HasChild(vault));
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kGone);
}

TEST_F(VaultTest, AFailedTurnWakesTheButtonsAndThePegsRestOnTheirPlaces)
{
    MvVaultRevolve* vault = OpenVault({2});
    vault->ButtonClicked(3); // the right ring on by one more
    Step(MvVaultRevolve::kTurnUpdates);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kOpening);
    EXPECT_FALSE(vault->mSolved);
    Step(1);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kPlaying);
    EXPECT_FALSE(AllAsleep(vault));
    const MvVaultLayout& layout = MvVaultLayout::Hard();
    for (size_t place = 0; place < layout.mPlaces.size(); ++place)
    {
        const MvVaultRevolve::Peg& peg = vault->mPegs[size_t(vault->mRules.mSlots[place])];
        EXPECT_FALSE(peg.mMoving);
        EXPECT_FLOAT_EQ(peg.mMover.GetPos().x, layout.mPlaces[place].x) << place;
        EXPECT_FLOAT_EQ(peg.mMover.GetPos().y, layout.mPlaces[place].y) << place;
    }
    // Four more clockwise turns of the right ring make six: home again.
    for (int i = 0; i < 3; ++i)
        Turn(vault, 3);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kPlaying);
    vault->ButtonClicked(3);
    Step(MvVaultRevolve::kTurnUpdates);
    EXPECT_TRUE(vault->mSolved);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kClosing);
}

TEST_F(VaultTest, TheKnobRestsOnItsQuarterCelsAndTurnsBack)
{
    MvVaultRevolve* vault = OpenVault({2});
    const auto cel = [&](int knob)
    { return MvVaultKnobTurn::Cel(vault->mKnobs[knob].mAngle.GetVal()); };
    std::vector<int> cels;
    for (int i = 0; i < 5; ++i)
    {
        Turn(vault, 1);
        cels.push_back(cel(0));
    }
    EXPECT_EQ(cels, (std::vector<int>{10, 20, 29, 39, 10}));
    // Halfway through a turn the knob stands between its rests.
    vault->ButtonClicked(2);
    Step(MvVaultRevolve::kTurnUpdates / 2 + 1);
    EXPECT_EQ(cel(0), 5);
    Step(MvVaultRevolve::kTurnUpdates / 2);
    EXPECT_EQ(cel(0), 0);
    Step(1);
    cels.clear();
    for (int i = 0; i < 4; ++i)
    {
        Turn(vault, 2);
        cels.push_back(cel(0));
    }
    EXPECT_EQ(cels, (std::vector<int>{29, 20, 10, 0}));
    // The right knob never moved.
    EXPECT_EQ(cel(1), 0);
}

TEST_F(VaultTest, AnUnsolvedClosingShortensTheNextShuffle)
{
    struct Case
    {
        const char* name;
        bool stored;
        int count;
        bool solve;
        int after;       // the stored value after the closing
        size_t draws;    // the moves the shuffle drew
        const char* log; // a line the opening logs, or empty
    };
    const Case cases[] = {
        {"35", true, 35, false, 25, 35, ""},
        {"15", true, 15, false, 5, 15, ""},
        {"11", true, 11, false, 1, 11, ""},
        {"10 stays", true, 10, false, 10, 10, ""},
        {"3 stays", true, 3, false, 3, 3, ""},
        {"solved keeps it", true, 35, true, 35, 35, ""},
        {"absent", false, 0, false, 0, 1, ""},
        {"zero", true, 0, false, 0, 1, ""},
        {"negative", true, -7, false, -7, 1, "is negative"},
        {"INT_MIN", true, INT_MIN, false, INT_MIN, 1, "is negative"},
        {"huge", true, INT_MAX, false, INT_MAX - 10, MvVaultRules::kMaxShuffle,
         "is beyond the longest shuffle"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mObject.mCsData = MvCustomData();
        if (c.stored)
            mObject.mCsData.SetVal("InitialRevolve", c.count);
        mHost->mCalls.clear();
        // Draws of 0 only: the left ring clockwise, never an undo.
        mHost->mNextRandoms.assign(c.draws, 0);
        MvVaultRevolve* vault = MvVaultRevolve::OpenOver(mHost, &mObject, "VaultOpen");
        EXPECT_TRUE(mHost->mNextRandoms.empty());
        const std::vector<std::string> logs = mHost->Calls("log");
        if (*c.log)
        {
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_NE(logs[0].find(c.log), std::string::npos) << logs[0];
        }
        else
            EXPECT_TRUE(logs.empty());
        Step(MvPuzzleWidget::kPanelOpenUpdates);
        if (c.solve)
        {
            // Solved by turning the left ring on to six turns in all.
            const int left = int(6 - c.draws % 6) % 6;
            for (int i = 0; i < left; ++i)
                Turn(vault, 1);
            EXPECT_EQ(vault->mState, MvVaultRevolve::kClosing);
        }
        else
            vault->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
        Step(MvPuzzleWidget::kPanelCloseUpdates);
        EXPECT_EQ(vault->mState, MvVaultRevolve::kGone);
        EXPECT_EQ(mHost->mLevelData.IfExistsBool("VaultOpen"), c.solve);
        EXPECT_EQ(mObject.mCsData.IfExistsInt("InitialRevolve"), c.stored);
        EXPECT_EQ(mObject.mCsData.GetInt("InitialRevolve"), c.after);
        mHost->ClearUp();
        mHost->mLevelData = MvCustomData();
    }
}

TEST_F(VaultTest, ButtonsSleepWhileThePanelFadesIn)
{
    mHost->mNextRandoms.assign({1});
    MvVaultRevolve* vault = MvVaultRevolve::OpenOver(mHost, &mObject, "VaultOpen");
    Step(MvPuzzleWidget::kPanelOpenUpdates - 1);
    EXPECT_TRUE(AllAsleep(vault));
    mHost->mCalls.clear();
    vault->ButtonClicked(1);
    vault->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_TRUE(mHost->mCalls.empty());
    EXPECT_EQ(vault->mState, MvVaultRevolve::kOpening);
    Step(1);
    EXPECT_FALSE(AllAsleep(vault));
    // Ids that are no button of the dial do nothing.
    vault->ButtonClicked(5);
    vault->ButtonClicked(-1);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kPlaying);
    EXPECT_TRUE(mHost->mCalls.empty());
}

TEST_F(VaultTest, AMissingPictureOpensNothing)
{
    struct Case
    {
        const char* missing;
        int hints;
    };
    // The easy dial needs its own panel and the skip button's picture and
    // font.
    const Case cases[] = {{"s06_sc01_vault_knob", 0},
                          {"s06_sc01_vault_button", 0},
                          {"s06_sc01_vault_press_anticlock", 0},
                          {"s06_sc01_vault_bg", 0},
                          {"s06_sc01_vault_easy_bg", 1},
                          {"MV_IMG_INTF_DIALOG_BUTTON", 1},
                          {"MV_FONT_DLG_BUTTON", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.missing);
        auto host = std::make_shared<FakePuzzleHost>();
        AddVaultContent(*host);
        host->mImages.erase(c.missing);
        host->mFonts.erase(c.missing);
        host->mProfile["ShowHints"] = c.hints;
        EXPECT_THROW(MvVaultRevolve::OpenOver(host, &mObject, "VaultOpen"),
                     FrameworkX::ResourceManagerException);
        EXPECT_TRUE(host->mLevel.mChildren.empty());
        EXPECT_TRUE(host->mCalls.empty());
    }
}

TEST_F(VaultTest, TheEasyDialsSkipButtonFillsOverTwoMinutesOfPlay)
{
    MvVaultRevolveEasy* vault = OpenEasy({0});
    MvWidgetSkipButton* skip = vault->mSkipHint.Button();
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(vault->mButtons.back(), skip);
    EXPECT_EQ(skip->mId, MvVaultRevolveEasy::kSkipId);
    // At the panel's bottom left, 10 in, above the close button's width.
    EXPECT_EQ(skip->mX, 10);
    EXPECT_EQ(skip->mY, 768 - 10 - 60);
    EXPECT_TRUE(skip->mVisible);
    // Not full: asleep while the rotate buttons wake, and a press that
    // still arrives does nothing.
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_FALSE(vault->mCloseButton->mDisabled);
    vault->ButtonClicked(MvVaultRevolveEasy::kSkipId);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kPlaying);

    // 120 s of play at 10 ms an update after the opening's 30; the dial
    // sees the fill's end on the update after.
    StepTree(12000);
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_NEAR(mObject.mCsData.GetFloat("StoredFillPercentage"), 1.0f, 0.01f);
    StepTree(1);
    EXPECT_FALSE(skip->mDisabled);
    EXPECT_TRUE(mObject.mCsData.GetBool("HintButtonShowing"));
    // A turn puts it to sleep with the others; the failed win test wakes it.
    vault->ButtonClicked(1);
    EXPECT_TRUE(skip->mDisabled);
    Step(MvVaultRevolve::kTurnUpdates + 1);
    EXPECT_FALSE(skip->mDisabled);
}

TEST_F(VaultTest, TheFullSkipButtonWritesTheKeyLikeASolution)
{
    mObject.mCsData.SetVal("HintButtonShowing", true);
    mObject.mCsData.SetVal("InitialRevolve", 35);
    std::vector<int> draws(35, 0);
    mHost->mProfile["ShowHints"] = 1;
    mHost->mNextRandoms.assign(draws.begin(), draws.end());
    auto* vault =
        dynamic_cast<MvVaultRevolveEasy*>(MvVaultRevolve::OpenOver(mHost, &mObject, "VaultOpen"));
    ASSERT_NE(vault, nullptr);
    MvWidgetSkipButton* skip = vault->mSkipHint.Button();
    Step(MvPuzzleWidget::kPanelOpenUpdates - 1);
    EXPECT_TRUE(skip->mDisabled);
    Step(1);
    // Filled before: awake with the others at the end of the opening.
    EXPECT_FALSE(skip->mDisabled);
    mHost->mCalls.clear();
    vault->ButtonClicked(MvVaultRevolveEasy::kSkipId);
    EXPECT_TRUE(vault->mSolved);
    EXPECT_EQ(vault->mState, MvVaultRevolve::kClosing);
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_TRUE(mHost->Calls("sfx").empty());
    Step(MvPuzzleWidget::kPanelCloseUpdates - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("VaultOpen"));
    Step(1);
    EXPECT_TRUE(mHost->mLevelData.GetBool("VaultOpen"));
    // As solved: the shuffle's count stays.
    EXPECT_EQ(mObject.mCsData.GetInt("InitialRevolve"), 35);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(VaultTest, DrawsAnOpaqueBackdropThePanelKnobsAndPegs)
{
    MvVaultRevolve* vault = OpenVault({0});
    const auto drawn = [&]
    {
        xetest::RecordingImage dest(1024, 768);
        FrameworkX::Graphics g(&dest);
        vault->Draw(&g);
        return dest.mCalls;
    };
    auto calls = drawn();
    ASSERT_EQ(calls.size(), 1u + 1u + 2u + 10u);
    EXPECT_EQ(calls[0].mKind, xetest::RecordingImage::Kind::kFillRect);
    EXPECT_EQ(calls[0].mColor.mAlpha, 255);
    EXPECT_EQ(calls[1].mSource, mHost->PuzzleImage("s06_sc01_vault_bg"));
    EXPECT_EQ(calls[1].mX, 0);
    EXPECT_EQ(calls[1].mY, 0);
    EXPECT_EQ(calls[2].mSource, mHost->PuzzleImage("s06_sc01_vault_knob"));
    EXPECT_EQ(calls[2].mX, 313);
    EXPECT_EQ(calls[3].mX, 566);
    // Peg 0 went one place on, to place 1; every peg shows its own number.
    EXPECT_EQ(calls[4].mSource, mHost->PuzzleImage("s06_sc01_vault_button"));
    EXPECT_EQ(calls[4].mX, 326);
    EXPECT_EQ(calls[4].mY, 202);
    for (size_t i = 4; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].mSrc.mY, 48 * int(i - 4));

    vault->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    Step(MvPuzzleWidget::kPanelCloseUpdates / 2);
    calls = drawn();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_NEAR(calls[0].mColor.mAlpha, 127, 2);
    EXPECT_NEAR(calls[2].mColor.mAlpha, 127, 2);
    Step(MvPuzzleWidget::kPanelCloseUpdates / 2);
    EXPECT_TRUE(drawn().empty());
}

} // namespace
