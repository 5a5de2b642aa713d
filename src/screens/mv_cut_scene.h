#pragma once
// The cut scene: one movie in a child video widget, under a border picture
// and a turning emblem, with a skip button. As a screen of the coordinator it
// starts black and reports finished once the movie ends; over a level (the
// scripts' AddVideoWidget) it first darkens the level, and after the movie
// fades back and removes itself.
//
// Timers count fixed updates in Update; the fades move every drawn frame in
// UpdateF. The movie decodes on the video widget's thread: the scene only
// reads and sets its atomic flags, and the widget's destructor joins that
// thread before the scene's children go.

#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_triggerable.h"
#include "widgets/xe_widget.h"

#include <string>

class XeLevelHost;
class XeWidgetButton;

namespace FrameworkX
{
class Image;
class VideoWidget;
} // namespace FrameworkX

class MvCutScene : public FrameworkX::Widget, public XeTriggerable, public FrameworkX::ButtonListener
{
public:
    enum State
    {
        kWaiting = 0,   // movie set, waiting for Trigger
        kFadingIn = 1,  // darkening the level before the movie opens
        kPlaying = 2,   // movie and skip button shown
        kFadingOut = 3, // the cover lifting off the level again
        kFinished = 4,
    };

    static constexpr int kSkipId = 1;
    static constexpr int kButtonFadeIn = 30;
    static constexpr int kButtonFadeOut = 10;
    static constexpr int kMusicClear = 400;
    static constexpr int kEmblemCels = 23;
    static constexpr int kEmblemCelUpdates = 10;
    static constexpr int kEmblemX = 64;
    static constexpr int kEmblemY = 20;

    // fadeInOut: over a level (darken, play, brighten, remove itself).
    MvCutScene(XeLevelHost* app, bool fadeInOut);
    ~MvCutScene() override;

    // A new video widget for the file at path (either separator) and the
    // fades' start; fadeTime in updates.
    void StartMovie(int fadeTime, const std::string& path);

    void Update() override;
    void UpdateF(float frac) override;
    void Draw(FrameworkX::Graphics* g) override;
    void DrawOverlay(FrameworkX::Graphics* g) override;
    // Keys never skip the movie.
    void KeyDown(int) override {}

    void Trigger() override;
    bool IsFinished() override { return mState == kFinished; }
    void ButtonClicked(int id) override;

    int mState = kWaiting;
    int mFadeTime = 0;
    int mTimer = 0;
    bool mFadeInOut;
    XeAutoNumChgr mCover{255};
    XeAutoNumChgr mOverlayAlpha{0};
    XeLevelHost* mGobj;
    std::string mMoviePath;
    FrameworkX::VideoWidget* mVideo = nullptr;
    XeWidgetButton* mSkipButton = nullptr;
    int mTicks = 0;

private:
    // The movie has ended (or could not play): the overlay fades, and the
    // scene finishes, or lifts its cover first over a level.
    void MovieEnded();
    void RemoveSelf();

    // Looked up at the first overlay drawn.
    bool mDecorationFound = false;
    FrameworkX::Image* mBorder = nullptr;
    FrameworkX::Image* mEmblem = nullptr;
};
