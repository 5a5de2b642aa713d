// The engine start-up: the last step of the framework's Initialize. Every
// step writes a log line so the log of a run tells how far the start-up came.
// A failure inside mGobjInit is logged and closes the program without a box;
// the program's entry then writes the reason on standard error, the one place
// left when the log cannot be written (no per-user folder, a full disk). The
// resource manifest and the first two groups show the resource error box and
// end the process.

#include "app/engine/xe_gobj.h"

#include "app/core/xe_exception.h"
#include "app/core/xe_string.h"
#include "app/engine/xe_coordinator.h"
#include "app/engine/xe_title_screen.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_memory_image.h"
#include "platform/files.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_resource_manager.h"
#include "screens/mv_menu_groups.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"
#include "widgets/xe_widget_manager.h"

#include <ctime>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

const XeCursorEntry kXeCursorTable[14] = {
    {CURSOR_POINTER, "XE_IMG_MOUSE_POINTER", "properties\\win_mouse_pointer.cur"},
    {CURSOR_HAND, "XE_IMG_MOUSE_HAND", "properties\\win_mouse_grab.cur"},
    {CURSOR_DRAGGING, "XE_IMG_MOUSE_HAND", "properties\\win_mouse_grab.cur"},
    {CURSOR_TEXT, "XE_IMG_MOUSE_TEXT", "properties\\win_mouse_text.cur"},
    {CURSOR_WAIT, "", ""},
    {CURSOR_NONE, "", ""},
    {CURSOR_ZOOM, "XE_IMG_MOUSE_ZOOM", "properties\\win_mouse_zoom.cur"},
    {CURSOR_FORWARD, "XE_IMG_MOUSE_MOVE_FORWARD", "properties\\win_mouse_forward.cur"},
    {CURSOR_RIGHT, "XE_IMG_MOUSE_MOVE_RIGHT", "properties\\win_mouse_right.cur"},
    {CURSOR_BACK, "XE_IMG_MOUSE_MOVE_BACK", "properties\\win_mouse_back.cur"},
    {CURSOR_LEFT, "XE_IMG_MOUSE_MOVE_LEFT", "properties\\win_mouse_left.cur"},
    {CURSOR_DOWN, "XE_IMG_MOUSE_MOVE_DOWN", "properties\\win_mouse_down.cur"},
    {CURSOR_UP, "XE_IMG_MOUSE_MOVE_UP", "properties\\win_mouse_up.cur"},
    {CURSOR_GRAB, "XE_IMG_MOUSE_GRAB", "properties\\win_mouse_hand.cur"},
};

namespace
{

const char* const kInitPrefix = "XeGobj :: mGobjInit(): ";

} // namespace

void XeGobj::InitHook()
{
    LoadProperties("properties\\default.xml");

    try
    {
        mGobjInit();
    }
    catch (const XeException& e)
    {
        // Its what() is a fixed text; the message is the reason.
        FailStartup("XeGobj :: InitHook(): " + e.MessageUtf8());
        return;
    }
    catch (const std::exception& e)
    {
        FailStartup(std::string("XeGobj :: InitHook(): ") + e.what());
        return;
    }
    catch (...)
    {
        FailStartup("XeGobj :: InitHook(): Unknown Error");
        return;
    }

    // The sound player's services exist now that Initialize made them.
    mSoundIds = std::make_unique<XeResourceSoundIds>(*mResourceManager);
    XeSoundServices services;
    services.mSoundManager = mSoundManager.get();
    services.mMusic = mMusicInterface.get();
    services.mSoundIds = mSoundIds.get();
    services.mMusicIds = &mDataManager;
    mSoundPlayer.SetServices(services);

    if (IsFirstRun())
    {
        SetWindowedMode(false);
        SetMusicLevel(0.55);
        SetEffectsLevel(0.45);
    }

    LoadResourceManifest();

    const std::vector<std::string> atOnce = {"Init", "TitleScreen"};
    mLoadingGroups.push_back("Effects");
    for (const std::string& group : atOnce)
    {
        if (!mResourceManager->LoadGroup(group))
        {
            mCloseRequested = true;
            mStartupFailed = true;
            ShowResourceError(true);
            return; // reached only when the box does not end the process
        }
        mLog.WriteFormat("XeGobj :: InitHook(): %s Resource Loaded\n", group.c_str());
    }

    ChangeCursor(CURSOR_NONE);
    for (const XeCursorEntry& row : kXeCursorTable)
    {
        if (*row.mImageId == '\0')
            continue;
        // A missing image throws up to the program entry.
        FrameworkX::SharedImageHandle handle = mResourceManager->GetImageOrThrow(row.mImageId);
        SetCursorImage(row.mNumber, handle.GetImage());
    }
    mLog.WriteFormat("XeGobj :: InitHook(): %s\n", "Custom Cursors Setup");

    for (const XeCursorEntry& row : kXeCursorTable)
    {
        if (*row.mFile == '\0')
            continue;
        // A missing or broken file leaves the system cursor for the number;
        // only a broken one is worth a line.
        std::string error;
        if (!mCursors.LoadCursorFile(row.mNumber, row.mFile, &error) &&
            platform::FileExists(row.mFile))
            LumoAppBase::LogLine("XeGobj :: InitHook(): " + error);
    }
    mLog.WriteFormat("XeGobj :: InitHook(): %s\n", "Windows Cursors Setup");

    const auto coordinatorFailed = [this](const char* why)
    {
        mLog.WriteFormat("%s: %s: %s\n", "XeGobj :: InitHook()",
                         "Unable to allocate memory for XeCoordinator", why);
        mCoordinator = nullptr;
        // Without its screens the program can only close: a failed start.
        FailStartup(std::string("XeGobj :: InitHook(): ") +
                    "Unable to allocate memory for XeCoordinator: " + why);
    };
    try
    {
        mCoordinator = new XeCoordinator(this);
    }
    catch (const std::bad_alloc& e)
    {
        coordinatorFailed(e.what());
        return;
    }
    catch (const std::runtime_error& e)
    {
        coordinatorFailed(e.what());
        return;
    }
    catch (...)
    {
        coordinatorFailed("Unkown Error");
        return;
    }
    mWidgetManager->AddChild(mCoordinator);
    mCoordinator->Resize(0, 0, mWidth, mHeight);
    mLog.WriteFormat("XeGobj :: InitHook(): %s\n", "Coordinator Added");

    mSoundPlayer.SetMusicDefaults(500, 0.04f, 0.08f, false);
    mLog.WriteFormat("XeGobj :: InitHook(): %s\n", "Title Music Loaded");

    // Of the menu's day and night pictures, only the half its first showing
    // draws.
    const char* menuHalf = MvMenuGroupOfTimeOfDay(mCfg);
    for (const char* group :
         {"Fonts", "Interface", kMvMenuGroup, menuHalf, "SoundEffects", "Common"})
        if (group)
            mLoadingGroups.push_back(group);
    mMusicAhead = {XeTitleScreen::kMusic};
    for (const std::string& name : MvMenuMusicOfGroup(menuHalf))
        mMusicAhead.push_back(name);
    // The credits over the menu play their own music and the menu's tune
    // after them.
    for (const char* name : {"XeMusicCredits", "XeMusicMenu"})
        mMusicAhead.push_back(name);

    int count = 0;
    for (const std::string& group : mLoadingGroups)
        count += mResourceManager->CountGroupResources(group);
    mNumLoadingThreadTasks = count;
    mLog.WriteFormat("XeGobj :: InitHook(): %s: %d\n", "No. of Resources to be loaded", count);
}

void XeGobj::FailStartup(const std::string& line)
{
    mStartupFailed = true;
    mCloseRequested = true;
    mStartupError = line;
    // Once the log is open each step has written its own failure there.
    if (!mLog.is_open())
        LumoAppBase::LogLine(line);
}

void XeGobj::mGobjInit()
{
    mPlayTime = 0;
    const unsigned long seed = static_cast<unsigned long>(std::time(nullptr));

    const std::string profileDirName = LumoAppBase::GetPropertyText("MvProfileDir");
    const std::string appKey = mCompanyName + "\\" + mProdName;

    fpath.load_file_paths(appKey, profileDirName, CSIDL_APPDATA);

    for (const std::wstring* dir : {&fpath.cfg_dir, &fpath.profile_dir, &fpath.save_dir})
    {
        const std::string path = XeWideToUtf8(*dir);
        create_path_directories(path);
        if (!platform::IsDirectory(path))
            throw std::runtime_error("XeGobj :: mGobjInit(): Could not create the folder " + path);
    }

    mLog.Open(fpath.log_file, false, false);
    if (!mLog.is_open())
        throw std::runtime_error("XeGobj :: mGobjInit(): Could not open the log " +
                                 XeWideToUtf8(fpath.log_file));
    mLog.WriteString("Hopefully Logger initialized to file " + XeWideToUtf8(fpath.log_file) + "\n");
    // Below the first line: what the framework logged before (the display's
    // start-up, the 3D test).
    LumoAppBase::AttachLog(&mLog);

    DumpFilePaths();
    mLog.WriteFormat("****Random Number Seed: %lu****\n", seed);

    // What a kill between a write and its rename left behind, before anything
    // reads or writes these folders.
    for (const std::wstring* dir : {&fpath.cfg_dir, &fpath.profile_dir, &fpath.save_dir})
        RemoveStrayTemporaries(XeWideToUtf8(*dir), "\\");

    const std::string P = kInitPrefix;
    const std::string cfgPath = XeWideToUtf8(fpath.cfg_file_path);
    try
    {
        XeXmlData::load(mCfg, cfgPath);
    }
    catch (const std::exception& e)
    {
        // Whatever was parsed of a broken file is dropped: a fresh document.
        mCfg = TiXmlDocument();
        mLog.WriteFormat("%s: %s\n", (P + "Failed loading config from " + cfgPath).c_str(),
                         e.what());
    }
    catch (...)
    {
        mCfg = TiXmlDocument();
        mLog.WriteString(P + "Failed loading config from " + cfgPath + ": Unknown Error!" + "\n");
    }
    mLog.WriteString(P + "Config Loaded from [" + cfgPath + "]\n");

    try
    {
        XeXmlData::ensure_child(&mCfg, "XE_GAME_CONFIG");
    }
    catch (const std::bad_alloc&)
    {
        mLog.WriteString("XeGobj :: mGobjInit( ): mCfg.set_doc_name(): Out of memory\n");
        throw;
    }
    catch (const std::runtime_error& e)
    {
        mLog.WriteFormat("%s: %s\n", (P + "Could not set doc name to XE_GAME_CONFIG").c_str(),
                         e.what());
    }
    catch (...)
    {
        mLog.WriteFormat("%s: %s\n", (P + "Could not set doc name to XE_GAME_CONFIG").c_str(),
                         "Unknown Error!");
    }
    mLog.WriteString(P + "Doc name set.\n");

    int firstRun = 0;
    if (XeXmlData::get_int(mCfg, "FirstRun", firstRun) != XeXmlData::kRead)
        XeXmlData::set_int(mCfg, "FirstRun", 1);
    else
        XeXmlData::set_int(mCfg, "FirstRun", 0);
    try
    {
        XeXmlData::write(mCfg, cfgPath);
    }
    catch (const XeException& e)
    {
        // The writer's reason alone ("No space left on device") names no file.
        const std::string message =
            P + "Could not write the configuration " + cfgPath + ": " + e.MessageUtf8();
        mLog.WriteString(message + "\n");
        throw std::runtime_error(message);
    }

    const std::string profileDir = XeWideToUtf8(fpath.profile_dir);
    // A save left by a profile that cannot be read is not handed to a new
    // player, whose first save would write over it.
    mProfileManager.set_save_folder(XeWideToUtf8(fpath.save_dir));
    try
    {
        mProfileManager.load_profiles(profileDir, "\\");
    }
    catch (const std::bad_alloc&)
    {
        mLog.WriteString(P + "Failed to load player profiles from " + profileDir +
                         ": Out of memory\n");
        throw;
    }
    catch (const std::runtime_error& e)
    {
        mLog.WriteFormat("%s: %s\n",
                         (P + "Failed to load player profiles from " + profileDir).c_str(),
                         e.what());
    }
    catch (...)
    {
        mLog.WriteFormat("%s: %s\n",
                         (P + "Failed to load player profiles from " + profileDir).c_str(),
                         "Unknown Error!");
    }
    mLog.WriteString(P + "Player profiles Loaded from [" + profileDir + "]\n");

    try
    {
        std::vector<TiXmlDocument*> profiles;
        mProfileManager.get_all_profiles(profiles);
        AddAllProfileDefaults(profiles);
    }
    catch (const std::bad_alloc&)
    {
        mLog.WriteString(P + "Failed to Init player profiles" + ": Out of memory\n");
        throw;
    }
    catch (...)
    {
        mLog.WriteFormat("%s: %s\n", (P + "Failed to Init player profiles").c_str(),
                         "Unknown Error!");
    }
    mLog.WriteString(P + "Player profiles initialized.\n");

    // Data, script host and boot script share one handler: log the step's
    // text and end the start-up with it.
    auto step = [&](const char* text, auto&& body, const char* done)
    {
        std::string message;
        try
        {
            body();
            mLog.WriteString(P + done);
            return;
        }
        catch (const std::bad_alloc& e)
        {
            message = P + text + "Out of memory: " + e.what();
        }
        catch (const std::runtime_error& e)
        {
            message = P + text + e.what();
        }
        catch (...)
        {
            message = P + text + "Unknown Error";
        }
        mLog.WriteString(message + "\n");
        throw std::runtime_error(message);
    };

    step(
        "Could not load data: ",
        [&]
        {
            mDataManager.LoadData("\\");
            std::vector<int> locationCounts;
            for (const auto& stage : mDataManager.Stages())
                locationCounts.push_back(static_cast<int>(stage->mLocations.size()));
            RepairLoadStage(mCfg, locationCounts);
        },
        "Loaded data.\n");
    step(
        "Lua binding init failed: ",
        [&]
        {
            if (!mLua)
                mLua = new MvLua();
            mLua->Init();
            mLua->RegisterFunctions();
        },
        "Lua binding initialized\n");
    step(
        "Boot script failed: ",
        [&]
        {
            ExposeGlobalsToScript();
            mLua->RunScript(mDataManager.GetScript("01_BOOT"));
        },
        "Boot scripts run.\n");
}

void XeGobj::DumpFilePaths()
{
    const std::string line(29, '-');
    mLog.WriteFormat("%s\n", line.c_str());
    const std::pair<const char*, const std::wstring*> rows[] = {
        {"fpath.cfg_dir", &fpath.cfg_dir},   {"fpath.cfg_file_path", &fpath.cfg_file_path},
        {"fpath.log_file", &fpath.log_file}, {"fpath.profile_dir", &fpath.profile_dir},
        {"fpath.save_dir", &fpath.save_dir},
    };
    for (const auto& row : rows)
        mLog.WriteString(std::string(row.first) + ":  \t" + XeWideToUtf8(*row.second) + "\n");
    mLog.WriteFormat("%s\n\n", line.c_str());
}

void XeGobj::ExposeGlobalsToScript()
{
    lua_State* L = mLua->mLuaState;
    luabind::globals(L)["gDataManager"] = &mDataManager;
    luabind::globals(L)["gGobj"] = this;
}
