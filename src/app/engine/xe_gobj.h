#pragma once
// The game's application object: the framework application with the
// product's identity and screen size, owning the engine services (log,
// configuration, per-user paths, game data, sound player, profiles, script
// host, screen coordinator, loading queue). One exists per process; gGobj
// reaches it from engine and game code, gAppBase from the framework.
//
// It also answers what lower libraries ask of the application through their
// narrow interfaces: the data tables' owner, the script host's log and
// sounds, the script buttons' images and hover sounds, the engine dialogs'
// palette, strings and screen, and the test driver's state waits.

#include "app/core/xe_log.h"
#include "app/engine/xe_file_paths.h"
#include "app/framework/xe_app_base.h"
#include "app/framework/xe_test_driver.h"
#include "widgets/xe_widget_app_host.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_data_owner.h"
#include "gamedata/xe_profile_manager.h"
#include "level/mv_teleport_tunnel.h"
#include "level/xe_game_object_host.h"
#include "level/xe_level_host.h"
#include "resources/player/xe_sound_player.h"
#include "scripting/xe_script_app.h"
#include "widgets/mv_widget_button.h"
#include "level/xe_level_dialogs.h"

#include <tinyxml.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MvLua;
class XeCoordinator;
class XeTitleScreen;

// Cursor numbers shared by everything that changes the cursor (the script
// constants of the same names): the widgets' own numbers.
using XeCursorNumber = FrameworkX::CursorNumber;
using FrameworkX::CURSOR_POINTER;
using FrameworkX::CURSOR_HAND;
using FrameworkX::CURSOR_DRAGGING;
using FrameworkX::CURSOR_TEXT;
using FrameworkX::CURSOR_WAIT;
using FrameworkX::CURSOR_NONE;
using FrameworkX::CURSOR_ZOOM;
using FrameworkX::CURSOR_FORWARD;
using FrameworkX::CURSOR_RIGHT;
using FrameworkX::CURSOR_BACK;
using FrameworkX::CURSOR_LEFT;
using FrameworkX::CURSOR_DOWN;
using FrameworkX::CURSOR_UP;
using FrameworkX::CURSOR_GRAB;

// One row of the cursor table: the software image's resource id and the
// cursor file ("" for none).
struct XeCursorEntry
{
    int mNumber;
    const char* mImageId;
    const char* mFile;
};
extern const XeCursorEntry kXeCursorTable[14];

class XeGobj : public FrameworkX::LumoAppBase,
               public MvDataOwner,
               public ScriptAppServices,
               public MvWidgetButtonHost,
               public FrameworkX::XeTestStateSource,
               public XeLevelHost
{
public:
    XeLog mLog;
    TiXmlDocument mCfg;
    XeFilePaths fpath;
    MvLua* mLua = nullptr;
    XeTitleScreen* mTscr = nullptr;
    XeCoordinator* mCoordinator = nullptr;
    MvDataManager mDataManager;
    XeSoundPlayer mSoundPlayer;
    XeProfileManager mProfileManager;
    std::vector<std::string> mLoadingGroups;
    // The music the title and the first menu play, in that order: the
    // loading thread opens it while the logos show.
    std::vector<std::string> mMusicAhead;
    // Hundredths of a second of play: one per fixed update (10 ms each).
    uint32_t mPlayTime = 0;
    std::atomic<bool> mStageLoading{false};
    std::atomic<bool> mLoadingDone{false};
    // Made by the loading thread for the level that follows it.
    MvTunnelPictures mTunnelPictures;
    // The stage whose group LoadStage queued last and no unload has let go
    // of; -1 for none.
    int mLoadedStage = -1;
    // The engine start-up failed and asked the program to close: the process
    // ends with a non-zero code, and mStartupError (the log's line for it) goes
    // to standard error, since a full disk may have lost the log too.
    bool mStartupFailed = false;
    std::string mStartupError;

    XeGobj();
    ~XeGobj() override;

    // --- Framework slots ----------------------------------------------------
    void FixedUpdate() override;
    void LoadingThreadCompleted() override;
    void InitHook() override;
    void ShutdownHook() override;
    void LoadingThreadProc() override;
    void HandleCommandLineParam(const std::string& name, const std::string& value) override;
    void DialogButtonClicked(int dialogId, int buttonId) override;

    // --- Engine start-up ----------------------------------------------------
    // Paths, log, configuration, profiles, data, script host and boot script;
    // throws when the game cannot start.
    void mGobjInit();
    void DumpFilePaths();
    void ExposeGlobalsToScript();

    // --- Configuration ------------------------------------------------------
    bool IsFirstRun();

    // --- Stage loading ------------------------------------------------------
    void LoadStage();
    void UnloadStage(int stage);
    // Unloads the group of the stage loaded last, if any: the menu keeps no
    // level's pictures.
    void UnloadLoadedStage();

    // --- MvDataOwner, ScriptAppServices, MvWidgetButtonHost -----------------
    std::string GetPropertyText(const std::string& id) override;
    FrameworkX::MusicInterface* GetMusicInterface() override;
    void LogLine(const std::string& line) override;
    void WriteLog(const std::string& text) override;
    void PlaySoundById(int id) override;
    FrameworkX::Image* FindButtonImage(const std::string& id) override;
    void PlayHoverSound(const std::string& soundId) override;

    // --- XeLevelHost ---------------------------------------------------------
    XeGobj* LevelGobj() override { return this; }
    FrameworkX::LumoAppBase& LevelApp() override { return *this; }
    XeLog& LevelLog() override { return mLog; }
    TiXmlDocument& LevelConfig() override { return mCfg; }
    XeProfileManager& LevelProfiles() override { return mProfileManager; }
    MvDataManager& LevelData() override { return mDataManager; }
    XeSoundPlayer& LevelSound() override { return mSoundPlayer; }
    XeDialogHost& LevelDialogHost() override { return mDialogHost; }
    XeLua* LevelLua() override;
    void SaveAllProfiles() override;
    void QueueProfileSaves() override;
    std::string LevelSaveFolder() override;
    FrameworkX::Widget* NewInGameMenu(XeLevelPlayData& level) override;
    void OpenJournal(XeLevelPlayData& level) override;
    MvTunnelPictures* LevelTunnelPictures() override { return &mTunnelPictures; }

    // --- XeTestStateSource --------------------------------------------------
    int CoordinatorState() const override;
    int LevelState() const override;

private:
    // Ends the start-up: both flags and the reason kept for the program's
    // exit; the framework's log takes the line while ours is not open.
    void FailStartup(const std::string& line);

    // What the level's objects reach through their host: this object's
    // services and the level's mouse fields. Selected while this object
    // exists.
    MvLevelObjectHost mObjectHost{*this};
    // The engine dialogs' palette, strings and screen.
    XeLevelDialogHost mDialogHost{*this};
    // Effect ids for the sound player, from the resource manager.
    std::unique_ptr<XeResourceSoundIds> mSoundIds;
};

// The one application object; set by its constructor, never cleared.
extern XeGobj* gGobj;

// Loads a whole resource group on the calling thread; throws
// std::runtime_error naming the group when that fails.
void XeLoadResourceGroup(FrameworkX::LumoAppBase* app, const std::string& group);
