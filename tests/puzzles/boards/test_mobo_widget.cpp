// The gate board on the fake host: gates carried by mouse and the result
// written at the close with or without a test, "ReturnMobo" and the kept
// gates, the close button asleep through a failed test until 30 + 30
// updates after the failure with sparks from the data tables, a pass
// closing by itself, kept gates that do not fit logged and reset, and the
// opening refused with a picture missing.

#include "puzzles/boards/mv_mobo_widget.h"

#include "level/xe_game_object.h"
#include "widgets/xe_particle_init_info.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace
{

using Mobo = MvMoboWidget;

// Each picture id the widget names gets a 110 by 112 image of 2 cels unless a test registered that
// id already.
void AddMoboContent(FakePuzzleHost& host)
{
    host.AddImage(Mobo::kBgImage, 1024, 768);
    host.AddImage(Mobo::kCloseImage, 60, 30, 3);
    for (const std::string& id : Mobo::PictureIds())
        if (!host.mImages.count(id))
            host.AddImage(id, 110, 112, 2);
}

class MoboTest : public PuzzleFixture
{
protected:
    MoboTest()
    {
        AddMoboContent(*mHost);
        // The object's name shows up in the button sound's id and in the log written for kept
        // gates that do not fit.
        mObject.mName = "arcade_machine";
        XeParticleInitInfo sparks;
        sparks.mMaxAge = 100;
        sparks.mSpawnRate = 1;
        sparks.mMinLife = sparks.mMaxLife = 20;
        // A sparks emitter under the widget's id lets a failed test start sparks from the data
        // tables.
        mHost->mEmitters[Mobo::kSparksId] = {sparks};
    }
    Mobo* OpenMobo()
    {
        // Thirty updates take the opening to the playing state.
        Mobo* mobo = Mobo::OpenOver(mHost, &mObject, "BoardFixed");
        Step(30);
        EXPECT_EQ(mobo->mState, Mobo::kPlaying);
        return mobo;
    }
    // Carries the loose gate of the type into the slot and lets it land.
    void Carry(Mobo* mobo, int type, int slot)
    {
        const std::vector<MvGate>& loose = mobo->mBoard.mLooseGates;
        auto it = std::find_if(loose.begin(), loose.end(),
                               [&](const MvGate& g) { return g.mType == type; });
        ASSERT_NE(it, loose.end());
        // A press picks the gate up and a second press over the slot places it; the 11 updates let
        // it land before the next carry.
        mobo->MouseDown(it->mRect.mX + 30, it->mRect.mY + 25, 1);
        const XeVector2d to = mobo->mBoard.SlotCentre(slot);
        mobo->MouseMove(int(to.x), int(to.y));
        mobo->MouseDown(int(to.x), int(to.y), 1);
        Step(11);
        ASSERT_FALSE(mobo->mBoard.IsHolding());
    }
    void Solve(Mobo* mobo)
    {
        Carry(mobo, MvGate::kNot, 0);
        Carry(mobo, MvGate::kAnd, 1);
        Carry(mobo, MvGate::kOr, 2);
        Carry(mobo, MvGate::kNot, 3);
    }
    // (860, 264) is where the tests press to start the gate test.
    void PressTest(Mobo* mobo) { mobo->MouseDown(860, 264, 1); }
    void Close(Mobo* mobo)
    {
        // The close button starts a 20-update close, after which the widget is removed.
        mobo->ButtonClicked(Mobo::kCloseButtonId);
        Step(20);
        EXPECT_TRUE(mobo->IsRemoved());
    }

    MvGameObject mObject{nullptr, nullptr};
};

TEST_F(MoboTest, ClosingWritesTheGateCheckWithoutATestAndKeepsTheGates)
{
    Mobo* mobo = OpenMobo();
    Solve(mobo);
    // Solving picks up and places each of the four gates once.
    EXPECT_EQ(mHost->Calls("sfx MvSFX_gen_ObjectPickup").size(), 4u);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_MBGate_Placed").size(), 4u);
    // ReturnMobo is written only at the close.
    EXPECT_FALSE(mObject.mCsData.GetBool("ReturnMobo"));
    Close(mobo);
    EXPECT_TRUE(mHost->mLevelData.IfExistsBool("BoardFixed"));
    EXPECT_TRUE(mHost->mLevelData.GetBool("BoardFixed"));
    EXPECT_TRUE(mObject.mCsData.GetBool("ReturnMobo"));
    EXPECT_EQ(mObject.mCsData.GetInt("GateImagePlacedSize"), 4);
    EXPECT_EQ(mObject.mCsData.GetInt("GateImageInvSize"), 0);

    // Reopened, the gates are where they were; one taken out makes it false.
    mobo = OpenMobo();
    ASSERT_EQ(mobo->mBoard.mPlacedGates.size(), 4u);
    const MvGate& and1 = mobo->mBoard.mPlacedGates[1];
    EXPECT_EQ(and1.mSlot, 1);
    // A right click sends the AND home; with slot 1 empty the check written at the next close is
    // false.
    mobo->MouseDown(and1.mRect.mX + 30, and1.mRect.mY + 25, -1);
    Step(11);
    Close(mobo);
    EXPECT_FALSE(mHost->mLevelData.GetBool("BoardFixed"));
    EXPECT_EQ(mObject.mCsData.GetInt("GateImagePlacedSize"), 3);
    // Kept gates that fit are restored without a log entry.
    EXPECT_EQ(mHost->Calls("log").size(), 0u);
}

TEST_F(MoboTest, AFailedTestSparksAndWakesTheCloseButton30And30UpdatesLater)
{
    Mobo* mobo = OpenMobo();
    Carry(mobo, MvGate::kNot, 0);
    PressTest(mobo);
    EXPECT_EQ(mobo->mState, Mobo::kTestRunning);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_s5_sc5_arcade_machine_button_pressed").size(), 1u);
    EXPECT_TRUE(mobo->mCloseButton->mDisabled);
    // Clicks do nothing while it runs.
    mobo->MouseDown(mobo->mBoard.mLooseGates[0].mRect.mX + 30,
                    mobo->mBoard.mLooseGates[0].mRect.mY + 25, 1);
    EXPECT_FALSE(mobo->mBoard.IsHolding());
    // Lamps 0..3 over 100, lamp 4 over 20, then slot 1 is empty.
    Step(120);
    EXPECT_FALSE(mobo->mSparksOn);
    Step(1);
    EXPECT_TRUE(mobo->mSparksOn);
    EXPECT_EQ(mobo->mSparks.mEmitters.size(), 1u);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_MBElectric_Spark").size(), 1u);
    // The state returns to playing 60 updates after the spark, 30 of waiting and 30 of fading, and
    // only then does the close button wake.
    Step(59);
    EXPECT_EQ(mobo->mState, Mobo::kTestRunning);
    EXPECT_TRUE(mobo->mCloseButton->mDisabled);
    Step(1);
    EXPECT_EQ(mobo->mState, Mobo::kPlaying);
    EXPECT_FALSE(mobo->mCloseButton->mDisabled);
    EXPECT_FALSE(mobo->mSparksOn);
    EXPECT_FALSE(mobo->mBoard.mTestRunning);
    Close(mobo);
    EXPECT_FALSE(mHost->mLevelData.GetBool("BoardFixed"));
}

TEST_F(MoboTest, APassedTestClosesByItself)
{
    Mobo* mobo = OpenMobo();
    Solve(mobo);
    PressTest(mobo);
    // The full run takes 341 updates, as on the board, and ends with no spark.
    Step(341);
    EXPECT_EQ(mobo->mState, Mobo::kTestPassed);
    EXPECT_TRUE(mobo->mCloseButton->mDisabled);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_MBElectric_Spark").size(), 0u);
    // A passed test waits 100 updates before closing, then 20 more until the widget is removed.
    Step(100);
    EXPECT_EQ(mobo->mState, Mobo::kClosing);
    Step(20);
    EXPECT_TRUE(mobo->IsRemoved());
    EXPECT_TRUE(mHost->mLevelData.GetBool("BoardFixed"));
}

TEST_F(MoboTest, ASwappedGateHeadsForTheLastMousePosition)
{
    Mobo* mobo = OpenMobo();
    Carry(mobo, MvGate::kNot, 0);
    // The host's last mouse position is the target a swapped-out gate heads for.
    mHost->mLastMouse = XeVector2d(640, 660);
    const std::vector<MvGate>& loose = mobo->mBoard.mLooseGates;
    const MvGate& orGate = *std::find_if(loose.begin(), loose.end(),
                                         [](const MvGate& g) { return g.mType == MvGate::kOr; });
    mobo->MouseDown(orGate.mRect.mX + 30, orGate.mRect.mY + 25, 1);
    // The press at (248, 435) lands on the NOT's slot, as the resulting swap shows.
    mobo->MouseDown(248, 435, 1);
    Step(11);
    EXPECT_EQ(mobo->mBoard.mHeldState, MvMoboBoard::kHeldCarried);
    EXPECT_EQ(mobo->mBoard.mHeldGate.mType, MvGate::kNot);
    EXPECT_EQ(mobo->mBoard.mHeldGate.mMover.GetTarget().x, 640);
    // Picked up: the first NOT, the OR, the NOT swapped out.
    EXPECT_EQ(mHost->Calls("sfx MvSFX_gen_ObjectPickup").size(), 3u);
    // The last host call is the hand cursor shown for the swapped-out gate.
    EXPECT_EQ(mHost->mCalls.back(), "cursor " + std::to_string(FrameworkX::CURSOR_HAND));
    // Carrying, the close is refused.
    mobo->ButtonClicked(Mobo::kCloseButtonId);
    EXPECT_EQ(mobo->mState, Mobo::kPlaying);
}

TEST_F(MoboTest, KeptGatesThatDoNotFitAreLoggedAndReset)
{
    mObject.mCsData.SetVal("GateImagePlacedSize", 4);
    // Type 9 is not a gate type, so the kept gates are logged with the object's name and every
    // gate starts loose.
    mObject.mCsData.SetVal("GateImagePlaced_type_0", 9);
    Mobo* mobo = OpenMobo();
    ASSERT_EQ(mHost->Calls("log").size(), 1u);
    EXPECT_NE(mHost->Calls("log")[0].find("arcade_machine"), std::string::npos);
    EXPECT_EQ(mobo->mBoard.mLooseGates.size(), 4u);
    EXPECT_TRUE(mobo->mBoard.mPlacedGates.empty());
}

TEST_F(MoboTest, TheOpeningIsRefusedWithAPictureMissing)
{
    mHost->mImages.erase("MV_IMG_CMN_transform8");
    // A missing picture throws and leaves no child over the level; a null object throws as well.
    EXPECT_THROW(Mobo::OpenOver(mHost, &mObject, "BoardFixed"), std::exception);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_THROW(Mobo::OpenOver(mHost, nullptr, "BoardFixed"), std::runtime_error);
}

} // namespace
