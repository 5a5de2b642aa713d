// The puzzle widgets' shared life cycle on the fake host: a small
// object-bound panel and a small data dialog built on the base, stepped
// update by update.

#include "puzzles/contraptions/mv_puzzle_widget.h"

#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace
{

// Family A: opens over 30 updates, closes over 20, writes true when closed
// solved (button 1 solves).
class ToyPanel : public MvPuzzleWidget
{
public:
    enum
    {
        kOpening = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4
    };
    ToyPanel(std::shared_ptr<MvPuzzleHost> host, const std::string& key)
        : MvPuzzleWidget(std::move(host), key, "toy_bg", "toy_close")
    {
        mCloseTime = kPanelCloseUpdates;
    }
    void Open()
    {
        CreateCloseButton(10, 10);
        AddPuzzleButton("toy_key", 1, 50, 50);
        AddPuzzleButton("toy_key", 2, 90, 50);
        OpenPanel(kOpening, kPanelOpenUpdates);
    }
    void Update() override
    {
        Widget::Update();
        ++mUpdates;
        switch (mState)
        {
        case kOpening:
            if (CountDown())
            {
                mState = kPlaying;
                SetButtonsDisabled(false);
            }
            break;
        case kClosing:
            if (CountDown())
            {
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
        if (id == 1)
            mSolved = true;
        BeginClosing(kClosing);
    }
    int mUpdates = 0;
};

// Family B: the close button works from the start.
class ToyDialog : public MvPuzzleWidget
{
public:
    ToyDialog(std::shared_ptr<MvPuzzleHost> host, const std::string& key)
        : MvPuzzleWidget(std::move(host), key, "toy_bg", "toy_close")
    {
        mCloseTime = kDialogFadeUpdates;
        StartFadeIn(0, kDialogFadeUpdates);
    }
    void Layout()
    {
        CreateCloseButton(0, 0);
        SetButtonsDisabled(false);
    }
    void Update() override
    {
        if (mState == 0 && CountDown())
            mState = 1;
        else if (mState == 2 && CountDown())
            FinishClosing(3);
    }
    void ButtonClicked(int) override
    {
        KeepCloseLookWhenDisabled();
        BeginClosing(2);
    }
};

class PuzzleWidgetTest : public PuzzleFixture
{
protected:
    PuzzleWidgetTest()
    {
        mHost->AddImage("toy_close", 30, 20, 3);
        mHost->AddImage("toy_key", 40, 40, 4);
    }
    ToyPanel* OpenToy(const std::string& key)
    {
        auto* toy = new ToyPanel(mHost, key);
        toy->Resize(0, 0, 1024, 768);
        toy->Open();
        mHost->mLevel.AddChild(toy);
        return toy;
    }
    static bool AllDisabled(const MvPuzzleWidget& p)
    {
        bool all = p.mCloseButton->mDisabled;
        for (XeWidgetButton* b : p.mButtons)
            all = all && b->mDisabled;
        return all;
    }
    static bool AllEnabled(const MvPuzzleWidget& p)
    {
        bool all = !p.mCloseButton->mDisabled;
        for (XeWidgetButton* b : p.mButtons)
            all = all && !b->mDisabled;
        return all;
    }
};

TEST_F(PuzzleWidgetTest, PanelButtonsWakeWhenTheOpeningEndsAndAllSleepOnClose)
{
    ToyPanel* toy = OpenToy("Toy");
    ASSERT_EQ(toy->mButtons.size(), 2u);
    Step(29);
    EXPECT_TRUE(AllDisabled(*toy));
    EXPECT_EQ(toy->mState, ToyPanel::kOpening);
    Step(1);
    EXPECT_EQ(toy->mState, ToyPanel::kPlaying);
    EXPECT_TRUE(AllEnabled(*toy));

    toy->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    // Every registered button sleeps at once, not only the close button.
    EXPECT_TRUE(AllDisabled(*toy));
    EXPECT_TRUE(toy->CoversLevelKeys());
    Step(19);
    EXPECT_TRUE(mHost->mLevel.HasChild(toy));
    Step(1);
    // Gone: out of the level, handed over once, nothing written unsolved.
    EXPECT_FALSE(mHost->mLevel.HasChild(toy));
    EXPECT_FALSE(toy->CoversLevelKeys());
    EXPECT_EQ(toy->mState, ToyPanel::kGone);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("Toy"));
    // The final state is a no-op; a second finish hands nothing over again.
    for (int i = 0; i < 50; ++i)
        toy->Update();
    toy->FinishClosing(ToyPanel::kGone);
    EXPECT_EQ(toy->mState, ToyPanel::kGone);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(PuzzleWidgetTest, TwoOpenPuzzlesReportUnderTheirOwnKeysTheSecondOnTop)
{
    ToyPanel* first = OpenToy("First");
    ToyPanel* second = OpenToy("Second");
    EXPECT_EQ(mHost->mLevel.mChildren.back(), second);
    Step(30);
    second->ButtonClicked(1);
    first->ButtonClicked(1);
    Step(20);
    EXPECT_TRUE(mHost->mLevelData.GetBool("First"));
    EXPECT_TRUE(mHost->mLevelData.GetBool("Second"));
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_EQ(mHost->Calls("defer").size(), 2u);
}

TEST_F(PuzzleWidgetTest, DialogCloseWorksAtOnceAndKeepsItsLookWhileFading)
{
    auto* dialog = new ToyDialog(mHost, "Dlg");
    mHost->mLevel.AddChild(dialog);
    dialog->Layout();
    EXPECT_FALSE(dialog->mCloseButton->mDisabled);
    dialog->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_TRUE(dialog->mCloseButton->mDisabled);
    EXPECT_EQ(dialog->mCloseButton->mDisabledImage, dialog->mCloseButton->mNormalImage);
    Step(25);
    EXPECT_TRUE(dialog->IsRemoved());
}

TEST_F(PuzzleWidgetTest, ListenedDialogsCloseWithThePuzzleAndMissingPicturesThrowBeforeAdding)
{
    {
        ToyPanel toy(mHost, "Toy");
        toy.ListenToDialog(3);
        toy.ListenToDialog(4);
        toy.ListenToDialog(3);
    }
    EXPECT_EQ(mHost->Calls("close-dialog"),
              (std::vector<std::string>{"close-dialog 3", "close-dialog 4"}));

    ToyPanel toy(mHost, "Toy");
    EXPECT_THROW(toy.AddPuzzleButton("no_such_picture", 1, 0, 0),
                 FrameworkX::ResourceManagerException);
    EXPECT_TRUE(toy.mChildren.empty());
    EXPECT_TRUE(toy.mButtons.empty());
    EXPECT_THROW(ToyPanel(nullptr, "Toy"), std::runtime_error);
}

} // namespace
