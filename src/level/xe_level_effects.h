#pragma once
// The level's effects: the help box (a speech-bubble picture with a text,
// pointing at a spot), the one-line information text that fades in near the
// top, and two picture effects of the family that the level does not make
// itself. The level owns them, steps them every update and frame, draws
// them, and deletes them when they report done.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"
#include "level/xe_effect.h"
#include "widgets/xe_auto_numc.h"

#include <string>

namespace FrameworkX
{
class Font;
}

class XeHelpEffect : public XeEffect
{
public:
    int mFadeTime = 30;
    bool mMirrored = false;
    bool mLowerCel = false;
    int mTimer = 0;
    XeVector2d mTargetPos;
    std::string mText;
    FrameworkX::Rect mTextRect; // where the text wraps, in screen coordinates
    FrameworkX::Font* mFont = nullptr;
    XeAutoNumChgr mAlpha; // 0..255
    // The amber of the help text, or an ink that reads on the picture where
    // the amber does not (a light bubble).
    FrameworkX::Color mTextColor;

    // The box stands so that the anchor point of its picture (measured from
    // the right edge when mirrored) lies on the target; the margins keep the
    // text off the picture's edges and pointer. A null image or font draws
    // nothing of it.
    XeHelpEffect(XeLevelPlayData* level, XeLevelHost* gobj, FrameworkX::Image* image,
                 FrameworkX::Font* font, float anchorX, float anchorY, int left, int top, int right,
                 int bottom, const std::string& text, float targetX, float targetY, bool mirrored,
                 bool lowerCel);

    void Update() override;
    void Move(float pScale) override;
    void Draw(FrameworkX::Graphics* g) override;
    bool IsDone() override { return mState == 4; }

    // Fades out from wherever the fade stands.
    void Dismiss();
    // The point lies on the box's picture while it is showing (fading in or
    // shown): a click there is the box's, not the scene's under it.
    bool Covers(int x, int y) const;
};

class XeEffectInfoText : public XeEffect
{
public:
    static constexpr int kTopY = 60;

    int mTimer = 0;
    int mShowTime = 0;
    int mFadeOutTime = 40;
    int mMargin = 30;
    bool mWrap = false;
    bool mKeep = false;   // later lines are refused until this one is done
    bool mOnTop = false;  // drawn in the level's overlay pass
    XeAutoNumChgr mAlpha; // 0..255
    FrameworkX::Font* mFont = nullptr;
    std::string mText;

    // Made, not started: draws nothing and is never done.
    XeEffectInfoText(XeLevelPlayData* level, XeLevelHost* gobj, const std::string& fontId,
                     const std::string& text);

    // Fades in over 30 updates, stays showTime updates, fades out over 40.
    void Start(int showTime);

    void Update() override;
    void Move(float pScale) override;
    void Draw(FrameworkX::Graphics* g) override;
    bool IsDone() override { return mState == 4; }
    bool IsOnTop() const override { return mOnTop; }

private:
    int LevelWidth() const;
};

// A picture drawn through a scale and a rotation, faded in and out: 1 waits
// mTime1, 2 shows mTime2 and starts the fade-out, 3 fades over mTime3, 4 done.
class XeImageEffect : public XeEffect
{
public:
    int mTimer = 0;
    int mTime1 = 0;
    int mTime2 = 0;
    int mTime3 = 0;
    XeAutoNumChgr mScale{1.0f};
    XeAutoNumChgr mRotation; // radians
    XeAutoNumChgr mFade{255.0f};
    FrameworkX::Color mColor = FrameworkX::Color::White;
    bool mAdditive = false;

    XeImageEffect(XeLevelPlayData* level, XeLevelHost* gobj, FrameworkX::Image* image,
                  const XeVector2d& pos, int time1, int time2, int time3);

    void Update() override;
    void Move(float pScale) override;
    void Draw(FrameworkX::Graphics* g) override;
    bool IsDone() override { return mState >= 4; }
};

// A picture glowing additively through a scale: drawn twice over itself in
// state 2. Its life ends at mLife updates whatever its phase.
class XeGlowEffect : public XeEffect
{
public:
    int mTimer = 0;
    int mTime1 = 0;
    int mTime2 = 0;
    int mTime3 = 0;
    int mLife = 0;
    XeAutoNumChgr mScale{1.0f};
    FrameworkX::Color mColor = FrameworkX::Color::White;

    XeGlowEffect(XeLevelPlayData* level, XeLevelHost* gobj, FrameworkX::Image* image,
                 const XeVector2d& pos, int time1, int time2, int time3, int life);

    void Update() override;
    void Move(float pScale) override;
    void Draw(FrameworkX::Graphics* g) override;
    bool IsDone() override { return mState >= 4; }
};
