#pragma once
// The close button of a game object's close-up view: a five-state button on
// the zoom box that the object's script makes appear and disappear. A click
// holds it pressed for a moment, then it fades out and calls the owner's
// script function "NormalSize", which closes the close-up. Its position is
// relative to the owner's zoom box (mFrmPos).
//
// Every timed state counts owner updates. A time of 0 or less makes its
// transition at once, so a script that asks for no fade can never leave a
// button that never takes a click (or never goes away).

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_numc.h"

#include <string>

class MvGameObject;

namespace FrameworkX
{
class Graphics;
}

class MvObjCloseBtn
{
public:
    enum State
    {
        STATE_APPEARING = 0,
        STATE_SHOWN = 1,
        STATE_PRESSED = 2,
        STATE_DISAPPEARING = 3,
        STATE_HIDDEN = 4,
    };
    // Updates the button stays pressed before it fades out.
    static constexpr int kPressedUpdates = 10;
    // Clickable areas.
    static constexpr int kAreaRect = 0;
    static constexpr int kAreaCircle = 1;
    // Cels of the button image.
    static constexpr int kCelNormal = 0;
    static constexpr int kCelHover = 1;
    static constexpr int kCelPressed = 2;

    MvGameObject* mOwner = nullptr;
    int mState = STATE_HIDDEN;
    int mTimer = 0;    // updates left in the current timed state
    int mDisTimer = 0; // length of the fade-out
    int mAreaMode = kAreaRect;
    XeVector2d mPos;         // top-left, relative to the zoom box
    FrameworkX::FRect mRect; // clickable rectangle, relative to the zoom box
    float mRad = 0;          // clickable radius around mPos
    XeAutoNumChgr mAlpha;    // 0..255 during the fades
    std::string mImageId = "MV_IMG_CMN_ZOOM_BOX_CLOSE";

    // The initial values (Init), without an owner.
    MvObjCloseBtn();
    // A copy keeps the owner it has: the button stays its object's.
    MvObjCloseBtn(const MvObjCloseBtn& other);
    MvObjCloseBtn& operator=(const MvObjCloseBtn& other);

    // Hidden, no timers, the default image, the rectangle and radius from
    // that image's cel size (0 when it is not loaded). The owner stays.
    void Init();

    // --- Script methods --------------------------------------------------------
    void SetPos(const XeVector2d& pos);
    XeVector2d GetPos() const { return mPos; }
    void SetImage(const std::string& id);
    void StartAppearing(int time, int disTime);
    void InstantAppear(int disTime);
    void Disappear();

    // --- Operations of the owner ---------------------------------------------
    // The point (relative to the zoom box) lies in the clickable area.
    bool Contains(int x, int y) const;
    // Takes a click only while shown: pressed, and true.
    bool HitTest(int x, int y);
    // One update step of the timed states.
    void UpdateNormalSize();
    // One frame step of the fade.
    void Move(float pScale);
    // The mouse position is relative to the zoom box.
    void Draw(FrameworkX::Graphics* g, int mouseX, int mouseY);

private:
    void CopyFrom(const MvObjCloseBtn& other);
    void FinishPressed();
};
