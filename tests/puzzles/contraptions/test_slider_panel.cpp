// The slider panel on the fake host: its opening and layout, sliders
// dragged by the mouse carrying their coupled sliders, the win test on
// release writing the result at once, the positions written at the start
// of every closing and read back on reopening, and the odd slider counts.

#include "puzzles/contraptions/mv_slider_panel.h"

#include "gamedata/xe_custom_data.h"
#include "level/xe_game_object.h"
#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

#include <array>

using namespace puzzletest;

namespace
{

// A 420 x 340 panel centred in 1024 x 768: its corner at (302, 214).
constexpr int kPanelX = 302;
// Both follow from centring: 302 = (1024 - 420) / 2 and 214 = (768 - 340) / 2.
constexpr int kPanelY = 214;
// Sliders 300 wide with 24 x 28 thumbs: the thumb travels 276 pixels.
constexpr int kTravel = 276;

// Every test starts from pictures for five sliders, a count of 5, a tolerance of 4 hundredths,
// targets 20, 75, 40, 90 and 55, and one active hotspot that a solve switches off.
class SliderPanelTest : public PuzzleFixture
{
protected:
    SliderPanelTest()
    {
        mHost->AddImage("sc11_panel_bg", 420, 340);
        mHost->AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        for (int id = 1; id <= 5; ++id)
        {
            mHost->AddImage("track" + std::to_string(id), 300, 20);
            mHost->AddImage("thumb" + std::to_string(id), 24, 28);
        }
        mHost->AddImage("sc11_panel_slider1", 300, 20);
        mHost->AddImage("sc11_panel_telltale", 20, 20);
        MvCustomData& data = mObject.mCsData;
        data.SetVal("Count", 5);
        data.SetVal("SliderPrefix", "track");
        data.SetVal("ThumbPrefix", "thumb");
        data.SetVal("Error", 4);
        const int answers[] = {20, 75, 40, 90, 55};
        for (int id = 1; id <= 5; ++id)
            data.SetVal(MvSliderPanelRules::TargetKey(id), answers[id - 1]);
        MvClickPoly spot;
        spot.mActive = true;
        mObject.mScrHspots.push_back(spot);
    }
    // As the widget tree does: the panel, then its sliders and close button.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // The panels and their children are collected before any update, so a panel that
            // removes itself cannot disturb the loop; every widget gets Update before any gets
            // UpdateF.
            std::vector<FrameworkX::Widget*> all;
            for (FrameworkX::Widget* child : mHost->mLevel.mChildren)
            {
                all.push_back(child);
                all.insert(all.end(), child->mChildren.begin(), child->mChildren.end());
            }
            for (FrameworkX::Widget* w : all)
                w->Update();
            for (FrameworkX::Widget* w : all)
                w->UpdateF(1);
        }
    }
    void Keep(std::array<int, 5> values)
    {
        // Stored positions are whole hundredths: 75 opens a slider at 0.75.
        for (int id = 1; id <= 5; ++id)
            mObject.mCsData.SetVal(MvSliderPanelRules::ValueKey(id), values[size_t(id - 1)]);
    }
    MvSliderPanel* Open() { return MvSliderPanel::OpenOver(mHost, &mObject, "LampFocused"); }
    // Grabs the thumb 5 pixels in and lets go where the value is about `to`.
    static void Drag(MvSliderPanelButton* slider, double to)
    {
        // The thumb is held 5 pixels in from its left edge and let go with the same offset, so the
        // thumb ends at kTravel * to: for 0.5 that is 138, with the mouse at 143. The middle drag
        // gives the panel an intermediate position, as a real drag would.
        const int grab = slider->GetThumbX() + 5;
        slider->MouseDown(grab, 14, 1);
        slider->MouseDrag(grab + (static_cast<int>(kTravel * to) - slider->GetThumbX()) / 2, 14);
        slider->MouseDrag(static_cast<int>(kTravel * to) + 5, 14);
        slider->MouseReleased(static_cast<int>(kTravel * to) + 5, 14);
    }
    bool Solved() const
    {
        // Checked for existence first, so an absent key reads as unsolved.
        return mHost->mLevelData.IfExistsBool("LampFocused") &&
               mHost->mLevelData.GetBool("LampFocused");
    }
    int Kept(int id) const { return mObject.mCsData.GetInt(MvSliderPanelRules::ValueKey(id)); }

    MvGameObject mObject{nullptr, nullptr};
};

TEST_F(SliderPanelTest, OpensCentredWithItsSlidersAwakeAndTheCloseButtonAsleep)
{
    Keep({20, 75, 40, 90, 0});
    MvSliderPanel* panel = Open();
    // The cursor change is the first host call, and the help dialog with its two lines is shown
    // once, with the profile flag set.
    EXPECT_EQ(mHost->mCalls.front(), "cursor 0");
    EXPECT_EQ(mHost->Calls("dialog"),
              std::vector<std::string>{"dialog 0 MV_HELP_LAMP_01|MV_HELP_LAMP_02"});
    EXPECT_EQ(mHost->mProfile["SliderPanelHelpShown"], 1);
    EXPECT_EQ(mHost->mLevel.mChildren.back(), panel);
    EXPECT_FLOAT_EQ(panel->mPanelPos.x, kPanelX);
    EXPECT_FLOAT_EQ(panel->mPanelPos.y, kPanelY);
    // The close button sits at the panel's right edge just below it: 302 + 420 - 40 = 682 and 214
    // + 340 = 554.
    EXPECT_EQ(panel->mCloseButton->mX, kPanelX + 420 - 40);
    EXPECT_EQ(panel->mCloseButton->mY, kPanelY + 340);
    ASSERT_EQ(panel->mSliders.size(), 5u);
    const int rows[] = {140, 173, 204, 235, 267};
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(panel->mSliders[k]->mParent, panel);
        // Every slider starts 62 pixels into the panel, at 364, on its own row.
        EXPECT_EQ(panel->mSliders[k]->mX, kPanelX + 62) << k;
        EXPECT_EQ(panel->mSliders[k]->mY, kPanelY + rows[k]) << k;
        EXPECT_EQ(panel->mSliders[k]->mWidth, 300);
        EXPECT_EQ(panel->mSliders[k]->mHeight, 28);
        EXPECT_FALSE(panel->mSliders[k]->mDisabled);
    }
    EXPECT_DOUBLE_EQ(panel->mSliders[1]->mValue, 0.75);
    EXPECT_TRUE(mHost->Calls("log ").empty());

    // One update short of the opening the close button is still asleep, but the sliders already
    // answer, and slider 5 at 0.55 completes a stored state that is otherwise on target.
    Step(MvPuzzleWidget::kPanelOpenUpdates - 1);
    EXPECT_TRUE(panel->mCloseButton->mDisabled);
    // A slider answers during the fade: this one solves the panel there.
    Drag(panel->mSliders[4], 0.55);
    EXPECT_TRUE(Solved());
    EXPECT_EQ(panel->mState, MvSliderPanel::kClosing);
}

TEST_F(SliderPanelTest, DraggingASliderCarriesItsCoupledSliders)
{
    Keep({20, 20, 20, 20, 20});
    MvSliderPanel* panel = Open();
    Step(MvPuzzleWidget::kPanelOpenUpdates);
    EXPECT_FALSE(panel->mCloseButton->mDisabled);
    // Slider 1 carries slider 2 by two thirds and slider 3 by one third of its change: from 0.2 to
    // 0.5 they go to 0.4 and 0.3, while 4 and 5 stay.
    Drag(panel->mSliders[0], 0.5);
    std::array<double, 5> seen;
    for (size_t k = 0; k < 5; ++k)
        seen[k] = panel->mSliders[k]->mValue;
    EXPECT_NEAR(seen[0], 0.5, 0.004);
    EXPECT_NEAR(seen[1], 0.2 + (seen[0] - 0.2) * 2 / 3, 1e-9);
    EXPECT_NEAR(seen[2], 0.2 + (seen[0] - 0.2) / 3, 1e-9);
    EXPECT_DOUBLE_EQ(seen[3], 0.2);
    EXPECT_DOUBLE_EQ(seen[4], 0.2);
    // Sliders 3 and 5 carry nothing.
    Drag(panel->mSliders[2], 0.9);
    Drag(panel->mSliders[4], 0.1);
    for (size_t k : {0u, 1u, 3u})
        EXPECT_DOUBLE_EQ(panel->mSliders[k]->mValue, seen[k]) << k;
    EXPECT_FALSE(Solved());
    EXPECT_EQ(panel->mState, MvSliderPanel::kPlaying);
}

TEST_F(SliderPanelTest, SolvingWritesTheKeyAtOnceAndClosesOverTwentyUpdates)
{
    // Everything on target but slider 3, which drives nothing.
    Keep({20, 75, 0, 90, 55});
    MvSliderPanel* panel = Open();
    Step(MvPuzzleWidget::kPanelOpenUpdates);
    Drag(panel->mSliders[2], 0.39);
    EXPECT_TRUE(Solved());
    EXPECT_FALSE(mObject.mScrHspots[0].mActive);
    EXPECT_EQ(panel->mState, MvSliderPanel::kClosing);
    EXPECT_TRUE(panel->mCloseButton->mDisabled);
    for (MvSliderPanelButton* slider : panel->mSliders)
        EXPECT_TRUE(slider->mDisabled);
    // The positions are written as the fade starts.
    EXPECT_EQ(Kept(3), MvSliderPanelRules::Hundredths(panel->mSliders[2]->mValue));
    EXPECT_EQ(Kept(2), 75);
    // The panel stays a child of the level for 19 closing updates and is removed on the 20th, with
    // one "defer" call.
    Step(MvPuzzleWidget::kPanelCloseUpdates - 1);
    EXPECT_EQ(panel->mParent, &mHost->mLevel);
    Step(1);
    EXPECT_EQ(panel->mState, MvSliderPanel::kGone);
    EXPECT_TRUE(panel->IsRemoved());
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_TRUE(Solved());
}

TEST_F(SliderPanelTest, AClosedPanelReopensWhereItWasLeft)
{
    Keep({57, 29, 0, 100, 20});
    MvSliderPanel* panel = Open();
    Step(MvPuzzleWidget::kPanelOpenUpdates);
    // Slider 5 to 0.576 (drives nothing): kept as 57.
    panel->mSliders[4]->SetValue(0.576);
    panel->SliderValueChanged(5, 0.576);
    panel->mSliders[4]->MouseReleased(0, 0);
    panel->ButtonClicked(MvSliderPanel::kCloseButtonId);
    EXPECT_EQ(panel->mState, MvSliderPanel::kClosing);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("LampFocused"));
    for (auto [id, kept] : {std::pair{1, 57}, {2, 29}, {3, 0}, {4, 100}, {5, 57}})
        EXPECT_EQ(Kept(id), kept) << id;
    // A second close during the fade changes nothing.
    panel->mSliders[0]->SetValue(0.9);
    // During the fade the close is ignored, so the moved slider 1 is not written again.
    panel->ButtonClicked(MvSliderPanel::kCloseButtonId);
    EXPECT_EQ(Kept(1), 57);
    Step(MvPuzzleWidget::kPanelCloseUpdates);
    EXPECT_TRUE(panel->IsRemoved());

    // Reopened again and again, untouched: nothing slips.
    for (int round = 0; round < 3; ++round)
    {
        MvSliderPanel* again = Open();
        // Stored 57 reopens as exactly 0.57, and closing untouched writes 57 back, round after
        // round.
        EXPECT_DOUBLE_EQ(again->mSliders[0]->mValue, 0.57);
        EXPECT_DOUBLE_EQ(again->mSliders[4]->mValue, 0.57);
        Step(MvPuzzleWidget::kPanelOpenUpdates);
        again->ButtonClicked(MvSliderPanel::kCloseButtonId);
        Step(MvPuzzleWidget::kPanelCloseUpdates);
        for (auto [id, kept] : {std::pair{1, 57}, {2, 29}, {3, 0}, {4, 100}, {5, 57}})
            EXPECT_EQ(Kept(id), kept) << id << " round " << round;
    }
}

TEST_F(SliderPanelTest, OtherCountsOpenWithTheSlidersThatExist)
{
    Keep({20, 20, 20, 20, 20});
    mObject.mCsData.SetVal("Count", 3);
    // Pictures past the count are not needed.
    mHost->mImages.erase("thumb4");
    MvSliderPanel* panel = Open();
    ASSERT_EQ(panel->mSliders.size(), 3u);
    // The count other than five is logged once.
    EXPECT_EQ(mHost->Calls("log ").size(), 1u);
    EXPECT_EQ(panel->mSliders[2]->mY, kPanelY + 204);
    Step(MvPuzzleWidget::kPanelOpenUpdates);
    // Slider 2 would carry 4 and 3: only 3 exists.
    Drag(panel->mSliders[1], 0.7);
    EXPECT_GT(panel->mSliders[2]->mValue, 0.2);
    panel->ButtonClicked(MvSliderPanel::kCloseButtonId);
    // Value_4 keeps the 20 that Keep wrote, since no fourth slider exists to write it.
    EXPECT_EQ(Kept(4), 20);
    Step(MvPuzzleWidget::kPanelCloseUpdates);

    // With no sliders the panel still opens and closes, and nothing is solved.
    mObject.mCsData.SetVal("Count", 0);
    MvSliderPanel* empty = Open();
    EXPECT_TRUE(empty->mSliders.empty());
    Step(MvPuzzleWidget::kPanelOpenUpdates);
    empty->ButtonClicked(MvSliderPanel::kCloseButtonId);
    Step(MvPuzzleWidget::kPanelCloseUpdates);
    EXPECT_TRUE(empty->IsRemoved());
    EXPECT_FALSE(Solved());
}

TEST_F(SliderPanelTest, AMissingPictureOpensNothing)
{
    Keep({20, 20, 20, 20, 20});
    for (const char* id : {"thumb5", "track2", "sc11_panel_slider1", "sc11_panel_bg",
                            "sc11_panel_telltale"})
    {
        SCOPED_TRACE(id);
        // Moved out and put back after each pass, so every pass lacks exactly one picture.
        auto saved = std::move(mHost->mImages[id]);
        mHost->mImages.erase(id);
        EXPECT_THROW(Open(), FrameworkX::ResourceManagerException);
        // A throw leaves no panel in the level and no host call, so neither cursor nor dialog has
        // changed.
        EXPECT_TRUE(mHost->mLevel.mChildren.empty());
        EXPECT_TRUE(mHost->mCalls.empty());
        mHost->mImages[id] = std::move(saved);
    }
    // A null object is refused with a runtime_error.
    EXPECT_THROW(MvSliderPanel::OpenOver(mHost, nullptr, "LampFocused"), std::runtime_error);
}

} // namespace
