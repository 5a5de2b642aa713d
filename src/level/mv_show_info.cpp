/*
 * Runs the info box through its states. Show resets it, sizes the box around the text, finds or
 * loads the voice-over, and starts the box fade and a sparkle burst. Update steps the states once
 * per fixed update: it plays the open sound, waits kPauseUpdates, then starts the text fade and
 * the voice. Close fades the box out with a second burst, and kSparkleOut waits for the particles
 * to die before kDone. Move advances the fades, position and particles by a frame scale. Draw
 * renders the box, text, continue line and sparkle.
 */
#include "level/mv_show_info.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_box_services.h"
#include "level/xe_text_contrast.h"
#include "resources/xe_dsound_manager.h"

#include <algorithm>

namespace
{

const char* const kBoxImage = "MV_IMG_CMN_INFO_BOX";
const char* const kTextFont = "MV_FONT_TEXT";
const char* const kSmallFont = "MV_FONT_LEVEL_INFO_SMALL";
const char* const kSparkle = "MV_PSYS_SUDDEN_SPARKLE";
const char* const kOpenCloseSound = "MvSFX_gen_CloseLook";
// The sizing grows the box a fifth or a line at a time; a font that measures
// nothing (height 0) would never make it fit, so the rounds are counted.
constexpr int kMaxSizingRounds = 200;
// The sparkle spawns over the whole box: a rectangle shape.
constexpr int kRectangleShape = 4;

void StepChanger(XeAutoNumChgr& changer, float dt)
{
    // Change runs only while a change is in progress; Update runs on every frame.
    if (changer.IsChanging())
        changer.Change(dt);
    changer.Update(dt);
}

void StartLinear(XeAutoNumChgr& changer, float from, float to, int time)
{
    // A zero or negative time becomes 1, so an openTime of 0 still gives a one-step fade.
    changer.SetupChange(from, to, std::max(1, time), XE_ANCM_LINEAR);
}

int Alpha255(float value)
{
    // Example: 0.5 gives 127. Values out of range are clamped, so 1.2 gives 306, which becomes
    // 255.
    return std::clamp(static_cast<int>(value * 255.0f), 0, 255);
}

} // namespace

MvShowInfo::MvShowInfo()
{
    InitParticleSystem(mSparkle);
}

MvShowInfo::~MvShowInfo()
{
    // The playing instance is stopped and discarded before the sound it came from is freed.
    ReleaseVoice();
    FreeVoice();
    DeleteParticleSystem(mSparkle);
}

void MvShowInfo::Init(XeLevelPlayData* level, XeLevelHost* gobj, const std::string& text)
{
    mLevel = level;
    mGobj = gobj;
    mText = text;
    const std::string continueText = BoxServices(mGobj).BoxString("MV_INTF_CONTINUE_STR");
    // An empty resource string keeps the default continue text.
    if (!continueText.empty())
        mContinueText = continueText;
}

void MvShowInfo::ReleaseVoice()
{
    if (!mVoice)
        return;
    mVoice->Stop();
    mVoice->Discard();
    mVoice = nullptr;
}

void MvShowInfo::FreeVoice()
{
    // Only a sound this object loaded is freed; a sound found already loaded is left alone. The id
    // always returns to -1.
    if (mVoiceLoaded && mVoiceId >= 0)
        BoxServices(mGobj).BoxFreeSound(mVoiceId);
    mVoiceLoaded = false;
    mVoiceId = -1;
}

void MvShowInfo::Reset()
{
    mState = kClosed;
    mCounter = 0;
    mOpenTime = 0;
    mCloseTime = 0;
    mSoundPlayed = false;
    mBoxAlpha.Reset();
    mTextAlpha.Reset();
    mPos.Reset();
    // The sparkle system is deleted here; StartSparkle builds it again.
    DeleteParticleSystem(mSparkle);
    mSparkleInfos.clear();
    ReleaseVoice();
    FreeVoice();
}

void MvShowInfo::Show(const std::string& text, const XeVector2d& pos, const std::string& voice,
                      int openTime, int closeTime)
{
    Reset();
    XeBoxServices& services = BoxServices(mGobj);
    mVoiceName = voice;
    mCloseTime = closeTime;
    mCounter = mOpenTime = openTime;
    mText = text;

    if (!mVoiceName.empty())
    {
        // A loaded sound is looked up first and loaded only if absent. mVoiceLoaded marks it for
        // FreeVoice.
        mVoiceId = services.BoxFindSound(mVoiceName);
        if (mVoiceId < 0)
        {
            mVoiceId = services.BoxLoadSound(mVoiceName);
            mVoiceLoaded = mVoiceId >= 0;
        }
        if (mVoiceId < 0)
            services.BoxLog("MvShowInfo :: Show(): no voice-over " + mVoiceName + "\n");
    }

    // Size must run before positioning, because the centring below reads mWidth and mHeight.
    Size(text);
    FrameworkX::Image* box = services.BoxImage(kBoxImage);
    const int celW = box ? box->GetCelWidth() : 0;
    const int celH = box ? box->GetCelHeight() : 0;
    // The mean colour is taken inside the margins, with the height kept at 1 or more.
    mHasBackground =
        xetext::MeanColor(box,
                          FrameworkX::Rect(kSideMargin, kTopMargin, celW - 2 * kSideMargin,
                                           std::max(1, celH - 2 * kTopMargin)),
                          mBackground);
    // Centres the grown box on the picture's cel. Example: a 400x300 cel grown to 480x340 puts the
    // box at pos.x - 40, pos.y - 20.
    mPos.SetCurrentPosition(XeVector2d(pos.x + static_cast<float>((celW - mWidth) / 2),
                                       pos.y + static_cast<float>((celH - mHeight) / 2)));
    StartLinear(mBoxAlpha, 0.0f, 1.0f, openTime);
    StartSparkle();
    mState = kOpening;
}

FrameworkX::Color MvShowInfo::TextColor(unsigned paletteIndex) const
{
    const FrameworkX::Color color = BoxServices(mGobj).BoxColor(paletteIndex);
    // Without a readable background the palette colour is used as it is.
    return mHasBackground ? xetext::ReadableOn(mBackground, color) : color;
}

void MvShowInfo::Size(const std::string& text)
{
    XeBoxServices& services = BoxServices(mGobj);
    FrameworkX::Image* box = services.BoxImage(kBoxImage);
    int w = box ? box->GetCelWidth() : 0;
    int h = box ? box->GetCelHeight() : 0;
    FrameworkX::Font* font = services.BoxFont(kTextFont);
    FrameworkX::Font* small = services.BoxFont(kSmallFont);
    if (font)
    {
        FrameworkX::Graphics measure;
        measure.SetFont(font);
        const int line = font->GetHeight();
        const int single = font->StringWidth(text);
        const int smallHeight = small ? small->GetHeight() : 0;
        // The room for the body text is the box height less both vertical margins, less one
        // small-font line for the continue text.
        auto space = [&] { return (h - 2 * kTopMargin) - smallHeight; };
        auto measureAt = [&]
        { return measure.GetWordWrappedHeight(w - 2 * kSideMargin, text, -1, nullptr); };

        int th = measureAt();
        // The first pass adds one line of height when the text overflows.
        if (th > space())
            h += line;
        // The width grows by a fifth only when the unwrapped text is wider than the text column.
        // Example: w 400 gives a column of 340; a single width of 500 makes w 480 and the column
        // 420.
        if (th > space() && single > w - 2 * kSideMargin)
        {
            w += w / 5;
            th = measureAt();
        }
        // Each round widens or heightens the box until the text fits, for at most kMaxSizingRounds
        // rounds.
        for (int round = 0; th > space() && round < kMaxSizingRounds; ++round)
        {
            if (single > w - 2 * kSideMargin)
            {
                w += w / 5;
                th = measureAt();
            }
            if (th > space())
                h += line;
        }
    }
    mWidth = w;
    mHeight = h;
}

void MvShowInfo::StartSparkle()
{
    // Without emitter descriptions there is no sparkle. The list is cleared so Close does not
    // rebuild it.
    if (!BoxServices(mGobj).BoxEmitterInfos(kSparkle, mSparkleInfos) || mSparkleInfos.empty())
    {
        mSparkleInfos.clear();
        return;
    }
    XeParticleInitInfo& first = mSparkleInfos.front();
    // The first emitter spawns over the whole box, placed below at the box's top-left.
    first.mGenShape = kRectangleShape;
    first.mRect = FrameworkX::FRect(0, 0, static_cast<float>(mWidth), static_cast<float>(mHeight));
    CreateParticleSystem(mSparkleInfos, mSparkle);
    const XeVector2d at = mPos.GetPos();
    const float where[2] = {at.x, at.y};
    SetParticleSystemPos(where, mSparkle);
    RestartParticleSystem(mSparkle);
}

void MvShowInfo::Close()
{
    mState = kClosing;
    mCounter = mCloseTime;
    // The fade starts from the current alpha, so closing while still opening does not jump.
    StartLinear(mBoxAlpha, mBoxAlpha.GetVal(), 0.0f, mCloseTime);
    // The first burst's emitters are gone once its particles have died: the
    // second burst is built again from the same descriptions.
    if (mSparkle.mEmitters.empty() && !mSparkleInfos.empty())
    {
        CreateParticleSystem(mSparkleInfos, mSparkle);
        const XeVector2d at = mPos.GetPos();
        const float where[2] = {at.x, at.y};
        SetParticleSystemPos(where, mSparkle);
    }
    RestartParticleSystem(mSparkle);
    // The voice is stopped only when a voice name was given.
    if (!mVoiceName.empty())
        ReleaseVoice();
    BoxServices(mGobj).BoxPlaySfx(kOpenCloseSound);
}

void MvShowInfo::Update()
{
    if (mState >= kDone)
        return;
    UpdateParticleSystem(mSparkle, 1);
    switch (mState)
    {
    case kOpening:
        // The open sound plays once, on the first opening update.
        if (!mSoundPlayed)
        {
            mSoundPlayed = true;
            BoxServices(mGobj).BoxPlaySfx(kOpenCloseSound);
        }
        // Opening lasts openTime updates, then the pause adds kPauseUpdates more. With openTime 0
        // the counter goes to -1 and opening ends after one update.
        if (--mCounter <= 0)
        {
            mCounter = kPauseUpdates;
            mState = kPause;
        }
        break;
    case kPause:
        if (--mCounter <= 0)
        {
            mState = kShown;
            // The text fade reuses the open time, and the voice starts together with it.
            StartLinear(mTextAlpha, 0.0f, 1.0f, mOpenTime);
            if (mVoiceId >= 0)
            {
                mVoice = BoxServices(mGobj).BoxCreateInstance(mVoiceId);
                if (mVoice)
                    mVoice->Play(false, false);
            }
        }
        break;
    case kClosing:
        // The box fade has ended by now; the state then waits on the particles.
        if (--mCounter <= 0)
            mState = kSparkleOut;
        break;
    case kSparkleOut:
        if (!IsParticleSystemAlive(mSparkle))
            mState = kDone;
        break;
    default:
        break;
    }
}

void MvShowInfo::Move(float dt)
{
    // Fades and particles keep moving through kSparkleOut so the last burst can finish.
    if (mState > kSparkleOut)
        return;
    StepChanger(mBoxAlpha, dt);
    StepChanger(mTextAlpha, dt);
    mPos.Move(dt);
    mPos.Update(dt);
    MoveParticleSystem(mSparkle, dt);
}

void MvShowInfo::Draw(FrameworkX::Graphics* g)
{
    if (mState < kOpening || mState > kSparkleOut)
        return;
    XeBoxServices& services = BoxServices(mGobj);
    FrameworkX::GraphicsStateScope scope(g);
    // During kPause and kShown the box is drawn fully opaque, without colourising.
    const bool fading = mState == kOpening || mState == kClosing || mState == kSparkleOut;
    const float boxAlpha = fading ? mBoxAlpha.GetVal() : 1.0f;
    g->SetColor(FrameworkX::Color(255, 255, 255, fading ? Alpha255(boxAlpha) : 255));
    g->SetColorizeImages(fading);

    const XeVector2d pos = mPos.GetPos();
    const int left = static_cast<int>(pos.x);
    const int top = static_cast<int>(pos.y);
    if (FrameworkX::Image* box = services.BoxImage(kBoxImage))
    {
        const FrameworkX::Rect cel = box->GetCelRect(0);
        // The cel is drawn as it is when the size did not grow; otherwise it is stretched as a
        // nine-slice.
        if (mWidth == box->GetCelWidth() && mHeight == box->GetCelHeight())
            g->DrawImage(box, left, top, cel);
        else
            g->DrawNineSlice(FrameworkX::Rect(left, top, mWidth, mHeight), cel, box);
    }
    const int wrap = mWidth - 2 * kSideMargin;
    if (FrameworkX::Font* font = services.BoxFont(kTextFont))
    {
        g->SetFont(font);
        g->SetColor(TextColor(2));
        // The text starts at the top margin, with its baseline one ascent lower.
        g->DrawStringWordWrapped(mText, left + kSideMargin, top + kTopMargin + font->GetAscent(),
                                 wrap, -1, -1, nullptr);
    }
    if (FrameworkX::Font* small = services.BoxFont(kSmallFont))
    {
        FrameworkX::Color color = TextColor(3);
        // The continue text's alpha is the product of both fades. Example: 255 * 0.5 * 1 gives
        // 127.
        color.mAlpha = static_cast<int>(static_cast<float>(color.mAlpha) * mTextAlpha.GetVal() *
                                        mBoxAlpha.GetVal());
        color.mAlpha = std::clamp(color.mAlpha, 0, 255);
        g->SetFont(small);
        g->SetColor(color);
        g->DrawStringWordWrapped(mContinueText, left + kSideMargin,
                                 top + mHeight - kTopMargin - small->GetHeight() +
                                     small->GetAscent(),
                                 wrap, -1, -1, nullptr);
    }
    // The particles are drawn last, over the box and text.
    DrawParticleSystem(g, mSparkle);
}
