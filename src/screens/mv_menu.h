#pragma once
// The main menu screen: an animated scene in one of four weather variants
// (day clear, day rain, night clear, night rain) chosen from the local hour
// and the player's last visit, four swinging boards (Play, Options, Profile,
// Exit) revealed one after the other once the coordinator's cross-fade has
// ended, a hover line naming the board under the mouse, a welcome line with
// the player's name, the variant's music and ambience, and wind gusts that
// shake the boards and blow leaves over them.
//
// The coordinator polls IsFinished and then reads mExitRequested: set for
// Exit, clear for Play. Options opens the options panel in its menu form and
// Profile the profiles dialog, both as children of the menu.
//
// Update runs once per fixed update; UpdateF once per drawn frame with the
// fraction of an update it covers.

#include "screens/mv_menu_object.h"
#include "level/mv_under_dialog.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_triggerable.h"
#include "widgets/xe_widget.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MvMenuButtonHost;
class MvMenuScene;
class MvMenuServices;
class MvMenuTwinkle;
class MvWidgetButton;
class XeLevelHost;

namespace FrameworkX
{
class Image;
} // namespace FrameworkX

class MvMenu : public FrameworkX::Widget,
               public XeTriggerable,
               public FrameworkX::ButtonListener,
               public FrameworkX::DialogListener
{
public:
    // mState. There is no state 4.
    enum State
    {
        kBuilt = 0,
        kWaitingForTrigger = 1,
        kRevealing = 2,
        kIdle = 3,
        kPlayChosen = 5,
        kFinished = 6,
    };

    // Whether the menu draws the picture in every weather of its time of day
    // (the pole, the board, the title, the boards and each half's
    // background): worth having ready to draw before the menu first shows.
    static bool DrawsInEveryScene(const std::string& id);

    // Board ids, as the boards report them.
    enum BoardId
    {
        kProfileBoard = 0,
        kPlayBoard = 1,
        kExitBoard = 2,
        kOptionsBoard = 3,
    };

    // Updates from Trigger until the boards take clicks; one board shows
    // every kRevealStep of them, the last-keyed first.
    static constexpr int kRevealUpdates = 35;
    static constexpr int kRevealStep = 5;
    // Updates from Play until the menu has finished.
    static constexpr int kPlayUpdates = 30;
    // Updates without queued music after which the variant's audio starts
    // again.
    static constexpr int kMusicRestart = 5000;

    static constexpr const char* kClickSound = "MvSFX_ButtonClicked";
    static constexpr const char* kHoverSound = "MvSFX_ToolBoxOpens";
    static constexpr const char* kWindSound = "MvSFX_menu_wind";
    static constexpr const char* kLeavesId = "MV_PSYS_MENU_LEAVES";
    static constexpr const char* kButtonImage = "MV_IMG_INTF_DIALOG_BUTTON";

    // Builds the boards and the scene and starts the scene's audio. A missing
    // picture, font, sound or emitter throws; nothing is caught here.
    explicit MvMenu(XeLevelHost* gobj);
    // Stores the variant as the player's "PreviousMenuScene", deletes the
    // children (boards, an open panel or dialog), the scene objects and the
    // scene, and fades the ambience out.
    ~MvMenu() override;

    void Update() override;
    void UpdateF(float t) override;
    void Draw(FrameworkX::Graphics* g) override;
    // Rain, leaves and the hover line, over the boards.
    void DrawOverlay(FrameworkX::Graphics* g) override;
    // Under a dialog that stands open, what lies beneath it is redrawn only
    // every few frames and shown from a copy in between.
    void DrawTree(FrameworkX::LayerFlags* flags, FrameworkX::Graphics* g) override;

    void Trigger() override;
    bool IsFinished() override { return mState == kFinished; }

    // Clicks act whatever the state; disabled boards give none.
    void ButtonClicked(int id) override;
    void ButtonHoverStart(int id) override;
    void ButtonHoverEnd(int id) override;
    void DialogButtonClicked(int dialogId, int buttonId) override;

    // What the scene objects and the boards need of the application; built
    // before everything that uses them.
    std::unique_ptr<MvMenuServices> mServices;
    std::unique_ptr<MvMenuButtonHost> mButtonHost;

    int mState = kBuilt;
    int mCounter = 0;
    XeLevelHost* mGobj;
    // Reveal key to board; the boards are children of the menu.
    std::map<int, MvWidgetButton*> mButtons;
    int mRevealKey = -1;
    bool mExitRequested = false;
    int mWindTimer = 0;
    MvMenuObjInfo mInfo;
    // The scene's clouds; owned here.
    std::vector<MvMenuObject*> mSceneObjects;
    int mHoveredId = -1;
    MvMenuScene* mScene = nullptr; // owned
    XeParticleSystem mLeaves;
    MvUnderDialog mUnder;

private:
    void CreateBoards();
    void DrawWelcome(FrameworkX::Graphics* g);
    void StepReveal();
    void Wind();
};

// The menu's scene: sky, clouds or stars, background, pole, board picture and
// the pulsing logo, with the extras of its variant (the big cloud and the
// frame animation by day, the sparkles on a clear night, lightning on a rainy
// one), and its music and ambience.
class MvMenuScene
{
public:
    enum Variant
    {
        kDayClear = 0,
        kDayRain = 1,
        kNightClear = 2,
        kNightRain = 3,
    };

    // Board picture draws before it is left out.
    static constexpr int kBoardDraws = 300;
    static constexpr int kLogoPeriod = 720;
    static constexpr int kLastIntroFrame = 75;
    static constexpr int kFirstLoopFrame = 76;
    static constexpr int kLastLoopFrame = 119;
    static constexpr int kLastFrame = 138;

    // Chooses the variant (see the file comment of the source), keeps only
    // its time of day's pictures loaded (mv_menu_groups.h) and builds its
    // scene; a missing picture or emitter throws.
    MvMenuScene(XeLevelHost* gobj, MvMenu* menu);
    // Fades the looping effects out; deletes the weather and the sparkles.
    ~MvMenuScene();
    MvMenuScene(const MvMenuScene&) = delete;
    MvMenuScene& operator=(const MvMenuScene&) = delete;

    // The variant's music unless it is already playing, then its ambience;
    // nothing outside 0..3.
    void PlayAudio();
    void Update();
    void MoveObjects(float t);
    // The whole scene.
    void DrawBoard(FrameworkX::Graphics* g);
    void DrawDayClear(FrameworkX::Graphics* g);
    // Narrows the clip to the rows above the background's opaque bottom, for
    // the layers drawn under it.
    void ClipAboveBackground(FrameworkX::Graphics* g) const;
    void DrawDayRain(FrameworkX::Graphics* g);
    void DrawNightClear(FrameworkX::Graphics* g);
    void DrawNightSky(FrameworkX::Graphics* g);
    // The sky and the background over it, or their copy.
    void DrawSkyAndGround(FrameworkX::Graphics* g);

    // The variant the hour, the profile and the configuration give; clears
    // the profile's "GameExited".
    static int ChooseVariant(XeLevelHost& gobj);
    // The row from which every row of the picture (0xAARRGGBB, width x
    // height) to its bottom is wholly opaque; height when its last row is not.
    static int OpaqueBottomFrom(const uint32_t* bits, int width, int height);

    XeLevelHost* mGobj;
    MvMenu* mMenu;
    FrameworkX::Image* mSky = nullptr; // the resources', as every picture here
    FrameworkX::Image* mBackground = nullptr;
    FrameworkX::Image* mLitBackground = nullptr;
    FrameworkX::Image* mPole = nullptr;
    FrameworkX::Image* mLitPole = nullptr;
    FrameworkX::Image* mAnimImage = nullptr;
    int mAnimFrame = 1;
    XeAutoNumChgr mAnimAlpha;
    bool mAnimIntro = false;
    bool mAnimLoop = false;
    bool mAnimOutro = false;
    FrameworkX::Image* mBigCloud = nullptr;
    XeAutoMover mBigCloudMover;
    bool mBigCloudMoving = false;
    // OpaqueBottomFrom of the background, looked at once.
    int mBackgroundOpaqueFrom = 0;
    // The sky is opaque throughout and holds the background.
    bool mSkyCovers = false;
    std::string mFlashSuffix;
    int mVariant = 0;
    int mFlashTimer = 0;
    bool mFlashing = false;
    int mFlashLength = 0;
    bool mButtonsLit = false;
    XeParticleSystem mWeather;
    MvMenuTwinkle* mTwinkle = nullptr; // owned
    int mLogoCounter = 0;
    int mBoardDraws = 0;
    // Set once the variant's music could not be queued: the restart then
    // leaves the audio alone instead of retrying every update.
    bool mMusicMissing = false;
    // The rainy night's sky and garden, drawn once and shown from a copy of
    // the screen after (nothing moves between them); off draws them always.
    bool mCopyGround = true;
    MvScreenCopy mGroundCopy;

private:
    // Every picture is looked up while the scene is built, so that a
    // missing one throws there and never in a draw.
    FrameworkX::Image* mBoardImage = nullptr;
    FrameworkX::Image* mLogo = nullptr;
    std::vector<FrameworkX::Image*> mAnimFrames; // by frame number
    std::vector<FrameworkX::Image*> mLitBackgrounds; // by flash suffix
    std::vector<FrameworkX::Image*> mLitPoles;

    void Build();
    void AddClouds(const char* format);
    void BuildWeather(const std::string& id);
    // One cross-faded step of the frame animation.
    void DrawAnimStep(FrameworkX::Graphics* g);
    // Advances a step when the cross-fade is not running; true when it did.
    bool AnimStepDone() const;
    void StartAnimFade(int time);
    void LightBoards(bool lit);
    void StartFlash();
};
