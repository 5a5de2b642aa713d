#pragma once
// The animated box of the shell dialogs (options, profiles, credits): it fades
// in, widens, grows in height, and on closing shrinks in height and fades out.
// A plain member of its dialog, which drives it: Update from its fixed update,
// Move from its fractional update, Draw from its draw. The box is one image
// drawn as a nine-slice, its cel chosen by the update count so an animated
// box runs at the update rate, not the display's.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_numc.h"

#include <string>
#include <vector>

namespace FrameworkX
{
class Graphics;
class Image;
class Widget;
} // namespace FrameworkX

// The controls of a shell dialog appear one at a time while its timer runs
// down after the box has opened, and go again in reverse order before it
// closes. Each is called once per update with the timer as it now stands;
// every step updates the next control (shown counts those shown) is enabled
// and shown, or the last shown is disabled and hidden.
void ShowNextControl(const std::vector<FrameworkX::Widget*>& controls, int timer, int step,
                     int& shown);
void HideLastControl(const std::vector<FrameworkX::Widget*>& controls, int timer, int step,
                     int& shown);
// From the moment a shell dialog starts to close none of its controls
// answers, though they stay shown until their turn to hide: a click on one
// would open a dialog that outlives its listener.
void DisableControls(const std::vector<FrameworkX::Widget*>& controls);

class MvDialogFrame
{
public:
    enum State
    {
        kSetUp = 0,
        kFadingIn = 1,
        kWidening = 2,
        kGrowing = 3,
        kOpen = 4,
        kCollapsing = 5,
        kFadingOut = 6,
        kClosed = 7,
    };
    static constexpr int kFadeInUpdates = 30;
    static constexpr int kWidenUpdates = 15;
    static constexpr int kGrowUpdates = 10;
    static constexpr int kFadeOutUpdates = 5;

    int mState;
    int mTimer;
    int mUpdateCount;
    FrameworkX::Image* mBoxImage; // the resource manager's
    XeAutoNumChgr mAlphaChgr;     // 0..255
    XeAutoNumChgr mWidthChgr;
    XeAutoNumChgr mHeightChgr;
    int mStartWidth;
    int mStartHeight;
    int mX;
    int mFullWidth;
    int mY;
    int mFullHeight;

    MvDialogFrame() { Init(); }

    void Init();
    // The full rectangle, the collapsed size the box starts at, and the box
    // image; an unknown image id throws the resource manager's error. The
    // state is left as it is.
    void Setup(int x, int y, int fullWidth, int fullHeight, int startWidth, int startHeight,
               const std::string& boxImageId);
    void StartOpen();
    // Shrinks the height back to the start height over frames updates, then
    // fades out. Any state; a width or fade already running goes on.
    void StartClose(int frames);
    void Update();
    void Move(float dt);
    // Leaves the caller's colour state alone at full opacity; below it,
    // switches colourising on. The owner saves and restores the state.
    void Draw(FrameworkX::Graphics& g);
    // Corners once, edges and centre tiled whole and cut by clips; a source
    // of no width or height draws nothing.
    void DrawNineSlice(FrameworkX::Graphics& g, const FrameworkX::Rect& src,
                       FrameworkX::Image* image, const FrameworkX::Rect& dest);

    bool IsOpen() const { return mState > kGrowing; }
    // Open and drawn the same on every frame: nothing changes and the box
    // has a single cel.
    bool IsStill() const;
    bool IsClosed() const { return mState >= kClosed; }
};
