#pragma once
// The main menu's board button: a strip of frame cels that swings (wobbles)
// between its first and last frame while hovered, a hit polygon, a hover
// sound and a highlight image added over it while the mouse is inside the
// polygon. It starts invisible and fades in on request.
//
// The swing runs from the rest frame to an end frame chosen at random, then
// end to end; once the mouse has gone it stops the next time it passes frame
// 1 after a countdown of 500 to 599 updates from its start. The menu's wind
// starts swings from outside through mAnimating and mWobbleCountdown.

#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_button_widget.h"

#include <string>
#include <vector>

// What a board button needs of the application object that owns it: its
// images by resource id and its hover sound. The game's application object
// implements it over its resource manager and its sound player.
class MvWidgetButtonHost
{
public:
    // The image of a resource id, found as a script image handle finds it:
    // an unknown id throws the resource manager's error; an id whose
    // resource holds no image gives null.
    virtual FrameworkX::Image* FindButtonImage(const std::string& id) = 0;
    // Plays the effect once through the sound player.
    virtual void PlayHoverSound(const std::string& soundId) = 0;

protected:
    ~MvWidgetButtonHost() = default;
};

class MvWidgetButton : public FrameworkX::ButtonWidget
{
public:
    MvWidgetButtonHost* mOwner;
    // Drawing alpha 0..1.
    XeAutoNumChgr mFade;
    XeAutoMover mMover;
    // Resource id of the frame strip; the menu may replace it.
    std::string mImageName;
    // Shown while not swinging.
    int mRestFrame = 1;
    int mFrameTarget = 2;
    int mTicksPerFrame;
    int mMaxFrame;
    // The frame being shown, as a float.
    XeAutoNumChgr mFrameChgr;
    // Played when hovering starts; empty: none.
    std::string mHoverSound;
    // In widget coordinates; empty: the whole rectangle.
    std::vector<XeVector2d> mClickPoly;
    XeVector2d mLastPoint;
    std::string mHighlightImage;
    // Hover as reported to the listener.
    bool mHovered = false;
    bool mAnimating = false;
    int mWobbleCountdown = 0;

    // The listener is the menu; it hears hover starts and ends as well as
    // presses and clicks. The owner fills in the hit polygon afterwards.
    MvWidgetButton(int id, MvWidgetButtonHost* owner, const std::string& imageName,
                   int ticksPerFrame, const std::string& hoverSound,
                   FrameworkX::ButtonListener* listener, const std::string& highlightImage);
    ~MvWidgetButton() override;

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    void Move(int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // Fades from invisible to opaque over 20 updates.
    void StartFadeIn();
    std::string GetImagePrefix() const { return mImageName; }

private:
    // The frame and alpha of the last update, to redraw when they change.
    int mShownFrame = 1;
    int mShownAlpha = 0;

    bool InPolygon(const XeVector2d& point) const;
    // Hover follows the polygon: entering starts it, leaving ends it.
    void TrackPolygon(int x, int y);
    void StartHover();
    int ShownFrame() const;
};
