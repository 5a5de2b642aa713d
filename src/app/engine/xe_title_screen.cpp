/*
 * Runs the title sequence as a state machine stepped once per fixed update by Update, while
 * UpdateF advances the smooth motion of logos, objects, loading bar and room fade and copies the
 * loading progress into the bar. SetupContent runs on the first Update, so Draw shows nothing
 * before it. Logos play in turn, each waiting for its XeTitleSprite to reach kDone, and the later
 * states wait on mCounter through CountDown. The kCaptionShown step releases the loading thread
 * through mGobj's loading event, and LoadingComplete moves the machine on to hide the bar and
 * finish.
 */
#include "app/engine/xe_title_screen.h"

#include "app/engine/xe_gobj.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_widget_manager.h"

#include <string>

using FrameworkX::Color;
using FrameworkX::Graphics;

XeTitleScreen::XeTitleScreen(XeGobj* gobj) : mGobj(gobj)
{
    // The room alpha animator starts from a reset state; SetupContent sets it to 0 and the step
    // leaving kLastLogo starts its fade.
    mRoomAlpha.Reset();
    mRoomAlpha.SetOverShootScale(XeAutoNumChgr::kDefaultOverShoot);
}

XeTitleScreen::~XeTitleScreen()
{
    // The publisher images came from LoadImageFile and the logo sprites from AddLogo, so both are
    // deleted here.
    for (FrameworkX::DDImage* image : mPublisherImages)
        delete image;
    mPublisherImages.clear();
    for (XeSimpleSprite* sprite : mLogoSprites)
    {
        sprite->ReleaseImage();
        delete sprite;
    }
    mLogoSprites.clear();
    for (TscrObject* object : mObjects)
        delete object;
    mObjects.clear();
    RemoveAllChildren(true, false);
    // The logos hold images of that group; nothing draws them any more.
    mLogos.clear();
    // The group is unloaded last, after every object built from its images has been freed.
    if (mGobj && mGobj->mResourceManager)
        mGobj->mResourceManager->UnloadGroup("TitleScreen");
}

bool XeTitleScreen::IsFinished()
{
    return mState == kFinished;
}

void XeTitleScreen::LoadingComplete()
{
    // Sets kLoaded whatever state the machine is in; the next Update starts hiding the bar from
    // there.
    mState = kLoaded;
    Invalidate();
}

void XeTitleScreen::AddLogo(FrameworkX::Image* image)
{
    // The sprite lives on the heap in mLogoSprites, and mLogos gets a title sprite holding its own
    // copy of it. On an 800 by 600 screen the mover is set to (400, 300).
    XeSimpleSprite* sprite = new XeSimpleSprite(image);
    mLogoSprites.push_back(sprite);
    sprite->mMover = XeAutoMover(XeVector2d(mWidth * 0.5f, mHeight * 0.5f));
    sprite->mAlpha.SetCurrent(0);
    mLogos.emplace_back(*sprite);
}

void XeTitleScreen::SetupContent()
{
    // Set first so Draw starts drawing from this update on; focus lets key presses reach KeyDown,
    // which skips logos.
    mContentReady = true;
    if (mManager)
        mManager->SetFocusWidget(this);

    // Publisher logos from data/publisher1, 2, ... up to the first missing.
    for (int n = 1;; ++n)
    {
        // With publisher1 and publisher2 present and publisher3 missing, two publisher logos are
        // added and publisher4 is never tried.
        FrameworkX::DDImage* image =
            mGobj->LoadImageFile("data/publisher" + std::to_string(n), true);
        if (!image)
            break;
        mPublisherImages.push_back(image);
        AddLogo(image);
    }
    // The maker's logo comes last, always.
    AddLogo(XeImageWrap("MV_IMG_TSCR_XENTHORA_LOGO").GetImage());

    mObjects.push_back(
        new MvTscrGameLogoObject(mGobj, "MV_IMG_TSCR_MORVESSA", XeVector2d(301.0f, 208.0f)));

    // On a 1024-wide screen with a 400-wide bar the bar's left edge lands at 312.
    const int barWidth = XeImageWrap("MV_IMG_TSCR_LOADING_BAR").GetCelWidth();
    mLoadingBar.Setup(
        {"MV_IMG_TSCR_LOADING_BAR_BASE", "MV_IMG_TSCR_LOADING_BAR", "MV_IMG_TSCR_LOADING_TEXT"},
        XeVector2d(float((mWidth - barWidth) * 0.5), 670.0f));

    // The manager keeps the image while its group is loaded.
    FrameworkX::SharedImageHandle room =
        mGobj->mResourceManager->GetImageOrThrow("MV_IMG_TSCR_LOADING_ROOM");
    mRoomImage = room.GetImage();
    mRoomAlpha.SetCurrent(0);
}

bool XeTitleScreen::CountDown()
{
    // Pre-decrement: with mCounter set to 40 the 40th call returns true, and a counter already at
    // 0 or below returns true at once.
    return --mCounter <= 0;
}

void XeTitleScreen::Update()
{
    mRoomAlpha.Update(1);
    for (XeTitleSprite& logo : mLogos)
        logo.Update();
    for (TscrObject* object : mObjects)
        object->Update();

    switch (mState)
    {
    case kSetup:
        // The maker's logo is always added, so from here on mLogos has at least one entry and
        // mLogos[0] below exists.
        SetupContent();
        mCounter = kBlackUpdates;
        mState = kBlack;
        break;
    case kBlack:
        if (!CountDown())
            break;
        mCurrentLogo = 0;
        mLogos[0].Start(kFirstLogoFadeOut, kFirstLogoShow);
        // With three logos the state becomes kLogos; with only the maker's logo it goes straight
        // to kLastLogo.
        mState = mLogos.size() == 1 ? kLastLogo : kLogos;
        break;
    case kLogos:
        if (mLogos[mCurrentLogo].mState != XeTitleSprite::kDone)
            break;
        ++mCurrentLogo;
        // With three logos: when logo 0 is done, logo 1 (1 + 1 != 3) gets the middle timings; when
        // logo 1 is done, logo 2 (2 + 1 == 3) gets the last timings and the state becomes
        // kLastLogo.
        if (size_t(mCurrentLogo) + 1 == mLogos.size())
        {
            mLogos[mCurrentLogo].Start(kLastLogoFadeOut, kLastLogoShow);
            mState = kLastLogo;
        }
        else
        {
            mLogos[mCurrentLogo].Start(kMiddleLogoFadeOut, kMiddleLogoShow);
        }
        break;
    case kLastLogo:
        if (mLogos[mCurrentLogo].mState != XeTitleSprite::kDone)
            break;
        mCounter = kBarStepUpdates;
        mGobj->mSoundPlayer.PlayMusic(kMusic, 1, 0.04f, 0.01f, true);
        // mObjects[0] is the game-logo object that SetupContent pushed.
        mObjects[0]->SetParticles("tscr_morvessatn_02");
        // The room alpha rises from 0 to 255 over kRoomFadeUpdates, while kRoomFadeIn waits
        // kBarStepUpdates before the bar is shown.
        mRoomAlpha.SetupChange(0, 255, kRoomFadeUpdates, XE_ANCM_LINEAR);
        mState = kRoomFadeIn;
        break;
    case kRoomFadeIn:
        if (CountDown())
            mState = kShowBar;
        break;
    case kShowBar:
        mLoadingBar.Show();
        mCounter = kBarStepUpdates;
        mState = kBarShown;
        break;
    case kBarShown:
        if (!CountDown())
            break;
        mLoadingBar.ShowText();
        mCounter = kBarStepUpdates;
        mState = kCaptionShown;
        break;
    case kCaptionShown:
        if (!CountDown())
            break;
        // The bar is on screen: the loading thread may start.
        mGobj->mLoadingEvent.Set();
        mGobj->ChangeCursor(FrameworkX::CURSOR_POINTER);
        mState = kLoading;
        break;
    // Stays here until LoadingComplete sets kLoaded.
    case kLoading:
        break;
    case kLoaded:
        mLoadingBar.HideText();
        mCounter = kCaptionHideUpdates;
        mState = kHideCaption;
        break;
    case kHideCaption:
        if (!CountDown())
            break;
        mLoadingBar.HideAll();
        mCounter = kHideAllUpdates;
        mState = kHideAll;
        break;
    case kHideAll:
        if (!CountDown())
            break;
        mCounter = kLastWaitUpdates;
        mState = kLastWait;
        break;
    case kLastWait:
        if (CountDown())
            mState = kFinished;
        break;
    default:
        break;
    }
}

void XeTitleScreen::UpdateF(float dt)
{
    mLoadingBar.UpdateF(dt);
    // Copied every frame so the bar follows the loading thread's count.
    mLoadingBar.mProgress = mGobj->LoadingProgressFraction();
    for (XeTitleSprite& logo : mLogos)
        logo.Move(dt);
    for (TscrObject* object : mObjects)
        object->Move(dt);
    mRoomAlpha.Change(dt);
    Invalidate();
}

void XeTitleScreen::Draw(Graphics* g)
{
    if (!mContentReady)
        return;
    FrameworkX::GraphicsStateScope state(g);
    // Up to and including kRoomFadeIn only the black background and the logos are drawn; the room,
    // objects and bar are drawn from kShowBar on.
    if (mState <= kRoomFadeIn)
    {
        g->SetColorizeImages(false);
        g->SetColor(Color::Black);
        g->FillRect(0, 0, mWidth, mHeight);
        for (XeTitleSprite& logo : mLogos)
            logo.Draw(g);
        return;
    }
    const float value = mRoomAlpha.GetVal();
    // Clamped and truncated: 254.7 gives 254, 300 gives 255, and a negative value or NaN gives 0.
    const int a = value > 0 ? (value >= 255 ? 255 : int(value)) : 0;
    if (mRoomImage)
    {
        // At full alpha the room is drawn without colourizing; below it a nested state scope keeps
        // the colour change from reaching the objects and the bar.
        if (a >= 255)
        {
            g->DrawImage(mRoomImage, 0, 0);
        }
        else
        {
            FrameworkX::GraphicsStateScope roomState(g);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, a));
            g->DrawImage(mRoomImage, 0, 0);
        }
    }
    for (TscrObject* object : mObjects)
        object->Draw(g);
    mLoadingBar.Draw(g);
}

void XeTitleScreen::SkipCurrentLogo()
{
    // Only while a logo is playing; the index check keeps the lookup in range.
    if ((mState == kLogos || mState == kLastLogo) && size_t(mCurrentLogo) < mLogos.size())
        mLogos[mCurrentLogo].Skip();
}

void XeTitleScreen::KeyDown(int)
{
    SkipCurrentLogo();
}

void XeTitleScreen::MouseDown(int, int, int)
{
    SkipCurrentLogo();
}
