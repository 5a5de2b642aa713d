// The level controller's state machine: one step per fixed update, the
// smooth step per drawn frame, pause, completion, leaving and the play-time
// bookkeeping into the player's profile. Stage entry, level change and saves
// live in xe_level_stage.cpp, drawing in xe_level_draw.cpp.
//
// Objects and scripts call back into the controller from inside its own
// passes, so every object loop reads the list size again after each call and
// the playing step looks at the state again after the objects have run.

#include "level/xe_level_play_data.h"

#include "app/core/xe_exception.h"
#include "app/core/xe_log.h"
#include "app/core/xe_profiler.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_morvessa_object.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "level/mv_play_menu_btn.h"
#include "level/xe_effect.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "level/xe_level_key_cover.h"
#include "level/xe_level_profile.h"
#include "platform/file_writer.h"
#include "resources/player/xe_sound_player.h"
#include "widgets/xe_widget_manager.h"

#include <tinyxml.h>

#include <cstdio>
#include <new>
#include <stdexcept>

namespace
{

// The menu's musics, which a level entered from the menu fades out.
const char* const kMenuMusics[] = {"MenuDaySunny", "MenuDayRainy", "MenuNightNormal",
                                   "MenuNightRainy"};
constexpr int kMenuMusicFade = 100;
constexpr int kLeaveStageFade = 20;

// Drops every null or done entry by moving the last live one into its
// place; the order of what stays is not kept. Entries behind a null one are
// kept: a null entry is a fault to skip, not the end of the list.
template <typename T, typename Done, typename Drop>
void CompactList(std::vector<T*>& list, Done isDone, Drop drop)
{
    size_t i = 0;
    size_t n = list.size();
    while (i < n)
    {
        T* entry = list[i];
        if (entry && !isDone(entry))
        {
            ++i;
            continue;
        }
        if (entry)
            drop(entry);
        list[i] = list[n - 1];
        list[n - 1] = nullptr;
        --n;
    }
    list.resize(n);
}

} // namespace

// --- Play statistics ------------------------------------------------------------

void XeLevelPlayStats::Move(float pScaleFactor)
{
    MoveParticleSystem(mSparkle, pScaleFactor);
    UpdateParticleSystem(mSparkle, pScaleFactor);
    for (XeAutoNumChgr* changer : {&mZoom, &mShakeAmplitude, &aLFAlpha})
    {
        if (changer->IsChanging())
            changer->Change(pScaleFactor);
        changer->Update(pScaleFactor);
    }
}

void XeLevelPlayStats::ResetForLevel()
{
    mMouseObjIdx = -1;
    mMousePolyIdx = -1;
    mSparkleLayer = -1;
    mLPlayTime = 0;
    mDoShake = false;
    mShakeSign = false;
    mDrawPause = false;
    StopParticleSystemEmission(-1, mSparkle, false);
}

// --- Construction ---------------------------------------------------------------

XeLevelPlayData::XeLevelPlayData(XeLevelHost* gobj) : mGobj(gobj)
{
    InitParticleSystem(mLpStats.mSparkle);
    mObjs.reserve(kReservedObjects);
    mLevelObjs.reserve(kReservedObjects);
    mBar.Init(gobj, this);
    mInfo.Init(this, gobj, "");
    mObjInfo.Init(this, gobj);
    CreateMenuButton();
}

XeLevelPlayData::~XeLevelPlayData()
{
    // A level deleted while its pause screen had lowered the music must not
    // leave the application at a quarter of the player's volume.
    if (mState == kStatePaused && mLpStats.mDrawPause && mGobj)
        mGobj->LevelApp().SetMusicLevel(mLpStats.mOrigVolume);
    if (mSaveFailedOpen && mGobj)
        CloseListenedDialogs(mGobj->LevelApp(), this, {kSaveFailedDialogId});
    // A queued save that fails after the level has gone is still logged.
    platform::SaveFileWriter().Wait();
    if (mGobj)
        for (const auto& failure :
             platform::SaveFileWriter().TakeFailures(XeXmlData::kLevelSaveWrite))
            SaveFailed(failure.path,
                       XeXmlData::write_failure(failure.error, failure.path).MessageUtf8());
    Reset();
    RemoveAllChildren(true, false);
    DeleteParticleSystem(mLpStats.mSparkle);
}

// --- XeTriggerable ----------------------------------------------------------------

void XeLevelPlayData::Trigger()
{
    mState = kStatePlay;
    mAnimTimer = 0;
    SetFocusToSelf();
    EnableMenuButton();
}

bool XeLevelPlayData::IsFinished()
{
    return mState == kStateFinished && !mSaveFailedOpen;
}

void XeLevelPlayData::DialogButtonClicked(int dialogId, int buttonId)
{
    (void)buttonId;
    if (dialogId != kSaveFailedDialogId || !mSaveFailedOpen)
        return;
    mGobj->LevelApp().CloseDialogById(kSaveFailedDialogId);
    mSaveFailedOpen = false;
}

// --- Update -------------------------------------------------------------------------

void XeLevelPlayData::Update()
{
    XeProfileScope sample("XeLevelPlayData :: Update()");
    ShowQueuedSaveFailures();
    if (mState >= kStatePlay && mState <= kStateLeaveStage)
        ++mUpdateCount;
    switch (mState)
    {
    case kStateStart:
        mState = mPrevState = kStateInit;
        break;
    case kStateInit:
        UpdateInit();
        break;
    case kStateWaitTrigger:
        break;
    case kStatePlay:
        UpdatePlay();
        break;
    case kStatePaused:
        UpdatePaused();
        break;
    case kStateLevelDone:
        UpdateLevelDone();
        break;
    case kStateLeaveLevel:
        UpdateLeaveLevel();
        break;
    case kStateTunnelStart:
        UpdateTunnelStart();
        break;
    case kStateTunnel:
        UpdateTunnel();
        break;
    case kStateBeforeLeave:
        UpdateBeforeLeave();
        break;
    case kStateLeaveStage:
        UpdateLeaveStage();
        break;
    case kStateFinished:
        break;
    default:
        Log("Unexpected State!\n");
        break;
    }
}

void XeLevelPlayData::UpdateInit()
{
    static const std::string kPrefix = "XeLevelPlayData :: UpdateInit(): ";
    mPstate.mFirstTime = true;

    bool load = false;
    int loadStage = 0;
    if (XeXmlData::get_int(mGobj->LevelConfig(), "LoadStage", loadStage) != XeXmlData::kRead)
    {
        XeLevelProfile profile(*mGobj);
        load = profile.GetInt("InLocation", 0) != 0 && profile.GetInt("NewGame", 0) == 0;
    }
    const std::string call = load ? "LoadSaveGame()" : "NewStage()";
    std::string error;
    try
    {
        if (load)
            LoadSaveGame();
        else
            NewStage();
    }
    catch (const std::bad_alloc& e)
    {
        error = kPrefix + "Out of memory: " + call + " failed: " + e.what();
    }
    catch (const std::exception& e)
    {
        error = kPrefix + "Runtime error: " + call + " failed: " + e.what();
    }
    catch (...)
    {
        error = kPrefix + "Unknown error: " + call + " failed.";
    }
    if (!error.empty())
    {
        Log(error + "\n");
        throw std::runtime_error(error);
    }

    mTunnel.SetImages(&mTunnelView, XeLevelTunnelView::kWalls2D, "MV_IMG_CMN_TunnelWalls",
                      "MV_IMG_CMN_ElTransparento");

    XeSoundPlayer& sound = mGobj->LevelSound();
    for (const char* music : kMenuMusics)
    {
        if (sound.IsMusicPlaying(music))
        {
            sound.ClearMusic(kMenuMusicFade);
            break;
        }
    }
    mPrevState = mState;
    mState = kStateWaitTrigger;
}

void XeLevelPlayData::UpdatePlay()
{
    XeProfileScope sample("XeLevelPlayData :: UpdatePlay()");
    ++mLpStats.mLPlayTime;
    ++mLpStats.mTPlayTime;
    UpdateLevelObjects();
    if (mInfoText)
        mInfoText->Update();
    if (mHelp)
        mHelp->Update();
    mInfo.Update();
    mObjInfo.Update();
    mBar.Update();
    Compact();
    if (mPstate.mLevelDone)
    {
        // A script may have paused the level during the object pass: the
        // completion then waits for the first playing update after the
        // unpause.
        if (mState == kStatePlay)
        {
            mPrevState = kStatePlay;
            mAnimTimer = 1;
            mState = kStateLevelDone;
            DisableMenuButton();
        }
    }
    else
    {
        UpdateMouseSparkle();
    }
}

void XeLevelPlayData::UpdatePaused()
{
    mNumba.Update(1);
}

void XeLevelPlayData::UpdateLevelDone()
{
    mGobj->LevelApp().ChangeCursor(0);
    mPstate.mFirstTime = false;
    UpdateLevelObjects();
    for (size_t i = 0; i < mEffects.size(); ++i)
        if (mEffects[i])
            mEffects[i]->Update();
    Compact();
    if (mInfoText)
        mInfoText->Update();
    if (mHelp)
        mHelp->Update();
    mObjInfo.Update();
    mBar.Update();
    mLpStats.mShakeAmplitude.EndChange();

    XeLevelProfile profile(*mGobj);
    const int stage = profile.GetInt("CurrentStage", 0);
    const unsigned seconds = PlaySeconds(mLpStats.mLPlayTime);
    mGobj->LevelLog().WriteString(
        "\n===============================================================\n");
    mGobj->LevelLog().WriteFormat("Stage %d, Level %d Time taken: %2.2dMin:%2.2dSec\n\n", stage,
                                  static_cast<int>(mPstate.mCurLevel),
                                  static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    char key[64];
    std::snprintf(key, sizeof key, "Stage_%d_Level_%u", stage, mPstate.mCurLevel);
    profile.AddInt(key, static_cast<int>(seconds));
    std::snprintf(key, sizeof key, "Stage_%d_Time", stage);
    profile.AddInt(key, static_cast<int>(seconds));

    mPrevState = kStateLevelDone;
    if (mPstate.mPlayerExit)
    {
        profile.SetString("SwitchTo", "SwitchToMenu");
        mState = kStateLeaveStage;
    }
    else if (mPstate.mStageDone)
    {
        profile.SetString("SwitchTo", "SwitchToCutscene");
        mState = kStateLeaveStage;
    }
    else
    {
        mState = kStateLeaveLevel;
    }
}

void XeLevelPlayData::UpdateLeaveLevel()
{
    // Modes 0 to 2 at the last mouse position, 4 and 5 at the centre, 3 the
    // long tunnel; its length is the tunnel phase's.
    mAnimTimer =
        mTunnel.StartTransition(mPstate.mTransition, mLpStats.mMouseOldX, mLpStats.mMouseOldY);

    UpdateLevelObjects();
    CallOnLevelExit();
    if (mHelp)
        mHelp->Update();
    Compact();
    mBar.Update();
    mObjInfo.Update();

    XeLevelProfile(*mGobj).SetInt("InLocation", 1);
    AddPlayTime();
    // The profiles and the level save are written on the save writer's
    // thread: waiting here for the disk would hold this update for tens of
    // milliseconds.
    mGobj->QueueProfileSaves();

    ChangeLevel();
    SaveGame(true);

    mGobj->LevelApp().ResetUpdateClock();
    mLpStats.mLevelFade = true;
    mPrevState = kStateLeaveLevel;
    mState = kStateTunnelStart;
}

void XeLevelPlayData::UpdateTunnelStart()
{
    // A new level under a new tunnel: nothing of an earlier one is kept.
    mFrozen.Reset();
    mBar.Update();
    UpdateLevelObjects();
    if (mHelp)
        mHelp->Update();
    mBar.Update();
    Compact();
    delete mHelp;
    mHelp = nullptr;
    mTunnel.Update();
    mPrevState = kStateTunnelStart;
    mState = kStateTunnel;
}

void XeLevelPlayData::UpdateTunnel()
{
    mTunnel.Update();
    if (--mAnimTimer <= 0)
    {
        mAnimTimer = 0;
        mLpStats.mZoom.EndChange();
        mLpStats.mZoom.SetCurrent(1.0f);
        mPrevState = kStateTunnel;
        mPstate.mTransition = 0;
        mState = kStatePlay;
        EnableMenuButton();
        SetFocusToSelf();
    }
}

void XeLevelPlayData::UpdateBeforeLeave()
{
    for (size_t i = 0; i < mEffects.size(); ++i)
        if (mEffects[i])
            mEffects[i]->Update();
    if (mInfoText)
        mInfoText->Update();
    if (mHelp)
        mHelp->Update();
    mBar.Update();
    mPrevState = kStateBeforeLeave;
    mState = kStateLeaveStage;
}

void XeLevelPlayData::UpdateLeaveStage()
{
    mBar.Update();
    std::string saveFailure;
    if (!mPstate.mPlayerLost)
    {
        if (mPstate.mPlayerExit)
        {
            saveFailure = SaveForExit();
        }
        else if (mPstate.mStageDone)
        {
            CallOnLevelExit();
            XeLevelProfile profile(*mGobj);
            profile.SetInt("InLocation", 0);
            profile.SetInt("SwitchToMap", 1);
            const int stage = profile.GetInt("CurrentStage", 0);
            profile.SetInt("OldStage", stage);
            profile.SetInt("CurrentStage", stage + 1);
            if (mStage && mStage->mLastStage)
            {
                profile.SetInt("GameFinished", 1);
                profile.AddInt("GameCompletedCount", 1);
            }
            AddPlayTime();
        }
    }
    // Written on the writer thread, as at a location change: a failure ends
    // the run at the next update as it did here.
    mGobj->QueueProfileSaves();
    mGobj->LevelSound().ClearMusic(kLeaveStageFade);
    mGobj->LevelSound().FadeoutAmbient(kLeaveStageFade);
    mPrevState = kStateLeaveStage;
    mState = kStateFinished;
    // Left silently, the player would find at the next Play a game that
    // starts afresh or from an older save, never knowing why.
    if (!saveFailure.empty())
        TellSaveFailedOnExit(saveFailure);
}

std::string XeLevelPlayData::SaveForExit()
{
    CallOnLevelExit();
    MarkInLocation();
    return mPstate.mSaveOnExit ? SaveGame() : std::string();
}

void XeLevelPlayData::ShowSaveFailed(const std::string& reason)
{
    // On top and kept until read: progress after the last good save would
    // be lost with the game. The next level change or exit tries again.
    if (!reason.empty())
        ShowInfo(kSaveFailedText + reason,
                 XE_LPIDM_NORMAL_INFO_FULL_STAY | XE_LPIDM_NORMAL_INFO_OVERLAY, kSaveFailedShowTime);
}

void XeLevelPlayData::TellSaveFailedOnExit(const std::string& reason)
{
    try
    {
        MakeOkDlg(*mGobj, kSaveFailedHeader, reason, kSaveFailedDialogId, this);
        mSaveFailedOpen = true;
    }
    catch (const std::exception& e)
    {
        Log("XeLevelPlayData :: SaveGame(): the failed save cannot be shown: " +
            std::string(e.what()) + "\n");
    }
}

void XeLevelPlayData::SaveOnClose()
{
    const bool leaving = mPstate.mPlayerExit &&
                         (mState == kStateLevelDone || mState == kStateBeforeLeave ||
                          mState == kStateLeaveStage);
    if (!mStage || mPstate.mPlayerLost ||
        !(mState == kStatePlay || mState == kStatePaused || leaving))
        return;
    Log("XeLevelPlayData :: SaveOnClose(): the game closes in the level; saving it\n");
    // As the player's own Exit with a save, unless a script already chose
    // how the level leaves.
    if (!mPstate.mPlayerExit)
        ExitToMenu(true);
    try
    {
        SaveForExit();
        mGobj->SaveAllProfiles();
    }
    catch (const std::exception& e)
    {
        Log("XeLevelPlayData :: SaveOnClose(): " + XeExceptionText(e) + "\n");
    }
    mPrevState = mState;
    mState = kStateFinished;
}

void XeLevelPlayData::UpdateLevelObjects()
{
    for (size_t i = 0; i < mLevelObjs.size(); ++i)
        mLevelObjs[i]->Update();
}

void XeLevelPlayData::CallOnLevelExit()
{
    for (size_t i = 0; i < mLevelObjs.size(); ++i)
        mLevelObjs[i]->OnLevelExit();
}

// --- Frame step ---------------------------------------------------------------------

void XeLevelPlayData::UpdateF(float pScaleFactor)
{
    XeProfileScope sample("XeLevelPlayData :: UpdateF(float pScaleFactor)");
    if (IsFinished())
        return;
    Invalidate();
    if (mState <= kStateWaitTrigger)
        return;
    if (mState == kStatePaused)
    {
        mNumba.Change(pScaleFactor);
        return;
    }
    mLpStats.Move(pScaleFactor);
    if (mState == kStateTunnelStart || mState == kStateTunnel)
        mTunnel.Move(pScaleFactor);
    if (mState == kStateTunnel)
        return;
    for (size_t i = 0; i < mLevelObjs.size(); ++i)
        mLevelObjs[i]->Move(pScaleFactor);
    for (size_t i = 0; i < mEffects.size(); ++i)
        if (mEffects[i])
            mEffects[i]->Move(pScaleFactor);
    if (mInfoText)
        mInfoText->Move(pScaleFactor);
    if (mHelp)
        mHelp->Move(pScaleFactor);
    mInfo.Move(pScaleFactor);
    mObjInfo.Move(pScaleFactor);
    mBar.Move(pScaleFactor);
    if (mNumba.IsChanging())
        mNumba.Change(pScaleFactor);
}

// --- Pause, completion, leaving -------------------------------------------------

void XeLevelPlayData::PauseLevel(bool drawPause)
{
    // Pausing a paused level keeps the state to return to and the volume to
    // restore: taking them again would lock the level in its pause and
    // compound the lowered music.
    if (mState != kStatePaused)
    {
        mPrevState = mState;
        mState = kStatePaused;
        if (drawPause)
        {
            mLpStats.mOrigVolume = mGobj->LevelApp().GetMusicLevel();
            mGobj->LevelApp().SetMusicLevel(mLpStats.mOrigVolume * 0.25);
        }
        mLpStats.mDrawPause = drawPause;
    }
    else if (drawPause && !mLpStats.mDrawPause)
    {
        mLpStats.mOrigVolume = mGobj->LevelApp().GetMusicLevel();
        mGobj->LevelApp().SetMusicLevel(mLpStats.mOrigVolume * 0.25);
        mLpStats.mDrawPause = true;
    }
    DisableMenuButton();
}

void XeLevelPlayData::UnpauseLevel()
{
    mState = mPrevState;
    if (mLpStats.mDrawPause)
    {
        mGobj->LevelApp().SetMusicLevel(mLpStats.mOrigVolume);
        SetFocusToSelf();
    }
    EnableMenuButton();
}

void XeLevelPlayData::LevelComplete(bool stageDone, int transition)
{
    mPstate.mTransition = transition;
    mPstate.mLevelDone = true;
    mPstate.mPlayerWon = true;
    if (stageDone)
        mPstate.mStageDone = true;
}

void XeLevelPlayData::SetNextLevel(int level)
{
    mPstate.mNextLevel = level;
}

void XeLevelPlayData::ExitToMenu(bool save)
{
    mPstate.mLevelDone = true;
    mPstate.mPlayerExit = true;
    mPstate.mSaveOnExit = save;
}

bool XeLevelPlayData::IsLevelFinished() const
{
    return mPstate.mLevelDone;
}

bool XeLevelPlayData::IsPlaying() const
{
    return mState == kStatePlay;
}

int XeLevelPlayData::GetCurrentLevel() const
{
    return static_cast<int>(mPstate.mCurLevel);
}

int XeLevelPlayData::GetNextLevel() const
{
    return mPstate.mNextLevel;
}

unsigned int XeLevelPlayData::PlaySeconds(unsigned int updates) const
{
    const unsigned frameTime = static_cast<unsigned>(mGobj->LevelApp().mFrameTime);
    return frameTime * updates / 1000u;
}

int XeLevelPlayData::GetLevelTimeSec() const
{
    return static_cast<int>(PlaySeconds(mLpStats.mTPlayTime));
}

void XeLevelPlayData::SetupCutScene(int cutScene)
{
    XeLevelProfile(*mGobj).SetInt("CurrentCutScene", cutScene);
}

// --- Compact --------------------------------------------------------------------------

void XeLevelPlayData::Compact()
{
    if (mInfoText && mInfoText->IsDone())
    {
        delete mInfoText;
        mInfoText = nullptr;
    }
    if (mHelp && mHelp->IsDone())
    {
        delete mHelp;
        mHelp = nullptr;
    }
    CompactList(
        mEffects, [](XeEffect* e) { return e->IsDone(); }, [](XeEffect* e) { delete e; });
    CompactList(
        mLevelObjs, [](MorvessaObject* o) { return o->mIsDone; }, [](MorvessaObject*) {});
    CompactList(
        mObjs, [](MorvessaObject* o) { return o->mIsDone; },
        [this](MorvessaObject* o)
        {
            ForgetObject(o);
            delete o;
        });
}

void XeLevelPlayData::ForgetObject(MorvessaObject* obj)
{
    if (mMousedObj == obj)
        mMousedObj = nullptr;
    for (MvObjSlot& slot : mBar.mSlots)
        if (slot.mPobj == obj)
            slot.mPobj = nullptr;
}

// --- Helpers --------------------------------------------------------------------------

void XeLevelPlayData::SetFocusToSelf()
{
    if (!mManager)
        return;
    // The trigger comes after the level's first objects have run: an overlay
    // they opened has taken the keyboard and must keep it until it closes.
    FrameworkX::Widget* focus = mManager->mFocusWidget;
    if (focus && focus != this && focus != mMenuBtn)
        for (const FrameworkX::WidgetContainer* up = focus->mParent; up; up = up->mParent)
            if (up == this)
                return;
    // The coordinator hands the keyboard to the level just before the
    // trigger: the top open cover takes it back.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
    {
        const auto* cover = dynamic_cast<const XeLevelKeyCover*>(*it);
        if (cover && cover->CoversLevelKeys())
        {
            mManager->SetFocusWidget(*it);
            return;
        }
    }
    mManager->SetFocusWidget(this);
}

void XeLevelPlayData::Log(const std::string& text)
{
    mGobj->LevelLog().WriteString(text);
}
