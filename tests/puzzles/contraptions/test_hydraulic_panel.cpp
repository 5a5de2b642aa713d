// The hydraulic panel on the fake host: its opening and place, the valves'
// turns and the oil's 100 updates, the levers' twitch and flip with the
// result keys on every settle, presses that must be lost, the trap door's
// closing, the states kept in the object, and the oil hint.

#include "puzzles/contraptions/mv_hydraulic_panel.h"

#include "graphics/xe_graphics.h"
#include "level/xe_game_object.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace
{

// Adds every picture OpenOver loads. The third argument gives the valves and the lever 6 cels and
// the close button 4. AMissingPictureOrObjectOpensNothing removes one of these at a time.
void AddPanelContent(FakePuzzleHost& host)
{
    host.AddImage("WG_widget_bg", 480, 330);
    host.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
    host.AddImage("WG_oil_system", 480, 330);
    host.AddImage("WG_piston", 112, 26);
    host.AddImage("WG_bubble", 10, 10);
    host.AddImage("WG_oil_knobs", 480, 330);
    host.AddImage("WG_oil_main", 52, 52, 6);
    host.AddImage("WG_oil_outlet_left", 36, 36, 6);
    host.AddImage("WG_oil_outlet_right", 36, 36, 6);
    host.AddImage("WG_oil_lever", 44, 44, 6);
}

// Panel centred at (272, 219): the levers rest at x 204 (down) or 266 (up)
// from it.
constexpr float kPanelX = 272;
// The positions are absolute: 272 + 204 = 476 for a lever that is down, and 272 + 266 = 538 for
// one that is up.
constexpr float kPanelY = 219;
constexpr float kDownX = kPanelX + 204;
constexpr float kUpX = kPanelX + 266;

// The constructor stores, under the object's keys OilInserted and TrapDoorOpen, the names of the
// level keys the panel watches. Later tests set OilPoured and SluiceDrained in the level data to
// reach the hint and the trap door.
class HydraulicTest : public PuzzleFixture
{
protected:
    HydraulicTest()
    {
        AddPanelContent(*mHost);
        mObject.mCsData.SetVal("OilInserted", "OilPoured");
        mObject.mCsData.SetVal("TrapDoorOpen", "SluiceDrained");
        // The bubbles' numbers: a bubble every 19 updates.
        mHost->mNextRandoms.assign(200000, 0);
    }
    // As the widget tree does: the panel, then its valves and close button.
    void Step(int n = 1)
    {
        // This hides PuzzleFixture's Step. Widget pointers are copied into a list before any
        // update, so a panel leaving the level during Update does not change what this step
        // visits. Every Update runs before any UpdateF(1), and only the panel's direct children
        // are reached.
        for (int i = 0; i < n; ++i)
        {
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
    // Opened and played until its valves wake.
    MvHydraulicPanel* Open(int oilMode)
    {
        MvHydraulicPanel* panel =
            MvHydraulicPanel::OpenOver(mHost, &mObject, "SluiceUpper", "SluiceLower", oilMode);
        Step(MvPuzzleWidget::kPanelOpenUpdates);
        return panel;
    }
    // The valves V1..V5 as the object keeps them.
    void StoreValves(const std::string& pattern)
    {
        // The pattern needs at least five characters, and '1' means open. Index i is the 0-based
        // valve: mValves[i], key ValveStateKey(i), and ButtonClicked(i + 1). For example "01000"
        // opens only valve id 2, which is mValves[1].
        for (int i = 0; i < 5; ++i)
            mObject.mCsData.SetVal(MvHydraulicPanel::ValveStateKey(i), pattern[size_t(i)] == '1');
    }
    // Presses valve id and runs the flow out; the levers then move.
    void TurnAndFlow(MvHydraulicPanel* panel, int id)
    {
        // A failed ASSERT here returns from this helper only, so the calling test runs on after
        // the failure is recorded.
        panel->ButtonClicked(id);
        ASSERT_EQ(panel->mState, MvHydraulicPanel::kOilFlowing);
        Step(MvHydraulicPanel::kFlowUpdates);
        ASSERT_EQ(panel->mState, MvHydraulicPanel::kLeversMoving);
    }
    // Steps until the levers settle; the updates it took.
    int Settle(MvHydraulicPanel* panel)
    {
        // The 1000 cap keeps a lever that never settles from hanging the test; the count returned
        // is then 1000.
        int n = 0;
        while (panel->mState == MvHydraulicPanel::kLeversMoving && n < 1000)
        {
            Step();
            ++n;
        }
        return n;
    }
    bool LevelBool(const std::string& key) const
    {
        // An absent key reads as false, so tests that must tell absent from false also check
        // IfExistsBool.
        return mHost->mLevelData.IfExistsBool(key) && mHost->mLevelData.GetBool(key);
    }

    MvGameObject mObject{nullptr, nullptr};
};

TEST_F(HydraulicTest, OpensCentredWithItsValvesAsleepForThirtyUpdates)
{
    // Valves 1 and 3 are kept open and the lower lever up, while the upper lever has no stored
    // state.
    StoreValves("10100");
    mObject.mCsData.SetVal("LEVER_STATE_LOWER", true);
    MvHydraulicPanel* panel =
        MvHydraulicPanel::OpenOver(mHost, &mObject, "SluiceUpper", "SluiceLower", 0);
    EXPECT_EQ(mHost->mCalls.front(), "cursor 0");
    // The profile's first opening explains the valves and pistons.
    EXPECT_EQ(mHost->mCalls.back(), "dialog 0 MV_INTF_HYDHELP|MV_HELP_HYDRAULIC_01");
    EXPECT_EQ(mHost->mProfile["HydraulicHelpShown"], 1);
    EXPECT_EQ(mHost->mLevel.mChildren.back(), panel);
    EXPECT_EQ(panel->mWidth, 1024);
    EXPECT_FLOAT_EQ(panel->mPanelPos.x, kPanelX);
    EXPECT_FLOAT_EQ(panel->mPanelPos.y, kPanelY);
    // The close button sits at the panel's right edge less its own width, 272 + 480 - 40 = 712,
    // just below the panel at 219 + 330 = 549.
    EXPECT_EQ(panel->mCloseButton->mX, 272 + 480 - 40);
    EXPECT_EQ(panel->mCloseButton->mY, 219 + 330);
    // Valve 3 (the right outlet) at (394, 102), open on its last cel.
    EXPECT_EQ(panel->mValves[2]->mX, 272 + 394);
    EXPECT_EQ(panel->mValves[2]->mY, 219 + 102);
    // Six cels: an open valve shows the last, cel 5, and a shut one shows cel 0.
    EXPECT_EQ(panel->mValves[2]->mCel, 5);
    EXPECT_EQ(panel->mValves[1]->mCel, 0);
    EXPECT_EQ(panel->mRules.Pattern(), "10100");
    // The upper lever has no stored state and starts down at 476, while the kept lower lever
    // starts up at 538, 237 below the panel's top.
    EXPECT_FLOAT_EQ(panel->mLeverMover[0].GetPos().x, kDownX);
    EXPECT_FLOAT_EQ(panel->mLeverMover[1].GetPos().x, kUpX);
    EXPECT_FLOAT_EQ(panel->mLeverMover[1].GetPos().y, 219 + 237);

    // After 29 of the opening's updates everything is still disabled, and a press on valve 2 does
    // not open it. The 30th update wakes the panel.
    Step(MvPuzzleWidget::kPanelOpenUpdates - 1);
    EXPECT_TRUE(panel->mCloseButton->mDisabled);
    for (MvHydraulicPanelButton* valve : panel->mValves)
        EXPECT_TRUE(valve->mDisabled);
    panel->ButtonClicked(2);
    EXPECT_FALSE(panel->mValves[1]->mOpen);
    Step(1);
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kPlaying);
    for (MvHydraulicPanelButton* valve : panel->mValves)
        EXPECT_FALSE(valve->mDisabled);
    // In mode 0 the opening plays no sound at all.
    EXPECT_TRUE(mHost->Calls("sfx").empty());
}

TEST_F(HydraulicTest, AValveTurnsThroughItsCelsAndOilRunsAHundredUpdates)
{
    MvHydraulicPanel* panel = Open(MvHydraulicPanel::kOilMode);
    // Shut valves route the oil to the left outlet from the start.
    EXPECT_EQ(mHost->Calls("sfx MvSFX_s4_sc6_oil_flow_starts").size(), 1u);
    MvHydraulicPanelButton* valve = panel->mValves[1];
    panel->ButtonClicked(2);
    // The turn's sound comes just before the flow's.
    EXPECT_EQ(mHost->mCalls[mHost->mCalls.size() - 2], "sfx MvSFX_s4_sc6_valve_turned");
    EXPECT_EQ(mHost->mCalls.back(), "sfx MvSFX_s4_sc6_oil_flow_starts");
    EXPECT_TRUE(valve->mOpen);
    EXPECT_TRUE(valve->mTurning);
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kOilFlowing);
    EXPECT_EQ(panel->mTimer, MvHydraulicPanel::kFlowUpdates);
    // Five updates a cel: the first on cel 0, then one cel on each time.
    Step(MvHydraulicPanelButton::kTurnStepUpdates);
    EXPECT_EQ(valve->mCel, 1);
    EXPECT_EQ(valve->mFromCel, 0);
    // Four more turn steps reach cel 5, yet the valve is still turning; the sixth step ends the
    // turn, so a turn takes 6 * kTurnStepUpdates updates.
    Step(4 * MvHydraulicPanelButton::kTurnStepUpdates);
    EXPECT_EQ(valve->mCel, 5);
    EXPECT_TRUE(valve->mTurning);
    Step(MvHydraulicPanelButton::kTurnStepUpdates);
    EXPECT_FALSE(valve->mTurning);

    // The turn's updates count against the flow timer. One update short of kFlowUpdates since the
    // click, the oil is still flowing, and the next update moves the levers.
    Step(MvHydraulicPanel::kFlowUpdates - 6 * MvHydraulicPanelButton::kTurnStepUpdates - 1);
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kOilFlowing);
    Step(1);
    // V2 alone: both levers twitch.
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kLeversMoving);
    EXPECT_EQ(panel->mRules.mLeverCommand[0], MvHydraulicRules::kLeverTwitch);
    EXPECT_GT(panel->mRules.LiveBubbles(), 0);
}

TEST_F(HydraulicTest, ValvePressesDuringTheFlowTheLeversAndTheTrapDoorAreLost)
{
    MvHydraulicPanel* panel = Open(MvHydraulicPanel::kOilMode);
    // pressAll clears the recorded calls first, so no sound afterwards means all five presses were
    // ignored.
    const auto pressAll = [&]
    {
        mHost->mCalls.clear();
        for (int id = 1; id <= 5; ++id)
            panel->ButtonClicked(id);
        EXPECT_TRUE(mHost->Calls("sfx").empty());
    };
    panel->ButtonClicked(2);
    // 50 + 50 updates make up the 100-update flow.
    Step(50);
    pressAll();
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kOilFlowing);
    EXPECT_EQ(panel->mRules.Pattern(), "01000");
    Step(50);
    ASSERT_EQ(panel->mState, MvHydraulicPanel::kLeversMoving);
    pressAll();
    EXPECT_EQ(panel->mRules.Pattern(), "01000");
    Settle(panel);

    // Setting the level key named by TrapDoorOpen switches the panel to kTrapDoor on its next
    // update.
    mHost->mLevelData.SetVal("SluiceDrained", true);
    Step(1);
    ASSERT_EQ(panel->mState, MvHydraulicPanel::kTrapDoor);
    pressAll();
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kTrapDoor);
    EXPECT_EQ(panel->mRules.Pattern(), "01000");
}

TEST_F(HydraulicTest, LeversTwitchAndFlipAndTheKeysAreWrittenOnEverySettle)
{
    MvHydraulicPanel* panel = Open(MvHydraulicPanel::kOilMode);
    // No result key exists before the first settle.
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("SluiceUpper"));

    // V2: both levers twitch 10 pixels towards their other end and back.
    TurnAndFlow(panel, 2);
    EXPECT_TRUE(panel->mLeverMover[0].IsMoving());
    // Both levers are down, so both twitch targets are 476 + 10 = 486.
    EXPECT_FLOAT_EQ(panel->mLeverMover[0].GetTarget().x, kDownX + 10);
    EXPECT_FLOAT_EQ(panel->mLeverMover[1].GetTarget().x, kDownX + 10);
    // 20 out for both; then 20 back for the upper and then for the lower.
    EXPECT_NEAR(Settle(panel), 3 * MvHydraulicPanel::kTwitchUpdates, 3);
    EXPECT_FLOAT_EQ(panel->mLeverMover[0].GetPos().x, kDownX);
    EXPECT_FLOAT_EQ(panel->mLeverMover[1].GetPos().x, kDownX);
    // The settle writes both keys even when they are false.
    ASSERT_TRUE(mHost->mLevelData.IfExistsBool("SluiceUpper"));
    EXPECT_FALSE(LevelBool("SluiceUpper"));
    EXPECT_FALSE(LevelBool("SluiceLower"));

    // V2 V5: the upper lever flips up over 100 updates.
    TurnAndFlow(panel, 5);
    EXPECT_EQ(panel->mRules.mLeverCommand[0], MvHydraulicRules::kLeverFlip);
    // One update in, the lever already counts as up, but the level key stays false until the
    // levers settle.
    Step(1);
    EXPECT_TRUE(panel->mRules.mLeverUp[0]);
    EXPECT_FALSE(LevelBool("SluiceUpper"));
    EXPECT_NEAR(Settle(panel), MvHydraulicPanel::kFlipUpdates, 2);
    EXPECT_FLOAT_EQ(panel->mLeverMover[0].GetPos().x, kUpX);
    EXPECT_TRUE(LevelBool("SluiceUpper"));
    EXPECT_FALSE(LevelBool("SluiceLower"));

    // V2, then V2 V4: the lower lever twitches, then flips up.
    TurnAndFlow(panel, 5);
    Settle(panel);
    EXPECT_FALSE(LevelBool("SluiceLower"));
    TurnAndFlow(panel, 4);
    Settle(panel);
    EXPECT_TRUE(LevelBool("SluiceUpper"));
    EXPECT_TRUE(LevelBool("SluiceLower"));
    // Once settled, the panel returns to kPlaying and accepts valves again.
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kPlaying);

    // The close writes the keys again and keeps everything in the object.
    mHost->mLevelData.Clear();
    panel->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_TRUE(LevelBool("SluiceUpper"));
    EXPECT_TRUE(LevelBool("SluiceLower"));
    EXPECT_TRUE(mObject.mCsData.GetBool("LEVER_STATE_UPPER"));
    EXPECT_TRUE(mObject.mCsData.GetBool("LEVER_STATE_LOWER"));
    // Only V2 and V4 are left open: indexes 1 and 3.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mObject.mCsData.GetBool(MvHydraulicPanel::ValveStateKey(i)), i == 1 || i == 3)
            << i;
}

TEST_F(HydraulicTest, TheLowerLeverHoldsWhileTheLevelsSetupStateIsSixToNine)
{
    StoreValves("01000");
    // With setup state 7, turning V4 after V2 gives the lower lever a twitch, and its key stays
    // false after the settle.
    mHost->mLevelData.SetVal("s04_sc06_setup_state", 7);
    MvHydraulicPanel* panel = Open(MvHydraulicPanel::kOilMode);
    TurnAndFlow(panel, 4);
    EXPECT_EQ(panel->mRules.mLeverCommand[1], MvHydraulicRules::kLeverTwitch);
    Settle(panel);
    EXPECT_FALSE(LevelBool("SluiceLower"));
}

TEST_F(HydraulicTest, APressDuringTheClosingFadeIsLostAndThePanelLeaves)
{
    // Both modes close the same way. Clear also erases TrapDoorOpen, so it is set again, and
    // ClearUp ends each pass.
    for (int mode : {MvHydraulicPanel::kOilMode, 0})
    {
        SCOPED_TRACE(mode);
        mObject.mCsData.Clear();
        mObject.mCsData.SetVal("TrapDoorOpen", "SluiceDrained");
        mHost->mCalls.clear();
        MvHydraulicPanel* panel = Open(mode);
        panel->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
        EXPECT_EQ(panel->mState, MvHydraulicPanel::kClosing);
        for (MvHydraulicPanelButton* valve : panel->mValves)
            EXPECT_TRUE(valve->mDisabled);
        // The press on valve id 3 is lost, so mValves[2] stays shut, and so does COCK_STATE_2
        // after the close.
        panel->ButtonClicked(3);
        EXPECT_EQ(panel->mState, MvHydraulicPanel::kClosing);
        EXPECT_FALSE(panel->mValves[2]->mOpen);
        Step(MvPuzzleWidget::kPanelCloseUpdates);
        EXPECT_EQ(panel->mState, MvHydraulicPanel::kGone);
        EXPECT_FALSE(mHost->mLevel.HasChild(panel));
        EXPECT_EQ(mHost->Calls("defer").size(), 1u);
        EXPECT_FALSE(mObject.mCsData.GetBool("COCK_STATE_2"));
        // 200 more updates ask for no second deferral.
        Step(200);
        EXPECT_EQ(mHost->Calls("defer").size(), 1u);
        mHost->ClearUp();
    }
}

TEST_F(HydraulicTest, TheTrapDoorClosesThePanelAHundredUpdatesLater)
{
    // V2 V5 open and the upper lever kept up, the state that V2 V5 flips the upper lever into.
    StoreValves("01001");
    mObject.mCsData.SetVal("LEVER_STATE_UPPER", true);
    MvHydraulicPanel* panel = Open(MvHydraulicPanel::kOilMode);
    mHost->mLevelData.SetVal("SluiceDrained", true);
    Step(1);
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kTrapDoor);
    Step(MvHydraulicPanel::kTrapDoorUpdates - 1);
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kTrapDoor);
    Step(1);
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kClosing);
    // Closing without a turn writes the levers as they were kept.
    EXPECT_TRUE(LevelBool("SluiceUpper"));
    // The lower lever was never kept, so SluiceLower is written, as false.
    EXPECT_TRUE(mHost->mLevelData.IfExistsBool("SluiceLower"));
    EXPECT_FALSE(LevelBool("SluiceLower"));
    Step(MvPuzzleWidget::kPanelCloseUpdates);
    EXPECT_FALSE(mHost->mLevel.HasChild(panel));
}

TEST_F(HydraulicTest, WithoutOilValvesTurnAndKeepButNothingFlowsAndTheFifthClickHints)
{
    // Mode 0 draws no bubbles, so no random numbers are needed.
    mHost->mNextRandoms.clear();
    mHost->mProfile["ShowHints"] = 1;
    // OilPoured is the level key named by OilInserted. With it set and hints on, the clicks can
    // bring the hint.
    mHost->mLevelData.SetVal("OilPoured", true);
    MvHydraulicPanel* panel = Open(0);
    // Without oil, a valve opens at once and the panel stays in kPlaying with no flow.
    panel->ButtonClicked(1);
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kPlaying);
    EXPECT_TRUE(panel->mValves[0]->mOpen);
    Step(500);
    EXPECT_EQ(panel->mRules.LiveBubbles(), 0);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("SluiceUpper"));
    EXPECT_TRUE(mHost->Calls("sfx MvSFX_s4_sc6_oil_flow_starts").empty());
    // Clicks on the panel count too, outside it they do not.
    panel->MouseDown(10, 10, 1);
    for (int i = 0; i < 3; ++i)
        panel->MouseDown(600, 300, 1);
    EXPECT_TRUE(mHost->Calls("info").empty());
    panel->ButtonClicked(2);
    ASSERT_EQ(mHost->Calls("info").size(), 1u);
    EXPECT_EQ(mHost->Calls("info")[0], "info s04_sc06_hydraulic4|2|200");
    // The hint resets the click count, so five more panel clicks bring the next hint.
    EXPECT_EQ(panel->mHintClicks, 0);
    for (int i = 0; i < 5; ++i)
        panel->MouseDown(600, 300, 1);
    EXPECT_EQ(mHost->Calls("info").back(), "info s04_sc06_hydraulic4|2|100");

    // Without the oil poured, or with hints off, no hint.
    for (bool hints : {true, false})
    {
        mHost->mProfile["ShowHints"] = hints ? 1 : 0;
        mHost->mLevelData.SetVal("OilPoured", !hints);
        mHost->mCalls.clear();
        for (int i = 0; i < 10; ++i)
            panel->MouseDown(600, 300, 1);
        EXPECT_TRUE(mHost->Calls("info").empty());
    }
    // Only V1 and V2 were pressed, and the upper lever stays down because nothing flowed.
    panel->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_TRUE(mObject.mCsData.GetBool("COCK_STATE_0"));
    EXPECT_TRUE(mObject.mCsData.GetBool("COCK_STATE_1"));
    EXPECT_FALSE(mObject.mCsData.GetBool("COCK_STATE_2"));
    EXPECT_FALSE(mObject.mCsData.GetBool("LEVER_STATE_UPPER"));
}

TEST_F(HydraulicTest, StoredStatesThatAreNoFlagAreLoggedAndClamped)
{
    // Numbers where flags belong: 0 and 1 read as they are, others clamped
    // and named in the log.
    mObject.mCsData.SetVal("COCK_STATE_0", 1);
    mObject.mCsData.SetVal("COCK_STATE_1", 0);
    mObject.mCsData.SetVal("COCK_STATE_2", 7);
    mObject.mCsData.SetVal("COCK_STATE_3", -3);
    mObject.mCsData.SetVal("LEVER_STATE_LOWER", 2);
    MvHydraulicPanel* panel = Open(0);
    // 1 and 0 read as they are, 7 clamps to 1 and -3 to 0, which gives "10100".
    EXPECT_EQ(panel->mRules.Pattern(), "10100");
    EXPECT_TRUE(panel->mRules.mLeverUp[1]);
    const std::vector<std::string> logs = mHost->Calls("log");
    // Three logs, one for each value that is neither 0 nor 1: the lever first, then the valves in
    // index order.
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_NE(logs[0].find("LEVER_STATE_LOWER is 2"), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("COCK_STATE_2 is 7"), std::string::npos) << logs[1];
    EXPECT_NE(logs[1].find("taken as 1"), std::string::npos) << logs[1];
    EXPECT_NE(logs[2].find("COCK_STATE_3 is -3"), std::string::npos) << logs[2];
    EXPECT_NE(logs[2].find("taken as 0"), std::string::npos) << logs[2];
    // Saved back as flags.
    panel->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    // Saving back writes flags in place of the stored numbers.
    EXPECT_TRUE(mObject.mCsData.GetBool("COCK_STATE_2"));
    EXPECT_TRUE(mObject.mCsData.GetBool("LEVER_STATE_LOWER"));
}

// Each missing picture throws before the host is touched, leaving no child and no call, not even
// the cursor's.
TEST_F(HydraulicTest, AMissingPictureOrObjectOpensNothing)
{
    for (const char* missing : {"WG_oil_lever", "WG_bubble", "WG_widget_bg"})
    {
        SCOPED_TRACE(missing);
        auto host = std::make_shared<FakePuzzleHost>();
        AddPanelContent(*host);
        host->mImages.erase(missing);
        EXPECT_THROW(MvHydraulicPanel::OpenOver(host, &mObject, "U", "L", 2),
                     FrameworkX::ResourceManagerException);
        EXPECT_TRUE(host->mLevel.mChildren.empty());
        EXPECT_TRUE(host->mCalls.empty());
    }
    // A null object throws runtime_error instead, and the level stays empty.
    EXPECT_THROW(MvHydraulicPanel::OpenOver(mHost, nullptr, "U", "L", 2), std::runtime_error);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
}

TEST_F(HydraulicTest, DrawsItsBackdropUpTo100ThenThePanelPistonsBubblesAndKnobs)
{
    MvHydraulicPanel* panel = Open(MvHydraulicPanel::kOilMode);
    // After 100 updates the oil has produced live bubbles.
    Step(100);
    ASSERT_GT(panel->mRules.LiveBubbles(), 0);
    xetest::RecordingImage dest(1024, 768);
    FrameworkX::Graphics g(&dest);
    panel->Draw(&g);
    const auto& calls = dest.mCalls;
    ASSERT_GE(calls.size(), 6u);
    // The draw order is the backdrop fill at alpha 100, the panel at its place, the oil system,
    // then the pistons, with the upper one at the down position 476. A bubble follows at alpha 51
    // or less, and the knobs come last at full alpha.
    EXPECT_EQ(calls[0].mKind, xetest::RecordingImage::Kind::kFillRect);
    EXPECT_EQ(calls[0].mColor.mAlpha, 100);
    EXPECT_EQ(calls[1].mSource, mHost->PuzzleImage("WG_widget_bg"));
    EXPECT_EQ(calls[1].mX, 272);
    EXPECT_EQ(calls[1].mY, 219);
    EXPECT_EQ(calls[2].mSource, mHost->PuzzleImage("WG_oil_system"));
    EXPECT_EQ(calls[3].mSource, mHost->PuzzleImage("WG_piston"));
    EXPECT_EQ(calls[3].mX, int(kDownX));
    EXPECT_EQ(calls[5].mSource, mHost->PuzzleImage("WG_bubble"));
    EXPECT_LE(calls[5].mColor.mAlpha, 51);
    EXPECT_EQ(calls.back().mSource, mHost->PuzzleImage("WG_oil_knobs"));
    EXPECT_EQ(calls.back().mColor.mAlpha, 255);
}

} // namespace
