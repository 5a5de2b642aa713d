/*
 * Runs the menu's scene objects. A base object moves a picture with an auto-mover, fades an alpha,
 * can blink, and may own one particle system. Subclasses replace parts of it: clouds that come
 * back at random, the text line over the boards, a clock whose hands step toward the local time
 * and chime, a torch whose flame shows once it has faded in, and a flickering bulb. Update
 * advances counters and movers by one fixed update, and Move(t) advances them by a frame's
 * fraction. Pictures, fonts, emitters and sounds come from MvMenuServices, and a missing emitter
 * throws a runtime_error naming the calling function.
 */
#include "screens/mv_menu_object.h"

#include "app/core/xe_common.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "screens/mv_menu_services.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

using FrameworkX::Color;
using FrameworkX::Graphics;
using FrameworkX::GraphicsStateScope;

// ---------------------------------------------------------------------------
// MvMenuObject

MvMenuObject::MvMenuObject(MvMenuServices* gobj) : mGobj(gobj)
{
    mAlpha.SetOverShootScale(XeAutoNumChgr::kDefaultOverShoot);
}

MvMenuObject::~MvMenuObject()
{
    // The particle system is only ever filled through BuildParticles.
    DeleteParticleSystem(mParticles);
}

void MvMenuObject::Update()
{
    mMover.Update(1);
    if (!mBlinks)
        return;
    // State 0 is the cycle not yet started.
    if (mBlinkState == 1 || mBlinkState == kBlinkLit)
    {
        if (--mBlinkTimer <= 0)
        {
            mBlinkState = mBlinkState == 1 ? kBlinkLit : 1;
            // Each phase lasts 2 to 11 updates, because the timer is decremented before it is
            // tested. States other than 1 and kBlinkLit never change here.
            mBlinkTimer = 2 + platform::Rand() % 10;
        }
    }
}

void MvMenuObject::Move(float t)
{
    StepParticles(t);
    mMover.Move(t);
    StepAlpha(t);
}

void MvMenuObject::Draw(Graphics* g)
{
    GraphicsStateScope state(g);
    DrawPicture(g);
    if (mBlinkState == kBlinkLit)
    {
        g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
        // The additive second pass draws the same picture again over the first, brightening it
        // while lit.
        DrawPicture(g);
    }
}

void MvMenuObject::SetupParticleSystem(const std::string& id)
{
    const XeVector2d pos = mMover.GetPos();
    // Takes the mover's position at setup time; later moves do not carry the particles along.
    BuildParticles(id, "MvMenuObject::SetupParticleSystem()", &pos);
}

void MvMenuObject::StartFade(int from, int to, int time)
{
    // A negative from starts the fade at the current alpha, so StartFade(-1, 0, 30) fades from
    // wherever the alpha stands down to 0 over 30 steps.
    const float start = from < 0 ? mAlpha.GetVal() : float(from);
    mAlpha.SetupChange(start, float(to), time, XE_ANCM_LINEAR);
}

void MvMenuObject::StepAlpha(float t)
{
    if (mAlpha.IsChanging())
        mAlpha.Change(t);
    // Change runs only during a fade, while Update runs on every frame.
    mAlpha.Update(t);
}

void MvMenuObject::StepParticles(float t)
{
    MoveParticleSystem(mParticles, t);
    UpdateParticleSystem(mParticles, t);
}

void MvMenuObject::DrawPicture(Graphics* g)
{
    if (!mImage)
        return;
    const XeVector2d pos = mMover.GetPos();
    g->DrawImage(mImage, int(pos.x), int(pos.y), mImage->GetCelRect(0));
}

void MvMenuObject::BuildParticles(const std::string& id, const char* where, const XeVector2d* pos)
{
    std::vector<XeParticleInitInfo> infos;
    // Throws when there are no services, the emitter is unknown, or it has no descriptions.
    if (!mGobj || !mGobj->MenuEmitterInfos(id, infos) || infos.empty())
        throw std::runtime_error(std::string(where) + ": Could not find emitter Id " + id);
    // Without a position the system stays where the first description puts it.
    const XeVector2d at = pos ? *pos : infos.front().mPos;
    CreateParticleSystem(infos, mParticles);
    const float xy[2] = {at.x, at.y};
    // The position is set before the restart.
    SetParticleSystemPos(xy, mParticles);
    RestartParticleSystem(mParticles);
}

// ---------------------------------------------------------------------------
// MvMenuObjCloud

MvMenuObjCloud::MvMenuObjCloud(MvMenuServices* gobj, const std::string& emitterId,
                               const XeVector2d& pos, int opacity)
    : MvMenuObject(gobj), mEmitterId(emitterId)
{
    mMover = XeAutoMover(pos);
    mAlpha.mAncVal = float(opacity);
    mAlpha.mAncPval = float(opacity);
    // Passes no position, so the cloud's particles stand where the emitter description puts them;
    // pos only places the mover.
    MvMenuObjCloud::SetupParticleSystem(mEmitterId);
}

void MvMenuObjCloud::Update()
{
    mMover.Update(1);
    // The random draw is made only while the cloud is gone.
    if (!IsParticleSystemAlive(mParticles) && FrameworkX::NextRandom() % kRebirthOdds == 0)
        SetupParticleSystem(mEmitterId);
}

void MvMenuObjCloud::Move(float t)
{
    mMover.Move(t);
    StepAlpha(t);
    StepParticles(t);
}

void MvMenuObjCloud::Draw(Graphics* g)
{
    GraphicsStateScope state(g);
    // A cloud draws only its particles, never a picture.
    DrawParticleSystem(g, mParticles);
}

void MvMenuObjCloud::SetupParticleSystem(const std::string& id)
{
    // The torch's name in the message is the one players' logs have always shown.
    BuildParticles(id, "MvMenuObjTorch::SetupParticleSystem()", nullptr);
}

// ---------------------------------------------------------------------------
// MvMenuObjInfo

MvMenuObjInfo::MvMenuObjInfo(const Color& color, MvMenuServices* gobj, const std::string& fontId,
                             const XeVector2d& pos, int textAlpha)
    : MvMenuObject(gobj), mFontId(fontId), mColor(color), mTextAlpha(float(textAlpha))
{
    mTextAlpha.SetOverShootScale(XeAutoNumChgr::kDefaultOverShoot);
    mMover = XeAutoMover(pos);
}

void MvMenuObjInfo::Update()
{
    // The fade and the mover step one whole update here, so the line fades at the update rate.
    if (mTextAlpha.IsChanging())
        mTextAlpha.Change(1);
    mTextAlpha.Update(1);
    mMover.Move(1);
    mMover.Update(1);
}

float MvMenuObjInfo::ClampedTextAlpha() const
{
    // Clamped to 0..255 so the fade length below is worked out from a value in range.
    return std::clamp(mTextAlpha.GetVal(), 0.0f, 255.0f);
}

void MvMenuObjInfo::FadeTo(float a, float target)
{
    // Time grows with distance: a full 0 to 255 swing takes kFadeUpdates, and half a swing takes
    // about half of that, rounded. It is never below 1, so even a tiny step still sets up a
    // change.
    const int time =
        std::max(1, int((target > a ? target - a : a - target) * kFadeUpdates / 255 + 0.5f));
    mTextAlpha.SetupChange(a, target, time, XE_ANCM_LINEAR);
}

void MvMenuObjInfo::SetText(const std::string& text)
{
    mText = text;
    const float a = ClampedTextAlpha();
    if (a >= 255)
    {
        // A fade-out begun in the same update (the mouse going straight from
        // one board to the next) must not take the new text away.
        mTextAlpha.EndChange();
        mTextAlpha.SetCurrent(255);
        return;
    }
    // Starts from the current value, so a fade-out cut off halfway turns back from there.
    FadeTo(a, 255);
}

void MvMenuObjInfo::FadeOut()
{
    const float a = ClampedTextAlpha();
    if (a <= 0)
    {
        // Likewise a fade-in just begun stops: the line stays out.
        mTextAlpha.EndChange();
        mTextAlpha.SetCurrent(0);
        return;
    }
    FadeTo(a, 0);
}

void MvMenuObjInfo::Draw(Graphics* g)
{
    if (mText.empty() || mFontId.empty())
        return;
    // Values above 255 are clipped, and nothing is drawn at 0 or below.
    const int a = std::min(255, int(mTextAlpha.GetVal()));
    if (a <= 0)
        return;
    FrameworkX::Font* font = mGobj->MenuFont(mFontId);
    GraphicsStateScope state(g);
    const XeVector2d pos = mMover.GetPos();
    const int h = font->GetHeight();
    const int w = font->StringWidth(mText);
    const int top = int(pos.y - h * 0.5f);
    g->SetColor(Color(0, 0, 0, a / 2));
    // A black band the full screen width, kBandMargin taller than the text above and below, at
    // half the text's alpha (127 at full).
    g->FillRect(0, top - kBandMargin, mGobj->MenuScreenWidth(), h + 2 * kBandMargin);
    g->SetFont(font);
    g->SetColor(Color(mColor.mRed, mColor.mGreen, mColor.mBlue, a));
    // Centred on pos in both directions; top plus ascent gives the baseline.
    g->DrawString(mText, int(pos.x - w * 0.5f), top + font->GetAscent());
}

// ---------------------------------------------------------------------------
// MvMenuObjClock

MvMenuObjClock::MvMenuObjClock(MvMenuServices* gobj, const std::string& imageId,
                               const XeVector2d& pos, const std::string& pendulumId,
                               const XeVector2d& pendulumPos)
    : MvMenuObject(gobj), mPendulumPos(pendulumPos)
{
    mImage = gobj->MenuImage(imageId);
    mPendulum = gobj->MenuImage(pendulumId);
    mMover = XeAutoMover(pos);
}

MvMenuObjClock::~MvMenuObjClock()
{
    if (mGobj)
        mGobj->MenuFadeoutLoopingSfx(kLoopFadeUpdates);
}

int MvMenuObjClock::TimeCel()
{
    const platform::TimeOfDay now = platform::LocalTimeOfDay();
    // Twelve cels an hour, one for every five minutes: 3:47 gives 3*12+9 = 45, and both 0:00 and
    // 12:00 give 0.
    return (now.mHour % 12) * 12 + now.mMinute / 5;
}

void MvMenuObjClock::Update()
{
    ++mTicks;
    // One step of the hands every kStepUpdates ticks, at most.
    if (mTicks % kStepUpdates == 0 && mImage)
    {
        const int cels = std::max(1, mImage->mRows * mImage->mCols);
        const int target = TimeCel();
        // Behind the time also when the time has passed twelve o'clock and
        // the hands have not: they run on through twelve.
        if (mHandCel != target)
        {
            mHandCel = (mHandCel + 1) % cels;
            // Chimes only when the hands land on the target at a full hour: cel 0 gives 12 chimes
            // and cel 36 gives 3. Hands that already match the target never chime.
            if (mHandCel == target && mHandCel % 12 == 0)
                mChimes = mHandCel == 0 ? 12 : mHandCel / 12;
        }
    }
    if (mChimes > 0 && mTicks % kChimeUpdates == 0)
    {
        // One chime every kChimeUpdates ticks until the count runs out.
        mGobj->MenuPlaySfx(kChimeSfx);
        --mChimes;
    }
}

void MvMenuObjClock::Draw(Graphics* g)
{
    GraphicsStateScope state(g);
    const XeVector2d pos = mMover.GetPos();
    if (mImage)
        g->DrawImage(mImage, int(pos.x), int(pos.y), mImage->GetCelRect(mHandCel));
    int c = mTicks % kPendulumUpdates;
    // c rises from 0 to half the period and falls back, picking a new pendulum cel every 7 ticks.
    // The pendulum is drawn at its own fixed position, not from the mover.
    if (c > kPendulumUpdates / 2)
        c = kPendulumUpdates - c;
    if (mPendulum)
        g->DrawImage(mPendulum, int(mPendulumPos.x), int(mPendulumPos.y),
                     mPendulum->GetCelRect(c / 7));
}

// ---------------------------------------------------------------------------
// MvMenuObjTorch

MvMenuObjTorch::MvMenuObjTorch(MvMenuServices* gobj, const std::string& imageId,
                               const XeVector2d& pos, const std::string& flameId,
                               const XeVector2d& flamePos, int fadeIn)
    : MvMenuObject(gobj), mFlamePos(flamePos)
{
    mImage = gobj->MenuImage(imageId);
    mMover = XeAutoMover(pos);
    MvMenuObjTorch::SetupParticleSystem(flameId);
    // With fadeIn above 0 the torch starts transparent; otherwise its alpha is left as it was.
    if (fadeIn > 0)
        StartFade(0, 255, fadeIn);
}

void MvMenuObjTorch::Update()
{
    mMover.Update(1);
}

void MvMenuObjTorch::Move(float t)
{
    mMover.Move(t);
    StepAlpha(t);
    // The flame stands still until the torch is fully opaque.
    if (int(mAlpha.GetVal()) >= 255)
        StepParticles(t);
}

void MvMenuObjTorch::Draw(Graphics* g)
{
    GraphicsStateScope state(g);
    const int a = std::max(0, int(mAlpha.GetVal()));
    // While fading in, only the picture is drawn, tinted to the alpha; the flame joins beneath it
    // at 255.
    if (a < 255)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, a));
        DrawPicture(g);
        return;
    }
    DrawParticleSystem(g, mParticles);
    DrawPicture(g);
}

void MvMenuObjTorch::SetupParticleSystem(const std::string& id)
{
    BuildParticles(id, "MvMenuObjTorch::SetupParticleSystem()", &mFlamePos);
}

// ---------------------------------------------------------------------------
// MvMenuObjBulb

MvMenuObjBulb::MvMenuObjBulb(MvMenuServices* gobj, const std::string& imageId,
                             const XeVector2d& pos, const std::string& glowId,
                             const XeVector2d& glowPos)
    : MvMenuObject(gobj), mGlowPos(glowPos)
{
    mImage = gobj->MenuImage(imageId);
    mGlow = gobj->MenuImage(glowId);
    mMover = XeAutoMover(pos);
    mBlinks = true;
    mBlinkState = kResting;
    // The bulb first rests for 50 to 149 updates.
    mBlinkTimer = RestTime();
}

int MvMenuObjBulb::RestTime()
{
    return 50 + platform::Rand() % 100;
}

int MvMenuObjBulb::FlickerTime()
{
    return 5 + platform::Rand() % 10;
}

void MvMenuObjBulb::Update()
{
    mMover.Update(1);
    if (!mBlinks)
        return;
    switch (mBlinkState)
    {
    case kResting:
        if (--mBlinkTimer <= 0)
        {
            // 2 to 9 drawn here gives 1 to 8 flashes, since kChoosing decrements before each one.
            // For example, 3 gives two flashes and then rest.
            mFlickers = 2 + platform::Rand() % 8;
            mBlinkState = kChoosing;
        }
        break;
    case kChoosing:
        if (--mFlickers <= 0)
        {
            mBlinkState = kResting;
            mBlinkTimer = RestTime();
        }
        else
        {
            mBlinkState = kLit;
            mBlinkTimer = FlickerTime();
            // Each flash plays the flicker sound once; kChoosing itself lasts one update.
            mGobj->MenuPlaySfx(kFlickerSfx);
        }
        break;
    case kLit:
        if (--mBlinkTimer <= 0)
        {
            mBlinkState = kDark;
            mBlinkTimer = FlickerTime();
        }
        break;
    case kDark:
        if (--mBlinkTimer <= 0)
            mBlinkState = kChoosing;
        break;
    default:
        break;
    }
}

void MvMenuObjBulb::Draw(Graphics* g)
{
    GraphicsStateScope state(g);
    DrawPicture(g);
    if (mBlinkState != kLit)
        return;
    // Only while lit, the glow is added at its own position and the picture is brightened by a
    // second additive pass.
    g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
    if (mGlow)
        g->DrawImage(mGlow, int(mGlowPos.x), int(mGlowPos.y), mGlow->GetCelRect(0));
    DrawPicture(g);
}
