// The gate board's rules: the gate check over arrangements, the test
// sequence's fail points and update counts, a pick-up clearing a passed
// test, gates going home, a swap, and kept gates surviving a round trip
// while kept gates that do not fit are refused.

#include "puzzles/boards/mv_mobo_board.h"

#include "gamedata/xe_custom_data.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// One-letter gate types keep the slot lists short; E (-1) is skipped by Arranged and leaves its
// slot empty.
constexpr int N = MvGate::kNot, O = MvGate::kOr, A = MvGate::kAnd, E = -1;

// A board whose gates lie in the slots as listed (E: empty), the rest loose
// at their first places.
MvMoboBoard Arranged(std::vector<int> slots)
{
    MvMoboBoard board;
    board.DefaultGates();
    for (int slot = 0; slot < int(slots.size()); ++slot)
    {
        if (slots[size_t(slot)] == E)
            continue;
        // Each listed type is taken from the loose gates, so naming a type more often than it lies
        // loose fails the EXPECT below.
        auto it = std::find_if(board.mLooseGates.begin(), board.mLooseGates.end(),
                               [&](const MvGate& g) { return g.mType == slots[size_t(slot)]; });
        EXPECT_NE(it, board.mLooseGates.end());
        // The gate is copied before the erase, which invalidates the iterator.
        MvGate gate = *it;
        board.mLooseGates.erase(it);
        const XeVector2d centre = board.SlotCentre(slot);
        // PlaceAt takes a top-left point, set here 55 left and 56 above the slot centre.
        gate.PlaceAt(XeVector2d(centre.x - 55, centre.y - 56));
        gate.mSlot = slot;
        board.mPlacedGates.push_back(gate);
    }
    return board;
}

struct TestRun
{
    // Counts StepTest calls, including the one that ended the run.
    int updates = 0; // the update that failed or passed
    bool sparked = false;
    XeVector2d at;
};

// Steps the test until its timer stays at 0 after a pass, or until it fails.
TestRun RunTest(MvMoboBoard& board)
{
    TestRun run;
    // The step and running flag are set by hand, so a board can be run from the start more than
    // once.
    board.mTestStep = 0;
    board.mTestRunning = true;
    // The 1000-update cap turns a test that never ends into a failure instead of a hang.
    while (run.updates < 1000)
    {
        ++run.updates;
        const MvMoboReaction r = board.StepTest();
        // A spark ends the run at once, keeping where it appeared; its sound must be the spark.
        if (r.mSpark)
        {
            run.sparked = true;
            run.at = r.mSparkAt;
            EXPECT_EQ(r.mSound, MvMoboReaction::kSpark);
            return run;
        }
        // A timer of 0 without a spark marks the passed run's end.
        if (board.mTimer == 0)
            return run;
    }
    ADD_FAILURE() << "the test never ended";
    return run;
}

TEST(MoboBoard, GateCheckTakesOnlyNotAndOrNotInOrder)
{
    const struct
    {
        std::vector<int> slots;
        bool result;
    } cases[] = {
        {{N, A, O, N}, true},  {{}, false},           {{N, A, O, E}, false},
        {{N, O, A, N}, false}, {{A, N, O, N}, false}, {{E, A, O, N}, false},
    };
    // Only NOT, AND, OR, NOT passes; no gates, an empty last or first slot, OR and AND swapped, or
    // an AND first all fail.
    for (const auto& c : cases)
    {
        MvMoboBoard board = Arranged(c.slots);
        EXPECT_EQ(board.CheckGates(), c.result) << ::testing::PrintToString(c.slots);
    }
    // A passed test counts even when the gates were moved since.
    MvMoboBoard board = Arranged({});
    // mTestPassed alone makes CheckGates true with no gate placed.
    board.mTestPassed = true;
    EXPECT_TRUE(board.CheckGates());
}

TEST(MoboBoard, TestStopsWithSparksAtTheFirstWrongStage)
{
    const struct
    {
        std::vector<int> slots;
        int updates;
        float x, y; // spark; 0 when it passes
    } cases[] = {
        {{}, 101, 221, 442},           // nothing placed: the first stage
        {{A, N, O, N}, 101, 221, 442}, // slot 0 not a NOT
        {{N, E, O, E}, 121, 371, 384}, // slot 1 empty
        {{N, N, O, E}, 121, 371, 384}, // slot 1 a NOT
        {{N, A, E, E}, 121, 468, 518}, // slot 2 empty
        {{N, O, A, N}, 341, 773, 361}, // AND in slot 2 runs through lamp 7
        {{N, A, O, E}, 321, 702, 389}, // slot 3 empty
        {{N, A, O, N}, 341, 0, 0},
    };
    // The counts trace the stages: a wrong slot 0 sparks on update 101, slots 1 and 2 on 121, slot
    // 3 on 321, and a full run ends on 341; a wrong AND in slot 2 shows only at 341, where the
    // last lamp would light.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.slots));
        MvMoboBoard board = Arranged(c.slots);
        const TestRun run = RunTest(board);
        EXPECT_EQ(run.updates, c.updates);
        // A spark x of 0 marks the passing case, so it doubles as the sparked flag.
        EXPECT_EQ(run.sparked, c.x != 0);
        EXPECT_EQ(board.mTestPassed, c.x == 0);
        if (c.x != 0)
        {
            EXPECT_EQ(run.at.x, c.x);
            EXPECT_EQ(run.at.y, c.y);
            EXPECT_EQ(board.mTestStep, MvMoboBoard::kStepFailed);
        }
    }
    // The pass lights the last lamp with true, the AND in slot 2 with false.
    MvMoboBoard pass = Arranged({N, A, O, N});
    RunTest(pass);
    EXPECT_TRUE(pass.mLamps[8].mValue);
    MvMoboBoard through = Arranged({N, O, A, N});
    RunTest(through);
    EXPECT_TRUE(through.mLamps[7].mValue);
    EXPECT_FALSE(through.mLamps[8].mValue);
}

TEST(MoboBoard, AFailureWaitsThenFadesTheLampsBeforeTheTimerRunsOut)
{
    MvMoboBoard board = Arranged({N, E});
    RunTest(board);
    ASSERT_EQ(board.mTestStep, MvMoboBoard::kStepFailed);
    // Running the lamps for 200 updates lights them fully, so the fade has something to fade.
    board.StepLamps(200); // lamps 0..4 fully lit
    int updates = 0;
    while (board.mTimer != 0 && updates < 100)
    {
        board.StepTest();
        ++updates;
        // Thirty updates after the failure the lamps are already fading towards alpha 0.
        if (updates == 30)
        {
            EXPECT_EQ(board.mTestStep, MvMoboBoard::kStepFading);
            EXPECT_TRUE(board.mLamps[0].mAlpha.IsChanging());
            EXPECT_EQ(board.mLamps[0].mAlpha.GetTargetVal(), 0);
        }
    }
    // Sixty updates: 30 of waiting and 30 of fading until the timer runs out.
    EXPECT_EQ(updates, 60);
    // EndTest is still needed after the timer runs out to stop the test and finish the lamp fade.
    board.EndTest();
    EXPECT_FALSE(board.mTestRunning);
    EXPECT_EQ(board.mLamps[0].mAlpha.GetVal(), 0);
    EXPECT_FALSE(board.mLamps[0].mAlpha.IsChanging());
}

// Centre of a gate's hit rectangle.
XeVector2d Grip(const MvGate& gate)
{
    // The grip point 30 right and 25 down from the hit rectangle's corner lies inside the gate.
    return XeVector2d(float(gate.mRect.mX + 30), float(gate.mRect.mY + 25));
}

// Eleven updates let a moving gate land; each Land gets the last mouse position, and only
// reactions with a sound or a cursor of 0 or more are kept.
void Settle(MvMoboBoard& board, const XeVector2d& lastMouse, MvMoboReaction* last = nullptr)
{
    for (int i = 0; i < 11; ++i)
    {
        board.StepMover(1);
        const MvMoboReaction r = board.Land(lastMouse);
        if (last && (r.mSound != MvMoboReaction::kNoSound || r.mCursor >= 0))
            *last = r;
    }
}

TEST(MoboBoard, CarryingPickingUpAndSendingHome)
{
    MvMoboBoard board = Arranged({N, A, O, N});
    board.mTestPassed = true;
    // A placed gate picked up clears the passed test and leaves its slot.
    const XeVector2d grip = Grip(board.mPlacedGates[1]);
    // Picking up a placed gate plays the pick-up sound, shows the hand cursor and clears the
    // passed test.
    MvMoboReaction r = board.MouseDown(int(grip.x), int(grip.y), 1);
    EXPECT_EQ(r.mSound, MvMoboReaction::kPicked);
    EXPECT_EQ(r.mCursor, FrameworkX::CURSOR_HAND);
    EXPECT_FALSE(board.mTestPassed);
    EXPECT_FALSE(board.CheckGates());
    EXPECT_EQ(board.mHeldState, MvMoboBoard::kHeldCarried);
    EXPECT_EQ(board.mHeldGate.mSlot, MvGate::kNoSlot);
    // Dropped outside the board it goes home, lying loose again.
    const XeVector2d home = board.mHeldGate.mHome;
    // (40, 700) lies outside the board, so the press there sends the gate home with the placed
    // sound and the pointer cursor.
    board.MouseMove(40, 700);
    r = board.MouseDown(40, 700, 1);
    EXPECT_EQ(r.mSound, MvMoboReaction::kPlaced);
    EXPECT_EQ(r.mCursor, FrameworkX::CURSOR_POINTER);
    Settle(board, {});
    EXPECT_FALSE(board.IsHolding());
    // The other three gates are still placed, so the AND is the only loose one.
    ASSERT_EQ(board.mLooseGates.size(), 1u);
    EXPECT_EQ(board.mLooseGates[0].Centre().x, home.x);
    EXPECT_EQ(board.mLooseGates[0].Centre().y, home.y);
    EXPECT_EQ(board.mLooseGates[0].mType, MvGate::kAnd);

    // Between the slots inside the board the gate stays carried.
    const XeVector2d loose = Grip(board.mLooseGates[0]);
    board.MouseDown(int(loose.x), int(loose.y), 1);
    // A press between the slots inside the board neither places nor drops the gate.
    EXPECT_EQ(board.MouseDown(200, 540, 1).mSound, MvMoboReaction::kNoSound);
    EXPECT_EQ(board.mHeldState, MvMoboBoard::kHeldCarried);
    // A right click sends it home too; so does one on a placed gate.
    board.MouseDown(0, 0, -1);
    Settle(board, {});
    EXPECT_EQ(board.mLooseGates.size(), 1u);
    const XeVector2d placed = Grip(board.mPlacedGates[0]);
    r = board.MouseDown(int(placed.x), int(placed.y), -1);
    EXPECT_EQ(r.mSound, MvMoboReaction::kPlaced);
    Settle(board, {});
    // The right click on placed gate 0 also sent that gate home: 4 placed minus the AND and this
    // one leave 2 placed and 2 loose.
    EXPECT_EQ(board.mLooseGates.size(), 2u);
    EXPECT_EQ(board.mPlacedGates.size(), 2u);
}

TEST(MoboBoard, APressDraggedOntoASocketPlacesTheGateOnRelease)
{
    // The AND gate pressed, dragged with the button held and released; a
    // click that did not move keeps carrying it, as two clicks place it.
    struct Case
    {
        const char* name;
        bool toSocket;
        bool dragged;
        int heldAfter;
    };
    const Case cases[] = {
        {"dragged onto socket 1", true, true, MvMoboBoard::kHeldLanding},
        {"dragged between the sockets", false, true, MvMoboBoard::kHeldCarried},
        {"clicked, not dragged", true, false, MvMoboBoard::kHeldCarried},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MvMoboBoard board = Arranged({});
        const XeVector2d grip = Grip(board.mLooseGates[3]);
        ASSERT_EQ(board.mLooseGates[3].mType, MvGate::kAnd);
        board.MouseDown(int(grip.x), int(grip.y), 1);
        const XeVector2d socket = board.SlotCentre(1);
        // An undragged click is released where it was pressed; dragged ones go to socket 1 or to
        // (200, 540) between the sockets.
        const XeVector2d to = !c.dragged ? grip : c.toSocket ? socket : XeVector2d(200, 540);
        if (c.dragged)
            board.MouseDrag(int(to.x), int(to.y));
        const MvMoboReaction r = board.MouseUp(int(to.x), int(to.y), 1);
        // Only a drag released on a socket starts the landing; the other two cases keep carrying.
        EXPECT_EQ(board.mHeldState, c.heldAfter);
        if (c.heldAfter != MvMoboBoard::kHeldLanding)
            continue;
        EXPECT_EQ(r.mSound, MvMoboReaction::kPlaced);
        Settle(board, {});
        ASSERT_EQ(board.mPlacedGates.size(), 1u);
        EXPECT_EQ(board.mPlacedGates[0].mSlot, 1);
        EXPECT_EQ(board.mPlacedGates[0].mType, MvGate::kAnd);
    }
}

TEST(MoboBoard, ADropOnAnOccupiedSlotSwapsTheGateOutTowardsTheMouse)
{
    MvMoboBoard board = Arranged({N});
    const size_t andIndex = 2; // NOT, OR, AND left loose
    ASSERT_EQ(board.mLooseGates[andIndex].mType, MvGate::kAnd);
    const XeVector2d grip = Grip(board.mLooseGates[andIndex]);
    board.MouseDown(int(grip.x), int(grip.y), 1);
    const XeVector2d slot = board.SlotCentre(0);
    MvMoboReaction r = board.MouseDown(int(slot.x), int(slot.y), 1);
    EXPECT_EQ(r.mSound, MvMoboReaction::kPlaced);
    // The held state encodes the occupied slot being swapped as kHeldSwapBase plus the slot
    // number, here 0.
    EXPECT_EQ(board.mHeldState, MvMoboBoard::kHeldSwapBase + 0);
    MvMoboReaction landed;
    // (600, 650) is the last mouse position handed to Land, and it becomes the swapped-out gate's
    // target.
    Settle(board, XeVector2d(600, 650), &landed);
    // The landing reports a pick-up, since the NOT pushed out of slot 0 is now carried.
    EXPECT_EQ(landed.mSound, MvMoboReaction::kPicked);
    EXPECT_EQ(landed.mCursor, FrameworkX::CURSOR_HAND);
    ASSERT_EQ(board.mPlacedGates.size(), 1u);
    EXPECT_EQ(board.mPlacedGates[0].mType, MvGate::kAnd);
    EXPECT_EQ(board.mPlacedGates[0].mSlot, 0);
    EXPECT_EQ(board.mHeldState, MvMoboBoard::kHeldCarried);
    EXPECT_EQ(board.mHeldGate.mType, MvGate::kNot);
    EXPECT_EQ(board.mHeldGate.mSlot, MvGate::kNoSlot);
    EXPECT_EQ(board.mHeldGate.mMover.GetTarget().x, 600);
    EXPECT_EQ(board.mHeldGate.mMover.GetTarget().y, 650);
}

TEST(MoboBoard, KeptGatesRoundTripAndThoseThatDoNotFitAreRefused)
{
    MvMoboBoard board = Arranged({N, A, E, N});
    MvCustomData data;
    board.Save(data);
    EXPECT_TRUE(MvMoboBoard::HasStored(data));
    MvMoboBoard back;
    // Restore answers an empty string on success; any other string is a refusal.
    ASSERT_EQ(back.Restore(data), "");
    ASSERT_EQ(back.mPlacedGates.size(), 3u);
    ASSERT_EQ(back.mLooseGates.size(), 1u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(back.mPlacedGates[i].mType, board.mPlacedGates[i].mType);
        EXPECT_EQ(back.mPlacedGates[i].mSlot, board.mPlacedGates[i].mSlot);
        EXPECT_EQ(back.mPlacedGates[i].mPos.x, board.mPlacedGates[i].mPos.x);
        EXPECT_EQ(back.mPlacedGates[i].mHome.y, board.mPlacedGates[i].mHome.y);
        EXPECT_EQ(back.mPlacedGates[i].mImageId, board.mPlacedGates[i].mImageId);
    }
    // The loose gate left after the round trip is the OR, with its resting picture restored.
    EXPECT_EQ(back.mLooseGates[0].mRestImageId, "MV_IMG_CMN_rest_or");
    EXPECT_FALSE(MvMoboBoard::HasStored(MvCustomData()));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case spoils one stored value in a copy of good data; each must be refused and leave the
    // board with no gates at all, not a partial restore.
    const struct
    {
        const char* what;
        void (*spoil)(MvCustomData&);
    } cases[] = {
        {"sizes", [](MvCustomData& d) { d.SetVal("GateImageInvSize", 2); }},
        {"type", [](MvCustomData& d) { d.SetVal("GateImagePlaced_type_0", 7); }},
        {"three NOTs", [](MvCustomData& d) { d.SetVal("GateImagePlaced_type_1", 0); }},
        {"slot twice", [](MvCustomData& d) { d.SetVal("GateImagePlaced_rect_1", 0); }},
        {"no slot", [](MvCustomData& d) { d.SetVal("GateImagePlaced_rect_2", 10); }},
        {"off the panel", [](MvCustomData& d) { d.SetValf("GateImagePlaced_x_0", 5000); }},
        {"beyond the int range", [](MvCustomData& d) { d.SetValf("GateImageInv_y_0", -1e30f); }},
        {"sizes whose sum overflows",
         [](MvCustomData& d)
         {
             // Each size alone fits in an int, but their sum overflows.
             d.SetVal("GateImageInvSize", INT_MAX);
             d.SetVal("GateImagePlacedSize", INT_MAX);
         }},
        {"loose among the slots", [](MvCustomData& d) { d.SetValf("GateImageInv_y_0", 400); }},
        {"home among the slots",
         [](MvCustomData& d) { d.SetValf("GateImagePlaced_initial_y_0", 500); }},
    };
    for (const auto& c : cases)
    {
        // A fresh copy per case keeps the spoils from piling up.
        MvCustomData spoilt = data;
        c.spoil(spoilt);
        MvMoboBoard refused;
        EXPECT_NE(refused.Restore(spoilt), "") << c.what;
        EXPECT_TRUE(refused.mLooseGates.empty() && refused.mPlacedGates.empty()) << c.what;
    }
    MvCustomData notANumber = data;
    // A NaN coordinate is refused as well.
    notANumber.SetValf("GateImageInv_x_0", nan);
    EXPECT_NE(MvMoboBoard().Restore(notANumber), "");
}

} // namespace
