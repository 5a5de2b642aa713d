// The logic-gate board's rules: the gates' pictures and places, the
// carrying, the swaps, the landing, the gate check, the test sequence and
// the gates kept in the opening object's custom data. Movers and lamp
// fades are stepped by drawn frames; everything else runs on input or once
// per fixed update.

#include "puzzles/boards/mv_mobo_board.h"

#include "gamedata/xe_custom_data.h"
#include "widgets/xe_widget_app_host.h"

#include <cmath>
#include <cstdio>

namespace
{

// The index is formatted as an int into a 64-character buffer; snprintf truncates rather than
// overruns.
std::string Key(const char* format, size_t i)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, int(i));
    return text;
}

// These keys hold how many gates each group stored. Restore and HasStored read them and Save
// writes them.
constexpr const char* kInvSize = "GateImageInvSize";
constexpr const char* kPlacedSize = "GateImagePlacedSize";

// The type each slot wants: NOT, AND, OR, NOT.
constexpr int kWanted[MvMoboBoard::kSlots] = {MvGate::kNot, MvGate::kAnd, MvGate::kOr,
                                              MvGate::kNot};

// One lamp: the image to draw and its place on the panel.
struct LampSpec
{
    const char* id;
    float x, y;
};
// StepTest addresses lamps by position in this table: 0 to 3 light first, then 4 after slot 0, 5
// and 6 for slots 1 and 2, 7 after them, and 8 last.
constexpr LampSpec kLampSpecs[MvMoboBoard::kLamps] = {
    {"MV_IMG_CMN_transform0", 157, 385}, {"MV_IMG_CMN_transform1", 180, 443},
    {"MV_IMG_CMN_transform2", 243, 517}, {"MV_IMG_CMN_transform3", 258, 548},
    {"MV_IMG_CMN_transform8", 300, 414}, {"MV_IMG_CMN_transform4", 448, 375},
    {"MV_IMG_CMN_transform5", 545, 444}, {"MV_IMG_CMN_transform6", 659, 415},
    {"MV_IMG_CMN_transform7", 772, 383}};

} // namespace

void MvGate::PlaceAt(const XeVector2d& pos)
{
    mPos = pos;
    // The click rectangle is offset (28, 11) from the top-left and is 65 by 55.
    mRect = FrameworkX::Rect(int(pos.x + 28), int(pos.y + 11), 65, 55);
    // The mover restarts at the centre, dropping any move in progress.
    mMover = XeAutoMover(Centre());
}

XeVector2d MvGate::Centre() const
{
    return XeVector2d(mPos.x + float(MvMoboBoard::kHalfW), mPos.y + float(MvMoboBoard::kHalfH));
}

void MvGate::SetPictures()
{
    switch (mType)
    {
    case kOr:
        mImageId = "MV_IMG_CMN_or_gate";
        mRestImageId = "MV_IMG_CMN_rest_or";
        break;
    case kAnd:
        mImageId = "MV_IMG_CMN_and_gate";
        mRestImageId = "MV_IMG_CMN_rest_and";
        break;
    default:
        mImageId = "MV_IMG_CMN_not_gate";
        // A NOT gate's resting picture depends on its home: a home centre x under 280 picks the
        // first picture.
        mRestImageId = mHome.x < 280 ? "MV_IMG_CMN_rest_not_1" : "MV_IMG_CMN_rest_not_2";
        break;
    }
}

MvMoboBoard::MvMoboBoard()
{
    // Slot rectangles, indexed in the same order as kWanted and the test steps.
    mSlotRects = {FrameworkX::Rect(193, 379, 110, 112), FrameworkX::Rect(341, 320, 110, 112),
                  FrameworkX::Rect(438, 454, 110, 112), FrameworkX::Rect(672, 324, 110, 112)};
    for (int k = 0; k < kLamps; ++k)
    {
        mLamps[size_t(k)].mImageId = kLampSpecs[k].id;
        mLamps[size_t(k)].mPos = XeVector2d(kLampSpecs[k].x, kLampSpecs[k].y);
    }
}

XeVector2d MvMoboBoard::SlotCentre(int slot) const
{
    const FrameworkX::Rect& r = mSlotRects[size_t(slot)];
    return XeVector2d(float(r.mX + r.mWidth / 2), float(r.mY + r.mHeight / 2));
}

// --- First places and keeping -----------------------------------------------------------------

void MvMoboBoard::DefaultGates()
{
    // The starting layout: four loose gates and empty slots.
    mLooseGates.clear();
    mPlacedGates.clear();
    mHeldState = kHeldNone;
    const struct
    {
        float x, y;
        int type;
    } gates[] = {{63, 270, MvGate::kNot},
                 {445, 198, MvGate::kNot},
                 {191, 238, MvGate::kOr},
                 {319, 214, MvGate::kAnd}};
    for (const auto& spec : gates)
    {
        MvGate gate;
        gate.mType = spec.type;
        gate.PlaceAt(XeVector2d(spec.x, spec.y));
        // Home is the centre of the first place; right clicks and drops outside the drop area send
        // a gate back there.
        gate.mHome = gate.Centre();
        gate.SetPictures();
        mLooseGates.push_back(gate);
    }
}

bool MvMoboBoard::HasStored(const MvCustomData& data)
{
    // A zero or negative size in both keys counts as nothing stored.
    return data.GetInt(kInvSize) > 0 || data.GetInt(kPlacedSize) > 0;
}

std::string MvMoboBoard::Restore(const MvCustomData& data)
{
    mLooseGates.clear();
    mPlacedGates.clear();
    mHeldState = kHeldNone;
    const int looseSize = data.GetInt(kInvSize);
    const int placedSize = data.GetInt(kPlacedSize);
    // Compared without a sum, which stored sizes could overflow.
    if (looseSize < 0 || looseSize > 4 || placedSize != 4 - looseSize)
        return std::to_string(looseSize) + " loose and " + std::to_string(placedSize) +
               " placed gates, not 4";

    // mPanelSize must be set before Restore, or every centre fails this test.
    auto onPanel = [this](const XeVector2d& centre)
    {
        return std::isfinite(centre.x) && std::isfinite(centre.y) && centre.x >= 0 &&
               centre.y >= 0 && centre.x < mPanelSize.x && centre.y < mPanelSize.y;
    };
    int counts[3] = {0, 0, 0};
    bool slotTaken[kSlots] = {false, false, false, false};
    std::string why;
    // Each failure sets `why` and returns false through the comma operator; the loops below stop
    // on a non-empty `why`.
    auto read = [&](const char* group, size_t i, bool placed)
    {
        const std::string prefix = std::string("GateImage") + group;
        const std::string where = prefix + " " + std::to_string(i);
        MvGate gate;
        gate.mType = data.GetInt(Key((prefix + "_type_%d").c_str(), i));
        // Types outside the NOT-to-AND range are refused.
        if (gate.mType < MvGate::kNot || gate.mType > MvGate::kAnd)
            return why = where + ": type " + std::to_string(gate.mType), false;
        ++counts[gate.mType];
        const XeVector2d pos(data.GetFloat(Key((prefix + "_x_%d").c_str(), i)),
                             data.GetFloat(Key((prefix + "_y_%d").c_str(), i)));
        // A gate off the panel could never be picked up again. Tested before
        // PlaceAt truncates the place into its rectangle: a stored place
        // beyond the int range must fail here, not in the conversion.
        gate.mPos = pos;
        if (!onPanel(gate.Centre()))
            return why = where + ": place off the panel", false;
        gate.PlaceAt(pos);
        if (!placed)
        {
            // A loose gate's top-left must lie above kLooseBelow, the same test Land uses to sort
            // a landed gate into the loose list.
            if (pos.y >= kLooseBelow)
                return why = where + ": a loose gate among the slots", false;
            gate.mHome = gate.Centre();
            gate.mSlot = MvGate::kNoSlot;
        }
        else
        {
            gate.mHome = XeVector2d(data.GetFloat(Key((prefix + "_initial_x_%d").c_str(), i)),
                                    data.GetFloat(Key((prefix + "_initial_y_%d").c_str(), i)));
            // A gate sent home must land loose again.
            if (!onPanel(gate.mHome) || gate.mHome.y - float(kHalfH) >= kLooseBelow)
                return why = where + ": home off the loose area", false;
            gate.mSlot = data.GetInt(Key((prefix + "_rect_%d").c_str(), i));
            if (gate.mSlot < 0 || gate.mSlot >= kSlots)
                return why = where + ": slot " + std::to_string(gate.mSlot), false;
            // Two placed gates may not claim one slot.
            if (slotTaken[gate.mSlot])
                return why = where + ": slot " + std::to_string(gate.mSlot) + " held twice",
                       false;
            slotTaken[gate.mSlot] = true;
        }
        gate.SetPictures();
        (placed ? mPlacedGates : mLooseGates).push_back(gate);
        return true;
    };
    // Loose gates are read before placed ones, in stored order. The first error ends both loops.
    for (int i = 0; i < looseSize && why.empty(); ++i)
        read("Inv", size_t(i), false);
    for (int i = 0; i < placedSize && why.empty(); ++i)
        read("Placed", size_t(i), true);
    // With four gates in all, two NOT and one OR leave exactly one AND.
    if (why.empty() && (counts[MvGate::kNot] != 2 || counts[MvGate::kOr] != 1))
        why = "not two NOT, one OR and one AND gate";
    // On any error both lists are emptied, so no half-restored board remains.
    if (!why.empty())
    {
        mLooseGates.clear();
        mPlacedGates.clear();
    }
    return why;
}

// Save writes the keys Restore reads: type and top-left for loose gates, plus home and slot for
// placed ones. A gate being carried is in neither list and is not written.
void MvMoboBoard::Save(MvCustomData& data) const
{
    for (size_t i = 0; i < mLooseGates.size(); ++i)
    {
        const MvGate& gate = mLooseGates[i];
        data.SetVal(Key("GateImageInv_type_%d", i), gate.mType);
        data.SetValf(Key("GateImageInv_x_%d", i), gate.mPos.x);
        data.SetValf(Key("GateImageInv_y_%d", i), gate.mPos.y);
    }
    data.SetVal(kInvSize, int(mLooseGates.size()));
    for (size_t i = 0; i < mPlacedGates.size(); ++i)
    {
        const MvGate& gate = mPlacedGates[i];
        data.SetVal(Key("GateImagePlaced_type_%d", i), gate.mType);
        data.SetValf(Key("GateImagePlaced_x_%d", i), gate.mPos.x);
        data.SetValf(Key("GateImagePlaced_y_%d", i), gate.mPos.y);
        data.SetValf(Key("GateImagePlaced_initial_x_%d", i), gate.mHome.x);
        data.SetValf(Key("GateImagePlaced_initial_y_%d", i), gate.mHome.y);
        data.SetVal(Key("GateImagePlaced_rect_%d", i), gate.mSlot);
    }
    data.SetVal(kPlacedSize, int(mPlacedGates.size()));
}

bool MvMoboBoard::CheckGates() const
{
    // Once a test has passed, the check holds until a gate is picked up again.
    if (mTestPassed)
        return true;
    // Every placed gate must sit in a valid slot of the wanted type, and all four slots must be
    // filled.
    for (const MvGate& gate : mPlacedGates)
        if (gate.mSlot < 0 || gate.mSlot >= kSlots || gate.mType != kWanted[gate.mSlot])
            return false;
    return mPlacedGates.size() == size_t(kSlots);
}

// --- Input ------------------------------------------------------------------------------------

int MvMoboBoard::TopmostAt(const std::vector<MvGate>& list, int x, int y)
{
    // Walks backward, so the last matching entry in the list wins.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].mRect.Contains(x, y))
            return int(i);
    return -1;
}

void MvMoboBoard::TakeUp(std::vector<MvGate>& list, int index)
{
    // The gate moves out of its list into mHeldGate.
    mHeldGate = list[size_t(index)];
    list.erase(list.begin() + index);
}

void MvMoboBoard::MoveHeldTo(const XeVector2d& target)
{
    XeAutoMover& mover = mHeldGate.mMover;
    // The current move is ended first, so a new target replaces any slide in progress from where
    // the gate stands now.
    mover.EndMove();
    mover.SetupMove(mover.GetPos(), target, XE_AMM_DECCEL, kMoveUpdates);
}

MvMoboReaction MvMoboBoard::MouseDown(int x, int y, int clickCount)
{
    MvMoboReaction out;
    // Positive counts are left presses and negative counts are right presses; other values do
    // nothing.
    const bool left = clickCount == 1 || clickCount == 2;
    const bool right = clickCount == -1 || clickCount == -2;

    if (right)
    {
        // A right click while carrying sends the gate home.
        if (mHeldState == kHeldCarried)
        {
            mHeldState = kHeldLanding;
            MoveHeldTo(mHeldGate.mHome);
            out.mCursor = FrameworkX::CURSOR_POINTER;
            out.mSound = MvMoboReaction::kPlaced;
        }
        else if (mHeldState == kHeldNone)
        {
            // A right click with nothing held sends the topmost placed gate home and voids a
            // passed test.
            const int index = TopmostAt(mPlacedGates, x, y);
            if (index < 0)
                return out;
            mTestPassed = false;
            TakeUp(mPlacedGates, index);
            mHeldGate.mSlot = MvGate::kNoSlot;
            MoveHeldTo(mHeldGate.mHome);
            mHeldState = kHeldLanding;
            out.mSound = MvMoboReaction::kPlaced;
        }
        return out;
    }
    if (!left)
        return out;

    if (mHeldState == kHeldCarried)
    {
        // A left click outside the drop area sends the carried gate home.
        if (!mDropArea.Contains(x, y))
        {
            mHeldState = kHeldLanding;
            MoveHeldTo(mHeldGate.mHome);
            out.mCursor = FrameworkX::CURSOR_POINTER;
            out.mSound = MvMoboReaction::kPlaced;
            return out;
        }
        for (int slot = 0; slot < kSlots; ++slot)
        {
            if (!mSlotRects[size_t(slot)].Contains(x, y))
                continue;
            out.mSound = MvMoboReaction::kPlaced;
            mHeldGate.mSlot = slot;
            MoveHeldTo(SlotCentre(slot));
            mHeldState = kHeldLanding;
            // The last placed gate in this slot is marked for swapping. Its index is stored as
            // kHeldSwapBase + i for Land to pick up.
            for (size_t i = mPlacedGates.size(); i-- > 0;)
                if (mPlacedGates[i].mSlot == slot)
                {
                    mHeldState = kHeldSwapBase + int(i);
                    break;
                }
            // On a swap the hand cursor stays, since Land hands the covered gate to the player.
            if (mHeldState == kHeldLanding)
                out.mCursor = FrameworkX::CURSOR_POINTER;
            return out;
        }
        // A click on the board between slots leaves the gate carried.
        return out; // on the board between the slots: kept
    }
    // While a gate is landing, left clicks are ignored.
    if (mHeldState != kHeldNone)
        return out;

    // The test starts only when nothing is held.
    if (mTestButtonRect.Contains(x, y))
    {
        mTestRunning = true;
        mTestPassed = false;
        mTestStep = 0;
        out.mTestStarted = true;
        out.mSound = MvMoboReaction::kButton;
        return out;
    }
    // Loose gates are checked before placed ones, so a loose gate over a slot is taken first.
    int index = TopmostAt(mLooseGates, x, y);
    std::vector<MvGate>* list = &mLooseGates;
    if (index < 0)
    {
        list = &mPlacedGates;
        index = TopmostAt(mPlacedGates, x, y);
        if (index < 0)
            return out;
    }
    mTestPassed = false;
    TakeUp(*list, index);
    mHeldGate.mSlot = MvGate::kNoSlot;
    MoveHeldTo(XeVector2d(float(x), float(y)));
    mHeldState = kHeldCarried;
    // Records this press so a drag and release can drop the gate (see MouseUp).
    mPickedByPress = true;
    mDragged = false;
    mPressAt = XeVector2d(float(x), float(y));
    out.mSound = MvMoboReaction::kPicked;
    out.mCursor = FrameworkX::CURSOR_HAND;
    return out;
}

void MvMoboBoard::MouseMove(int x, int y)
{
    if (mHeldState == kHeldCarried)
        mHeldGate.mMover.SetCurrentPosition(XeVector2d(float(x), float(y)));
}

void MvMoboBoard::MouseDrag(int x, int y)
{
    MouseMove(x, y);
    // A move of kDragPixels or more along either axis counts as a drag.
    if (mPickedByPress && (std::abs(float(x) - mPressAt.x) >= float(kDragPixels) ||
                           std::abs(float(y) - mPressAt.y) >= float(kDragPixels)))
        mDragged = true;
}

MvMoboReaction MvMoboBoard::MouseUp(int x, int y, int clickCount)
{
    // A release after dragging a gate picked on this press acts as a left click at the release
    // point; a count of 3 is excluded.
    const bool dropped = mPickedByPress && mDragged && clickCount > 0 && clickCount != 3;
    mPickedByPress = false;
    mDragged = false;
    if (!dropped || mHeldState != kHeldCarried)
        return MvMoboReaction();
    return MouseDown(x, y, 1);
}

void MvMoboBoard::StepMover(float dt)
{
    // Only states above kHeldNone hold a gate to move.
    if (mHeldState <= kHeldNone)
        return;
    mHeldGate.mMover.Move(dt);
    mHeldGate.mMover.Update(dt);
}

// --- Landing ----------------------------------------------------------------------------------

void MvMoboBoard::LandHeld()
{
    // The mover holds a centre, so subtracting the half sizes gives the top-left PlaceAt expects.
    const XeVector2d centre = mHeldGate.mMover.GetPos();
    mHeldGate.PlaceAt(XeVector2d(centre.x - float(kHalfW), centre.y - float(kHalfH)));
}

MvMoboReaction MvMoboBoard::Land(const XeVector2d& lastMouse)
{
    MvMoboReaction out;
    // Runs only in landing or swap states, and only once the slide has finished.
    if (mHeldState < kHeldLanding || !mHeldGate.mMover.FinishedMove())
        return out;
    LandHeld();
    if (mHeldState == kHeldLanding)
    {
        mHeldState = kHeldNone;
        (mHeldGate.mPos.y < kLooseBelow ? mLooseGates : mPlacedGates).push_back(mHeldGate);
        return out;
    }
    // The covered gate's index, taken before the push. The push appends at the end, so earlier
    // indices still name the same gates.
    const size_t covered = size_t(mHeldState - kHeldSwapBase);
    mPlacedGates.push_back(mHeldGate);
    mHeldState = kHeldNone;
    // An index at or past the just-appended gate picks nothing up.
    if (covered >= mPlacedGates.size() - 1)
        return out;
    // The covered gate is lifted and flies to the last mouse point, so the player carries it next.
    TakeUp(mPlacedGates, int(covered));
    mHeldGate.mSlot = MvGate::kNoSlot;
    MoveHeldTo(lastMouse);
    mHeldState = kHeldCarried;
    out.mCursor = FrameworkX::CURSOR_HAND;
    out.mSound = MvMoboReaction::kPicked;
    return out;
}

// --- The test ---------------------------------------------------------------------------------

void MvMoboBoard::Light(int lamp, int time)
{
    // The lamp fades in from 0 to 255 over `time` updates.
    mLamps[size_t(lamp)].mAlpha.SetupChange(0, 255, time, XE_ANCM_LINEAR);
}

const MvGate* MvMoboBoard::PlacedIn(int slot) const
{
    for (const MvGate& gate : mPlacedGates)
        if (gate.mSlot == slot)
            return &gate;
    return nullptr;
}

MvMoboReaction MvMoboBoard::Fail(float x, float y)
{
    MvMoboReaction out;
    // The test halts in the failed step for kFailWait updates, with a spark at the given point.
    mTestStep = kStepFailed;
    mTimer = kFailWait;
    out.mSpark = true;
    out.mSparkAt = XeVector2d(x, y);
    out.mSound = MvMoboReaction::kSpark;
    return out;
}

MvMoboReaction MvMoboBoard::StepTest()
{
    // Step 0 lights the four input lamps and waits 100 updates.
    if (mTestStep == 0)
    {
        mTimer = 100;
        for (int lamp = 0; lamp < 4; ++lamp)
            Light(lamp, 100);
        mTestStep = 1;
        return {};
    }
    // In steps past 5 other than kStepFailed, only the timer counts down.
    if (mTestStep > 5 && mTestStep != kStepFailed)
    {
        --mTimer;
        return {};
    }
    // Other steps wait for their timer; the switch runs once it reaches 0.
    if (--mTimer > 0)
        return {};
    mTimer = 0;
    switch (mTestStep)
    {
    case 1:
    {
        // Slot 0 must hold a NOT gate, or the test fails with a spark at that slot.
        const MvGate* gate = PlacedIn(0);
        if (!gate || gate->mType != MvGate::kNot)
            return Fail(221, 442);
        mTimer = 20;
        Light(4, 20);
        mTestStep = 2;
        return {};
    }
    case 2:
    {
        bool first = false, second = false;
        // Slots 1 and 2 must hold non-NOT gates. Lamp 6's value is true only when slot 2 holds a
        // gate other than OR.
        for (const MvGate& gate : mPlacedGates)
        {
            if (gate.mSlot == 1 && gate.mType != MvGate::kNot)
            {
                first = true;
                Light(5, 100);
                mTimer = 100;
            }
            if (gate.mSlot == 2 && gate.mType != MvGate::kNot)
            {
                second = true;
                mLamps[6].mValue = gate.mType != MvGate::kOr;
                Light(6, 100);
                mTimer = 100;
            }
        }
        if (!first)
            return Fail(371, 384);
        if (!second)
            return Fail(468, 518);
        mTestStep = 3;
        return {};
    }
    case 3:
        // Lamp 7 is lamp 5 OR lamp 6, and step 4 sets lamp 8 to NOT lamp 7. The test passes in
        // step 5 only if lamp 8 ends up on.
        mLamps[7].mValue = mLamps[5].mValue || mLamps[6].mValue;
        mTimer = 100;
        Light(7, 100);
        mTestStep = 4;
        return {};
    case 4:
    {
        const MvGate* gate = PlacedIn(3);
        if (!gate || gate->mType != MvGate::kNot)
            return Fail(702, 389);
        mTimer = 20;
        mLamps[8].mValue = !mLamps[7].mValue;
        Light(8, 20);
        mTestStep = 5;
        return {};
    }
    case 5:
        if (!mLamps[8].mValue)
            return Fail(773, 361);
        // After passing, the step stays 5 and the timer is already 0, so each further call re-runs
        // this case.
        mTestPassed = true;
        return {};
    // Reached from kStepFailed: every lamp fades from its current value to 0 over kFailWait.
    default: // the wait after a failure is over: the lamps fade out
        mTimer = kFailWait;
        for (MvCircuitPart& lamp : mLamps)
            lamp.mAlpha.SetupChange(lamp.mAlpha.GetVal(), 0, kFailWait, XE_ANCM_LINEAR);
        mTestStep = kStepFading;
        return {};
    }
}

void MvMoboBoard::EndTest()
{
    mTestRunning = false;
    for (MvCircuitPart& lamp : mLamps)
    {
        // Any fade is stopped and every lamp is set dark at once.
        lamp.mAlpha.EndChange();
        lamp.mAlpha.SetCurrent(0);
    }
}

void MvMoboBoard::StepLamps(float dt)
{
    for (MvCircuitPart& lamp : mLamps)
    {
        // Lamp fades advance by frame time, separately from the fixed-update StepTest.
        lamp.mAlpha.Change(dt);
        lamp.mAlpha.Update(dt);
    }
}
