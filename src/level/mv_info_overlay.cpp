/*
 * Runs a full-screen overlay through a timed state machine. Start arms the opening fade and zoom
 * and finds or loads the voice. Update counts whole updates through opening, typing, waiting and
 * closing, and UpdateF steps the fades, the strip mover and the text reveal by a fraction of an
 * update. Input counts only while waiting, where it calls Close; the close's last update calls
 * Leave, which detaches the widget, defers its deletion and hands focus and the menu button back
 * to the level. Draw layers the zoomed picture, the strip, the typed text, the emblem and the
 * prompt, each under the overall fade.
 */
#include "level/mv_info_overlay.h"

#include "app/framework/xe_app_base.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "level/xe_box_services.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "resources/xe_dsound_manager.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>

namespace
{

const char* const kPromptFont = "MV_FONT_LEVEL_INFO_SMALL";
const char* const kPromptString = "MV_INTF_CONTINUE_STR";
const FrameworkX::Color kTextColor(234, 214, 180, 255);
// The picture zooms from 1.2 down to 1 while opening and from 1 up to 1.5 while closing.
constexpr float kOpenScale = 1.2f;
constexpr float kCloseScale = 1.5f;
// A voice longer than this many updates (over three weeks) is taken as this
// long, so the count stays an int.
constexpr double kMaxVoiceUpdates = 1.0e8;

// Advances a changer by a fraction of an update: Change runs only while a change is in progress,
// and Update runs every time.
void StepChanger(XeAutoNumChgr& changer, float frac)
{
    if (changer.IsChanging())
        changer.Change(frac);
    changer.Update(frac);
}

void StartChange(XeAutoNumChgr& changer, float from, float to, int time, int mode)
{
    // A time of zero or less becomes one update.
    changer.SetupChange(from, to, std::max(1, time), mode);
}

int Alpha(float value)
{
    // Rounds to the nearest int and clamps to 0..255; e.g. 100.5 becomes 101 and 300 becomes 255.
    return std::clamp(static_cast<int>(value + 0.5f), 0, 255);
}

} // namespace

MvInfoOverlayWidget::MvInfoOverlayWidget(XeLevelHost* gobj, XeLevelPlayData* level,
                                         const std::string& bgImageId,
                                         const std::string& stripImageId,
                                         const std::string& emblemImageId,
                                         const std::string& fontId, const XeVector2d& stripStart,
                                         const XeVector2d& emblemPos, const std::string& textId,
                                         const std::string& voiceId, const std::string& key)
    : mGobj(gobj), mPdata(level), mKey(key), mStripStart(stripStart), mEmblemPos(emblemPos),
      mBgImageId(bgImageId), mStripImageId(stripImageId), mEmblemImageId(emblemImageId),
      mFontId(fontId), mVoiceId(voiceId)
{
    XeBoxServices& services = BoxServices(mGobj);
    mText = services.BoxString(textId);
    const std::string prompt = services.BoxString(kPromptString);
    // The built-in prompt text stays unless the strings table returns a non-empty one.
    if (!prompt.empty())
        mPromptText = prompt;
    if (mPdata)
        mPdata->FadeOutMenuButton(kMenuButtonOutUpdates);
}

MvInfoOverlayWidget::~MvInfoOverlayWidget()
{
    // The instance is stopped before the sound it plays is freed.
    ReleaseVoice();
    FreeVoice();
}

FrameworkX::WidgetAppHost* MvInfoOverlayWidget::App()
{
    // The level host's app is used first, then the manager's, then the global host.
    if (mGobj)
        return &mGobj->LevelApp();
    return mManager ? mManager->App() : FrameworkX::GetWidgetAppHost();
}

void MvInfoOverlayWidget::ReleaseVoice()
{
    if (!mVoice)
        return;
    mVoice->Stop();
    mVoice->Discard();
    // Cleared, so a second call does nothing, as when the destructor follows a close.
    mVoice = nullptr;
}

// A sound the resource manager lists stays loaded for its other users.
void MvInfoOverlayWidget::FreeVoice()
{
    // Resetting to -1 makes a later Start look the voice up again.
    if (mVoiceLoaded && mVoiceSound >= 0)
        BoxServices(mGobj).BoxFreeSound(mVoiceSound);
    mVoiceLoaded = false;
    mVoiceSound = -1;
}

void MvInfoOverlayWidget::Start()
{
    XeBoxServices& services = BoxServices(mGobj);
    // Forty updates of opening: the fade reaches 255 after 20, while the zoom from 1.2 to 1
    // decelerates over all 40.
    mState = kOpening;
    mTimer = kOpenUpdates;
    mCloseTime = kCloseUpdates;
    StartChange(mFade, 0.0f, 255.0f, kFadeInUpdates, XE_ANCM_LINEAR);
    StartChange(mScale, kOpenScale, 1.0f, kOpenUpdates, XE_ANCM_DECCEL);
    mStripPos.SetCurrentPosition(mStripStart);

    FrameworkX::Image* strip = services.BoxImage(mStripImageId);
    mTextX = kTextMargin;
    // The text wraps in the strip's cel width less a margin on each side, e.g. 800 − 2 × 60 = 680.
    mTextWidth = (strip ? strip->GetCelWidth() : 0) - 2 * kTextMargin;
    mReveal.Reset();
    mReveal.SetText(mText, services.BoxFont(mFontId), mTextWidth);

    // Skipped once a voice is known, so a second Start neither looks it up nor loads it again.
    if (!mVoiceId.empty() && mVoiceSound < 0)
    {
        // A sound the resource manager already lists is used but not marked as loaded here, so
        // FreeVoice leaves it.
        mVoiceSound = services.BoxFindSound(mVoiceId);
        if (mVoiceSound < 0)
        {
            mVoiceSound = services.BoxLoadSound(mVoiceId);
            mVoiceLoaded = mVoiceSound >= 0;
        }
        if (mVoiceSound < 0)
            services.BoxLog("MvInfoOverlayWidget :: Start(): no voice-over " + mVoiceId + "\n");
    }
    TakeFocus();
}

void MvInfoOverlayWidget::TakeFocus()
{
    // Before the overlay is attached there is no manager, so the focus waits for
    // OnAttachedToManager.
    mFocusPending = mManager == nullptr;
    if (mManager)
        mManager->SetFocusWidget(this);
}

void MvInfoOverlayWidget::OnAttachedToManager(FrameworkX::WidgetManager* manager)
{
    Widget::OnAttachedToManager(manager);
    if (mFocusPending && manager)
    {
        mFocusPending = false;
        manager->SetFocusWidget(this);
    }
}

void MvInfoOverlayWidget::Close(int time)
{
    mState = kClosing;
    mTimer = time;
    // Each fade starts from its current value, so a close in the middle of a fade does not jump.
    StartChange(mFade, mFade.GetVal(), 0.0f, time, XE_ANCM_LINEAR);
    StartChange(mTextFade, mTextFade.GetVal(), 0.0f, time, XE_ANCM_LINEAR);
    StartChange(mPromptFade, mPromptFade.GetVal(), 0.0f, time, XE_ANCM_LINEAR);
    StartChange(mScale, 1.0f, kCloseScale, time, XE_ANCM_ACCEL);
    // The level's flag is set when the close starts, not when the overlay is gone.
    if (!mKey.empty() && mPdata)
        mPdata->mCsData.SetVal(mKey, true);
}

void MvInfoOverlayWidget::AnswerInput()
{
    // Keys and clicks before the prompt, and during the close, are ignored.
    if (mState != kWaiting)
        return;
    Close(mCloseTime);
    if (!mVoiceId.empty())
        ReleaseVoice();
}

void MvInfoOverlayWidget::KeyDown(int)
{
    AnswerInput();
}

void MvInfoOverlayWidget::MouseDown(int, int, int)
{
    AnswerInput();
}

void MvInfoOverlayWidget::MouseEnter()
{
    App()->ChangeCursor(FrameworkX::CURSOR_POINTER);
}

void MvInfoOverlayWidget::Update()
{
    // Counts every update in every state; Draw picks the emblem's cel from it.
    ++mTicks;
    switch (mState)
    {
    case kOpening:
        // The pre-decrement ends a phase on the timer's last update: a timer of 40 changes state
        // on the 40th update.
        if (--mTimer > 0)
            break;
        mState = kTyping;
        // Without a voice, typing lasts two updates a letter, e.g. 30 letters give 60 updates.
        mTimer = static_cast<int>(mText.size()) * kUpdatesPerLetter;
        if (!mVoiceId.empty() && mVoiceSound >= 0)
        {
            XeBoxServices& services = BoxServices(mGobj);
            const double seconds = services.BoxSoundDuration(mVoiceSound);
            // With a voice, typing lasts its duration in hundredths of a second, rounded: 2.5 s
            // gives 250 updates.
            mTimer = static_cast<int>(std::clamp(seconds * 100.0 + 0.5, 0.0, kMaxVoiceUpdates));
            ReleaseVoice();
            mVoice = services.BoxCreateInstance(mVoiceSound);
            if (mVoice)
                mVoice->Play(false, false);
        }
        StartChange(mTextFade, 0.0f, 1.0f, kTextFadeUpdates, XE_ANCM_LINEAR);
        // The reveal spreads the text over the same number of updates as the timer.
        mReveal.Start(static_cast<float>(mTimer));
        // Nothing to type: the prompt follows at once.
        if (mTimer <= 0)
        {
            mState = kWaiting;
            StartChange(mPromptFade, 0.0f, 1.0f, kPromptFadeUpdates, XE_ANCM_LINEAR);
        }
        break;
    case kTyping:
        if (--mTimer > 0)
            break;
        mState = kWaiting;
        StartChange(mPromptFade, 0.0f, 1.0f, kPromptFadeUpdates, XE_ANCM_LINEAR);
        break;
    case kClosing:
        // Marking it gone turns CoversLevelKeys false before the overlay removes itself.
        if (--mTimer > 0)
            break;
        mState = kGone;
        Leave();
        break;
    default:
        break;
    }
}

void MvInfoOverlayWidget::Leave()
{
    // An overlay with no parent stays in place, though it is marked gone.
    if (!mParent)
        return;
    FrameworkX::WidgetAppHost* app = App();
    mParent->RemoveChild(this);
    // Deletion is deferred, so the rest of this method still runs on a live object.
    app->DeferWidgetDelete(this);
    if (!mPdata)
        return;
    mPdata->FadeInMenuButton(kMenuButtonInUpdates);
    // The keyboard goes back to the level's play data widget.
    if (mPdata->mManager)
        mPdata->mManager->SetFocusWidget(mPdata);
}

void MvInfoOverlayWidget::UpdateF(float frac)
{
    StepChanger(mFade, frac);
    StepChanger(mTextFade, frac);
    StepChanger(mPromptFade, frac);
    StepChanger(mScale, frac);
    mStripPos.Move(frac);
    mStripPos.Update(frac);
    mReveal.Update(frac);
    // Redraws on every step, since the fades, the zoom and the reveal change between updates.
    Invalidate();
}

int MvInfoOverlayWidget::EmblemCel(int ticks, int frameDelay)
{
    // With a frame delay of 3 the loop is 69 updates: 70 gives cel 0, and the double modulo turns
    // −1 into 68, giving cel 22.
    const int d = std::max(1, frameDelay);
    const int loop = kEmblemCels * d;
    return ((ticks % loop + loop) % loop) / d;
}

bool MvInfoOverlayWidget::HidesTheLevel(const FrameworkX::Graphics& g)
{
    // The level is still drawn unless the fade rounds to 255, the scale is exactly 1 and the
    // target is not a 3D one.
    if (!mVisible || mState == kGone || static_cast<int>(mFade.GetVal() + 0.5f) < 255 ||
        mScale.GetVal() != 1.0f || FrameworkX::DDImage::Is3DTarget(g.mImage))
        return false;
    auto* bg = dynamic_cast<FrameworkX::MemoryImage*>(BoxServices(mGobj).BoxImage(mBgImageId));
    if (!bg)
        return false;
    bg->UpdateAlphaFlags();
    if (bg->mHasTrans || bg->mHasAlpha)
        return false;
    // Where Draw's unscaled transform puts the picture: centred, its own size.
    const float hw = static_cast<float>(bg->GetWidth()) * 0.5f;
    const float hh = static_cast<float>(bg->GetHeight()) * 0.5f;
    // e.g. an 800 × 600 picture in a 1024 × 768 overlay starts 112 pixels right of and 84 below
    // the overlay's top left.
    const FrameworkX::Rect picture(mX + static_cast<int>(static_cast<float>(mWidth) * 0.5f - hw),
                                   mY + static_cast<int>(static_cast<float>(mHeight) * 0.5f - hh),
                                   bg->GetWidth(), bg->GetHeight());
    // The overlay's own bounds cut its drawing.
    return g.CoversClip(picture.Intersection(FrameworkX::Rect(mX, mY, mWidth, mHeight)));
}

void MvInfoOverlayWidget::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    // The overall alpha is rounded and capped at 255, and images are colorized only below full
    // alpha.
    const int a = static_cast<int>(mFade.GetVal() + 0.5f);
    if (a < 0)
        return;
    const int alpha = std::min(a, 255);
    const FrameworkX::Color white(255, 255, 255, alpha);
    g->SetColor(white);
    g->SetColorizeImages(alpha < 255);

    XeBoxServices& services = BoxServices(mGobj);
    const float scale = mScale.GetVal();
    FrameworkX::Transform2D zoom;
    zoom.Scale(scale, scale);
    // The picture is scaled about the overlay's centre.
    if (FrameworkX::Image* bg = services.BoxImage(mBgImageId))
        g->DrawImageTransformed(bg, zoom, static_cast<float>(mWidth) * 0.5f,
                                static_cast<float>(mHeight) * 0.5f);

    const XeVector2d strip = mStripPos.GetPos();
    FrameworkX::Image* stripImage = services.BoxImage(mStripImageId);
    const int stripW = stripImage ? stripImage->GetCelWidth() : 0;
    const int stripH = stripImage ? stripImage->GetCelHeight() : 0;
    // Cel 0 of the strip is scaled about its own centre; the mover gives its top left.
    if (stripImage)
        g->DrawImageTransformed(stripImage, zoom, stripImage->GetCelRect(0),
                                strip.x + static_cast<float>(stripW) * 0.5f + 0.5f,
                                strip.y + static_cast<float>(stripH) * 0.5f + 0.5f);

    if (FrameworkX::Font* font = services.BoxFont(mFontId))
    {
        FrameworkX::Color color = kTextColor;
        // Text alpha is the text fade times the overall alpha, e.g. 0.5 × 200 = 100.
        color.mAlpha = Alpha(mTextFade.GetVal() * static_cast<float>(alpha));
        g->SetColor(color);
        const int lines = static_cast<int>(mReveal.mLines.size());
        // The lines are centred in the strip: a 100-pixel strip with two 30-pixel lines puts their
        // top 20 pixels down.
        const float top = strip.y + static_cast<float>(stripH - lines * font->GetHeight()) * 0.5f;
        mReveal.Draw(g, font, static_cast<float>(mTextX), top);
    }

    if (FrameworkX::Image* emblem = services.BoxImage(mEmblemImageId))
    {
        // An image without animation counts as a delay of one update per cel; the emblem is not
        // zoomed.
        const int delay = emblem->mAnimation ? emblem->mAnimation->mFrameDelay : 1;
        g->SetColor(white);
        g->DrawImage(emblem, static_cast<int>(mEmblemPos.x + 0.5f),
                     static_cast<int>(mEmblemPos.y + 0.5f),
                     emblem->GetCelRect(EmblemCel(mTicks, delay)));
    }

    // The prompt shows from kWaiting on, through the close.
    if (mState > kTyping)
    {
        if (FrameworkX::Font* font = services.BoxFont(kPromptFont))
        {
            g->SetFont(font);
            g->SetColor(FrameworkX::Color(255, 255, 255,
                                          Alpha(mPromptFade.GetVal() * static_cast<float>(alpha))));
            // The baseline sits kPromptGap below the strip's bottom, lowered by the ascent less
            // its padding, rounded.
            const int baseline = static_cast<int>(
                static_cast<float>(stripH) + strip.y + static_cast<float>(kPromptGap) +
                static_cast<float>(font->GetAscent()) -
                static_cast<float>(font->GetAscentPadding()) + 0.5f);
            g->DrawStringWordWrapped(mPromptText, 0, baseline, mWidth, -1, 0, nullptr);
        }
    }
}
