/*
 * Runs the stage loader screen as a state machine timed by counters. Trigger unloads the old stage
 * and starts the timeline. Update steps from showing the bar, through requesting the load and
 * waiting on the loading thread, to hiding the caption. UpdateF feeds progress to the bar, and
 * Draw paints the black screen, the hint and the bar. The group "LevelLoader" is held from
 * construction to destruction.
 */
#include "app/engine/mv_res_loader.h"

#include "app/engine/mv_loading_hints.h"
#include "app/engine/xe_gobj.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_image_wrap.h"

MvResLoader::MvResLoader(XeGobj* gobj) : mGobj(gobj)
{
    XeLoadResourceGroup(mGobj, "LevelLoader");
    // Centres the bar across the screen. A 1280-wide screen and a 400-wide bar give x = (1280 -
    // 400) * 0.5 = 440.
    const int barWidth = XeImageWrap("MV_IMG_LLDR_LOADING_BAR").GetCelWidth();
    mLoadingBar.Setup(
        {"MV_IMG_LLDR_LOADING_BAR_BASE", "MV_IMG_LLDR_LOADING_BAR", "MV_IMG_LLDR_LOADING_TEXT"},
        XeVector2d(float((mGobj->mWidth - barWidth) * 0.5), kBarY));
    const int hint = TakeLoadingHintNumber(mGobj->mProfileManager.get_current_profile());
    mTip = mGobj->mDataManager.GetString(LoadingHintId(hint));
}

MvResLoader::~MvResLoader()
{
    if (mGobj && mGobj->mResourceManager)
        mGobj->mResourceManager->UnloadGroup("LevelLoader");
}

void MvResLoader::Trigger()
{
    mState = kShowBar;
    // Each step waits kStepUpdates updates: the bar shows 20 updates after Trigger, and the load
    // is requested 20 updates later.
    mCounter = kStepUpdates;
    int oldStage = 0;
    // With no profile or no stored value, stage 0 is unloaded.
    if (TiXmlDocument* profile = mGobj->mProfileManager.get_current_profile())
        XeXmlData::get_int(*profile, "OldStage", oldStage);
    mGobj->UnloadStage(oldStage);
}

bool MvResLoader::IsFinished()
{
    return mState == kFinished;
}

void MvResLoader::Update()
{
    switch (mState)
    {
    case kShowBar:
        if (--mCounter > 0)
            break;
        mLoadingBar.Show();
        mCounter = kStepUpdates;
        mState = kRequestLoad;
        break;
    case kRequestLoad:
        if (--mCounter > 0)
            break;
        mGobj->LoadStage();
        mCounter = kStepUpdates;
        mState = kLoading;
        break;
    case kLoading:
        // The countdown starts only once the application reports the stage loading and the loading
        // thread done; until then this state waits.
        if (!mGobj->mStageLoading || !mGobj->mLoadingDone)
            break;
        if (--mCounter > 0)
            break;
        mLoadingBar.HideText();
        mCounter = kCaptionHideUpdates;
        mState = kHideCaption;
        break;
    case kHideCaption:
        if (--mCounter <= 0)
            mState = kFinished;
        break;
    default:
        break;
    }
}

void MvResLoader::UpdateF(float dt)
{
    mLoadingBar.UpdateF(dt);
    // Progress comes from the application only from kLoading on; before that it stays at the 0
    // that Show set.
    if (mState >= kLoading)
        mLoadingBar.mProgress = mGobj->LoadingProgressFraction();
    Invalidate();
}

void MvResLoader::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope state(g);
    g->SetColor(FrameworkX::Color::Black);
    g->FillRect(0, 0, mWidth, mHeight);
    FrameworkX::Font* font = mGobj->mResourceManager->GetFontOrThrow("MV_FONT_LINE_INFO_TEXT");
    g->SetFont(font);
    // y is kHintBaseline - height + ascent. For a 30-pixel font with ascent 24 that gives 670 - 30
    // + 24 = 664.
    const int y = kHintBaseline - font->GetHeight() + font->GetAscent();
    g->SetColor(mGobj->mDataManager.GetColor(0));
    g->DrawTaggedString(mTip, 0, y, mWidth, 0, true, 0, -1, 0xFFFFFFFFu);
    mLoadingBar.Draw(g);
}
