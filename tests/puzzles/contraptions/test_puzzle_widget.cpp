// The puzzle widgets' shared life cycle on the fake host: a small
// object-bound panel and a small data dialog built on the base, stepped
// update by update.

#include "puzzles/contraptions/mv_puzzle_widget.h"

#include "widgets/xe_slider.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_edit.h"
#include "widgets/xe_widget_hlink.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <functional>

using namespace puzzletest;

namespace
{

// Family A: opens over 30 updates, closes over 20, writes true when closed
// solved (button 1 solves).
class ToyPanel : public MvPuzzleWidget
{
public:
    // kGone is the final state; Update's default branch does nothing there.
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
    // Buttons made here are registered before OpenPanel starts the countdown, and the tests see
    // them stay disabled until it ends. The hook runs between the two so a puzzle's own controls
    // join the same opening.
    void Open()
    {
        // mCloseId is kCloseButtonId unless set before Open; the last test uses 4.
        CreateCloseButton(10, 10, mCloseId);
        AddPuzzleButton("toy_key", 1, 50, 50);
        AddPuzzleButton("toy_key", 2, 90, 50);
        if (mBeforeOpening)
            mBeforeOpening(*this);
        OpenPanel(kOpening, kPanelOpenUpdates);
    }
    // CountDown turns true once the timer set by OpenPanel or BeginClosing runs out: with 30
    // opening updates the panel still opens after 29 steps and plays after the 30th.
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
                // The buttons wake only here, at the end of the opening.
                SetButtonsDisabled(false);
            }
            break;
        case kClosing:
            if (CountDown())
            {
                // Only a solved close writes its key; an unsolved one leaves the key absent rather
                // than false.
                if (mSolved)
                    WriteResultTrue();
                // FinishClosing takes the panel out of the level and hands it over once; the tests
                // show a second call hands nothing over again.
                FinishClosing(kGone);
            }
            break;
        default:
            break;
        }
    }
    // Button 1 solves; any other id, the close id included, just closes unsolved.
    void ButtonClicked(int id) override
    {
        if (id == 1)
            mSolved = true;
        BeginClosing(kClosing);
    }
    int mUpdates = 0;
    int mCloseId = kCloseButtonId;
    // The puzzle's own extra controls, made before the opening starts.
    std::function<void(ToyPanel&)> mBeforeOpening;
};

// A button subclass a puzzle makes itself; counts its deletions.
class CountedButton : public XeWidgetButton
{
public:
    // The counter is held by reference and bumped in the destructor, so a test sees exactly when
    // the panel deletes the buttons it adopted.
    CountedButton(FrameworkX::Image* image, int id, FrameworkX::ButtonListener* listener,
                  int& deleted)
        : XeWidgetButton(image, id, listener), mDeleted(deleted)
    {
    }
    ~CountedButton() override { ++mDeleted; }
    int& mDeleted;
};

// Family B: the close button works from the start.
class ToyDialog : public MvPuzzleWidget
{
public:
    // The fade starts in state 0; Update moves 0 to 1 when it ends, and 2 to the final 3 after
    // BeginClosing(2).
    ToyDialog(std::shared_ptr<MvPuzzleHost> host, const std::string& key)
        : MvPuzzleWidget(std::move(host), key, "toy_bg", "toy_close")
    {
        mCloseTime = kDialogFadeUpdates;
        StartFadeIn(0, kDialogFadeUpdates);
    }
    void Layout()
    {
        // Enabling right after making the close button lets it work from the start, unlike
        // ToyPanel, whose buttons wait for the opening.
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
        // Called before BeginClosing disables the button; the test then finds its disabled picture
        // equal to its normal one, so it keeps its look while fading.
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
    // The hook is stored before Open so it runs inside it. The panel is sized before its buttons
    // are laid out and added to the level last, so a later panel lies on top.
    ToyPanel* OpenToy(const std::string& key,
                      std::function<void(ToyPanel&)> beforeOpening = nullptr)
    {
        auto* toy = new ToyPanel(mHost, key);
        toy->mBeforeOpening = std::move(beforeOpening);
        toy->Resize(0, 0, 1024, 768);
        toy->Open();
        mHost->mLevel.AddChild(toy);
        return toy;
    }
    // n updates of the level's children and of the puzzle's own children
    // (the buttons step their fades in Update).
    void StepTree(MvPuzzleWidget* p, int n)
    {
        // The copy guards the loop against a child changing the puzzle's child list during its own
        // Update.
        for (int i = 0; i < n; ++i)
        {
            Step();
            std::vector<FrameworkX::Widget*> children(p->mChildren.begin(), p->mChildren.end());
            for (FrameworkX::Widget* child : children)
                child->Update();
        }
    }
    // The close button is checked on its own because it is not in mButtons; the toy holds two
    // buttons there.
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

    // Clicking the close id disables every registered button at once, not just the close button.
    toy->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    // Every registered button sleeps at once, not only the close button.
    EXPECT_TRUE(AllDisabled(*toy));
    // The panel still covers the level's keys while closing and stops once gone.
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

// Both close in the same update after 30 steps of opening and 20 of closing; each writes its own
// key and hands itself over once.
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

// mButtons counts 4: the two from Open, the valve and the skip button, with the valve's second
// adoption ignored. mControls counts 3 because the link's second add is ignored too.
TEST_F(PuzzleWidgetTest, ControlsAndAdoptedButtonsSleepOnCloseAndDieWithThePanel)
{
    int deleted = 0;
    FrameworkX::Slider* slider = nullptr;
    XeWidgetHyperlink* link = nullptr;
    XeWidgetEdit* edit = nullptr;
    CountedButton* valve = nullptr;
    CountedButton* skip = nullptr;
    ToyPanel* toy =
        OpenToy("Toy",
                [&](ToyPanel& p)
                {
                    FrameworkX::Image* key = mHost->PuzzleImage("toy_key");
                    slider = p.AddPuzzleControl(new FrameworkX::Slider(key, key, 7, nullptr));
                    link = p.AddPuzzleControl(new XeWidgetHyperlink(8, &p));
                    edit = p.AddPuzzleControl(new XeWidgetEdit(nullptr));
                    valve = p.AdoptPuzzleButton(new CountedButton(key, 3, &p, deleted));
                    // Made hidden and disabled; its own fades and enabling.
                    skip = new CountedButton(key, 99, &p, deleted);
                    skip->SetDisabled(true);
                    skip->StartAlphaFade(0, 60, 30);
                    p.AdoptPuzzleButton(skip, MvPuzzleWidget::Follow::kClose);
                    // Adopting twice registers once.
                    p.AdoptPuzzleButton(valve);
                    p.AddPuzzleControl(link);
                });
    ASSERT_EQ(toy->mButtons.size(), 4u);
    ASSERT_EQ(toy->mControls.size(), 3u);
    for (FrameworkX::Widget* w : std::vector<FrameworkX::Widget*>{slider, link, edit, valve, skip})
        EXPECT_TRUE(toy->HasChild(w));

    // The controls react from the start; the adopted valve wakes with the
    // panel's buttons, the skip button keeps its own state and fade.
    EXPECT_FALSE(slider->mDisabled);
    // An adopted button with the default follow mode sleeps and wakes with the panel's buttons;
    // kClose leaves skip its own disabled state and fade to 60.
    EXPECT_TRUE(valve->mDisabled);
    StepTree(toy, 30);
    EXPECT_FALSE(valve->mDisabled);
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_EQ(XeFadeAlpha(valve->mAlpha), 255);
    EXPECT_EQ(XeFadeAlpha(skip->mAlpha), 60);
    // Enabled by hand here so the close below is seen to disable it anyway.
    skip->SetDisabled(false);

    toy->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    for (FrameworkX::Widget* w : std::vector<FrameworkX::Widget*>{slider, link, edit, valve, skip})
        EXPECT_TRUE(w->mDisabled);
    EXPECT_TRUE(AllDisabled(*toy));
    StepTree(toy, 20);
    ASSERT_TRUE(toy->IsRemoved());
    // Removal alone deletes nothing; ClearUp deletes the panel and, with it, both counted buttons.
    EXPECT_EQ(deleted, 0);
    mHost->ClearUp();
    EXPECT_EQ(deleted, 2);
}

// With 30 opening updates, button 0 at -5 is opaque after 25 while button 1 and the close button
// at +10 are not. Closing over 20, button 0 is clear after 15, button 1 after 20, and the close
// button is still showing.
TEST_F(PuzzleWidgetTest, CloseIdAndPerButtonFadeTimes)
{
    ToyPanel* toy = OpenToy("Toy",
                            [](ToyPanel& p)
                            {
                                // One button fades 5 updates faster, the close
                                // button 10 slower.
                                p.SetButtonFadeOffset(p.mButtons[0], -5);
                                p.SetButtonFadeOffset(p.mCloseButton, 10);
                            });
    StepTree(toy, 25);
    EXPECT_EQ(XeFadeAlpha(toy->mButtons[0]->mAlpha), 255);
    EXPECT_LT(XeFadeAlpha(toy->mButtons[1]->mAlpha), 255);
    EXPECT_LT(XeFadeAlpha(toy->mCloseButton->mAlpha), 255);
    StepTree(toy, 5);
    toy->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    StepTree(toy, 15);
    EXPECT_EQ(XeFadeAlpha(toy->mButtons[0]->mAlpha), 0);
    EXPECT_GT(XeFadeAlpha(toy->mButtons[1]->mAlpha), 0);
    StepTree(toy, 5);
    EXPECT_EQ(XeFadeAlpha(toy->mButtons[1]->mAlpha), 0);
    EXPECT_GT(XeFadeAlpha(toy->mCloseButton->mAlpha), 0);

    // A puzzle whose close button answers to an id of its own.
    auto* other = new ToyPanel(mHost, "Other");
    other->mCloseId = 4;
    other->Open();
    mHost->mLevel.AddChild(other);
    EXPECT_EQ(other->mCloseButton->mId, 4);
    // The puzzle buttons keep ids 1 and 2, so none collides with the close id 4.
    for (XeWidgetButton* b : other->mButtons)
        EXPECT_NE(b->mId, 4);
}

TEST_F(PuzzleWidgetTest, ListenedDialogsCloseWithThePuzzleAndMissingPicturesThrowBeforeAdding)
{
    {
        // The destructor closes each listened dialog once, in the order first listened: 3 listened
        // twice closes once.
        ToyPanel toy(mHost, "Toy");
        toy.ListenToDialog(3);
        toy.ListenToDialog(4);
        toy.ListenToDialog(3);
    }
    EXPECT_EQ(mHost->Calls("close-dialog"),
              (std::vector<std::string>{"close-dialog 3", "close-dialog 4"}));

    ToyPanel toy(mHost, "Toy");
    // The picture is looked up before anything is made, so the throw leaves no child and no button
    // behind.
    EXPECT_THROW(toy.AddPuzzleButton("no_such_picture", 1, 0, 0),
                 FrameworkX::ResourceManagerException);
    EXPECT_TRUE(toy.mChildren.empty());
    EXPECT_TRUE(toy.mButtons.empty());
    EXPECT_THROW(ToyPanel(nullptr, "Toy"), std::runtime_error);
}

} // namespace
