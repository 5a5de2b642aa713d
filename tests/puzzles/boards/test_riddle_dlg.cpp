// The riddle on the fake host: numbered lines and the one choice of an
// opening, the ignore flag, a wrong choice's remark and its -1, the panel
// widened for a long response, and a missing riddle refused before anything
// is added.

#include "puzzles/boards/mv_riddle_dlg.h"

#include "graphics/xe_graphics.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_hlink.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace puzzletest;

namespace
{

MvRiddleInfo Record(bool ignore = false)
{
    MvRiddleInfo record;
    record.mQuestion = "What rises twice a day?";
    record.mResponses = {"The wind", "The tide", "A clock"};
    record.mAnswer = 1;
    record.mWinText = "The tide.";
    record.mIgnore = ignore;
    return record;
}

TEST(RiddleRules, ChoicesAndTheirOutcomes)
{
    using O = MvRiddleRules::Outcome;
    struct Case
    {
        bool ignore;
        int line;
        O outcome;
        int result;
    } cases[] = {
        {false, 2, O::kRight, 1}, {false, 1, O::kWrong, -1}, {false, 3, O::kWrong, -1},
        {true, 1, O::kRight, 1},  {true, 3, O::kRight, 1},
    };
    for (const Case& c : cases)
    {
        MvRiddleRules rules;
        rules.Load(Record(c.ignore));
        EXPECT_EQ(rules.Choose(c.line), c.outcome) << c.line;
        // One choice an opening: every later one only closes.
        EXPECT_EQ(rules.Choose(2), O::kClose);
        EXPECT_EQ(rules.Result(), c.result) << c.line;
    }
    MvRiddleRules rules;
    rules.Load(Record());
    EXPECT_EQ(rules.Labels(), (std::vector<std::string>{"1: The wind", "2: The tide", "3: A clock"}));
    EXPECT_EQ(rules.Result(), -1);
}

// The background is 540 x 300; the font's characters are 10 wide, its
// height 20. The panel sits at ((1024 - 540) / 2, 768 - 300 - 80) = (242, 388).
class RiddleTest : public PuzzleFixture
{
protected:
    RiddleTest()
    {
        mHost->AddImage("MV_IMG_CMN_RIDDLE_BG", 540, 300);
        mHost->AddImage("MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", 40, 40, 3);
        mHost->AddFont("MV_FONT_TEXT");
    }

    MvRiddleDlg* Open(const MvRiddleInfo& record = Record())
    {
        return MvRiddleDlg::OpenOver(mHost, "TobbRiddle", &record);
    }

    bool Written() { return mHost->mLevelData.IfExistsInt("TobbRiddle"); }
    int Result() { return mHost->mLevelData.GetInt("TobbRiddle"); }

    // Line 1 now offers the close; the others are gone.
    static void ExpectCloseOffered(MvRiddleDlg* dlg)
    {
        EXPECT_EQ(dlg->mLines[0]->mLabel, "MV_HELP_RIDDLE_01");
        EXPECT_EQ(dlg->mLines[0]->mWidth, 170);
        EXPECT_EQ(dlg->mLines[0]->mHeight, 22);
        EXPECT_FALSE(dlg->mLines[0]->mDisabled);
        for (size_t i = 1; i < dlg->mLines.size(); ++i)
        {
            EXPECT_FALSE(dlg->mLines[i]->mVisible);
            EXPECT_TRUE(dlg->mLines[i]->mDisabled);
        }
    }
};

} // namespace

TEST_F(RiddleTest, NumberedLinesUnderTheQuestion)
{
    MvRiddleDlg* dlg = Open();
    EXPECT_EQ(dlg->mPanelPos.x, 242);
    EXPECT_EQ(dlg->mPanelPos.y, 388);
    EXPECT_EQ(dlg->mPanelWidth, 540);
    EXPECT_EQ(dlg->mCloseButton->mX, 242 + 540 - 40);
    EXPECT_EQ(dlg->mCloseButton->mY, 388);
    ASSERT_EQ(dlg->mLines.size(), 3u);
    EXPECT_EQ(dlg->mLines[0]->mLabel, "1: The wind");
    EXPECT_EQ(dlg->mLines[2]->mLabel, "3: A clock");
    EXPECT_EQ(dlg->mLines[0]->mId, 1);
    EXPECT_EQ(dlg->mLines[2]->mId, 3);
    // Lines 24 apart from the lines area's top, as wide as their labels.
    EXPECT_EQ(dlg->mLines[0]->mX, 294);
    EXPECT_EQ(dlg->mLines[0]->mY, 563);
    EXPECT_EQ(dlg->mLines[1]->mY, 587);
    EXPECT_EQ(dlg->mLines[0]->mWidth, 110);
    EXPECT_EQ(dlg->mLines[0]->mHeight, 22);
    // The lines fade in with the panel (to full alpha, not to 1 of 255),
    // over the 25 updates of its opening.
    XeWidgetHyperlink* line = dlg->mLines[0];
    EXPECT_FLOAT_EQ(line->mAlpha.GetVal(), 0.0f);
    for (int i = 0; i < 25; ++i)
        line->Update();
    EXPECT_FLOAT_EQ(line->mAlpha.GetVal(), 1.0f);
    Step(24);
    EXPECT_EQ(dlg->mState, MvRiddleDlg::kOpening);
    Step(1);
    EXPECT_EQ(dlg->mState, MvRiddleDlg::kPlaying);
}

TEST_F(RiddleTest, IgnoreFlagSolvesAnyLine)
{
    for (int line = 1; line <= 3; ++line)
    {
        MvRiddleDlg* dlg = Open(Record(true));
        Step(25);
        dlg->ButtonClicked(line);
        EXPECT_EQ(mHost->mCalls.back(), "sfx MvSFX_gen_ObjectUsed");
        EXPECT_EQ(dlg->mQuestion, "The tide.");
        ExpectCloseOffered(dlg);
        dlg->ButtonClicked(1);
        EXPECT_TRUE(dlg->mLines[0]->mDisabled);
        Step(24);
        EXPECT_FALSE(Written());
        Step(1);
        EXPECT_EQ(Result(), 1) << line;
        EXPECT_TRUE(mHost->mLevel.mChildren.empty());
        mHost->mLevelData.Clear();
    }
}

TEST_F(RiddleTest, WrongChoiceRemarksAndWritesMinusOne)
{
    // rand() % 3 picks the remark: 0, 1, 2 name remarks 02, 03, 04.
    const std::pair<int, const char*> remarks[] = {
        {3, "MV_HELP_RIDDLE_02"}, {4, "MV_HELP_RIDDLE_03"}, {32765, "MV_HELP_RIDDLE_04"}};
    for (const auto& [random, remark] : remarks)
    {
        platform::SetRandSource([r = random] { return r; });
        MvRiddleDlg* dlg = Open();
        Step(25);
        dlg->ButtonClicked(3);
        EXPECT_EQ(mHost->mCalls.back(), "sfx MvSFX_gen_DoesNotWork");
        EXPECT_EQ(dlg->mQuestion, remark);
        ExpectCloseOffered(dlg);
        // No second choice: even the right line now only closes.
        dlg->ButtonClicked(2);
        EXPECT_EQ(dlg->mState, MvRiddleDlg::kClosing);
        Step(25);
        EXPECT_EQ(Result(), -1);
        mHost->mLevelData.Clear();
    }
    // Closed before any choice: -1 too.
    MvRiddleDlg* dlg = Open();
    dlg->ButtonClicked(MvRiddleDlg::kCloseButtonId);
    EXPECT_TRUE(dlg->mCloseButton->mDisabled);
    Step(25);
    EXPECT_EQ(Result(), -1);
}

TEST_F(RiddleTest, LongResponseWidensThePanel)
{
    MvRiddleInfo record = Record();
    // "2: " and 57 characters: 600 pixels, so the panel is 704 wide.
    record.mResponses[1] = std::string(57, 'x');
    MvRiddleDlg* dlg = Open(record);
    EXPECT_EQ(dlg->mPanelWidth, 704);
    EXPECT_EQ(dlg->mPanelHeight, 300);
    EXPECT_EQ(dlg->mQuestionRect.mWidth, 600);
    EXPECT_EQ(dlg->mLinesRect.mWidth, 600);
    EXPECT_EQ(dlg->mPanelPos.x, 160);
    EXPECT_EQ(dlg->mLines[0]->mX, 212);
    EXPECT_EQ(dlg->mCloseButton->mX, 160 + 704 - 40);
    // Drawn as a nine-slice box: corners of 180 x 100 as they are (the
    // right ones from 160 + 704 - 180), the middle tiled between them.
    Step(25);
    {
        xetest::RecordingImage dest(1024, 768);
        FrameworkX::Graphics g(&dest);
        dlg->Draw(&g);
        std::vector<std::pair<int, int>> corners;
        int pieces = 0;
        for (const auto& call : dest.mCalls)
        {
            if (call.mSource != mHost->PuzzleImage("MV_IMG_CMN_RIDDLE_BG"))
                continue;
            ++pieces;
            EXPECT_EQ(call.mColor.mAlpha, 255);
            if ((call.mSrc.mX == 0 || call.mSrc.mX == 360) && call.mSrc.mWidth == 180 &&
                (call.mSrc.mY == 0 || call.mSrc.mY == 200))
                corners.emplace_back(int(call.mX), int(call.mY));
        }
        EXPECT_GT(pieces, 9);
        EXPECT_EQ(corners, (std::vector<std::pair<int, int>>{
                               {160, 388}, {684, 388}, {160, 588}, {684, 588}}));
    }

    // A line that fits keeps the background's width.
    record.mResponses[1] = std::string(40, 'x');
    dlg = Open(record);
    EXPECT_EQ(dlg->mPanelWidth, 540);
    EXPECT_EQ(dlg->mQuestionRect.mWidth, 434);
    xetest::RecordingImage dest(1024, 768);
    FrameworkX::Graphics g(&dest);
    dlg->Draw(&g);
    ASSERT_FALSE(dest.mCalls.empty());
    EXPECT_EQ(dest.mCalls[0].mSrc, FrameworkX::Rect(0, 0, 540, 300));
    EXPECT_EQ(dest.mCalls[0].mX, 242);
}

TEST_F(RiddleTest, MissingRiddleRefusedBeforeAnythingIsAdded)
{
    try
    {
        MvRiddleDlg::OpenOver(mHost, "TobbRiddle", nullptr);
        FAIL() << "no throw";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "mDataManager.GetRiddleInfo() failed.");
    }
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_TRUE(mHost->mCalls.empty());
}
