// The typed answer on the fake host: the compare's cases, the remarks and
// the result after the closing fade, the close button, the opening (focus
// to the box, cursor untouched, refusals before anything is made) and
// typed bytes reaching the compare through the edit box.

#include "puzzles/boards/mv_answer_rules.h"
#include "puzzles/boards/mv_question_answer.h"

#include "platform/window.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_edit.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;

// Only ASCII letters fold by case. Leading or trailing spaces and extra letters count as wrong,
// and only an empty entry gives kEmpty.
TEST(AnswerRules, ComparesLetterCaseAsideAndNothingElse)
{
    struct Case
    {
        const char* typed;
        const char* answer;
        MvAnswerVerdict verdict;
    };
    const Case cases[] = {
        {"EMBER", "ember", MvAnswerVerdict::kRight},
        {"eMbEr", "Ember", MvAnswerVerdict::kRight},
        {" ember", "ember", MvAnswerVerdict::kWrong},
        {"ember ", "ember", MvAnswerVerdict::kWrong},
        {"embers", "ember", MvAnswerVerdict::kWrong},
        {"", "ember", MvAnswerVerdict::kEmpty},
        // cp1252 bytes as stored match; only ASCII letters fold.
        {"caf\xe9", "caf\xe9", MvAnswerVerdict::kRight},
        {"CAF\xe9", "caf\xe9", MvAnswerVerdict::kRight},
        {"caf\xc9", "caf\xe9", MvAnswerVerdict::kWrong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MvJudgeAnswer(c.typed, c.answer), c.verdict) << "'" << c.typed << "'";
    EXPECT_STREQ(MvAnswerRemark(MvAnswerVerdict::kEmpty), "No words, no rewards");
    EXPECT_STREQ(MvAnswerRemark(MvAnswerVerdict::kWrong), "Those words had no magic");
}

namespace
{

// The panel is 266 x 200: at ((1024 - 266) / 2, 768 - 200 - 80) = (379, 488).
class AnswerTest : public PuzzleFixture
{
protected:
    // Both the missing-resource test and OpenOver depend on these three pictures and three fonts.
    AnswerTest()
    {
        mHost->AddImage("MV_IMG_INTF_MV_DIALOG_BOX", 266, 200);
        mHost->AddImage("MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", 40, 40, 3);
        mHost->AddImage("MV_IMG_INTF_DIALOG_BUTTON", 100, 30, 3);
        for (const char* id : {"XE_FNT_DEFAULT", "MV_FONT_DLG_BUTTON", "MV_FONT_PLAYER_NAME"})
            mHost->AddFont(id);
    }

    // The verdict is written to the "KnockerAnswered" key. The second string is the question
    // shown.
    MvQuestionAnswer* Open(const std::string& answer = "ember")
    {
        return MvQuestionAnswer::OpenOver(mHost, "KnockerAnswered", answer, "What am I?");
    }

    // Feeds the text one byte at a time through the edit box, as keystrokes would arrive.
    static void Type(MvQuestionAnswer* puzzle, const std::string& text)
    {
        for (char c : text)
            puzzle->mEdit->CharTyped(c);
    }
    // The Return key submits the box's text, just as the OK button does.
    static void Return(MvQuestionAnswer* puzzle)
    {
        puzzle->mEdit->KeyDown(platform::VK_RETURN);
    }

    bool Answered() { return mHost->mLevelData.GetBool("KnockerAnswered"); }
};

} // namespace

TEST_F(AnswerTest, OpensWithTheFocusInTheBoxAndTheCursorLeftAlone)
{
    MvQuestionAnswer* puzzle = Open();
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    EXPECT_EQ(mHost->mFocus, puzzle->mEdit);
    EXPECT_TRUE(mHost->Calls("cursor").empty());
    // Laid out on the panel: OK at the text area's bottom, the box above it.
    EXPECT_EQ(puzzle->mOkButton->mX, 379 + 23 + 60);
    EXPECT_EQ(puzzle->mOkButton->mY, 488 + 30 + 142 - 30);
    EXPECT_EQ(puzzle->mEdit->mX, 379 + 28);
    // At 596, which leaves a 10-pixel gap above the OK button's top at 630.
    EXPECT_EQ(puzzle->mEdit->mY, 488 + 142 - 24 - 10);
    EXPECT_EQ(puzzle->mEdit->mWidth, 210);
    // The OK button carries the close label.
    EXPECT_EQ(puzzle->mOkButton->mLabel, "MV_INTF_CLOSE");
}

TEST_F(AnswerTest, MissingPicturesOrFontsAreRefusedBeforeAnythingIsMade)
{
    for (const char* missing : {"MV_IMG_INTF_MV_DIALOG_BOX", "MV_IMG_INTF_DIALOG_BUTTON"})
    {
        // The map is moved out and every image except the missing one is copied back, so the host
        // lacks just that picture.
        auto images = std::move(mHost->mImages);
        mHost->mImages.clear();
        for (auto& [id, image] : images)
            if (id != missing)
                mHost->mImages[id] = std::move(image);
        EXPECT_ANY_THROW(Open()) << missing;
        EXPECT_TRUE(mHost->mLevel.mChildren.empty());
        // Put back so that the next case lacks only its own picture.
        mHost->AddImage(missing, 100, 30);
    }
    // All pictures are present again here, so this throw comes from the missing font.
    mHost->mFonts.erase("MV_FONT_PLAYER_NAME");
    EXPECT_ANY_THROW(Open());
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
}

TEST_F(AnswerTest, CapitalsSolveAfterTheClosingFade)
{
    MvQuestionAnswer* puzzle = Open();
    // After only 3 updates the opening has not finished, yet the box already takes typing.
    Step(3); // usable during the opening
    Type(puzzle, "EMBER");
    Return(puzzle);
    // The verdict waits for the 25-update closing fade: after 24 updates nothing is written and
    // the puzzle remains.
    Step(24);
    EXPECT_FALSE(Answered());
    ASSERT_EQ(mHost->mLevel.mChildren.size(), 1u);
    Step(1);
    EXPECT_TRUE(Answered());
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_TRUE(mHost->Calls("info").empty());
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(AnswerTest, EmptyOrWrongAnswersCloseAndThenShowTheirRemark)
{
    struct Case
    {
        const char* typed;
        bool okButton;
        const char* remark;
    };
    const Case cases[] = {{"", false, "info No words, no rewards|0|200"},
                          {"", true, "info No words, no rewards|0|200"},
                          {" ember", false, "info Those words had no magic|0|200"},
                          {"ember ", true, "info Those words had no magic|0|200"}};
    for (const Case& c : cases)
    {
        mHost->mCalls.clear();
        MvQuestionAnswer* puzzle = Open();
        Step(30);
        Type(puzzle, c.typed);
        if (c.okButton)
            puzzle->ButtonClicked(MvQuestionAnswer::kOkButtonId);
        else
            Return(puzzle);
        // One try: a second Return changes nothing.
        Type(puzzle, "ember");
        Return(puzzle);
        Step(24);
        EXPECT_TRUE(mHost->Calls("info").empty()) << c.typed;
        // A remark appears only once the fade ends, on the 25th update, and the puzzle is gone by
        // then.
        Step(1);
        EXPECT_EQ(mHost->Calls("info"), std::vector<std::string>{c.remark}) << c.typed;
        EXPECT_FALSE(Answered());
        EXPECT_TRUE(mHost->mLevel.mChildren.empty());
        mHost->ClearUp();
    }
}

TEST_F(AnswerTest, TheCloseButtonLeavesWithoutRemarkOrResult)
{
    MvQuestionAnswer* puzzle = Open();
    Type(puzzle, "ember");
    puzzle->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    // Closing disables the box, so the "ember" already typed is never submitted.
    EXPECT_TRUE(puzzle->mEdit->mDisabled);
    Step(40);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_FALSE(Answered());
    EXPECT_TRUE(mHost->Calls("info").empty());
}

TEST_F(AnswerTest, TypedControlCharactersNeverReachTheCompare)
{
    MvQuestionAnswer* puzzle = Open("caf\xe9");
    // Every control byte but Return and the clipboard keys is dropped, the
    // accented byte kept as typed.
    for (int c = 1; c < 32; ++c)
        if (c != '\r' && c != '\n' && c != 3 && c != 22 && c != 24 && c != 26)
            puzzle->mEdit->CharTyped(char(c));
    // The literal is split after \x1f and \x01 because a following A or F would otherwise be read
    // as more hex digits of the escape.
    Type(puzzle, "C\x1f" "A\x01" "F\x1b\xe9");
    // Only the letters and the accented byte survive. Upper case still matches "caf\xe9" because
    // ASCII letters fold.
    EXPECT_EQ(puzzle->mEdit->mString, "CAF\xe9");
    Return(puzzle);
    Step(25);
    EXPECT_TRUE(Answered());
}
