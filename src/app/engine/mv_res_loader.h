#pragma once
// The stage loader: the black screen with a loading bar and one hint line
// shown before a level. When the fade into it ends it unloads the stage
// played before; then it asks the application to load the next stage's
// group on the loading thread, shows the progress, and reports itself
// finished shortly after the loading thread is done. Counted in fixed
// updates.

#include "app/engine/mv_res_loader_bar.h"
#include "widgets/xe_triggerable.h"
#include "widgets/xe_widget.h"

#include <string>

class XeGobj;

class MvResLoader : public FrameworkX::Widget, public XeTriggerable
{
public:
    static constexpr int kIdle = 0;
    static constexpr int kShowBar = 1;
    static constexpr int kRequestLoad = 2;
    static constexpr int kLoading = 3;
    static constexpr int kHideCaption = 4;
    static constexpr int kFinished = 5;

    static constexpr int kStepUpdates = 20;
    static constexpr int kCaptionHideUpdates = 40;
    static constexpr float kBarY = 680.0f;
    static constexpr int kHintBaseline = 670;

    // Loads the group "LevelLoader" at once, sets the bar up and takes the
    // next hint from the current profile. A failure to load the group or a
    // missing bar image throws.
    explicit MvResLoader(XeGobj* gobj);
    // Unloads the group "LevelLoader".
    ~MvResLoader() override;

    void Update() override;
    void UpdateF(float dt) override;
    void Draw(FrameworkX::Graphics* g) override;
    // Starts the timeline and unloads the previous stage's group.
    void Trigger() override;
    bool IsFinished() override;

    XeGobj* mGobj;
    int mState = kIdle;
    int mCounter = 0;
    MvResLoaderBar mLoadingBar;
    std::string mTip;
};
