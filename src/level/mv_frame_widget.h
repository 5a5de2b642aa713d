#pragma once
// The zoom frame: the zoom box picture laid over the level around a scene
// object's close-up, with a close button in its top-left corner. It fades in,
// hands single clicks inside it to the object's zoom hot spots and mouse moves
// to the level, and closes when its button is pressed or when a click leaves
// the object done: it then calls the object's script function "NormalSize"
// (which returns the object to its normal view), fades out, removes itself
// from the level and goes to the application's deferred delete.
//
// The close runs once: a second press, or a click during the fade-out that
// leaves the object done, would otherwise call "NormalSize" a second time.
// An object that has left the level (a done carried object is deleted) gets
// no more calls.

#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

class MorvessaObject;
class XeLevelHost;
class XeLevelPlayData;

namespace FrameworkX
{
class ButtonWidget;
}

class MvFrameWidget : public FrameworkX::Widget,
                      public FrameworkX::ButtonListener,
                      public FrameworkX::DialogListener
{
public:
    enum State
    {
        kFadingIn = 0,
        kShown = 1,
        kFadingOut = 2,
        kGone = 3,
    };
    static constexpr int kCloseButtonId = 0;

    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mPdata = nullptr;
    MorvessaObject* mObject = nullptr; // the zoomed object; not owned
    int mState = kFadingIn;
    int mTimer = 0;
    int mCloseTime = 0;
    FrameworkX::ButtonWidget* mCloseButton = nullptr; // a child, owned
    XeAutoNumChgr mFade;                              // alpha, 0..255

    // A missing close button picture throws the image handle's error.
    MvFrameWidget(XeLevelPlayData* level, MorvessaObject* object, int fadeInTime, int fadeOutTime);
    ~MvFrameWidget() override;

    // What the script function MakeFrameWidget does: builds the frame, places
    // it at (x, y) with the cel size of the zoom box picture, adds it to the
    // level and invalidates it; the cursor stays. A missing zoom box picture
    // throws the image handle's error, a null level or object a runtime error.
    static MvFrameWidget* Open(XeLevelPlayData* level, MorvessaObject* object, int fadeInTime,
                               int fadeOutTime, int x, int y);

    // --- Widget ---------------------------------------------------------------
    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int pClickCount) override;
    void MouseMove(int x, int y) override;
    void KeyDown(int key) override;
    void MouseDrag(int x, int y) override;

    // --- ButtonListener ----------------------------------------------------------
    void ButtonClicked(int id) override;

    // --- DialogListener: nothing -----------------------------------------------
    void DialogButtonClicked(int dialogId, int buttonId) override;

private:
    // Starts the fade-out and calls "NormalSize"; only the first time.
    void Close();
    void CallNormalSize();
    // The object is still one of the level's. The level deletes a carried
    // object once it is done, and a frame fading out still takes clicks; an
    // object that has left the level is not touched again.
    bool ObjectInLevel() const;
};
