#pragma once
// The stage map: a screen between stages that shows the player's progress.
// A contraption picture cross-fades into its finished state, then a cover
// rune and six coins fade in one after the other, glowing by the current
// stage (the coins of stages done, the current one gold and turning, those
// to come red); an info box tells about the stage, and two buttons end the
// screen: Menu (back to the menu) or Play (which also clears the player's
// "SwitchToMap").
//
// Timers step once per fixed update in Update; fades, movers and particles
// move every drawn frame in UpdateF.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_triggerable.h"
#include "widgets/xe_widget.h"

#include <memory>
#include <string>
#include <vector>

class XeLevelHost;
class XeWidgetButton;

namespace FrameworkX
{
class Graphics;
} // namespace FrameworkX

class MvMapObject
{
public:
    enum State
    {
        kHidden = 0,
        kAppearing = 1,
        kShown = 2,
    };

    explicit MvMapObject(XeLevelHost* gobj) : mGobj(gobj) {}
    virtual ~MvMapObject();
    MvMapObject(const MvMapObject&) = delete;
    MvMapObject& operator=(const MvMapObject&) = delete;

    virtual bool IsShown() const { return false; }
    // Once per fixed update.
    virtual void Tick() {}
    // Once per drawn frame, by its fraction of an update.
    virtual void Move(float t);
    virtual void Draw(FrameworkX::Graphics* g) { (void)g; }
    virtual void SetupParticleSystem(const std::string& id) { (void)id; }

    // Starts a linear fade to the alpha over that many updates.
    void StartAppearing(float toAlpha, int time);

    XeLevelHost* mGobj = nullptr;
    int mState = kHidden;
    int mCounter = 0;
    XeAutoNumChgr mAlpha; // 0..255
    XeAutoMover mMover;   // the top-left corner
    XeParticleSystem mParticles;
};

// The contraption: its unfinished picture cross-fades into the finished one,
// whose glow starts when the fade ends.
class MvMapContraption : public MvMapObject
{
public:
    static constexpr const char* kBefore = "MV_IMG_MAP_STUDY_BG";
    static constexpr const char* kAfter = "MV_IMG_MAP_STUDY_BG_2";

    using MvMapObject::MvMapObject;
    bool IsShown() const override { return mState == kShown; }
    void Tick() override;
    // The glow waits, unstarted, for the end of the appearance: until then
    // it is not stepped, which would drop its emitters as dead.
    void Move(float t) override;
    void Draw(FrameworkX::Graphics* g) override;
    // Built at the position moved by the offset, not started. An id without
    // emitters throws a runtime error naming it.
    virtual void SetupParticleSystem(const std::string& id, const XeVector2d& offset);
};

// The cover rune and the coins: a picture that fades in with its glow; the
// rune of the current stage turns and glows twice.
class MvMapRune : public MvMapObject
{
public:
    MvMapRune(XeLevelHost* gobj, const std::string& imageId) : MvMapObject(gobj), mImageId(imageId)
    {
    }
    bool IsShown() const override { return mState == kShown; }
    void Tick() override;
    void Draw(FrameworkX::Graphics* g) override;
    // Built on the picture's centre for a glow of shape 3, else at the
    // position, and started. An id without emitters throws.
    void SetupParticleSystem(const std::string& id) override;

    std::string mImageId;
    bool mCurrent = false;
    int mTicks = 0;
};

// The box with the stage's text: it opens with a sound, shows its text, and
// closes on a click once it is fully open, ending when its sparkle has died.
class MvMapInfoBox
{
public:
    enum State
    {
        kIdle = 0,
        kOpening = 1,
        kPause = 2,
        kOpen = 3,
        kClosing = 4,
        kSparkling = 5,
        kDone = 6,
    };
    static constexpr const char* kBoxImage = "MV_IMG_CMN_INFO_BOX";
    static constexpr const char* kFont = "MV_FONT_TEXT";
    static constexpr const char* kSmallFont = "MV_FONT_LEVEL_INFO_SMALL";
    static constexpr const char* kSparkle = "MV_PSYS_SUDDEN_SPARKLE";
    static constexpr const char* kSound = "MvSFX_gen_CloseLook";

    explicit MvMapInfoBox(XeLevelHost* gobj = nullptr) : mGobj(gobj) {}
    ~MvMapInfoBox();
    MvMapInfoBox(const MvMapInfoBox&) = delete;
    MvMapInfoBox& operator=(const MvMapInfoBox&) = delete;

    // Opens the box on the picture's area at pos with the text; a long text
    // widens and then heightens it.
    void Show(const std::string& text, const XeVector2d& pos);
    void Update();
    // Only an open box closes.
    void Close();
    void Move(float t);
    void Draw(FrameworkX::Graphics* g);

    XeLevelHost* mGobj = nullptr;
    int mState = kIdle;
    int mTimer = 0;
    int mOpenTime = 20;
    int mCloseTime = 20;
    bool mSoundPlayed = false;
    std::string mText;
    std::string mSecondLine;
    XeAutoMover mMover;
    XeAutoNumChgr mBoxAlpha;  // 0..1
    XeAutoNumChgr mTextAlpha; // 0..1
    int mWidth = 0;
    int mHeight = 0;
    XeParticleSystem mSparkle;

private:
    void PlaySound();
};

class MvMap : public FrameworkX::Widget, public XeTriggerable, public FrameworkX::ButtonListener
{
public:
    enum State
    {
        kNew = 0,
        kWaitTrigger = 1,
        kDelay = 2,
        kContraption = 3,
        kRunes = 4,
        kIdle = 5,
        kFinished = 6,
    };
    static constexpr int kMenuButtonId = 0;
    static constexpr int kPlayButtonId = 1;
    static constexpr int kDelayUpdates = 30;
    static constexpr int kAppearUpdates = 30;
    static constexpr int kRuneSpacing = 10;
    static constexpr const char* kGroup = "Map";

    // The screen of the game's application object; it reads the player's
    // stage and the data tables through it. Size it before its first update.
    explicit MvMap(XeLevelHost* gobj);
    ~MvMap() override;

    // The stage index the map shows: the player's "CurrentStage" modulo the
    // number of stages, never negative. No current player throws.
    int StageIndex();

    void Update() override;
    void UpdateF(float t) override;
    void Draw(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;

    void Trigger() override;
    bool IsFinished() override { return mState == kFinished; }

    void ButtonClicked(int id) override;

    int mState = kNew;
    int mCounter = 0;
    int mTicks = 0;
    // The player's choice once finished: Menu (true) or Play.
    bool mBackToMenu = false;
    XeLevelHost* mGobj = nullptr;
    // [0] Menu, [1] Play; children.
    std::vector<XeWidgetButton*> mMapButtons;
    // [0] contraption, [1] cover rune, [2..7] coins.
    std::vector<std::unique_ptr<MvMapObject>> mObjects;
    MvMapInfoBox mInfo;

private:
    void SetupButtons();
    void CreateObjects();
};
