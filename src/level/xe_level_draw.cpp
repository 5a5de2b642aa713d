// How the level controller paints a level: the location in its draw order,
// the carried objects in two passes around the boxes and the bar, the mouse
// sparkle on its layer, the screen shake, and the overlay pass after the
// whole widget tree (help box, pause screen, held object), which does not
// shake. The controller marks itself dirty every frame, so this runs every
// frame.

#include "level/xe_level_play_data.h"

#include "app/core/xe_profiler.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_morvessa_object.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "level/mv_info_overlay.h"
#include "level/xe_effect.h"
#include "level/xe_level_host.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_engine_dialogs.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace
{

// The blink of the pause line: up and down over 200 updates.
constexpr int kBlinkPeriod = 200;

bool CarriedBefore(const MorvessaObject* a, const MorvessaObject* b)
{
    if (a->mZ != b->mZ)
        return a->mZ < b->mZ;
    const XeVector2d pa = a->mMover.GetPos();
    const XeVector2d pb = b->mMover.GetPos();
    return pa.y * 800.0f + pa.x < pb.y * 800.0f + pb.x;
}

// An info overlay over the level whose picture hides all of it.
bool OverlayHidesTheLevel(const XeLevelPlayData& level, const FrameworkX::Graphics& g)
{
    for (FrameworkX::Widget* child : level.mChildren)
        if (auto* overlay = dynamic_cast<MvInfoOverlayWidget*>(child);
            overlay && overlay->HidesTheLevel(g))
            return true;
    return false;
}

} // namespace

void XeLevelPlayData::Draw(FrameworkX::Graphics* g)
{
    XeProfileScope sample("XeLevelPlayData :: Draw(Graphics* g)");
    FrameworkX::GraphicsStateScope state(g);
    // Asked before the shake moves g: the overlay and the children draw
    // unshaken.
    const bool covered = OverlayHidesTheLevel(*this, *g) || IsHiddenByCover(*g);
    if (mState == kStatePlay && mLpStats.mDoShake)
    {
        const float a = mLpStats.mShakeAmplitude.GetVal();
        if (a == 0.0f)
        {
            mLpStats.mDoShake = false;
            mLpStats.mShakeSign = false;
        }
        else
        {
            // Each axis takes its own sign, x first.
            const float dx = (std::rand() % 2 == 0) ? -a : a;
            const float dy = (std::rand() % 2 == 0) ? -a : a;
            g->TranslateF(dx, dy);
            mLpStats.mShakeSign = !mLpStats.mShakeSign;
        }
    }
    if (covered ||
        ((mState == kStateTunnelStart || mState == kStateTunnel) && mTunnel.HidesTheLevel(*g)))
    {
        // Still drawn, for what the objects' scripts do as they draw, but
        // into no pixels: the tunnel, the overlay or a puzzle's opaque panel
        // covers them all.
        FrameworkX::GraphicsStateScope hidden(g);
        g->ClipRect(0, 0, 0, 0);
        DrawScene(g);
    }
    else
        DrawScene(g);
    if (mState < kStateTunnelStart)
        QueueOverlay();
    if (mState == kStateTunnelStart || mState == kStateTunnel)
        mTunnel.Draw(g);
}

void XeLevelPlayData::DrawTree(FrameworkX::LayerFlags* flags, FrameworkX::Graphics* g)
{
    const auto drawBase = [this](FrameworkX::LayerFlags* f, FrameworkX::Graphics* at)
    { WidgetContainer::DrawTree(f, at); };
    // Paused with no pause screen (whose line blinks), the in-game menu on top.
    const bool still = mState == kStatePaused && !mLpStats.mDrawPause && IsInGameMenuOpen();
    if (XeThreeWayDialog* box = still ? nullptr : MessageBoxOverPuzzle())
    {
        XeDialogBackdrop& backdrop = box->mBackdrop;
        backdrop.mInCopy = false;
        if (backdrop.Steady())
        {
            backdrop.mInCopy = mUnder.DrawTreeBeneath(
                *this, *box, flags, g,
                [box](FrameworkX::Graphics* at) { box->mBackdrop.Draw(at, *box, box->mApp); },
                drawBase);
            return;
        }
    }
    mUnder.DrawTree(*this, flags, g, still, drawBase);
}

XeThreeWayDialog* XeLevelPlayData::MessageBoxOverPuzzle()
{
    if (!mManager || !mVisible || !IsKeyCovered())
        return nullptr;
    // The screen's last two visible widgets: the level, then the box.
    FrameworkX::Widget* top = nullptr;
    FrameworkX::Widget* below = nullptr;
    for (auto it = mManager->mChildren.rbegin(); it != mManager->mChildren.rend() && !below; ++it)
        if ((*it)->mVisible)
            (top ? below : top) = *it;
    auto* box = dynamic_cast<XeThreeWayDialog*>(top);
    if (!box || below != this || box->mFlagChange.mAdd != 0 || box->mFlagChange.mRemove != 0)
        return nullptr;
    return box;
}

void XeLevelPlayData::DrawScene(FrameworkX::Graphics* g)
{
    if (mStage && mPstate.mCurLevel < mStage->mLocations.size())
        mStage->mLocations[mPstate.mCurLevel]->Draw(g);
    if (mLpStats.mSparkleLayer == 1)
        DrawParticleSystem(g, mLpStats.mSparkle);
    std::stable_sort(mObjs.begin(), mObjs.end(), CarriedBefore);
    for (MorvessaObject* obj : mObjs)
        if (obj != mMousedObj && obj->mCurImg == 1)
            obj->Draw(g);
    if (mLpStats.mSparkleLayer == 2)
        DrawParticleSystem(g, mLpStats.mSparkle);
    // The info text draws here unless it is on top; then the bar.
    if (mInfoText && !mInfoText->IsOnTop())
        mInfoText->Draw(g);
    mBar.Draw(g);
    for (MorvessaObject* obj : mObjs)
        if (obj != mMousedObj && obj->mCurImg != 1)
            obj->Draw(g);
    if (mLpStats.mSparkleLayer == 3)
        DrawParticleSystem(g, mLpStats.mSparkle);
    // The level info box waits for the player's click: the bar open under
    // it, or its items, would hide its text and its continue line.
    mInfo.Draw(g);
    mObjInfo.Draw(g);
    // Under a puzzle open over the level the help box belongs to the scene;
    // otherwise it draws in the overlay pass, over zoom frames and
    // conversations, whose children would hide it.
    if (mHelp && IsKeyCovered())
        mHelp->Draw(g);
}

void XeLevelPlayData::DrawOverlay(FrameworkX::Graphics* g)
{
    XeProfileScope sample("XeLevelPlayData :: DrawOverlay(Graphics* g)");
    FrameworkX::GraphicsStateScope state(g);
    if (mHelp && !IsKeyCovered())
        mHelp->Draw(g);
    if (mState == kStatePaused && mLpStats.mDrawPause)
        DrawPauseScreen(g);
    if (mState >= kStatePlay && mMousedObj)
        mMousedObj->Draw(g);
    if (mInfoText && mInfoText->IsOnTop())
        mInfoText->Draw(g);
}

void XeLevelPlayData::DrawPauseScreen(FrameworkX::Graphics* g)
{
    const int alpha = std::max(0, static_cast<int>(mNumba.GetVal()));
    g->SetColor(FrameworkX::Color(0, 0, 0, alpha));
    g->FillRect(0, 0, mWidth, mHeight);

    FrameworkX::ResourceManager* resources = mGobj->LevelApp().mResourceManager.get();
    if (!resources)
        return;
    FrameworkX::Font* title = resources->GetFontOrThrow("MV_FONT_DLG_HEADER");
    FrameworkX::Font* line = resources->GetFontOrThrow("MV_FONT_DLG_TXT");

    static const std::string kTitle = "GAME PAUSED";
    static const std::string kLine = "PRESS SPACE BAR TO RESUME PLAY";
    const int y0 = (mHeight - title->GetHeight()) / 2;
    g->SetFont(title);
    g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    g->DrawString(kTitle, (mWidth - title->StringWidth(kTitle)) / 2, y0 + title->GetAscent());

    const int c = mUpdateCount % kBlinkPeriod;
    const int b = c <= kBlinkPeriod / 2 ? c : kBlinkPeriod - c;
    const int blink = b * 255 / (kBlinkPeriod / 2);
    g->SetFont(line);
    g->SetColor(FrameworkX::Color(255, 255, 255, blink));
    g->DrawString(kLine, (mWidth - line->StringWidth(kLine)) / 2,
                  y0 + title->GetHeight() + line->GetAscent());
}

namespace
{

// Scripts give the times; one the changer cannot run is refused before
// anything changes, or the view would stay shaken or zoomed after the error.
void CheckChangeTime(const char* op, int frames, int mode)
{
    if (frames <= 0)
        throw std::invalid_argument(std::string("XeLevelPlayData :: ") + op +
                                    "(): the frames must be more than 0");
    if (mode == XE_ANCM_NONE)
        throw std::invalid_argument(std::string("XeLevelPlayData :: ") + op + "(): no change mode");
}

} // namespace

void XeLevelPlayData::SetupScreenShake(float amplitude, int frames)
{
    CheckChangeTime("SetupScreenShake", frames, XE_ANCM_DECCEL);
    mLpStats.mDoShake = true;
    mLpStats.mShakeSign = false;
    XeAutoNumChgr& shake = mLpStats.mShakeAmplitude;
    shake.SetCurrent(amplitude);
    shake.mAncPval = amplitude;
    shake.SetTarget(0.0f);
    shake.SetChangeMode(XE_ANCM_DECCEL);
    shake.StartChange(frames);
}

void XeLevelPlayData::SetupZoom(float from, float to, int mode, int frames, bool centre)
{
    CheckChangeTime("SetupZoom", frames, mode);
    if (centre)
    {
        mLpStats.mZoomCenterX = mWidth / 2;
        mLpStats.mZoomCenterY = mHeight / 2;
    }
    else
    {
        mLpStats.mZoomCenterX = mLpStats.mMouseOldX;
        mLpStats.mZoomCenterY = mLpStats.mMouseOldY;
    }
    XeAutoNumChgr& zoom = mLpStats.mZoom;
    zoom.Reset();
    zoom.SetCurrent(from);
    zoom.mAncPval = from;
    zoom.SetTarget(to);
    zoom.SetChangeMode(mode);
    zoom.StartChange(frames);
}
