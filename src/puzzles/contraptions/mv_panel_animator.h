#pragma once
// The look of the animated panels: a black backdrop darkening the level (at
// most 196), a panel picture over it, fades of both in and out, and a
// cross-fade from the current picture to another. A member object: the host
// widget calls Update from its Update, Move from its UpdateF and Draw first
// in its Draw, and reads mAnimState to drive its own life cycle (open when
// above 2, picture changed at 5, closed from 7).

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"

#include <string>

class MvPuzzleHost;

namespace FrameworkX
{
class Graphics;
}

class MvPanelAnimator
{
public:
    enum AnimState
    {
        kIdle = 0,
        kSetUp = 1,
        kOpening = 2,
        kOpen = 3,
        kChanging = 4,
        kChanged = 5,
        kClosing = 6,
        kClosed = 7,
    };
    static constexpr int kBackdropMax = 196;

    int mAnimState = kIdle;
    int mAnimTimer = 0;
    int mAreaWidth = 0;
    int mAreaHeight = 0;
    XeAutoNumChgr mPanelFade;    // 0..1
    XeAutoNumChgr mBackdropFade; // 0..1, drawn as 0..196
    XeAutoNumChgr mNextFade;     // 0..1
    XeAutoMover mPanelMover;
    std::string mImageId;
    std::string mNextImageId;

    MvPanelAnimator();

    // Idle becomes set up; any other state stays.
    void Setup(const std::string& imageId, const XeVector2d& pos, int width, int height);
    // A frames argument below 1 counts as 1.
    void StartOpen(int frames);
    // From any state, fading from the values reached.
    void StartClose(int frames);
    void ChangeImage(const std::string& imageId, int frames);
    // Once per fixed update.
    void Update();
    // Once per drawn frame, by the fraction of an update.
    void Move(float t);
    // Pictures come from the host; nothing is drawn while idle.
    void Draw(FrameworkX::Graphics* g, MvPuzzleHost& host);

    // The drawing alphas of the current fades: the backdrop 0..196, the
    // panel 0..255.
    int BackdropAlpha() const;
    int PanelAlpha() const;

    bool IsOpen() const { return mAnimState > kOpening; }
    bool IsClosed() const { return mAnimState >= kClosed; }
};
