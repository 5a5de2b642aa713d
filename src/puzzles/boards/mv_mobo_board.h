#pragma once
// The logic-gate board's rules without widgets: four gates (two NOT, one
// OR, one AND) carried from above the board into four slots, the gate
// check written at the close, the lamp-by-lamp test sequence and the gates
// kept in the opening object's custom data between openings. The widget
// (mv_mobo_widget.h) forwards its mouse, steps the carried gate's mover and
// the lamps' fades every drawn frame, lands the gate and steps the test
// every fixed update; the answers below tell it which sound, cursor and
// sparks go with each move.
//
// The test counts each stage's timer down and acts in the update in which
// it reaches 0. A failure sparks, waits 30 updates, fades the lamps out
// over 30 more and then leaves the timer at 0: that is when the widget
// ends the test. A pass leaves the timer at 0 straight away.
//
// A gate's mover holds its centre, (55, 56) past its corner.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"

#include <array>
#include <string>
#include <vector>

class MvCustomData;

struct MvGate
{
    enum Type
    {
        kNot = 0,
        kOr = 1,
        kAnd = 2,
    };
    static constexpr int kNoSlot = 10;

    std::string mImageId;     // carried or in a slot
    std::string mRestImageId; // lying loose
    XeVector2d mHome;         // centre it returns to
    XeVector2d mPos;          // top-left corner
    FrameworkX::Rect mRect;
    int mSlot = kNoSlot;
    XeAutoMover mMover; // the centre
    int mType = kNot;

    // Corner, hit rectangle and a mover standing at the centre.
    void PlaceAt(const XeVector2d& pos);
    XeVector2d Centre() const;
    // The pictures of the type; a NOT's resting picture depends on its home.
    void SetPictures();
};

struct MvCircuitPart
{
    std::string mImageId;
    bool mValue = false;
    XeVector2d mPos;
    XeAutoNumChgr mAlpha; // 0..255
};

// What a move asks of the widget besides the rules' own state.
struct MvMoboReaction
{
    enum Sound
    {
        kNoSound,
        kPicked,
        kPlaced,
        kButton,
        kSpark,
    };
    Sound mSound = kNoSound;
    int mCursor = -1; // -1 leaves the cursor
    bool mTestStarted = false;
    bool mSpark = false; // sparks at mSparkAt
    XeVector2d mSparkAt;
};

class MvMoboBoard
{
public:
    static constexpr int kSlots = 4;
    static constexpr int kLamps = 9;
    static constexpr int kMoveUpdates = 10;
    static constexpr int kHalfW = 55;
    static constexpr int kHalfH = 56;
    // Below this corner height a landed gate lies loose, else in a slot.
    static constexpr float kLooseBelow = 320;
    // Carried state: nothing, carried, moving to land, or 10 + i moving onto
    // placed gate i.
    static constexpr int kHeldNone = 0;
    static constexpr int kHeldCarried = 1;
    static constexpr int kHeldLanding = 2;
    static constexpr int kHeldSwapBase = 10;
    // Test steps besides 0..5: the wait after a failure and the fade out.
    static constexpr int kStepFailed = 20;
    static constexpr int kStepFading = 21;
    static constexpr int kFailWait = 30;

    std::vector<MvGate> mLooseGates;  // drawing order: later ones on top
    std::vector<MvGate> mPlacedGates; // likewise
    MvGate mHeldGate;
    int mHeldState = kHeldNone;
    std::array<MvCircuitPart, kLamps> mLamps;
    std::array<FrameworkX::Rect, kSlots> mSlotRects;
    FrameworkX::Rect mDropArea{191, 320, 592, 245};
    FrameworkX::Rect mTestButtonRect{834, 247, 52, 35};
    XeVector2d mTestButtonPos{822, 237};
    XeVector2d mLightPos{896, 308};
    XeVector2d mPanelSize{1024, 768};
    // A gate picked by the press still held, and whether it was dragged.
    static constexpr int kDragPixels = 6;
    bool mPickedByPress = false;
    bool mDragged = false;
    XeVector2d mPressAt;
    bool mTestRunning = false;
    bool mTestPassed = false;
    int mTestStep = 0;
    int mTimer = 0;

    MvMoboBoard();

    // The two NOT, the OR and the AND gate lying loose at their first places.
    void DefaultGates();
    // Whether the object's data holds stored gates at all.
    static bool HasStored(const MvCustomData& data);
    // Rebuilds both lists from the object's data. Gates that do not fit
    // (not the four gates, a slot held twice, a place off the panel, a loose
    // gate or a home among the slots) leave the lists empty and answer why;
    // "" when they were restored.
    std::string Restore(const MvCustomData& data);
    // Writes every loose and placed gate, each group's size last.
    void Save(MvCustomData& data) const;

    // NOT, AND, OR, NOT in slots 0..3 and nothing else placed, or a passed
    // test.
    bool CheckGates() const;

    // Mouse down at (x, y) with the framework's click count: 1 or 2 left,
    // -1 or -2 right.
    MvMoboReaction MouseDown(int x, int y, int clickCount);
    // The carried gate follows the mouse.
    void MouseMove(int x, int y);
    // The same with the button held; a gate picked by this press counts as
    // dragged once the mouse is kDragPixels away from the press.
    void MouseDrag(int x, int y);
    // The release of a press: a gate picked by that press and dragged is
    // put down as a left press there would put it (a socket takes it, off
    // the board sends it home, between the sockets it stays carried); a
    // plain click leaves it carried for the next click, as before.
    MvMoboReaction MouseUp(int x, int y, int clickCount);
    // Steps the moving gate's mover by dt updates.
    void StepMover(float dt);
    // The per-update landing: a gate whose move ended lands loose or in its
    // slot; one that landed on a placed gate sends that one towards
    // lastMouse, carried.
    MvMoboReaction Land(const XeVector2d& lastMouse);

    // One update of the test sequence.
    MvMoboReaction StepTest();
    // The test is over: the lamps off and still.
    void EndTest();
    // Steps the lamps' fades by dt updates.
    void StepLamps(float dt);

    bool IsHolding() const { return mHeldState > kHeldNone; }
    XeVector2d SlotCentre(int slot) const;

private:
    static int TopmostAt(const std::vector<MvGate>& list, int x, int y);
    void TakeUp(std::vector<MvGate>& list, int index);
    void MoveHeldTo(const XeVector2d& target);
    void LandHeld();
    void Light(int lamp, int time);
    const MvGate* PlacedIn(int slot) const;
    MvMoboReaction Fail(float x, float y);
};
