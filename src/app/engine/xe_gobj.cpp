// The game's application object: identity, members, the framework slots it
// overrides and the services it lends to the libraries below it. The engine
// start-up is in xe_gobj_startup.cpp, the loading thread's game side in
// xe_gobj_loading.cpp.

#include "app/engine/xe_gobj.h"

#include "app/core/xe_exception.h"
#include "app/core/xe_string.h"
#include "app/engine/xe_coordinator.h"
#include "gamedata/xe_xml_data.h"
#include "level/xe_level_play_data.h"
#include "graphics/swraster/xe_raster.h"
#include "platform/file_writer.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_music_interface.h"
#include "resources/xe_resource_manager.h"
#include "scripting/game/mv_lua.h"
#include "scripting/game/mv_openers.h"
#include "screens/vu_options_widget.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_toolkit_services.h"
#include "widgets/xe_widget_manager.h"

#include <exception>

XeGobj* gGobj = nullptr;

namespace
{

void ToolkitLineToGobj(const std::string& line)
{
    if (gGobj)
        gGobj->LogLine(line);
}

} // namespace

XeGobj::XeGobj()
{
    gGobj = this;

    mProdName = "MorvessaTn";
    mProductVersion = "1.03";
    mCompanyName = "Xenthora";
    mTitle = mProdName + " v" + mProductVersion;
    mRegistryPath = mCompanyName + "\\" + mProdName;
    mWidth = 1024;
    mHeight = 768;
    mAutoEnable3D = true;
    mVSyncUpdates = true;
    mMuteOnLostFocus = true;
    mFullScreenBits = 32;
    mFrameTime = 10;

    mLua = nullptr;
    mTscr = nullptr;
    mCoordinator = nullptr;
    mPlayTime = 0;
    mStageLoading = false;
    mLoadingDone = false;
    mLoadingGroups.clear();
    mDataManager.SetOwner(this);

    SetScriptAppServices(this);
    SetGameObjectHost(&mObjectHost);
    SetHandleResourceManager(mResourceManager.get());
    SetToolkitLogSink(&ToolkitLineToGobj);

    FrameworkX::InitTriangleFillTable();
}

XeGobj::~XeGobj()
{
    // A run that ended by an error never waited for the loading thread: stop
    // it before anything it uses goes.
    StopLoadingThread();

    // The screens go first: they write the player's profile as they close
    // (the menu keeps its weather variant there), and the saves below must
    // hold that.
    mTscr = nullptr;
    if (mCoordinator)
    {
        mWidgetManager->RemoveChild(mCoordinator);
        delete mCoordinator;
        mCoordinator = nullptr;
    }

    // Each save on its own: a failure is logged and the other still runs. A
    // start-up that failed before the configuration was read leaves it empty,
    // and an empty document must not replace the player's file.
    try
    {
        if (mCfg.FirstChild())
            XeXmlData::write(mCfg, XeWideToUtf8(fpath.cfg_file_path));
    }
    catch (const std::exception& e)
    {
        mLog.WriteFormat("XeGobj :: ~XeGobj(): Could not save the configuration: %s\n",
                        XeExceptionText(e).c_str());
    }
    try
    {
        mProfileManager.save_profiles(XeWideToUtf8(fpath.profile_dir), "\\");
    }
    catch (const std::exception& e)
    {
        mLog.WriteFormat("XeGobj :: ~XeGobj(): Could not save the player profiles: %s\n",
                        XeExceptionText(e).c_str());
    }
    // Nothing queued is left for the process's end, where no one could log
    // its failure.
    platform::SaveFileWriter().Wait();
    try
    {
        mProfileManager.report_queued_saves();
    }
    catch (const std::exception& e)
    {
        mLog.WriteFormat("XeGobj :: ~XeGobj(): Could not save the player profiles: %s\n",
                        XeExceptionText(e).c_str());
    }

    mResourceManager->UnloadGroup("");
    if (mMusicInterface)
        mMusicInterface->UnloadAllTracks();

    delete mLua;
    mLua = nullptr;

    if (GetScriptAppServices() == this)
        SetScriptAppServices(nullptr);
    if (GetGameObjectHost() == &mObjectHost)
        SetGameObjectHost(nullptr);
    SetToolkitLogSink(nullptr);
    SetHandleResourceManager(nullptr);
    mSoundPlayer.SetServices(XeSoundServices());
    // The framework's own lines go to the debug output from here on.
    LumoAppBase::mLog = nullptr;
}

void XeGobj::FixedUpdate()
{
    // A queued profile write that failed ends the run as a failed write
    // always has.
    mProfileManager.report_queued_saves();
    LumoAppBase::FixedUpdate();
    mSoundPlayer.Update();
    ++mPlayTime;
}

void XeGobj::ShutdownHook()
{
    if (mManualShutdown)
        mLog.WriteString("XeGobj :: ShutdownHook()");
    // A close by the player (the window's close button, Alt+F4) or by the
    // session's end keeps the running level's progress: the level is saved
    // as the in-game Exit saves it, before anything shuts down. A close was
    // once only logged here, which lost all play since the last level change
    // or exit.
    if ((mManualShutdown || mSessionEnded) && mCoordinator && mCoordinator->mPlayWidget)
    {
        if (mManualShutdown)
            mLog.WriteString("\n");
        mCoordinator->mPlayWidget->SaveOnClose();
    }
}

void XeGobj::HandleCommandLineParam(const std::string&, const std::string&) {}

void XeGobj::DialogButtonClicked(int dialogId, int)
{
    CloseDialogById(dialogId);
}

bool XeGobj::IsFirstRun()
{
    int value = 0;
    XeXmlData::get_int(mCfg, "FirstRun", value);
    return value != 0;
}

std::string XeGobj::GetPropertyText(const std::string& id)
{
    return LumoAppBase::GetPropertyText(id);
}

FrameworkX::MusicInterface* XeGobj::GetMusicInterface()
{
    return mMusicInterface.get();
}

void XeGobj::LogLine(const std::string& line)
{
    LumoAppBase::LogLine(line);
}

void XeGobj::WriteLog(const std::string& text)
{
    mLog.WriteString(text);
}

void XeGobj::PlaySoundById(int id)
{
    LumoAppBase::PlaySoundById(id);
}

FrameworkX::Image* XeGobj::FindButtonImage(const std::string& id)
{
    XeImageWrap wrap(id);
    return wrap.GetImage();
}

void XeGobj::PlayHoverSound(const std::string& soundId)
{
    mSoundPlayer.PlaySfx(soundId);
}

int XeGobj::CoordinatorState() const
{
    return mCoordinator ? mCoordinator->mState : -1;
}

XeLua* XeGobj::LevelLua()
{
    return mLua;
}

void XeGobj::SaveAllProfiles()
{
    mProfileManager.save_profiles(XeWideToUtf8(fpath.profile_dir), "\\");
}

void XeGobj::QueueProfileSaves()
{
    mProfileManager.queue_saves(XeWideToUtf8(fpath.profile_dir), "\\");
}

std::string XeGobj::LevelSaveFolder()
{
    return XeWideToUtf8(fpath.save_dir);
}

FrameworkX::Widget* XeGobj::NewInGameMenu(XeLevelPlayData& level)
{
    auto* menu = new VuOptionsWidget(this, &level, true);
    menu->Resize(0, 0, level.mWidth, level.mHeight);
    menu->Open();
    return menu;
}

void XeGobj::OpenJournal(XeLevelPlayData& level)
{
    AddJournalWidget(&level, this);
}

int XeGobj::LevelState() const
{
    if (!mCoordinator || !mCoordinator->mPlayWidget)
        return -1;
    return mCoordinator->mPlayWidget->mState;
}
