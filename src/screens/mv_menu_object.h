#pragma once
// The animated pieces of the main menu's scene: a base with a position, an
// opacity, an optional picture, an optional blink and a particle system, and
// its kinds: a particle cloud that renews itself after dying out, the hover
// text line under the boards, a clock that runs its hands to the local time
// and chimes the hour, a torch whose flame starts once its picture has faded
// in, and a lamp that flickers now and then.
//
// Update runs once per fixed update; Move runs once per drawn frame with the
// fraction of an update it covers.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_particle_tav.h"

#include <string>

class MvMenuServices;

namespace FrameworkX
{
class Graphics;
class Image;
} // namespace FrameworkX

class MvMenuObject
{
public:
    // The services are the caller's and outlive the object.
    explicit MvMenuObject(MvMenuServices* gobj);
    virtual ~MvMenuObject();
    MvMenuObject(const MvMenuObject&) = delete;
    MvMenuObject& operator=(const MvMenuObject&) = delete;

    // The mover's timer and, when enabled, the blink cycle.
    virtual void Update();
    // The particles, the mover and the opacity, by the fraction t.
    virtual void Move(float t);
    // Cel 0 of the picture at the position, once more added on while lit.
    // The opacity is not applied.
    virtual void Draw(FrameworkX::Graphics* g);
    // Rebuilds the particles from the id's descriptions at the position and
    // restarts them; an id without descriptions throws.
    virtual void SetupParticleSystem(const std::string& id);
    // A linear opacity change over time updates; a negative from starts at
    // the current opacity.
    virtual void StartFade(int from, int to, int time);

    // The blink cycle's lit state.
    static constexpr int kBlinkLit = 2;

    MvMenuServices* mGobj;
    bool mBlinks = false;
    int mBlinkState = 0;
    int mBlinkTimer = 0;
    XeAutoNumChgr mAlpha{255};
    XeAutoMover mMover;
    FrameworkX::Image* mImage = nullptr; // the resources'
    XeParticleSystem mParticles;

protected:
    // The opacity's step by t: integrated while changing, then its timer.
    void StepAlpha(float t);
    // The particles' step by t.
    void StepParticles(float t);
    // Cel 0 of the picture at the integer position.
    void DrawPicture(FrameworkX::Graphics* g);
    // The descriptions of the id, placed at pos and restarted; an id without
    // any throws with the text "<where>: Could not find emitter Id <id>".
    void BuildParticles(const std::string& id, const char* where, const XeVector2d* pos);
};

// A particle cloud drifting over the sky. When all its emitters have died
// it comes back after a random wait: each update draws NextRandom and
// rebuilds the cloud on one draw in 37.
class MvMenuObjCloud : public MvMenuObject
{
public:
    // Throws when the id has no emitter descriptions.
    MvMenuObjCloud(MvMenuServices* gobj, const std::string& emitterId, const XeVector2d& pos,
                   int opacity);

    void Update() override;
    void Move(float t) override;
    // The particles only.
    void Draw(FrameworkX::Graphics* g) override;
    // Placed where the first description puts its emitter.
    void SetupParticleSystem(const std::string& id) override;

    static constexpr int kRebirthOdds = 37;

    std::string mEmitterId;
};

// The line of text that names the board under the mouse, centred on the
// position over a dark band across the screen. A new text fades in, a
// leaving one fades out; a full fade takes kFadeUpdates.
class MvMenuObjInfo : public MvMenuObject
{
public:
    MvMenuObjInfo(const FrameworkX::Color& color, MvMenuServices* gobj, const std::string& fontId,
                  const XeVector2d& pos, int textAlpha);

    void Update() override;
    // Nothing without a text, a font id or opacity; an unknown font throws.
    void Draw(FrameworkX::Graphics* g) override;

    // Shows the text at once and fades the line in from where it is.
    void SetText(const std::string& text);
    // Fades the line out from where it is; the text stays.
    void FadeOut();

    static constexpr int kFadeUpdates = 40;
    // The band reaches this far above and below the text.
    static constexpr int kBandMargin = 4;

    std::string mFontId;
    std::string mText;
    FrameworkX::Color mColor;
    XeAutoNumChgr mTextAlpha;

private:
    // The text opacity within 0..255.
    float ClampedTextAlpha() const;
    // Linear from a to target over the share of kFadeUpdates the distance
    // makes, at least one update.
    void FadeTo(float a, float target);
};

// A clock face showing the local time with its hands as one of 144 cels
// (one per five minutes of twelve hours), and a swinging pendulum. The hands
// step forward once per kStepUpdates until they show the time, through
// twelve o'clock when the time is behind them, and chime the hour on arriving
// at a full hour: one "MvSFX_Dong" per kChimeUpdates.
class MvMenuObjClock : public MvMenuObject
{
public:
    // The pictures are looked up by id (an unknown id throws); the hands
    // start at cel 0.
    MvMenuObjClock(MvMenuServices* gobj, const std::string& imageId, const XeVector2d& pos,
                   const std::string& pendulumId, const XeVector2d& pendulumPos);
    // Fades the looping effects out.
    ~MvMenuObjClock() override;

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;

    // The hands' cel of the local time of day.
    static int TimeCel();

    static constexpr int kStepUpdates = 10;
    static constexpr int kChimeUpdates = 100;
    // One swing there and back.
    static constexpr int kPendulumUpdates = 200;
    static constexpr int kLoopFadeUpdates = 20;
    static constexpr const char* kChimeSfx = "MvSFX_Dong";

    FrameworkX::Image* mPendulum = nullptr;
    XeVector2d mPendulumPos;
    int mTicks = 0;
    int mHandCel = 0;
    int mChimes = 0;
};

// A picture with a flame. While the picture fades in it is drawn tinted by
// its opacity and the flame waits; at full opacity the flame burns behind the
// plain picture.
class MvMenuObjTorch : public MvMenuObject
{
public:
    // The picture by id and the flame's particles at flamePos (unknown ids
    // throw); a positive fadeIn fades the torch in from nothing over that
    // many updates.
    MvMenuObjTorch(MvMenuServices* gobj, const std::string& imageId, const XeVector2d& pos,
                   const std::string& flameId, const XeVector2d& flamePos, int fadeIn);

    void Update() override;
    void Move(float t) override;
    void Draw(FrameworkX::Graphics* g) override;
    // Placed at the flame's position.
    void SetupParticleSystem(const std::string& id) override;

    XeVector2d mFlamePos;
};

// A lamp that rests, then flickers a few times (a glow and the lamp added on,
// with "MvSFX_BlubFlickers" each time), then rests again. States: 0 resting,
// 1 choosing, 2 lit, 3 dark between flickers.
class MvMenuObjBulb : public MvMenuObject
{
public:
    // The pictures by id (unknown ids throw); the lamp starts resting.
    MvMenuObjBulb(MvMenuServices* gobj, const std::string& imageId, const XeVector2d& pos,
                  const std::string& glowId, const XeVector2d& glowPos);

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;

    enum BulbState
    {
        kResting = 0,
        kChoosing = 1,
        kLit = 2,
        kDark = 3,
    };
    static constexpr const char* kFlickerSfx = "MvSFX_BlubFlickers";

    FrameworkX::Image* mGlow = nullptr;
    XeVector2d mGlowPos;
    int mFlickers = 0;

private:
    static int RestTime();
    static int FlickerTime();
};
