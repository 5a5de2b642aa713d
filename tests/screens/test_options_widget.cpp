// The options panel and in-game menu: its controls and their layout, the
// reveal and hide timing, Done with and without a new screen mode, the
// settings each control changes and when, the settings written as it goes,
// the level it resumes or leaves, and a closing panel that neither answers
// clicks nor leaves its question behind.

#include "screens/vu_options_widget.h"

#include "graphics/xe_d3d_tester.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_level_play_data.h"
#include "platform/settings_store.h"
#include "screens/vu_credits_widget.h"
#include "screens/vu_slider.h"
#include "screens/vu_text_widget.h"
#include "widgets/xe_checkbox.h"
#include "widgets/xe_dialog.h"
#include "widgets/xe_dialog_button.h"
#include "widgets/xe_engine_dialogs.h"

#include "../support/xe_recording_image.h"
#include "../support/xe_test_support.h"
#include "options_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using FrameworkX::Checkbox;
using FrameworkX::DialogButton;
using FrameworkX::Rect;
using Strings = std::vector<std::string>;

// Test fixture that owns the host, a root widget, an optional paused level and the panel under
// test. Tests open the panel with Open or OpenFully and advance it with Step. mPanel is a raw
// pointer: once the panel reaches kRemoved it is expected to sit in the application's deferred
// deletes (see HandedOver), so this fixture frees it only before that state.
class OptionsPanel : public ::testing::Test
{
protected:
    // A panel in kRemoved belongs to the application's deferred-delete list, so it is left alone.
    // Any other panel is still owned by the test and is freed here. Tests that delete mPanel
    // themselves set it to null first.
    ~OptionsPanel() override
    {
        // A panel that has not handed itself to the application is ours.
        if (mPanel && mPanel->mState != VuOptionsWidget::kRemoved)
        {
            // Detaching before delete keeps the parent from holding a pointer to a freed child.
            if (mPanel->mParent)
                mPanel->mParent->RemoveChild(mPanel);
            delete mPanel;
        }
    }

    // The menu's panel over the root, or the level's over a paused level.
    VuOptionsWidget& Open(bool inLevel)
    {
        // From the menu the panel sits over the plain root and gets no level pointer.
        FrameworkX::WidgetContainer* parent = &mRoot;
        XeLevelPlayData* level = nullptr;
        if (inLevel)
        {
            // The level is paused with play as its previous state, so a panel closing with Done
            // has a state to resume to (kStatePlay is expected afterwards).
            mLevel = std::make_unique<XeLevelPlayData>(&mHost);
            mLevel->Resize(0, 0, 1024, 768);
            mLevel->mState = XeLevelPlayData::kStatePaused;
            mLevel->mPrevState = XeLevelPlayData::kStatePlay;
            parent = mLevel.get();
            level = mLevel.get();
        }
        // The constructor builds all controls hidden and disabled (kBuilt); the level pointer is
        // null from the menu.
        mPanel = new VuOptionsWidget(&mHost, level, inLevel);
        // The size must be set before Open, because Open centres the box in it: for 1024 by 768
        // the layout test expects the box at (252, 146).
        mPanel->Resize(0, 0, 1024, 768);
        mPanel->Open();
        // Only added to its parent after Open has started it.
        parent->AddChild(mPanel);
        return *mPanel;
    }
    // Each step calls both Update and UpdateF(1), so a step counts once for either update path;
    // every count of updates in these tests is a count of steps.
    void Step(int updates = 1)
    {
        for (int i = 0; i < updates; ++i)
        {
            mPanel->Update();
            mPanel->UpdateF(1);
        }
    }
    // Opens the panel and runs it until every control is usable.
    VuOptionsWidget& OpenFully(bool inLevel)
    {
        // 123 steps reach kOpen: the box opens at update 55 and the panel is open 68 updates
        // later, 55 + 68 = 123.
        Open(inLevel);
        Step(123);
        EXPECT_EQ(mPanel->mState, VuOptionsWidget::kOpen);
        // Drops any sounds queued while opening, so each test sees only the sounds its own clicks
        // cause.
        mHost.TakeSounds();
        return *mPanel;
    }
    // Unchecked static_cast: index must name a checkbox (6, 8, 10 or 12); Slider's index must name
    // a slider (2 or 4).
    Checkbox* Box(int index) { return static_cast<Checkbox*>(mPanel->mControls[size_t(index)]); }
    VuSlider* Slider(int index) { return static_cast<VuSlider*>(mPanel->mControls[size_t(index)]); }
    // True once the panel is listed, as the second member of an entry, in the application's
    // deferred deletes.
    bool HandedOver()
    {
        for (const auto& entry : mHost.mApp.mDeferredDeletes)
            if (entry.second == mPanel)
                return true;
        return false;
    }

    optionstest::OptionsHost mHost;
    FrameworkX::Widget mRoot;
    std::unique_ptr<XeLevelPlayData> mLevel;
    // Null until Open; reset to null by any test that deletes the panel itself.
    VuOptionsWidget* mPanel = nullptr;
};

TEST_F(OptionsPanel, BuildsItsControlsHiddenWithTheCurrentSettings)
{
    FrameworkX::LumoAppBase& app = mHost.mApp;
    app.mSfxVolume = 0.25;
    app.mMusicVolume = 1.5; // out of range as stored: the slider shows full
    app.mIsWindowed = true;
    mHost.mApp.m3D = false;
    app.mCustomCursors = true;
    // The current profile's ShowHints of 0 makes the hints box (the fourth checked value) start
    // unticked.
    XeXmlData::set_int(*mHost.mProfiles.get_current_profile(), "ShowHints", 0);

    // Each panel is built on the stack, never opened and never parented, so it is destroyed at the
    // end of the iteration.
    for (bool inLevel : {false, true})
    {
        SCOPED_TRACE(inLevel ? "level" : "menu");
        VuOptionsWidget panel(&mHost, nullptr, inLevel);
        // Layout of the 15 controls: 0 is the header, labels 1 and 3 sit before sliders 2 and 4,
        // labels 5, 7, 9 and 11 before boxes 6, 8, 10 and 12, then 13 is the second button and 14
        // is Done.
        ASSERT_EQ(panel.mControls.size(), 15u);
        EXPECT_EQ(panel.mPriority, 1);
        EXPECT_EQ(panel.mState, VuOptionsWidget::kBuilt);

        struct Label
        {
            int index;
            const char* text;
            unsigned color;
        };
        // The colour numbers index the host data's colour table; only the effects label uses 5.
        const Label labels[] = {{0, "Options", 2}, {1, "Effects", 5}, {3, "Music", 2},
                                {5, "Windowed", 2}, {7, "3D", 2},     {9, "Cursor", 2},
                                {11, "Hints", 2}};
        for (const Label& l : labels)
        {
            auto* text = dynamic_cast<VuTextWidget*>(panel.mControls[size_t(l.index)]);
            ASSERT_NE(text, nullptr) << l.index;
            EXPECT_EQ(text->mText, l.text);
            EXPECT_EQ(text->mColor, mHost.mData.GetColor(l.color)) << l.text;
        }
        auto* sfx = dynamic_cast<VuSlider*>(panel.mControls[2]);
        auto* music = dynamic_cast<VuSlider*>(panel.mControls[4]);
        ASSERT_TRUE(sfx && music);
        EXPECT_EQ(sfx->mId, 2);
        EXPECT_DOUBLE_EQ(sfx->mValue, 0.25);
        // The stored music volume of 1.5 is clamped to the slider's top, 1.0.
        EXPECT_DOUBLE_EQ(music->mValue, 1.0);
        EXPECT_EQ(app.mMusicVolume, 1.5) << "building the panel changes no setting";

        // Windowed and cursor come from mIsWindowed and mCustomCursors (true), 3D from m3D
        // (false), and hints from ShowHints (0).
        const bool checked[] = {true, false, true, false}; // windowed, 3D, cursor, hints
        for (int i = 0; i < 4; ++i)
        {
            // Box i is control 6 + 2i, so i = 0..3 gives 6, 8, 10, 12; each box's id equals its
            // index.
            auto* box = dynamic_cast<Checkbox*>(panel.mControls[size_t(6 + 2 * i)]);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->mId, 6 + 2 * i);
            EXPECT_EQ(box->IsChecked(), checked[i]) << box->mId;
            EXPECT_EQ(box->mWidth, 16);
            EXPECT_EQ(box->mHeight, 16);
            EXPECT_EQ(box->mCheckedCel, Rect(0, 16, 16, 16));
        }

        auto* second = dynamic_cast<DialogButton*>(panel.mControls[13]);
        auto* done = dynamic_cast<DialogButton*>(panel.mControls[14]);
        ASSERT_TRUE(second && done);
        // The only control that differs between the two variants is the second button's label.
        EXPECT_EQ(second->mLabel, inLevel ? "Leave the game" : "Credits");
        EXPECT_EQ(done->mLabel, "Done");
        EXPECT_EQ(done->mId, 14);
        EXPECT_EQ(done->GetColorAt(0), mHost.mData.GetColor(6));
        EXPECT_EQ(done->GetColorAt(1), mHost.mData.GetColor(7));
        EXPECT_EQ(done->mDownCel, Rect(0, 60, 90, 30));

        // Every control is hidden, disabled and parented to the panel until the reveal reaches it.
        for (FrameworkX::Widget* control : panel.mControls)
        {
            EXPECT_FALSE(control->mVisible);
            EXPECT_TRUE(control->mDisabled);
            EXPECT_EQ(control->mParent, &panel);
        }
    }
}

TEST_F(OptionsPanel, AMissingPictureOrFontThrows)
{
    // Each id is erased from both maps, and erasing a key a map lacks changes nothing, so one loop
    // covers the picture and the font; a fresh host per id keeps the erasures apart.
    for (const char* id : {"MV_IMG_INTF_CHECK_BOX", "MV_FONT_OPTIONS_TXT"})
    {
        SCOPED_TRACE(id);
        optionstest::OptionsHost host;
        host.mResources.mImages.erase(id);
        host.mResources.mFonts.erase(id);
        EXPECT_THROW(VuOptionsWidget(&host, nullptr, false), FrameworkX::ResourceManagerException);
    }
    // The dialog-box picture is needed only by Open, so construction succeeds and Open throws.
    optionstest::OptionsHost host;
    host.mResources.mImages.erase("MV_IMG_INTF_DIALOG_BOX");
    VuOptionsWidget panel(&host, nullptr, false);
    EXPECT_THROW(panel.Open(), FrameworkX::ResourceManagerException);
}

TEST_F(OptionsPanel, LaysTheControlsOutInTheCentredBox)
{
    // Box at (252, 146); the slider column at 633.
    struct Case
    {
        bool inLevel;
        int index;
        Rect bounds;
    };
    // Worked spacing: boxes at 323, 356, 389, 422 (16 high, so 17 clear between them) and labels
    // at 309, 336, 363, 390 (10 high). The header's centre is 477 + 70/2 = 512, the middle of
    // 1024. The second button's right edge stays at 504 (376 + 128 and 326 + 178), and Done starts
    // 16 to the right at 520.
    const Case cases[] = {
        {false, 0, {477, 183, 70, 20}},   // header centred in its band
        {false, 2, {633, 236, 100, 10}},  // effects slider, one track cel
        {false, 1, {539, 246, 100, 10}},  // its label, left of it
        {false, 4, {633, 280, 100, 10}},  // music slider
        {false, 3, {539, 287, 100, 10}},  // its label
        {false, 6, {635, 323, 16, 16}},   // windowed box
        {false, 5, {539, 309, 100, 10}},  // below the music label
        {false, 8, {635, 356, 16, 16}},   // each box 17 below the one above
        {false, 7, {539, 336, 100, 10}},  // each label 17 below the one above
        {false, 10, {635, 389, 16, 16}},
        {false, 9, {539, 363, 100, 10}},
        {false, 12, {635, 422, 16, 16}},
        {false, 11, {539, 390, 100, 10}},
        {false, 13, {376, 552, 128, 30}}, // a label narrower than the cel
        {false, 14, {520, 552, 128, 30}},
        {true, 13, {326, 552, 178, 30}}, // "Leave the game" is wider
        {true, 14, {520, 552, 178, 30}},
    };
    for (bool inLevel : {false, true})
    {
        VuOptionsWidget panel(&mHost, nullptr, inLevel);
        panel.Resize(0, 0, 1024, 768);
        panel.Open();
        // The frame's position and start size are the same from the menu and from a level.
        EXPECT_EQ(panel.mFrame.mX, 252);
        EXPECT_EQ(panel.mFrame.mY, 146);
        EXPECT_EQ(panel.mFrame.mStartWidth, 260);
        EXPECT_EQ(panel.mFrame.mStartHeight, 158);
        for (const Case& c : cases)
            if (c.inLevel == inLevel)
            {
                EXPECT_EQ(panel.mControls[size_t(c.index)]->GetBounds(), c.bounds)
                    << (inLevel ? "level " : "menu ") << c.index;
            }
    }
}

TEST_F(OptionsPanel, RevealsAControlEveryFourUpdatesWithDoneUsableSixtyAfterTheBoxOpened)
{
    VuOptionsWidget& panel = Open(false);
    // Each holds the first update at which its condition was seen; 0 means not yet.
    int boxOpen = 0, open = 0;
    std::vector<int> shownAt;
    for (int u = 1; u <= 130; ++u)
    {
        Step();
        if (!boxOpen && panel.mFrame.IsOpen())
            boxOpen = u;
        if (!open && panel.mState == VuOptionsWidget::kOpen)
            open = u;
        // mShown counts the revealed controls, and each newly revealed one is recorded at the
        // current update.
        while (int(shownAt.size()) < panel.mShown)
            shownAt.push_back(u);
        // Checked on every update: exactly the first mShown controls are visible and enabled, the
        // rest hidden and disabled.
        for (int i = 0; i < 15; ++i)
        {
            const bool shown = i < panel.mShown;
            ASSERT_EQ(panel.mControls[size_t(i)]->mVisible, shown) << "update " << u << " " << i;
            ASSERT_EQ(panel.mControls[size_t(i)]->mDisabled, !shown) << "update " << u << " " << i;
        }
    }
    EXPECT_EQ(boxOpen, 55);
    ASSERT_EQ(shownAt.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(shownAt[size_t(i)], boxOpen + 4 + 4 * i) << i;
    EXPECT_EQ(shownAt[14], boxOpen + 60) << "Done comes last";
    // Eight updates after Done appears, the panel reports kOpen: 115 + 8 = 123.
    EXPECT_EQ(open, boxOpen + 68);
    EXPECT_TRUE(mHost.TakeSounds().empty());
}

TEST_F(OptionsPanel, DoneWithTheSameModesHidesClosesAndThenResumesTheLevel)
{
    VuOptionsWidget& panel = Open(true);
    // After 115 steps Done has appeared (55 + 60) but kOpen comes only at 123.
    Step(115); // Done has just appeared; the panel is still revealing
    ASSERT_EQ(panel.mState, VuOptionsWidget::kRevealing);
    ASSERT_TRUE(panel.mControls[14]->mVisible);
    // Done is accepted while the panel is still revealing.
    panel.ButtonClicked(VuOptionsWidget::kDoneButton);
    EXPECT_EQ(mHost.TakeSounds(), Strings{"MvSFX_ButtonClicked"});
    // The mode call is made at once even though the modes are unchanged; the fixture's app is full
    // screen without 3D.
    EXPECT_EQ(mHost.mApp.mModeCalls, Strings{"full"});
    EXPECT_EQ(panel.mState, VuOptionsWidget::kHiding);

    // 15 − mShown is the number of controls hidden so far.
    std::vector<int> hiddenAt;
    for (int u = 1; u <= 83; ++u)
    {
        Step();
        while (int(hiddenAt.size()) < 15 - panel.mShown)
            hiddenAt.push_back(u);
    }
    ASSERT_EQ(hiddenAt.size(), 15u);
    // Hiding runs at the same pace as revealing: the first control at 4, then one every 4 updates,
    // 4 + 4 × 14 = 60.
    EXPECT_EQ(hiddenAt.front(), 4);
    EXPECT_EQ(hiddenAt.back(), 60);
    EXPECT_FALSE(panel.mControls[14]->mVisible) << "Done goes first";
    // The box has closed by now, but the level stays paused and the panel stays attached until the
    // next update.
    EXPECT_EQ(panel.mState, VuOptionsWidget::kLeaving);
    EXPECT_TRUE(panel.mFrame.IsClosed());
    EXPECT_EQ(mLevel->mState, unsigned(XeLevelPlayData::kStatePaused));
    EXPECT_TRUE(mLevel->HasChild(&panel));

    // That update detaches the panel, hands it to the deferred deletes and returns the level to
    // its previous state, play, without marking it done or exited.
    Step();
    EXPECT_EQ(panel.mState, VuOptionsWidget::kRemoved);
    EXPECT_FALSE(mLevel->HasChild(&panel));
    EXPECT_TRUE(HandedOver());
    EXPECT_EQ(mLevel->mState, unsigned(XeLevelPlayData::kStatePlay));
    EXPECT_FALSE(mLevel->mPstate.mLevelDone);
    EXPECT_FALSE(mLevel->mPstate.mPlayerExit);
}

TEST_F(OptionsPanel, InALevelExitAsksFirstAndNoLeavesThePanelOpen)
{
    VuOptionsWidget& panel = OpenFully(true);
    panel.ButtonClicked(VuOptionsWidget::kSecondButton);
    EXPECT_EQ(mHost.TakeSounds(), Strings{"MvSFX_ButtonClicked"});
    // The exit question is looked up by dialog id 15, kExitDialogId.
    auto* question = dynamic_cast<XeThreeWayDialog*>(mHost.mApp.FindDialog(15));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->mIsModal);
    EXPECT_EQ(question->mHeader, "Are you sure?");
    EXPECT_EQ(panel.mState, VuOptionsWidget::kOpen) << "nothing happens before the answer";

    // No closes the question and plays a click; the panel keeps running open and the level stays
    // paused.
    question->ButtonClicked(FrameworkX::Dialog::ID_NO);
    EXPECT_EQ(mHost.mApp.FindDialog(15), nullptr);
    EXPECT_EQ(mHost.TakeSounds(), Strings{"MvSFX_ButtonClicked"});
    Step(100);
    EXPECT_EQ(panel.mState, VuOptionsWidget::kOpen);
    EXPECT_EQ(mLevel->mState, unsigned(XeLevelPlayData::kStatePaused));

    panel.ButtonClicked(VuOptionsWidget::kSecondButton);
    question = dynamic_cast<XeThreeWayDialog*>(mHost.mApp.FindDialog(15));
    ASSERT_NE(question, nullptr);
    // Yes on a second question marks the exit and starts hiding, as Done does.
    question->ButtonClicked(FrameworkX::Dialog::ID_YES);
    EXPECT_EQ(mHost.mApp.FindDialog(15), nullptr);
    EXPECT_TRUE(panel.mExitChosen);
    EXPECT_EQ(panel.mState, VuOptionsWidget::kHiding);
    // Frees what the dialogs left in the deferred deletes; the panel itself is still hiding, so
    // the fixture deletes it.
    mHost.mApp.ProcessDeferredDeletes();
}

TEST_F(OptionsPanel, FromTheMenuCreditsOpensTheCreditsDialogOverThePanel)
{
    VuOptionsWidget& panel = OpenFully(false);
    panel.ButtonClicked(VuOptionsWidget::kSecondButton);
    EXPECT_EQ(mHost.TakeSounds(), Strings{"MvSFX_ButtonClicked"});
    EXPECT_EQ(mHost.mApp.FindDialog(15), nullptr) << "no question from the menu";
    // Being the panel's last child puts the credits above every control in drawing order.
    auto* credits = dynamic_cast<VuCreditsWidget*>(panel.mChildren.back());
    ASSERT_NE(credits, nullptr) << "on top of the controls";
    EXPECT_EQ(credits->GetBounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(credits->mState, VuCreditsWidget::kWaitingForBox) << "laid out and opening";
    Step(50);
    EXPECT_EQ(panel.mState, VuOptionsWidget::kOpen) << "the panel stays open beneath it";
    // Deleted with the panel while still open.
}

TEST_F(OptionsPanel, AConfirmedExitClosesThePanelAndLeavesTheLevelSaved)
{
    VuOptionsWidget& panel = OpenFully(true);
    // Only the exit question counts, and its No changes nothing.
    panel.DialogButtonClicked(3, FrameworkX::Dialog::ID_YES);
    // Both answers play a click, including the one from an unrelated dialog id; neither changes
    // the panel or the level.
    panel.DialogButtonClicked(VuOptionsWidget::kExitDialogId, FrameworkX::Dialog::ID_NO);
    EXPECT_EQ(mHost.TakeSounds(), Strings(2, "MvSFX_ButtonClicked"));
    Step(100);
    EXPECT_EQ(panel.mState, VuOptionsWidget::kOpen);
    EXPECT_FALSE(panel.mExitChosen);
    EXPECT_EQ(mLevel->mState, unsigned(XeLevelPlayData::kStatePaused));

    // Cleared so that the true value read later can only have come from the panel.
    mLevel->mPstate.mSaveOnExit = false;
    panel.DialogButtonClicked(VuOptionsWidget::kExitDialogId, FrameworkX::Dialog::ID_YES);
    EXPECT_TRUE(panel.mExitChosen);
    EXPECT_EQ(panel.mState, VuOptionsWidget::kHiding);
    // After 83 steps of hiding the panel is closing but not gone, and the level is not yet done.
    Step(83);
    EXPECT_FALSE(mLevel->mPstate.mLevelDone) << "not before the panel has gone";
    // On removal the level resumes to play and is marked done, exited by the player and to be
    // saved.
    Step();
    EXPECT_EQ(panel.mState, VuOptionsWidget::kRemoved);
    EXPECT_EQ(mLevel->mState, unsigned(XeLevelPlayData::kStatePlay));
    EXPECT_TRUE(mLevel->mPstate.mLevelDone);
    EXPECT_TRUE(mLevel->mPstate.mPlayerExit);
    EXPECT_TRUE(mLevel->mPstate.mSaveOnExit);
}

TEST_F(OptionsPanel, DoneWithANewScreenModeRemovesThePanelOnTheNextUpdate)
{
    struct Case
    {
        bool windowed, use3D;
        const char* call;
        bool gone;
    };
    // Only a change of modes removes the panel at the next update; with the same modes it hides
    // control by control.
    const Case cases[] = {
        {false, false, "full", false},
        {true, false, "windowed", true},
        {false, true, "full 3D", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        optionstest::OptionsHost host;
        FrameworkX::Widget root;
        auto* panel = new VuOptionsWidget(&host, nullptr, false);
        panel->Resize(0, 0, 1024, 768);
        panel->Open();
        root.AddChild(panel);
        for (int i = 0; i < 123; ++i)
            panel->Update();
        auto box = [&](int i) { return static_cast<Checkbox*>(panel->mControls[size_t(i)]); };
        // Each press toggles its box; the new mode waits for Done.
        if (c.windowed)
            box(6)->MouseButtonDown(1, 1, 0, 1);
        if (c.use3D)
            box(8)->MouseButtonDown(1, 1, 0, 1);
        EXPECT_TRUE(host.mApp.mModeCalls.empty()) << "the boxes wait for Done";
        panel->ButtonClicked(VuOptionsWidget::kDoneButton);
        // The call names the modes chosen in the boxes: "windowed", or "full" with "3D" added.
        EXPECT_EQ(host.mApp.mModeCalls, Strings{c.call});
        panel->Update();
        // A removed panel was handed over and must not be freed here.
        EXPECT_EQ(panel->mState == VuOptionsWidget::kRemoved, c.gone);
        EXPECT_EQ(root.HasChild(panel), !c.gone);
        if (!c.gone)
        {
            // A panel that is hiding normally still shows all 15 controls after one update, since
            // the first is hidden only at the fourth.
            EXPECT_EQ(panel->mShown, 15) << "no control hidden yet";
            // A panel that was not removed is still the test's to free.
            root.RemoveChild(panel);
            delete panel;
        }
    }
}

TEST_F(OptionsPanel, TheEffectsSliderPlaysItsTestSoundOnlyOnRelease)
{
    OpenFully(false);
    VuSlider* sfx = Slider(VuOptionsWidget::kSfxSlider);
    // 0.85 is the host's starting effects level.
    ASSERT_DOUBLE_EQ(sfx->mValue, 0.85);
    // Dragging the thumb (at 78 of 100, 8 wide).
    sfx->MouseDown(80, 5, 1);
    ASSERT_TRUE(sfx->mDragging);
    sfx->MouseDrag(48, 5);
    sfx->MouseDrag(25, 5);
    // The volume follows the drag live, but no sound plays until release.
    EXPECT_NEAR(mHost.mApp.GetEffectsLevel(), 0.25, 1e-9) << "the volume follows the drag";
    EXPECT_TRUE(mHost.TakeSounds().empty());
    sfx->MouseReleased(25, 5);
    EXPECT_EQ(mHost.TakeSounds(), Strings{"MvSFX_SfxVolTest"});
    EXPECT_NEAR(mHost.mApp.GetEffectsLevel(), 0.25, 1e-9);

    // A click on the track beside the thumb sets the value on release.
    sfx->MouseDown(90, 5, 1);
    // Pressing the track changes nothing; the release sets the value from the position: 90 of 100
    // gives 0.9, and for music 10 gives 0.1.
    EXPECT_NEAR(mHost.mApp.GetEffectsLevel(), 0.25, 1e-9);
    sfx->MouseReleased(90, 5);
    EXPECT_NEAR(mHost.mApp.GetEffectsLevel(), 0.9, 1e-9);
    EXPECT_EQ(mHost.TakeSounds(), Strings{"MvSFX_SfxVolTest"});

    // The music slider plays nothing.
    VuSlider* music = Slider(VuOptionsWidget::kMusicSlider);
    music->MouseDown(10, 5, 1);
    music->MouseReleased(10, 5);
    EXPECT_NEAR(mHost.mApp.GetMusicLevel(), 0.1, 1e-9);
    EXPECT_NEAR(mHost.mApp.GetEffectsLevel(), 0.9, 1e-9);
    EXPECT_TRUE(mHost.TakeSounds().empty());
}

TEST_F(OptionsPanel, CursorAndHintsTakeEffectAtOnce)
{
    OpenFully(true);
    // The host's profile starts with hints on; each press flips the profile's ShowHints at once.
    ASSERT_EQ(mHost.ProfileInt("ShowHints"), 1);
    Box(VuOptionsWidget::kHintsBox)->MouseButtonDown(1, 1, 0, 1);
    EXPECT_EQ(mHost.ProfileInt("ShowHints"), 0);
    Box(VuOptionsWidget::kHintsBox)->MouseButtonDown(1, 1, 0, 1);
    EXPECT_EQ(mHost.ProfileInt("ShowHints"), 1);

    // Custom cursors start off and are switched on by one press, without waiting for Done.
    ASSERT_FALSE(mHost.mApp.mCustomCursors);
    Box(VuOptionsWidget::kCursorBox)->MouseButtonDown(1, 1, 0, 1);
    EXPECT_TRUE(mHost.mApp.mCustomCursors);
    // One checkbox sound per press, three presses in all; none of them asks for a new screen mode.
    EXPECT_EQ(mHost.TakeSounds(), Strings(3, "MvSFX_CheckBoxClicked"));
    EXPECT_TRUE(mHost.mApp.mModeCalls.empty());
}

TEST_F(OptionsPanel, TheWindowedBoxIsRefusedWhenWindowedModeIsUnavailable)
{
    OpenFully(false);
    Checkbox* windowed = Box(VuOptionsWidget::kWindowedBox);
    // Forcing full screen makes the tick fail: the box stays unticked and a modal message appears
    // under dialog id 0.
    mHost.mApp.mForcedFullscreen = true;
    windowed->MouseButtonDown(1, 1, 0, 1);
    EXPECT_FALSE(windowed->IsChecked());
    EXPECT_EQ(mHost.TakeSounds(), Strings{"MvSFX_CheckBoxClicked"});
    FrameworkX::Dialog* message = mHost.mApp.FindDialog(0);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->mIsModal);
    EXPECT_EQ(message->mHeader, "Windowed Mode Unavailable");
    // Closed so that the next step sees no dialog 0 unless the panel opens a new one.
    mHost.mApp.CloseDialogById(0);

    // Unchecking is always allowed, and an available mode is taken.
    mHost.mApp.mForcedFullscreen = false;
    // With windowed mode available the tick is kept and no message is shown.
    windowed->MouseButtonDown(1, 1, 0, 1);
    EXPECT_TRUE(windowed->IsChecked());
    EXPECT_EQ(mHost.mApp.FindDialog(0), nullptr);
}

// Ticking hardware drawing where the test found no 3D only fell back to
// software on Done: the box stays disabled, with the reason beside it,
// unless 3D runs already (it may be switched off).
TEST_F(OptionsPanel, TheHardwareBoxIsDisabledWithItsReasonWhereTheTestFoundNo3D)
{
    struct Case
    {
        const char* name;
        // When set, a DDInterface with a D3D tester carrying this reason is installed; when null,
        // none is.
        const char* failure; // null: no test ran
        bool active3D;
        bool usable;
    };
    // Only a failed test with 3D not already running leaves the box disabled.
    const Case cases[] = {
        {"no test", nullptr, false, true},
        {"test passed", "", false, true},
        {"test failed", "No hardware 3D", false, false},
        {"test failed, 3D on", "No hardware 3D", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        optionstest::OptionsHost host;
        host.mApp.m3D = c.active3D;
        if (c.failure)
        {
            host.mApp.mDDInterface = std::make_unique<FrameworkX::DDInterface>(&host.mApp);
            host.mApp.mDDInterface->mD3DTester = std::make_unique<FrameworkX::D3DTester>();
            host.mApp.mDDInterface->mD3DTester->mFailureReason = c.failure;
        }
        // The note's text id is given a known string so the note can be found among the children
        // by text.
        host.SetStrings({{"MV_INTF_3DMODE_NONE", "Not here"}});
        VuOptionsWidget panel(&host, nullptr, false);
        panel.Resize(0, 0, 1024, 768);
        panel.Open();
        // Searches the panel's direct children, so the note is expected to be one of them rather
        // than inside another control.
        auto note = [&]() -> VuTextWidget*
        {
            for (FrameworkX::Widget* child : panel.mChildren)
                if (auto* text = dynamic_cast<VuTextWidget*>(child))
                    if (text->mText == "Not here")
                        return text;
            return nullptr;
        };
        // Update alone reaches kOpen in 123 calls here.
        for (int i = 0; i < 123; ++i)
            panel.Update();
        ASSERT_EQ(panel.mState, VuOptionsWidget::kOpen);
        Checkbox* box = static_cast<Checkbox*>(panel.mControls[VuOptionsWidget::k3DBox]);
        EXPECT_TRUE(box->mVisible);
        EXPECT_EQ(box->mDisabled, !c.usable);
        if (c.usable)
        {
            EXPECT_EQ(note(), nullptr);
            continue;
        }
        ASSERT_NE(note(), nullptr);
        EXPECT_TRUE(note()->mVisible);
        // The note lies to the right of the box and is centred on it vertically.
        EXPECT_GT(note()->mX, box->mX + box->mWidth) << "beside the box";
        EXPECT_EQ(note()->mY + note()->mHeight / 2, box->mY + box->mHeight / 2);
        // It goes with the box.
        panel.ButtonClicked(VuOptionsWidget::kDoneButton);
        EXPECT_EQ(host.mApp.mModeCalls, Strings{"full"});
        // The panel is stepped until the 3D box is hidden; the note must be hidden by then as
        // well.
        while (panel.mControls[VuOptionsWidget::k3DBox]->mVisible)
            panel.Update();
        EXPECT_FALSE(note()->mVisible);
    }
}

// The road of the fault: Done, then a click on Exit while it is still shown
// opened a question whose listener was deleted under it.
TEST_F(OptionsPanel, AClosingPanelAnswersNoClickAndTakesItsQuestionWithIt)
{
    for (bool exitChosen : {false, true})
    {
        SCOPED_TRACE(exitChosen ? "exit confirmed" : "done");
        // Each pass gets its own paused level on the stack, and the panel is parented to it.
        XeLevelPlayData level(&mHost);
        level.Resize(0, 0, 1024, 768);
        level.mState = XeLevelPlayData::kStatePaused;
        auto* panel = new VuOptionsWidget(&mHost, &level, true);
        panel->Resize(0, 0, 1024, 768);
        panel->Open();
        level.AddChild(panel);
        for (int i = 0; i < 123; ++i)
            panel->Update();
        // The two ways into kHiding: a confirmed exit answer and Done.
        if (exitChosen)
            panel->DialogButtonClicked(VuOptionsWidget::kExitDialogId, FrameworkX::Dialog::ID_YES);
        else
            panel->ButtonClicked(VuOptionsWidget::kDoneButton);
        ASSERT_EQ(panel->mState, VuOptionsWidget::kHiding);
        // On every update while hiding, every control, Exit included, is already disabled, so no
        // click can reach the panel.
        while (panel->mState == VuOptionsWidget::kHiding)
        {
            for (FrameworkX::Widget* control : panel->mControls)
                ASSERT_TRUE(control->mDisabled) << "timer " << panel->mTimer;
            panel->Update();
        }
        // The loop stops when hiding ends, before removal, so the test still owns the panel and
        // frees it.
        level.RemoveChild(panel);
        delete panel;
    }

    // A question still open when the panel goes is closed with it; one of
    // the same id asked by someone else stays.
    VuOptionsWidget& panel = OpenFully(true);
    // Leaves the exit question open while the panel is deleted.
    panel.ButtonClicked(VuOptionsWidget::kSecondButton);
    ASSERT_NE(mHost.mApp.FindDialog(VuOptionsWidget::kExitDialogId), nullptr);
    mLevel->RemoveChild(mPanel);
    delete mPanel;
    // Cleared so the fixture's destructor does not free the panel a second time.
    mPanel = nullptr;
    EXPECT_EQ(mHost.mApp.FindDialog(VuOptionsWidget::kExitDialogId), nullptr);

    // A question with the same id but a null listener, not opened by a panel; constructing and
    // deleting an unopened panel leaves it in place.
    MakeYesNoDlg(mHost, "Other", "Asked elsewhere", VuOptionsWidget::kExitDialogId, nullptr);
    VuOptionsWidget* other = new VuOptionsWidget(&mHost, nullptr, false);
    delete other;
    EXPECT_NE(mHost.mApp.FindDialog(VuOptionsWidget::kExitDialogId), nullptr);
    // Closed here so no dialog outlives the test.
    mHost.mApp.CloseDialogById(VuOptionsWidget::kExitDialogId);
}

// Set in the panel, written as it goes: a crash later in the run keeps them.
// The run stays marked as running.
TEST(OptionsPanelSettings, AreWrittenWhenThePanelGoes)
{
    for (bool hints : {false, true})
    {
        SCOPED_TRACE(hints ? "hints changed" : "hints kept");
        // Scoped user folders give this run its own on-disk settings, and they go away with the
        // scope.
        xetest::ScopedUserFolders folders;
        optionstest::OptionsHost host;
        FrameworkX::LumoAppBase& app = host.mApp;
        // The path names the settings store that LoadRegistrySettings reads and that the later
        // reads come from.
        app.mRegistryPath = "Xenthora\\OptionsTest";
        app.LoadRegistrySettings();
        FrameworkX::Widget root;
        auto* panel = new VuOptionsWidget(&host, nullptr, false);
        panel->Resize(0, 0, 1024, 768);
        panel->Open();
        root.AddChild(panel);
        for (int i = 0; i < 123; ++i)
            panel->Update();

        // The slider callbacks are called directly with the new values, without any mouse input.
        panel->SliderValueChanged(VuOptionsWidget::kSfxSlider, 0.3);
        panel->SliderValueChanged(VuOptionsWidget::kMusicSlider, 0.2);
        static_cast<Checkbox*>(panel->mControls[VuOptionsWidget::kCursorBox])
            ->MouseButtonDown(1, 1, 0, 1);
        if (hints)
            static_cast<Checkbox*>(panel->mControls[VuOptionsWidget::kHintsBox])
                ->MouseButtonDown(1, 1, 0, 1);
        panel->ButtonClicked(VuOptionsWidget::kDoneButton);
        // What is on disk, not what the store holds in memory.
        auto stored = [&](const char* name)
        {
            // Reload re-reads the store from disk, so the read shows what was written rather than
            // what is held in memory.
            app.GetSettingsStore().Reload();
            // −1 is what the read returns when the name has not been written.
            int value = -1;
            app.ReadRegInt(name, value);
            return value;
        };
        EXPECT_EQ(stored("SfxVolume"), -1) << "nothing before the panel goes";
        while (panel->mState != VuOptionsWidget::kRemoved)
            panel->Update();
        // Volumes are stored as hundredths: 0.3 becomes 30 and 0.2 becomes 20.
        EXPECT_EQ(stored("SfxVolume"), 30);
        EXPECT_EQ(stored("MusicVolume"), 20);
        EXPECT_EQ(stored("CustomCursors"), 1);
        EXPECT_EQ(stored("InProgress"), 1);
        // The profile is saved only when the hints box was changed.
        EXPECT_EQ(host.mProfileSaves, hints ? 1 : 0) << "the hints live in the profile";
        // Frees the panel, which was handed to the deferred deletes on removal.
        app.ProcessDeferredDeletes();
    }
}

TEST_F(OptionsPanel, DrawsTheBackdropUnderTheBoxAndLeavesTheCallersState)
{
    VuOptionsWidget& panel = Open(false);
    // At 40 steps the box is still opening (it opens at 55), yet the backdrop is already drawn.
    Step(40);
    xetest::RecordingImage target(1024, 768);
    FrameworkX::Graphics g(&target);
    // A marker colour, so the test can show the panel restores the caller's colour.
    g.SetColor(FrameworkX::Color(1, 2, 3, 4));
    panel.Draw(&g);
    ASSERT_FALSE(target.mCalls.empty());
    // The first call fills the whole screen with black at alpha 180, before anything else is
    // drawn.
    EXPECT_EQ(target.mCalls[0].mText, "FillRect 0,0,1024,768");
    EXPECT_EQ(target.mCalls[0].mColor, FrameworkX::Color(0, 0, 0, 180));
    EXPECT_GT(target.mCalls.size(), 1u) << "the box is drawn over it";
    // The graphics state is left as the caller set it: same colour, image colourising off.
    EXPECT_EQ(g.GetColor(), FrameworkX::Color(1, 2, 3, 4));
    EXPECT_FALSE(g.GetColorizeImages());
}

// Beneath the panel, a part of the level whose colour changes each time it
// is drawn, so that a frame shown from an old copy shows.
class Ticker : public FrameworkX::Widget
{
public:
    // Red is (draws × 40) & 0xFF: 40 for the first draw, 80 for the second, and the seventh wraps
    // to 280 & 255 = 24, so consecutive draws always differ.
    void Draw(FrameworkX::Graphics* g) override
    {
        ++mDraws;
        g->SetColor(FrameworkX::Color((mDraws * 40) & 0xFF, 90, 200));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    int mDraws = 0;
};

// The level's own tree walk, without the copy.
class LiveLevel : public XeLevelPlayData
{
public:
    using XeLevelPlayData::XeLevelPlayData;
    // Calls the container's walk directly, so each frame draws every child afresh; this gives the
    // reference frames for comparison.
    void DrawTree(FrameworkX::LayerFlags* flags, FrameworkX::Graphics* g) override
    {
        WidgetContainer::DrawTree(flags, g);
    }
};

using Frame = std::vector<uint32_t>;

using xetest::DifferingPixels;

TEST_F(OptionsPanel, OverThePausedLevelTheLevelIsRedrawnEveryFewFramesAndShownFromACopy)
{
    FrameworkX::MemoryImage screen;
    screen.Allocate(1024, 768);
    ASSERT_NE(screen.GetBits(), nullptr);
    FrameworkX::WidgetManager& wm = *mHost.mApp.mWidgetManager;
    // The widget manager renders into this local image; the pointer is cleared before the image
    // goes out of scope.
    wm.mScreenImage = &screen;
    // Three full redraw intervals plus two frames.
    constexpr int kFrames = 3 * MvUnderDialog::kRedrawFrames + 2;
    const auto draw = [&]
    {
        // Every pixel is reset before each render, so a frame depends only on what the tree draws.
        std::fill(screen.GetBits(), screen.GetBits() + 1024 * 768, 0xFF102030u);
        screen.MarkBitsChanged();
        // Invalidating the whole tree makes RenderDirty draw everything.
        wm.InvalidateTree();
        wm.RenderDirty();
        const uint32_t* bits = screen.GetBits();
        return Frame(bits, bits + 1024 * 768);
    };
    const auto run = [&](bool live, std::vector<int>* ages)
    {
        // The live run uses the direct walk; the other run uses the level's own, which may show a
        // copy.
        if (live)
            mLevel = std::make_unique<LiveLevel>(&mHost);
        else
            mLevel = std::make_unique<XeLevelPlayData>(&mHost);
        mLevel->Resize(0, 0, 1024, 768);
        mLevel->mState = XeLevelPlayData::kStatePaused;
        mLevel->mPrevState = XeLevelPlayData::kStatePlay;
        Ticker ticker;
        ticker.Resize(100, 100, 300, 200);
        mLevel->AddChild(&ticker);
        mPanel = new VuOptionsWidget(&mHost, mLevel.get(), true);
        mPanel->Resize(0, 0, 1024, 768);
        mPanel->Open();
        mLevel->AddChild(mPanel);
        // Registers the panel as the level's in-game menu.
        mLevel->mInGameMenu = mPanel;
        wm.AddChild(mLevel.get());
        // Fully opened before frames are recorded, so the backdrop has settled.
        Step(123);
        EXPECT_TRUE(mPanel->BackdropSteady());
        std::vector<Frame> frames;
        for (int i = 0; i < kFrames; ++i)
        {
            Step();
            frames.push_back(draw());
            EXPECT_FALSE(mPanel->mBackdropInCopy);
            if (ages)
                ages->push_back(mLevel->mUnder.mAge);
        }
        if (!live)
        {
            // Playing, the level is drawn whole every frame.
            mLevel->mState = XeLevelPlayData::kStatePlay;
            draw();
            EXPECT_EQ(mLevel->mUnder.mTop, nullptr);
        }
        // Torn down in reverse order: the ticker lives on this lambda's stack, and mPanel is
        // nulled so the fixture does not free it again.
        wm.RemoveChild(mLevel.get());
        mLevel->RemoveChild(&ticker);
        mLevel->RemoveChild(mPanel);
        delete mPanel;
        mPanel = nullptr;
        mLevel.reset();
        return frames;
    };
    std::vector<int> ages;
    const std::vector<Frame> copied = run(false, &ages);
    const std::vector<Frame> live = run(true, nullptr);
    wm.mScreenImage = nullptr;

    // Consecutive live frames differ, so any frame taken from an old copy would be detected.
    ASSERT_GT(DifferingPixels(live[0], live[1]), 0);
    int reused = 0;
    for (int i = 0; i < kFrames; ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        // The frame at i is compared with the live frame taken at the same index.
        if (ages[size_t(i)] == 0)
        {
            // Redrawn: exactly the frame the whole tree draws.
            EXPECT_EQ(DifferingPixels(copied[size_t(i)], live[size_t(i)]), 0);
            continue;
        }
        // From the copy: exactly the frame it was taken from.
        ++reused;
        // A frame of age a must equal live frame i − a, the frame the copy was taken at; for
        // example, frame 5 with age 2 matches live frame 3.
        EXPECT_EQ(DifferingPixels(copied[size_t(i)], live[size_t(i - ages[size_t(i)])]), 0);
    }
    // Four redraws in 3k + 2 frames, where k is kRedrawFrames: frames 0, k, 2k and 3k.
    EXPECT_EQ(reused, kFrames - 4); // redrawn on the first frame and every few after
}

} // namespace
