// The typed answer's script opener over a running level of level_fixture.h,
// through the level's own puzzle host: a bad call leaves the level as it
// was; a wrong answer's remark becomes the level's information line (30
// updates in, 200 shown, 40 out), a right one the level's bool; the cursor
// is left alone.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "level/xe_level_effects.h"
#include "puzzles/boards/mv_question_answer.h"
#include "scripting/game/mv_puzzle_openers.h"
#include "widgets/xe_widget_edit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

class AnswerInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage(MvQuestionAnswer::kBgImage, 266, 200);
        mServices.AddImage(MvQuestionAnswer::kCloseImage, 40, 40, 3);
        mServices.AddImage(MvQuestionAnswer::kButtonImage, 150, 44, 3);
        for (const char* id : {MvQuestionAnswer::kEditFont, MvQuestionAnswer::kButtonFont,
                               MvQuestionAnswer::kQuestionFont})
            mServices.AddFont(id, 20, 16);
        SelectBoxServices(&mServices);
        mRun.Start();
        Manager().AddChild(&Level());
        Manager().mHasFocus = true;
    }
    void TearDown() override
    {
        SelectBoxServices(nullptr);
        if (Manager().HasChild(&Level()))
            Manager().RemoveChild(&Level());
    }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    FrameworkX::WidgetManager& Manager() { return *mHost.mApp.mWidgetManager; }
    void Tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            Manager().RunUpdatePass();
            Manager().RunUpdatePassF(1);
        }
    }

    MvQuestionAnswer* Open()
    {
        AddAnswerWidget(&Level(), "KnockerAnswered", "ember", "Fire's last glow?");
        return dynamic_cast<MvQuestionAnswer*>(Level().mChildren.back());
    }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

} // namespace

TEST_F(AnswerInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    EXPECT_THROW(AddAnswerWidget(nullptr, "K", "ember", "?"), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddAnswerWidget(&bare, "K", "ember", "?"), std::runtime_error);
    mServices.mFonts.erase(MvQuestionAnswer::kButtonFont);
    EXPECT_NO_THROW(AddAnswerWidget(&Level(), "K", "ember", "?"));
    EXPECT_EQ(Level().mChildren.size(), children);
    mServices.AddFont(MvQuestionAnswer::kButtonFont, 20, 16);

    MvQuestionAnswer* puzzle = Open();
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(Level().mChildren.size(), children + 1);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
    EXPECT_EQ(Manager().mFocusWidget, puzzle->mEdit);
}

TEST_F(AnswerInLevel, AWrongAnswersRemarkIsTheLevelsLineForItsTime)
{
    MvQuestionAnswer* puzzle = Open();
    ASSERT_NE(puzzle, nullptr);
    puzzle->EditTextEntered(2, "lamp");
    // The line belongs to the level, which deletes it once done: it is
    // looked up afresh after every run of updates, never kept.
    auto remark = [this] { return dynamic_cast<XeEffectInfoText*>(Level().mInfoText); };
    Tick(25);
    ASSERT_NE(remark(), nullptr);
    EXPECT_EQ(remark()->mText, "Those words had no magic");
    EXPECT_FALSE(remark()->mKeep);
    EXPECT_FALSE(remark()->mOnTop);
    Tick(30 + 200 + 39);
    ASSERT_NE(remark(), nullptr);
    EXPECT_EQ(remark()->mText, "Those words had no magic");
    EXPECT_FALSE(remark()->IsDone());
    Tick(2);
    EXPECT_TRUE(Level().mInfoText == nullptr || Level().mInfoText->IsDone());
    EXPECT_FALSE(Level().mCsData.IfExistsBool("KnockerAnswered"));
}

TEST_F(AnswerInLevel, TheRightAnswerReachesTheLevelsData)
{
    MvQuestionAnswer* puzzle = Open();
    ASSERT_NE(puzzle, nullptr);
    puzzle->EditTextEntered(2, "Ember");
    Tick(25);
    EXPECT_TRUE(Level().mCsData.GetBool("KnockerAnswered"));
    EXPECT_EQ(Level().mInfoText, nullptr);
}
