#pragma once
// The journal over the running level: a page over the darkened level with
// the picture of the current scene and the journal entry of the current
// stage and level, uncovered by a glowing line that sweeps down the page.
// Its close button at the page's top-right corner works from the start and
// fades everything out; then the journal removes itself.
//
// States run on fixed updates; the fades and the sweep move on drawn frames.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_container.h"

#include <string>

class XeLevelHost;
class XeLevelPlayData;
class XeWidgetButton;

class VuJournalWidget : public FrameworkX::Widget, public FrameworkX::ButtonListener
{
public:
    enum State
    {
        kBuilt = 0,
        kFadingIn = 1,
        kPause = 2,
        kShown = 3,
        kClicked = 4,
        kFadingOut = 5,
        kGone = 6,
    };
    static constexpr int kCloseButtonId = 0;
    static constexpr int kFadeInUpdates = 30;
    static constexpr int kPauseUpdates = 5;
    static constexpr int kSweepUpdates = 100;
    static constexpr int kFadeOutUpdates = 20;
    static constexpr float kShadeMax = 160;
    static constexpr const char* kPicture = "MV_IMG_CMN_JOURNAL";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE";
    static constexpr const char* kFont = "MV_FONT_TEXT";
    static constexpr const char* kSound = "MvSFX_gen_CloseLook";
    static constexpr const char* kLine = "MV_PSYS_UNDYING_LINE";

    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mPdata = nullptr;
    int mState = kBuilt;
    int mTimer = 0;
    XeAutoNumChgr mPicAlpha; // 0..255
    XeAutoNumChgr mShade;    // 0..160
    // The writing area inside the page picture.
    FrameworkX::Margins mPageMargins{92, 105, 94, 154};
    FrameworkX::FRect mPicRect;
    // The writing area; its height is the part the sweep has uncovered.
    FrameworkX::Rect mTextRect;
    XeAutoNumChgr mSweep;
    std::string mPicId;
    std::string mCloseImageId;
    std::string mFontId;
    XeWidgetButton* mCloseButton = nullptr; // a child, owned
    int mStage = 0;
    int mLevel = 0;
    std::string mEntry;
    std::string mScenePicId;
    XeParticleSystem mParticles;

    // Places the page in the level, creates the close button, reads the
    // stage ("LoadStage" of the configuration, else the player's
    // "CurrentStage") and the level, builds the texts and plays the
    // close-look sound. A missing picture throws the image handle's error, a
    // missing sound or font the resource manager's.
    VuJournalWidget(XeLevelHost* gobj, XeLevelPlayData* level, const std::string& picId,
                    const std::string& closeImageId, const std::string& fontId);
    ~VuJournalWidget() override;

    // What the level's journal button does: the pointer cursor, the journal
    // covering the level, added to it. A level without services throws a
    // runtime error.
    static VuJournalWidget* Open(XeLevelPlayData* level);

    // The entry "MV_JE_STG<stage>_LV<level>" and the scene picture
    // "MV_IMG_CMN_SCENE<nn>", nn the level's running number over the game
    // counted from 1. A stage beyond the stage table counts the stages there
    // are.
    void BuildTexts();
    // The sweeping line; throws a runtime error when its emitters are missing.
    void SetupParticleSystem();

    // --- Widget ---------------------------------------------------------------
    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;

    // --- ButtonListener ---------------------------------------------------------
    void ButtonClicked(int id) override;
};
