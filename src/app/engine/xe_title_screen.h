#pragma once
// The first screen: publisher logos one after another, the maker's logo,
// then the loading room with the game-logo effect and the loading bar while
// the loading thread loads the groups queued at start-up. The title screen
// releases that thread (once the bar is on screen) and, told that loading is
// complete, fades the bar out and reports itself finished. Everything is
// counted in fixed updates.

#include "app/engine/mv_tscr_object.h"
#include "app/engine/xe_title_sprite.h"
#include "app/engine/xe_tscr_loading_bar.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_triggerable.h"
#include "widgets/xe_widget.h"

#include <vector>

class XeGobj;

namespace FrameworkX
{
class DDImage;
class MemoryImage;
} // namespace FrameworkX

class XeTitleScreen : public FrameworkX::Widget,
                      public FrameworkX::ButtonListener,
                      public XeTriggerable
{
public:
    // Title states (4 to 9 unused).
    static constexpr int kSetup = 0;
    static constexpr int kBlack = 1;
    static constexpr int kLogos = 2;
    static constexpr int kLastLogo = 3;
    static constexpr int kRoomFadeIn = 10;
    static constexpr int kShowBar = 11;
    static constexpr int kBarShown = 12;
    static constexpr int kCaptionShown = 13;
    static constexpr int kLoading = 14;
    static constexpr int kLoaded = 15;
    static constexpr int kHideCaption = 16;
    static constexpr int kHideAll = 17;
    static constexpr int kLastWait = 18;
    static constexpr int kFinished = 19;

    static constexpr int kBlackUpdates = 40;
    static constexpr int kFirstLogoFadeOut = 60;
    static constexpr int kFirstLogoShow = 400;
    static constexpr int kMiddleLogoFadeOut = 60;
    static constexpr int kMiddleLogoShow = 300;
    static constexpr int kLastLogoFadeOut = 1;
    static constexpr int kLastLogoShow = 400;
    static constexpr int kBarStepUpdates = 60;
    static constexpr int kRoomFadeUpdates = 30;
    static constexpr int kCaptionHideUpdates = 40;
    static constexpr int kHideAllUpdates = 50;
    static constexpr int kLastWaitUpdates = 30;
    // What plays while the bar fills.
    static constexpr const char* kMusic = "Loading";

    // Nothing is loaded until the first update.
    explicit XeTitleScreen(XeGobj* gobj);
    // Frees what it made and unloads the group "TitleScreen".
    ~XeTitleScreen() override;

    void Update() override;
    void UpdateF(float dt) override;
    void Draw(FrameworkX::Graphics* g) override;
    // In states 2 and 3 the current logo is cut short; otherwise nothing.
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsFinished() override;

    // From the application when the loading thread has finished.
    void LoadingComplete();

    int mState = kSetup;
    int mCounter = 0;
    bool mContentReady = false;
    XeGobj* mGobj;
    std::vector<XeTitleSprite> mLogos;
    std::vector<XeSimpleSprite*> mLogoSprites;
    std::vector<FrameworkX::DDImage*> mPublisherImages;
    std::vector<TscrObject*> mObjects;
    int mCurrentLogo = 0;
    XeTscrLoadingBar mLoadingBar;
    XeAutoNumChgr mRoomAlpha;
    FrameworkX::MemoryImage* mRoomImage = nullptr;

private:
    void SetupContent();
    // A logo centred on the screen, transparent until started.
    void AddLogo(FrameworkX::Image* image);
    void SkipCurrentLogo();
    // Counts mCounter down; true on the update it reaches 0.
    bool CountDown();
};
