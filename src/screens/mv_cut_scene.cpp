/*
 * Plays one movie in a child video widget between a black cover and a decoration overlay, driven
 * by mState. StartMovie makes a new video widget and sets up the fades. Trigger is called from
 * outside, or by Update when the fade-in timer runs out; it opens the file, fits the widget to the
 * picture and adds the skip button. Update watches for the movie's end and calls MovieEnded, which
 * either finishes or starts the fade-out that ends in RemoveSelf. UpdateF moves mCover and
 * mOverlayAlpha every frame, and Draw fills the cover and queues the overlay; mGobj may be null,
 * so each use of it is checked first.
 */
#include "screens/mv_cut_scene.h"

#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_level_host.h"
#include "resources/player/xe_sound_player.h"
#include "scripting/xe_script_app.h"
#include "widgets/xe_video_widget.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <exception>

namespace
{

const char* const kBorderImage = "MV_IMG_CMN_MovieBorder";
const char* const kEmblemImage = "MV_IMG_CMN_InfoOverlayMorvessa";
const char* const kSkipImage = "MV_IMG_INTF_SKIP_BUTTON";
const char* const kSkipString = "MV_INTF_SKIP";
const char* const kSkipFont = "MV_FONT_DLG_BUTTON";
// Two label colours for the skip button, handed over with a count of 2 in Trigger.
const int kSkipColors[2][3] = {{60, 60, 60}, {246, 221, 167}};

// A missing picture or font is logged and left out, so a movie still plays
// without its decoration.
FrameworkX::Image* FindImage(XeLevelHost* host, const char* id)
{
    try
    {
        return XeGetImage(id);
    }
    catch (const std::exception& e)
    {
        // host can be null for a scene made without a level host; the failure is then silent.
        if (host)
            host->LevelLog().WriteString(std::string("Cut scene: ") + e.what() + "\n");
        return nullptr;
    }
}

} // namespace

MvCutScene::MvCutScene(XeLevelHost* app, bool fadeInOut) : mFadeInOut(fadeInOut), mGobj(app) {}

MvCutScene::~MvCutScene()
{
    // Over a level the pointer comes back. A screen of the coordinator is
    // deleted after the next screen has set its own cursor (the end credits
    // hide it), which must stay.
    if (mFadeInOut)
        FrameworkX::GetWidgetAppHost()->ChangeCursor(FrameworkX::CURSOR_POINTER);
    // The video's destructor joins its decode thread before anything it
    // could touch goes.
    if (mVideo)
    {
        RemoveChild(mVideo);
        delete mVideo;
        mVideo = nullptr;
    }
    if (mSkipButton)
    {
        RemoveChild(mSkipButton);
        delete mSkipButton;
        mSkipButton = nullptr;
    }
}

void MvCutScene::StartMovie(int fadeTime, const std::string& path)
{
    if (mVideo)
    {
        RemoveChild(mVideo);
        FrameworkX::GetWidgetAppHost()->DeferWidgetDelete(mVideo);
    }
    mVideo = new FrameworkX::VideoWidget();
    AddChild(mVideo);
    mMoviePath = path;
    mTimer = mFadeTime = fadeTime;
    if (mFadeInOut)
    {
        mState = kFadingIn;
        // Only over a level does the cover start clear and darken. As a coordinator screen it
        // keeps its initial 255, so the screen starts black. Example: fadeTime 50 gives a
        // 50-update wait before Trigger and a cover change set over 100.
        mCover.SetupChange(0, 255, 2 * fadeTime, XE_ANCM_LINEAR);
    }
    mOverlayAlpha.SetupChange(0, 255, 2 * fadeTime, XE_ANCM_LINEAR);
}

void MvCutScene::Trigger()
{
    if (mGobj)
        mGobj->LevelSound().ClearMusic(kMusicClear);
    // Finished is set first, so a scene with no video widget ends at once when triggered.
    mState = kFinished;
    if (!mVideo)
        return;
    mVideo->OpenVideo(mMoviePath);
    if (mVideo->IsFinished())
    {
        // A movie that cannot play (a missing file, a folder named by an
        // unknown id, no picture stream) ends the scene at once.
        if (mGobj)
            mGobj->LevelLog().WriteString("Cut scene: cannot play the movie \"" + mMoviePath +
                                          "\"\n");
        mState = kPlaying;
        MovieEnded();
        return;
    }
    // Sized to the whole scene first so that GetDestRect can report where the picture lands; the
    // widget is then shrunk to exactly that rectangle.
    mVideo->Resize(0, 0, mWidth, mHeight);
    const FrameworkX::Rect shown = mVideo->GetDestRect();
    mVideo->Resize(shown.mX, shown.mY, shown.mWidth, shown.mHeight);
    mState = kPlaying;

    // Without the button picture the movie still plays, with no way to skip it.
    FrameworkX::Image* image = FindImage(mGobj, kSkipImage);
    if (!image)
        return;
    mSkipButton = new XeWidgetButton(image, kSkipId, this);
    const int celW = image->GetCelWidth();
    const int celH = image->GetCelHeight();
    // Right-aligned with the picture and placed just below its bottom edge.
    mSkipButton->Resize(shown.mX + shown.mWidth - celW, shown.mY + shown.mHeight, celW, celH);
    if (mGobj)
        mSkipButton->mLabel = mGobj->LevelData().GetString(kSkipString);
    try
    {
        mSkipButton->SetFont(XeGetFont(kSkipFont));
    }
    catch (const std::exception& e)
    {
        if (mGobj)
            mGobj->LevelLog().WriteString(std::string("Cut scene: ") + e.what() + "\n");
    }
    mSkipButton->SetColorsRGB(kSkipColors, 2);
    mSkipButton->SetVisible(true);
    mSkipButton->StartAlphaFade(0, 255, kButtonFadeIn);
    AddChild(mSkipButton);
}

void MvCutScene::MovieEnded()
{
    // The max keeps the change valid when fadeTime is 0.
    mOverlayAlpha.SetupChange(mOverlayAlpha.GetVal(), 0, std::max(mFadeTime, 1), XE_ANCM_LINEAR);
    if (mFadeInOut)
    {
        mState = kFadingOut;
        mTimer = mFadeTime;
        mCover.SetupChange(mCover.GetVal(), 0, std::max(mFadeTime, 1), XE_ANCM_LINEAR);
    }
    else
        mState = kFinished;
}

void MvCutScene::RemoveSelf()
{
    mState = kFinished;
    if (mGobj)
        mGobj->LevelLog().WriteString("MvCutScene: Cut scene end over the level\n");
    if (mParent)
    {
        mParent->RemoveChild(this);
        // Deleting is deferred because RemoveSelf runs inside this scene's own Update; deleting
        // now would destroy the object while that call is still running.
        FrameworkX::GetWidgetAppHost()->DeferWidgetDelete(this);
    }
}

void MvCutScene::Update()
{
    Widget::Update();
    ++mTicks;
    switch (mState)
    {
    // kWaiting and kFinished fall to the default case. A coordinator screen waits in kWaiting for
    // an outside Trigger, while over a level Trigger comes from here when the fade-in timer runs
    // out.
    case kFadingIn:
        if (--mTimer <= 0)
            Trigger();
        break;
    case kPlaying:
        if (mVideo && mVideo->IsFinished())
            MovieEnded();
        break;
    case kFadingOut:
        if (--mTimer <= 0)
            RemoveSelf();
        break;
    default:
        break;
    }
}

void MvCutScene::UpdateF(float frac)
{
    Widget::UpdateF(frac);
    mCover.Change(frac);
    mCover.Update(frac);
    mOverlayAlpha.Change(frac);
    mOverlayAlpha.Update(frac);
    Invalidate();
}

void MvCutScene::Draw(FrameworkX::Graphics* g)
{
    if (mWidth <= 0 || mHeight <= 0)
        return;
    g->PushState();
    // Rounded to the nearest whole value and clamped to a valid alpha.
    const int alpha = std::clamp(int(mCover.GetVal() + 0.5f), 0, 255);
    g->SetColor(FrameworkX::Color(0, 0, 0, alpha));
    g->FillRect(0, 0, mWidth, mHeight);
    g->PopState();
    QueueOverlay();
}

void MvCutScene::DrawOverlay(FrameworkX::Graphics* g)
{
    const int a = std::min(int(mOverlayAlpha.GetVal()), 255);
    if (a < 1)
        return;
    if (!mDecorationFound)
    {
        mBorder = FindImage(mGobj, kBorderImage);
        mEmblem = FindImage(mGobj, kEmblemImage);
        // Set even when both lookups fail, so a missing picture is logged once rather than on
        // every frame.
        mDecorationFound = true;
    }
    g->PushState();
    if (a < 255)
    {
        g->SetColorizeImages(true);
        g->SetColor(FrameworkX::Color(255, 255, 255, a));
    }
    if (mBorder)
        g->DrawImage(mBorder, 0, 0, mBorder->GetCelRect(0));
    if (mEmblem)
        g->DrawImage(mEmblem, kEmblemX, kEmblemY,
                     mEmblem->GetCelRect((mTicks % (kEmblemCels * kEmblemCelUpdates)) /
                                         kEmblemCelUpdates));
    g->PopState();
}

void MvCutScene::ButtonClicked(int id)
{
    if (id != kSkipId || !mVideo)
        return;
    mVideo->Stop();
    if (mSkipButton)
    {
        // Disabled first, so a second click during the fade-out does nothing more.
        mSkipButton->SetDisabled(true);
        mSkipButton->StartAlphaFade(255, 0, kButtonFadeOut);
    }
}
