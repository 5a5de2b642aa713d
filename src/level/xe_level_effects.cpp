/*
 * Steps and draws four kinds of level effect, each a small state machine on mState whose phases
 * are counted in updates by CountDown, while movers and fades also advance per frame in Move. The
 * help box fades in and stays shown until Dismiss fades it out. Once Start has run, the info line
 * fades in, stays for a given time and fades out on its own. The picture and glow effects wait,
 * show and end through three timed phases. Draw reads the current mover and changer values and
 * draws nothing once the state marks the effect done.
 */
#include "level/xe_level_effects.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "level/xe_box_services.h"
#include "level/xe_level_play_data.h"
#include "level/xe_text_contrast.h"

#include <algorithm>
#include <cmath>

namespace
{

// Fade-in lengths in updates: CountDown starting from 30 reports the end on the 30th call.
constexpr int kHelpFadeIn = 30;
constexpr int kInfoFadeIn = 30;
// The help box's text colour, unless it does not read on the picture.
const FrameworkX::Color kHelpColor(234, 181, 89);
// The info line's band behind the text.
constexpr int kBandAlpha = 160;
// Pixels the band reaches above and below the text, so the band is 12 pixels taller than the text.
constexpr int kBandPad = 6;

// Counts a phase timer down; true when the phase ends. A phase given no
// time ends at once instead of never.
bool CountDown(int& timer)
{
    // The decrement comes after the test, so from 3 the calls return false, false, true: a phase
    // set to n lasts n updates. A time of 0 or less returns true on the first call.
    return timer-- <= 1;
}

// Only the info line uses this, and its Update never calls mAlpha.Update, so the frame step does
// both the change and the update.
void StepChanger(XeAutoNumChgr& changer, float dt)
{
    if (changer.IsChanging())
        changer.Change(dt);
    changer.Update(dt);
}

void StartLinear(XeAutoNumChgr& changer, float to, int time)
{
    // Starting from the current value lets a fade begin from wherever the alpha stands. A time of
    // zero or less becomes one update.
    changer.mAncPval = changer.GetVal();
    changer.SetTarget(to);
    changer.SetChangeMode(XE_ANCM_LINEAR);
    changer.StartChange(std::max(1, time));
}

} // namespace

// --- Help box ------------------------------------------------------------------

XeHelpEffect::XeHelpEffect(XeLevelPlayData* level, XeLevelHost* gobj, FrameworkX::Image* image,
                           FrameworkX::Font* font, float anchorX, float anchorY, int left, int top,
                           int right, int bottom, const std::string& text, float targetX,
                           float targetY, bool mirrored, bool lowerCel)
    : XeEffect(gobj, level), mMirrored(mirrored), mLowerCel(lowerCel), mTargetPos(targetX, targetY),
      mText(text), mFont(font)
{
    mImage = image;
    const int w = image ? image->GetCelWidth() : 0;
    const int h = image ? image->GetCelHeight() : 0;
    // Puts the picture's anchor on the target: with anchor (199, 240) and target (500, 400), the
    // top-left is (301, 160). When mirrored, the anchor is measured from the right edge, so for a
    // 400-wide picture x becomes 500 - 201 = 299.
    XeVector2d pos(targetX - anchorX, targetY - anchorY);
    int textLeft = left;
    if (mirrored)
    {
        pos.x = targetX - (static_cast<float>(w) - anchorX);
        // The picture is drawn flipped, so its right margin now lies on the left of the screen.
        textLeft = right;
    }
    mMover.SetCurrentPosition(pos);
    mTextRect = FrameworkX::Rect(static_cast<int>(pos.x) + textLeft, static_cast<int>(pos.y) + top,
                                 w - right - left, h - bottom - top);
    // Under the text, in the picture: mirroring swaps the side margins on
    // screen, not in the picture.
    const FrameworkX::Rect cel = image ? image->GetCelRect(lowerCel ? 1 : 0) : FrameworkX::Rect();
    mTextColor = xetext::ReadableOnImage(
        image, FrameworkX::Rect(cel.mX + left, cel.mY + top, w - right - left, h - bottom - top),
        kHelpColor);
    mState = 1;
    mTimer = kHelpFadeIn;
    StartLinear(mAlpha, 255.0f, kHelpFadeIn);
}

void XeHelpEffect::Update()
{
    ++mUpdateCount;
    mMover.Update(1);
    mAlpha.Update(1);
    // State 2 has no timer, and only Dismiss leaves it.
    if (mState == 1 && CountDown(mTimer))
        mState = 2;
    else if (mState == 3 && CountDown(mTimer))
        mState = 4;
}

void XeHelpEffect::Move(float pScale)
{
    mMover.Move(pScale);
    if (mAlpha.IsChanging())
        mAlpha.Change(pScale);
}

void XeHelpEffect::Dismiss()
{
    mState = 3;
    // IsDone turns true mFadeTime updates later. A fade time of zero or less ends the phase on the
    // next update, while the alpha change still gets one update.
    mTimer = mFadeTime;
    mAlpha.EndChange();
    StartLinear(mAlpha, 0.0f, mFadeTime);
}

bool XeHelpEffect::Covers(int x, int y) const
{
    // A box that is fading out or finished lets clicks through, so the scene under it takes them
    // as soon as Dismiss runs.
    if (!mImage || (mState != 1 && mState != 2))
        return false;
    const XeVector2d pos = mMover.GetPos();
    // Tests the whole cel rectangle at the mover's position, including its transparent corners and
    // pointer.
    const FrameworkX::Rect box(static_cast<int>(pos.x), static_cast<int>(pos.y),
                               mImage->GetCelWidth(), mImage->GetCelHeight());
    return box.Contains(x, y);
}

void XeHelpEffect::Draw(FrameworkX::Graphics* g)
{
    if (!mImage || mState == 4)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    // The changer's value is clamped to 0..255 before it is used as a colour alpha.
    const int alpha = std::clamp(static_cast<int>(mAlpha.GetVal()), 0, 255);
    // The fade keeps the picture's own colours: a tint in the text's colour
    // would leave the text unreadable on it while the box fades.
    if (alpha != 255)
    {
        g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
        g->SetColorizeImages(true);
    }
    const XeVector2d pos = mMover.GetPos();
    const FrameworkX::Rect cel = mImage->GetCelRect(mLowerCel ? 1 : 0);
    if (mMirrored)
        g->DrawImageFlipped(mImage, static_cast<int>(pos.x), static_cast<int>(pos.y), cel);
    else
        g->DrawImage(mImage, static_cast<int>(pos.x), static_cast<int>(pos.y), cel);
    if (mFont && !mText.empty())
    {
        g->SetFont(mFont);
        // The text takes the same alpha as the picture, so both fade together.
        g->SetColor(FrameworkX::Color(mTextColor.mRed, mTextColor.mGreen, mTextColor.mBlue, alpha));
        g->DrawStringWordWrapped(mText, mTextRect.mX, mTextRect.mY + mFont->GetAscent(),
                                 mTextRect.mWidth, -1, -1, nullptr);
    }
}

// --- Info line -----------------------------------------------------------------

XeEffectInfoText::XeEffectInfoText(XeLevelPlayData* level, XeLevelHost* gobj,
                                   const std::string& fontId, const std::string& text)
    : XeEffect(gobj, level), mText(text)
{
    mFont = BoxServices(gobj).BoxFont(fontId);
}

int XeEffectInfoText::LevelWidth() const
{
    // A line made without a level centres on the screen's width instead.
    return mLevel ? mLevel->mWidth : BoxServices(mGobj).BoxScreenWidth();
}

void XeEffectInfoText::Start(int showTime)
{
    mState = 1;
    mTimer = kInfoFadeIn;
    mShowTime = showTime;
    // Each Start resets the fade-out length to 40, so a value set before Start is overwritten.
    mFadeOutTime = 40;
    StartLinear(mAlpha, 255.0f, kInfoFadeIn);

    const int width = LevelWidth();
    const int textWidth = mFont ? mFont->StringWidth(mText) : 0;
    // Centres the line: a width of 1024 and a text of 300 give x = 362.5, drawn at 362. When the
    // spare room is under two margins, the text wraps from x = mMargin; for example, a width of
    // 1024 and a text of 980 leave 44 < 60.
    XeVector2d pos(static_cast<float>(width - textWidth) * 0.5f + 0.5f, kTopY);
    if (width - textWidth < 2 * mMargin)
    {
        mWrap = true;
        pos.x = static_cast<float>(mMargin);
    }
    // Any running move is ended so that the line stands at pos from its first frame.
    mMover.EndMove();
    mMover.SetCurrentPosition(pos);
    BoxServices(mGobj).BoxPlaySfx("MvSFX_gen_InformationSlidesIn");
}

void XeEffectInfoText::Update()
{
    ++mUpdateCount;
    // State 0 is a line not yet started and state 4 a finished one; both stay as they are.
    if (mState == 0 || mState == 4)
        return;
    mMover.Update(1);
    if (mState == 1)
    {
        if (CountDown(mTimer))
        {
            mState = 2;
            // State 2 lasts showTime updates; a showTime of zero or less ends after one.
            mTimer = mShowTime;
        }
    }
    else if (mState == 2)
    {
        if (CountDown(mTimer))
        {
            mState = 3;
            mTimer = mFadeOutTime;
            // The fade-out always runs from full alpha to zero, over at least one update.
            mAlpha.SetupChange(255.0f, 0.0f, std::max(1, mFadeOutTime), XE_ANCM_LINEAR);
        }
    }
    else if (mState == 3 && CountDown(mTimer))
    {
        mState = 4;
    }
}

void XeEffectInfoText::Move(float pScale)
{
    if (mState == 0 || mState == 4)
        return;
    mMover.Move(pScale);
    StepChanger(mAlpha, pScale);
}

void XeEffectInfoText::Draw(FrameworkX::Graphics* g)
{
    // Nothing is drawn before Start, after the end or without a font.
    if (mState < 1 || mState > 3 || !mFont)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetFont(mFont);
    const int width = LevelWidth();
    const int wrapWidth = width - 2 * mMargin;
    // The band's height follows the text: the wrapped height when the line wraps, one font height
    // otherwise.
    const int h =
        mWrap ? g->GetWordWrappedHeight(wrapWidth, mText, -1, nullptr) : mFont->GetHeight();
    const XeVector2d pos = mMover.GetPos();
    const float alpha = mAlpha.GetVal();
    const int a = std::clamp(static_cast<int>(alpha), 0, 255);
    if (a < 255)
    {
        // The band fades with the text, scaled from its own alpha: at a text alpha of 128, the
        // band gets 128 / 255 * 160 = 80.
        g->SetColor(FrameworkX::Color(0, 0, 0, static_cast<int>(alpha / 255.0f * kBandAlpha)));
        g->SetColorizeImages(true);
    }
    else
    {
        g->SetColor(FrameworkX::Color(0, 0, 0, kBandAlpha));
    }
    // The band spans the full level width and reaches kBandPad above the text's top and below its
    // bottom.
    g->FillRect(0, static_cast<int>(pos.y - kBandPad), width, h + 2 * kBandPad);

    FrameworkX::Color color = BoxServices(mGobj).BoxColor(0);
    // When fully shown, the palette colour keeps its own alpha.
    if (a < 255)
        color.mAlpha = a;
    g->SetColor(color);
    g->DrawStringWordWrapped(mText, static_cast<int>(pos.x),
                             static_cast<int>(pos.y) + mFont->GetAscent(), wrapWidth, -1, -1,
                             nullptr);
}

// --- Picture effects -------------------------------------------------------------

XeImageEffect::XeImageEffect(XeLevelPlayData* level, XeLevelHost* gobj, FrameworkX::Image* image,
                             const XeVector2d& pos, int time1, int time2, int time3)
    : XeEffect(gobj, level), mTimer(time1), mTime1(time1), mTime2(time2), mTime3(time3)
{
    mImage = image;
    mMover.SetCurrentPosition(pos);
    mState = 1;
}

void XeImageEffect::Update()
{
    XeEffect::Update();
    // All three changers get their per-update step whether or not they are changing.
    for (XeAutoNumChgr* c : {&mScale, &mRotation, &mFade})
        c->Update(1);
    if (mState == 1 && CountDown(mTimer))
    {
        mState = 2;
        mTimer = mTime2;
    }
    else if (mState == 2 && CountDown(mTimer))
    {
        // The fade-out starts when the shown phase ends and runs from 255 to 0 over mTime3, the
        // same number of updates the last phase lasts.
        mFade.SetupChange(255.0f, 0.0f, std::max(1, mTime3), XE_ANCM_LINEAR);
        mTimer = mTime3;
        mState = 3;
    }
    else if (mState == 3 && CountDown(mTimer))
    {
        mState = 4;
    }
}

void XeImageEffect::Move(float pScale)
{
    XeEffect::Move(pScale);
    for (XeAutoNumChgr* c : {&mScale, &mRotation, &mFade})
        if (c->IsChanging())
            c->Change(pScale);
}

void XeImageEffect::Draw(FrameworkX::Graphics* g)
{
    if (!mImage || mState < 1 || mState > 3)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    FrameworkX::Color color = mColor;
    // In state 2, mColor's own alpha applies. In states 1 and 3, the fade's value replaces it, and
    // that value stays 255 until the fade-out starts unless mFade was changed.
    if (mState != 2)
        color.mAlpha = std::clamp(static_cast<int>(mFade.GetVal()), 0, 255);
    g->SetColor(color);
    g->SetColorizeImages(true);
    if (mAdditive)
        g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
    // A zero or negative scale is drawn at 0.001 instead.
    const float scale = mScale.GetVal() <= 0.0f ? 0.001f : mScale.GetVal();
    FrameworkX::Transform2D transform;
    transform.Scale(scale, scale);
    transform.RotateRad(mRotation.GetVal());
    const XeVector2d pos = mMover.GetPos();
    g->DrawImageTransformedF(mImage, transform, pos.x, pos.y);
}

XeGlowEffect::XeGlowEffect(XeLevelPlayData* level, XeLevelHost* gobj, FrameworkX::Image* image,
                           const XeVector2d& pos, int time1, int time2, int time3, int life)
    : XeEffect(gobj, level), mTimer(time1), mTime1(time1), mTime2(time2), mTime3(time3), mLife(life)
{
    mImage = image;
    mMover.SetCurrentPosition(pos);
    mState = 1;
}

void XeGlowEffect::Update()
{
    XeEffect::Update();
    mScale.Update(1);
    // The life limit is checked before the phases, so it ends the effect in any phase; state 5
    // counts as done and draws nothing.
    if (mUpdateCount >= mLife)
    {
        mState = 5;
        return;
    }
    if (mState == 1 && CountDown(mTimer))
    {
        mState = 2;
        mTimer = mTime2;
    }
    else if (mState == 2 && CountDown(mTimer))
    {
        mState = 3;
        // mTime3 counts from the effect's start, not from this phase: with mTime3 at 100 and 40
        // updates gone, the phase lasts 60. If mTime3 has already passed, the phase ends on the
        // next update.
        mTimer = mTime3 - mUpdateCount;
    }
    else if (mState == 3 && CountDown(mTimer))
    {
        mState = 4;
    }
}

void XeGlowEffect::Move(float pScale)
{
    XeEffect::Move(pScale);
    if (mScale.IsChanging())
        mScale.Change(pScale);
}

void XeGlowEffect::Draw(FrameworkX::Graphics* g)
{
    if (!mImage || mState < 1 || mState > 3)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColor(mColor);
    g->SetColorizeImages(true);
    g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
    const float scale = std::max(0.001f, mScale.GetVal());
    FrameworkX::Transform2D transform;
    transform.Scale(scale, scale);
    const XeVector2d pos = mMover.GetPos();
    // Drawing additively twice doubles the light the picture adds during state 2.
    const int times = mState == 2 ? 2 : 1;
    for (int i = 0; i < times; ++i)
        g->DrawImageTransformedF(mImage, transform, pos.x, pos.y);
}
