#pragma once
// The object info box: a small label that fades in above a point after a
// short delay, for the description of the object under the mouse. The level
// holds one for its whole life; each SetText starts it over, and the level
// closes it when the mouse leaves the object or clicks.

#include "graphics/xe_color.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"

#include <string>

class XeLevelHost;
class XeLevelPlayData;

namespace FrameworkX
{
class Graphics;
}

class MvObjInfoBox
{
public:
    enum State
    {
        kClosed = 0,
        kWaiting = 1, // fading in, not yet drawn
        kShown = 2,
        kShown2 = 3,
        kShown3 = 4,
        kClosing = 5,
        kDone = 6,
    };
    static constexpr int kDelay = 50;

    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mLevel = nullptr;
    int mState = kClosed;
    int mCounter = 0;
    int mHoldTime = 30;
    int mCloseTime = 20;
    bool mSoundPlayed = false;
    std::string mText;
    int mMarginX = 10;
    int mMarginY = 10;
    std::string mFontId = "MV_FONT_HELP_TEXT";
    std::string mImageId = "MV_IMG_CMN_ObjectInfoBox";
    FrameworkX::Color mTextColor = FrameworkX::Color::White;
    XeAutoMover mPos;     // top-left
    XeAutoNumChgr mAlpha; // 0..1
    int mWidth = 0;
    int mHeight = 0;

    void Init(XeLevelPlayData* level, XeLevelHost* gobj)
    {
        mLevel = level;
        mGobj = gobj;
    }

    // Starts the label over: it stands centred above pos, kept inside the
    // screen, and shows after kDelay updates.
    void SetText(const std::string& text, const XeVector2d& pos);
    void Close();
    void Update();
    void Move(float dt);
    void Draw(FrameworkX::Graphics* g);
    bool IsOpen() const { return mState != kClosed && mState != kDone; }
};
